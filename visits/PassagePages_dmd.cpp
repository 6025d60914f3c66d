/*
 * Data access for the accident, exemption, screening and notice pages of one visit. Each family
 * has its own transaction and datasets, registered with the visit through addFamily. The pages
 * open a family's queries, read rows back as plain structs, and write through writeFamily.
 * writeFamily applies the cached updates and, on failure, drops them and raises ETelmora with the
 * family's message. Insert, update and delete SQL is generated from column lists. One instance
 * hangs off each visit as a child QObject and is fetched through of(), and pick lists are read
 * through the visit.
 */
#include "visits/PassagePages_dmd.h"

#include "core/Main_dmd.h"
#include "platform/db/ETelmora.h"

namespace tlm::visits {

using db::FbDataSet;

namespace {

// Every accident column the generated statements write; the same order serves the insert column
// list and its parameter list.
const QString kAccColumns = QStringLiteral("PNUM,ACCDATE,ACCHEURE,ACCNAT,ACCNTI,ACCPTI,ACCDCI,ACCDCF,ACCDPFS,ACCDFS,"
                                           "ACCCDIDP,ACCCDIDS,LIEUID,LESID,SIEGLI,SIEGLIS,PERSNUM,PERSCAT,ACCOBS");
// Every screening column the generated statements write, keyed by PNUM.
const QString kDepColumns = QStringLiteral("PNUM,DEPOUIE,DEPVUE,DEPPOIDS,DEPT,DEPSQUEL,DEPDENT,DEPVACC,DEPEC,DEPCOMP,"
                                           "DEPHYG,DEPNC,DEPSM,DEPI,DEPCS,DEPVM,DEPTYP,DEPAV,DEPOBS");

const QString kExemptionsFailed = QStringLiteral("Impossible de mettre à jour les dispenses");
const QString kNoticesFailed = QStringLiteral("Impossible de mettre à jour les avis");

// Applies the pattern to each comma-separated column. For example, "PNUM,LESID" with ":%1" and ","
// gives ":PNUM,:LESID".
QString each(const QString &columns, const QString &pattern, const QString &sep)
{
    QStringList out;
    for (const QString &c : columns.split(QLatin1Char(',')))
        out << pattern.arg(c);
    return out.join(sep);
}

// Insert, update and delete statements of a table keyed by `key` (column
// names, constants of this file).
void setStatements(FbDataSet &ds, const QString &table, const QString &columns, const QStringList &key)
{
    // The where clause binds OLD_-prefixed parameters. For example, the key {DISPI, PNUM} gives
    // "DISPI=:OLD_DISPI and PNUM=:OLD_PNUM".
    QStringList where;
    for (const QString &k : key)
        where << QStringLiteral("%1=:OLD_%1").arg(k);
    ds.setInsertSql(QStringLiteral("insert into %1 (%2) values (%3)")
                        .arg(table, columns, each(columns, QStringLiteral(":%1"), QStringLiteral(","))));
    // Every column, keys included, is set from its own parameter, as in "PNUM=:PNUM,LESID=:LESID".
    ds.setModifySql(QStringLiteral("update %1 set %2 where %3")
                        .arg(table, each(columns, QStringLiteral("%1=:%1"), QStringLiteral(",")),
                             where.join(QStringLiteral(" and "))));
    ds.setDeleteSql(QStringLiteral("delete from %1 where %2").arg(table, where.join(QStringLiteral(" and "))));
}

// Any exception, not only a database error, is replaced with an ETelmora built by fromCurrent from
// the failure text.
template <typename F>
void guarded(const QString &failure, F work)
{
    try {
        work();
    } catch (...) {
        throw ETelmora::fromCurrent(failure);
    }
}

// Cached changes that could not be written are dropped: nothing half-done
// stays on screen or in the cache.
void dropPending(FbDataSet &ds)
{
    // An edit or insert still in progress is cancelled first, and then the cache of unapplied
    // changes is emptied.
    if (ds.state() != db::FbDataSetState::Browse)
        ds.cancel();
    ds.cancelUpdates();
}

// One write of a family: `work` changes its sets, then their cached changes
// are written in the order given. On any failure what the sets still hold
// is dropped and the failure raised as the application's error `failure`.
template <typename F>
void writeFamily(const QString &failure, std::initializer_list<FbDataSet *> sets, F work)
{
    // The work and each applyUpdates run inside the inner try. A failure in either drops the
    // pending changes of every listed set before guarded rewraps the error.
    guarded(failure, [&] {
        try {
            work();
            for (FbDataSet *ds : sets)
                ds->applyUpdates();
        } catch (...) {
            for (FbDataSet *ds : sets)
                dropPending(*ds);
            throw;
        }
    });
}

// An invalid date, such as a cleared date field, is stored as NULL.
QVariant dateOrNull(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant textOrNull(const QString &s)
{
    // Blank or whitespace-only text becomes NULL; other text is kept untrimmed.
    return s.trimmed().isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

// Any text, any flag or any non-null item code counts. When nothing counts, writeScreening deletes
// the screening row.
bool ScreeningEntries::anythingSet() const
{
    if (!requestedBy.isEmpty() || !noticeBy.isEmpty() || doctor || nurse || advice || visit || observations)
        return true;
    for (QChar c : items)
        if (!c.isNull())
            return true;
    return false;
}

TdmdPassagePages &TdmdPassagePages::of(TdmdPassage &visit)
{
    // Only direct children are searched, so each visit reuses its one instance. The first call
    // creates it with the visit as QObject parent.
    if (auto *p = visit.findChild<TdmdPassagePages *>(QString(), Qt::FindDirectChildrenOnly))
        return *p;
    return *new TdmdPassagePages(visit);
}

TdmdPassagePages::TdmdPassagePages(TdmdPassage &v)
    : QObject(&v), IBtrnAcc(&v.main()->IBTelmora), IBdtsAcc(&v.main()->IBTelmora, &IBtrnAcc),
      IBtrnDisp(&v.main()->IBTelmora), IBdtsDisp(&v.main()->IBTelmora, &IBtrnDisp),
      IBqryDispHisto(&v.main()->IBTelmora, &IBtrnDisp), IBtrnDep(&v.main()->IBTelmora),
      IBdtsDep(&v.main()->IBTelmora, &IBtrnDep), IBdtsImc(&v.main()->IBTelmora, &IBtrnDep),
      IBtrnAvis(&v.main()->IBTelmora), IBdtsAvis(&v.main()->IBTelmora, &IBtrnAvis), m_visit(v)
{
    IBdtsAcc.setSelectSql(QStringLiteral("select * from F_ACC where PNUM=:PNUM"));
    setStatements(IBdtsAcc, QStringLiteral("F_ACC"), kAccColumns, {QStringLiteral("PNUM")});

    // The select adds the exemption label and the author label through joins. The generated
    // statements write only the seven F_DISPEL columns.
    IBdtsDisp.setSelectSql(QStringLiteral(
        "select D.DISPI, D.PNUM, D.MIFID, D.DISPDD, D.DISPDF, D.DISPMF, D.DISPOBS, I.DISPL, T.TABLIL as AUTEUR "
        "from F_DISPEL D left join F_IDISP I on I.DISPI=D.DISPI "
        "left join F_TABNI T on T.TABNAT='DI' and T.TABCOD=D.DISPMF where D.PNUM=:PNUM order by I.DISPL"));
    setStatements(IBdtsDisp, QStringLiteral("F_DISPEL"),
                  QStringLiteral("DISPI,PNUM,MIFID,DISPDD,DISPDF,DISPMF,DISPOBS"),
                  {QStringLiteral("DISPI"), QStringLiteral("PNUM")});
    // Other exemptions of the same pupil (category 'E') at the same establishment, from other
    // visits whose nature code is not 'E', ordered by start and end date.
    IBqryDispHisto.setSql(
        QStringLiteral("select I.DISPL, D.DISPDD, D.DISPDF, T.TABLIL as AUTEUR, P.PDA, P.PHA "
                       "from F_DISPEL D join F_PASSAG P on P.PNUM=D.PNUM left join F_IDISP I on I.DISPI=D.DISPI "
                       "left join F_TABNI T on T.TABNAT='DI' and T.TABCOD=D.DISPMF "
                       "where P.PERSNUM=:ELEID and P.PERSCAT='E' and P.UAARNE=:RNE and P.PNUM<>:PNUM and P.PNAT<>'E' "
                       "order by D.DISPDD, D.DISPDF"));

    IBdtsDep.setSelectSql(QStringLiteral("select * from F_DEPINF where PNUM=:PNUM"));
    setStatements(IBdtsDep, QStringLiteral("F_DEPINF"), kDepColumns, {QStringLiteral("PNUM")});
    // The weight row is keyed by both visit and pupil.
    IBdtsImc.setSelectSql(QStringLiteral("select PNUM, ELEID, IMCPOIDS, IMCTAILLE from F_IMC where PNUM=:PNUM and "
                                         "ELEID=:ELEID"));
    setStatements(IBdtsImc, QStringLiteral("F_IMC"), QStringLiteral("PNUM,ELEID,IMCPOIDS,IMCTAILLE"),
                  {QStringLiteral("PNUM"), QStringLiteral("ELEID")});

    IBdtsAvis.setSelectSql(QStringLiteral("select A.PNUM, A.AVISID, A.RETOUR, A.QUAINF, A.RAPPEL, V.AVISLIB "
                                          "from F_PASAVI A left join F_AVIS V on V.AVISID=A.AVISID "
                                          "where A.PNUM=:PNUM order by A.AVISID"));
    setStatements(IBdtsAvis, QStringLiteral("F_PASAVI"), QStringLiteral("PNUM,AVISID,RETOUR,QUAINF,RAPPEL"),
                  {QStringLiteral("PNUM"), QStringLiteral("AVISID")});

    // Only the accident family is given a callback, reopen(); the other families pass none.
    v.addFamily(&IBtrnAcc, {&IBdtsAcc}, [this] { reopen(); });
    v.addFamily(&IBtrnDisp, {&IBdtsDisp}, {});
    v.addFamily(&IBtrnDep, {&IBdtsDep, &IBdtsImc}, {});
    v.addFamily(&IBtrnAvis, {&IBdtsAvis}, {});
}

void TdmdPassagePages::reopen()
{
    // A rollback closed the sets opened in the rolled-back transactions:
    // read again those the pages use.
    for (db::FbQuery *q :
         std::initializer_list<db::FbQuery *>{&IBdtsAcc, &IBdtsDisp, &IBqryDispHisto, &IBdtsDep, &IBdtsImc, &IBdtsAvis})
        if (q->property("used").toBool()) {
            q->close();
            q->open();
        }
}

namespace {
using Params = QList<std::pair<QString, QVariant>>;

void openFor(db::FbQuery &q, const Params &params)
{
    q.close();
    for (const auto &[name, value] : params)
        q.setParam(name, value);
    q.open();
    // The set is marked only after a successful open, so reopen() skips a set whose open threw.
    q.setProperty("used", true);
}

// Opens a family's queries, each with its parameters; a failure is raised
// as the application's error `failure`.
void openFamily(const QString &failure, const QList<std::pair<db::FbQuery *, Params>> &queries)
{
    // Queries open in list order; the first failure stops the rest and is rewrapped.
    guarded(failure, [&] {
        for (const auto &[q, params] : queries)
            openFor(*q, params);
    });
}
} // namespace

// ------------------------------------------------------------ pick lists

QList<PickItem> TdmdPassagePages::places()
{
    // Each statement selects the id first and the label second.
    return m_visit.pick(QStringLiteral("select LIEUID, LIEULIB from F_LIEU order by LIEULIB"));
}

QList<PickItem> TdmdPassagePages::seats()
{
    return m_visit.pick(QStringLiteral("select SIEGLI, SIEGLL from F_SIEGEL order by SIEGLL"));
}

QList<PickItem> TdmdPassagePages::lesionNatures()
{
    return m_visit.pick(QStringLiteral("select LESID, LESNAT from F_NATL order by LESNAT"));
}

QList<PickItem> TdmdPassagePages::mainCircumstances()
{
    // Main circumstances are the rows that have no secondary code.
    return m_visit.pick(QStringLiteral("select ACCCDIDP, ACCCDLIB from F_ACCCD where ACCCDIDS is null "
                                       "order by ACCCDIDP"));
}

QList<PickItem> TdmdPassagePages::secondaryCircumstances(const QVariant &main)
{
    // No main circumstance gives an empty list without querying.
    if (main.isNull())
        return {};
    return m_visit.pick(
        QStringLiteral("select ACCCDIDS, ACCCDLIB from F_ACCCD where ACCCDIDP=? and ACCCDIDS is not null "
                       "order by ACCCDIDS"),
        {main});
}

QList<PickItem> TdmdPassagePages::exemptionTypes()
{
    // Only exemption types with FSELEC null are offered.
    return m_visit.pick(QStringLiteral("select DISPI, DISPL from F_IDISP where FSELEC is null order by DISPL"));
}

// ------------------------------------------------------------ accident

void TdmdPassagePages::openAccident()
{
    openFamily(QStringLiteral("Impossible d'éditer les accidents"), {{&IBdtsAcc, {{QStringLiteral("PNUM"), pnum()}}}});
}

AccidentRow TdmdPassagePages::accident() const
{
    AccidentRow r;
    // With no accident row, the result is a default-constructed AccidentRow.
    if (IBdtsAcc.isEmpty())
        return r;
    const auto t = [this](const char *f) { return IBdtsAcc.text(QString::fromLatin1(f)).trimmed(); };
    const auto v = [this](const char *f) { return IBdtsAcc.value(QString::fromLatin1(f)); };
    r.date = v("ACCDATE").toDate();
    r.time = t("ACCHEURE");
    r.nature = t("ACCNAT");
    r.nomTi = t("ACCNTI");
    r.prenomTi = t("ACCPTI");
    r.obs = v("ACCOBS").toString();
    r.dci = v("ACCDCI").toDate();
    r.dcf = v("ACCDCF").toDate();
    r.dpfs = v("ACCDPFS").toDate();
    r.dfs = v("ACCDFS").toDate();
    r.lieu = v("LIEUID");
    r.siege = v("SIEGLI");
    // A blank situation becomes null, so it matches the empty combo entry.
    r.situation = t("SIEGLIS").isEmpty() ? QVariant() : QVariant(t("SIEGLIS"));
    r.lesion = v("LESID");
    r.circP = v("ACCCDIDP");
    r.circS = v("ACCCDIDS");
    return r;
}

int TdmdPassagePages::accidentType(const QList<QVariant> &listedTypes) const
{
    // The first listed type found among the visit's motive keys wins. Failing that, any
    // accident-type motive is returned, such as one no longer listed; 0 when there is none.
    const QSet<QString> keys = m_visit.PasMot.keys();
    for (const QVariant &t : listedTypes)
        if (keys.contains(TChildRows::keyText(t)))
            return t.toInt();
    for (const QString &k : keys)
        if (TdmdPassage::motifKind(k.toInt()) == MotifKind::AccidentType)
            return k.toInt();
    return 0;
}

void TdmdPassagePages::deleteAccidentNow()
{
    // With no row to delete there is no write and no error.
    if (IBdtsAcc.isEmpty())
        return;
    writeFamily(QStringLiteral("Impossible d'enregistrer l'accident"), {&IBdtsAcc}, [&] { IBdtsAcc.deleteRecord(); });
}

void TdmdPassagePages::writeAccident(const AccidentWrite &w)
{
    writeFamily(QStringLiteral("Impossible d'enregistrer l'accident"), {&IBdtsAcc}, [&] {
        // The type: the one selected; every other accident-type row of the
        // visit goes when a type is selected or the accident deleted; with
        // none selected a retired type (not in the list) stays.
        TChildRows &mot = m_visit.PasMot;
        QList<QVariant> domain = w.listedTypes;
        QSet<QString> seen;
        for (const QVariant &d : domain)
            seen.insert(TChildRows::keyText(d));
        // Unlisted accident types join the domain only when a type is chosen or the accident is
        // deleted. For example, listed {3,4}, visit holding 4 and 9, type 3 chosen: the domain is
        // {3,4,9} and the selection {3}.
        if (w.type || w.deleted)
            for (const QString &k : mot.keys())
                if (TdmdPassage::motifKind(k.toInt()) == MotifKind::AccidentType && !seen.contains(k)) {
                    domain << k.toInt();
                    seen.insert(k);
                }
        QSet<QString> selected;
        if (w.type)
            selected.insert(QString::number(w.type));
        // The motive rows are applied before the accident row is touched, inside the same guarded
        // write.
        mot.sync(domain, selected);
        mot.apply();

        // An empty form removes any existing accident row and creates none.
        if (w.empty) {
            if (!IBdtsAcc.isEmpty())
                IBdtsAcc.deleteRecord();
        } else {
            const AccidentRow &r = w.row;
            // A new row takes the visit's number and the visit's person number and category.
            if (IBdtsAcc.isEmpty()) {
                IBdtsAcc.append();
                IBdtsAcc.setValue(QStringLiteral("PNUM"), pnum());
                IBdtsAcc.setValue(QStringLiteral("PERSNUM"), m_visit.value(QStringLiteral("PERSNUM")));
                IBdtsAcc.setValue(QStringLiteral("PERSCAT"), m_visit.value(QStringLiteral("PERSCAT")));
            } else {
                IBdtsAcc.edit();
            }
            const auto set = [this](const char *f, const QVariant &v) { IBdtsAcc.setValue(QString::fromLatin1(f), v); };
            // Date and time are written only when given, so a blank one leaves the stored value as
            // it is.
            if (r.date.isValid())
                set("ACCDATE", r.date);
            if (!TdmdPassage::isBlankTime(r.time))
                set("ACCHEURE", r.time);
            set("ACCDCI", dateOrNull(r.dci));
            set("ACCDCF", dateOrNull(r.dcf));
            set("ACCDPFS", dateOrNull(r.dpfs));
            set("ACCDFS", dateOrNull(r.dfs));
            set("ACCNAT", textOrNull(r.nature));
            // A cleared text or list is stored cleared.
            set("ACCOBS", textOrNull(r.obs));
            set("ACCNTI", textOrNull(r.nomTi));
            set("ACCPTI", textOrNull(r.prenomTi));
            set("LIEUID", r.lieu);
            set("SIEGLI", r.siege);
            set("SIEGLIS", r.situation);
            set("LESID", r.lesion);
            // Circumstances are kept only for a work accident, and the secondary one also needs a
            // main one. For example, circP null and circS 12 store both as null.
            const bool work = w.kind == AccidentKind::Work;
            set("ACCCDIDP", work ? r.circP : QVariant());
            set("ACCCDIDS", work && !r.circP.isNull() ? r.circS : QVariant());
            IBdtsAcc.post();
        }
    });
}

// ------------------------------------------------------------ exemptions

void TdmdPassagePages::openExemptions()
{
    // The history query takes the pupil, the establishment, and this visit's number so that this
    // visit is excluded.
    openFamily(QStringLiteral("Impossible d'éditer les dispenses"),
               {{&IBdtsDisp, {{QStringLiteral("PNUM"), pnum()}}},
                {&IBqryDispHisto,
                 {{QStringLiteral("ELEID"), m_visit.value(QStringLiteral("PERSNUM"))},
                  {QStringLiteral("RNE"), m_visit.value(QStringLiteral("UAARNE"))},
                  {QStringLiteral("PNUM"), pnum()}}}});
}

namespace {
void fillExemption(FbDataSet &ds, const ExemptionEntry &e, int mifid)
{
    // A zero user id is stored as NULL.
    ds.setValue(QStringLiteral("MIFID"), mifid ? QVariant(mifid) : QVariant());
    ds.setValue(QStringLiteral("DISPDD"), dateOrNull(e.start));
    ds.setValue(QStringLiteral("DISPDF"), dateOrNull(e.end));
    ds.setValue(QStringLiteral("DISPMF"), textOrNull(e.author));
    ds.setValue(QStringLiteral("DISPOBS"), textOrNull(e.obs));
}
} // namespace

void TdmdPassagePages::addExemptions(const QList<int> &types, const ExemptionEntry &e)
{
    writeFamily(kExemptionsFailed, {&IBdtsDisp}, [&] {
        // One row is added per chosen type, all with the same dates, author and remarks, and
        // writeFamily applies them together.
        for (int dispi : types) {
            IBdtsDisp.append();
            IBdtsDisp.setValue(QStringLiteral("DISPI"), dispi);
            IBdtsDisp.setValue(QStringLiteral("PNUM"), pnum());
            fillExemption(IBdtsDisp, e, m_visit.userMifId());
            IBdtsDisp.post();
        }
    });
    // The labels of the new rows.
    IBdtsDisp.refresh();
}

void TdmdPassagePages::updateExemption(const ExemptionEntry &e)
{
    writeFamily(kExemptionsFailed, {&IBdtsDisp}, [&] {
        // Edits the set's current row, so the caller must have placed the cursor on the exemption
        // first.
        IBdtsDisp.edit();
        fillExemption(IBdtsDisp, e, m_visit.userMifId());
        IBdtsDisp.post();
    });
    IBdtsDisp.refresh();
}

void TdmdPassagePages::deleteExemption()
{
    writeFamily(kExemptionsFailed, {&IBdtsDisp}, [&] { IBdtsDisp.deleteRecord(); });
}

QList<ExemptionRow> TdmdPassagePages::exemptionRows() const
{
    QList<ExemptionRow> out;
    // Field indexes are looked up once; rows are then read by index without moving the cursor.
    const int fi = IBdtsDisp.fieldIndex(QStringLiteral("DISPI"));
    const int fd = IBdtsDisp.fieldIndex(QStringLiteral("DISPDD"));
    const int fa = IBdtsDisp.fieldIndex(QStringLiteral("DISPMF"));
    for (int r = 0; r < IBdtsDisp.recordCount(); ++r)
        out.append({IBdtsDisp.valueAt(r, fi).toInt(), IBdtsDisp.valueAt(r, fd).toDate(),
                    IBdtsDisp.valueAt(r, fa).toString().trimmed()});
    return out;
}

// ------------------------------------------------------------ screening

void TdmdPassagePages::openScreening()
{
    openFamily(
        QStringLiteral("Impossible d'éditer les dépistages"),
        {{&IBdtsDep, {{QStringLiteral("PNUM"), pnum()}}},
         {&IBdtsImc,
          {{QStringLiteral("PNUM"), pnum()}, {QStringLiteral("ELEID"), m_visit.value(QStringLiteral("PERSNUM"))}}}});
}

void TdmdPassagePages::writeScreening(const ScreeningEntries &e, const QString &weightField, const QString &heightField)
{
    writeFamily(QStringLiteral("Impossible d'enregistrer le dépistage"), {&IBdtsDep, &IBdtsImc}, [&] {
        // A pending edit of the screening row is posted first, so the edit or append below starts
        // from browse state.
        if (IBdtsDep.state() != db::FbDataSetState::Browse)
            IBdtsDep.post();
        if (!e.anythingSet()) {
            if (!IBdtsDep.isEmpty())
                IBdtsDep.deleteRecord();
        } else {
            if (IBdtsDep.isEmpty())
                TdmdPassage::startScreening(IBdtsDep, pnum());
            else
                IBdtsDep.edit();
            // Flags are always stored as 'O' or 'N', never null.
            const auto flag = [](bool on) { return on ? QStringLiteral("O") : QStringLiteral("N"); };
            IBdtsDep.setValue(QStringLiteral("DEPSM"), flag(e.doctor));
            IBdtsDep.setValue(QStringLiteral("DEPI"), flag(e.nurse));
            IBdtsDep.setValue(QStringLiteral("DEPCS"), flag(e.advice));
            IBdtsDep.setValue(QStringLiteral("DEPVM"), flag(e.visit));
            IBdtsDep.setValue(QStringLiteral("DEPTYP"), textOrNull(e.requestedBy));
            IBdtsDep.setValue(QStringLiteral("DEPAV"), textOrNull(e.noticeBy));
            const QList<ScreeningItem> &items = screeningItems();
            // Item codes are matched to screeningItems by position. An entry that is null or
            // beyond the end of e.items stores NULL, so a shorter list leaves the remaining fields
            // null.
            for (int i = 0; i < items.size(); ++i) {
                const QChar c = e.items.value(i);
                IBdtsDep.setValue(QString::fromLatin1(items[i].field), c.isNull() ? QVariant() : QVariant(QString(c)));
            }
            IBdtsDep.post();
        }
        // The weight row: deleted only when weight and height are both
        // blank or zero; otherwise stored as typed.
        if (isBlankOrZero(weightField) && isBlankOrZero(heightField)) {
            if (!IBdtsImc.isEmpty())
                IBdtsImc.deleteRecord();
        } else {
            if (IBdtsImc.isEmpty()) {
                IBdtsImc.append();
                IBdtsImc.setValue(QStringLiteral("PNUM"), pnum());
                IBdtsImc.setValue(QStringLiteral("ELEID"), m_visit.value(QStringLiteral("PERSNUM")));
            } else {
                IBdtsImc.edit();
            }
            // The weight passes through weightDigits and the height is trimmed; a blank result
            // becomes NULL.
            IBdtsImc.setValue(QStringLiteral("IMCPOIDS"), textOrNull(weightDigits(weightField)));
            IBdtsImc.setValue(QStringLiteral("IMCTAILLE"), textOrNull(heightField.trimmed()));
            IBdtsImc.post();
        }
    });
}

// ------------------------------------------------------------ notices

void TdmdPassagePages::openNotices()
{
    // Opened with openFor directly, so it is marked used for reopen() and a failure is not
    // rewrapped.
    openFor(IBdtsAvis, {{QStringLiteral("PNUM"), pnum()}});
}

bool TdmdPassagePages::hasNotice(int avisid) const
{
    // Scans every fetched row by index and leaves the cursor where it is.
    const int f = IBdtsAvis.fieldIndex(QStringLiteral("AVISID"));
    for (int r = 0; r < IBdtsAvis.recordCount(); ++r)
        if (IBdtsAvis.valueAt(r, f).toInt() == avisid)
            return true;
    return false;
}

void TdmdPassagePages::setNotice(int avisid, bool present)
{
    // When the notice is already present or absent as asked, nothing is written.
    if (hasNotice(avisid) == present)
        return;
    writeFamily(kNoticesFailed, {&IBdtsAvis}, [&] {
        if (present) {
            IBdtsAvis.append();
            IBdtsAvis.setValue(QStringLiteral("PNUM"), pnum());
            IBdtsAvis.setValue(QStringLiteral("AVISID"), avisid);
            // A new notice starts with RETOUR set to 'N'.
            IBdtsAvis.setValue(QStringLiteral("RETOUR"), QStringLiteral("N"));
            IBdtsAvis.post();
        } else {
            // Moves the cursor to the notice so that deleteRecord removes that row.
            IBdtsAvis.locate(QStringLiteral("AVISID"), avisid);
            IBdtsAvis.deleteRecord();
        }
    });
    if (present)
        IBdtsAvis.refresh(); // the notice's label
}

void TdmdPassagePages::postNotice()
{
    writeFamily(kNoticesFailed, {&IBdtsAvis}, [&] { IBdtsAvis.post(); });
}

QStringList TdmdPassagePages::establishmentBlock()
{
    // Read in the visit's lookup transaction, with the visit's establishment code.
    const QList<QVariantList> rows =
        m_visit.main()->IBTelmora.selectRows(QStringLiteral("select UAADNP, UAASIG, UAAADR, UAALDS from F_UAA "
                                                            "where UAARNE=?"),
                                             {m_visit.etab()}, &m_visit.IBtrnLookup);
    QStringList out;
    // The result always has four entries. When the establishment is not found, all four are empty
    // strings.
    for (int i = 0; i < 4; ++i)
        out << (rows.isEmpty() ? QString() : rows.first().value(i).toString().trimmed());
    return out;
}

} // namespace tlm::visits
