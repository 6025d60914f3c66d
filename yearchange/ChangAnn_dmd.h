#pragma once
// The school-year change without a window: the closing year's visits of the
// people still present go into the history tables, everything about people
// who have left is removed, the current-year visit and activity tables are
// emptied, history older than five years is purged and the school year moves
// on by one, all in one transaction. Progress and cancel go through
// ChangAnnObserver; the module never builds a window.

#include "platform/db/FbDatabase.h"

#include <QString>
#include <QVector>

#include <functional>

namespace tlm::yearchange {

// What the window (or a test) follows while the change runs. Every member may
// be left empty.
struct ChangAnnObserver
{
    // A phase begins: its caption and the number of steps of its bar.
    std::function<void(const QString &caption, int maximum)> phaseStarted;
    // A step of the current phase is done (position 1 to maximum). Answering
    // true cancels: the change stops there and everything is rolled back.
    std::function<bool(int position)> stepDone;
    // The commit begins; from here the change can no longer be cancelled.
    std::function<void()> committing;
};

enum class ChangAnnResult {
    Done,        // committed: the school year is now schoolYear + 1
    AlreadyDone, // the year was already closed: nothing was changed
    Cancelled,   // stopped by the observer: nothing was changed
};

class TdmdChangAnn
{
public:
    // Reads the people of the change on the given connection: the present
    // pupils and staff and the ids of those who have left. ETelmora
    // "Problème à l'initialisation du changement d'année" when they cannot be
    // read.
    explicit TdmdChangAnn(db::FbDatabase *db);
    ~TdmdChangAnn();
    TdmdChangAnn(const TdmdChangAnn &) = delete;
    TdmdChangAnn &operator=(const TdmdChangAnn &) = delete;

    // Closes the year `schoolYear` (the working context's) and opens the next
    // one. On a failure everything is rolled back and ETelmora carries the
    // failing phase's message; failureCause() then tells the database's
    // reason (never a field value).
    ChangAnnResult execute(int schoolYear, const ChangAnnObserver &observer = {});
    QString failureCause() const { return m_cause; }

    // The captions of the three phases, in their order.
    static QString phaseCaption(int phase); // 1, 2 or 3

    // The people read at creation (ids, in the order the database gave them).
    const QVector<int> &presentPupils() const { return m_presentPupils; }
    const QVector<int> &presentStaff() const { return m_presentStaff; }
    const QVector<int> &departedPupils() const { return m_departedPupils; }
    const QVector<int> &departedStaff() const { return m_departedStaff; }

    // The one transaction carrying the change (read committed, record
    // versions, no wait).
    db::FbTransaction IBtrnChangAnn;

private:
    struct Cancelled
    {};
    bool alreadyDone(int schoolYear);
    void archiveVisits(int schoolYear, const ChangAnnObserver &observer);
    void removeDeparted(const ChangAnnObserver &observer);
    void resetForNewYear(int schoolYear, const ChangAnnObserver &observer);
    void step(const ChangAnnObserver &observer, int position);
    void rollbackAfterFailure();

    db::FbDatabase *m_db;
    QVector<int> m_presentPupils, m_presentStaff, m_departedPupils, m_departedStaff;
    QString m_cause;
};

} // namespace tlm::yearchange
