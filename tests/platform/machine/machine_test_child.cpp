// Child program for the machine tests. Usage:
//   machine_test_child exit <code>           exits with that code
//   machine_test_child args <file>           writes its arguments, one a line, to file
//   machine_test_child env <name> <file>     writes the variable's value (or "<unset>") to file
//   machine_test_child cwd <file>            writes its working folder to file
#include <QCoreApplication>
#include <QDir>
#include <QFile>

static int writeLines(const QString &path, const QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 90;
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 99;
    const QString mode = args[1];
    if (mode == QLatin1String("exit"))
        return args[2].toInt();
    if (mode == QLatin1String("args"))
        return writeLines(args[2], args.mid(3));
    if (mode == QLatin1String("env") && args.size() >= 4) {
        const QByteArray name = args[2].toUtf8();
        return writeLines(args[3], {qEnvironmentVariableIsSet(name.constData()) ? qEnvironmentVariable(name.constData())
                                                                                : QStringLiteral("<unset>")});
    }
    if (mode == QLatin1String("cwd"))
        return writeLines(args[2], {QDir::currentPath()});
    return 98;
}
