/*
 * Keeps one process-wide instant that, while valid, replaces the system clock for now(), today()
 * and time(); a mutex guards it so tests may pin or reset it from any thread.
 */
#include "platform/ui/Clock.h"

#include <mutex>

namespace tlm::ui {

namespace {
std::mutex g_mutex;
QDateTime g_fixed;  // invalid: system clock
}  // namespace

QDateTime Clock::now() {
  {
    std::lock_guard lock(g_mutex);
    if (g_fixed.isValid())
      return g_fixed;
  }
  // The lock is released before the system clock is read, since only the pinned value needs
  // guarding.
  return QDateTime::currentDateTime();
}

QDate Clock::today() { return now().date(); }

QTime Clock::time() { return now().time(); }

void Clock::setFixed(const QDateTime &instant) {
  std::lock_guard lock(g_mutex);
  g_fixed = instant;
}

void Clock::reset() {
  std::lock_guard lock(g_mutex);
  g_fixed = QDateTime();
}

bool Clock::isFixed() {
  std::lock_guard lock(g_mutex);
  return g_fixed.isValid();
}

}  // namespace tlm::ui
