/*
 * Implements a read-only dataset that loads every row of its select into m_rows at open and
 * refresh, then moves an index (m_current) over that list and tells views through signals. The
 * field list holds the select's fields followed by the calculated ones declared before open; each
 * row's calculated values are filled in lazily by the handler through an FbRecord. Every
 * replacement of the whole row list goes through resetRows, and the m_disabled counter holds back
 * the signals until enableControls. A detail query reloads when its master's current row changes,
 * taking its parameters from master fields of the same name. The virtual hooks (checkBrowseMode
 * and the others) let an editing subclass refuse moves or reloads.
 */
#include "platform/db/FbQuery.h"

#include <QDateTime>

namespace tlm::db {

namespace {

// Strips only trailing spaces, not tabs, and returns s itself when there is nothing to strip: "AB
// " gives "AB".
QString trimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return n == s.size() ? s : s.left(n);
}

// A null or invalid key matches only a null value, and a null value never matches a non-null key.
// A CHAR key is trimmed because CHAR values were trimmed on read, so the key "AB  " matches the
// stored "AB".
bool sameValue(const FbField &f, const QVariant &v, const QVariant &key, FbLocateOptions o)
{
    if (key.isNull() || !key.isValid())
        return v.isNull();
    if (v.isNull())
        return false;
    if (f.isText() || f.type == FbFieldType::TextBlob || v.typeId() == QMetaType::QString) {
        const QString a = v.toString();
        const QString b = f.type == FbFieldType::Char ? trimRight(key.toString()) : key.toString();
        const Qt::CaseSensitivity cs =
            o.testFlag(FbLocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (o.testFlag(FbLocateOption::PartialKey))
            return a.startsWith(b, cs);
        return a.compare(b, cs) == 0;
    }
    // A key that does not convert to a number, such as "abc", never matches; 2 and 2.0 do match.
    if (f.isNumeric()) {
        bool ok = false;
        const double d = key.toDouble(&ok);
        return ok && v.toDouble() == d;
    }
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime a = v.toDateTime();
        // A date key matches a timestamp only when its time is exactly 00:00.
        if (key.typeId() == QMetaType::QDate)
            return a.date() == key.toDate() && a.time() == QTime(0, 0);
        return a == key.toDateTime();
    }
    return v == key;
}

} // namespace

// ------------------------------------------------------------------ FbRecord

QVariant FbRecord::value(const QString &field) const
{
    const int k = m_ds->fieldIndex(field);
    if (k < 0)
        throw FbError(QStringLiteral("Champ inconnu : %1").arg(field));
    // The stored slot is read directly rather than through valueAt, so reading a calculated field
    // from inside the handler does not trigger another computation.
    return m_ds->m_rows.at(m_row).values.at(k);
}

void FbRecord::setValue(const QString &calculatedField, const QVariant &value)
{
    const int k = m_ds->fieldIndex(calculatedField);
    if (k < 0 || !m_ds->m_fields.at(k).calculated)
        throw FbError(QStringLiteral("Champ calculé inconnu : %1").arg(calculatedField));
    const FbField &f = m_ds->m_fields.at(k);
    QVariant v = value;
    // Text is cut to the declared width: with width 3, "ABCDE" is stored as "ABC". A width of 0
    // leaves the text whole.
    if (f.isText() && f.width > 0 && !v.isNull())
        v = v.toString().left(f.width);
    m_ds->m_rows[m_row].values[k] = v;
}

// ------------------------------------------------------------------- FbQuery

FbQuery::FbQuery(FbDatabase *db, FbTransaction *tr, QObject *parent) : QObject(parent), m_select(db, tr)
{
    // The statement calls this when its transaction ends hard, and the query then closes.
    m_select.setEndNotify([this] { transactionEndedInternal(); });
}

FbQuery::~FbQuery()
{
    // Clears the callback, so the statement no longer calls into the query once its destruction
    // has begun.
    m_select.setEndNotify({});
}

void FbQuery::setDatabase(FbDatabase *db)
{
    // The loaded rows belong to the old cursor, so the query is closed first. Setting the same
    // database keeps it open.
    if (db != m_select.database())
        close();
    m_select.setDatabase(db);
}

void FbQuery::setTransaction(FbTransaction *tr)
{
    if (tr != m_select.transaction())
        close();
    m_select.setTransaction(tr);
}

void FbQuery::setSql(const QString &sql)
{
    if (sql == m_select.sql())
        return;
    close();
    m_select.setSql(sql);
}

