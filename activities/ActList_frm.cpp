/*
 * Provides the MDI child windows for the six activity groups and for the project nomenclature, and
 * registers their factories with the frame. Each activity window owns its data module and builds
 * one read-only grid per list of the group's spec. Focus, double-clicks and Ctrl keys on a grid
 * choose the current kind. Ajouter, Modifier and Supprimer run a dialog or a question, then call
 * the module and update the toolbar state. The project window follows the same pattern over a
 * single project query.
 */
#include "activities/ActList_frm.h"
#include "platform/ui/DialogButtons.h"

#include "activities/ActSaisie_frm.h"
#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "core/ProgramLog.h"
#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "platform/db/FbTableModel.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/DataGrid.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tlm::activities {

using ui::MessageService;

namespace {

constexpr int kHeight = 462;

// Rows are read-only and the last column stretches to fill the grid.
QTableView *makeGrid(QWidget *parent, const QString &name)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    ui::readOnlyRows(g);
    g->verticalHeader()->hide();
    ui::styleGrid(g);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Keeps the dataset's current row on the grid's selected row.
void followSelection(QTableView *g, db::FbQuery *ds)
{
    // The dataset is moved only when it is open and not already on the row, so a change of
    // selection made from the dataset side does not move it again.
    QObject::connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, g, [ds](const QModelIndex &cur) {
        if (cur.isValid() && ds->isOpen() && ds->rowIndex() != cur.row())
            ds->setRowIndex(cur.row());
    });
}

void placeInMain(QMdiSubWindow *w)
{
    // A width under 600 is widened to 760; a window already 800 wide keeps 800. The height is
    // always kHeight, and the window goes to the top-left corner.
    w->resize(w->width() < 600 ? 760 : w->width(), kHeight);
    w->move(0, 0);
}

void showFailure(const std::exception &e)
{
    core::showFailure(e);
}

} // namespace

// ------------------------------------------------------------------ activity lists

TfrmActList::TfrmActList(frame::ChildKind kind, std::unique_ptr<TdmdActBase> dmd, QWidget *parent)
    : TChildWindow(kind, parent), m_dmd(std::move(dmd))
{
    const ActGroupSpec &spec = m_dmd->spec();
    setObjectName(spec.objectName);
    setWindowTitle(spec.windowCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *body = new QWidget(this);
    auto *v = new QVBoxLayout(body);
    // Grids are named dbgList1, dbgList2 and so on, in spec order. m_grids and m_models keep that
    // same order, which eventFilter() relies on to find a list's index.
    for (int i = 0; i < spec.lists.size(); ++i) {
        const ActList &l = spec.lists[i];
        auto *grid = makeGrid(body, QStringLiteral("dbgList%1").arg(i + 1));
        // The model reads the module's dataset of that kind directly, so reopen() on the module is
        // reflected in the grid.
        auto *model = new db::FbTableModel(&m_dmd->dataSet(l.kind), grid);
        // The project column shows the project's label (30 characters) from its number.
        for (const ActColumn &c : l.columns)
            if (c.field == QLatin1String("PROJLIB"))
                model->addColumn(QStringLiteral("PROJID"), c.title, 30);
            else
                model->addColumn(c.field, c.title);
        // For AE, each PROJID cell is shown through projectLabel(), so a null or unknown project
        // shows as empty.
        if (m_dmd->group() == ActGroup::AE)
            model->setColumnFormat(QStringLiteral("PROJID"),
                                   [d = m_dmd.get()](const QVariant &v) { return d->projectLabel(v); });
        grid->setModel(model);
        ui::keepColumnsFitted(grid);
        followSelection(grid, &m_dmd->dataSet(l.kind));
        grid->installEventFilter(this);
        // A double-click first makes this list current, so Modifier() edits the row of the grid
        // that was clicked.
        connect(grid, &QTableView::doubleClicked, this, [this, i] {
            setCurrentList(i);
            if (rowCount() > 0)
                Modifier();
        });
        // A list with a frame title is wrapped in a group box; a single-list window has an empty
        // title and gets a bare grid.
        if (l.frameTitle.isEmpty()) {
            v->addWidget(grid);
        } else {
            auto *box = new QGroupBox(l.frameTitle, body);
            auto *bl = new QVBoxLayout(box);
            bl->addWidget(grid);
            v->addWidget(box);
        }
        m_grids << grid;
        m_models << model;
    }
    // The first list of the spec is current until a grid takes focus.
    m_currentKind = spec.lists[0].kind;
    setWidget(body);
    placeInMain(this);
    // When a project window signals a change, AE windows read their lists and lookups again. A
    // failure is shown rather than thrown, since the call comes from a signal.
    if (m_dmd->group() == ActGroup::AE)
        connect(ActNotifier::instance(), &ActNotifier::projectsChanged, this, [this] {
            try {
                m_dmd->reopen();
            } catch (const std::exception &e) {
                showFailure(e);
            }
        });
    // The toolbar is updated each time this window becomes the active one.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
        if (now & Qt::WindowActive)
            updateToolbar();
    });
}

