/*
 * Keeps one process-wide clock: a fixed instant, first read from TELMORA_NOW, or the system clock
 * while that instant is invalid. Every read and write of the shared state goes through one mutex.
 * setFixed and reset replace the fixed instant, and now returns it whenever it is valid.
 */
#include "platform/base/Clock.h"

#include <QtGlobal>

#include <mutex>

namespace tlm::base {

namespace {

// The instant named by TELMORA_NOW, or an invalid one.
QDateTime fromEnvironment()
{
    const QString text = qEnvironmentVariable("TELMORA_NOW").trimmed();
    if (text.isEmpty())
        return {};
    // A full date and time is tried first; a bare date such as 2024-08-31 fails that parse and is
    // retried as a date at midnight.
    QDateTime instant = QDateTime::fromString(text, Qt::ISODate);
    if (!instant.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            instant = QDateTime(day, QTime(0, 0));
    }
    if (!instant.isValid()) {
        qWarning("TELMORA_NOW is not an ISO date and time; the system clock is used");
        return {};
    }
    // Converted to local time so a value written with an offset matches the local time now gives
    // from the system clock.
    return instant.toLocalTime();
}

struct State
{
    std::mutex mutex;
    // These initialisers run once, when state() first builds the struct, so fixed starts equal to
    // start.
    QDateTime start = fromEnvironment(); // invalid: system clock
    QDateTime fixed = start;
};

State &state()
{
    static State s; // built once, at the first use of the clock
    return s;
}

} // namespace

QDateTime Clock::now()
{
    {
        State &s = state();
        std::lock_guard lock(s.mutex);
        if (s.fixed.isValid())
            return s.fixed;
    }
    // The lock was released at the closing brace above, so the system clock is read without
    // holding it.
    return QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

QTime Clock::time()
{
    return now().time();
}

// Passing an invalid instant sends now back to the system clock.
void Clock::setFixed(const QDateTime &instant)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    s.fixed = instant;
}

void Clock::reset()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    s.fixed = s.start;
}

bool Clock::isFixed()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    return s.fixed.isValid();
}

} // namespace tlm::base
