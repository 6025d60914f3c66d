#pragma once
// A read-only query dataset: runs its select in its transaction, keeps the
// rows in memory and offers a current row, navigation, fields by name,
// locate, calculated fields and a bookmark-like row position.
//
//   FbQuery q(&db, &tr);
//   q.setSql("select * from F_DIV where UAARNE=:NoEtab order by DIVCOD");
//   q.setParam("NoEtab", etab);
//   q.open();
//   for (q.first(); !q.eof(); q.next()) ... q.value("DIVLIB").toString();
//
// CHAR values are read trimmed of their trailing blanks. A hard commit or
// rollback of the transaction closes the query; the retaining forms keep it.

#include "platform/db/FbStatement.h"

#include <QFlags>
#include <QObject>

#include <functional>

namespace tlm::db {

enum class FbLocateOption {
    CaseInsensitive = 0x1,
    PartialKey = 0x2
};
Q_DECLARE_FLAGS(FbLocateOptions, FbLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(FbLocateOptions)

class FbQuery;

// One row seen by a calculated-field handler: reads any field of the row,
// writes the calculated ones.
class FbRecord
{
public:
    FbRecord(FbQuery *ds, int row) : m_ds(ds), m_row(row) {}
    QVariant value(const QString &field) const;
    void setValue(const QString &calculatedField, const QVariant &value);
    int row() const { return m_row; }
    FbQuery *dataSet() const { return m_ds; }

private:
    FbQuery *m_ds;
    int m_row;
};

class FbQuery : public QObject
{
    Q_OBJECT
public:
    using Bookmark = quint64; // 0: none

    explicit FbQuery(FbDatabase *db = nullptr, FbTransaction *tr = nullptr, QObject *parent = nullptr);
    ~FbQuery() override;

    void setDatabase(FbDatabase *db);
    FbDatabase *database() const { return m_select.database(); }
    void setTransaction(FbTransaction *tr);
    FbTransaction *transaction() const { return m_select.transaction(); }

    // The select; changing it closes the query.
    void setSql(const QString &sql);
    QString sql() const { return m_select.sql(); }
    QStringList paramNames() const { return m_select.paramNames(); }
    void setParam(const QString &name, const QVariant &value) { m_select.setParam(name, value); }
    QVariant param(const QString &name) const { return m_select.param(name); }

    void open();
    void close();
    bool isOpen() const { return m_open; }
    // Runs the select again and goes back to the same row position.
    void refresh();

    // Rows and navigation. rowIndex() is -1 when the query is empty.
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int rowIndex() const { return m_current; }
    void setRowIndex(int row);
    void first();
    void last();
    void next();  // past the last row: eof() becomes true, the row stays the last
    void prior(); // before the first row: bof() becomes true
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark mark);
    bool bookmarkValid(Bookmark mark) const { return rowOfBookmark(mark) >= 0; }

    // Fields: those of the select, then the calculated ones.
    int fieldCount() const { return int(m_fields.size()); }
    const FbField &field(int index) const { return m_fields.at(index); }
    const QVector<FbField> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const; // -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;
    // Values of the current row (null when the query is empty).
    QVariant value(const QString &name) const;
    QVariant value(int field) const;
    QString text(const QString &name) const { return value(name).toString(); }
    bool isNull(const QString &name) const { return value(name).isNull(); }
    // Any row (used by views).
    QVariant valueAt(int row, int field) const;

    // Moves to the first row whose fields equal the values (strings may be
    // compared case-insensitively and/or as prefixes). Returns false and
    // stays in place when none matches.
    bool locate(const QStringList &fields, const QVariantList &values, FbLocateOptions options = {});
    bool locate(const QString &field, const QVariant &value, FbLocateOptions options = {})
    {
        return locate(QStringList{field}, QVariantList{value}, options);
    }
    // Value of resultField in the first row matching, without moving.
    QVariant lookup(const QString &field, const QVariant &value, const QString &resultField) const;

    // Calculated fields: declared before open(), computed by the handler for
    // each row when one of its calculated values is first read.
    void addCalculatedField(const QString &name, FbFieldType type, int width = 0);
    void setCalcFieldsHandler(std::function<void(FbRecord &)> handler) { m_calc = std::move(handler); }
    // Drops the calculated values so that they are computed again.
    void invalidateCalculated(int row = -1);

    // While controls are disabled, moving does not call afterScroll nor tell
    // the views; enableControls() tells them once.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // Master/detail: while this query is open, it is run again whenever the
    // master's current row changes, its parameters named like a master field
    // taking that field's value (e.g. "... where ERENO=:ERENO and UAARNE=:UAARNE"
    // follows the current pupil). open() takes them from the master too.
    void setMasterSource(FbQuery *master);
    FbQuery *masterSource() const { return m_master; }

    // Hooks.
    std::function<void(FbQuery &)> afterOpen;
    std::function<void(FbQuery &)> afterScroll;
    std::function<void(FbQuery &)> beforeClose;

signals:
    void opened();
    void closed();
    // Views are told before and after every change of the rows.
    void aboutToReset();
    void reset(); // rows replaced (open, close, refresh, enableControls)
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentRowChanged(int row);

public:
    struct Row
    {
        QVector<QVariant> values; // select fields then calculated fields
        QVector<QVariant> old;    // values as read (or as last applied)
        quint64 id = 0;
        int status = 0;  // FbDataSet's update status
        quint64 seq = 0; // order of the first cached change
        bool calcDone = false;
    };

protected:
    // Hooks for the editing dataset.
    virtual void checkBrowseMode() {}
    virtual void beforeCloseInternal() {}
    virtual void beforeRefreshInternal() {}
    void doScroll(int row, bool force = false);
    // Wraps a change of the whole row list between aboutToReset() and reset().
    template <typename F>
    void resetRows(F change)
    {
        const bool tell = m_disabled == 0;
        if (tell)
            emit aboutToReset();
        try {
            change();
        } catch (...) {
            if (tell)
                emit reset();
            throw;
        }
        if (tell)
            emit reset();
    }
    void insertRowAt(int at, const Row &row);
    Row takeRowAt(int at);
    void ensureCalculated(int row) const;
    Row makeRow(const QVector<QVariant> &values);
    QVector<QVariant> readSelect();
    void loadRows();
    void transactionEndedInternal();
    QVariant normalizeRead(int field, const QVariant &v) const;
    int rowOfBookmark(Bookmark mark) const;

    FbStatement m_select;
    QVector<FbField> m_fields;
    int m_selectFieldCount = 0;
    QVector<FbField> m_calcFields;
    QVector<Row> m_rows;
    int m_current = -1;
    bool m_open = false;
    bool m_eof = true;
    bool m_bof = true;
    int m_disabled = 0;
    quint64 m_nextId = 1;
    std::function<void(FbRecord &)> m_calc;
    mutable bool m_inCalc = false;
    FbQuery *m_master = nullptr;
    QMetaObject::Connection m_masterMoved, m_masterReset, m_masterGone;
    void takeMasterParams();
    void masterMoved();

    friend class FbRecord;
};

} // namespace tlm::db