// The field list is built in loadRows, which is why calculated fields must be declared while the
// query is closed. The name is stored in upper case, and the width is kept only for Char and
// VarChar.
void FbQuery::addCalculatedField(const QString &name, FbFieldType type, int width)
{
    if (m_open)
        throw FbError(QStringLiteral("Champ calculé ajouté à un jeu de données ouvert : %1").arg(name));
    FbField f;
    f.name = name.toUpper();
    f.type = type;
    f.width = (type == FbFieldType::Char || type == FbFieldType::VarChar) ? width : 0;
    f.calculated = true;
    m_calcFields << f;
}

QVariant FbQuery::normalizeRead(int field, const QVariant &v) const
{
    if (m_fields.at(field).type == FbFieldType::Char && v.typeId() == QMetaType::QString)
        return trimRight(v.toString());
    return v;
}

// Values are padded to the full field count, so the calculated slots exist and start null. Ids
// come from m_nextId, which only grows, so a bookmark taken before a reload matches none of the
// reloaded rows.
FbQuery::Row FbQuery::makeRow(const QVector<QVariant> &values)
{
    Row r;
    r.values = values;
    r.values.resize(m_fields.size());
    r.old = r.values;
    r.id = m_nextId++;
    return r;
}

void FbQuery::loadRows()
{
    m_select.execute();
    m_fields = m_select.fields();
    // This count marks where the calculated fields begin in m_fields and in each row.
    m_selectFieldCount = int(m_fields.size());
    m_fields += m_calcFields;
    m_rows.clear();
    try {
        while (m_select.next()) {
            QVector<QVariant> vals = m_select.values();
            for (int k = 0; k < vals.size(); ++k)
                vals[k] = normalizeRead(k, vals.at(k));
            m_rows << makeRow(vals);
        }
    } catch (...) {
        m_select.close();
        m_rows.clear();
        throw;
    }
}

void FbQuery::setMasterSource(FbQuery *master)
{
    if (master == this)
        throw FbError(QStringLiteral("Un jeu de données ne peut pas être son propre maître"));
    // The old connections are dropped first, so the query follows at most one master. A null
    // master simply detaches it.
    disconnect(m_masterMoved);
    disconnect(m_masterReset);
    disconnect(m_masterGone);
    m_master = master;
    if (!master)
        return;
    m_masterMoved = connect(master, &FbQuery::currentRowChanged, this, [this] { masterMoved(); });
    m_masterReset = connect(master, &FbQuery::reset, this, [this] { masterMoved(); });
    // Clears the pointer when the master is destroyed, so no dangling master remains.
    m_masterGone = connect(master, &QObject::destroyed, this, [this] { m_master = nullptr; });
}

// Each parameter whose name matches a master field (case-insensitive) takes the value of the
// master's current row; other parameters keep their values. An empty master gives null, because
// valueAt returns null for row -1.
void FbQuery::takeMasterParams()
{
    if (!m_master || !m_master->isOpen())
        return;
    for (const QString &p : m_select.paramNames()) {
        const int k = m_master->fieldIndex(p);
        if (k >= 0)
            m_select.setParam(p, m_master->valueAt(m_master->rowIndex(), k));
    }
}

void FbQuery::masterMoved()
{
    if (!m_open)
        return;
    // Called from the master's notifications: nothing may be thrown from here.
    try {
        // If the editing hooks refuse, the detail keeps its rows and nothing is reloaded.
        checkBrowseMode();
        beforeRefreshInternal();
    } catch (const std::exception &) {
        return; // unsaved changes of the detail are kept; it follows on the next move
    }
    try {
        resetRows([this] {
            takeMasterParams();
            loadRows();
            m_current = m_rows.isEmpty() ? -1 : 0;
            m_bof = true;
            m_eof = m_rows.isEmpty();
        });
        // m_current was already set inside the change, so the scroll has to be forced to tell the
        // views.
        doScroll(m_current, true);
    } catch (const std::exception &) {
        close(); // the window sees the detail closed rather than rows of another master row
    }
}

// m_open is set only after loadRows succeeds, so a failed open leaves the query closed. While
// controls are disabled, opened() is held back, but afterOpen still runs.
void FbQuery::open()
{
    if (m_open)
        return;
    takeMasterParams();
    resetRows([this] {
        m_rows.clear();
        loadRows();
        m_open = true;
        m_current = m_rows.isEmpty() ? -1 : 0;
        m_bof = true;
        m_eof = m_rows.isEmpty();
    });
    if (m_disabled == 0)
        emit opened();
    if (afterOpen)
        afterOpen(*this);
    doScroll(m_current, true);
}

