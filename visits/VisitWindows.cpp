/*
 * Registers three window factories on the frame registry, each building its window from the fields
 * of a ChildRequest, and installs the accident chooser that the people lists call. The visit and
 * history windows turn an empty person kind into 'E'. The visit window also turns an empty mode
 * into 'N' and takes the user id from the working context, or 0 when there is none.
 */
#include "visits/VisitWindows.h"

#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "people/PersonList_frm.h"
#include "visits/Dialogs_frm.h"
#include "visits/PassHisto_frm.h"
#include "visits/Passage_frm.h"
#include "visits/Synthese_frm.h"

namespace tlm::visits {

void registerVisitWindows(frame::TFrameRegistry &frame)
{
    frame.addFactory(frame::ChildKind::Visit, [](const frame::ChildRequest &r) -> frame::TChildWindow * {
        TfrmPassage::Opening o;
        o.etab = r.etab;
        o.userMifId = r.context ? r.context->UserMifId() : 0;
        o.personId = r.personId;
        o.personKind = r.personKind.isNull() ? QLatin1Char('E') : r.personKind;
        o.mode = r.mode.isNull() ? QLatin1Char('N') : r.mode;
        o.visitNumber = r.visitNumber;
        o.readOnly = r.readOnly;
        return new TfrmPassage(r.dmd, o);
    });
    frame.addFactory(frame::ChildKind::History, [](const frame::ChildRequest &r) -> frame::TChildWindow * {
        return new TfrmPassHisto(r.dmd, r.personId, r.personKind.isNull() ? QLatin1Char('E') : r.personKind);
    });
    frame.addFactory(frame::ChildKind::Synthesis, [](const frame::ChildRequest &r) -> frame::TChildWindow * {
        return new TfrmSynthese(r.dmd, r.etab);
    });
    // The dialog is modal and lives on the stack. Help reaches the parent list's host only when
    // the parent is a child window that has a host. A dialog that is not accepted answers 0.
    people::setAccidentChooser([](QWidget *parent, db::FbQuery &accidents, const QString &name) {
        TfrmAccident dlg(&accidents, name, parent);
        if (auto *list = qobject_cast<frame::TChildWindow *>(parent); list && list->host())
            QObject::connect(&dlg, &TfrmAccident::helpRequested, &dlg,
                             [list](int topic) { list->host()->showHelp(topic); });
        return dlg.exec() == QDialog::Accepted ? dlg.chosenVisit() : 0;
    });
}

} // namespace tlm::visits
