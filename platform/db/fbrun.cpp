// fbrun <rootDir> <tool> [args...]
// Prepares the private Firebird root <rootDir> and runs a Firebird tool
// (isql-fb, gbak, gfix, ...) with it, without any shell, exiting with the
// tool's own code. Credentials are taken from ISC_USER / ISC_PASSWORD of
// fbrun's own environment, as the tools do.

#include "platform/db/FbError.h"
#include "platform/db/FbRuntime.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: fbrun <rootDir> <tool> [args...]\n");
        return 2;
    }
    const QString root = QFile::decodeName(argv[1]);
    try {
        tlm::db::FbRuntime::prepare(root);
    } catch (const tlm::db::FbError &e) {
        std::fprintf(stderr, "fbrun: %s\n", e.what());
        return 2;
    }
    const QProcessEnvironment env = tlm::db::FbRuntime::childEnvironment(root, qEnvironmentVariable("ISC_USER"),
                                                                         qEnvironmentVariable("ISC_PASSWORD"));
    for (const char *name : {"FIREBIRD", "FIREBIRD_LOCK", "FIREBIRD_TMP"})
        qputenv(name, env.value(QString::fromLatin1(name)).toLocal8Bit());

    QString tool = QFile::decodeName(argv[2]);
    if (!tool.contains(QLatin1Char('/'))) {
        const QString found = tlm::db::FbRuntime::toolPath(tool);
        if (!found.isEmpty())
            tool = found;
    }
    const QByteArray toolPath = QFile::encodeName(tool);
    std::vector<char *> args;
    args.push_back(argv[2]);
    for (int i = 3; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execv(toolPath.constData(), args.data());
    std::fprintf(stderr, "fbrun: cannot run %s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
