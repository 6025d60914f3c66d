// Build-time helper: prints the stored form of the password given as its only
// argument, for the "admin" row of the delivered database.
#include "core/PasswordCodec.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: tlm_pwhash <password>\n";
        return 2;
    }
    QTextStream(stdout) << PasswordCodec::hash(args.at(1)) << '\n';
    return 0;
}
