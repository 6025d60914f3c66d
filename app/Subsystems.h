#pragma once
// The subsystems of the main program: each gives the frame its windows and
// commands. The program and its whole-program tests register them here, in
// one list.

namespace tlm::frame {
class TFrameRegistry;
}

namespace tlm::app {

void registerSubsystems(frame::TFrameRegistry &frame);

} // namespace tlm::app
