/*
 * Reads and writes one pupil's medical records: the infirmary sheet (F_ELFI), the pathology sheet
 * (F_PATH) and the vaccination rows (F_VACCEL), each through its own transaction on the main
 * database. open() loads the pupil row and the nomenclature queries, which pupilName, division and
 * birthDate then read. Loads return plain structs with defaults when no row exists. Saves check
 * the struct, then update or insert depending on a count taken in the same transaction, all inside
 * writeOrRollBack. close(), which the destructor also runs, closes the queries and rolls back
 * every open transaction.
 */
#include "medical/RensgtMed_dmd.h"

#include "core/Main_dmd.h"
#include "platform/base/Clock.h"
#include "platform/db/ETelmora.h"

namespace tlm::medical {

namespace {

// Shared by both failures of open(), so a query error and a missing pupil give the same message.
const QString kInitFailure = QStringLiteral("Impossible d'initialiser les renseignements médicaux");

QVariant orNull(const QDate &d)
{
    // An invalid date is written as NULL.
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant orNull(const QString &t)
{
    // Blank or whitespace-only text is written as NULL; other text is stored untrimmed, so " a "
    // stays " a ".
    return t.trimmed().isEmpty() ? QVariant() : QVariant(t);
}

QString yesNo(bool on)
{
    // Flags are stored as "O"/"N". Loads treat only "O" as set, so NULL or any other text reads as
    // false.
    return on ? QStringLiteral("O") : QStringLiteral("N");
}

QDate dateOf(const QVariant &v)
{
    // NULL gives an invalid QDate, which orNull writes back as NULL.
    return v.isNull() ? QDate() : v.toDate();
}

// The pathology flags: those shown, then those only carried.
const QStringList &pathFlagColumns()
{
    // Built once on first use. The order is positional: loadPath reads the flags by index and
    // savePath binds them in this order. The 24 shown boxes come first, then 5 columns that are
    // loaded into the flags map and written back from it.
    static const QStringList cols = [] {
        QStringList c;
        for (const auto &b : TdmdRensgtMed::pathologyBoxes())
            c << b.first;
        c << QStringLiteral("PATHDIPH") << QStringLiteral("PATHLEPT") << QStringLiteral("PATHCIGU")
          << QStringLiteral("PATHRAA") << QStringLiteral("PATHPIT");
        return c;
    }();
    return cols;
}

// The left join keeps acts whose nature has no 'VA' label (TABLIL is then NULL). 'AJ' rows are
// excluded because loadUpToDate and saveUpToDate handle them. This query sorts by vaccine then
// date; kActsByDate swaps the two keys.
const QString kActsByType =
    QStringLiteral("select V.VACCID, V.VACCDAT, V.VACCNAT, V.VACCEE, F.VACCLIB, T.TABLIL from F_VACCEL V "
                   "join F_VACC F on F.VACCID = V.VACCID "
                   "left join F_TABNI T on T.TABNAT = 'VA' and T.TABCOD = V.VACCNAT "
                   "where V.ELEID = :ELEID and V.VACCNAT <> 'AJ' order by F.VACCLIB, V.VACCDAT");
const QString kActsByDate =
    QStringLiteral("select V.VACCID, V.VACCDAT, V.VACCNAT, V.VACCEE, F.VACCLIB, T.TABLIL from F_VACCEL V "
                   "join F_VACC F on F.VACCID = V.VACCID "
                   "left join F_TABNI T on T.TABNAT = 'VA' and T.TABCOD = V.VACCNAT "
                   "where V.ELEID = :ELEID and V.VACCNAT <> 'AJ' order by V.VACCDAT, F.VACCLIB");

// Runs the writes of one transaction and commits; on failure rolls back and
// raises ETelmora(failure) with the cause.
template <typename F>
void writeOrRollBack(db::FbTransaction &tr, const QString &failure, F work)
{
    try {
        work();
        // Committed retaining, so the queries open in this transaction keep their results.
        tr.commitRetaining();
    } catch (...) {
        // Rollback errors are swallowed so that the exception raised below wraps the write's own
        // failure, which becomes the handled exception again once this inner handler ends.
        try {
            // Retaining: the pupil and the nomenclatures read in it stay open.
            if (tr.inTransaction())
                tr.rollbackRetaining();
        } catch (...) {
        }
        throw ETelmora::fromCurrent(failure);
    }
}

} // namespace

const QList<VaccNature> &vaccNatures()
{
    // Label and code pairs, built once on first call.
    static const QList<VaccNature> natures = {
        {QStringLiteral("Contrôle"), QStringLiteral("CO")},
        {QStringLiteral("Contrôle Négatif"), QStringLiteral("C-")},
        {QStringLiteral("Contrôle Positif"), QStringLiteral("C+")},
        {QStringLiteral("Injection Première"), QStringLiteral("I1")},
        {QStringLiteral("Injection Deuxième"), QStringLiteral("I2")},
        {QStringLiteral("Injection Troisième"), QStringLiteral("I3")},
        {QStringLiteral("Rappel 6 mois"), QStringLiteral("R6")},
        {QStringLiteral("Rappel 1 an"), QStringLiteral("R1")},
        {QStringLiteral("Rappel 5 ans"), QStringLiteral("R5")},
        {QStringLiteral("Rappel 10 ans"), QStringLiteral("RD")},
        {QStringLiteral("Vaccination"), QStringLiteral("VA")},
    };
    return natures;
}

// Three transactions: IBqryEleve and IBqryQualite share IBtrnElfi, and IBqryVacc and IBqryVaccins
// share IBtrnVacc, so a retaining commit on a sheet leaves them open. IBqryVaccins gets its SQL
// later, in openActs.
TdmdRensgtMed::TdmdRensgtMed(core::TdmdMain *main, int eleid, QObject *parent)
    : QObject(parent), IBtrnElfi(&main->IBTelmora), IBtrnPath(&main->IBTelmora), IBtrnVacc(&main->IBTelmora),
      IBqryEleve(&main->IBTelmora, &IBtrnElfi), IBqryQualite(&main->IBTelmora, &IBtrnElfi),
      IBqryVacc(&main->IBTelmora, &IBtrnVacc), IBqryVaccins(&main->IBTelmora, &IBtrnVacc), m_main(main),
      m_db(&main->IBTelmora), m_eleid(eleid)
{
    IBqryEleve.setSql(QStringLiteral("select * from F_ELE where ELEID=:NoElev"));
    IBqryQualite.setSql(QStringLiteral("select TABCOD, TABLIL from F_TABNI where TABNAT='RE' order by TABLIL"));
    // Only vaccines whose FSELEC is null are listed.
    IBqryVacc.setSql(QStringLiteral("select VACCID, VACCLIB from F_VACC where FSELEC is null order by VACCLIB"));
}

TdmdRensgtMed::~TdmdRensgtMed()
{
    close();
}

void TdmdRensgtMed::open()
{
    try {
        IBqryEleve.setParam(QStringLiteral("NoElev"), m_eleid);
        IBqryEleve.open();
        IBqryQualite.open();
        IBqryVacc.open();
    } catch (...) {
        // Any open failure is rethrown as ETelmora with its cause; queries opened before the
        // failing one stay open until close().
        throw ETelmora::fromCurrent(kInitFailure);
    }
    // A missing pupil row is refused too, with the same message but no underlying cause.
    if (IBqryEleve.isEmpty())
        throw ETelmora(kInitFailure);
}

void TdmdRensgtMed::close()
{
    for (db::FbQuery *q : {&IBqryEleve, &IBqryQualite, &IBqryVacc, &IBqryVaccins})
        q->close();
    // A full rollback, not a retaining one, so each transaction ends. Errors are ignored so that
    // close() can run from the destructor without throwing.
    for (db::FbTransaction *t : {&IBtrnElfi, &IBtrnPath, &IBtrnVacc}) {
        try {
            if (t->inTransaction())
                t->rollback();
        } catch (...) {
        }
    }
}

QString TdmdRensgtMed::pupilName() const
{
    // Surname and first name, each right-trimmed and joined by one space; read from IBqryEleve, so
    // open() must have run first.
    return core::TrimRight(IBqryEleve.text(QStringLiteral("ELENOM"))) + QLatin1Char(' ') +
           core::TrimRight(IBqryEleve.text(QStringLiteral("ELEPRE")));
}

QString TdmdRensgtMed::division() const
{
    return IBqryEleve.text(QStringLiteral("DIVCOD"));
}

QDate TdmdRensgtMed::birthDate() const
{
    // Invalid when ELEDATNAIS is NULL; checkAct then sets no lower bound.
    return dateOf(IBqryEleve.value(QStringLiteral("ELEDATNAIS")));
}

// ------------------------------------------------------------------ infirmary sheet

const QStringList &TdmdRensgtMed::elfiFlags()
{
    // Positional: these are columns 0 to 6 of loadElfi's select and the first seven values
    // saveElfi binds.
    static const QStringList cols = {QStringLiteral("ELFIFM"),   QStringLiteral("ELFIPU"),   QStringLiteral("ELFIPAI"),
                                     QStringLiteral("ELFIACCO"), QStringLiteral("ELFIHAND"), QStringLiteral("ELFICMU"),
                                     QStringLiteral("ELFIAS")};
    return cols;
}

void TdmdRensgtMed::readDoctor(Elfi &sheet)
{
    // Cleared first, so a sheet with no doctor, or whose doctor row is gone, keeps no earlier
    // name.
    sheet.doctorName.clear();
    sheet.doctorProfession.clear();
    if (sheet.mifid == 0)
        return;
    // Left join: a doctor with no F_PRO row still gets a name, with an empty profession.
    const auto rows = m_db->selectRows(QStringLiteral("select M.MIFNOM, M.MIFPRE, P.PROLI from F_MIF M "
                                                      "left join F_PRO P on P.PROID = M.PROID where M.MIFID = :MIFID"),
                                       {sheet.mifid}, &IBtrnElfi);
    if (rows.isEmpty())
        return;
    sheet.doctorName = rows[0][0].toString().trimmed() + QLatin1Char(' ') + rows[0][1].toString().trimmed();
    sheet.doctorProfession = rows[0][2].toString().trimmed();
}

TdmdRensgtMed::Elfi TdmdRensgtMed::loadElfi()
{
    Elfi s;
    const auto rows = m_db->selectRows(
        QStringLiteral("select ELFIFM, ELFIPU, ELFIPAI, ELFIACCO, ELFIHAND, ELFICMU, ELFIAS, ELFICMUN, ELFICMUM, "
                       "ELFICMUD, ELFICMUF, ELFIDAS, QUALID, MIFID, ELFIOBS, ELFIAIU, ELFIDAIU "
                       "from F_ELFI where ELEID = :ELEID"),
        {m_eleid}, &IBtrnElfi);
    // With no row the sheet keeps every flag false, aiu "N" and exists false, so a later save
    // inserts.
    for (const QString &c : elfiFlags())
        s.flags.insert(c, false);
    s.aiu = QStringLiteral("N");
    if (rows.isEmpty())
        return s;
    const QVariantList &r = rows[0];
    s.exists = true;
    for (int i = 0; i < elfiFlags().size(); ++i)
        s.flags[elfiFlags()[i]] = r[i].toString() == QLatin1String("O");
    // Indexes 7 to 16 follow the select list, from ELFICMUN at 7 to ELFIDAIU at 16.
    s.cmun = r[7].toString();
    s.cmum = r[8].toString();
    s.cmud = dateOf(r[9]);
    s.cmuf = dateOf(r[10]);
    s.das = dateOf(r[11]);
    s.qualid = r[12].toString();
    // A NULL doctor becomes 0, which readDoctor and saveElfi treat as no doctor.
    s.mifid = r[13].isNull() ? 0 : r[13].toInt();
    s.obs = r[14].toString();
    // A NULL ELFIAIU reads as an empty string, not as the "N" default of a missing sheet.
    s.aiu = r[15].toString();
    s.daiu = dateOf(r[16]);
    readDoctor(s);
    return s;
}

std::optional<QString> TdmdRensgtMed::exclusionRefusal(const QString &column, const Elfi &sheet)
{
    // ELFIPU and ELFIPAI exclude each other: ticking either while the other is set is refused with
    // a message. Every other column gets nullopt.
    if (column == QLatin1String("ELFIPU") && sheet.flag(QStringLiteral("ELFIPAI")))
        return QStringLiteral("Un P.A.I. a déjà été saisi. Impossible de saisir un protocole d'urgence.");
    if (column == QLatin1String("ELFIPAI") && sheet.flag(QStringLiteral("ELFIPU")))
        return QStringLiteral("Un protocole d'urgence a déjà été saisi. Impossible de saisir un P.A.I..");
    return std::nullopt;
}

std::optional<QString> TdmdRensgtMed::checkElfi(const Elfi &sheet)
{
    // Checked only when both dates are set; equal dates pass.
    if (sheet.cmud.isValid() && sheet.cmuf.isValid() && sheet.cmuf < sheet.cmud)
        return QStringLiteral("Dates de validité de la couverture maladie universelle : la date de fin doit être "
                              "postérieure à la date de début");
    // Today is accepted; only a later date is refused.
    if (sheet.das.isValid() && sheet.das > base::Clock::today())
        return QStringLiteral("La date d'autorisation de sortie doit être antérieure à la date du jour");
    return std::nullopt;
}

void TdmdRensgtMed::saveElfi(const Elfi &sheet)
{
    // A refused sheet throws before any write.
    if (const auto refusal = checkElfi(sheet))
        throw ETelmora(*refusal);
    QVariantList v;
    for (const QString &c : elfiFlags())
        v << yesNo(sheet.flag(c));
    // 18 values bound in the order of the named parameters, which is the same in the update and
    // the insert: 7 flags, 10 fields, then ELEID. mifid 0 becomes NULL.
    v << orNull(sheet.cmun) << orNull(sheet.cmum) << orNull(sheet.cmud) << orNull(sheet.cmuf) << orNull(sheet.das)
      << orNull(sheet.qualid) << (sheet.mifid ? QVariant(sheet.mifid) : QVariant()) << orNull(sheet.obs)
      << orNull(sheet.aiu) << orNull(sheet.daiu) << m_eleid;
    writeOrRollBack(IBtrnElfi, QStringLiteral("Impossible de mettre à jour la fiche infirmerie"), [&] {
        // Counted inside the write transaction, so the choice between update and insert uses what
        // this transaction sees.
        const bool exists =
            m_db->selectValue(QStringLiteral("select count(*) from F_ELFI where ELEID = :ELEID"), {m_eleid}, &IBtrnElfi)
                .toInt() > 0;
        if (exists)
            m_db->execute(QStringLiteral("update F_ELFI set ELFIFM=:ELFIFM, ELFIPU=:ELFIPU, ELFIPAI=:ELFIPAI, "
                                         "ELFIACCO=:ELFIACCO, ELFIHAND=:ELFIHAND, ELFICMU=:ELFICMU, ELFIAS=:ELFIAS, "
                                         "ELFICMUN=:ELFICMUN, ELFICMUM=:ELFICMUM, ELFICMUD=:ELFICMUD, "
                                         "ELFICMUF=:ELFICMUF, ELFIDAS=:ELFIDAS, QUALID=:QUALID, MIFID=:MIFID, "
                                         "ELFIOBS=:ELFIOBS, ELFIAIU=:ELFIAIU, ELFIDAIU=:ELFIDAIU where ELEID=:ELEID"),
                          v, &IBtrnElfi);
        else
            m_db->execute(
                QStringLiteral("insert into F_ELFI (ELFIFM, ELFIPU, ELFIPAI, ELFIACCO, ELFIHAND, ELFICMU, "
                               "ELFIAS, ELFICMUN, ELFICMUM, ELFICMUD, ELFICMUF, ELFIDAS, QUALID, MIFID, "
                               "ELFIOBS, ELFIAIU, ELFIDAIU, ELEID) values (:ELFIFM, :ELFIPU, :ELFIPAI, "
                               ":ELFIACCO, :ELFIHAND, :ELFICMU, :ELFIAS, :ELFICMUN, :ELFICMUM, :ELFICMUD, "
                               ":ELFICMUF, :ELFIDAS, :QUALID, :MIFID, :ELFIOBS, :ELFIAIU, :ELFIDAIU, :ELEID)"),
                v, &IBtrnElfi);
    });
}

void TdmdRensgtMed::deleteElfi()
{
    // Deletes the pupil's sheet in its own transaction; a failure rolls back and throws ETelmora.
    writeOrRollBack(IBtrnElfi, QStringLiteral("Impossible de supprimer la fiche infirmerie"), [&] {
        m_db->execute(QStringLiteral("delete from F_ELFI where ELEID = :ELEID"), {m_eleid}, &IBtrnElfi);
    });
}

// ------------------------------------------------------------------ pathology sheet

const QList<std::pair<QString, QString>> &TdmdRensgtMed::pathologyBoxes()
{
    // Column and checkbox label pairs for the shown pathologies; their columns also head
    // pathFlagColumns.
    static const QList<std::pair<QString, QString>> boxes = {
        {QStringLiteral("PATHASTH"), QStringLiteral("Asthme")},
        {QStringLiteral("PATHBRON"), QStringLiteral("Bronchite")},
        {QStringLiteral("PATHMACA"), QStringLiteral("Cardiopathie")},
        {QStringLiteral("PATHCD"), QStringLiteral("Caries dentaires")},
        {QStringLiteral("PATHCOQU"), QStringLiteral("Coqueluche")},
        {QStringLiteral("PATHDENG"), QStringLiteral("Dengue")},
        {QStringLiteral("PATHDIAB"), QStringLiteral("Diabète")},
        {QStringLiteral("PATHOREI"), QStringLiteral("Oreillons")},
        {QStringLiteral("PATHMYO"), QStringLiteral("Myopathie")},
        {QStringLiteral("PATHMC"), QStringLiteral("Maladie de Crohn")},
        {QStringLiteral("PATHHA"), QStringLiteral("Hypertension artérielle")},
        {QStringLiteral("PATHH"), QStringLiteral("Hépatite")},
        {QStringLiteral("PATHHEMO"), QStringLiteral("Hémophilie")},
        {QStringLiteral("PATHCREP"), QStringLiteral("Epilepsie")},
        {QStringLiteral("PATHEXE"), QStringLiteral("Eczéma")},
        {QStringLiteral("PATHPA"), QStringLiteral("Pathologie auditive")},
        {QStringLiteral("PATHPV"), QStringLiteral("Pathologie visuelle")},
        {QStringLiteral("PATHPOLI"), QStringLiteral("Poliomyélite")},
        {QStringLiteral("PATHRUBE"), QStringLiteral("Rubéole")},
        {QStringLiteral("PATHSCAR"), QStringLiteral("Scarlatine")},
        {QStringLiteral("PATHVARI"), QStringLiteral("Varicelle")},
        {QStringLiteral("PATHAUTRE"), QStringLiteral("Autre pathologie")},
        {QStringLiteral("PATHMUC"), QStringLiteral("Mucoviscidose")},
        {QStringLiteral("PATHZONA"), QStringLiteral("Zona")},
    };
    return boxes;
}

TdmdRensgtMed::Path TdmdRensgtMed::loadPath()
{
    Path s;
    const QStringList &flags = pathFlagColumns();
    // Every flag starts false, so a missing sheet reads as all unset.
    for (const QString &c : flags)
        s.flags.insert(c, false);
    // Column names come from the constant list above.
    const auto rows = m_db->selectRows(QStringLiteral("select %1, PATHMEDI, PATHAMAL, PATHALLE, PATHIC, PATHOBSE, "
                                                      "PATHDMAJ from F_PATH where ELEID = :ELEID")
                                           .arg(flags.join(QStringLiteral(", "))),
                                       {m_eleid}, &IBtrnPath);
    // No sheet: exists stays false and the update date shows today.
    if (rows.isEmpty()) {
        s.dmaj = base::Clock::today();
        return s;
    }
    const QVariantList &r = rows[0];
    s.exists = true;
    // With 29 flag columns (24 boxes and 5 carried ones), r[29] is PATHMEDI and r[34] is PATHDMAJ.
    const int n = int(flags.size());
    for (int i = 0; i < n; ++i)
        s.flags[flags[i]] = r[i].toString() == QLatin1String("O");
    s.medi = r[n].toString();
    s.amal = r[n + 1].toString();
    s.alle = r[n + 2].toString();
    s.ic = r[n + 3].toString();
    s.obse = r[n + 4].toString();
    s.dmaj = dateOf(r[n + 5]);
    return s;
}

QDate TdmdRensgtMed::savePath(const Path &sheet)
{
    const QStringList &flags = pathFlagColumns();
    // PATHDMAJ is always set to today on save, whatever sheet.dmaj holds; the date is returned so
    // the caller can show it.
    const QDate today = base::Clock::today();
    QVariantList v;
    for (const QString &c : flags)
        v << yesNo(sheet.flag(c));
    // 36 values: 29 flags, 5 texts, the date and ELEID, in the parameter order of both statements
    // below.
    v << orNull(sheet.medi) << orNull(sheet.amal) << orNull(sheet.alle) << orNull(sheet.ic) << orNull(sheet.obse)
      << today << m_eleid;
    writeOrRollBack(IBtrnPath, QStringLiteral("Impossible de mettre à jour la fiche pathologie"), [&] {
        const bool exists =
            m_db->selectValue(QStringLiteral("select count(*) from F_PATH where ELEID = :ELEID"), {m_eleid}, &IBtrnPath)
                .toInt() > 0;
        QStringList sets, params;
        for (const QString &c : flags) {
            // For example, PATHASTH gives "PATHASTH=:PATHASTH" for the update and ":PATHASTH" for
            // the insert's values.
            sets << QStringLiteral("%1=:%1").arg(c);
            params << QLatin1Char(':') + c;
        }
        if (exists)
            m_db->execute(QStringLiteral("update F_PATH set %1, PATHMEDI=:PATHMEDI, PATHAMAL=:PATHAMAL, "
                                         "PATHALLE=:PATHALLE, PATHIC=:PATHIC, PATHOBSE=:PATHOBSE, PATHDMAJ=:PATHDMAJ "
                                         "where ELEID=:ELEID")
                              .arg(sets.join(QStringLiteral(", "))),
                          v, &IBtrnPath);
        else
            m_db->execute(QStringLiteral("insert into F_PATH (%1, PATHMEDI, PATHAMAL, PATHALLE, PATHIC, PATHOBSE, "
                                         "PATHDMAJ, ELEID) values (%2, :PATHMEDI, :PATHAMAL, :PATHALLE, :PATHIC, "
                                         ":PATHOBSE, :PATHDMAJ, :ELEID)")
                              .arg(flags.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                          v, &IBtrnPath);
    });
    return today;
}

void TdmdRensgtMed::deletePath()
{
    writeOrRollBack(IBtrnPath, QStringLiteral("Impossible de supprimer la fiche pathologie"), [&] {
        m_db->execute(QStringLiteral("delete from F_PATH where ELEID = :ELEID"), {m_eleid}, &IBtrnPath);
    });
}

// ------------------------------------------------------------------ vaccinations

QSet<int> TdmdRensgtMed::loadUpToDate()
{
    // Ids of the vaccines that have an 'AJ' row for this pupil; these rows carry no date.
    QSet<int> out;
    try {
        for (const auto &r :
             m_db->selectRows(QStringLiteral("select VACCID from F_VACCEL where ELEID = :ELEID and VACCNAT = 'AJ'"),
                              {m_eleid}, &IBtrnVacc))
            out.insert(r[0].toInt());
    } catch (...) {
        // Rethrown with this message; inside saveUpToDate, writeOrRollBack wraps it again.
        throw ETelmora::fromCurrent(QStringLiteral("Impossible d'afficher les vaccins à jour"));
    }
    return out;
}

bool TdmdRensgtMed::saveUpToDate(const QSet<int> &ticked)
{
    bool changed = false;
    writeOrRollBack(IBtrnVacc, QStringLiteral("Impossible de mettre à jour la fiche vaccin"), [&] {
        // Read inside the write transaction, so the comparison uses what this transaction sees.
        const QSet<int> stored = loadUpToDate();
        // Only the ids in kUpToDateVaccines are compared: a ticked id outside it is ignored, and a
        // stored one outside it is kept.
        for (int vaccid : kUpToDateVaccines) {
            const bool on = ticked.contains(vaccid);
            if (on && !stored.contains(vaccid)) {
                // An up-to-date row has a NULL date, nature 'AJ' and VACCEE 'N'.
                m_db->execute(QStringLiteral("insert into F_VACCEL (ELEID, VACCID, VACCDAT, VACCNAT, VACCEE) "
                                             "values (:ELEID, :VACCID, null, 'AJ', 'N')"),
                              {m_eleid, vaccid}, &IBtrnVacc);
                changed = true;
            } else if (!on && stored.contains(vaccid)) {
                m_db->execute(QStringLiteral("delete from F_VACCEL where ELEID = :ELEID and VACCID = :VACCID "
                                             "and VACCNAT = 'AJ'"),
                              {m_eleid, vaccid}, &IBtrnVacc);
                changed = true;
            }
        }
    });
    // True when at least one row was inserted or deleted; on failure the function throws instead.
    return changed;
}

void TdmdRensgtMed::openActs(bool byDate)
{
    m_byDate = byDate;
    // The query must be closed before its SQL changes.
    IBqryVaccins.close();
    IBqryVaccins.setSql(byDate ? kActsByDate : kActsByType);
    IBqryVaccins.setParam(QStringLiteral("ELEID"), m_eleid);
    IBqryVaccins.open();
}

TdmdRensgtMed::Act TdmdRensgtMed::currentAct() const
{
    Act a;
    // A closed or empty query gives a default Act.
    if (!IBqryVaccins.isOpen() || IBqryVaccins.isEmpty())
        return a;
    a.vaccid = IBqryVaccins.value(QStringLiteral("VACCID")).toInt();
    a.nature = IBqryVaccins.text(QStringLiteral("VACCNAT"));
    a.date = dateOf(IBqryVaccins.value(QStringLiteral("VACCDAT")));
    // Only "O" sets outside; NULL or any other text reads as false.
    a.outside = IBqryVaccins.text(QStringLiteral("VACCEE")) == QLatin1String("O");
    return a;
}

bool TdmdRensgtMed::hasVaccinations()
{
    // Counts every row of the pupil, including 'AJ' rows.
    return m_db->selectValue(QStringLiteral("select count(*) from F_VACCEL where ELEID = :ELEID"), {m_eleid},
                             &IBtrnVacc)
               .toInt() > 0;
}

std::optional<TdmdRensgtMed::ActRefusal> TdmdRensgtMed::checkAct(const Act &act)
{
    const QDate today = base::Clock::today();
    // Checks run in this order and the first failure is returned: vaccine, nature, date, not after
    // today, not before birth, then no identical act.
    if (act.vaccid == 0)
        return ActRefusal{QStringLiteral("Type de vaccin obligatoire")};
    if (act.nature.isEmpty())
        return ActRefusal{QStringLiteral("Nature du vaccin obligatoire")};
    if (!act.date.isValid())
        return ActRefusal{QStringLiteral("Date du vaccin obligatoire")};
    if (act.date > today)
        return ActRefusal{QStringLiteral("La date de vaccin doit être antérieure à la date du jour")};
    const QDate birth = birthDate();
    // An unknown birth date sets no lower bound.
    if (birth.isValid() && act.date < birth)
        return ActRefusal{QStringLiteral("La date de vaccin doit être postérieure à la date de naissance de l'élève")};
    // Matches on the four fields that saveAct and deleteAct also use to identify an act.
    const int same = m_db->selectValue(QStringLiteral("select count(*) from F_VACCEL where ELEID = :ELEID and "
                                                      "VACCID = :VACCID and VACCNAT = :VACCNAT and VACCDAT = :VACCDAT"),
                                       {m_eleid, act.vaccid, act.nature, act.date}, &IBtrnVacc)
                         .toInt();
    // The duplicate refusal is the only one built with its second field set to true.
    if (same > 0)
        return ActRefusal{QStringLiteral("Pas deux vaccins identiques le même jour"), true};
    return std::nullopt;
}

std::optional<TdmdRensgtMed::ActRefusal> TdmdRensgtMed::saveAct(const Act &act, const std::optional<Act> &original)
{
    // A refusal is returned, not thrown; only database failures throw.
    if (auto refusal = checkAct(act))
        return refusal;
    writeOrRollBack(IBtrnVacc, QStringLiteral("Impossible d'enregistrer le vaccin"), [&] {
        // With an original, the row found by its old vaccine, nature and date is rewritten;
        // otherwise a new row is inserted. Values bind in parameter order.
        if (original)
            m_db->execute(
                QStringLiteral("update F_VACCEL set VACCID = :VACCID, VACCNAT = :VACCNAT, VACCDAT = :VACCDAT, "
                               "VACCEE = :VACCEE where ELEID = :ELEID and VACCID = :OLDID and "
                               "VACCNAT = :OLDNAT and VACCDAT = :OLDDAT"),
                {act.vaccid, act.nature, act.date, yesNo(act.outside), m_eleid, original->vaccid, original->nature,
                 original->date},
                &IBtrnVacc);
        else
            m_db->execute(QStringLiteral("insert into F_VACCEL (ELEID, VACCID, VACCDAT, VACCNAT, VACCEE) "
                                         "values (:ELEID, :VACCID, :VACCDAT, :VACCNAT, :VACCEE)"),
                          {m_eleid, act.vaccid, act.date, act.nature, yesNo(act.outside)}, &IBtrnVacc);
    });
    // nullopt means the act was saved.
    return std::nullopt;
}

void TdmdRensgtMed::deleteAct(const Act &act)
{
    writeOrRollBack(IBtrnVacc, QStringLiteral("Impossible de supprimer le vaccin"), [&] {
        // Deletes every row of the pupil that has this vaccine, nature and date.
        m_db->execute(QStringLiteral("delete from F_VACCEL where ELEID = :ELEID and VACCID = :VACCID and "
                                     "VACCNAT = :VACCNAT and VACCDAT = :VACCDAT"),
                      {m_eleid, act.vaccid, act.nature, act.date}, &IBtrnVacc);
    });
}

} // namespace tlm::medical
