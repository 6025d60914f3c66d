/*
 * Keeps the activities of one group of kinds for one nurse, with one cached-update dataset per
 * kind over F_ACT and one transaction shared by them all and by the project and theme lookups. The
 * constructor builds the datasets from the group's spec and opens them through reopen(). The
 * window reads rows with currentEntry() and writes through create(), modify() and remove(). Each
 * of those three checks or prepares its input, runs its change inside save(), and then reads the
 * lists again. validateEntry() is the single gate that create() and modify() pass before anything
 * is written.
 */
#include "activities/ActBase_dmd.h"

#include "platform/db/SaveOrRollBack.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/ui/TwoDigitYear.h"

namespace tlm::activities {

using db::FbDataSet;
using db::FbDataSetState;

namespace {

// Lists the rows of one kind for one nurse, oldest first. TYPACTID and MIFID are bound once per
// dataset in the constructor.
const QString kSelect = QStringLiteral("select * from F_ACT where TYPACTID = :TYPACTID\n"
                                       "and MIFID = :MIFID\n"
                                       "order by ACTRDAT");
const QString kInsert =
    QStringLiteral("insert into F_ACT (ACTNO, TYPACTID, MIFID, PROJID, ACTRDAT, ACTOBS, ACTTHE, ACTEDUTY, ACTEDUCO, "
                   "ACTEDUNB, ACTOA, ACTEDUS, ACTFOR, ACTPERS, ACTEE, ACTTUT, ACTDAEG, ACTDAMT, ACTDAM, ACTDAVS, "
                   "ACTDAHSE, ACTREOR, ACTNBJFR, ACTPERSNB, ACTEENB, ACTTUTNB, ACTTHEID) values (:ACTNO, :TYPACTID, "
                   ":MIFID, :PROJID, :ACTRDAT, :ACTOBS, :ACTTHE, :ACTEDUTY, :ACTEDUCO, :ACTEDUNB, :ACTOA, :ACTEDUS, "
                   ":ACTFOR, :ACTPERS, :ACTEE, :ACTTUT, :ACTDAEG, :ACTDAMT, :ACTDAM, :ACTDAVS, :ACTDAHSE, :ACTREOR, "
                   ":ACTNBJFR, :ACTPERSNB, :ACTEENB, :ACTTUTNB, :ACTTHEID)");
// The row is found through OLD_ACTNO, so ACTNO itself is not one of the columns set here.
const QString kModify = QStringLiteral(
    "update F_ACT set TYPACTID = :TYPACTID, MIFID = :MIFID, PROJID = :PROJID, ACTRDAT = :ACTRDAT, "
    "ACTOBS = :ACTOBS, ACTTHE = :ACTTHE, ACTEDUTY = :ACTEDUTY, ACTEDUCO = :ACTEDUCO, ACTEDUNB = :ACTEDUNB, "
    "ACTOA = :ACTOA, ACTEDUS = :ACTEDUS, ACTFOR = :ACTFOR, ACTPERS = :ACTPERS, ACTEE = :ACTEE, "
    "ACTTUT = :ACTTUT, ACTDAEG = :ACTDAEG, ACTDAMT = :ACTDAMT, ACTDAM = :ACTDAM, ACTDAVS = :ACTDAVS, "
    "ACTDAHSE = :ACTDAHSE, ACTREOR = :ACTREOR, ACTNBJFR = :ACTNBJFR, ACTPERSNB = :ACTPERSNB, "
    "ACTEENB = :ACTEENB, ACTTUTNB = :ACTTUTNB, ACTTHEID = :ACTTHEID where ACTNO = :OLD_ACTNO");
const QString kDelete = QStringLiteral("delete from F_ACT where ACTNO = :OLD_ACTNO");
const QString kRefresh = QStringLiteral("select * from F_ACT where ACTNO = :ACTNO");

// Index i matches ActEntry::arrangements[i], both when reading and when writing.
const char *const kArrangementFields[5] = {"ACTDAEG", "ACTDAMT", "ACTDAM", "ACTDAVS", "ACTDAHSE"};
// Index i matches populations[i], kCountFields[i] and kPopulationUnticked[i]; slot 0 is the
// pupils.
const char *const kPopulationFields[4] = {"ACTFOR", "ACTPERS", "ACTEE", "ACTTUT"};
const char *const kCountFields[4] = {"ACTEDUNB", "ACTPERSNB", "ACTEENB", "ACTTUTNB"};

// An empty optional is written as a SQL null, not as 0.
QVariant count(const std::optional<int> &v)
{
    return v ? QVariant(*v) : QVariant();
}
// An unchosen letter (null QChar) is stored as an empty string.
QString letter(QChar c)
{
    return c.isNull() ? QString() : QString(c);
}
// A ticked box is stored as "*" and an unticked one as an empty string; currentEntry() reads "*"
// back as true.
QString mark(bool on)
{
    return on ? QStringLiteral("*") : QString();
}
// A null column gives an empty optional, so a stored 0 and a blank count stay distinct.
std::optional<int> readCount(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}
// The column is right-trimmed first, so a blank or space-padded value gives a null QChar and "A  "
// gives 'A'.
QChar readLetter(const QVariant &v)
{
    const QString s = core::TrimRight(v.toString());
    return s.isEmpty() ? QChar() : s.at(0);
}

} // namespace

// The checks run in a fixed order and the first failure wins. For the Formation group with the
// given-training kind, populations[2] false and counts[2] = 3 returns kPopulationUnticked[2] on
// field "population2" as a warning. That happens only when every earlier check has passed.
std::optional<ActRefusal> validateEntry(ActGroup group, const ActEntry &e)
{
    const ActGroupSpec &g = groupSpec(group);
    // A typed date that does not convert is refused before any rule, as the
    // print windows refuse theirs.
    if (!e.date.isValid() && ui::hasDateDigit(e.dateTyped))
        return ActRefusal{ui::notADateMessage(e.dateTyped), QStringLiteral("date")};
    // Only groups whose spec has a themeMissing text check the theme; MPDA has none, so its theme
    // is never checked.
    if (!g.themeMissing.isEmpty() && core::IsBlank(e.theme))
        return ActRefusal{g.themeMissing, QStringLiteral("theme")};
    // A blank date field has no digit, so it skips the first check and is refused here with the
    // group's own message.
    if (!e.date.isValid())
        return ActRefusal{g.dateMissing, QStringLiteral("date")};
    if (group == ActGroup::MPDA && std::none_of(e.arrangements.begin(), e.arrangements.end(), [](bool b) { return b; }))
        return ActRefusal{kNoArrangement, QStringLiteral("arrangements")};
    if (group == ActGroup::Formation && e.kind == kTrainingGiven)
        for (int i = 0; i < 4; ++i)
            if (!e.populations[i] && e.counts[i])
                return ActRefusal{kPopulationUnticked[i], QStringLiteral("population%1").arg(i), true};
    return std::nullopt;
}

// ------------------------------------------------------------------ module

TdmdActBase::TdmdActBase(ActGroup group, core::TdmdMain *main, int mifId, QObject *parent)
    : QObject(parent), m_group(group), m_main(main), m_mifId(mifId), m_tr(&main->IBTelmora)
{
    // The lookup queries share the module's transaction, so they see the same snapshot as the
    // lists.
    IBqryProjet.setDatabase(&main->IBTelmora);
    IBqryProjet.setTransaction(&m_tr);
    IBqryTheme.setDatabase(&main->IBTelmora);
    IBqryTheme.setTransaction(&m_tr);
    // One dataset per list of the group's spec, keyed by kind in m_sets. Each dataset edits in
    // cached-update mode, so changes stay local until save() applies them.
    for (const ActList &l : spec().lists) {
        auto ds = std::make_unique<FbDataSet>(&main->IBTelmora, &m_tr);
        ds->setSelectSql(kSelect);
        ds->setInsertSql(kInsert);
        ds->setModifySql(kModify);
        ds->setDeleteSql(kDelete);
        ds->setRefreshSql(kRefresh);
        ds->setCachedUpdates(true);
        ds->setParam(QStringLiteral("TYPACTID"), l.kind);
        ds->setParam(QStringLiteral("MIFID"), mifId);
        const int kind = l.kind;
        // Each new row is pre-filled with its kind and the nurse. For the vaccination and misc
        // kinds, four flag columns also start at "F". writeEntry() leaves those flags alone for
        // Divers, so these defaults are what gets stored.
        ds->onNewRecord = [kind, mifId](FbDataSet &d) {
            d.setValue(QStringLiteral("TYPACTID"), kind);
            d.setValue(QStringLiteral("MIFID"), mifId);
            if (kind == kVaccination || kind == kMisc)
                for (const char *f : {"ACTEDUS", "ACTFOR", "ACTPERS", "ACTEE"})
                    d.setValue(QLatin1String(f), QStringLiteral("F"));
        };
        m_sets.emplace(l.kind, std::move(ds));
    }
    // Only the educational-action group reads projects and themes; for the other groups the two
    // queries stay without SQL and reopen() never opens them.
    if (group == ActGroup::AE) {
        IBqryProjet.setSql(QStringLiteral("select * from F_PROJ order by PROJLIB"));
        IBqryTheme.setSql(QStringLiteral("select * from F_THEME order by THEMELIB"));
    }
    // If the first read fails, whatever did open is closed again and the caller gets the group's
    // openFailed message in place of the original error.
    try {
        reopen();
    } catch (...) {
        closeAll();
        throw ETelmora(spec().openFailed);
    }
}

// Pending edits and cached updates are dropped by closeAll(), then any open transaction is
// committed. Errors are swallowed because a destructor must not throw.
TdmdActBase::~TdmdActBase()
{
    try {
        closeAll();
        if (m_tr.inTransaction())
            m_tr.commit();
    } catch (...) {
    }
}

QList<int> TdmdActBase::kinds() const
{
    QList<int> out;
    for (const ActList &l : spec().lists)
        out << l.kind;
    return out;
}

// at() throws std::out_of_range for a kind that is not in this group.
FbDataSet &TdmdActBase::dataSet(int kind)
{
    return *m_sets.at(kind);
}

QString TdmdActBase::projectLabel(const QVariant &projId) const
{
    // A null project, or a module whose project query is not open, gives an empty label without
    // any lookup.
    if (projId.isNull() || !IBqryProjet.isOpen())
        return QString();
    return core::TrimRight(IBqryProjet.lookup(QStringLiteral("PROJID"), projId, QStringLiteral("PROJLIB")).toString());
}

// Datasets are closed before the transaction is checked, and a transaction is started only when
// none is active. The AE lookups are reopened before the lists are opened again.
void TdmdActBase::reopen()
{
    for (auto &[kind, ds] : m_sets) {
        if (ds->isOpen())
            ds->close();
    }
    if (!m_tr.inTransaction())
        m_tr.start();
    if (m_group == ActGroup::AE) {
        core::Reopen(IBqryProjet);
        core::Reopen(IBqryTheme);
    }
    for (auto &[kind, ds] : m_sets)
        ds->open();
}

// For each open list, an append or edit in progress is cancelled, and then unapplied cached
// updates are discarded. Only after that is the list closed, so nothing unsaved survives. The
// lookup queries are closed last.
void TdmdActBase::closeAll()
{
    for (auto &[kind, ds] : m_sets)
        if (ds->isOpen()) {
            if (ds->state() != FbDataSetState::Browse && ds->state() != FbDataSetState::Inactive)
                ds->cancel();
            ds->cancelUpdates();
            ds->close();
        }
    for (db::FbQuery *q : {&IBqryProjet, &IBqryTheme})
        if (q->isOpen())
            q->close();
}

bool TdmdActBase::locate(int kind, int actNo)
{
    return dataSet(kind).locate(QStringLiteral("ACTNO"), actNo);
}

// On an empty list only kind is filled; every other field keeps its default.
ActEntry TdmdActBase::currentEntry(int kind) const
{
    const FbDataSet &d = *m_sets.at(kind);
    ActEntry e;
    e.kind = kind;
    if (d.isEmpty())
        return e;
    auto text = [&](const char *f) { return core::TrimRight(d.value(QLatin1String(f)).toString()); };
    e.theme = text("ACTTHE");
    // Null ids convert to 0, which ActEntry reads as "none".
    e.themeId = d.value(QStringLiteral("ACTTHEID")).toInt();
    e.projectId = d.value(QStringLiteral("PROJID")).toInt();
    e.observations = text("ACTOBS");
    e.date = d.value(QStringLiteral("ACTRDAT")).toDate();
    e.groupType = readLetter(d.value(QStringLiteral("ACTEDUTY")));
    e.groupCode = text("ACTEDUCO");
    e.evaluation = readLetter(d.value(QStringLiteral("ACTOA")));
    e.alone = text("ACTEDUS") == QLatin1String("V");
    e.origin = readLetter(d.value(QStringLiteral("ACTREOR")));
    for (int i = 0; i < 5; ++i)
        e.arrangements[i] = text(kArrangementFields[i]) == QLatin1String("*");
    for (int i = 0; i < 4; ++i) {
        e.populations[i] = text(kPopulationFields[i]) == QLatin1String("*");
        e.counts[i] = readCount(d.value(QLatin1String(kCountFields[i])));
    }
    // pupils is the same value as counts[0], because both come from ACTEDUNB.
    e.pupils = e.counts[0];
    e.days = readCount(d.value(QStringLiteral("ACTNBJFR")));
    return e;
}

void TdmdActBase::writeEntry(FbDataSet &d, const ActEntry &e, bool isNew)
{
    Q_UNUSED(isNew);
    auto set = [&](const char *f, const QVariant &v) { d.setValue(QLatin1String(f), v); };
    set("TYPACTID", e.kind);
    set("ACTRDAT", e.date);
    set("ACTOBS", e.observations);
    // Each group writes only the columns its dialog shows, on top of the common kind, date and
    // observations. Columns of other groups keep whatever the row already holds.
    switch (m_group) {
    case ActGroup::AE:
        set("ACTTHE", e.theme);
        set("PROJID", e.projectId > 0 ? QVariant(e.projectId) : QVariant());
        set("ACTTHEID", e.themeId > 0 ? QVariant(e.themeId) : QVariant());
        set("ACTEDUTY", letter(e.groupType));
        set("ACTEDUCO", e.groupCode);
        set("ACTEDUNB", count(e.pupils));
        set("ACTOA", letter(e.evaluation));
        set("ACTEDUS", e.alone ? QStringLiteral("V") : QStringLiteral("F"));
        break;
    case ActGroup::RE:
        set("ACTTHE", e.theme);
        set("ACTEDUTY", letter(e.groupType));
        set("ACTEDUCO", e.groupCode);
        set("ACTEDUNB", count(e.pupils));
        set("ACTREOR", letter(e.origin));
        break;
    case ActGroup::MPDA:
        for (int i = 0; i < 5; ++i)
            set(kArrangementFields[i], mark(e.arrangements[i]));
        set("ACTEDUS", e.alone ? QStringLiteral("V") : QStringLiteral("F"));
        break;
    case ActGroup::Formation:
        set("ACTTHE", e.theme);
        // Given training stores the population flags and counts and clears the day count. Received
        // training does the reverse, so a row never holds both.
        if (e.kind == kTrainingGiven) {
            // An unticked population keeps no count.
            for (int i = 0; i < 4; ++i) {
                set(kPopulationFields[i], mark(e.populations[i]));
                set(kCountFields[i], e.populations[i] ? count(e.counts[i]) : QVariant());
            }
            set("ACTNBJFR", QVariant());
        } else {
            for (int i = 0; i < 4; ++i) {
                set(kPopulationFields[i], QString());
                set(kCountFields[i], QVariant());
            }
            set("ACTNBJFR", count(e.days));
        }
        break;
    case ActGroup::Reunion:
    case ActGroup::Divers:
        set("ACTTHE", e.theme);
        break;
    }
}

// Every list of the module takes part in the save, not only the one being changed. A failure in
// work is handled by saveOrRollBack with the same read-again step. A failure in after is wrapped
// in ETelmora(failure), the lists are read again on a best-effort basis, and the error is
// rethrown.
void TdmdActBase::save(const std::function<void()> &work, const std::function<void()> &after, const QString &failure)
{
    QList<FbDataSet *> sets;
    for (auto &[kind, ds] : m_sets)
        sets << ds.get();
    const auto readAgain = [this] {
        closeAll();
        reopen();
    };
    db::saveOrRollBack(m_tr, sets, work, readAgain, failure);
    try {
        if (after)
            after();
    } catch (...) {
        const ETelmora error(failure, std::current_exception());
        try {
            readAgain();
        } catch (...) {
        }
        throw error;
    }
}

std::variant<int, ActRefusal> TdmdActBase::create(const ActEntry &entry)
{
    // The administrator check comes before validation, so the administrator gets this message even
    // for fields that would be refused.
    if (m_mifId == 0)
        throw ETelmora(kAdminNoActivity);
    if (auto r = validateEntry(m_group, entry))
        return *r;
    if (!m_sets.count(entry.kind))
        throw ETelmora(spec().createFailed);
    FbDataSet &d = dataSet(entry.kind);
    // The number first: its failure has its own message ("Impossible
    // d'obtenir un nouvel identifiant") and leaves the list untouched.
    const int actNo = m_main->NewActivityId();
    // ACTNO is set after writeEntry() on the freshly appended row. The after step re-reads the
    // lists and positions the list of the new row on it.
    save(
        [&] {
            d.append();
            writeEntry(d, entry, true);
            d.setValue(QStringLiteral("ACTNO"), actNo);
        },
        [&] {
            reopen();
            locate(entry.kind, actNo);
        },
        spec().createFailed);
    return actNo;
}

// The fields are checked first; when they are refused nothing is touched.
std::optional<ActRefusal> TdmdActBase::modify(int kind, const ActEntry &entry)
{
    if (auto r = validateEntry(m_group, entry))
        return r;
    FbDataSet &d = dataSet(kind);
    // An empty list, or a target kind outside this group, returns with nothing saved.
    if (d.isEmpty() || !m_sets.count(entry.kind))
        return std::nullopt;
    int actNo = 0;
    // actNo is captured before edit(). writeEntry() may change TYPACTID, so the row is then looked
    // for in the list of entry.kind rather than in the list of kind.
    save(
        [&] {
            actNo = d.value(QStringLiteral("ACTNO")).toInt();
            d.edit();
            writeEntry(d, entry, false);
        },
        [&] {
            reopen();
            locate(entry.kind, actNo);
        },
        spec().changeFailed);
    return std::nullopt;
}

// A fixed question takes precedence. Otherwise the noun ends with " '", so the theme lands between
// quotes, as in "...supprimer la réunion 'Bilan' ? ".
QString TdmdActBase::deleteQuestion(int kind) const
{
    const FbDataSet &d = *m_sets.at(kind);
    if (d.isEmpty())
        return QString();
    if (!spec().deleteFixed.isEmpty())
        return spec().deleteFixed;
    return QStringLiteral("Etes-vous sûr(e) de vouloir supprimer ") + spec().deleteNoun +
           core::TrimRight(d.value(QStringLiteral("ACTTHE")).toString()) + QStringLiteral("' ? ");
}

// An empty list deletes nothing.
void TdmdActBase::remove(int kind)
{
    FbDataSet &d = dataSet(kind);
    if (d.isEmpty())
        return;
    save([&] { d.deleteRecord(); }, [this] { reopen(); }, spec().deleteFailed);
}

// The function-local static is built on first call and is shared by every window.
ActNotifier *ActNotifier::instance()
{
    static ActNotifier notifier;
    return &notifier;
}

} // namespace tlm::activities
