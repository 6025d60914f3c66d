/*
 * Upgrades the Telmora data from version 5.1 to 7.0 in one run. Run reads the folders from the
 * registry, opens a log, connects to the main database and reads its version. From 5.1 it changes
 * the schema in one transaction, copies the old history database into the main database's H_
 * tables and widens nine text columns; from 7.0 it finishes a pending history copy and widens
 * again, each widening statement committed alone so that a stopped run can resume. Then, whatever
 * the version, it deactivates the old history base and deletes its files, but not before each of
 * its visits is found in H_PASSAG. m_db and m_tr are shared by every step; failures arrive as
 * EIniTelmora or FbError, which Run logs and shows, and CloseAll rolls back and closes at the end.
 */
#include "tools/upgrader/UIniTelmora.h"

#include "core/ProgramLog.h"
#include "core/RegistryVariable.h"
#include "core/SchoolYear.h"
#include "platform/base/Settings.h"
#include "maintlib/UConteneurZip.h"
#include "maintlib/UDMSvg.h"
#include "maintlib/UParamInstall.h"
#include "maintlib/UTools.h"
#include "platform/base/Clock.h"
#include "platform/base/TextFile.h"
#include "platform/db/FbStatement.h"
#include "platform/machine/Paths.h"
#include "platform/ui/MessageService.h"
#include "tools/upgrader/USqlScript.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <ibase.h>