void FbQuery::close()
{
    if (!m_open)
        return;
    // Both hooks run before the rows are dropped, so they can still read the current row.
    beforeCloseInternal();
    if (beforeClose)
        beforeClose(*this);
    resetRows([this] {
        m_select.close();
        m_rows.clear();
        m_current = -1;
        m_open = false;
        m_eof = m_bof = true;
    });
    if (m_disabled == 0)
        emit closed();
}

void FbQuery::transactionEndedInternal()
{
    // The cursor's transaction ended (hard commit or rollback).
    close();
}

void FbQuery::refresh()
{
    checkBrowseMode();
    beforeRefreshInternal();
    if (!m_open) {
        open();
        return;
    }
    // The row position is kept by index and clamped to the new size: row 7 with 5 reloaded rows
    // becomes row 4. An empty result gives -1.
    const int keep = m_current;
    try {
        resetRows([this, keep] {
            loadRows();
            m_current = m_rows.isEmpty() ? -1 : qBound(0, keep, int(m_rows.size()) - 1);
            m_eof = m_rows.isEmpty();
            m_bof = m_current <= 0;
        });
    } catch (...) {
        // On failure the query closes instead of showing stale rows, and the error is passed on.
        close();
        throw;
    }
    doScroll(m_current, true);
}

void FbQuery::doScroll(int row, bool force)
{
    // m_current is updated even while controls are disabled. The signal and afterScroll follow
    // only when controls are enabled and the row either changed or the scroll was forced.
    const bool changed = row != m_current;
    m_current = row;
    if (m_disabled > 0 || (!changed && !force))
        return;
    emit currentRowChanged(m_current);
    if (afterScroll)
        afterScroll(*this);
}

void FbQuery::setRowIndex(int row)
{
    checkBrowseMode();
    if (row < 0 || row >= m_rows.size())
        throw FbError(QStringLiteral("Ligne %1 hors limites").arg(row));
    m_eof = m_bof = false;
    doScroll(row);
}

void FbQuery::first()
{
    checkBrowseMode();
    // bof becomes true even when there are rows. From row 0, doScroll(0) emits nothing because the
    // row did not change.
    m_bof = true;
    m_eof = m_rows.isEmpty();
    if (!m_rows.isEmpty())
        doScroll(0);
}

void FbQuery::last()
{
    checkBrowseMode();
    m_eof = true;
    m_bof = m_rows.isEmpty();
    if (!m_rows.isEmpty())
        doScroll(int(m_rows.size()) - 1);
}

void FbQuery::next()
{
    checkBrowseMode();
    // On an empty query, -1 + 1 is not below 0, so eof is set. At the last row, eof is set and the
    // row stays put, which ends a first()/!eof()/next() loop after each row has been visited once.
    if (m_current + 1 < m_rows.size()) {
        m_bof = m_eof = false;
        doScroll(m_current + 1);
    } else {
        m_eof = true;
    }
}

void FbQuery::prior()
{
    checkBrowseMode();
    if (m_current > 0) {
        m_bof = m_eof = false;
        doScroll(m_current - 1);
    } else {
        m_bof = true;
    }
}

FbQuery::Bookmark FbQuery::bookmark() const
{
    return m_current >= 0 ? m_rows.at(m_current).id : 0;
}

bool FbQuery::gotoBookmark(Bookmark mark)
{
    const int row = rowOfBookmark(mark);
    if (row < 0)
        return false;
    setRowIndex(row);
    return true;
}

int FbQuery::rowOfBookmark(Bookmark mark) const
{
    // Ids start at 1, so 0 never names a row. The search is linear over the loaded rows.
    if (mark == 0)
        return -1;
    for (int k = 0; k < m_rows.size(); ++k)
        if (m_rows.at(k).id == mark)
            return k;
    return -1;
}

int FbQuery::fieldIndex(const QString &name) const
{
    const QVector<FbField> &list = m_open ? m_fields : m_select.fields();
    for (int k = 0; k < list.size(); ++k)
        if (list.at(k).name.compare(name, Qt::CaseInsensitive) == 0)
            return k;
    // While the query is closed, calculated fields are numbered after the select's fields, which
    // is the layout loadRows will build.
    if (!m_open)
        for (int k = 0; k < m_calcFields.size(); ++k)
            if (m_calcFields.at(k).name.compare(name, Qt::CaseInsensitive) == 0)
                return int(list.size()) + k;
    return -1;
}

QStringList FbQuery::fieldNames() const
{
    QStringList out;
    for (const FbField &f : m_fields)
        out << f.name;
    return out;
}

