/*
 * Runs the school-year change on one transaction, as a guard followed by three phases. The
 * constructor reads the present and departed people, then commits that read-only transaction.
 * execute first checks whether the year is already closed. It then copies present people's visits
 * and their child rows into the H_ tables, deletes the history of departed people, and empties the
 * current tables before moving F_VERSION.ANNEE on. Each phase turns a database error into its own
 * ETelmora message and keeps the database reason in m_cause. A cancel from the observer, or any
 * exception, rolls the whole transaction back.
 */
#include "yearchange/ChangAnn_dmd.h"

#include "core/ETelmora.h"
#include "platform/db/FbError.h"
#include "platform/db/FbStatement.h"

#include <QHash>
#include <QSet>

#include <array>
#include <memory>

namespace tlm::yearchange {

using db::FbError;
using db::FbStatement;

namespace {

// The user-facing texts: each becomes the ETelmora message of one phase or step, while the
// database detail goes to m_cause.
const QString kInitFailure = QStringLiteral("Problème à l'initialisation du changement d'année");
const QString kArchiveFailure = QStringLiteral("Erreur pendant l'historisation des passages");
const QString kDepartedFailure =
    QStringLiteral("Erreur pendant la suppression des personnes ayant quitté le ou les établissements");
const QString kResetFailure =
    QStringLiteral("Erreur pendant la réinitialisation des données pour la nouvelle année scolaire");
const QString kNumberFailure = QStringLiteral("Probleme pour obtenir un nouvel identifiant");
const QString kCommitFailure = QStringLiteral("Impossible d'enregistrer le changement d'année");

// ---- the people of the change, read once at creation
const QString kPresentPupils = QStringLiteral("select * from F_ELE where PRESENT='O' or PRESENT='A'");
// Staff count as present with 'E' too, whereas pupils count as present only with 'O' or 'A'.
const QString kPresentStaff = QStringLiteral("select * from F_IND where PRESENT='O' or PRESENT='A' or PRESENT='E'");
// Both tables' departed people in one result: KIND 'E' marks a pupil row and 'P' a staff row. The
// ordering by kind, then id, puts every pupil before the staff.
const QString kDeparted = QStringLiteral("select 'E' as KIND, ELEID as ID from F_ELE where PRESENT='N' "
                                         "union all select 'P', INDID from F_IND where PRESENT='N' order by 1, 2");

// ---- phase 1: archiving
const QString kAlreadyDone = QStringLiteral("select PNUM from H_PASSAG where ANNEE = :an");
// The year stored in the database, read as text and compared with schoolYear in alreadyDone.
const QString kCurrentYear = QStringLiteral("select ANNEE from F_VERSION");
// The column order must match VisitColumn. Every visit is read, and presence is checked in code
// afterwards.
const QString kVisits =
    QStringLiteral("select PNUM,PERSNUM,PDA,PHA,PHD,PNAT,PAU,PSY,PSD,PNP,POBS,IMIFME,PERSCAT,UAARNE "
                   "from F_PASSAG order by PERSNUM,PNUM");
const QString kArchivedCount = QStringLiteral("select count(*) from H_PASSAG where ANNEE = :an");
// Each execution gives one new history number, which takes the place of the current-year PNUM in
// H_PASSAG.
const QString kNewHistoryNumber = QStringLiteral("select NEW_ID from INC_PASSHIST_ID");
const QString kInsertVisit = QStringLiteral(
    "insert into H_PASSAG (PNUM,PERSNUM,PDA,PHA,PHD,PNAT,PAU,PSY,PSD,PNP,POBS,IMIFME,ANNEE,PERSCAT,UAARNE) "
    "values (:PNUM,:PERSNUM,:PDA,:PHA,:PHD,:PNAT,:PAU,:PSY,:PSD,:PNP,:POBS,:IMIFME,:ANNEE,:PERSCAT,:UAARNE)");
// Indexes into a row of kVisits, in its select order. The insert binds them in its own order, with
// ANNEE placed before PERSCAT.
enum VisitColumn {
    vPnum,
    vPersnum,
    vPda,
    vPha,
    vPhd,
    vPnat,
    vPau,
    vPsy,
    vPsd,
    vPnp,
    vPobs,
    vImifme,
    vPerscat,
    vUaarne
};

// Keeps every row unchanged.
bool copyAsIs(QVariantList &, int)
{
    return true;
}
// The history files liaison 12 under 11.
bool liaisonOfHistory(QVariantList &values, int)
{
    // values[0] is LIAIID, since PNUM was stripped when the row was kept. No row is ever left out.
    if (values.at(0).toInt() == 12)
        values[0] = 11;
    return true;
}
// A visit keeps only the weight rows of its own person.
bool ownWeight(QVariantList &values, int persnum)
{
    // values[0] is ELEID. A null ELEID, or one that is not the archived person's, drops the row:
    // for a visit of person 7, a row with ELEID 9 is not copied.
    return !values.at(0).isNull() && values.at(0).toInt() == persnum;
}

// The child rows of a visit copied with it, in the order they are copied.
// The select gives PNUM first, then the values in the order of the insert's
// parameters after :PNUM; adjust() may change a row or leave it out.
struct ChildKind
{
    // Must give PNUM as column 0, because that column keys the rows by current-year visit.
    const char *select;
    const char *insert;
    const char *openFailure;
    // Gets the row without its PNUM, together with the archived person's id. Answering false
    // leaves the row out.
    bool (*adjust)(QVariantList &values, int persnum);
};

// The order of this table is the order in which each visit's child rows are inserted. The third
// field of each kind is the ETelmora message raised when its select fails.
const std::array<ChildKind, 6> kChildKinds = {{
    {"select PNUM,DISPI,DISPDF,DISPDD,DISPMF from F_DISPEL order by PNUM,DISPI",
     "insert into H_DISPEL (PNUM,DISPI,DISPDF,DISPDD,DISPMF) values (:PNUM,:DISPI,:DISPDF,:DISPDD,:DISPMF)",
     "Impossible d'accéder aux dispenses de l'année précédente", copyAsIs},
    {"select PNUM,LIAIID from F_LIAIEL order by PNUM,LIAIID",
     "insert into H_LIAIEL (PNUM,LIAIID) values (:PNUM,:LIAIID)",
     "Impossible d'accéder aux liaisons de l'année précédente", liaisonOfHistory},
    {"select PNUM,AVISID,RETOUR,RAPPEL from F_PASAVI order by PNUM,AVISID",
     "insert into H_PASAVI (PNUM,AVISID,RETOUR,RAPPEL) values (:PNUM,:AVISID,:RETOUR,:RAPPEL)",
     "Impossible d'accéder aux avis de l'année précédente", copyAsIs},
    {"select PNUM,MOTTY,MOTID from F_PASMOT order by PNUM,MOTID,MOTTY",
     "insert into H_PASMOT (PNUM,MOTTY,MOTID) values (:PNUM,:MOTTY,:MOTID)",
     "Impossible d'accéder aux motifs de l'année précédente", copyAsIs},
    {"select PNUM,ELEID,IMCPOIDS,IMCTAILLE from F_IMC order by PNUM,ELEID",
     "insert into H_IMC (PNUM,ELEID,IMCPOIDS,IMCTAILLE) values (:PNUM,:ELEID,:IMCPOIDS,:IMCTAILLE)",
     "Impossible d'accéder aux I.M.C. de l'année précédente", ownWeight},
    {"select PNUM,DEPOUIE,DEPVUE,DEPT,DEPPOIDS,DEPDENT,DEPSQUEL,DEPSM,DEPTYP,DEPAV,DEPCS,DEPVACC,"
     "DEPCOMP,DEPHYG,DEPEC,DEPNC,DEPI,DEPVM,DEPOBS from F_DEPINF order by PNUM",
     "insert into H_DEPINF (PNUM,DEPOUIE,DEPVUE,DEPT,DEPPOIDS,DEPDENT,DEPSQUEL,DEPSM,DEPTYP,DEPAV,DEPCS,"
     "DEPVACC,DEPCOMP,DEPHYG,DEPEC,DEPNC,DEPI,DEPVM,DEPOBS) values (:PNUM,:DEPOUIE,:DEPVUE,:DEPT,"
     ":DEPPOIDS,:DEPDENT,:DEPSQUEL,:DEPSM,:DEPTYP,:DEPAV,:DEPCS,:DEPVACC,:DEPCOMP,:DEPHYG,:DEPEC,"
     ":DEPNC,:DEPI,:DEPVM,:DEPOBS)",
     "Impossible d'accéder aux dépistages de l'année précédente", copyAsIs},
}};

// ---- phase 2: people who have left
const QString kHistoryOfPerson = QStringLiteral("select PNUM from H_PASSAG where PERSNUM = :NoPers");
// Run for each history visit of a departed person, before that person's H_PASSAG rows are deleted.
const std::array<const char *, 6> kDeleteHistoryChildren = {
    "delete from H_DISPEL where PNUM = :PNUM", "delete from H_LIAIEL where PNUM = :PNUM",
    "delete from H_PASMOT where PNUM = :PNUM", "delete from H_PASAVI where PNUM = :PNUM",
    "delete from H_IMC where PNUM = :PNUM",    "delete from H_DEPINF where PNUM = :PNUM"};
const QString kDeleteHistoryOfPerson = QStringLiteral("delete from H_PASSAG where PERSNUM = :NoPers");

// ---- phase 3: reset, in this order; `step` moves the bar (0: no move).
enum class ResetParam {
    None,
    // Binds :Limite to schoolYear - 4, as text.
    Limit,
    // Binds :Annee to schoolYear + 1, as text.
    NextYear,
    // Run through executeImmediate on the change's transaction instead of through a prepared
    // statement.
    Immediate
};
struct ResetStep
{
    const char *sql;
    ResetParam param;
    // Bar position after this step of phase 3, whose maximum is 10; 0 leaves the bar where it is.
    int step;
};
// The order matters at three points. Visit child tables are emptied before F_PASSAG, and departed
// pupils' F_ELFI, F_PATH and F_VACCEL rows go before F_ELE. History child rows are deleted while
// their H_PASSAG rows still exist for the subqueries. The year update comes last and moves the bar
// to 10.
const ResetStep kResetSteps[] = {
    {"delete from F_DISPEL", ResetParam::None, 1},
    {"delete from F_LIAIEL", ResetParam::None, 2},
    {"delete from F_PASAVI", ResetParam::None, 3},
    {"delete from F_PASMOT", ResetParam::None, 4},
    {"delete from F_PASAR", ResetParam::None, 5},
    {"delete from F_DEPINF", ResetParam::None, 6},
    {"delete from F_ACC", ResetParam::None, 7},
    {"delete from F_IMC", ResetParam::None, 8},
    {"delete from F_PASSAG", ResetParam::None, 9},
    // Run on the change's own transaction: its rollback puts the numbering back.
    {"SET GENERATOR PASSAGE_ID TO 0", ResetParam::Immediate, 0},
    {"delete from F_ELFI where ELEID IN (select ELEID from F_ELE where PRESENT='N')", ResetParam::None, 0},
    {"delete from F_PATH where ELEID IN (select ELEID from F_ELE where PRESENT='N')", ResetParam::None, 0},
    {"delete from F_VACCEL where ELEID IN (select ELEID from F_ELE where PRESENT='N')", ResetParam::None, 0},
    {"delete from F_ACT", ResetParam::None, 0},
    {"delete from F_PROJ", ResetParam::None, 0},
    {"delete from F_ELE where PRESENT='N'", ResetParam::None, 0},
    {"delete from F_IND where PRESENT='N'", ResetParam::None, 0},
    // ANNEE is compared as text, so an odd value in the history cannot stop the change.
    {"delete from H_DISPEL where PNUM in (select PNUM from H_PASSAG where ANNEE < :Limite)", ResetParam::Limit, 0},
    {"delete from H_LIAIEL where PNUM in (select PNUM from H_PASSAG where ANNEE < :Limite)", ResetParam::Limit, 0},
    {"delete from H_PASAVI where PNUM in (select PNUM from H_PASSAG where ANNEE < :Limite)", ResetParam::Limit, 0},
    {"delete from H_PASMOT where PNUM in (select PNUM from H_PASSAG where ANNEE < :Limite)", ResetParam::Limit, 0},
    {"delete from H_IMC where PNUM in (select PNUM from H_PASSAG where ANNEE < :Limite)", ResetParam::Limit, 0},
    {"delete from H_DEPINF where PNUM in (select PNUM from H_PASSAG where ANNEE < :Limite)", ResetParam::Limit, 0},
    {"delete from H_PASSAG where ANNEE < :Limite", ResetParam::Limit, 0},
    {"update F_ELFI set ELFIFM='N' where ELEID IN (select ELEID from F_ELE where PRESENT<>'N')", ResetParam::None, 0},
    {"update F_VERSION set ANNEE=:Annee", ResetParam::NextYear, 10},
};

// Builds the m_cause text from the error's SQL and GDS codes and its message.
QString causeOf(const FbError &e)
{
    return QStringLiteral("SQLCODE %1, GDS %2: %3").arg(e.sqlCode()).arg(e.gdsCode()).arg(e.text());
}

// Executes st with the parameters already set and collects one column of each row as an int; a
// null gives 0 through toInt.
QVector<int> readIds(FbStatement &st, int column)
{
    QVector<int> ids;
    st.execute();
    while (st.next())
        ids.append(st.value(column).toInt());
    return ids;
}

} // namespace

TdmdChangAnn::TdmdChangAnn(db::FbDatabase *db) : IBtrnChangAnn(db), m_db(db)
{
    try {
        FbStatement pupils(db, &IBtrnChangAnn);
        pupils.setSql(kPresentPupils);
        pupils.execute();
        // The field is looked up by name because the select uses *.
        const int eleid = pupils.fieldIndex(QStringLiteral("ELEID"));
        while (pupils.next())
            m_presentPupils.append(pupils.value(eleid).toInt());

        FbStatement staff(db, &IBtrnChangAnn);
        staff.setSql(kPresentStaff);
        staff.execute();
        const int indid = staff.fieldIndex(QStringLiteral("INDID"));
        while (staff.next())
            m_presentStaff.append(staff.value(indid).toInt());

        FbStatement departed(db, &IBtrnChangAnn);
        departed.setSql(kDeparted);
        departed.execute();
        while (departed.next()) {
            // Only the first character of KIND is compared, so padding does not matter; any kind
            // other than 'E' goes to staff.
            const bool pupil = departed.value(0).toString().startsWith(QLatin1Char('E'));
            (pupil ? m_departedPupils : m_departedStaff).append(departed.value(1).toInt());
        }
        // Nothing is written here: the change itself starts afresh.
        IBtrnChangAnn.commit();
    } catch (const FbError &e) {
        m_cause = causeOf(e);
        // Rolls back only an open transaction, so a failure before it started does not raise a
        // second database error.
        if (IBtrnChangAnn.inTransaction())
            IBtrnChangAnn.rollback();
        throw ETelmora(kInitFailure);
    }
}

TdmdChangAnn::~TdmdChangAnn() = default;

QString TdmdChangAnn::phaseCaption(int phase)
{
    // Any number other than 1 or 2 gives the phase 3 caption.
    switch (phase) {
    case 1:
        return QStringLiteral("Historisation des passages ...");
    case 2:
        return QStringLiteral("Prise en compte des personnes ayant quitté le ou les établissements ...");
    default:
        return QStringLiteral("Réinitialisation des données pour la nouvelle année scolaire ...");
    }
}

void TdmdChangAnn::step(const ChangAnnObserver &observer, int position)
{
    // An empty stepDone never cancels. A true answer throws Cancelled, which execute turns into a
    // rollback and a result.
    if (observer.stepDone && observer.stepDone(position))
        throw Cancelled{};
}

ChangAnnResult TdmdChangAnn::execute(int schoolYear, const ChangAnnObserver &observer)
{
    // Cleared so that failureCause() reports only this run.
    m_cause.clear();
    // Runs one phase: a database failure becomes the phase's message, a more
    // precise message of the phase itself climbs as it is.
    auto phase = [&](int number, const QString &failure, int maximum, const std::function<void()> &work) {
        // The caption and bar maximum are sent before the work starts. An ETelmora raised inside
        // work is not caught here.
        if (observer.phaseStarted)
            observer.phaseStarted(phaseCaption(number), maximum);
        try {
            work();
        } catch (const FbError &e) {
            m_cause = causeOf(e);
            throw ETelmora(failure);
        }
    };
    try {
        bool done = false;
        try {
            // A database error in the guard is reported as the initialisation failure.
            done = alreadyDone(schoolYear);
        } catch (const FbError &e) {
            m_cause = causeOf(e);
            throw ETelmora(kInitFailure);
        }
        if (done) {
            // Nothing has been written yet; this ends the transaction the guard's reads used.
            IBtrnChangAnn.rollback();
            return ChangAnnResult::AlreadyDone;
        }
        // One bar step per present person, pupils then staff: 300 pupils and 40 staff give a
        // maximum of 340.
        phase(1, kArchiveFailure, int(m_presentPupils.size() + m_presentStaff.size()),
              [&] { archiveVisits(schoolYear, observer); });
        // One bar step per departed person, pupils first.
        phase(2, kDepartedFailure, int(m_departedPupils.size() + m_departedStaff.size()),
              [&] { removeDeparted(observer); });
        // Ten bar steps, placed by the step values of kResetSteps.
        phase(3, kResetFailure, 10, [&] { resetForNewYear(schoolYear, observer); });
        // Sent before the commit; no Cancelled can arise after this point, since no step runs any
        // more.
        if (observer.committing)
            observer.committing();
        try {
            IBtrnChangAnn.commit();
        } catch (const FbError &e) {
            m_cause = causeOf(e);
            throw ETelmora(kCommitFailure);
        }
        return ChangAnnResult::Done;
    } catch (const Cancelled &) {
        rollbackAfterFailure();
        return ChangAnnResult::Cancelled;
    } catch (...) {
        rollbackAfterFailure();
        throw;
    }
}

void TdmdChangAnn::rollbackAfterFailure()
{
    // With no open transaction there is nothing to undo.
    if (!IBtrnChangAnn.inTransaction())
        return;
    try {
        IBtrnChangAnn.rollback();
    } catch (const FbError &e) {
        // The first failure is the one the nurse is told; keep both causes.
        m_cause += QStringLiteral(" / rollback: ") + causeOf(e);
    }
}

bool TdmdChangAnn::alreadyDone(int schoolYear)
{
    FbStatement st(m_db, &IBtrnChangAnn);
    st.setSql(kAlreadyDone);
    // The year is bound as text, like ANNEE in the history inserts.
    st.setParam(QStringLiteral("an"), QString::number(schoolYear));
    st.execute();
    // Any history row already carrying this year means the year was closed.
    const bool archived = st.next();
    st.close();
    if (archived)
        return true;
    // A working context that has not re-read the year after a change would
    // otherwise close the new year under the old one's number.
    FbStatement year(m_db, &IBtrnChangAnn);
    year.setSql(kCurrentYear);
    const QString stored = year.executeScalar().toString().trimmed();
    // An empty stored year does not block the change, but a different one does: stored 2024 with
    // schoolYear 2023 answers true.
    return !stored.isEmpty() && stored != QString::number(schoolYear);
}

void TdmdChangAnn::archiveVisits(int schoolYear, const ChangAnnObserver &observer)
{
    // The ANNEE of every archived row, and the parameter of the final count.
    const QString annee = QString::number(schoolYear);
    // The ids of both present lists, so that each visit row is kept or dropped with one lookup.
    QSet<int> present;
    for (int id : m_presentPupils)
        present.insert(id);
    for (int id : m_presentStaff)
        present.insert(id);

    // The year's visits of present people and every child row, read set-wise
    // and kept by person and by visit; each row is then copied by typed value.
    QHash<int, QVector<QVariantList>> visitsOfPerson;
    {
        FbStatement visits(m_db, &IBtrnChangAnn);
        visits.setSql(kVisits);
        visits.execute();
        while (visits.next()) {
            const QVariant persnum = visits.value(vPersnum);
            // Visits with a null PERSNUM, or of anyone not present, are not copied; phase 3
            // deletes them with F_PASSAG.
            if (!persnum.isNull() && present.contains(persnum.toInt()))
                visitsOfPerson[persnum.toInt()].append(QVariantList(visits.values().begin(), visits.values().end()));
        }
    }
    // One hash per child kind, mapping the current-year PNUM to its rows without PNUM, in select
    // order.
    std::array<QHash<int, QVector<QVariantList>>, kChildKinds.size()> children;
    for (size_t k = 0; k < kChildKinds.size(); ++k) {
        // A failed child select raises that kind's own message, which the phase lambda lets
        // through instead of its own.
        try {
            FbStatement rows(m_db, &IBtrnChangAnn);
            rows.setSql(QString::fromUtf8(kChildKinds[k].select));
            rows.execute();
            while (rows.next()) {
                const QVector<QVariant> &v = rows.values();
                // Rows are kept for every PNUM, but only those of copied visits are ever looked
                // up.
                children[k][v.at(0).toInt()].append(QVariantList(v.begin() + 1, v.end()));
            }
        } catch (const FbError &e) {
            m_cause = causeOf(e);
            throw ETelmora(QString::fromUtf8(kChildKinds[k].openFailure));
        }
    }

    // Prepared once and executed again for each visit or row.
    FbStatement number(m_db, &IBtrnChangAnn);
    number.setSql(kNewHistoryNumber);
    FbStatement insertVisit(m_db, &IBtrnChangAnn);
    insertVisit.setSql(kInsertVisit);
    std::array<std::unique_ptr<FbStatement>, kChildKinds.size()> insertChild;
    for (size_t k = 0; k < kChildKinds.size(); ++k) {
        insertChild[k] = std::make_unique<FbStatement>(m_db, &IBtrnChangAnn);
        insertChild[k]->setSql(QString::fromUtf8(kChildKinds[k].insert));
    }

    int position = 0, archived = 0;
    auto archivePerson = [&](int id) {
        // take(): a visit is archived once even if its person were listed twice.
        const QVector<QVariantList> visits = visitsOfPerson.take(id);
        for (const QVariantList &v : visits) {
            int hnum = 0;
            try {
                // A new history number for each visit. Failing to get one has its own message
                // rather than the phase's.
                hnum = number.executeScalar().toInt();
            } catch (const FbError &e) {
                m_cause = causeOf(e);
                throw ETelmora(kNumberFailure);
            }
            // Bound in the insert's order: the new number in PNUM's place, and annee just before
            // PERSCAT.
            insertVisit.execute({hnum, v[vPersnum], v[vPda], v[vPha], v[vPhd], v[vPnat], v[vPau], v[vPsy], v[vPsd],
                                 v[vPnp], v[vPobs], v[vImifme], annee, v[vPerscat], v[vUaarne]});
            const int pnum = v[vPnum].toInt();
            for (size_t k = 0; k < kChildKinds.size(); ++k) {
                // row is a copy, so adjust and prepend never change the kept rows. Children are
                // found by the old PNUM and inserted under hnum.
                for (QVariantList row : children[k].value(pnum)) {
                    if (!kChildKinds[k].adjust(row, id))
                        continue;
                    // The new number becomes :PNUM, the first parameter of every child insert.
                    row.prepend(hnum);
                    insertChild[k]->execute(row);
                }
            }
            // Counts the visits inserted in this run, for the check below.
            ++archived;
        }
        // One bar step per person, even with no visits. A cancel here stops before the next
        // person.
        step(observer, ++position);
    };
    // Pupils before staff, as the bar's maximum assumes.
    for (int id : m_presentPupils)
        archivePerson(id);
    for (int id : m_presentStaff)
        archivePerson(id);

    // The visits are deleted in the last phase: their copies are counted first.
    FbStatement check(m_db, &IBtrnChangAnn);
    check.setSql(kArchivedCount);
    check.setParams({annee});
    // The year's history count must equal the visits copied in this run. Any difference throws the
    // archiving message with a cause of its own.
    if (check.executeScalar().toInt() != archived) {
        m_cause = QStringLiteral("the history does not hold every archived visit");
        throw ETelmora(kArchiveFailure);
    }
}

void TdmdChangAnn::removeDeparted(const ChangAnnObserver &observer)
{
    FbStatement history(m_db, &IBtrnChangAnn);
    history.setSql(kHistoryOfPerson);
    std::array<std::unique_ptr<FbStatement>, kDeleteHistoryChildren.size()> deleteChild;
    for (size_t k = 0; k < kDeleteHistoryChildren.size(); ++k) {
        deleteChild[k] = std::make_unique<FbStatement>(m_db, &IBtrnChangAnn);
        deleteChild[k]->setSql(QString::fromUtf8(kDeleteHistoryChildren[k]));
    }
    FbStatement deleteVisits(m_db, &IBtrnChangAnn);
    deleteVisits.setSql(kDeleteHistoryOfPerson);

    int position = 0;
    auto removePerson = [&](int id) {
        // The person's id binds :NoPers. readIds runs the read and collects every number before
        // any delete starts.
        history.setParams({id});
        for (int pnum : readIds(history, 0)) {
            // The six child tables of each history visit are emptied before the visits themselves.
            for (auto &st : deleteChild)
                st->execute({pnum});
        }
        // Deletes every history visit of the person, whatever its year.
        deleteVisits.execute({id});
        step(observer, ++position);
    };
    for (int id : m_departedPupils)
        removePerson(id);
    for (int id : m_departedStaff)
        removePerson(id);
}

void TdmdChangAnn::resetForNewYear(int schoolYear, const ChangAnnObserver &observer)
{
    // Only the five school years schoolYear - 4 to schoolYear stay in the history.
    const QString limit = QString::number(schoolYear - 4);
    // With schoolYear 2023, history before "2019" is purged and F_VERSION gets "2024".
    const QString nextYear = QString::number(schoolYear + 1);
    for (const ResetStep &s : kResetSteps) {
        const QString sql = QString::fromUtf8(s.sql);
        // Immediate steps do not go through FbStatement: they run directly on the change's
        // transaction.
        if (s.param == ResetParam::Immediate) {
            m_db->executeImmediate(sql, &IBtrnChangAnn);
        } else {
            // A fresh statement for each step, since each has its own SQL.
            FbStatement st(m_db, &IBtrnChangAnn);
            st.setSql(sql);
            if (s.param == ResetParam::Limit)
                st.setParams({limit});
            else if (s.param == ResetParam::NextYear)
                st.setParams({nextYear});
            st.execute();
        }
        // Only steps with a nonzero position move the bar, and only they can cancel.
        if (s.step > 0)
            step(observer, s.step);
    }
}

} // namespace tlm::yearchange
