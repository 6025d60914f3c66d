#pragma once
// SIGTERM and SIGHUP (the session ends, the machine shuts down, a technician
// asks the program to stop) brought into the event loop: the handler runs on
// the user-interface thread like any other event, never inside the signal.

#include <functional>

namespace tlm::machine {

// Routes both signals to handler from now on (a later call replaces the
// handler). Needs a QCoreApplication. The handler may refuse to end the
// program: a further signal calls it again.
void onTerminationSignal(std::function<void()> handler);

} // namespace tlm::machine
