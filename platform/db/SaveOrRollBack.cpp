/*
 * Runs the caller's work, then flushes each open dataset's unposted edit and cached updates, marks
 * them committed and commits the transaction while keeping its context. An exception anywhere in
 * that path sends control to the catch, which cancels every open dataset, rolls back, calls reopen
 * and throws an ETelmora built from the failure text.
 */
#include "platform/db/SaveOrRollBack.h"

#include "platform/db/FbDataSet.h"
#include "platform/db/FbDatabase.h"

namespace tlm::db {

void saveOrRollBack(FbTransaction &transaction, const QList<FbDataSet *> &datasets, const std::function<void()> &work,
                    const std::function<void()> &reopen, const QString &failure)
{
    try {
        if (work)
            work();
        for (FbDataSet *ds : datasets) {
            if (!ds->isOpen())
                continue;
            if (ds->state() != FbDataSetState::Browse)
                ds->post();
            if (ds->updatesPending())
                ds->applyUpdates();
        }
        // Commit runs as a second pass, so no dataset's cached updates are marked done until every
        // dataset has applied its own without throwing.
        for (FbDataSet *ds : datasets)
            if (ds->isOpen())
                ds->commitUpdates();
        if (transaction.inTransaction())
            transaction.commitRetaining();
    } catch (...) {
        // Built before any undo step, so the thrown error carries the first failure as its cause.
        const ETelmora error(failure, std::current_exception());
        // Undoing must not hide the failure: each step is tried on its own.
        for (FbDataSet *ds : datasets) {
            try {
                // cancel drops the unposted edit first, then cancelUpdates discards the cached
                // updates that were applied.
                if (ds->isOpen() && ds->state() != FbDataSetState::Browse)
                    ds->cancel();
                if (ds->isOpen())
                    ds->cancelUpdates();
            } catch (...) {
            }
        }
        try {
            if (transaction.inTransaction())
                transaction.rollback();
        } catch (...) {
        }
        try {
            if (reopen)
                reopen();
        } catch (...) {
        }
        throw error;
    }
}

} // namespace tlm::db
