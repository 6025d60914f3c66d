/*
 * Imports one establishment's VERLIS export into the main database. prepare checks the year and
 * the file name, unpacks the zip into a VERLIS work folder, loads both XML documents and checks
 * their root, school year and UAJ. execute then runs eight phase methods in a fixed order inside
 * IBtrnImport, writing F_UAA, F_ETO, F_DIV, F_MEF, F_TABN, F_ELE, F_EAP and F_ERE. Each record
 * goes through item(), a savepoint that logs a failed record and goes on. A phase failing as a
 * whole becomes PhaseFailure, and a cancel from the observer becomes Cancelled; both roll
 * everything back. Pupils and persons pass through the global temporary tables RESP and PERS, held
 * in their own transactions IBtrnResp and IBtrnPers and dropped when the run ends, whether it
 * succeeds, fails or is cancelled.
 */
#include "imports/Verlis_dmd.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "core/RegistryVariable.h"
#include "platform/base/Clock.h"
#include "platform/db/FbError.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFileInfo>

namespace tlm::imports {

using db::FbError;
using db::FbStatement;
using db::FbTransaction;
using namespace verlis;

namespace {

// execute's ETelmora is this prefix followed by the PhaseFailure message, for example "...VERLIS :
// problème pendant la récupération des divisions".
const QString kPhaseFailurePrefix = QStringLiteral("Impossible de récupérer les données VERLIS : ");
const QString kCancelledEntry = QStringLiteral("Récupération annulée par l'utilisateur");
const QString kDropFailure = QStringLiteral("Problème lors de la destruction des tables temporaires");
const QString kCommitFailure = QStringLiteral("problème à l'enregistrement des données");
// One savepoint name serves every record. item() releases it before returning, so record
// savepoints never nest.
const QString kItemSavepoint = QStringLiteral("VERLIS_ITEM");

// These are the indexes of phaseItems(), in the same order, and the item numbers the observer
// receives. iAutres has no entry in execute's phase table, because phaseResponsables handles it as
// well.
enum Item {
    iUaj,
    iEtablissements,
    iDivisions,
    iMef,
    iNomenclatures,
    iEleves,
    iPersonnes,
    iPrincipaux,
    iAutres
};

// A date of the export, "dd/mm/yyyy" whatever the locale; empty: no date.
QVariant exportDate(const QString &text)
{
    const QString t = text.trimmed();
    // An empty text gives a null QDate variant, so the column is written as NULL rather than
    // refused.
    if (t.isEmpty())
        return QVariant(QMetaType(QMetaType::QDate));
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        throw db::FbConvertError(QStringLiteral("'%1' n'est pas une date correcte").arg(t));
    return d;
}

// Text for a column: cut to the width given, empty as NULL.
QVariant txt(const QString &value, int width = -1)
{
    // A negative width keeps the whole text. The cut happens before the emptiness test, so
    // txt("ABCDEFG", 6) gives "ABCDEF", and txt("") gives a null string that writes NULL.
    const QString v = width >= 0 ? value.left(width) : value;
    return v.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v);
}

bool blank(const QString &s)
{
    return s.trimmed().isEmpty();
}

// The first non-blank of two texts.
QString orElse(const QString &first, const QString &second)
{
    // The second text is returned even when it is blank too, so the result may still be empty.
    return blank(first) ? second : first;
}

// The digits of a telephone number, at most 13.
QString phoneDigits(const QString &text)
{
    // Only ASCII digits are kept, and the fourteenth and later ones are dropped. For example, "01
    // 23-45.67 89" gives "0123456789", and a text without digits gives "", which txt turns into
    // NULL.
    QString out;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && out.size() < 13)
            out.append(c);
    return out;
}

QString reasonOf(std::exception_ptr e)
{
    // Each known exception kind gives its own text. An exception of any other type is not caught
    // here and leaves reasonOf again.
    try {
        std::rethrow_exception(e);
    } catch (const FbError &f) {
        return f.text();
    } catch (const xml::XmlError &x) {
        return x.message();
    } catch (const ETelmora &t) {
        return t.message();
    } catch (const std::exception &s) {
        return QString::fromLocal8Bit(s.what());
    }
}

QString right(const QString &s, int n)
{
    // This gives the last n characters, so right("0000012345", 5) gives "12345", and a shorter
    // text comes back whole.
    return s.size() <= n ? s : s.right(n);
}

bool sameText(const QString &a, const QString &b)
{
    // The comparison is exact, with case counting. It compares the year digits and the UAJ with
    // the code taken from the file name.
    return a.compare(b, Qt::CaseSensitive) == 0;
}

// RESP maps an export ELEVE_ID to its F_ELE row (TELMORA_ID). phaseResponsables later adds the
// main guardian's ERENO and PERSONNE_ID. "on commit preserve rows" keeps the rows across the
// commitRetaining calls made while it is readied.
const QStringList kRespTable = {
    QStringLiteral("create global temporary table RESP (ELEVE_ID integer, TELMORA_ID integer, PERSONNE_ID integer, "
                   "ERENO integer) on commit preserve rows"),
    QStringLiteral("create ascending index I_ELE_ID on RESP (ELEVE_ID)")};
// PERS holds the export's persons with fixed-width texts until the guardians phase reads them
// back, and is indexed on PERSONNE_ID.
const QStringList kPersTable = {
    QStringLiteral("create global temporary table PERS (PERSONNE_ID integer, NOM char(25), PRENOM char(25), "
                   "TEL_PERSONNEL char(15), "
                   "TEL_PORTABLE char(15), TEL_PROFESSIONNEL char(15), LIGNE1_ADRESSE char(32), "
                   "LIGNE2_ADRESSE char(32), BOITE_POSTALE char(7), COMMUNE_ETRANGERE char(32), CODE_POSTAL char(5), "
                   "CODE_COMMUNE_INSEE char(5), LL_PAYS char(40), CODE_DEPARTEMENT char(3), LIBELLE_POSTAL char(32), "
                   "MEL char(60)) on commit preserve rows"),
    QStringLiteral("create ascending index I_PERS_ID on PERS (PERSONNE_ID)")};

// The F_ELE columns the import writes, in the order of the values given.
const QString kInsertEleve = QStringLiteral(
    "insert into F_ELE (ELEID,UAARNE,ELENOET,ELENOM,ELEPRE,ELEDATNAIS,ELESEXE,ELEDEPNAIS,ELECNAIS,ELELNAIS,ELEREG,"
    "ELETRSC,ELEDEE,ELEDSE,DIVCOD,ETOCOD_AD,MEFLCF,MEFLCM,PRESENT) values (:ELEID,:UAARNE,:ELENOET,:ELENOM,:ELEPRE,"
    ":ELEDATNAIS,:ELESEXE,:ELEDEPNAIS,:ELECNAIS,:ELELNAIS,:ELEREG,:ELETRSC,:ELEDEE,:ELEDSE,:DIVCOD,:ETOCOD_AD,"
    ":MEFLCF,:MEFLCM,:PRESENT)");
// The update binds the same names as the insert, with ELEID only in the where clause, so
// importEleve sets both statements' parameters the same way.
const QString kUpdateEleve = QStringLiteral(
    "update F_ELE set UAARNE=:UAARNE,ELENOET=:ELENOET,ELENOM=:ELENOM,ELEPRE=:ELEPRE,ELEDATNAIS=:ELEDATNAIS,"
    "ELESEXE=:ELESEXE,ELEDEPNAIS=:ELEDEPNAIS,ELECNAIS=:ELECNAIS,ELELNAIS=:ELELNAIS,ELEREG=:ELEREG,ELETRSC=:ELETRSC,"
    "ELEDEE=:ELEDEE,ELEDSE=:ELEDSE,DIVCOD=:DIVCOD,ETOCOD_AD=:ETOCOD_AD,MEFLCF=:MEFLCF,MEFLCM=:MEFLCM,"
    "PRESENT=:PRESENT where ELEID=:ELEID");

