/*
 * Keeps the shared project list: a cached-update dataset over F_PROJ and a lookup query over
 * F_ACT, both bound to one transaction the module owns. Every change runs through save, which
 * passes the work to saveOrRollBack with a step that closes and reopens the data. It then runs an
 * `after` step that reopens and relocates the row. Any later failure ends in failWith, which rolls
 * back, reopens and throws ETelmora carrying the cause. create, modify and remove emit
 * projectsChanged only once saving has returned without throwing.
 */
#include "activities/ActProjet_dmd.h"

#include "platform/db/SaveOrRollBack.h"

#include "activities/ActBase_dmd.h"
#include "activities/ActKinds.h"
#include "core/ETelmora.h"
#include "core/Main_dmd.h"

namespace tlm::activities {

using db::FbDataSetState;

namespace {
// Texts of the ETelmora thrown when opening, saving or deleting fails.
const QString kOpenFailed = QStringLiteral("Impossible d'accéder aux projets");
const QString kCreateFailed = QStringLiteral("Impossible de créer le projet");
const QString kChangeFailed = QStringLiteral("Impossible de modifier le projet");
const QString kDeleteFailed = QStringLiteral("Impossible de supprimer le projet");
} // namespace

TdmdActProjet::TdmdActProjet(core::TdmdMain *main, int mifId, QObject *parent)
    : QObject(parent), IBqryProjet(&main->IBTelmora, nullptr), IBqryAct(&main->IBTelmora, nullptr), m_main(main),
      m_mifId(mifId), m_tr(&main->IBTelmora)
{
    // Both queries must use m_tr before any SQL runs, so reopen, commit and rollback cover them
    // together.
    IBqryProjet.setTransaction(&m_tr);
    IBqryAct.setTransaction(&m_tr);
    IBqryProjet.setSelectSql(QStringLiteral("select * from F_PROJ order by PROJLIB"));
    IBqryProjet.setInsertSql(
        QStringLiteral("insert into F_PROJ (PROJID, PROJLIB, PROJOBS) values (:PROJID, :PROJLIB, :PROJOBS)"));
    IBqryProjet.setModifySql(
        QStringLiteral("update F_PROJ set PROJLIB = :PROJLIB, PROJOBS = :PROJOBS where PROJID = :OLD_PROJID"));
    IBqryProjet.setDeleteSql(QStringLiteral("delete from F_PROJ where PROJID = :OLD_PROJID"));
    IBqryProjet.setRefreshSql(QStringLiteral("select * from F_PROJ where PROJID = :PROJID"));
    // Cached updates keep edits in the dataset until they are applied, which is why closeAll calls
    // cancelUpdates before closing.
    IBqryProjet.setCachedUpdates(true);
    IBqryAct.setSql(QStringLiteral("select * from F_ACT where PROJID=:PROJID"));
    try {
        reopen();
    } catch (...) {
        closeAll();
        throw ETelmora(kOpenFailed);
    }
}

TdmdActProjet::~TdmdActProjet()
{
    // Everything is swallowed because an exception leaving a destructor would terminate the
    // program; the queries close before the commit.
    try {
        closeAll();
        if (m_tr.inTransaction())
            m_tr.commit();
    } catch (...) {
    }
}

void TdmdActProjet::reopen()
{
    // Closing first makes open rerun the select, so rows saved meanwhile appear in label order.
    if (IBqryProjet.isOpen())
        IBqryProjet.close();
    // The transaction is started only when none is active, so repeated reopens keep using the same
    // one.
    if (!m_tr.inTransaction())
        m_tr.start();
    IBqryProjet.open();
}

void TdmdActProjet::closeAll()
{
    if (IBqryProjet.isOpen()) {
        // A pending insert or edit is cancelled before the cached updates are dropped, so nothing
        // unsaved survives the close.
        if (IBqryProjet.state() == FbDataSetState::Insert || IBqryProjet.state() == FbDataSetState::Edit)
            IBqryProjet.cancel();
        IBqryProjet.cancelUpdates();
        IBqryProjet.close();
    }
    if (IBqryAct.isOpen())
        IBqryAct.close();
}

std::optional<QString> TdmdActProjet::validateLabel(const QString &label)
{
    // A label that IsBlank rejects yields kProjectLabelMissing; any other label gives nullopt.
    if (core::IsBlank(label))
        return kProjectLabelMissing;
    return std::nullopt;
}

void TdmdActProjet::save(const std::function<void()> &work, const std::function<void()> &after, const QString &failure)
{
    // The lambda passed here closes and reopens the projects, so the dataset is rebuilt from the
    // database rather than from its cache.
    db::saveOrRollBack(
        m_tr, {&IBqryProjet}, work,
        [this] {
            closeAll();
            reopen();
        },
        failure);
    // `after` runs only once saveOrRollBack returns; if it throws, failWith rolls back and
    // rethrows with the same failure text.
    try {
        if (after)
            after();
    } catch (...) {
        failWith(failure);
    }
}

// Each cleanup has its own try so a failed rollback still lets the data reopen;
// std::current_exception carries the exception being handled into ETelmora.
void TdmdActProjet::failWith(const QString &message)
{
    try {
        if (m_tr.inTransaction())
            m_tr.rollback();
    } catch (...) {
    }
    try {
        closeAll();
        reopen();
    } catch (...) {
    }
    throw ETelmora(message, std::current_exception());
}

int TdmdActProjet::create(const QString &label, const QString &observations, QString *refusal)
{
    // A mifId of 0 is refused before the label is even checked.
    if (m_mifId == 0)
        throw ETelmora(kAdminNoProject);
    if (auto r = validateLabel(label)) {
        if (refusal)
            *refusal = *r;
        // A refused label returns 0 without touching the database or emitting anything.
        return 0;
    }
    // Captured by reference: the work sets it from NewProjectId, `after` locates that row, and it
    // is the return value.
    int id = 0;
    save(
        [&] {
            IBqryProjet.append();
            id = m_main->NewProjectId();
            IBqryProjet.setValue(QStringLiteral("PROJID"), id);
            IBqryProjet.setValue(QStringLiteral("PROJLIB"), label);
            IBqryProjet.setValue(QStringLiteral("PROJOBS"), observations);
        },
        [&] {
            reopen();
            IBqryProjet.locate(QStringLiteral("PROJID"), id);
        },
        kCreateFailed);
    // Reached only when save did not throw, so listeners hear about saved changes only.
    emit ActNotifier::instance()->projectsChanged();
    return id;
}

bool TdmdActProjet::modify(const QString &label, const QString &observations, QString *refusal)
{
    if (auto r = validateLabel(label)) {
        if (refusal)
            *refusal = *r;
        return false;
    }
    // With no project there is nothing to change, so this succeeds with nothing saved and no
    // signal.
    if (IBqryProjet.isEmpty())
        return true;
    // Read before the edit so the same row can be located again after reopen reorders the list.
    const QVariant id = IBqryProjet.value(QStringLiteral("PROJID"));
    save(
        [&] {
            IBqryProjet.edit();
            IBqryProjet.setValue(QStringLiteral("PROJLIB"), label);
            IBqryProjet.setValue(QStringLiteral("PROJOBS"), observations);
        },
        [&] {
            reopen();
            IBqryProjet.locate(QStringLiteral("PROJID"), id);
        },
        kChangeFailed);
    emit ActNotifier::instance()->projectsChanged();
    return true;
}

QString TdmdActProjet::deleteQuestion() const
{
    // No current project gives an empty question.
    if (IBqryProjet.isEmpty())
        return QString();
    // A project is named by its label.
    return QStringLiteral("Etes-vous sûr(e) de vouloir supprimer le projet '") +
           core::TrimRight(IBqryProjet.value(QStringLiteral("PROJLIB")).toString()) + QStringLiteral("' ? ");
}

void TdmdActProjet::remove()
{
    if (IBqryProjet.isEmpty())
        return;
    bool used = false;
    try {
        // Looks up activities by the current PROJID, with no nurse filter, so a project used by
        // any nurse counts as used.
        IBqryAct.setParam(QStringLiteral("PROJID"), IBqryProjet.value(QStringLiteral("PROJID")));
        core::Reopen(IBqryAct);
        used = !IBqryAct.isEmpty();
        IBqryAct.close();
    } catch (...) {
        // A failing lookup goes through failWith, so the transaction is rolled back and ETelmora
        // kDeleteFailed is thrown.
        failWith(kDeleteFailed);
    }
    if (used)
        throw ETelmora(kProjectInUse);
    // No locate afterwards: the deleted row is gone, and reopen leaves the dataset on whichever
    // row open selects.
    save([this] { IBqryProjet.deleteRecord(); }, [this] { reopen(); }, kDeleteFailed);
    emit ActNotifier::instance()->projectsChanged();
}

} // namespace tlm::activities
