/*
 * Shared parts of the list print windows: a division chooser added below the content, and output
 * of a prepared list or of its empty message. It also turns each menu command into a handler that
 * builds its window, runs it modally and shows any ETelmora in an error box. registerRegisters
 * attaches five such windows.
 */
#include "reports/ImpList_frm.h"

#include "core/ETelmora.h"
#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "platform/ui/MessageService.h"
#include "reports/ReportConventions.h"

#include <QVBoxLayout>

namespace tlm::reports {

TfrmImpList::TfrmImpList(report::ReportPrinter *printer, QWidget *parent) : TfrmImpBase(printer, parent) {}

TDivisionChooser *TfrmImpList::addDivisionChoice(const QString &caption, bool withFilter, const QStringList &codes)
{
    rgDivision = new TDivisionChooser(caption, withFilter, this);
    rgDivision->setDivisions(codes);
    contentLayout()->addWidget(rgDivision);
    return rgDivision;
}

std::optional<report::PageModel> TfrmImpList::present(const PreparedList &list, EmptyBox box)
{
    // For a skipped list, the empty message is shown in a warning or plain box, and nullopt tells
    // the caller there is nothing to print.
    if (list.skipped()) {
        if (box == EmptyBox::Warning)
            showWarningBox(list.emptyMessage);
        else
            showInformationBox(list.emptyMessage);
        return std::nullopt;
    }
    return list.layout();
}

void registerListWindow(frame::TFrameRegistry &frame, const QString &action, ListWindowMaker make)
{
    // The frame refuses the command without a current establishment first.
    frame.addCommand(action, [make](const frame::CommandRequest &r) {
        try {
            std::unique_ptr<TfrmImpBase> frm = make(r);
            // Help requests from the window go to the host of the command request that opened it.
            QObject::connect(frm.get(), &TfrmImpBase::helpRequested, frm.get(),
                             [&r](int topic) { r.host.showHelp(topic); });
            frm->exec();
        } catch (const ETelmora &e) {
            ui::MessageService::showError(e.message());
        }
    });
}

} // namespace tlm::reports

#include "reports/ImpAvis_frm.h"
#include "reports/ImpDispense_frm.h"
#include "reports/ImpDossier_frm.h"
#include "reports/ImpRegAcc_frm.h"
#include "reports/ImpVaccin_frm.h"

namespace tlm::reports {

void registerRegisters(frame::TFrameRegistry &frame)
{
    registerImpDispense(frame);
    registerImpAvis(frame);
    registerImpRegAcc(frame);
    registerImpVaccin(frame);
    registerImpDossier(frame);
}

} // namespace tlm::reports
