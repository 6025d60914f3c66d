#pragma once
// SIGTERM and SIGHUP (the session ends, the machine shuts down, a technician
// asks the program to stop) brought into the event loop: the handler runs on
// the user-interface thread like any other event, never inside the signal.

#include <functional>

class QProcess;

namespace tlm::machine {

// Routes both signals to handler from now on (a later call replaces the
// handler). Needs a QCoreApplication; call it from the user-interface thread
// before the database is first opened.
// The handler may refuse to end the program: a further signal calls it again.
// The signals are taken by a thread of their own: the calling thread, and
// every thread started after it, block them (a signal that reached the
// database engine's threads or the user-interface thread left the engine
// unable to let go of its database).
void onTerminationSignal(std::function<void()> handler);

// A program started by this one starts with no signal blocked, as any new
// program does (it would otherwise inherit the block above).
void startsUnblocked(QProcess &process);

} // namespace tlm::machine
