// Fuzz entry for the launcher: the bytes are a script file, read, cleaned,
// prepared and run by the real interpreter. Everything the script may change
// stays inside a private machine root: programs are never started, file and
// link methods refuse paths outside the root, boxes and the splash strip have
// no window, and runs are bounded in lines and text length.
#include "platform/machine/Machine.h"
#include "tools/launcher/UFMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace tlm::launcher;

namespace {
struct FuzzSandbox
{
    QTemporaryDir dir;
    QString root;
    QString script;
    FuzzSandbox()
    {
        root = dir.path() + QStringLiteral("/root");
        QDir().mkpath(root + QStringLiteral("/C/WINDOWS"));
        QDir().mkpath(root + QStringLiteral("/C/TEMP"));
        tlm::machine::Machine::setRoot(root);
        QDir::setCurrent(root);
        script = root + QStringLiteral("/C/fuzz.zvl");
    }
};

FuzzSandbox &sandbox()
{
    static FuzzSandbox box;
    return box;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    FuzzSandbox &box = sandbox();
    {
        QFile file(box.script);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TInterpreterOptions options;
    options.AllowExec = false;
    options.ConfineToRoot = true;
    options.MaxSteps = 2000;
    options.RetryPauseMs = 0;
    options.MaxCopyTries = 3;
    options.MaxTextLength = 4096;
    TInterpreter interpreter({QStringLiteral("ORV_Ctrl"), box.script, QStringLiteral("premier")}, nullptr, options);
    interpreter.RunScriptFile(box.script);
    return 0;
}
