#pragma once
// The suite's clock. Every "today" and "now" of the programs and data modules
// comes from here so that tests can pin the date and time.

#include <QDate>
#include <QDateTime>

namespace tlm::ui {

class Clock {
public:
  static QDateTime now();  // local time
  static QDate today();
  static QTime time();
  // Pins the clock to a fixed instant (it does not move until reset()).
  static void setFixed(const QDateTime &instant);
  static void reset();  // back to the system clock
  static bool isFixed();
};

}  // namespace tlm::ui