// The update of a guardian row by a guardian other than the main one: the
// second legal guardian's columns, and/or the contact columns of slot 1 to 3.
QString otherGuardianUpdate(bool second, int slot)
{
    // For example, second=true and slot=2 gives "update F_ERE set
    // EREAADR=:EREAADR,...,EREAPAY=:EREAPAY,ERENP2=:ERENP,...,EREMEL2=:EREMEL where ...". The slot
    // is in the column names only, so the parameters are named the same for every slot.
    QStringList columns;
    if (second)
        columns << QStringLiteral("EREAADR=:EREAADR,EREACLD=:EREACLD,EREALCOM=:EREALCOM,EREANOM=:EREANOM,"
                                  "EREAPRE=:EREAPRE,EREAPAY=:EREAPAY");
    if (slot != 0)
        columns
            << QStringLiteral("ERENP%1=:ERENP,EREEP%1=:EREEP,ERELP%1=:ERELP,EREPP%1=:EREPP,EREMEL%1=:EREMEL").arg(slot);
    return QStringLiteral("update F_ERE set ") + columns.join(QLatin1Char(',')) +
           QStringLiteral(" where ERENO=:ERENO and UAARNE=:UAARNE");
}

// The write of a pupil's F_EAP row: its address columns, its telephone or
// both, into the row it has or a new one.
QString pupilAddressSql(bool address, bool phone)
{
    // For example, address=false and phone=true gives "update or insert into F_EAP
    // (EAPTEL,ELENOET,UAARNE) values (:EAPTEL,:ELENOET,:UAARNE) matching (ELENOET,UAARNE)". An
    // existing row keeps the columns that are not listed.
    QStringList columns;
    if (address)
        columns << QStringLiteral("EAPADRE") << QStringLiteral("EAPCCOM") << QStringLiteral("EAPCLD")
                << QStringLiteral("EAPDCOM") << QStringLiteral("EAPLCOM");
    if (phone)
        columns << QStringLiteral("EAPTEL");
    columns << QStringLiteral("ELENOET") << QStringLiteral("UAARNE");
    return QStringLiteral("update or insert into F_EAP (") + columns.join(QLatin1Char(',')) +
           QStringLiteral(") values (:") + columns.join(QStringLiteral(",:")) +
           QStringLiteral(") matching (ELENOET,UAARNE)");
}

// One prepared statement of the import, cutting outside text to its columns.
struct Sql : FbStatement
{
    // Every Sql is prepared on the transaction it is given. The cached ones are on IBtrnImport,
    // and m_insResp, m_updResp and m_insPers are on the work transactions.
    Sql(db::FbDatabase *db, FbTransaction *tr, const QString &sql) : FbStatement(db, tr)
    {
        setSql(sql);
        setCutTextToWidth(true);
    }
};

} // namespace

// All three transactions use the same IBTelmora database. The work tables can therefore be
// committed or dropped apart from the import, which is committed only once, at the end.
TdmdVERLIS::TdmdVERLIS(core::TdmdMain *main, const QString &tmpDir)
    : IBtrnImport(&main->IBTelmora), IBtrnResp(&main->IBTelmora), IBtrnPers(&main->IBTelmora), m_main(main),
      m_db(&main->IBTelmora), m_tmpDir(tmpDir)
{}

TdmdVERLIS::~TdmdVERLIS()
{
    // The statements prepared on the work transactions are released before those transactions are
    // destroyed.
    releaseWorkStatements();
}

QString TdmdVERLIS::defaultYear(const QDate &today)
{
    // For example, 31 August 2024 gives "23" and 1 September 2024 gives "24".
    const int year = today >= QDate(today.year(), 9, 1) ? today.year() : today.year() - 1;
    return QString::number(year).right(2);
}

QStringList TdmdVERLIS::phaseItems()
{
    // These are nine items, indexed by Item. The last two are both filled by phaseResponsables.
    return {
        QStringLiteral("UAJ"),       QStringLiteral("Etablissements"),          QStringLiteral("Divisions"),
        QStringLiteral("MEF"),       QStringLiteral("Nomenclatures"),           QStringLiteral("Elèves"),
        QStringLiteral("Personnes"), QStringLiteral("Responsables principaux"), QStringLiteral("Autres responsables")};
}

QString TdmdVERLIS::workFolder() const
{
    return QDir(m_tmpDir).filePath(QStringLiteral("VERLIS"));
}

QString TdmdVERLIS::logFileName() const
{
    // The name uses the code that prepare sets, so before a file is accepted it is
    // "RecupVERLIS_.log".
    return QDir(m_tmpDir).filePath(QStringLiteral("RecupVERLIS_") + m_rne + QStringLiteral(".log"));
}

QString TdmdVERLIS::denomPrinc() const
{
    // This reads the loaded reference document. Before prepare loads it, the read gives "",
    // because absent texts read as empty.
    return m_ref.DONNEES().UAJ().DENOM_PRINC();
}

QString TdmdVERLIS::anneeScolaire() const
{
    return m_ref.PARAMETRES().ANNEE_SCOLAIRE();
}

void TdmdVERLIS::deleteWorkFolder()
{
    QDir(workFolder()).removeRecursively();
}

// ---------------------------------------------------------------- step 1

QString TdmdVERLIS::prepare(const QString &year, const QString &fileName)
{
    // A refusal is returned as the message to show, and "" means accepted. Only a work folder that
    // cannot be made, an archive that cannot be unpacked or a malformed document throws ETelmora.
    const QString y = year.trimmed();
    if (y.isEmpty())
        return QStringLiteral("Veuillez indiquer une année");
    if (fileName.isEmpty())
        return QStringLiteral("Veuillez indiquer un fichier pour les données en provenance de VERLIS");
    const qsizetype n = fileName.size();
    // The name must have at least 30 characters, with "ExportXML_TELMORA" starting 30 from the end
    // and the code in the 8 characters starting 12 from the end. For example, a name ending
    // "ExportXML_TELMORA_0999001A.zip" gives "0999001A". The separator and the last four
    // characters are not checked.
    const QString rne = n >= 30 ? fileName.mid(n - 12, 8) : QString();
    bool codeOk = rne.size() == 8;
    // The code must be exactly 8 ASCII letters or digits.
    for (QChar c : rne)
        codeOk = codeOk && c.unicode() < 128 && c.isLetterOrNumber();
    if (n < 30 || fileName.mid(n - 30, 17) != QLatin1String("ExportXML_TELMORA") || !codeOk)
        return QStringLiteral("Nom du fichier VERLIS incorrect");

    // A fresh work folder: nothing of an earlier export can be read by mistake.
    m_refDoc.reset();
    m_elevesDoc.reset();
    m_ref = TlmReference();
    m_eleves = TlmEleves();
    // The old folder is removed before mkpath, so extractAll writes into an empty folder.
    deleteWorkFolder();
    const QString incorrect = QStringLiteral("Fichier ") + fileName + QStringLiteral(" incorrect");
    if (!QDir().mkpath(workFolder()))
        throw ETelmora(incorrect);
    zip::ZipArchive archive;
    if (!archive.open(fileName, zip::OpenMode::ReadOnly) || !archive.extractAll(workFolder()))
        throw ETelmora(incorrect);
    // m_rne is set only once the archive is unpacked, and loadDocument builds both file names from
    // it.
    m_rne = rne;

    QString missing;
    // A missing document gives a refusal. A document that is unreadable or has the wrong root
    // throws instead.
    m_refDoc = loadDocument(QStringLiteral("_Reference"), QStringLiteral("TLM_REFERENCE"), &missing);
    if (!m_refDoc)
        return missing;
    m_ref = TlmReference(m_refDoc->root());
    m_elevesDoc = loadDocument(QStringLiteral("_Eleves"), QStringLiteral("TLM_ELEVES"), &missing);
    if (!m_elevesDoc)
        return missing;
    m_eleves = TlmEleves(m_elevesDoc->root());

    // The pupils file is checked only when the reference file passed, so the first refusal found
    // is the one shown.
    QString refusal = checkDocument(m_ref.PARAMETRES(), y, QStringLiteral("_Reference.xml"));
    if (refusal.isEmpty())
        refusal = checkDocument(m_eleves.PARAMETRES(), y, QStringLiteral("_Eleves.xml"));
    return refusal;
}

