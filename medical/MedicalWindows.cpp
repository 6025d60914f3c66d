/*
 * Registers the factories that build the medical and previous-years windows from a frame request.
 */
#include "medical/MedicalWindows.h"

#include "frame/FrameHost.h"
#include "medical/AnnPrec_frm.h"
#include "medical/RensgtMed_frm.h"

namespace tlm::medical {

void registerMedicalWindows(frame::TFrameRegistry &frame)
{
    frame.addFactory(frame::ChildKind::Medical, [](const frame::ChildRequest &r) -> frame::TChildWindow * {
        return TfrmRensgtMed::create(r.dmd, r.personId, r.page);
    });
    frame.addFactory(frame::ChildKind::PreviousYears, [](const frame::ChildRequest &r) -> frame::TChildWindow * {
        // A request without a person kind opens a pupil's history ('E'); the year dialog gets the
        // host's dialog parent when there is a host.
        return TfrmAnnPrec::create(r.dmd, r.personId, r.personKind.isNull() ? QLatin1Char('E') : r.personKind, r.etab,
                                   r.host ? r.host->dialogParent() : nullptr);
    });
}

} // namespace tlm::medical
