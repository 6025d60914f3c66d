/*
 * Runs the uninstall program. The window is shown minimised and pending events are processed so
 * that it appears, then a TDesinstallation job is given the registry's application, data and work
 * folders and removes them.
 */
#include "tools/container/FDesinstallation.h"

#include "core/RegistryVariable.h"
#include "tools/container/UConteneur.h"

#include <QApplication>

namespace tlm::container {

TFormDesinstallation::TFormDesinstallation(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormDesinstallation"));
    setWindowTitle(QStringLiteral("Désinstallation de Telmora"));
}

bool TFormDesinstallation::run()
{
    using namespace core::AppRegistry;
    TDesinstallation job;
    job.setFolders(read(RepAppli), read(RepData), read(RepTmp));
    return job.run();
}

int runDesinstallation()
{
    QCoreApplication::setApplicationName(QStringLiteral("Désinstallation TELMORA"));
    TFormDesinstallation window;
    window.showMinimized();
    QCoreApplication::processEvents();
    const bool done = window.run();
    window.close();
    // The exit code is 0 when the removal succeeded and 1 otherwise.
    return done ? 0 : 1;
}

} // namespace tlm::container