std::unique_ptr<xml::XmlDocument> TdmdVERLIS::loadDocument(const QString &suffix, const QString &root, QString *missing)
{
    // For example, the code 0999001A gives "0999001A_Reference.xml". When several files differ
    // only in case, the last one listed wins.
    const QString name = m_rne + suffix + QStringLiteral(".xml");
    // Found whatever the case of its name, as on the system the exports come from.
    QString path;
    const QFileInfoList files = QDir(workFolder()).entryInfoList(QDir::Files);
    for (const QFileInfo &f : files)
        if (f.fileName().compare(name, Qt::CaseInsensitive) == 0)
            path = f.filePath();
    if (path.isEmpty()) {
        *missing = QStringLiteral("Fichier ") + name + QStringLiteral(" introuvable");
        return nullptr;
    }
    // "\r" puts the parser's message or the root complaint on a line of its own.
    const QString incorrect = QStringLiteral("Fichier ") + m_rne + suffix + QStringLiteral(" incorrect : \r");
    std::unique_ptr<xml::XmlDocument> doc;
    try {
        doc = xml::XmlDocument::load(path);
    } catch (const xml::XmlError &e) {
        throw ETelmora(incorrect + e.message());
    }
    // A well-formed file whose root has another name is refused here, so m_ref and m_eleves always
    // wrap the expected root.
    if (doc->root().name() != root)
        throw ETelmora(incorrect + QStringLiteral("élément racine ") + root + QStringLiteral(" attendu"));
    return doc;
}

QString TdmdVERLIS::checkDocument(const Parametres &p, const QString &year, const QString &fileSuffix) const
{
    // ANNEE_SCOLAIRE "2024" gives "24", which must equal the trimmed year typed exactly.
    if (!sameText(right(p.ANNEE_SCOLAIRE(), 2), year))
        return QStringLiteral("L'année scolaire '") + year + QStringLiteral("' ne correspond pas au ") +
               QStringLiteral("paramètre ANNEE_SCOLAIRE du fichier ") + m_rne + fileSuffix;
    if (!sameText(p.UAJ(), m_rne))
        return QStringLiteral("Le numéro établissement extrait du nom du fichier '") + m_rne + fileSuffix +
               QStringLiteral("' ne correspond pas au paramètre UAJ de ce fichier");
    return QString();
}

// ---------------------------------------------------------------- log

void TdmdVERLIS::openLog()
{
    // Any earlier log is closed, then the file is truncated and the error state reset. The heading
    // reads the loaded reference, so this needs a successful prepare.
    m_log.close();
    m_log.setFileName(logFileName());
    m_logged = false;
    m_entries.clear();
    if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw ETelmora(QStringLiteral("Impossible de créer le fichier ") + logFileName());
    const QDateTime now = base::Clock::now();
    // This is a rule of 55 "=" characters above and below the heading. Each entry ends with a rule
    // of 51 "-".
    const QString rule(55, QLatin1Char('='));
    QString head;
    head += rule + QStringLiteral("\n\n");
    head += QStringLiteral("Récupération VERLIS lancée à ") + now.toString(QStringLiteral("hh:mm")) +
            QStringLiteral(" le ") + now.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\n\n");
    head += QStringLiteral("Etablissement : ") + denomPrinc() + QStringLiteral(" (") + m_rne + QStringLiteral(")\n");
    head +=
        QStringLiteral("Année scolaire : ") + anneeScolaire() + QStringLiteral("\n\n") + rule + QStringLiteral("\n");
    m_log.write(head.toUtf8());
    m_log.flush();
}

void TdmdVERLIS::log(const QString &message)
{
    // The entry is counted and kept in m_entries even when the file is not open.
    m_logged = true;
    m_entries << message;
    if (m_log.isOpen()) {
        m_log.write((QStringLiteral("\n") + message + QStringLiteral("\n\n") + QString(51, QLatin1Char('-')) +
                     QStringLiteral("\n"))
                        .toUtf8());
        m_log.flush();
    }
}

void TdmdVERLIS::closeLog()
{
    if (!m_log.isOpen())
        return;
    // The "no error" line is written only when nothing was logged during the run.
    if (!m_logged)
        m_log.write(QStringLiteral("\n--- AUCUNE ERREUR CONSTATÉE ---\n").toUtf8());
    m_log.close();
}

// ---------------------------------------------------------------- execution

FbStatement &TdmdVERLIS::sql(const QString &text)
{
    // The cache is keyed by SQL text, and every statement in it runs on IBtrnImport. The reference
    // stays valid until ForgetStatements clears the cache when execute ends, because each
    // statement lives in its own shared_ptr.
    std::shared_ptr<FbStatement> &slot = m_statements[text];
    if (!slot)
        slot = std::make_shared<Sql>(m_db, &IBtrnImport, text);
    return *slot;
}

QVariant TdmdVERLIS::firstValue(const QString &text, const QVariantList &values)
{
    // The result is a null QVariant when no row comes back. The statement is closed, so the cached
    // one can run again.
    FbStatement &st = sql(text);
    st.execute(values);
    const QVariant v = st.next() ? st.value(0) : QVariant();
    st.close();
    return v;
}

int TdmdVERLIS::newPersonId()
{
    // The main module's numbering procedure, prepared once for the run (the
    // generator does not depend on the transaction); when it cannot answer,
    // the main module's own call gives the number or its refusal.
    try {
        // A procedure error is swallowed, and a null or non-integer answer also falls through, so
        // NewPersonId decides in both cases. Other exception kinds are not caught.
        FbStatement &st = sql(QStringLiteral("select NEW_ID from INC_PERSON_ID"));
        st.execute();
        const QVariant id = st.next() ? st.value(0) : QVariant();
        st.close();
        bool ok = false;
        const int n = id.toInt(&ok);
        if (ok)
            return n;
    } catch (const FbError &) {
    }
    return m_main->NewPersonId();
}

void TdmdVERLIS::begin(const VerlisObserver &o, int item, int maximum)
{
    if (o.phaseStarted)
        o.phaseStarted(item, maximum);
}

void TdmdVERLIS::step(const VerlisObserver &o, int position)
{
    // A true answer throws Cancelled, which every catch down to execute passes on untouched.
    if (o.stepDone && o.stepDone(position))
        throw Cancelled{};
}

void TdmdVERLIS::check(const VerlisObserver &o, int item, bool done)
{
    if (o.itemChecked)
        o.itemChecked(item, done);
}

bool TdmdVERLIS::item(const QString &prefix, const std::function<void()> &work)
{
    // item returns true when the record went in and false when it was logged and undone.
    IBtrnImport.savepoint(kItemSavepoint);
    try {
        work();
        IBtrnImport.releaseSavepoint(kItemSavepoint);
        return true;
    } catch (const Cancelled &) {
        // A cancel is not undone here. execute rolls back the whole transaction, the savepoint
        // with it.
        throw;
    } catch (...) {
        const QString reason = reasonOf(std::current_exception());
        // Only the failed record's writes are undone, and the records before it stay. The
        // savepoint is then released so the next item can set it again.
        IBtrnImport.rollbackToSavepoint(kItemSavepoint);
        IBtrnImport.releaseSavepoint(kItemSavepoint);
        log(prefix + reason);
        return false;
    }
}

