#pragma once
// An editing dataset with cached updates, as the editing modules use it:
// a select plus insert / modify / delete / refresh statements. In those
// statements ":X" is the new value of field X and ":OLD_X" its value as read
// (or as last applied), e.g. "update F_ELE set ELENOM=:ELENOM where
// ELEID=:OLD_ELEID".
//
//   ds.insert();  ds.setValue("ELENOM", "DUPONT");  ds.post();   // cached
//   try { ds.applyUpdates(); tr.commitRetaining(); }
//   catch (const FbError &) { tr.rollback(); ds.close(); throw; }
//
// applyUpdates() runs the cached changes in the order they were first made,
// in the dataset's transaction; when one fails, the changes it already ran are
// undone (savepoint) and the cache is kept, so the caller's rollback leaves
// the database exactly as it was.

#include "platform/db/FbQuery.h"

namespace tlm::db {

enum class FbDataSetState {
    Inactive,
    Browse,
    Edit,
    Insert
};
enum class FbUpdateStatus {
    Unmodified = 0,
    Modified = 1,
    Inserted = 2,
    Deleted = 3
};

class FbDataSet : public FbQuery
{
    Q_OBJECT
public:
    explicit FbDataSet(FbDatabase *db = nullptr, FbTransaction *tr = nullptr, QObject *parent = nullptr);
    ~FbDataSet() override;

    void setSelectSql(const QString &sql) { setSql(sql); }
    QString selectSql() const { return sql(); }
    void setInsertSql(const QString &sql);
    QString insertSql() const { return m_insertSql; }
    void setModifySql(const QString &sql);
    QString modifySql() const { return m_modifySql; }
    void setDeleteSql(const QString &sql);
    QString deleteSql() const { return m_deleteSql; }
    void setRefreshSql(const QString &sql);
    QString refreshSql() const { return m_refreshSql; }

    // true (default): post and delete only fill the cache, applyUpdates()
    // writes it. false: post and delete write at once.
    void setCachedUpdates(bool cached);
    bool cachedUpdates() const { return m_cached; }

    // true (default): an empty text assigned to a CHAR/VARCHAR field stores NULL.
    void setEmptyAsNull(bool on) { m_emptyAsNull = on; }
    bool emptyAsNull() const { return m_emptyAsNull; }

    FbDataSetState state() const;

    void insert(); // new row before the current one
    void append(); // new row at the end
    void edit();   // on an empty dataset: append()
    void post();   // ends insert/edit (beforePost may throw to refuse)
    void cancel(); // drops the row being inserted / restores the edited one
    void deleteRecord();

    // Assigns a field of the row being edited or inserted: text is cut to
    // the column's width; empty text becomes NULL (see setEmptyAsNull), also
    // for numbers and dates.
    void setValue(const QString &field, const QVariant &value);
    // Value of the current row when read (or last applied).
    QVariant oldValue(const QString &field) const;
    FbUpdateStatus updateStatus() const;

    bool updatesPending() const;
    void applyUpdates();
    // Forgets the cache after a successful apply (applyUpdates does it).
    void commitUpdates();
    // Puts every row back as read (or last applied).
    void cancelUpdates();

    // Reads the current row again with the refresh statement.
    void refreshRecord();

    // Hooks; the before* ones may throw to stop the operation.
    std::function<void(FbDataSet &)> onNewRecord; // defaults of a new row
    std::function<void(FbDataSet &)> beforeInsert;
    std::function<void(FbDataSet &)> beforeEdit;
    std::function<void(FbDataSet &)> beforePost;
    std::function<void(FbDataSet &)> afterPost;
    std::function<void(FbDataSet &)> afterCancel;
    std::function<void(FbDataSet &)> beforeDelete;
    std::function<void(FbDataSet &)> afterDelete;
    std::function<void(FbDataSet &, const QString &field)> onFieldChange;

protected:
    void checkBrowseMode() override;
    void beforeCloseInternal() override;
    void beforeRefreshInternal() override;

private:
    void startInsert(int at);
    QVariant normalizeWrite(const FbField &f, const QVariant &v) const;
    void bindRow(FbStatement &st, const Row &row) const;
    void applyRow(const Row &row, FbUpdateStatus kind);
    QVector<QVariant> fetchRefresh(const Row &row, bool *found);
    void syncStatement(FbStatement &st, const QString &sql);

    bool m_cached = true;
    bool m_emptyAsNull = true;
    FbDataSetState m_state = FbDataSetState::Browse;
    QString m_insertSql, m_modifySql, m_deleteSql, m_refreshSql;
    FbStatement m_insertSt, m_modifySt, m_deleteSt, m_refreshSt;
    Row m_editBackup;
    int m_beforeInsert = -1;
    QVector<QPair<int, Row>> m_deleted; // former position, row
    quint64 m_seq = 0;
};

} // namespace tlm::db