TfrmActList::~TfrmActList() = default;

void TfrmActList::setCurrentList(int index)
{
    const auto &lists = m_dmd->spec().lists;
    // An index out of range keeps the current kind, but the toolbar is still updated.
    if (index >= 0 && index < lists.size())
        m_currentKind = lists[index].kind;
    updateToolbar();
}

int TfrmActList::rowCount() const
{
    return m_dmd->dataSet(m_currentKind).recordCount();
}

void TfrmActList::updateToolbar()
{
    // One state is sent when the current list is empty, so actions that need a row can be
    // withheld; another state is sent when the list has rows.
    tellToolbarState(rowCount() == 0 ? 1 : 8);
}

void TfrmActList::refreshData()
{
    m_dmd->reopen();
    updateToolbar();
}

bool TfrmActList::eventFilter(QObject *watched, QEvent *event)
{
    // Only the list grids are handled here; every other object, and every event not consumed, goes
    // to the base class.
    const int index = m_grids.indexOf(static_cast<QTableView *>(watched));
    if (index >= 0) {
        if (event->type() == QEvent::FocusIn)
            setCurrentList(index);
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Ctrl+Insert / Ctrl+Delete on the first list (on both for the other activities).
            const bool allowed = index == 0 || m_dmd->group() == ActGroup::Divers;
            // The list is made current before acting, so the key applies to the grid that received
            // it. Returning true stops the key from reaching the grid.
            if (allowed && (k->modifiers() & Qt::ControlModifier)) {
                if (k->key() == Qt::Key_Insert) {
                    setCurrentList(index);
                    Ajouter();
                    return true;
                }
                if (k->key() == Qt::Key_Delete) {
                    setCurrentList(index);
                    Supprimer();
                    return true;
                }
            }
        }
    }
    return TChildWindow::eventFilter(watched, event);
}

