/*
 * Imports a KDM export into the main database. unpack() must run first: it extracts KDM.zip into
 * the "KDM" subfolder of the temporary folder. establishments() and execute() then read from that
 * folder. execute() copies ten dBase tables for one establishment code and one school year, all in
 * one transaction. Each step first deletes, or marks absent, the establishment's existing rows,
 * then inserts or updates record by record. A record the engine rejects is logged and skipped,
 * while any other failure rolls everything back. Progress and cancellation go through the observer
 * given to the run, and a successful run stores a dated marker under the code in the application
 * registry.
 */
#include "imports/Kdm_dmd.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "core/RegistryVariable.h"
#include "platform/base/Clock.h"
#include "platform/db/FbError.h"
#include "platform/db/FbStatement.h"
#include "platform/dbase/DbfTable.h"
#include "platform/machine/Drives.h"
#include "platform/machine/Paths.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

namespace tlm::imports {

using db::FbError;
using db::FbField;
using db::FbStatement;

namespace {

// Thrown by unpack() when the typed path is empty, its drive is unusable, or it names no folder.
const QString kNoPath = QStringLiteral("Chemin d'accès aux données KDM incorrect");

// Table steps replace the establishment's rows. People steps match records by key, then update or
// insert. OtherStaff does the same for the F_IND rows flagged FSELEC='A'.
enum class StepKind {
    Table,
    People,
    OtherStaff
};

// The columns of a table of the main database, as the engine describes them.
QList<FbField> tableColumns(db::FbDatabase *db, db::FbTransaction *tr, const QString &table)
{
    // The statement is prepared but never executed: preparing "select *" is enough for the engine
    // to describe each column's name, type and width.
    FbStatement st(db, tr);
    st.setSql(QStringLiteral("select * from ") + table);
    st.prepare();
    QList<FbField> cols;
    for (const FbField &f : st.fields())
        cols << f;
    return cols;
}

// Columns the program sets itself: a dBase field of that name is not copied.
QStringList programColumns(const QString &table, StepKind kind)
{
    QStringList cols;
    // UAARNE is appended by the copy itself, from the chosen code, for every table but F_TABN, so
    // a dBase UAARNE is never taken.
    if (table != QLatin1String("F_TABN"))
        cols << QStringLiteral("UAARNE");
    // tableCopy keeps UAAID, or allocates it when there is none.
    if (table == QLatin1String("F_UAA"))
        cols << QStringLiteral("UAAID");
    // Ids come from NewPersonId, and PRESENT is computed for each record by peopleCopy.
    if (table == QLatin1String("F_ELE"))
        cols << QStringLiteral("ELEID") << QStringLiteral("PRESENT");
    if (table == QLatin1String("F_IND"))
        cols << QStringLiteral("INDID") << QStringLiteral("PRESENT");
    // otherStaffCopy sets FSELEC to 'A' itself, so a dBase FSELEC field must not reach the mapped
    // columns.
    if (kind == StepKind::OtherStaff)
        cols << QStringLiteral("FSELEC");
    return cols;
}

// The fields naming a record in the failure log (codes, never a name).
QStringList keyFields(const QString &step)
{
    // An unknown step name gives an empty list, and its log line then has an empty key part.
    static const QHash<QString, QStringList> keys{
        {QStringLiteral("F_UAA"), {QStringLiteral("UAARNE")}},
        {QStringLiteral("F_ETO"), {QStringLiteral("ETOCOD")}},
        {QStringLiteral("F_IND"), {QStringLiteral("NUMIND")}},
        {QStringLiteral("A_IND"), {QStringLiteral("NUMIND")}},
        {QStringLiteral("F_ELE"), {QStringLiteral("ELENOET")}},
        {QStringLiteral("F_DIV"), {QStringLiteral("DIVCOD")}},
        {QStringLiteral("F_EAP"), {QStringLiteral("ELENOET")}},
        {QStringLiteral("F_ERE"), {QStringLiteral("ERENO")}},
        {QStringLiteral("F_MEF"), {QStringLiteral("MEFCOD")}},
        {QStringLiteral("F_TABN"), {QStringLiteral("TABNAT"), QStringLiteral("TABCOD")}},
    };
    return keys.value(step);
}

// The engine's reason without the values it quotes from the record.
QString reasonOf(const FbError &e)
{
    // simplified() folds line breaks and runs of spaces, so each reason stays on one log line.
    QString text = e.text().simplified();
    static const QRegularExpression quoted(QStringLiteral("string \"[^\"]*\""));
    // Each quoted value is removed, e.g. 'string "ABC" too long' becomes 'string too long'.
    return text.replace(quoted, QStringLiteral("string"));
}

// The copy of one dBase table into one database table: which field goes to
// which column, with the column's width for texts.
struct FieldMap
{
    struct Item
    {
        int dbfField;
        QString column;
        int width; // characters for texts, 0 otherwise
    };
    QList<Item> items;

