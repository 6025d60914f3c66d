#pragma once
// The medical records' windows, registered with the main program's frame.

namespace tlm::frame {
class TFrameRegistry;
}

namespace tlm::medical {

void registerMedicalWindows(frame::TFrameRegistry &frame);

} // namespace tlm::medical
