#pragma once
// The school-year change on the frame's command "Changement d'&Année
// scolaire": the frame checks its refusals (every window closed, the change
// day reached, not "admin"); the handler makes the data module and the modal
// window, and has the school year read again after a committed change.

namespace tlm::frame {
class TFrameRegistry;
}

namespace tlm::yearchange {

void registerYearChange(frame::TFrameRegistry &frame);

} // namespace tlm::yearchange
