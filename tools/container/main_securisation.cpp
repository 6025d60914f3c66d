// TLM_Rest and TLM_Opt: the administrator opens the secured container and
// the backup tool restores (Rst) or optimises (Opt) the databases.

#include "platform/ui/French.h"
#include "tools/container/FSecurisation.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tlm::ui::installFrench(&app);
    return tlm::container::runSecurisation(tlm::container::TTache::TLM_CONTAINER_TASK);
}