void TfrmActList::Ajouter()
{
    try {
        // Checked before the dialog opens, so the administrator gets the message without seeing an
        // empty form.
        if (m_dmd->mifId() == 0)
            throw ETelmora(kAdminNoActivity);
        ActEntry e;
        e.kind = m_currentKind;
        // The dialog starts blank except for the kind, which is the current list's.
        TfrmActSaisie dlg(m_dmd.get(), true, e, this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        const auto r = m_dmd->create(dlg.entry());
        Q_UNUSED(r);
    } catch (const std::exception &e) {
        showFailure(e);
    }
    updateToolbar();
}

void TfrmActList::Modifier()
{
    if (rowCount() == 0)
        return;
    try {
        // The dialog is pre-filled from the current row. modify() then writes to that row even
        // when the dialog changed the kind.
        TfrmActSaisie dlg(m_dmd.get(), false, m_dmd->currentEntry(m_currentKind), this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        m_dmd->modify(m_currentKind, dlg.entry());
    } catch (const std::exception &e) {
        showFailure(e);
    }
    updateToolbar();
}

void TfrmActList::Supprimer()
{
    if (rowCount() == 0)
        return;
    try {
        // A "no" answer returns before remove(). The return skips the toolbar update at the end,
        // since nothing changed.
        if (!MessageService::askYesNo(m_dmd->deleteQuestion(m_currentKind)))
            return;
        m_dmd->remove(m_currentKind);
    } catch (const std::exception &e) {
        showFailure(e);
    }
    updateToolbar();
}

void TfrmActList::closeEvent(QCloseEvent *event)
{
    // Unsaved edits are dropped and a closed-window toolbar state is sent before the base class
    // closes the window.
    m_dmd->closeAll();
    tellToolbarState(0);
    TChildWindow::closeEvent(event);
}

// Defines each window's constructor. The window's ChildKind and its data module's alias are both
// formed from Kind; for example ActAE gives ChildKind::ActAE and TdmdActAE.
#define TLM_ACT_WINDOW(Name, Group, Kind)                                                                              \
    Name::Name(core::TdmdMain *main, int mifId, QWidget *parent)                                                       \
        : TfrmActList(frame::ChildKind::Kind, std::make_unique<Tdmd##Kind>(main, mifId), parent)                       \
    {}
TLM_ACT_WINDOW(TfrmActAE, AE, ActAE)
TLM_ACT_WINDOW(TfrmActRE, RE, ActRE)
TLM_ACT_WINDOW(TfrmActMPDA, MPDA, ActMPDA)
TLM_ACT_WINDOW(TfrmActReunion, Reunion, ActReunion)
TLM_ACT_WINDOW(TfrmActFormation, Formation, ActFormation)
TLM_ACT_WINDOW(TfrmActDivers, Divers, ActDivers)
#undef TLM_ACT_WINDOW

// ------------------------------------------------------------------ projects

TfrmActProjet::TfrmActProjet(core::TdmdMain *main, int mifId, QWidget *parent)
    : TChildWindow(frame::ChildKind::ActProjet, parent), m_dmd(std::make_unique<TdmdActProjet>(main, mifId))
{
    setObjectName(QStringLiteral("frmActProjet"));
    setWindowTitle(QStringLiteral("Nomenclature Projet"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_grid = makeGrid(this, QStringLiteral("dbgProjet"));
    // The grid reads the project query of its own module.
    m_model = new db::FbTableModel(&m_dmd->IBqryProjet, m_grid);
    m_model->addColumn(QStringLiteral("PROJLIB"), QStringLiteral("Libellé"));
    m_model->addColumn(QStringLiteral("PROJOBS"), QStringLiteral("Observations"));
    m_grid->setModel(m_model);
    ui::keepColumnsFitted(m_grid);
    followSelection(m_grid, &m_dmd->IBqryProjet);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (rowCount() > 0)
            Modifier();
    });
    setWidget(m_grid);
    placeInMain(this);
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
        if (now & Qt::WindowActive)
            updateToolbar();
    });
}

TfrmActProjet::~TfrmActProjet() = default;

int TfrmActProjet::rowCount() const
{
    return m_dmd->IBqryProjet.recordCount();
}
void TfrmActProjet::updateToolbar()
{
    tellToolbarState(rowCount() == 0 ? 1 : 8);
}

bool TfrmActProjet::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Insert and Ctrl+Delete act on the single project grid without any list restriction.
    // Focus on the grid only refreshes the toolbar.
    if (watched == m_grid) {
        if (event->type() == QEvent::FocusIn)
            updateToolbar();
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->modifiers() & Qt::ControlModifier) {
                if (k->key() == Qt::Key_Insert) {
                    Ajouter();
                    return true;
                }
                if (k->key() == Qt::Key_Delete) {
                    Supprimer();
                    return true;
                }
            }
        }
    }
    return TChildWindow::eventFilter(watched, event);
}

