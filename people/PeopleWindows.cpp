/*
 * Registers a factory for each people window kind, each building its window from the request's
 * data module and establishment. The transfer windows are then registered as well.
 */
#include "people/PeopleWindows.h"

#include "frame/FrameHost.h"
#include "people/Eleve_frm.h"
#include "people/PersMed_frm.h"
#include "people/Personnel_frm.h"
#include "people/Transfert_frm.h"

namespace tlm::people {

void registerPeopleWindows(frame::TFrameRegistry &frame)
{
    using frame::ChildKind;
    using frame::ChildRequest;
    frame.addFactory(ChildKind::PupilList,
                     [](const ChildRequest &r) -> frame::TChildWindow * { return TfrmEleve::create(r.dmd, r.etab); });
    frame.addFactory(ChildKind::StaffList, [](const ChildRequest &r) -> frame::TChildWindow * {
        return TfrmPersonnel::create(r.dmd, r.etab);
    });
    // The health staff list takes no establishment.
    frame.addFactory(ChildKind::PersMed,
                     [](const ChildRequest &r) -> frame::TChildWindow * { return TfrmPersMed::create(r.dmd); });
    registerTransfer(frame);
}

} // namespace tlm::people
