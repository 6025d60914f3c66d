/*
 * Adds editing to FbQuery's rows: a Browse, Edit and Insert state machine, plus writing through
 * the insert, modify and delete SQL, each run on the data set's own database and transaction.
 * Without cached updates, post and deleteRecord write a row at once. With them, each row keeps a
 * status and a first-change sequence number, deletions wait in m_deleted, and applyUpdates writes
 * everything in sequence order under a savepoint. Parameters bind by field name, with OLD_ and
 * NEW_ prefixes choosing the before or after value. The optional refresh SQL reloads rows after
 * they are written.
 */
#include "platform/db/FbDataSet.h"

#include <QDateTime>

#include <algorithm>

namespace tlm::db {

namespace {

// The savepoint name applyUpdates uses to undo a partial apply without ending the transaction.
const QString kApplySavepoint = QStringLiteral("TLM_APPLY_UPDATES");

FbError notEditing()
{
    return FbError(QStringLiteral("Le jeu de données n'est pas en modification"));
}

} // namespace

FbDataSet::FbDataSet(FbDatabase *db, FbTransaction *tr, QObject *parent) : FbQuery(db, tr, parent) {}

FbDataSet::~FbDataSet() = default;

void FbDataSet::setInsertSql(const QString &sql)
{
    m_insertSql = sql;
}
void FbDataSet::setModifySql(const QString &sql)
{
    m_modifySql = sql;
}
void FbDataSet::setDeleteSql(const QString &sql)
{
    m_deleteSql = sql;
}
void FbDataSet::setRefreshSql(const QString &sql)
{
    m_refreshSql = sql;
}

void FbDataSet::setCachedUpdates(bool cached)
{
    // Turning caching off with changes pending is refused, since those changes would never be
    // written.
    if (cached == m_cached)
        return;
    if (!cached && updatesPending())
        throw FbError(QStringLiteral("Des modifications sont en attente"));
    m_cached = cached;
}

FbDataSetState FbDataSet::state() const
{
    // A closed data set reports Inactive whatever m_state holds.
    return isOpen() ? m_state : FbDataSetState::Inactive;
}

void FbDataSet::checkBrowseMode()
{
    // Posts an edit or insert in progress before an operation that needs Browse; a failing post
    // throws and stops that operation.
    if (isOpen() && m_state != FbDataSetState::Browse)
        post();
}

void FbDataSet::beforeCloseInternal()
{
    // An unposted inserted row is dropped before closing, and pending deletions are discarded.
    if (m_state == FbDataSetState::Insert && m_current >= 0)
        takeRowAt(m_current);
    m_state = FbDataSetState::Browse;
    m_deleted.clear();
}

void FbDataSet::beforeRefreshInternal()
{
    // A refresh would lose changes not yet applied, so it is refused.
    if (updatesPending())
        throw FbError(QStringLiteral("Des modifications sont en attente"));
}

void FbDataSet::startInsert(int at)
{
    if (!isOpen())
        throw FbError(QStringLiteral("Le jeu de données est fermé"));
    checkBrowseMode();
    if (beforeInsert)
        beforeInsert(*this);
    // Remembered so cancel can return to the row that was current before the insert.
    m_beforeInsert = m_current;
    Row r = makeRow(QVector<QVariant>(m_fields.size()));
    // The new row's old values are all null, so OLD_ parameters bind nulls for it.
    r.old = QVector<QVariant>(m_fields.size());
    r.status = int(FbUpdateStatus::Inserted);
    m_current = -2;
    insertRowAt(at, r);
    m_state = FbDataSetState::Insert;
    m_eof = m_bof = false;
    m_current = at;
    if (onNewRecord)
        onNewRecord(*this);
    doScroll(at, true);
}

void FbDataSet::insert()
{
    // Inserts before the current row, or at 0 when there is none.
    startInsert(m_current < 0 ? 0 : m_current);
}

void FbDataSet::append()
{
    startInsert(int(m_rows.size()));
}

void FbDataSet::edit()
{
    if (!isOpen())
        throw FbError(QStringLiteral("Le jeu de données est fermé"));
    if (m_state != FbDataSetState::Browse)
        return;
    // Editing an empty data set starts an append instead.
    if (m_rows.isEmpty()) {
        append();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    // A copy of the whole row, used by post to detect changes and by cancel to restore them.
    m_editBackup = m_rows.at(m_current);
    m_state = FbDataSetState::Edit;
}

void FbDataSet::post()
{
    // Outside Edit and Insert, post does nothing, which lets checkBrowseMode call it freely.
    if (state() != FbDataSetState::Edit && state() != FbDataSetState::Insert)
        return;
    if (beforePost)
        beforePost(*this);
    Row &row = m_rows[m_current];
    const bool inserting = m_state == FbDataSetState::Insert;
    // An insert always counts as changed; an edit counts only when a value differs from the
    // backup, so an untouched edit writes nothing.
    const bool changed = inserting || row.values != m_editBackup.values;
    if (changed) {
        const Row before = inserting ? Row() : m_editBackup;
        // Only a row's first change takes a sequence number, so a row edited twice keeps its first
        // place in the apply order.
        if (inserting || row.status == int(FbUpdateStatus::Unmodified))
            row.seq = ++m_seq;
        if (!inserting && row.status == int(FbUpdateStatus::Unmodified))
            row.status = int(FbUpdateStatus::Modified);
        if (!m_cached) {
            // Written at once; on failure the row stays being edited.
            const FbUpdateStatus kind = FbUpdateStatus(row.status);
            try {
                applyRow(row, kind);
                if (!m_refreshSql.isEmpty()) {
                    bool found = false;
                    const QVector<QVariant> fresh = fetchRefresh(row, &found);
                    if (found)
                        row.values = fresh;
                }
            } catch (...) {
                // A failed edit gets its previous status back, and the state stays Edit or Insert
                // so the values can be corrected and posted again.
                if (!inserting)
                    row.status = before.status;
                throw;
            }
            // After a direct write the row is clean, and its current values become its old ones.
            row.status = int(FbUpdateStatus::Unmodified);
            row.old = row.values;
            row.seq = 0;
        }
    }
    m_state = FbDataSetState::Browse;
    row.calcDone = false;
    if (!controlsDisabled())
        emit rowChanged(m_current);
    if (afterPost)
        afterPost(*this);
}

void FbDataSet::cancel()
{
    // Cancelling an insert removes the new row and returns to the row current before it, bounded
    // to the rows left: with 3 rows and back = 5, row 2 becomes current; with no rows, -1.
    if (state() == FbDataSetState::Insert) {
        const int at = m_current;
        m_current = -2;
        takeRowAt(at);
        m_state = FbDataSetState::Browse;
        const int back = m_beforeInsert; // the row that was current is back at its place
        m_current = -2;                  // forces the scroll notification
        m_eof = m_rows.isEmpty();
        doScroll(m_rows.isEmpty() ? -1 : qBound(0, back, int(m_rows.size()) - 1), true);
    } else if (state() == FbDataSetState::Edit) {
        // Restores the whole row from edit's backup, including its status and old values.
        m_rows[m_current] = m_editBackup;
        m_rows[m_current].calcDone = false;
        m_state = FbDataSetState::Browse;
        if (!controlsDisabled())
            emit rowChanged(m_current);
    } else {
        return;
    }
    if (afterCancel)
        afterCancel(*this);
}

void FbDataSet::deleteRecord()
{
    if (!isOpen())
        throw FbError(QStringLiteral("Le jeu de données est fermé"));
    // Deleting a row that is still being inserted just cancels the insert.
    if (m_state == FbDataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == FbDataSetState::Edit)
        cancel();
    if (m_rows.isEmpty())
        throw FbError(QStringLiteral("Aucune ligne à supprimer"));
    if (beforeDelete)
        beforeDelete(*this);
    const int at = m_current;
    Row row = m_rows.at(at);
    // Uncached, the delete is written at once, and a failure leaves the row in place. Cached, a
    // row inserted since the last apply is simply dropped, since the database never held it; any
    // other row waits in m_deleted with its position.
    if (!m_cached) {
        applyRow(row, FbUpdateStatus::Deleted);
    } else if (row.status != int(FbUpdateStatus::Inserted)) {
        if (row.status == int(FbUpdateStatus::Unmodified))
            row.seq = ++m_seq;
        row.status = int(FbUpdateStatus::Deleted);
        m_deleted.append({at, row});
    }
    m_current = -2;
    takeRowAt(at);
    m_eof = m_rows.isEmpty();
    // The row that took the deleted row's place becomes current, or the new last row when the last
    // was deleted: deleting row 4 of 5 rows leaves row 3 current.
    doScroll(m_rows.isEmpty() ? -1 : qMin(at, int(m_rows.size()) - 1), true);
    if (afterDelete)
        afterDelete(*this);
}

// Converts a value to what the field stores; a null or invalid value becomes null for every field
// type.
QVariant FbDataSet::normalizeWrite(const FbField &f, const QVariant &v) const
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    const bool text = v.typeId() == QMetaType::QString;
    if (f.isText()) {
        QString s = v.toString();
        if (s.isEmpty() && m_emptyAsNull)
            return QVariant();
        // Text longer than a field with a width is cut: with width 10, a 12-character value keeps
        // its first 10 characters.
        if (f.width > 0 && s.size() > f.width)
            s.truncate(f.width);
        return s;
    }
    // A blank string written to a number, date or time field becomes null instead of failing
    // conversion.
    if (text && v.toString().trimmed().isEmpty() && (f.isNumeric() || f.isDateOrTime()))
        return QVariant();
    switch (f.type) {
    case FbFieldType::SmallInt:
    case FbFieldType::Integer: {
        bool ok = false;
        const int n = text ? v.toString().trimmed().toInt(&ok) : v.toInt(&ok);
        if (!ok)
            throw FbConvertError(QStringLiteral("Valeur incorrecte pour le champ %1 : %2").arg(f.name, v.toString()));
        return n;
    }
    case FbFieldType::BigInt: {
        bool ok = false;
        const qlonglong n = text ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
        if (!ok)
            throw FbConvertError(QStringLiteral("Valeur incorrecte pour le champ %1 : %2").arg(f.name, v.toString()));
        return n;
    }
    case FbFieldType::Numeric:
    case FbFieldType::Float:
    case FbFieldType::Double: {
        bool ok = false;
        // A decimal comma is accepted: "12,5" becomes 12.5 under the C locale.
        const double d =
            text ? QLocale::c().toDouble(v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &ok)
                 : v.toDouble(&ok);
        if (!ok)
            throw FbConvertError(QStringLiteral("Valeur incorrecte pour le champ %1 : %2").arg(f.name, v.toString()));
        return d;
    }
    case FbFieldType::Timestamp:
        // A date written to a timestamp field becomes midnight of that day; a timestamp written to
        // a date field loses its time.
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        return v;
    case FbFieldType::Date:
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        return v;
    default:
        return v;
    }
}

void FbDataSet::setValue(const QString &field, const QVariant &value)
{
    if (state() != FbDataSetState::Edit && state() != FbDataSetState::Insert)
        throw notEditing();
    const int k = fieldIndex(field);
    if (k < 0)
        throw FbError(QStringLiteral("Champ inconnu : %1").arg(field));
    const FbField &f = m_fields.at(k);
    if (f.calculated)
        throw FbError(QStringLiteral("Le champ %1 est calculé").arg(f.name));
    const QVariant v = normalizeWrite(f, value);
    Row &row = m_rows[m_current];
    const QVariant &cur = row.values.at(k);
    // Equal values change nothing and emit nothing; a null and a non-null value that compare equal
    // still count as a change.
    if (cur.isNull() == v.isNull() && cur == v)
        return;
    row.values[k] = v;
    row.calcDone = false;
    if (!controlsDisabled())
        emit rowChanged(m_current);
    if (onFieldChange)
        onFieldChange(*this, f.name);
}

QVariant FbDataSet::oldValue(const QString &field) const
{
    const int k = fieldIndex(field);
    if (k < 0 || m_current < 0)
        return QVariant();
    // Null when the field is unknown or there is no current row; otherwise the value as it stood
    // before the pending change.
    return m_rows.at(m_current).old.value(k);
}

FbUpdateStatus FbDataSet::updateStatus() const
{
    if (m_current < 0)
        return FbUpdateStatus::Unmodified;
    return FbUpdateStatus(m_rows.at(m_current).status);
}

bool FbDataSet::updatesPending() const
{
    if (!m_deleted.isEmpty())
        return true;
    for (int k = 0; k < m_rows.size(); ++k) {
        // The row being inserted is skipped because its Inserted status means nothing until it is
        // posted; an edit or insert in progress still counts, through the final test.
        if (m_state == FbDataSetState::Insert && k == m_current)
            continue;
        if (m_rows.at(k).status != int(FbUpdateStatus::Unmodified))
            return true;
    }
    return m_state == FbDataSetState::Edit || m_state == FbDataSetState::Insert;
}

void FbDataSet::syncStatement(FbStatement &st, const QString &sql)
{
    if (sql.trimmed().isEmpty())
        throw FbError(QStringLiteral("Aucune requête de mise à jour pour cette opération"));
    // Each statement takes the data set's current database and transaction on every use, so a
    // change to either applies at once.
    st.setDatabase(database());
    st.setTransaction(transaction());
    st.setSql(sql);
}

void FbDataSet::bindRow(FbStatement &st, const Row &row) const
{
    st.prepare();
    for (const QString &p : st.paramNames()) {
        int k = -1;
        bool old = false;
        // OLD_X binds the old value of field X when X exists, and a field literally named OLD_X
        // only otherwise; a parameter that matches no field throws.
        if (p.startsWith(QLatin1String("OLD_")) && (k = fieldIndex(p.mid(4))) >= 0)
            old = true;
        else if ((k = fieldIndex(p)) >= 0)
            old = false;
        else if (p.startsWith(QLatin1String("NEW_")) && (k = fieldIndex(p.mid(4))) >= 0)
            old = false;
        else
            throw FbError(QStringLiteral("Paramètre sans champ correspondant : %1").arg(p));
        st.setParam(p, old ? row.old.value(k) : row.values.value(k));
    }
}

void FbDataSet::applyRow(const Row &row, FbUpdateStatus kind)
{
    FbStatement *st = nullptr;
    switch (kind) {
    case FbUpdateStatus::Inserted:
        syncStatement(m_insertSt, m_insertSql);
        st = &m_insertSt;
        break;
    case FbUpdateStatus::Modified:
        syncStatement(m_modifySt, m_modifySql);
        st = &m_modifySt;
        break;
    case FbUpdateStatus::Deleted:
        syncStatement(m_deleteSt, m_deleteSql);
        st = &m_deleteSt;
        break;
    default:
        // Unmodified rows have no statement and are skipped.
        return;
    }
    bindRow(*st, row);
    st->execute();
}

QVector<QVariant> FbDataSet::fetchRefresh(const Row &row, bool *found)
{
    *found = false;
    syncStatement(m_refreshSt, m_refreshSql);
    bindRow(m_refreshSt, row);
    m_refreshSt.execute();
    // Starts from the current values, so columns missing from the refresh result, and calculated
    // fields, keep what they had.
    QVector<QVariant> out = row.values;
    if (m_refreshSt.next()) {
        *found = true;
        for (int c = 0; c < m_refreshSt.fieldCount(); ++c) {
            const int k = fieldIndex(m_refreshSt.field(c).name);
            if (k >= 0 && !m_fields.at(k).calculated)
                out[k] = normalizeRead(k, m_refreshSt.value(c));
        }
    }
    m_refreshSt.close();
    return out;
}

void FbDataSet::applyUpdates()
{
    if (!isOpen())
        throw FbError(QStringLiteral("Le jeu de données est fermé"));
    // An edit in progress is posted first, so it becomes part of this apply.
    checkBrowseMode();
    if (!updatesPending())
        return;

    // Changes in the order they were first made.
    struct Change
    {
        quint64 seq;
        int row;
        int deleted;
    };
    QVector<Change> changes;
    for (int k = 0; k < m_rows.size(); ++k)
        if (m_rows.at(k).status != int(FbUpdateStatus::Unmodified))
            changes.append({m_rows.at(k).seq, k, -1});
    for (int k = 0; k < m_deleted.size(); ++k)
        changes.append({m_deleted.at(k).second.seq, -1, k});
    // Example: editing row A (seq 1), deleting row B (seq 2), then inserting C (seq 3) runs modify
    // A, delete B, insert C.
    std::stable_sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.seq < b.seq; });

    FbTransaction *tr = transaction();
    tr->ensureStarted();
    // The savepoint lets a failed statement be undone without rolling back other work already in
    // the same transaction.
    tr->savepoint(kApplySavepoint);
    QVector<QPair<int, QVector<QVariant>>> refreshed;
    try {
        for (const Change &c : changes) {
            const Row &row = c.row >= 0 ? m_rows.at(c.row) : m_deleted.at(c.deleted).second;
            applyRow(row, FbUpdateStatus(row.status));
        }
        // Refreshed values are only collected here and copied into the rows after every statement
        // has succeeded, so a failure leaves the cache untouched.
        if (!m_refreshSql.trimmed().isEmpty()) {
            for (const Change &c : changes) {
                if (c.row < 0)
                    continue;
                bool found = false;
                const QVector<QVariant> fresh = fetchRefresh(m_rows.at(c.row), &found);
                if (found)
                    refreshed.append({c.row, fresh});
            }
        }
    } catch (...) {
        // Nothing of this apply stays in the transaction; the cache is kept.
        try {
            // Errors while rolling back are swallowed, so the original exception is the one the
            // caller receives.
            tr->rollbackToSavepoint(kApplySavepoint);
            tr->releaseSavepoint(kApplySavepoint);
        } catch (...) {
        }
        throw;
    }
    tr->releaseSavepoint(kApplySavepoint);
    for (const auto &r : refreshed) {
        m_rows[r.first].values = r.second;
        m_rows[r.first].calcDone = false;
    }
    // The transaction itself is not committed here; the changes last only once the caller commits
    // it.
    commitUpdates();
    if (!controlsDisabled())
        for (const auto &r : refreshed)
            emit rowChanged(r.first);
}