bool TfrmActProjet::edit(bool isNew)
{
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("frmProjetSaisie"));
    dlg.setWindowTitle(isNew ? QStringLiteral("Création - Projet") : QStringLiteral("Modification - Projet"));
    auto *form = new QFormLayout(&dlg);
    auto *lib = new QLineEdit(&dlg);
    lib->setObjectName(QStringLiteral("edtLibelle"));
    // Both fields accept at most 30 characters.
    lib->setMaxLength(30);
    auto *obs = new QLineEdit(&dlg);
    obs->setObjectName(QStringLiteral("edtObs"));
    obs->setMaxLength(30);
    // In modify mode, the fields start from the current project row, right-trimmed.
    if (!isNew) {
        lib->setText(core::TrimRight(m_dmd->IBqryProjet.text(QStringLiteral("PROJLIB"))));
        obs->setText(core::TrimRight(m_dmd->IBqryProjet.text(QStringLiteral("PROJOBS"))));
    }
    form->addRow(QStringLiteral("Libellé"), lib);
    form->addRow(QStringLiteral("Observations"), obs);
    // OK is accepted only once validateLabel() returns nothing. A refusal shows the error, puts
    // focus back on the label and keeps the dialog open.
    form->addRow(ui::makeOkCancel(&dlg, [&] {
                     if (auto r = TdmdActProjet::validateLabel(lib->text())) {
                         MessageService::showError(*r);
                         lib->setFocus();
                         return;
                     }
                     dlg.accept();
                 }).box);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // The fields are passed as typed, not trimmed. A cancelled dialog returns false before
    // anything is written.
    if (isNew)
        m_dmd->create(lib->text(), obs->text());
    else
        m_dmd->modify(lib->text(), obs->text());
    return true;
}

void TfrmActProjet::Ajouter()
{
    try {
        // The administrator is refused before the dialog opens.
        if (m_dmd->mifId() == 0)
            throw ETelmora(kAdminNoProject);
        edit(true);
    } catch (const std::exception &e) {
        showFailure(e);
    }
    updateToolbar();
}

void TfrmActProjet::Modifier()
{
    if (rowCount() == 0)
        return;
    try {
        edit(false);
    } catch (const std::exception &e) {
        showFailure(e);
    }
    updateToolbar();
}

void TfrmActProjet::Supprimer()
{
    if (rowCount() == 0)
        return;
    try {
        if (!MessageService::askYesNo(m_dmd->deleteQuestion()))
            return;
        m_dmd->remove();
    } catch (const std::exception &e) {
        showFailure(e);
    }
    updateToolbar();
}

void TfrmActProjet::closeEvent(QCloseEvent *event)
{
    m_dmd->closeAll();
    tellToolbarState(0);
    TChildWindow::closeEvent(event);
}

// ------------------------------------------------------------------ main window

void registerActivityWindows(frame::TFrameRegistry &frame)
{
    using frame::ChildKind;
    using frame::ChildRequest;
    // The window is made for the logged user (the MIFID of the new rows).
    auto reg = [&frame](ChildKind kind, auto make) {
        // Each factory builds its window from the request's main data module and the logged user's
        // MIFID; the frame takes the returned window.
        frame.addFactory(kind, [make](const ChildRequest &r) -> frame::TChildWindow * {
            return make(r.dmd, r.context->UserMifId());
        });
    };
    reg(ChildKind::ActAE, [](core::TdmdMain *d, int id) { return new TfrmActAE(d, id); });
    reg(ChildKind::ActRE, [](core::TdmdMain *d, int id) { return new TfrmActRE(d, id); });
    reg(ChildKind::ActMPDA, [](core::TdmdMain *d, int id) { return new TfrmActMPDA(d, id); });
    reg(ChildKind::ActReunion, [](core::TdmdMain *d, int id) { return new TfrmActReunion(d, id); });
    reg(ChildKind::ActFormation, [](core::TdmdMain *d, int id) { return new TfrmActFormation(d, id); });
    reg(ChildKind::ActDivers, [](core::TdmdMain *d, int id) { return new TfrmActDivers(d, id); });
    reg(ChildKind::ActProjet, [](core::TdmdMain *d, int id) { return new TfrmActProjet(d, id); });
}

} // namespace tlm::activities