namespace tlm::upgrader {

using tlm::db::FbDatabase;
using tlm::db::FbError;
using tlm::db::FbStatement;
using tlm::db::FbTransaction;

namespace {

// Only these two version strings lead to changes; any other version goes straight to
// RetireHistory.
const QString kNewVersion = QStringLiteral("7.0");
const QString kOldVersion = QStringLiteral("5.1");
const QString kMainFile = QStringLiteral("Telmora.gdb");
const QString kHistoFile = QStringLiteral("Tlmhisto.gdb");
const QString kHistoBackup = QStringLiteral("TlmHisto.bak");
// As the backup catalogue names the old history database.
const QString kHistoCatalogueName = QStringLiteral("\\TLMHISTO.GDB");

// A -607 that says a privilege is missing is a real failure: the object was
// not made, whatever the code says.
bool isPrivilegeError(const FbError &e)
{
    // Any one of these five privilege codes in the error's status vector is enough; an error that
    // carries no gds codes is never counted as one.
    for (long code : e.gdsCodes())
        if (code == isc_no_priv || code == isc_dyn_no_priv || code == isc_grant_nopriv ||
            code == isc_grant_nopriv_on_base || code == isc_no_write_user_priv)
            return true;
    return false;
}

QString serverText(const FbError &e)
{
    // Every server message that reaches the log or an exception text passes through here.
    return tlm::core::ProgramLog::withoutValues(e.text());
}

// The nine text columns of version 7.0 that were narrower before.
struct Widening
{
    const char *table;
    const char *column;
    // The SQL type keyword, written as it stands into ALTER TABLE.
    const char *kind;
    // Target length; a column that is already this long or longer is left alone.
    int size;
};
// Two rows target F_PASSAG and five target F_PATH, so a leftover CHAMP_TEMP can belong to another
// column of the same table (see WidenColumn).
const Widening kWidenings[] = {
    {"F_PASSAG", "PNP", "varchar", 1000},    {"F_PASSAG", "PMOTE", "char", 100},
    {"F_ACC", "ACCOBS", "varchar", 1000},    {"F_DEPINF", "DEPOBS", "varchar", 1000},
    {"F_PATH", "PATHAMAL", "char", 100},     {"F_PATH", "PATHALLE", "char", 100},
    {"F_PATH", "PATHMEDI", "char", 100},     {"F_PATH", "PATHIC", "char", 100},
    {"F_PATH", "PATHOBSE", "varchar", 1000},
};

} // namespace

TIniTelmora::TIniTelmora() = default;

TIniTelmora::~TIniTelmora()
{
    // Releases the connection when Run was never called or was left by an uncaught exception;
    // CloseAll does nothing when both members are null.
    CloseAll();
}

QString TIniTelmora::TextNoLog()
{
    // Shown to the user rather than logged, because this is exactly the case where no log exists.
    return QStringLiteral("L'initialisation de Telmora V7.0 n'a pu s'exécuter: le fichier 'IniTelmora.ORV' est "
                          "inaccessible");
}

QString TIniTelmora::TextFailed()
{
    return QStringLiteral("L'initialisation de Telmora V7.0 a échoué.");
}

QString TIniTelmora::TextDone()
{
    return QStringLiteral("L'initialisation de Telmora V7.0 s'est correctement terminée.");
}

// ---------------------------------------------------------------------------
// Main sequence

int TIniTelmora::Run()
{
    // The settings come first because the log folder is read from them.
    ReadSettings();
    // Without a log nothing is attempted, and ExitNoLog is returned.
    if (!CreateLog()) {
        tlm::ui::MessageService::showError(TextNoLog());
        return ExitNoLog;
    }
    int code = ExitOk;
    // Only EIniTelmora and FbError are caught here; any other exception leaves Run, and the
    // destructor's CloseAll then releases the connection.
    try {
        Connect();
        const QString version = ReadVersion();
        // The version has lost its trailing spaces in ReadVersion, so a padded '5.1  ' still
        // matches.
        if (version == kOldVersion) {
            ChangeSchema();
            CopyHistory();
            WidenColumns();
        } else if (version == kNewVersion) {
            // An upgrade stopped after the version was committed goes on.
            if (HistoryCopyPending())
                CopyHistory();
            WidenColumns();
        }
        // Runs for every version, unknown ones included; its own failures only reach the log.
        RetireHistory();
        Log(TextDone());
    } catch (const EIniTelmora &e) {
        code = ExitFailed;
        Log(e.Message());
        tlm::ui::MessageService::showError(TextFailed());
    } catch (const FbError &e) {
        code = ExitFailed;
        Log(serverText(e));
        tlm::ui::MessageService::showError(TextFailed());
    }
    // Rolls back whatever a failed step left uncommitted; the steps that committed keep their
    // work.
    CloseAll();
    return code;
}

void TIniTelmora::ReadSettings()
{
    namespace reg = tlm::core::AppRegistry;
    m_repAppli = reg::read(reg::RepAppli);
    m_repData = reg::read(reg::RepData);
    m_repTmp = reg::read(reg::RepTmp);
    m_jourChangAnn = reg::read(reg::JourChangAnn);
    // The native form of the data folder; when it is empty, Connect fails with its connection
    // message.
    m_dataDir = reg::nativeFolder(m_repData);
}

bool TIniTelmora::CreateLog()
{
    const QString folder = tlm::core::AppRegistry::nativeFolder(m_repTmp);
    m_logPath.clear();
    // The log is kept in the temporary folder; if that folder is missing or is not a directory,
    // there is no log and Run stops.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QString path = tlm::machine::Paths::resolveIn(folder, LogFileName());
    QFile f(path);
    // Truncate empties a log left behind by an earlier run.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Set only after the open succeeded, so Log writes nothing when creation failed.
    m_logPath = path;
    return true;
}

void TIniTelmora::Log(const QString &line)
{
    // The file is reopened in append mode for each line, so lines written before a later crash
    // stay on disk.
    if (m_logPath.isEmpty())
        return;
    QFile f(m_logPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QString text = line;
    // CRLF is turned into LF first so the second pass does not double it: 'a\r\nb\nc' becomes
    // 'a\r\nb\r\nc'.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Each entry ends with CRLF and is written in Windows-1252.
    f.write(tlm::base::encodeText(text + QStringLiteral("\r\n"), tlm::base::TextEncoding::Windows1252));
}

void TIniTelmora::Connect()
{
    // Created before the try so its settings are in place; on any open failure it is released, so
    // CloseAll does not close it.
    m_db = std::make_unique<FbDatabase>();
    m_db->setDatabaseName(tlm::machine::Paths::resolveIn(m_dataDir, kMainFile));
    m_db->setUserName(tlm::settings::databaseUser());
    m_db->setPassword(tlm::settings::databasePassword());
    try {
        // An empty data folder is turned into an FbError so that it gets the same connection
        // message as a failed open.
        if (m_dataDir.isEmpty())
            throw FbError(QStringLiteral("data folder unknown"));
        m_db->open();
    } catch (const FbError &) {
        m_db.reset();
        throw EIniTelmora(QStringLiteral("Connexion à la base TELMORA impossible"));
    }
    // This one transaction object serves every statement on the main database from here on.
    m_tr = std::make_unique<FbTransaction>(m_db.get());
}

QString TIniTelmora::ReadVersion()
{
    try {
        FbStatement st(m_db.get(), m_tr.get());
        st.setSql(QStringLiteral("select NUMVERS from F_VERSION"));
        st.execute();
        QString version;
        // Only the first row of F_VERSION counts; an empty table gives an empty version, which
        // matches neither known version.
        if (st.next())
            version = st.value(0).toString();
        st.close();
        // NUMVERS is a padded value: '5.1   ' becomes '5.1'.
        while (version.endsWith(QLatin1Char(' ')))
            version.chop(1);
        return version;
    } catch (const FbError &) {
        throw EIniTelmora(QStringLiteral("Impossible d'obtenir la version de la base de données"));
    }
}

void TIniTelmora::CloseAll()
{
    // Uncommitted work is rolled back before the connection closes.
    if (m_tr && m_tr->inTransaction())
        m_tr->rollback();
    m_tr.reset();
    if (m_db)
        m_db->close();
    m_db.reset();
}

// ---------------------------------------------------------------------------
// Statement runner

void TIniTelmora::ExecSQL(const QString &sql, bool commit, bool paramCheck)
{
    try {
        {
            // The statement sits in its own block so that it is released before any commit.
            FbStatement st(m_db.get(), m_tr.get());
            // Callers switch the check off for statements that are procedure definitions (see
            // ChangeSchema).
            st.setParamCheck(paramCheck);
            st.setSql(sql);
            st.execute();
        }
    } catch (const FbError &e) {
        // A -607 (failed metadata update) is logged and skipped, so an unguarded DDL step that the
        // server refuses does not stop the run; a -607 carrying a privilege code, and any other
        // error, stops the run.
        if (e.sqlCode() != -607 || isPrivilegeError(e)) {
            // Only committing callers roll back here; ChangeSchema and CopyHistory leave the
            // rollback to their own handlers.
            if (commit && m_tr->inTransaction())
                m_tr->rollback();
            throw EIniTelmora(QStringLiteral("Echec requête: ") + sql + QLatin1Char('\n') + serverText(e));
        }
        Log(QStringLiteral("Erreur -607 ignorée: ") + sql + QStringLiteral(" : ") + serverText(e));
    }
    // The commit also follows a skipped -607, so each committing call ends with one
    // commitRetaining that keeps the transaction context open for the next statement.
    if (commit) {
        try {
            m_tr->ensureStarted();
            m_tr->commitRetaining();
        } catch (const FbError &e) {
            if (m_tr->inTransaction())
                m_tr->rollback();
            throw EIniTelmora(QStringLiteral("Echec requête: ") + sql + QLatin1Char('\n') + serverText(e));
        }
    }
}

// One prepared statement is executed once for each row with that row's values; an empty list
// executes nothing, and nothing is committed here.
void TIniTelmora::ExecParams(const QString &sql, const QList<QVariantList> &rows)
{
    try {
        FbStatement st(m_db.get(), m_tr.get());
        st.setSql(sql);
        for (const QVariantList &row : rows)
            st.execute(row);
    } catch (const FbError &e) {
        throw EIniTelmora(QStringLiteral("Echec requête: ") + sql + QLatin1Char('\n') + serverText(e));
    }
}

// Returns true when the select yields no row; only the first row is fetched.
bool TIniTelmora::IsEmpty(const QString &select)
{
    try {
        FbStatement st(m_db.get(), m_tr.get());
        st.setSql(select);
        st.execute();
        const bool empty = !st.next();
        st.close();
        return empty;
    } catch (const FbError &e) {
        throw EIniTelmora(QStringLiteral("Echec requête: ") + select + QLatin1Char('\n') + serverText(e));
    }
}

// ---------------------------------------------------------------------------
// Schema change: one transaction, committed at the end.

void TIniTelmora::ChangeSchema()
{
    try {
        // AfterSchemaStep, when set, is called after each numbered step; a hook that throws
        // EIniTelmora or FbError rolls back the whole schema change.
        auto step = [this](int n) {
            if (AfterSchemaStep)
                AfterSchemaStep(n);
        };
        // Sent first but committed only at step 14 with everything else, so the new number and the
        // new schema become visible together.
        ExecSQL(QStringLiteral("update F_VERSION set NUMVERS='") + kNewVersion + QStringLiteral("'"), false);
        step(1);
        // Each insert is guarded by an existence check, so a row already present is not added a
        // second time.
        if (IsEmpty(QStringLiteral("select * from F_LIEU where LIEUID=13")))
            ExecSQL(QStringLiteral("insert into F_LIEU (LIEUID,LIEULIB) values (13,'Autres')"), false);
        step(2);
        if (IsEmpty(QStringLiteral("select * from F_TABNI where TABNAT='NS' and TABCOD='05'")))
            ExecSQL(QStringLiteral("insert into F_TABNI (TABNAT,TABCOD,TABLIC,TABLIL) values "
                                   "('NS','05','E','Passage erroné')"),
                    false);
        step(3);
        if (IsEmpty(QStringLiteral("select * from F_TABNI where TABNAT='ME' and TABCOD='21'")))
            ExecSQL(QStringLiteral("insert into F_TABNI (TABNAT,TABCOD,TABLIL) values ('ME','21','Glace')"), false);
        step(4);
        if (IsEmpty(QStringLiteral("select * from F_TABNI where TABNAT='ME' and TABCOD='22'")))
            ExecSQL(QStringLiteral("insert into F_TABNI (TABNAT,TABCOD,TABLIL) values ('ME','22','Eau de mélisse')"),
                    false);
        step(5);
        // The four vaccines are added together only when none of ids 25 to 28 exists; if even one
        // is present, none of them is added.
        if (IsEmpty(QStringLiteral("select * from F_VACC where VACCID in (25,26,27,28)"))) {
            ExecSQL(QStringLiteral("insert into F_VACC (VACCID,VACCLIB) values (25,'Grippe')"), false);
            ExecSQL(
                QStringLiteral("insert into F_VACC (VACCID,VACCLIB) values (26,'Haemophilus Influenzae de type B')"),
                false);
            ExecSQL(QStringLiteral("insert into F_VACC (VACCID,VACCLIB) values (27,'Papillomavirus (H.P.V.)')"), false);
            ExecSQL(QStringLiteral("insert into F_VACC (VACCID,VACCLIB) values (28,'Pneumocoque')"), false);
        }
        step(6);
        // The ALTER and CREATE statements run without a guard; a -607 from any of them goes to the
        // log and the change goes on.
        ExecSQL(QStringLiteral("alter table F_VERSION add ANNEE CHAR(4)"), false);
        step(7);
        ExecSQL(QStringLiteral("alter table F_ERE add EREMEL1 CHAR(60)"), false);
        ExecSQL(QStringLiteral("alter table F_ERE add EREMEL2 CHAR(60)"), false);
        ExecSQL(QStringLiteral("alter table F_ERE add EREMEL3 CHAR(60)"), false);
        step(8);
        ExecSQL(QStringLiteral("alter table F_PATH add PATHZONA CHAR(1)"), false);
        step(9);
        ExecSQL(QStringLiteral("update F_VACC set FSELEC='F' where VACCID in (2,7,8,9,14,15,16,18,20,21,23)"), false);
        step(10);
        ExecSQL(QStringLiteral("CREATE ASCENDING INDEX I_EPRESENT ON F_ELE (PRESENT)"), false);
        ExecSQL(QStringLiteral("CREATE ASCENDING INDEX I_IPRESENT ON F_IND (PRESENT)"), false);
        step(11);
        ExecSQL(QStringLiteral("alter table F_PASSAG drop PMOTO"), false);
        step(12);
        // The history tables, their keys and indexes, the generator and its
        // procedure: the same text the 7.0 database is built from.
        const QStringList history = SplitSqlScript(ResourceText(QStringLiteral(":/sql/history.sql")));
        // An empty split means the resource is missing or blank, and the whole change stops.
        if (history.isEmpty())
            throw EIniTelmora(QStringLiteral("Echec requête: history.sql\nscript introuvable"));
        for (const QString &sql : history)
            ExecSQL(sql, false, !tlm::db::FbParsedSql::isPsqlDefinition(sql));
        step(13);
        const QStringList stat = SplitSqlScript(ResourceText(QStringLiteral(":/sql/stat_acc_sl1.sql")));
        // Exactly one statement is expected; zero or several are treated as a missing script.
        if (stat.size() != 1)
            throw EIniTelmora(QStringLiteral("Echec requête: stat_acc_sl1.sql\nscript introuvable"));
        ExecSQL(stat.first(), false, false);
        step(14);
        // The single commit of the whole schema change; a failure at any earlier step rolls all of
        // it back, the version update included.
        m_tr->ensureStarted();
        m_tr->commitRetaining();
    } catch (const EIniTelmora &) {
        if (m_tr->inTransaction())
            m_tr->rollback();
        throw;
    } catch (const FbError &e) {
        if (m_tr->inTransaction())
            m_tr->rollback();
        // Any raw FbError that reaches this point is reported as a commit failure.
        throw EIniTelmora(QStringLiteral("Echec requête: commit\n") + serverText(e));
    }
}

// ---------------------------------------------------------------------------
// History copy: main transaction, committed at the end.

namespace {

// The old history database, opened with the main database's settings.
std::unique_ptr<FbDatabase> openHistory(const QString &path)
{
    // Uses the same user and password as the main database; a failed open reaches the caller as an
    // FbError.
    auto db = std::make_unique<FbDatabase>();
    db->setDatabaseName(path);
    db->setUserName(tlm::settings::databaseUser());
    db->setPassword(tlm::settings::databasePassword());
    db->open();
    return db;
}

QVariant scalar(FbDatabase &db, const QString &select)
{
    FbStatement st(&db);
    st.setSql(select);
    return st.executeScalar();
}

} // namespace

// Reads every row of the select from the history database into memory, taking the fields by name
// in the given order, then inserts them all into the main database within the open transaction; a
// failure in either half becomes an EIniTelmora that names its statement.
void TIniTelmora::CopyRows(FbDatabase &histo, const QString &select, const QString &insert, const QStringList &fields)
{
    QList<QVariantList> rows;
    try {
        FbStatement st(&histo);
        st.setSql(select);
        st.execute();
        while (st.next()) {
            QVariantList row;
            for (const QString &f : fields)
                row << st.value(f); // dates stay typed values, never text
            rows << row;
        }
    } catch (const FbError &e) {
        throw EIniTelmora(QStringLiteral("Echec requête: ") + select + QLatin1Char('\n') + serverText(e));
    }
    ExecParams(insert, rows);
}

void TIniTelmora::CopyHistory()
{
    const QString histoPath = tlm::machine::Paths::resolveIn(m_dataDir, kHistoFile);
    std::unique_ptr<FbDatabase> histo;
    try {
        // Without the old file there is nothing to copy: the school year is taken from today's
        // date and the year-change day, and is committed on its own.
        if (!QFileInfo::exists(histoPath)) {
            // A site that never closed a school year has no history database.
            Log(QStringLiteral("Ancienne base historique introuvable : aucun passage historique à copier"));
            const int year = tlm::core::SchoolYearOf(tlm::base::Clock::today(), m_jourChangAnn);
            ExecParams(QStringLiteral("update F_VERSION set ANNEE=:ANNEE"), {{QString::number(year)}});
            m_tr->ensureStarted();
            m_tr->commitRetaining();
            return;
        }
        try {
            // The history connection is kept in histo so that every exit below can close it.
            histo = openHistory(histoPath);
        } catch (const FbError &e) {
            throw EIniTelmora(QStringLiteral("Connexion à la base historique impossible\n") + serverText(e));
        }
        // Emptied first, so that a rerun after a stopped copy starts from an empty table; the
        // delete and the inserts share the transaction that is committed at the end.
        ExecSQL(QStringLiteral("delete from H_PASSAG"), false);

        // Visits with their person; arrival and departure times are not kept.
        const QString visits = QStringLiteral("select * from H_PASSAG,H_PERS where H_PASSAG.PERSNUM=H_PERS.PERSNUM");
        QList<QVariantList> rows;
        try {
            FbStatement st(histo.get());
            st.setSql(visits);
            st.execute();
            // The inner join with H_PERS means a visit whose PERSNUM has no person row is not
            // copied.
            const QStringList fields = {"PNUM", "PERSNUM", "PERSCAT", "PDA",    "PNAT",   "PAU",  "PSY",
                                        "PSD",  "PNP",     "POBS",    "IMIFME", "UAARNE", "ANNEE"};
            while (st.next()) {
                QVariantList row;
                for (const QString &f : fields)
                    row << st.value(f);
                rows << row;
            }
        } catch (const FbError &e) {
            throw EIniTelmora(QStringLiteral("Echec requête: ") + visits + QLatin1Char('\n') + serverText(e));
        }
        ExecParams(QStringLiteral("insert into H_PASSAG "
                                  "(PNUM,PERSNUM,PERSCAT,PDA,PNAT,PAU,PSY,PSD,PNP,POBS,IMIFME,UAARNE,ANNEE) values "
                                  "(:PNUM,:PERSNUM,:PERSCAT,:PDA,:PNAT,:PAU,:PSY,:PSD,:PNP,:POBS,:IMIFME,:UAARNE,:"
                                  "ANNEE)"),
                   rows);

        int year = 0;
        // With visits present, the school year is the latest one in the history plus one: a
        // trimmed max(ANNEE) of N gives N+1.
        if (!rows.isEmpty()) {
            bool ok = false;
            const QString maxYear = QStringLiteral("select max(ANNEE) from H_PASSAG");
            const QString maxPnum = QStringLiteral("select max(PNUM) from H_PASSAG");
            qint64 lastPnum = 0;
            try {
                // Read from the old history database; a null or non-numeric result leaves ok false
                // and stops the copy.
                year = scalar(*histo, maxYear).toString().trimmed().toInt(&ok) + 1;
                // The highest copied visit number becomes the generator's value, so new history
                // numbers continue after it; a null gives 0.
                lastPnum = scalar(*histo, maxPnum).toLongLong();
            } catch (const FbError &e) {
                throw EIniTelmora(QStringLiteral("Echec requête: ") + maxYear + QLatin1Char('\n') + serverText(e));
            }
            if (!ok)
                throw EIniTelmora(QStringLiteral("Echec requête: ") + maxYear +
                                  QStringLiteral("\nannée de l'historique illisible"));
            ExecParams(QStringLiteral("update F_VERSION set ANNEE=:ANNEE"), {{QString::number(year)}});

            // Each child table is emptied and then refilled from its history counterpart, all
            // within the same transaction.
            ExecSQL(QStringLiteral("delete from H_PASMOT"), false);
            CopyRows(*histo, QStringLiteral("select * from H_PASMOT"),
                     QStringLiteral("insert into H_PASMOT (PNUM,MOTID,MOTTY) values (:PNUM,:MOTID,:MOTTY)"),
                     {"PNUM", "MOTID", "MOTTY"});
            ExecSQL(QStringLiteral("delete from H_LIAIEL"), false);
            CopyRows(*histo, QStringLiteral("select * from H_LIAIEL"),
                     QStringLiteral("insert into H_LIAIEL (PNUM,LIAIID) values (:PNUM,:LIAIID)"), {"PNUM", "LIAIID"});
            ExecSQL(QStringLiteral("delete from H_DISPEL"), false);
            CopyRows(*histo, QStringLiteral("select * from H_DISPEL"),
                     QStringLiteral("insert into H_DISPEL (PNUM,DISPI,DISPDD,DISPDF,DISPMF) values "
                                    "(:PNUM,:DISPI,:DISPDD,:DISPDF,:DISPMF)"),
                     {"PNUM", "DISPI", "DISPDD", "DISPDF", "DISPMF"});
            ExecSQL(QStringLiteral("delete from H_PASAVI"), false);
            // A notice without reminder date keeps a null RAPPEL either way;
            // both statements are the ones the history has always used.
            CopyRows(*histo, QStringLiteral("select * from H_PASAVI where RAPPEL is not null"),
                     QStringLiteral("insert into H_PASAVI (PNUM,AVISID,RETOUR,RAPPEL) values "
                                    "(:PNUM,:AVISID,:RETOUR,:RAPPEL)"),
                     {"PNUM", "AVISID", "RETOUR", "RAPPEL"});
            CopyRows(*histo, QStringLiteral("select * from H_PASAVI where RAPPEL is null"),
                     QStringLiteral("insert into H_PASAVI (PNUM,AVISID,RETOUR) values (:PNUM,:AVISID,:RETOUR)"),
                     {"PNUM", "AVISID", "RETOUR"});
            // SET GENERATOR takes no parameter: the number is one read from
            // the database and written here as digits.
            ExecSQL(QStringLiteral("SET GENERATOR PASSHIST_ID TO ") + QString::number(lastPnum), false);
        } else {
            // Without visits, the school year comes from today's date, as it does when the file is
            // missing.
            year = tlm::core::SchoolYearOf(tlm::base::Clock::today(), m_jourChangAnn);
            ExecParams(QStringLiteral("update F_VERSION set ANNEE=:ANNEE"), {{QString::number(year)}});
        }
        // The single commit of the copy: the rows and the school year are stored together, or a
        // failure rolls them all back.
        m_tr->ensureStarted();
        m_tr->commitRetaining();
    } catch (const EIniTelmora &) {
        if (m_tr->inTransaction())
            m_tr->rollback();
        // The history connection is closed on each failure path before the error goes up to Run.
        if (histo)
            histo->close();
        throw;
    } catch (const FbError &e) {
        if (m_tr->inTransaction())
            m_tr->rollback();
        if (histo)
            histo->close();
        throw EIniTelmora(QStringLiteral("Echec requête: commit\n") + serverText(e));
    }
    // Reached only after a successful commit, when histo is open.
    histo->close();
}

bool TIniTelmora::HistoryCopyPending()
{
    // The copy sets the school year in the transaction that holds the rows:
    // a 7.0 database without one, next to an old history file, has not had
    // its copy.
    if (!QFileInfo::exists(tlm::machine::Paths::resolveIn(m_dataDir, kHistoFile)))
        return false;
    const QString select = QStringLiteral("select ANNEE from F_VERSION");
    try {
        FbStatement st(m_db.get(), m_tr.get());
        st.setSql(select);
        const QVariant year = st.executeScalar();
        // A null or blank ANNEE means the copy is still pending.
        return year.isNull() || year.toString().trimmed().isEmpty();
    } catch (const FbError &e) {
        throw EIniTelmora(QStringLiteral("Echec requête: ") + select + QLatin1Char('\n') + serverText(e));
    }
}

// ---------------------------------------------------------------------------
// Widenings, each statement committed on its own.

void TIniTelmora::WidenColumns()
{
    // The columns are widened in table order, and each statement is committed alone, so a run
    // stopped partway resumes through WidenColumn's recovery paths.
    for (const Widening &w : kWidenings)
        WidenColumn(QString::fromLatin1(w.table), QString::fromLatin1(w.column), QString::fromLatin1(w.kind), w.size);
}

TIniTelmora::ColumnInfo TIniTelmora::ReadColumn(const QString &table, const QString &column)
{
    // The length is the character length, or the byte length when that is null; table and column
    // names are bound as parameters and compared with the names as the catalogue stores them.
    const QString sql =
        QStringLiteral("select coalesce(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), RF.RDB$FIELD_POSITION "
                       "from RDB$RELATION_FIELDS RF "
                       "join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "where RF.RDB$RELATION_NAME = :TABLE_NAME and RF.RDB$FIELD_NAME = :COLUMN_NAME");
    ColumnInfo info;
    try {
        FbStatement st(m_db.get(), m_tr.get());
        st.setSql(sql);
        st.setParam(QStringLiteral("TABLE_NAME"), table);
        st.setParam(QStringLiteral("COLUMN_NAME"), column);
        st.execute();
        // With no row, exists stays false and size and position keep their defaults.
        if (st.next()) {
            info.exists = true;
            info.size = st.value(0).toInt();
            info.position = st.value(1).toInt();
        }
        st.close();
    } catch (const FbError &e) {
        throw EIniTelmora(QStringLiteral("Echec requête: ") + sql + QLatin1Char('\n') + serverText(e));
    }
    return info;
}

void TIniTelmora::WidenColumn(const QString &table, const QString &column, const QString &kind, int size)
{
    // A single temporary name serves every widening, so at most one widening per table can be left
    // unfinished.
    const QString temp = QStringLiteral("CHAMP_TEMP");
    // Names and types come from the table above, sizes are numbers: DDL takes
    // no parameters.
    const QString &t = table, &c = column, &k = kind;
    // step counts committed statements for the AfterWideningStep hook: 1 add CHAMP_TEMP, 2 copy
    // into it, 3 drop the column, 4 add it back wider, 5 copy back, 6 drop CHAMP_TEMP; the resume
    // paths preset it so that the numbers match.
    int step = 0;
    auto exec = [&](const QString &sql) {
        ExecSQL(sql, true);
        ++step;
        if (AfterWideningStep)
            AfterWideningStep(t + QLatin1Char('.') + c, step);
    };
    // The column comes back at the target size.
    auto addColumn = [&]() {
        exec(QStringLiteral("alter table ") + t + QStringLiteral(" add ") + c + QStringLiteral(" ") + k +
             QStringLiteral("(") + QString::number(size) + QStringLiteral(")"));
    };
    // Copies the held text into the rebuilt column, then drops the holder.
    auto copyBack = [&]() {
        exec(QStringLiteral("update ") + t + QStringLiteral(" set ") + c + QStringLiteral("=") + temp);
        exec(QStringLiteral("alter table ") + t + QStringLiteral(" drop ") + temp);
    };

    // Both reads are made before any change, and together they show which stop point a previous
    // run left behind.
    const ColumnInfo col = ReadColumn(t, c);
    const ColumnInfo held = ReadColumn(t, temp);
    if (held.exists) {
        // A widening of this table was stopped midway.
        if (!col.exists) {
            // stopped after the column was dropped: the text is in CHAMP_TEMP
            step = 3;
            addColumn();
            copyBack();
            return;
        }
        if (col.size >= size) {
            // Rebuilt after CHAMP_TEMP was added: its text is copied back
            // (again, if it was already). Rebuilt before: CHAMP_TEMP belongs
            // to a later column of the table.
            if (held.position < col.position) {
                // Added columns go to the end of the table, so the rebuilt column sitting after
                // CHAMP_TEMP shows that the holder was made for it.
                step = 4;
                copyBack();
            }
            return;
        }
        // Stopped before the column was dropped: it still holds the text.
        exec(QStringLiteral("alter table ") + t + QStringLiteral(" drop ") + temp);
        // Numbering restarts so that the full sequence reports steps 1 to 6.
        step = 0;
    }
    // A missing column with no CHAMP_TEMP to restore it from stops the run.
    if (!col.exists)
        throw EIniTelmora(QStringLiteral("Echec requête: ") + t + QLatin1Char('.') + c +
                          QStringLiteral("\ncolonne introuvable"));
    // Already at or above the target size: nothing is done, so a rerun after a completed widening
    // changes nothing.
    if (col.size >= size)
        return;
    // The holder takes the column's current size, so a varchar(255) gets a varchar(255) copy and
    // the copy cannot truncate.
    exec(QStringLiteral("alter table ") + t + QStringLiteral(" add ") + temp + QStringLiteral(" ") + k +
         QStringLiteral("(") + QString::number(col.size) + QStringLiteral(")"));
    exec(QStringLiteral("update ") + t + QStringLiteral(" set ") + temp + QStringLiteral("=") + c);
    // After this drop the text exists only in CHAMP_TEMP, which is the state that the !col.exists
    // branch resumes from.
    exec(QStringLiteral("alter table ") + t + QStringLiteral(" drop ") + c);
    addColumn();
    copyBack();
}

// ---------------------------------------------------------------------------
// Retiring the old history database: failures written to the log, the run
// goes on.

bool TIniTelmora::HistoryCopied(const QString &histoPath, QString &why)
{
    // The main database's PNUMs are gathered into a set, then each PNUM of the old H_PASSAG is
    // looked up in it; any absent one blocks the retirement.
    QSet<qint64> copied;
    try {
        FbStatement st(m_db.get(), m_tr.get());
        st.setSql(QStringLiteral("select PNUM from H_PASSAG"));
        st.execute();
        while (st.next())
            copied.insert(st.value(0).toLongLong());
        m_tr->commitRetaining();
    } catch (const FbError &e) {
        // Failures are reported through why and a false return instead of an exception, so
        // RetireHistory only logs them.
        why = QStringLiteral("les passages historiques de la base TELMORA sont illisibles: ") + serverText(e);
        return false;
    }
    int missing = 0;
    try {
        auto histo = openHistory(histoPath);
        FbStatement st(histo.get());
        st.setSql(QStringLiteral("select PNUM from H_PASSAG"));
        st.execute();
        while (st.next())
            if (!copied.contains(st.value(0).toLongLong()))
                ++missing;
        st.close();
        histo->close();
    } catch (const FbError &e) {
        why = QStringLiteral("l'ancienne base historique est illisible: ") + serverText(e);
        return false;
    }
    if (missing > 0) {
        why = QStringLiteral("%1 passage(s) de l'ancienne base historique ne sont pas dans H_PASSAG").arg(missing);
        return false;
    }
    return true;
}

void TIniTelmora::RetireHistory()
{
    // Every exit from this method at most writes to the log; the result of the upgrade is not
    // affected.
    const QString keep = QStringLiteral("Ancienne base historique conservée: ");
    try {
        // The single-workstation uninstall folder of the installer.
        QString drive;
        try {
            // A failure to read the installer's drive means the old history is kept.
            drive = maint::TRegParamDrive::Read(maint::ukLocal);
        } catch (const maint::EOrvand &e) {
            Log(keep + e.Message());
            return;
        }
        // Only a value of one to three characters, such as 'C:' or 'C:\', is used; anything else
        // returns without a log line.
        if (drive.isEmpty() || drive.size() > 3)
            return;
        QString root = drive;
        // 'C:' gets a backslash, while 'C:\' is left as it is.
        if (!root.endsWith(QLatin1Char('\\')))
            root += QLatin1Char('\\');
        const QString folder = root + QStringLiteral("WinData\\ORV_Inst") + QStringLiteral("\\UnInstal\\Monopost\\");
        const QString zipName = folder + QStringLiteral("ORV_SVG.ZIP");
        if (!maint::FileExists(zipName)) {
            Log(keep + QStringLiteral("archive ") + zipName + QStringLiteral(" introuvable"));
            return;
        }
        maint::TConteneurZip zip;
        // The backup package is unpacked into the zip's work folder so that Param.txt can be read.
        if (!zip.Open(zipName) || !zip.ExtractFolder(QString(), zip.WorkFolder())) {
            Log(keep + zip.Message());
            return;
        }
        zip.Close();
        const QString paramTxt =
            tlm::machine::Paths::resolveIn(maint::NativePath(zip.WorkFolder()), QStringLiteral("Param.txt"));
        // Param.txt points to the installation unit; without the file or a unit, nothing is
        // deleted.
        const QString unit = QFileInfo::exists(paramTxt) ? maint::ParamDriveFromPointer(paramTxt) : QString();
        if (unit.isEmpty()) {
            Log(keep + QStringLiteral("unité d'installation inconnue"));
            return;
        }
        // The unit's parameter set is what DeactivateBase receives.
        maint::TParamInstall params;
        if (!params.LoadUnit(unit)) {
            Log(keep + params.Message);
            return;
        }
        // Nothing is deleted before its copy is verified.
        const QString histoPath = tlm::machine::Paths::resolveIn(m_dataDir, kHistoFile);
        // When the history file is missing the check is skipped, but the catalogue entry and the
        // backup file are still retired.
        const bool present = QFileInfo::exists(histoPath);
        QString why;
        if (present && !HistoryCopied(histoPath, why)) {
            Log(keep + why);
            return;
        }
        maint::TDMSvg svg;
        svg.Silent = true;
        // Silent keeps the backup manager quiet; the catalogue name is the data folder followed by
        // kHistoCatalogueName.
        svg.DeactivateBase(params, m_repData + kHistoCatalogueName);
        // Each of the two files is removed if it is present; a failed removal is logged, and the
        // other file is still tried.
        for (const QString &name : {kHistoFile, kHistoBackup}) {
            const QString path = tlm::machine::Paths::resolveIn(m_dataDir, name);
            if (QFileInfo::exists(path) && !QFile::remove(path))
                Log(QStringLiteral("Suppression impossible du fichier ") + QFileInfo(path).fileName());
        }
    } catch (const maint::EOrvand &e) {
        Log(keep + e.Message());
    } catch (const FbError &e) {
        Log(keep + serverText(e));
    }
}

} // namespace tlm::upgrader
