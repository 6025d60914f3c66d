// TLM_Unst: deletes the main program's folders before its uninstallation.

#include "platform/ui/French.h"
#include "tools/container/FDesinstallation.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tlm::ui::installFrench(&app);
    return tlm::container::runDesinstallation();
}
