#pragma once
// The suite's clock. Every "today" and "now" of the programs and data modules
// comes from here so that tests can pin the date and time.
//
// A program run from outside (a test driving ORV_Svg, a demonstration) pins
// it with the environment variable TELMORA_NOW, an ISO date and time such as
// "2024-08-31T10:20:00" (a date alone means midnight), read once at the first
// use of the clock. Any other value is ignored with a warning.

#include <QDate>
#include <QDateTime>

namespace tlm::base {

class Clock
{
public:
    static QDateTime now(); // local time
    static QDate today();
    static QTime time();
    // Pins the clock to a fixed instant (it does not move until reset()).
    static void setFixed(const QDateTime &instant);
    // Back to the clock the program started with: TELMORA_NOW when it was set,
    // else the system clock.
    static void reset();
    static bool isFixed();
};

} // namespace tlm::base

// The windows and data modules name it from the user-interface layer.
namespace tlm::ui {
using Clock = tlm::base::Clock;
} // namespace tlm::ui