VerlisResult TdmdVERLIS::execute(const VerlisObserver &o)
{
    // The log is opened before the try, so a log that cannot be created throws ETelmora before
    // anything is written.
    openLog();
    // This per-run state is reset, so a second execute on the same object starts without the last
    // run's links or persons.
    m_persReady = false;
    m_resp.clear();
    m_persons.clear();
    // Statements prepared for this run go with it, whatever its end.
    struct ForgetStatements
    {
        QHash<QString, std::shared_ptr<FbStatement>> &cache;
        ~ForgetStatements() { cache.clear(); }
    } forget{m_statements};
    struct Phase
    {
        int item;
        void (TdmdVERLIS::*run)(const VerlisObserver &);
        const char *logPrefix;
        const char *message;
    };
    // The order is needed. F_MEF must be written before pupils read it, pupils must fill RESP and
    // m_resp before guardians use them, and PERS must be filled before personRows reads it.
    static const Phase phases[] = {
        {iUaj, &TdmdVERLIS::phaseUaj, "====> UAJ: ", "problème pendant la récupération des données de l'établissement"},
        {iEtablissements, &TdmdVERLIS::phaseEtablissements,
         "====> ETABLISSEMENTS: ", "problème pendant la récupération des établissements environnants"},
        {iDivisions, &TdmdVERLIS::phaseDivisions,
         "====> DIVISIONS: ", "problème pendant la récupération des divisions"},
        {iMef, &TdmdVERLIS::phaseMefs, "====> MEFS: ", "problème pendant la récupération des MEF"},
        {iNomenclatures, &TdmdVERLIS::phaseNomenclatures,
         "====> NOMENCLATURES: ", "problème pendant la mise à jour des nomenclatures"},
        {iEleves, &TdmdVERLIS::phaseEleves, "====> ELEVES: ", "problème pendant la récupération des élèves"},
        {iPersonnes, &TdmdVERLIS::phasePersonnes,
         "====> PERSONNES: ", "problème pendant la récupération des personnes"},
        {iPrincipaux, &TdmdVERLIS::phaseResponsables,
         "====> RESPONSABLES: ", "problème pendant la récupération des responsables"},
    };
    try {
        for (const Phase &p : phases) {
            try {
                (this->*p.run)(o);
            } catch (const Cancelled &) {
                throw;
            } catch (const PhaseFailure &) {
                check(o, p.item, false);
                throw;
            } catch (...) {
                check(o, p.item, false);
                // A failure in the guardians phase leaves both of its items unchecked.
                if (p.item == iPrincipaux)
                    check(o, iAutres, false);
                log(QLatin1String(p.logPrefix) + reasonOf(std::current_exception()));
                throw PhaseFailure{QString::fromUtf8(p.message)};
            }
        }
        // The work tables are dropped before the import's commit, which releases the statements
        // held on the work transactions first.
        dropWorkTables();
        if (o.committing)
            o.committing();
        try {
            if (IBtrnImport.inTransaction())
                IBtrnImport.commit();
        } catch (...) {
            log(QStringLiteral("====> ENREGISTREMENT: ") + reasonOf(std::current_exception()));
            throw PhaseFailure{kCommitFailure};
        }
        // The work transactions hold nothing the import needs any more.
        try {
            // The work transactions are committed only after the import. Their failure is only
            // logged, and the import stays.
            if (IBtrnResp.inTransaction())
                IBtrnResp.commit();
            if (IBtrnPers.inTransaction())
                IBtrnPers.commit();
        } catch (...) {
            log(kDropFailure);
        }
        const QDateTime now = base::Clock::now();
        // The marker is written under the establishment's code, for example "VERLIS 05/09/2024
        // 14:30", only after a successful commit.
        core::AppRegistry::write(m_rne, QStringLiteral("VERLIS ") + now.toString(QStringLiteral("dd/MM/yyyy")) +
                                            QStringLiteral(" ") + now.toString(QStringLiteral("hh:mm")));
        closeLog();
        return VerlisResult::Done;
    } catch (const Cancelled &) {
        if (IBtrnImport.inTransaction())
            IBtrnImport.rollback();
        log(kCancelledEntry);
        discardWorkTables();
        closeLog();
        return VerlisResult::Cancelled;
    } catch (const PhaseFailure &f) {
        if (IBtrnImport.inTransaction())
            IBtrnImport.rollback();
        discardWorkTables();
        closeLog();
        throw ETelmora(kPhaseFailurePrefix + f.message);
    }
}

// Nothing of a run that stops is kept: the work tables go too.
void TdmdVERLIS::discardWorkTables()
{
    // The statements on the work transactions must go before those transactions roll back and drop
    // the tables.
    releaseWorkStatements();
    // What the work transactions wrote goes first; a rollback that fails
    // still ends its transaction.
    for (FbTransaction *tr : {&IBtrnResp, &IBtrnPers}) {
        try {
            if (tr->inTransaction())
                tr->rollback();
        } catch (...) {
        }
    }
    // The drops run in the work transactions, and the commit that follows makes them take effect.
    dropWorkTables();
    try {
        for (FbTransaction *tr : {&IBtrnResp, &IBtrnPers})
            if (tr->inTransaction())
                tr->commit();
    } catch (...) {
        log(kDropFailure);
    }
}

// Phase 1: the establishment itself.
void TdmdVERLIS::phaseUaj(const VerlisObserver &o)
{
    // The phase has a single record, so its maximum is 1 and its one step is 1.
    begin(o, iUaj, 1);
    const Uaj u = m_ref.DONNEES().UAJ();
    FbStatement find(m_db, &IBtrnImport);
    find.setSql(QStringLiteral("select UAAID from F_UAA where UAARNE=:UAARNE"));
    find.setParam(QStringLiteral("UAARNE"), m_rne);
    // A non-null UAAID means the establishment exists and is updated. Otherwise it is inserted
    // with a new id from NewEtabId.
    const bool exists = !find.executeScalar().isNull();
    const QString sql =
        exists ? QStringLiteral("update F_UAA set UAADNP=:UAADNP,UAADNC=:UAADNC,UAASIG=:UAASIG,UAASECT=:UAASECT,"
                                "UAANACA=:UAANACA,UAASIREN=:UAASIREN,UAANRES=:UAANRES,UAACRES=:UAACRES,UAAADR=:UAAADR,"
                                "UAACPL=:UAACPL,UAALDS=:UAALDS,UAATEL=:UAATEL where UAARNE=:UAARNE")
               : QStringLiteral("insert into F_UAA (UAAID,UAARNE,UAADNP,UAADNC,UAASIG,UAASECT,UAANACA,UAASIREN,"
                                "UAANRES,UAACRES,UAAADR,UAACPL,UAALDS,UAATEL) values (:UAAID,:UAARNE,:UAADNP,:UAADNC,"
                                ":UAASIG,:UAASECT,:UAANACA,:UAASIREN,:UAANRES,:UAACRES,:UAAADR,:UAACPL,:UAALDS,"
                                ":UAATEL)");
    // The phase handles its own failure with the same message as execute's table. execute's
    // PhaseFailure branch then only passes it on, so the log gets one entry.
    try {
        Sql st(m_db, &IBtrnImport, sql);
        if (!exists)
            st.setParam(QStringLiteral("UAAID"), m_main->NewEtabId());
        st.setParam(QStringLiteral("UAARNE"), m_rne);
        st.setParam(QStringLiteral("UAADNP"), txt(u.DENOM_PRINC(), 30));
        st.setParam(QStringLiteral("UAADNC"), txt(u.DENOM_COMPL(), 30));
        st.setParam(QStringLiteral("UAASIG"), txt(u.SIGLE(), 6));
        st.setParam(QStringLiteral("UAASECT"), txt(u.SECTEUR_CODE(), 2));
        st.setParam(QStringLiteral("UAANACA"), txt(u.CODE_ACADEMIE(), 2));
        st.setParam(QStringLiteral("UAASIREN"), txt(u.NUM_SIREN(), 9));
        st.setParam(QStringLiteral("UAANRES"), txt(u.NOM_RESP(), 20));
        st.setParam(QStringLiteral("UAACRES"), txt(u.QUAL_RESP(), 12));
        st.setParam(QStringLiteral("UAAADR"), txt(u.LIGNE1_ADRESSE(), 30));
        st.setParam(QStringLiteral("UAACPL"), txt(u.CODE_POSTAL(), 5));
        st.setParam(QStringLiteral("UAALDS"), txt(orElse(u.LIBELLE_POSTAL(), u.COMMUNE_ETRANGERE()), 20));
        // UAATEL has no width, because phoneDigits already keeps at most 13 digits.
        st.setParam(QStringLiteral("UAATEL"), txt(phoneDigits(u.TELEPHONE())));
        st.execute();
    } catch (...) {
        check(o, iUaj, false);
        log(QStringLiteral("====> UAJ: ") + reasonOf(std::current_exception()));
        throw PhaseFailure{QStringLiteral("problème pendant la récupération des données de l'établissement")};
    }
    step(o, 1);
    check(o, iUaj, true);
}

