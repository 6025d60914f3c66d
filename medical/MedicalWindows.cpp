#include "medical/MedicalWindows.h"

#include "frame/FrameHost.h"
#include "medical/RensgtMed_frm.h"

namespace tlm::medical {

void registerMedicalWindows(frame::TFrameRegistry &frame)
{
    frame.addFactory(frame::ChildKind::Medical, [](const frame::ChildRequest &r) -> frame::TChildWindow * {
        return TfrmRensgtMed::create(r.dmd, r.personId, r.page);
    });
}

} // namespace tlm::medical
