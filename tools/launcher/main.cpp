// ORV_Ctrl: the ZVLauncher script interpreter.
#include "tools/launcher/UFMain.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZVLauncher"));
    QApplication::setQuitOnLastWindowClosed(false);
    auto *form = new tlm::launcher::TFMain();
    QObject::connect(form, &tlm::launcher::TFMain::Finished, &app, &QApplication::quit, Qt::QueuedConnection);
    QTimer::singleShot(0, form, &tlm::launcher::TFMain::FormActivate);
    app.exec();
    delete form; // traces FormDestroy and writes the trace file when asked
    return 0;
}
