#pragma once
// The commands of the "Statistiques" menu: each opens its modal statistics
// window on the main program's working context (current establishment,
// logged nurse, report printer), freed with its data module when it closes.
// The frame refuses the log-book and accident commands while no
// establishment is current; an error while opening is shown and nothing
// opens.

#include <functional>

class QDialog;

namespace tlm::frame {
class TFrameRegistry;
}

namespace tlm::statistics {

void registerStatistics(frame::TFrameRegistry &frame);

// How the commands run their window: exec() by default; tests drive it.
void setWindowRunner(std::function<void(QDialog &)> runner);

} // namespace tlm::statistics