    // Columns are walked in the database's order. A column is kept only when it is not excluded
    // (case-insensitively) and the dBase table has a field of that name. dBase fields with no
    // matching column are ignored.
    FieldMap(const dbase::DbfTable &dbf, const QList<FbField> &columns, const QStringList &excluded)
    {
        for (const FbField &c : columns) {
            if (excluded.contains(c.name, Qt::CaseInsensitive))
                continue;
            const int fi = dbf.fieldIndex(c.name);
            // A width is stored only for text columns: a 30-character text column gets 30, a date
            // column gets 0.
            if (fi >= 0)
                items << Item{fi, c.name, c.isText() ? c.width : 0};
        }
    }
    QStringList columns() const
    {
        QStringList names;
        for (const auto &i : items)
            names << i.column;
        return names;
    }
    // The record's values in the order of columns(), texts cut to the column.
    QVariantList values(const dbase::DbfTable &dbf, int row) const
    {
        QVariantList vs;
        for (const auto &i : items) {
            QVariant v = dbf.value(row, i.dbfField);
            // Only string values are cut: a 40-character value in a 30-character column keeps its
            // first 30 characters.
            if (i.width > 0 && v.typeId() == QMetaType::QString)
                v = v.toString().left(i.width);
            vs << v;
        }
        return vs;
    }
};

// One "?" per column: ("F_DIV", {A,B}) gives "insert into F_DIV (A,B) values (?,?)". The values
// must follow the same order.
QString insertSql(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
           QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The key's "?" comes last, so its value goes after the column values: ("F_ELE", {NOM,PRESENT},
// "ELEID") gives "update F_ELE set NOM=?,PRESENT=? where ELEID=?".
QString updateSql(const QString &table, const QStringList &columns, const QString &key)
{
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral("=?");
    return QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(',')) +
           QStringLiteral(" where ") + key + QStringLiteral("=?");
}

// Removes the folder with all its content, then recreates it empty; mkpath also creates any
// missing parents.
void emptyFolder(const QString &dir)
{
    QDir d(dir);
    if (d.exists())
        d.removeRecursively();
    QDir().mkpath(dir);
}

} // namespace

// Looks for name in folder, first at its exact path, then case-insensitively among the entries of
// the wanted kind, hidden and system ones included, in name order. The exact path counts only when
// it is of the wanted kind (folder or file). The result is the full path, or empty when folder is
// empty or nothing matches.
QString findEntry(const QString &folder, const QString &name, bool wantDir)
{
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    const QFileInfo exact(dir.filePath(name));
    if (exact.exists() && exact.isDir() == wantDir)
        return exact.filePath();
    const auto filter = (wantDir ? QDir::Dirs : QDir::Files) | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    for (const QFileInfo &fi : dir.entryInfoList(filter, QDir::Name))
        if (fi.fileName().compare(name, Qt::CaseInsensitive) == 0)
            return fi.filePath();
    return {};
}

// index is the step's position in stepNames and is the number reported to the observer. table
// differs from name only for A_IND, which is copied into F_IND.
struct TdmdKDM::Step
{
    int index;
    QString name; // F_UAA ... F_TABN, A_IND
    QString table;
    QString dbfPath; // empty: the file is missing
    StepKind kind;
};

TdmdKDM::TdmdKDM(core::TdmdMain *main, const QString &tmpDir)
    : IBtrnKDM(&main->IBTelmora), m_main(main), m_db(&main->IBTelmora), m_tmpDir(tmpDir),
      m_kdmDir(QDir(tmpDir).filePath(QStringLiteral("KDM")))
{}

TdmdKDM::~TdmdKDM()
{
    // A transaction still open when the module is destroyed is rolled back rather than left
    // pending.
    if (IBtrnKDM.inTransaction()) {
        try {
            IBtrnKDM.rollback();
        } catch (const std::exception &) {
            // The connection is gone: nothing left to undo here.
        }
    }
    // The extracted files are temporary and are removed with the module.
    QDir(m_kdmDir).removeRecursively();
}

QString TdmdKDM::defaultYear(const QDate &today)
{
    // The school year starts on 1 September. In year Y, a day before it gives Y-1 (for 2024,
    // "23"); from 1 September on it gives Y ("24").
    const int year = today >= QDate(today.year(), 9, 1) ? today.year() : today.year() - 1;
    return QString::number(year).right(2);
}

QStringList TdmdKDM::stepNames()
{
    // The order decides the folders: the first four steps read the establishment folder, the
    // others its AS<year> folder.
    return {QStringLiteral("F_UAA"), QStringLiteral("F_ETO"), QStringLiteral("F_IND"), QStringLiteral("A_IND"),
            QStringLiteral("F_ELE"), QStringLiteral("F_DIV"), QStringLiteral("F_EAP"), QStringLiteral("F_ERE"),
            QStringLiteral("F_MEF"), QStringLiteral("F_TABN")};
}

void TdmdKDM::unpack(const QString &folderText)
{
    // The extraction folder is created before any check, so it exists even when unpack() throws.
    QDir().mkpath(m_kdmDir);
    const QString typed = folderText.trimmed();
    if (typed.isEmpty())
        throw ETelmora(kNoPath);
    // A path with a drive letter needs an existing drive with a root folder. A drive that is not
    // ready gives the diskette message instead of the path error.
    if (const auto letter = machine::Drives::letterOf(typed)) {
        const auto drive = machine::Drives::drive(*letter);
        if (!drive || drive->type == machine::DriveType::NoRootDir || drive->folder.isEmpty())
            throw ETelmora(kNoPath);
        if (!drive->ready)
            throw ETelmora(QStringLiteral("Veuillez insérer la disquette des données KDM"));
    }
    const QString folder = machine::Paths::toNative(typed);
    // Whatever Paths::toNative returns must be an existing folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw ETelmora(kNoPath);
    const QString archive = findEntry(folder, QStringLiteral("KDM.zip"), false);
    if (archive.isEmpty())
        throw ETelmora(QStringLiteral("Fichier KDM.zip introuvable"));

    // A new "Suivant" unpacks again: nothing of an earlier archive may stay.
    emptyFolder(m_kdmDir);
    zip::ZipArchive zip;
    // A failure to open the archive and a failure to extract it give the same message.
    if (!zip.open(archive, zip::OpenMode::ReadOnly) || !zip.extractAll(m_kdmDir))
        throw ETelmora(QStringLiteral("Problème avec le fichier KDM.zip"));
}

QList<KdmEtab> TdmdKDM::establishments() const
{
    // Only folders named by exactly eight letters or digits and holding an F_UAA.DBF count as
    // establishments; other folders are skipped.
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9]{8}$"));
    QList<KdmEtab> list;
    const auto dirs = QDir(m_kdmDir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &fi : dirs) {
        if (!code.match(fi.fileName()).hasMatch())
            continue;
        if (findEntry(fi.filePath(), QStringLiteral("F_UAA.DBF"), false).isEmpty())
            continue;
        // readEtab throws when F_UAA.DBF cannot be opened, and that aborts the whole listing.
        list << readEtab(fi.fileName());
    }
    // Sorted ascending by KdmEtab::item().
    std::sort(list.begin(), list.end(), [](const KdmEtab &a, const KdmEtab &b) { return a.item() < b.item(); });
    return list;
}

