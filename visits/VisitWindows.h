#pragma once
// Registers the visit window with the main program's frame, and the accident
// list with the people lists.

namespace tlm::frame {
class TFrameRegistry;
}

namespace tlm::visits {

void registerVisitWindows(frame::TFrameRegistry &frame);

} // namespace tlm::visits