void FbDataSet::commitUpdates()
{
    // Marks the cache clean without writing anything: pending deletions are forgotten, and each
    // changed row takes its values as its old ones.
    m_deleted.clear();
    for (Row &r : m_rows) {
        if (r.status != int(FbUpdateStatus::Unmodified)) {
            r.status = int(FbUpdateStatus::Unmodified);
            r.old = r.values;
            r.seq = 0;
        }
    }
}

void FbDataSet::cancelUpdates()
{
    if (!isOpen())
        return;
    if (m_state != FbDataSetState::Browse)
        cancel();
    const Bookmark mark = bookmark();
    const bool tell = !controlsDisabled();
    if (tell)
        emit aboutToReset();
    // Walks backwards so removing an inserted row does not shift rows still to be visited.
    for (int k = int(m_rows.size()) - 1; k >= 0; --k) {
        Row &r = m_rows[k];
        if (r.status == int(FbUpdateStatus::Inserted)) {
            m_rows.remove(k);
        } else if (r.status == int(FbUpdateStatus::Modified)) {
            r.values = r.old;
            r.status = int(FbUpdateStatus::Unmodified);
            r.calcDone = false;
        }
    }
    // Deleted rows come back in reverse order of deletion, with their old values, each at its
    // recorded index bounded to the current size.
    for (int k = int(m_deleted.size()) - 1; k >= 0; --k) {
        Row r = m_deleted.at(k).second;
        r.values = r.old;
        r.status = int(FbUpdateStatus::Unmodified);
        r.calcDone = false;
        m_rows.insert(qBound(0, m_deleted.at(k).first, int(m_rows.size())), r);
    }
    m_deleted.clear();
    // The bookmarked row stays current if it still exists; otherwise the old index is bounded to
    // the rows that remain.
    int row = rowOfBookmark(mark);
    if (row < 0)
        row = m_rows.isEmpty() ? -1 : qBound(0, m_current, int(m_rows.size()) - 1);
    m_eof = m_rows.isEmpty();
    if (tell)
        emit reset();
    // The value -2 makes doScroll report the move even when the index is unchanged.
    m_current = -2;
    doScroll(row, true);
}

void FbDataSet::refreshRecord()
{
    checkBrowseMode();
    if (m_current < 0)
        return;
    bool found = false;
    const QVector<QVariant> fresh = fetchRefresh(m_rows.at(m_current), &found);
    // When the refresh finds no row, the record is left as it was.
    if (!found)
        return;
    Row &r = m_rows[m_current];
    r.values = fresh;
    // A row with pending changes keeps its old values, so a later apply still binds OLD_
    // parameters to what was first read.
    if (r.status == int(FbUpdateStatus::Unmodified))
        r.old = fresh;
    r.calcDone = false;
    if (!controlsDisabled())
        emit rowChanged(m_current);
}

} // namespace tlm::db
