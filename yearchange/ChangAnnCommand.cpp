/*
 * Registers the "mniChangAnnee" command handler. It builds the change's data module on the main
 * connection and the modal window with the context's school year, and forwards help requests to
 * the host. After a committed change it has the host read the school year again. Any ETelmora
 * raised while building or running is shown as an error inside the handler.
 */
#include "yearchange/ChangAnnCommand.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "platform/ui/MessageService.h"
#include "yearchange/ChangAnn_dmd.h"
#include "yearchange/ChangAnn_frm.h"

namespace tlm::yearchange {

void registerYearChange(frame::TFrameRegistry &frame)
{
    frame.addCommand(QStringLiteral("mniChangAnnee"), [](const frame::CommandRequest &r) {
        try {
            TdmdChangAnn dmd(&r.dmd.IBTelmora);
            TfrmChangAnn frm(&dmd, r.context.SchoolYear(), r.parent);
            // r is captured by reference. The connections die with frm, which is destroyed before
            // the handler returns.
            QObject::connect(&frm, &TfrmChangAnn::helpRequested, &frm, [&r](int topic) { r.host.showHelp(topic); });
            QObject::connect(&frm, &TfrmChangAnn::yearChanged, &frm, [&r] {
                // The change is committed whatever happens here.
                try {
                    r.host.CheckSchoolYear();
                } catch (const ETelmora &e) {
                    ui::MessageService::showError(e.message());
                }
            });
            frm.exec();
        } catch (const ETelmora &e) {
            ui::MessageService::showError(e.message());
        }
    });
}

} // namespace tlm::yearchange