// Phase 2: the surrounding establishments.
void TdmdVERLIS::phaseEtablissements(const VerlisObserver &o)
{
    const auto list = m_ref.DONNEES().ETABLISSEMENTS();
    begin(o, iEtablissements, list.Count());
    // Every F_ETO row of the establishment is replaced by the export's. Rows that importEleve adds
    // later for last year's establishments come after this delete.
    m_db->execute(QStringLiteral("delete from F_ETO where UAARNE=:UAARNE"), {m_rne}, &IBtrnImport);
    FbStatement &ins =
        sql(QStringLiteral("insert into F_ETO (UAARNE,ETOCOD,ETOSIG,ETONOM,ETOADR,ETOCPL,ETOBDS,ETOSECT) values "
                           "(:UAARNE,:ETOCOD,:ETOSIG,:ETONOM,:ETOADR,:ETOCPL,:ETOBDS,:ETOSECT)"));
    for (int i = 0; i < list.Count(); ++i) {
        const Etablissement e = list.Items(i);
        // Each establishment is its own item, so a refused one is logged with its CODE_RNE and the
        // rest still go in.
        item(QStringLiteral("====> ETABLISSEMENT (CODE_RNE=") + e.CODE_RNE() + QStringLiteral(") non récupéré: "), [&] {
            ins.execute({m_rne, txt(e.CODE_RNE(), 8), txt(e.SIGLE(), 6), txt(e.DENOM_COMPL(), 30),
                         txt(e.LIGNE1_ADRESSE(), 25), txt(e.CODE_POSTAL(), 5),
                         txt(orElse(e.LL_COMMUNE_INSEE(), e.COMMUNE_ETRANGERE()), 24), txt(e.CODE_SECTEUR(), 2)});
        });
        // The step follows the item, so failed records count in the progress and a cancel is
        // checked between any two records.
        step(o, i + 1);
    }
    check(o, iEtablissements, true);
}

// Phase 3: the divisions.
void TdmdVERLIS::phaseDivisions(const VerlisObserver &o)
{
    const auto list = m_ref.DONNEES().DIVISIONS();
    begin(o, iDivisions, list.Count());
    // The establishment's divisions are replaced in the same way as its F_ETO rows.
    m_db->execute(QStringLiteral("delete from F_DIV where UAARNE=:UAARNE"), {m_rne}, &IBtrnImport);
    FbStatement &ins = sql(QStringLiteral("insert into F_DIV (UAARNE,DIVCOD,DIVLIB) values (:UAARNE,:DIVCOD,:DIVLIB)"));
    for (int i = 0; i < list.Count(); ++i) {
        const Division d = list.Items(i);
        item(QStringLiteral("====> DIVISION (CODE_STRUCTURE=") + d.CODE_STRUCTURE() +
                 QStringLiteral(") non récupérée: "),
             [&] {
                 ins.execute({m_rne, txt(d.CODE_STRUCTURE(), 5), txt(d.LIBELLE_LONG(), 20)});
             });
        step(o, i + 1);
    }
    check(o, iDivisions, true);
}

// Phase 4: the training modules.
void TdmdVERLIS::phaseMefs(const VerlisObserver &o)
{
    const auto list = m_ref.DONNEES().MEFS();
    begin(o, iMef, list.Count());
    // The establishment's F_MEF rows are replaced before the pupils phase looks up their labels.
    m_db->execute(QStringLiteral("delete from F_MEF where UAARNE=:UAARNE"), {m_rne}, &IBtrnImport);
    FbStatement &ins = sql(QStringLiteral("insert into F_MEF (UAARNE,MEFCOD,MEFLCF,MEFLCM,MEFLLF) values "
                                          "(:UAARNE,:MEFCOD,:MEFLCF,:MEFLCM,:MEFLLF)"));
    for (int i = 0; i < list.Count(); ++i) {
        const Mef m = list.Items(i);
        item(QStringLiteral("====> MEF (CODE_MEF=") + m.CODE_MEF() + QStringLiteral(") non récupéré: "), [&] {
            ins.execute({m_rne, txt(m.CODE_MEF(), 11), txt(m.FORMATION(), 6), txt(m.SPECIALITE(), 5),
                         txt(m.LIBELLE_LONG(), 40)});
        });
        step(o, i + 1);
    }
    check(o, iMef, true);
}

// Phase 5: the nomenclatures "RG" and "LP", for every establishment.
void TdmdVERLIS::phaseNomenclatures(const VerlisObserver &o)
{
    const auto regimes = m_ref.DONNEES().REGIMES();
    const auto liens = m_ref.DONNEES().LIENS_PARENTE();
    begin(o, iNomenclatures, regimes.Count() + liens.Count());
    // This delete has no where clause, so it clears all establishments' rows.
    m_db->execute(QStringLiteral("delete from F_TABN"), {}, &IBtrnImport);
    Sql ins(
        m_db, &IBtrnImport,
        QStringLiteral("insert into F_TABN (TABNAT,TABCOD,TABLIC,TABLIL) values (:TABNAT,:TABCOD,:TABLIC,:TABLIL)"));
    // position runs across both lists, so 3 régimes and 5 liens step from 1 to 8, matching the
    // maximum given to begin.
    int position = 0;
    for (int i = 0; i < regimes.Count(); ++i) {
        const Regime r = regimes.Items(i);
        item(QStringLiteral("====> REGIME (CODE_REGIME=") + r.CODE_REGIME() + QStringLiteral(") non récupéré: "), [&] {
            ins.execute(
                {QStringLiteral("RG"), txt(r.CODE_REGIME(), 2), txt(r.LIBELLE_COURT(), 6), txt(r.LIBELLE_LONG(), 35)});
        });
        step(o, ++position);
    }
    for (int i = 0; i < liens.Count(); ++i) {
        const LienParente l = liens.Items(i);
        item(QStringLiteral("====> LIEN DE PARENTE (CODE_PARENTE=") + l.CODE_PARENTE() +
                 QStringLiteral(") non récupéré: "),
             [&] {
                 ins.execute({QStringLiteral("LP"), txt(l.CODE_PARENTE(), 2), txt(l.LIBELLE_COURT(), 6),
                              txt(l.LIBELLE_LONG(), 35)});
             });
        step(o, ++position);
    }
    check(o, iNomenclatures, true);
}

void TdmdVERLIS::ensureWorkTable(FbTransaction &tr, const QString &table, const QStringList &create)
{
    // commitRetaining commits the emptying or the creation while keeping the transaction open for
    // the inserts.
    readyWorkTable(tr, table, create);
    tr.commitRetaining();
}

void TdmdVERLIS::readyWorkTable(FbTransaction &tr, const QString &table, const QStringList &create)
{
    // An existing table is emptied of an earlier run's rows. A missing one is created with its
    // index.
    if (m_db->relationExists(table, &tr)) {
        m_db->executeImmediate(QStringLiteral("delete from ") + table, &tr);
    } else {
        for (const QString &ddl : create)
            m_db->executeImmediate(ddl, &tr);
    }
}

// Phase 6: the pupils.
void TdmdVERLIS::phaseEleves(const VerlisObserver &o)
{
    const auto list = m_eleves.DONNEES().ELEVES();
    begin(o, iEleves, list.Count());
    // PERS is made ready with RESP, before any pupil is written, in the same
    // commit: with forced writes each commit of a creation writes the system
    // tables' pages, and a later one would also write the pupils' pages, to be
    // written again at the end. PERS's own failure is left to the persons
    // phase, which meets it again and reports it.
    auto readyResp = [&](bool withPers) {
        readyWorkTable(IBtrnResp, QStringLiteral("RESP"), kRespTable);
        bool pers = false;
        if (withPers) {
            // PERS gets its own savepoint, so its failure is undone alone and RESP is kept.
            IBtrnResp.savepoint(QStringLiteral("VERLIS_PERS"));
            try {
                readyWorkTable(IBtrnResp, QStringLiteral("PERS"), kPersTable);
                pers = true;
            } catch (...) {
                IBtrnResp.rollbackToSavepoint(QStringLiteral("VERLIS_PERS"));
            }
            IBtrnResp.releaseSavepoint(QStringLiteral("VERLIS_PERS"));
        }
        // A single commitRetaining covers RESP and PERS. m_persReady then tells phasePersonnes
        // whether it must ready PERS itself.
        IBtrnResp.commitRetaining();
        m_persReady = pers;
    };
    try {
        try {
            readyResp(true);
        } catch (...) {
            // Whatever failed, RESP alone decides, as when PERS comes later.
            if (IBtrnResp.inTransaction())
                IBtrnResp.rollback();
            // After any failure the transaction is rolled back and RESP is tried alone. A second
            // failure reaches the outer catch and fails the phase.
            readyResp(false);
        }
    } catch (...) {
        const QString reason = reasonOf(std::current_exception());
        if (IBtrnResp.inTransaction())
            IBtrnResp.rollback();
        check(o, iEleves, false);
        log(QStringLiteral("====> CRÉATION TABLE DES RESPONSABLES: ") + reason);
        throw PhaseFailure{QStringLiteral("problème à la création de la table temporaire pour les responsables")};
    }
    m_insResp = std::make_unique<Sql>(
        m_db, &IBtrnResp, QStringLiteral("insert into RESP (ELEVE_ID,TELMORA_ID) values (:ELEVE_ID,:TELMORA_ID)"));
    // Every present pupil is first marked absent. Each pupil the export holds is written again
    // with PRESENT from its DATE_SORTIE, so pupils missing from the export stay 'N'.
    sql(QStringLiteral("update F_ELE set PRESENT='N' where UAARNE=:UAARNE and PRESENT='O'")).execute({m_rne});

    // The establishment's pupils by number, with what an import keeps when the export says nothing.
    QHash<QString, Pupil> pupils;
    m_knownEto.clear();
    m_mefs.clear();
    FbStatement read(m_db, &IBtrnImport);
    // The existing pupils are keyed by their trimmed ELENOET, and the first row wins when a number
    // repeats.
    read.setSql(QStringLiteral("select ELEID,ELENOET,ELESEXE,MEFLCF,MEFLCM,ETOCOD_AD from F_ELE where UAARNE=:UAARNE "
                               "and ELENOET is not null"));
    read.setParam(QStringLiteral("UAARNE"), m_rne);
    read.execute();
    while (read.next()) {
        auto trimmed = [&](int i) {
            const QVariant v = read.value(i);
            // Null stays null, so an existing pupil without these values writes NULL again.
            return v.isNull() ? v : QVariant(v.toString().trimmed());
        };
        const QString noet = read.value(1).toString().trimmed();
        if (!pupils.contains(noet))
            pupils.insert(noet, Pupil{read.value(0).toInt(), trimmed(2), trimmed(3), trimmed(4), trimmed(5)});
    }

    for (int i = 0; i < list.Count(); ++i) {
        const Eleve e = list.Items(i);
        item(QStringLiteral("====> Elève (ELEVE_ID=") + e.eleveIdText() + QStringLiteral(") non récupéré: "),
             [&] { importEleve(e, pupils); });
        step(o, i + 1);
    }
    check(o, iEleves, true);
}