QString TdmdKDM::etabDir(const QString &code) const
{
    // The lookup ignores case, so code "0123456a" finds a folder named "0123456A".
    return findEntry(m_kdmDir, code, true);
}

KdmEtab TdmdKDM::readEtab(const QString &code) const
{
    const QString failure =
        QStringLiteral("Le fichier descriptif de l'établissement ") + code + QStringLiteral(" est inaccessible");
    const QString dir = etabDir(code);
    const QString path = findEntry(dir, QStringLiteral("F_UAA.DBF"), false);
    dbase::DbfTable dbf;
    if (path.isEmpty() || !dbf.open(path))
        throw ETelmora(failure);
    KdmEtab e;
    // The folder's actual name is kept, which may differ in case from code.
    e.folder = QFileInfo(dir).fileName();
    // Only the first record is read. An empty F_UAA.DBF gives an entry with its folder only, name
    // and sigle left empty.
    if (dbf.recordCount() > 0) {
        e.name = dbf.text(0, QStringLiteral("UAADNP"));
        e.sigle = dbf.text(0, QStringLiteral("UAASIG"));
    }
    return e;
}

bool TdmdKDM::yearFolderExists(const QString &code, const QString &year) const
{
    // For year "24", looks for a folder "AS24", in any case, inside the establishment folder.
    return !findEntry(etabDir(code), QStringLiteral("AS") + year, true).isEmpty();
}