void FbQuery::ensureCalculated(int row) const
{
    // The handler runs once per row. m_inCalc keeps it from re-entering, so a calculated value of
    // another row read from inside the handler comes back uncomputed.
    if (m_calcFields.isEmpty() || !m_calc || m_inCalc || row < 0 || row >= m_rows.size())
        return;
    auto *self = const_cast<FbQuery *>(this);
    Row &r = self->m_rows[row];
    if (r.calcDone)
        return;
    // The row is marked done before the handler runs, so a handler that throws is not retried
    // until invalidateCalculated. The Reset guard clears m_inCalc even when the handler throws.
    r.calcDone = true;
    m_inCalc = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_inCalc};
    FbRecord rec(self, row);
    m_calc(rec);
}

void FbQuery::invalidateCalculated(int row)
{
    // A negative row invalidates every row, and an out-of-range row is ignored.
    if (row >= 0) {
        if (row < m_rows.size())
            m_rows[row].calcDone = false;
        return;
    }
    for (Row &r : m_rows)
        r.calcDone = false;
}

QVariant FbQuery::valueAt(int row, int field) const
{
    // Returns null instead of throwing, so a query with no current row (-1) reads nulls.
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return QVariant();
    if (m_fields.at(field).calculated)
        ensureCalculated(row);
    return m_rows.at(row).values.at(field);
}

QVariant FbQuery::value(int field) const
{
    if (field < 0 || field >= m_fields.size())
        throw FbError(QStringLiteral("Champ %1 hors limites").arg(field));
    return valueAt(m_current, field);
}

QVariant FbQuery::value(const QString &name) const
{
    const int k = fieldIndex(name);
    // A closed query throws even when the name would be found.
    if (k < 0 || !m_open)
        throw FbError(m_open ? QStringLiteral("Champ inconnu : %1").arg(name)
                             : QStringLiteral("Le jeu de données est fermé"));
    return valueAt(m_current, k);
}

bool FbQuery::locate(const QStringList &fields, const QVariantList &values, FbLocateOptions options)
{
    if (fields.size() != values.size())
        throw FbError(QStringLiteral("Recherche : autant de valeurs que de champs sont attendues"));
    checkBrowseMode();
    QVector<int> idx;
    for (const QString &f : fields) {
        const int k = fieldIndex(f);
        if (k < 0)
            throw FbError(QStringLiteral("Champ inconnu : %1").arg(f));
        idx << k;
    }
    // The first row, in row order, where every field matches wins; the comparison stops at the
    // first mismatch. When no row matches, the row, eof and bof are left unchanged.
    for (int row = 0; row < m_rows.size(); ++row) {
        bool all = true;
        for (int i = 0; i < idx.size() && all; ++i)
            all = sameValue(m_fields.at(idx[i]), valueAt(row, idx[i]), values.at(i), options);
        if (all) {
            m_eof = m_bof = false;
            doScroll(row);
            return true;
        }
    }
    return false;
}

QVariant FbQuery::lookup(const QString &field, const QVariant &value, const QString &resultField) const
{
    const int k = fieldIndex(field), r = fieldIndex(resultField);
    if (k < 0 || r < 0)
        throw FbError(QStringLiteral("Champ inconnu : %1").arg(k < 0 ? field : resultField));
    for (int row = 0; row < m_rows.size(); ++row)
        if (sameValue(m_fields.at(k), valueAt(row, k), value, {}))
            return valueAt(row, r);
    return QVariant();
}

void FbQuery::disableControls()
{
    // Calls nest, and each one needs a matching enableControls.
    ++m_disabled;
}

void FbQuery::insertRowAt(int at, const Row &row)
{
    // Views are told on both sides of the change only while controls are enabled; otherwise
    // enableControls resets them later.
    if (m_disabled == 0)
        emit rowAboutToBeInserted(at);
    m_rows.insert(at, row);
    if (m_disabled == 0)
        emit rowInserted(at);
}

FbQuery::Row FbQuery::takeRowAt(int at)
{
    if (m_disabled == 0)
        emit rowAboutToBeRemoved(at);
    Row r = m_rows.takeAt(at);
    if (m_disabled == 0)
        emit rowRemoved(at);
    return r;
}

void FbQuery::enableControls()
{
    // An unmatched call is ignored. Only the outermost call tells the views, with a full reset and
    // then the current row; afterScroll is not called.
    if (m_disabled == 0)
        return;
    if (--m_disabled == 0) {
        emit aboutToReset();
        emit reset();
        emit currentRowChanged(m_current);
    }
}

} // namespace tlm::db