void TdmdVERLIS::importEleve(const Eleve &e, QHash<QString, Pupil> &pupils)
{
    // Both numbers are integers read from attributes. An absent or non-numeric one throws, and the
    // pupil is logged and skipped.
    const int eleveId = e.ELEVE_ID();
    const int noet = e.ELENOET();
    // For example, ELENOET 123 gives "00123" and 1234567 gives "34567".
    const QString elenoet = right(QStringLiteral("00000") + QString::number(noet), 5);
    const bool exists = pupils.contains(elenoet);
    // A known number keeps its ELEID, sex, MEF labels and last year's establishment when the
    // export says nothing. A new one gets a person id and null values.
    Pupil p = exists ? pupils.value(elenoet) : Pupil{newPersonId(), {}, {}, {}, {}};

    QStringList prenoms;
    // Trailing spaces are cut and empty parts dropped, so "JEAN ", "" and "PAUL" give "JEAN PAUL",
    // which is then cut to 25.
    for (const QString &part : {e.PRENOM(), e.PRENOM2(), e.PRENOM3()}) {
        QString t = part;
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        if (!t.isEmpty())
            prenoms << t;
    }
    // Only "1" and "2" change the sex. Any other code keeps what the pupil had.
    if (e.CODE_SEXE() == QLatin1String("1"))
        p.sexe = QStringLiteral("M");
    else if (e.CODE_SEXE() == QLatin1String("2"))
        p.sexe = QStringLiteral("F");
    // All three dates are read before the first write, so a bad date refuses the pupil with
    // nothing of it written.
    const bool transport = e.ADHESION_TRANSPORT() == 1;
    const QVariant naissance = exportDate(e.DATE_NAISS());
    const QVariant entree = exportDate(e.DATE_ENTREE());
    const QVariant sortie = exportDate(e.DATE_SORTIE());

    // Last year's establishment, added to the known establishments when no one knows it yet.
    const ScolariteAnDernier ad = e.SCOLARITE_AN_DERNIER();
    // The code is cut to 8, the width of ETOCOD.
    const QString codeAd = ad.CODE_RNE().left(8);
    if (!codeAd.isEmpty()) {
        p.etocodAd = codeAd;
        // A code found once stays known: nothing of the run removes an establishment.
        if (!m_knownEto.contains(codeAd)) {
            // The count covers F_ETO rows of any establishment. A code inserted here is not added
            // to m_knownEto, so its next pupil counts again, finds the row and caches the code.
            const QVariant known =
                firstValue(QStringLiteral("select count(*) from F_ETO where ETOCOD=:ETOCOD"), {codeAd});
            if (known.toInt() == 0) {
                FbStatement &eto =
                    sql(QStringLiteral("insert into F_ETO (ETOADR,ETOBDS,ETOCOD,ETONOM,ETOSIG,UAARNE) values "
                                       "(:etoadr,:etobds,:etocod,:etonom,:etosig,:uaarne)"));
                // The values follow the column list of the statement, in the order ETOADR, ETOBDS,
                // ETOCOD, ETONOM, ETOSIG, UAARNE.
                eto.execute({txt(ad.LIGNE1_ADRESSE(), 25),
                             txt(orElse(ad.LL_COMMUNE_INSEE(), ad.COMMUNE_ETRANGERE()), 24), codeAd,
                             txt(ad.DENOM_COMPL(), 30), txt(ad.SIGLE(), 6), m_rne});
            } else {
                m_knownEto.insert(codeAd);
            }
        }
    }
    // The training module, when the export's code is known (F_MEF was written
    // by an earlier phase: each code is read once).
    const QString codeMef = e.CODE_MEF().left(11);
    // Codes not found in F_MEF are cached too, with found false, so each code is read once per
    // run.
    auto mefIt = m_mefs.constFind(codeMef);
    if (mefIt == m_mefs.constEnd()) {
        FbStatement &mef = sql(QStringLiteral("select MEFLCF,MEFLCM from F_MEF where MEFCOD=:CodeMef"));
        mef.execute({codeMef});
        MefLabels labels;
        // Labels count as found only when a row exists and its MEFLCF is not null. Otherwise the
        // pupil keeps its earlier labels.
        if (mef.next() && !mef.value(0).isNull())
            labels = {true, txt(mef.value(0).toString().trimmed(), 6), txt(mef.value(1).toString().trimmed(), 5)};
        mef.close();
        mefIt = m_mefs.insert(codeMef, labels);
    }
    if (mefIt->found) {
        p.meflcf = mefIt->lcf;
        p.meflcm = mefIt->lcm;
    }

    // Both texts are cached, and the choice follows whether the number was known before this
    // pupil.
    FbStatement &write = sql(exists ? kUpdateEleve : kInsertEleve);
    write.setParam(QStringLiteral("ELEID"), p.eleid);
    write.setParam(QStringLiteral("UAARNE"), m_rne);
    write.setParam(QStringLiteral("ELENOET"), elenoet);
    write.setParam(QStringLiteral("ELENOM"), txt(e.NOM(), 25));
    write.setParam(QStringLiteral("ELEPRE"), txt(prenoms.join(QLatin1Char(' ')), 25));
    write.setParam(QStringLiteral("ELEDATNAIS"), naissance);
    write.setParam(QStringLiteral("ELESEXE"), p.sexe);
    write.setParam(QStringLiteral("ELEDEPNAIS"), txt(e.CODE_DEPARTEMENT_NAISS(), 3));
    write.setParam(QStringLiteral("ELECNAIS"), txt(right(e.CODE_COMMUNE_INSEE_NAISS(), 3)));
    write.setParam(QStringLiteral("ELELNAIS"), txt(orElse(e.LL_COMMUNE_INSEE_NAISS(), e.VILLE_NAISS()), 27));
    write.setParam(QStringLiteral("ELEREG"), txt(e.CODE_REGIME(), 2));
    write.setParam(QStringLiteral("ELETRSC"), transport ? QStringLiteral("O") : QStringLiteral("N"));
    write.setParam(QStringLiteral("ELEDEE"), entree);
    write.setParam(QStringLiteral("ELEDSE"), sortie);
    write.setParam(QStringLiteral("DIVCOD"), txt(e.CODE_STRUCTURE(), 5));
    write.setParam(QStringLiteral("ETOCOD_AD"), p.etocodAd);
    write.setParam(QStringLiteral("MEFLCF"), p.meflcf);
    write.setParam(QStringLiteral("MEFLCM"), p.meflcm);
    write.setParam(QStringLiteral("PRESENT"), blank(e.DATE_SORTIE()) ? QStringLiteral("O") : QStringLiteral("N"));
    write.execute();

    // The pupil's own address and telephone, by number within the establishment,
    // in one statement.
    const Adresse a = e.ADRESSE();
    // Only these six fields count as an address. LIGNE2 and the country do not make an F_EAP write
    // on their own.
    const bool address = !(blank(a.LIGNE1_ADRESSE()) && blank(a.COMMUNE_ETRANGERE()) && blank(a.CODE_POSTAL()) &&
                           blank(a.CODE_COMMUNE_INSEE()) && blank(a.CODE_DEPARTEMENT()) && blank(a.LIBELLE_POSTAL()));
    const bool phone = !(blank(e.TEL_PERSONNEL()) && blank(e.TEL_PORTABLE()) && blank(e.TEL_PROFESSIONNEL()));
    if (address || phone) {
        FbStatement &eap = sql(pupilAddressSql(address, phone));
        if (address) {
            eap.setParam(QStringLiteral("EAPADRE"), txt(a.LIGNE1_ADRESSE(), 32));
            eap.setParam(QStringLiteral("EAPCCOM"), txt(right(a.CODE_COMMUNE_INSEE(), 3)));
            eap.setParam(QStringLiteral("EAPCLD"), txt(a.CODE_POSTAL(), 5));
            eap.setParam(QStringLiteral("EAPDCOM"), txt(a.CODE_DEPARTEMENT(), 3));
            eap.setParam(QStringLiteral("EAPLCOM"), txt(orElse(a.LIBELLE_POSTAL(), a.COMMUNE_ETRANGERE()), 27));
        }
        if (phone)
            eap.setParam(QStringLiteral("EAPTEL"),
                         txt(phoneDigits(orElse(orElse(e.TEL_PERSONNEL(), e.TEL_PORTABLE()), e.TEL_PROFESSIONNEL()))));
        eap.setParam(QStringLiteral("ELENOET"), noet);
        eap.setParam(QStringLiteral("UAARNE"), m_rne);
        eap.execute();
    }

    // The link the guardians need, once the pupil is written.
    m_insResp->execute({eleveId, p.eleid});
    // RESP gets a row for every pupil written. m_resp keeps the first link of an ELEVE_ID that
    // repeats.
    if (!m_resp.contains(eleveId))
        m_resp.insert(eleveId, RespLink{p.eleid, {}});
    // The map is updated, so a repeated ELENOET later in the export updates this row instead of
    // inserting a second one.
    pupils.insert(elenoet, p);
}

