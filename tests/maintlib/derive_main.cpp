// Prints the password derived from each establishment code given, one a line.
#include "maintlib/UCryptage.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    for (const QString &code : args)
        out << maint::DerivePassword(code) << '\n';
    return 0;
}
