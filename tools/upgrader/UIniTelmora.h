#pragma once
// IniTelmora: brings a version-5.1 main database to version 7.0 and retires
// the old separate history database. No working window: the work is done at
// once, a log "IniTelmora.ORV" is written in the work folder, and the program
// ends with its exit code (0 done, 1 failed, 3 log not writable).
//
// The upgrade, when the database says "5.1": the schema change (one
// transaction), the copy of the old history database into the history tables,
// then the nine text columns widened. A run stopped after the version was
// committed goes on where it stopped when started again: the copy is done
// while the database has no school year and the old file is there, and a
// widening found half-done is finished from whichever column still holds the
// text. In every case the old history file is then retired: marked inactive
// in the backup catalogue and deleted, once every visit it holds is found in
// the main database.

#include "platform/db/FbDatabase.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace tlm::upgrader {

// A failure of the upgrade: its French message goes to the log.
class EIniTelmora : public std::runtime_error
{
public:
    explicit EIniTelmora(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString Message() const { return m_message; }

private:
    QString m_message;
};

class TIniTelmora
{
public:
    enum ExitCode {
        ExitOk = 0,
        ExitFailed = 1,
        ExitNoLog = 3
    };

    TIniTelmora();
    ~TIniTelmora();
    TIniTelmora(const TIniTelmora &) = delete;
    TIniTelmora &operator=(const TIniTelmora &) = delete;

    // The main sequence; returns the exit code. Needs the emulated machine
    // (registry, drives) and the Firebird runtime set up.
    int Run();

    // Texts of the program.
    static QString LogFileName() { return QStringLiteral("IniTelmora.ORV"); }
    static QString TextNoLog();
    static QString TextFailed();
    static QString TextDone();

    // The statement runner. An error of SQLCODE -607 that is not a missing
    // privilege is written to the log and the run goes on; any other error
    // rolls back when asked to commit and raises "Echec requête: " followed
    // by the statement, a line break and the server's text. paramCheck=false
    // sends the text untouched (PSQL bodies with their own ":variables").
    void ExecSQL(const QString &sql, bool commit, bool paramCheck = true);

    // Exposed for the tests: the steps of the main sequence, run on an open
    // connection (Run() does the rest).
    void ChangeSchema();
    void CopyHistory();
    void WidenColumns();
    void RetireHistory();
    // Called after each step of the schema change with the step's number
    // (tests make it fail midway); null by default.
    std::function<void(int step)> AfterSchemaStep;
    // Called after each committed statement (1 to 6) of a widening with
    // "TABLE.COLUMN" (tests stop a widening midway); null by default.
    std::function<void(const QString &column, int step)> AfterWideningStep;

    // The main transaction's database (open during Run()).
    tlm::db::FbDatabase &Database() { return *m_db; }

private:
    void ReadSettings();
    bool CreateLog();
    void Log(const QString &line);
    void Connect();
    QString ReadVersion();
    void CloseAll();
    bool IsEmpty(const QString &select);
    // One parameterised statement run row by row on the main transaction,
    // its failures reported like the runner's.
    void ExecParams(const QString &sql, const QList<QVariantList> &rows);
    void CopyRows(tlm::db::FbDatabase &histo, const QString &select, const QString &insert, const QStringList &fields);
    void WidenColumn(const QString &table, const QString &column, const QString &kind, int size);
    struct ColumnInfo
    {
        bool exists = false;
        int size = 0;
        int position = 0;
    };
    ColumnInfo ReadColumn(const QString &table, const QString &column);
    bool HistoryCopyPending();
    bool HistoryCopied(const QString &histoPath, QString &why);

    QString m_repAppli, m_repData, m_repTmp, m_jourChangAnn;
    QString m_dataDir; // native
    QString m_logPath;
    std::unique_ptr<tlm::db::FbDatabase> m_db;
    std::unique_ptr<tlm::db::FbTransaction> m_tr;
};

} // namespace tlm::upgrader