// Phase 7: the persons, into the work table PERS.
void TdmdVERLIS::phasePersonnes(const VerlisObserver &o)
{
    const auto list = m_eleves.DONNEES().PERSONNES();
    begin(o, iPersonnes, list.Count());
    try {
        // PERS is readied here only when phaseEleves could not do it, this time in IBtrnPers.
        if (!m_persReady)
            ensureWorkTable(IBtrnPers, QStringLiteral("PERS"), kPersTable);
    } catch (...) {
        const QString reason = reasonOf(std::current_exception());
        if (IBtrnPers.inTransaction())
            IBtrnPers.rollback();
        check(o, iPersonnes, false);
        log(QStringLiteral("====> PERSONNES: ") + reason);
        throw PhaseFailure{QStringLiteral("Impossible de créer la table temporaire pour les personnes")};
    }
    m_insPers = std::make_unique<Sql>(
        m_db, &IBtrnPers,
        QStringLiteral(
            "insert into PERS (PERSONNE_ID,NOM,PRENOM,TEL_PERSONNEL,TEL_PORTABLE,TEL_PROFESSIONNEL,MEL,"
            "LIGNE1_ADRESSE,LIGNE2_ADRESSE,BOITE_POSTALE,COMMUNE_ETRANGERE,CODE_POSTAL,CODE_COMMUNE_INSEE,"
            "LL_PAYS,CODE_DEPARTEMENT,LIBELLE_POSTAL) values (:PERSONNE_ID,:NOM,:PRENOM,:TEL_PERSONNEL,"
            ":TEL_PORTABLE,:TEL_PROFESSIONNEL,:MEL,:LIGNE1_ADRESSE,:LIGNE2_ADRESSE,:BOITE_POSTALE,"
            ":COMMUNE_ETRANGERE,:CODE_POSTAL,:CODE_COMMUNE_INSEE,:LL_PAYS,:CODE_DEPARTEMENT,:LIBELLE_POSTAL)"));
    for (int i = 0; i < list.Count(); ++i) {
        const Personne p = list.Items(i);
        // One statement per person: nothing half written to undo.
        try {
            const Adresse a = p.ADRESSE();
            // Only database and XML errors are caught per person, and each is logged by its
            // PERSONNE_ID text. Any other exception fails the whole phase.
            m_insPers->execute({p.PERSONNE_ID(), txt(p.NOM()), txt(p.PRENOM()), txt(p.TEL_PERSONNEL()),
                                txt(p.TEL_PORTABLE()), txt(p.TEL_PROFESSIONNEL()), txt(p.MEL()),
                                txt(a.LIGNE1_ADRESSE()), txt(a.LIGNE2_ADRESSE()), txt(a.BOITE_POSTALE()),
                                txt(a.COMMUNE_ETRANGERE()), txt(a.CODE_POSTAL()), txt(a.CODE_COMMUNE_INSEE()),
                                txt(a.LL_PAYS()), txt(a.CODE_DEPARTEMENT()), txt(a.LIBELLE_POSTAL())});
        } catch (const FbError &) {
            log(QStringLiteral("====> PERSONNE (ID=") + p.personneIdText() + QStringLiteral(") non récupérée: ") +
                reasonOf(std::current_exception()));
        } catch (const xml::XmlError &) {
            log(QStringLiteral("====> PERSONNE (ID=") + p.personneIdText() + QStringLiteral(") non récupérée: ") +
                reasonOf(std::current_exception()));
        }
        step(o, i + 1);
    }
    check(o, iPersonnes, true);
}

namespace {

// PERS as the persons phase left it: each person's row (trimmed texts, null
// read as ""), the first row of a number when the export repeats it.
QHash<int, QVariantMap> personRows(db::FbDatabase *db, FbTransaction &tr)
{
    QHash<int, QVariantMap> rows;
    FbStatement sel(db, &tr);
    sel.setSql(QStringLiteral("select * from PERS"));
    sel.execute();
    while (sel.next()) {
        // Column 0 is PERSONNE_ID, the first column of PERS. A row without one is skipped, and the
        // first row of a repeated number wins.
        if (sel.value(0).isNull())
            continue;
        const int id = sel.value(0).toInt();
        if (rows.contains(id))
            continue;
        QVariantMap row;
        for (int i = 0; i < sel.fieldCount(); ++i)
            row.insert(sel.field(i).name, sel.value(i).isNull() ? QString() : sel.value(i).toString().trimmed());
        rows.insert(id, row);
    }
    return rows;
}

} // namespace

// Phase 8: the guardians, main ones first, then the others and the contacts.
void TdmdVERLIS::phaseResponsables(const VerlisObserver &o)
{
    const auto list = m_eleves.DONNEES().RESPONSABLES();
    // The establishment's guardians are all replaced, before the main guardians insert new rows.
    m_db->execute(QStringLiteral("delete from F_ERE where UAARNE=:UAARNE"), {m_rne}, &IBtrnImport);
    // PERS is read through IBtrnPers, the transaction that wrote it.
    m_persons = personRows(m_db, IBtrnPers);
    m_updResp = std::make_unique<Sql>(
        m_db, &IBtrnResp,
        QStringLiteral("update RESP set ERENO=:ERENO,PERSONNE_ID=:PERSONNE_ID where ELEVE_ID=:ELEVE_ID"));

    // Which items are main guardians; an item whose kind cannot be read is reported once.
    QVector<int> legal(list.Count(), -1);
    begin(o, iPrincipaux, list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        const ResponsableEleve r = list.Items(i);
        const QString prefix =
            QStringLiteral("====> PERSONNE (PERSONNE_ID=") + r.personneIdText() + QStringLiteral(") non récupérée: ");
        // Only a main guardian writes, in its savepoint; reading the kind writes nothing.
        try {
            legal[i] = r.RESP_LEGAL();
        } catch (...) {
            log(prefix + reasonOf(std::current_exception()));
        }
        if (legal[i] == 1)
            item(prefix, [&] { mainGuardian(r); });
        step(o, i + 1);
    }
    check(o, iPrincipaux, true);

    begin(o, iAutres, list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        const ResponsableEleve r = list.Items(i);
        // The second pass takes every readable kind other than 1. It runs after all main
        // guardians, so each pupil's ERENO is known by then.
        if (legal[i] != -1 && legal[i] != 1)
            item(QStringLiteral("====> PERSONNE (ID=") + r.personneIdText() + QStringLiteral(") non récupérée: "),
                 [&] { otherGuardian(r); });
        step(o, i + 1);
    }
    check(o, iAutres, true);
}