bool TdmdKDM::lastImportWasVerlis(const QString &code)
{
    const QString marker = core::AppRegistry::read(code.toUpper(), false);
    // True when the value stored under the upper-cased code starts with "VERLIS". execute() writes
    // its own "KDM ..." marker under the same key.
    return marker.left(6) == QLatin1String("VERLIS");
}

QString TdmdKDM::logPath(const QString &code) const
{
    // One log per establishment in the temporary folder: code "abc" gives RecupKDM_ABC.log.
    return QDir(m_tmpDir).filePath(QStringLiteral("RecupKDM_") + code.toUpper() + QStringLiteral(".log"));
}

KdmResult TdmdKDM::execute(const QString &code, const QString &year, const KdmObserver &observer)
{
    // The code is upper-cased once and used as UAARNE, in the log name and as the registry key.
    m_code = code.toUpper();
    m_observer = observer;
    m_failures.clear();
    const QString etab = etabDir(m_code);
    const QString yearDir = findEntry(etab, QStringLiteral("AS") + year, true);
    if (yearDir.isEmpty())
        throw ETelmora(QStringLiteral("Répertoire ") + m_code + QStringLiteral("\\AS") + year +
                       QStringLiteral(" introuvable"));
    // The previous log is removed up front, so after a run a log exists only if some record was
    // rejected.
    QFile::remove(logPath(m_code));

    const QStringList names = stepNames();
    QList<Step> steps;
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        // Steps 0 to 3 (F_UAA, F_ETO, F_IND, A_IND) read the establishment folder, the others the
        // year folder.
        const QString folder = i < 4 ? etab : yearDir;
        const StepKind kind = name == QLatin1String("F_IND") || name == QLatin1String("F_ELE") ? StepKind::People
                              : name == QLatin1String("A_IND")                                 ? StepKind::OtherStaff
                                                                                               : StepKind::Table;
        const QString table = kind == StepKind::OtherStaff ? QStringLiteral("F_IND") : name;
        // A missing file leaves dbfPath empty. tableCopy and peopleCopy then throw, while
        // otherStaffCopy counts the step as done.
        steps << Step{i, name, table, findEntry(folder, name + QStringLiteral(".DBF"), false), kind};
    }

    auto rollback = [this] {
        if (IBtrnKDM.inTransaction()) {
            try {
                IBtrnKDM.rollback();
            } catch (const std::exception &) {
                // Reported through the failure being raised.
            }
        }
    };
    try {
        // Steps run in order in one transaction, and the first step that throws stops the run.
        for (const Step &step : steps) {
            try {
                switch (step.kind) {
                case StepKind::Table:
                    tableCopy(step);
                    break;
                case StepKind::People:
                    peopleCopy(step);
                    break;
                case StepKind::OtherStaff:
                    otherStaffCopy(step);
                    break;
                }
            } catch (const Cancelled &) {
                // Cancelled is rethrown as it is, so it is not turned into a step failure.
                throw;
            } catch (const std::exception &) {
                // The failing step's item is unticked, then the error is raised again with the
                // step's name in its message.
                if (m_observer.stepChecked)
                    m_observer.stepChecked(step.index, false);
                throw ETelmora::fromCurrent(QStringLiteral("Impossible de récupérer ") + step.name);
            }
        }
        // The commit happens only after every step has succeeded; if the commit throws, a handler
        // below rolls back.
        if (IBtrnKDM.inTransaction())
            IBtrnKDM.commit();
    } catch (const Cancelled &) {
        rollback();
        // A cancelled run is fully rolled back, writes no log and stores no marker.
        return KdmResult::Cancelled;
    } catch (const ETelmora &e) {
        rollback();
        // The step's message gets a second prefix, e.g. "Impossible de récupérer les données KDM :
        // Impossible de récupérer F_ELE...".
        throw ETelmora(QStringLiteral("Impossible de récupérer les données KDM : ") + e.message(),
                       std::current_exception());
    } catch (const std::exception &) {
        rollback();
        throw ETelmora::fromCurrent(QStringLiteral("Impossible de récupérer les données KDM : ") +
                                    QStringLiteral("Impossible de valider la récupération"));
    }

    // Lines are "STEP;KEY=value;reason", separated by "\r\n". QSaveFile replaces the file only on
    // commit(), and a log that cannot be opened is not reported.
    if (!m_failures.isEmpty()) {
        QSaveFile log(logPath(m_code));
        if (log.open(QIODevice::WriteOnly)) {
            log.write((m_failures.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
            log.commit();
        }
    }
    const QDateTime now = base::Clock::now();
    // The marker reads "KDM dd/MM/yyyy hh:mm:ss".
    const QString marker = QStringLiteral("KDM ") + now.date().toString(QStringLiteral("dd/MM/yyyy")) +
                           QLatin1Char(' ') + now.time().toString(QStringLiteral("hh:mm:ss"));
    // By now the data are already committed; a failure here only leaves the marker unwritten, yet
    // the run still ends with this error.
    if (!core::AppRegistry::write(m_code, marker))
        throw ETelmora(QStringLiteral("Impossible de récupérer les données KDM : ") +
                       QStringLiteral("Impossible d'enregistrer la date de la récupération"));
    return KdmResult::Done;
}

void TdmdKDM::record(const Step &step, int position)
{
    // recordDone answers true once the user asked to cancel. Cancelled then unwinds through the
    // step to execute(), which rolls back.
    if (m_observer.recordDone && m_observer.recordDone(position))
        throw Cancelled{};
}

void TdmdKDM::tableCopy(const Step &step)
{
    // The step is first announced with 0 records, so it shows while its rows are deleted, and
    // again with the record count once the file is open.
    if (m_observer.stepStarted)
        m_observer.stepStarted(step.index, 0);
    QVariant keptId;
    // F_UAA's id is read before the delete, so the establishment keeps its UAAID across imports.
    // Only when there is none is a new id taken, once, on the first record.
    if (step.table == QLatin1String("F_UAA")) {
        const auto rows =
            m_db->selectRows(QStringLiteral("select UAAID from F_UAA where UAARNE=?"), {m_code}, &IBtrnKDM);
        if (!rows.isEmpty() && !rows.first().value(0).isNull())
            keptId = rows.first().value(0);
    }
    // F_TABN is not filtered by establishment: the whole table is emptied and refilled.
    if (step.table == QLatin1String("F_TABN"))
        m_db->execute(QStringLiteral("delete from F_TABN"), {}, &IBtrnKDM);
    else
        m_db->execute(QStringLiteral("delete from ") + step.table + QStringLiteral(" where UAARNE=?"), {m_code},
                      &IBtrnKDM);

    dbase::DbfTable dbf;
    // An empty path or a file that cannot be opened fails the step.
    if (step.dbfPath.isEmpty() || !dbf.open(step.dbfPath))
        throw ETelmora(dbf.errorString());
    if (m_observer.stepStarted)
        m_observer.stepStarted(step.index, dbf.recordCount());
    const FieldMap map(dbf, tableColumns(m_db, &IBtrnKDM, step.table), programColumns(step.table, step.kind));
    QStringList columns = map.columns();
    const bool isUaa = step.table == QLatin1String("F_UAA");
    const bool withCode = step.table != QLatin1String("F_TABN");
    // UAAID, then UAARNE, come after the mapped columns, matching the order in which the loop
    // appends their values.
    if (isUaa)
        columns << QStringLiteral("UAAID");
    if (withCode)
        columns << QStringLiteral("UAARNE");
    FbStatement insert(m_db, &IBtrnKDM);
    insert.setSql(insertSql(step.table, columns));

    for (int row = 0; row < dbf.recordCount(); ++row) {
        QVariantList values = map.values(dbf, row);
        try {
            if (isUaa) {
                if (keptId.isNull())
                    keptId = m_main->NewEtabId();
                values << keptId;
            }
            if (withCode)
                values << m_code;
            insert.execute(values);
        } catch (const FbError &e) {
            QStringList key;
            for (const QString &k : keyFields(step.name))
                key << k + QLatin1Char('=') + dbf.text(row, k);
            m_failures << step.name + QLatin1Char(';') + key.join(QLatin1Char(',')) + QLatin1Char(';') + reasonOf(e);
        }
        // Progress is reported after every record, rejected or not, so position runs from 1 to
        // recordCount.
        record(step, row + 1);
    }
    if (m_observer.stepChecked)
        m_observer.stepChecked(step.index, true);
}

void TdmdKDM::peopleCopy(const Step &step)
{
    if (m_observer.stepStarted)
        m_observer.stepStarted(step.index, 0);
    const bool pupils = step.table == QLatin1String("F_ELE");
    const QString keyField = pupils ? QStringLiteral("ELENOET") : QStringLiteral("NUMIND");
    const QString idColumn = pupils ? QStringLiteral("ELEID") : QStringLiteral("INDID");
    // The establishment's present people are first marked absent ('N'), and each record in the
    // file sets PRESENT again. People missing from the export stay 'N' and are not deleted.
    m_db->execute(QStringLiteral("update ") + step.table +
                      QStringLiteral(" set PRESENT='N' where UAARNE=? and PRESENT='O'"),
                  {m_code}, &IBtrnKDM);

    dbase::DbfTable dbf;
    if (step.dbfPath.isEmpty() || !dbf.open(step.dbfPath))
        throw ETelmora(dbf.errorString());
    if (m_observer.stepStarted)
        m_observer.stepStarted(step.index, dbf.recordCount());

    // The establishment's people by key (the filtered table of the copy).
    QHash<QString, int> known;
    // Existing ids are mapped by right-trimmed key; for a duplicate key the first row read wins.
    const auto rows = m_db->selectRows(QStringLiteral("select ") + idColumn + QLatin1Char(',') + keyField +
                                           QStringLiteral(" from ") + step.table + QStringLiteral(" where UAARNE=?"),
                                       {m_code}, &IBtrnKDM);
    for (const auto &r : rows) {
        const QString key = core::TrimRight(r.value(1).toString());
        if (!key.isEmpty() && !known.contains(key))
            known.insert(key, r.value(0).toInt());
    }

    const FieldMap map(dbf, tableColumns(m_db, &IBtrnKDM, step.table), programColumns(step.table, step.kind));
    const QStringList copied = map.columns();
    FbStatement insert(m_db, &IBtrnKDM);
    // Inserts take the mapped columns, then the id, UAARNE and PRESENT. Updates take the mapped
    // columns and PRESENT, then the id in the where clause.
    insert.setSql(
        insertSql(step.table, copied + QStringList{idColumn, QStringLiteral("UAARNE"), QStringLiteral("PRESENT")}));
    FbStatement update(m_db, &IBtrnKDM);
    update.setSql(updateSql(step.table, copied + QStringList{QStringLiteral("PRESENT")}, idColumn));
    // ELEDSE is looked up once; a negative index means the file has no such field.
    const int leaving = dbf.fieldIndex(QStringLiteral("ELEDSE"));

    for (int row = 0; row < dbf.recordCount(); ++row) {
        const QString key = core::TrimRight(dbf.text(row, keyField));
        // Records with an empty key are skipped but still counted for progress.
        if (!key.isEmpty()) {
            const QString present =
                pupils && leaving >= 0 && !dbf.text(row, leaving).isEmpty() ? QStringLiteral("N") : QStringLiteral("O");
            QVariantList values = map.values(dbf, row);
            try {
                // values is extended in place, in the order the chosen statement expects.
                if (const auto it = known.constFind(key); it != known.constEnd()) {
                    update.execute(values << present << it.value());
                } else {
                    const int id = m_main->NewPersonId();
                    insert.execute(values << id << m_code << present);
                    // The new key is added, so a later duplicate in the same file updates the row
                    // just inserted instead of inserting it again.
                    known.insert(key, id);
                }
            } catch (const FbError &e) {
                m_failures << step.name + QLatin1Char(';') + keyField + QLatin1Char('=') + key + QLatin1Char(';') +
                                  reasonOf(e);
            }
        }
        record(step, row + 1);
    }
    if (m_observer.stepChecked)
        m_observer.stepChecked(step.index, true);
}

void TdmdKDM::otherStaffCopy(const Step &step)
{
    if (step.dbfPath.isEmpty()) {
        // No other staff in this export: the step is simply done.
        if (m_observer.stepChecked)
            m_observer.stepChecked(step.index, true);
        return;
    }
    if (m_observer.stepStarted)
        m_observer.stepStarted(step.index, 0);
    // Only the establishment's other staff (FSELEC='A') are marked absent; rows written by the
    // F_IND step keep their PRESENT.
    m_db->execute(QStringLiteral("update F_IND set PRESENT='N' where UAARNE=? and PRESENT='O' and FSELEC = 'A'"),
                  {m_code}, &IBtrnKDM);
    dbase::DbfTable dbf;
    if (!dbf.open(step.dbfPath))
        throw ETelmora(dbf.errorString());
    if (m_observer.stepStarted)
        m_observer.stepStarted(step.index, dbf.recordCount());

    const FieldMap map(dbf, tableColumns(m_db, &IBtrnKDM, QStringLiteral("F_IND")),
                       programColumns(QStringLiteral("F_IND"), step.kind));
    const QStringList copied = map.columns();
    FbStatement lookup(m_db, &IBtrnKDM);
    // The search covers FSELEC='A' rows only, so a NUMIND also used by a regular F_IND row is
    // never matched to that row.
    lookup.setSql(QStringLiteral("select INDID from F_IND where UAARNE=:Etab and FSELEC='A' and NUMIND=:Numero"));
    FbStatement insert(m_db, &IBtrnKDM);
    insert.setSql(
        insertSql(QStringLiteral("F_IND"), copied + QStringList{QStringLiteral("FSELEC"), QStringLiteral("PRESENT"),
                                                                QStringLiteral("INDID"), QStringLiteral("UAARNE")}));
    FbStatement update(m_db, &IBtrnKDM);
    update.setSql(updateSql(QStringLiteral("F_IND"),
                            copied + QStringList{QStringLiteral("FSELEC"), QStringLiteral("PRESENT")},
                            QStringLiteral("INDID")));

    for (int row = 0; row < dbf.recordCount(); ++row) {
        const QString key = core::TrimRight(dbf.text(row, QStringLiteral("NUMIND")));
        if (!key.isEmpty()) {
            // FSELEC 'A' and PRESENT 'O' follow the mapped values, as both statements list them.
            // The insert then takes a new INDID and UAARNE; the update takes the found INDID for
            // its where clause.
            QVariantList values = map.values(dbf, row) << QStringLiteral("A") << QStringLiteral("O");
            try {
                lookup.setParam(QStringLiteral("Etab"), m_code);
                lookup.setParam(QStringLiteral("Numero"), key);
                lookup.execute();
                const bool found = lookup.next();
                const QVariant id = found ? lookup.value(0) : QVariant();
                // The lookup is closed before the write, and also on failure, so the same
                // statement can run again for the next record.
                lookup.close();
                if (found)
                    update.execute(values << id);
                else
                    insert.execute(values << m_main->NewPersonId() << m_code);
            } catch (const FbError &e) {
                lookup.close();
                m_failures << step.name + QStringLiteral(";NUMIND=") + key + QLatin1Char(';') + reasonOf(e);
            }
        }
        // Progress counts every record, including skipped and rejected ones.
        record(step, row + 1);
    }
    if (m_observer.stepChecked)
        m_observer.stepChecked(step.index, true);
}

} // namespace tlm::imports
