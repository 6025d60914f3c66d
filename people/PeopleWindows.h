#pragma once
// Gives the frame the people windows: pupils and staff lists (one per
// establishment) and the health staff list (one for the program).

namespace tlm::frame {
class TFrameRegistry;
}

namespace tlm::people {

void registerPeopleWindows(frame::TFrameRegistry &frame);

} // namespace tlm::people