void TdmdVERLIS::mainGuardian(const ResponsableEleve &r)
{
    const int personneId = r.PERSONNE_ID();
    const int eleveId = r.ELEVE_ID();
    const bool contact = r.PERS_CONTACT() == 1;
    // A PERSONNE_ID missing from PERS gives an empty map. Every text is then empty, and the row is
    // still written, with NULL columns.
    const QVariantMap pers = m_persons.value(personneId);
    auto f = [&](const char *name) { return pers.value(QLatin1String(name)).toString(); };
    const int ereno = newPersonId();
    const QString town = orElse(f("LIBELLE_POSTAL"), f("COMMUNE_ETRANGERE"));
    FbStatement &ins =
        sql(QStringLiteral("insert into F_ERE (ERENO,UAARNE,ERENOM,EREPRE,EREADR,EREADRS,ERECCOM,ERECLD,EREDCOM,"
                           "ERELCOM,EREPAY,ERENP1,EREPP1,EREEP1,ERELP1) values (:ERENO,:UAARNE,:ERENOM,:EREPRE,:EREADR,"
                           ":EREADRS,:ERECCOM,:ERECLD,:EREDCOM,:ERELCOM,:EREPAY,:ERENP1,:EREPP1,:EREEP1,:ERELP1)"));
    // A null string is written to the contact columns when the guardian is not a contact.
    const QVariant none(QMetaType(QMetaType::QString));
    ins.execute({ereno, m_rne, txt(f("NOM")), txt(f("PRENOM")), txt(f("LIGNE1_ADRESSE"), 25),
                 txt(f("LIGNE2_ADRESSE"), 25), txt(right(f("CODE_COMMUNE_INSEE"), 3)), txt(f("CODE_POSTAL")),
                 txt(f("CODE_DEPARTEMENT")), txt(town, 27), txt(f("LL_PAYS"), 20), contact ? txt(f("NOM"), 20) : none,
                 contact ? txt(phoneDigits(orElse(f("TEL_PERSONNEL"), f("TEL_PORTABLE")))) : none,
                 contact ? txt(phoneDigits(f("TEL_PROFESSIONNEL"))) : none, contact ? txt(r.CODE_PARENTE(), 1) : none});

    const auto link = m_resp.find(eleveId);
    // The pupil is linked only when it was written in this run. When a pupil has several main
    // guardians, the last one processed stays in F_ELE, RESP and m_resp.
    if (link != m_resp.end() && !link->telmoraId.isNull()) {
        sql(QStringLiteral("update F_ELE set ERENO=:ERENO, ELELI=:ELELI where ELEID=:ELEID and UAARNE=:UAARNE"))
            .execute({ereno, txt(r.CODE_PARENTE(), 1), link->telmoraId, m_rne});
        m_updResp->execute({ereno, personneId, eleveId});
        link->ereno = ereno;
    }
}

void TdmdVERLIS::otherGuardian(const ResponsableEleve &r)
{
    const int personneId = r.PERSONNE_ID();
    const int eleveId = r.ELEVE_ID();
    const int respLegal = r.RESP_LEGAL();
    const bool contact = r.PERS_CONTACT() == 1;
    const QVariantMap pers = m_persons.value(personneId);
    auto f = [&](const char *name) { return pers.value(QLatin1String(name)).toString(); };
    const RespLink link = m_resp.value(eleveId);
    const QVariant telmoraId = link.telmoraId, ereno = link.ereno;
    // The default RespLink has a null ereno, so a pupil not imported in this run is skipped too.
    if (ereno.isNull())
        return; // the pupil has no main guardian to attach the person to

    if (pers.isEmpty())
        return;

    // The first free contact of the guardian row (1 to 3); 0: none, the
    // person is not stored as a contact (three already, or no row).
    int slot = 0;
    // The first blank ERENP1 to ERENP3 gives the slot. When the row is missing or all three are
    // filled, the slot stays 0.
    if (contact) {
        FbStatement &read =
            sql(QStringLiteral("select ERENP1,ERENP2,ERENP3 from F_ERE where ERENO=:ERENO and UAARNE=:UAARNE"));
        read.execute({ereno, m_rne});
        if (read.next())
            for (int k = 0; k < 3 && slot == 0; ++k)
                if (blank(read.value(k).toString()))
                    slot = k + 1;
        read.close();
    }
    // A RESP_LEGAL of 2 writes the pupil's ELEALI and the EREA columns, whether or not a contact
    // slot is free.
    const bool second = respLegal == 2;
    if (second)
        sql(QStringLiteral("update F_ELE set ELEALI=:ELEALI where ELEID=:ELEID and UAARNE=:UAARNE"))
            .execute({txt(r.CODE_PARENTE(), 1), telmoraId, m_rne});
    // A guardian that is neither second nor placed in a slot writes nothing more.
    if (!second && slot == 0)
        return;
    // One update of the guardian row: a row updated twice in an item grows
    // twice, and with forced writes each growth costs synchronous page writes.
    FbStatement &upd = sql(otherGuardianUpdate(second, slot));
    if (second) {
        upd.setParam(QStringLiteral("EREAADR"), txt(f("LIGNE1_ADRESSE")));
        upd.setParam(QStringLiteral("EREACLD"), txt(f("CODE_POSTAL")));
        upd.setParam(QStringLiteral("EREALCOM"), txt(orElse(f("LIBELLE_POSTAL"), f("COMMUNE_ETRANGERE")), 27));
        upd.setParam(QStringLiteral("EREANOM"), txt(f("NOM")));
        upd.setParam(QStringLiteral("EREAPRE"), txt(f("PRENOM")));
        upd.setParam(QStringLiteral("EREAPAY"), txt(f("LL_PAYS"), 20));
    }
    if (slot != 0) {
        upd.setParam(QStringLiteral("ERENP"), txt(f("NOM"), 20));
        upd.setParam(QStringLiteral("EREEP"), txt(phoneDigits(f("TEL_PROFESSIONNEL"))));
        upd.setParam(QStringLiteral("ERELP"), txt(r.CODE_PARENTE(), 1));
        upd.setParam(QStringLiteral("EREPP"), txt(phoneDigits(orElse(f("TEL_PERSONNEL"), f("TEL_PORTABLE")))));
        upd.setParam(QStringLiteral("EREMEL"), txt(f("MEL"), 60));
    }
    upd.setParam(QStringLiteral("ERENO"), ereno);
    upd.setParam(QStringLiteral("UAARNE"), m_rne);
    upd.execute();
}

void TdmdVERLIS::releaseWorkStatements()
{
    // The maps are cleared together with the statements, so a discarded run keeps no persons or
    // links.
    m_insResp.reset();
    m_updResp.reset();
    m_insPers.reset();
    m_resp.clear();
    m_persons.clear();
}

// Phase 9: the work tables go; a failure is only reported.
void TdmdVERLIS::dropWorkTables()
{
    releaseWorkStatements();
    // Each goes on its own: one that cannot be dropped keeps no other.
    bool failed = false;
    // PERS is dropped in IBtrnPers and RESP in IBtrnResp. The caller commits both drops.
    for (const auto &[table, tr] :
         {std::pair{QStringLiteral("PERS"), &IBtrnPers}, std::pair{QStringLiteral("RESP"), &IBtrnResp}}) {
        try {
            if (m_db->relationExists(table, tr))
                m_db->executeImmediate(QStringLiteral("drop table ") + table, tr);
        } catch (...) {
            failed = true;
        }
    }
    if (failed)
        log(kDropFailure);
}

} // namespace tlm::imports
