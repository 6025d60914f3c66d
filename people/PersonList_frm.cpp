/*
 * The list window of one establishment's people: a tab with a search combo, a count label and a
 * sort label above a read-only grid over the data module's list dataset, with OK, Aide and Fermer
 * buttons. The grid and the dataset follow each other: a row picked in the grid moves the dataset,
 * and each dataset reset comes back as a deferred selectRow, with m_positioning keeping
 * code-driven moves from being written back. Typed text is reshaped to what the searched column
 * holds and searched after a pause, or at once on Enter or a pick from the combo. Exceptions from
 * the data module are caught and shown.
 */
#include "people/PersonList_frm.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "core/ProgramLog.h"
#include "frame/FrameHost.h"
#include "platform/db/FbTableModel.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/MaskedDateEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tlm::people {

using ui::MessageService;

TfrmPersonList::TfrmPersonList(frame::ChildKind kind, TdmdPersonList *dmd, const QString &countCaption,
                               const QString &listTab, const QList<ListColumn> &columns, int helpBase, QWidget *parent)
    : TChildWindow(kind, parent), m_dmd(dmd), m_columns(columns), m_countCaption(countCaption), m_helpBase(helpBase)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    pgcListe = new QTabWidget;
    pgcListe->setObjectName(QStringLiteral("pgcListe"));
    v->addWidget(pgcListe);

    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabListe"));
    auto *tv = new QVBoxLayout(tab);
    auto *top = new QHBoxLayout;
    cbxRecherche = new QComboBox;
    cbxRecherche->setObjectName(QStringLiteral("cbxRecherche"));
    cbxRecherche->setEditable(true);
    cbxRecherche->setInsertPolicy(QComboBox::NoInsert);
    cbxRecherche->installEventFilter(this);
    cbxRecherche->lineEdit()->installEventFilter(this);
    lblNombre = new QLabel;
    lblNombre->setObjectName(QStringLiteral("lblNombre"));
    lblTri = new QLabel;
    lblTri->setObjectName(QStringLiteral("lblTri"));
    top->addWidget(cbxRecherche, 1);
    top->addWidget(lblNombre);
    top->addWidget(lblTri, 1);
    tv->addLayout(top);
    grdListe = new QTableView;
    grdListe->setObjectName(QStringLiteral("grdListe"));
    ui::readOnlyRows(grdListe);
    grdListe->installEventFilter(this);
    tv->addWidget(grdListe, 1);
    pgcListe->addTab(tab, listTab);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bbtFermer = new QPushButton(QStringLiteral("Fermer"));
    bbtFermer->setObjectName(QStringLiteral("bbtFermer"));
    bbtAide = new QPushButton(QStringLiteral("Aide"));
    bbtAide->setObjectName(QStringLiteral("bbtAide"));
    bbtOk = new QPushButton(QStringLiteral("OK"));
    bbtOk->setObjectName(QStringLiteral("bbtOk"));
    buttons->addWidget(bbtOk);
    buttons->addWidget(bbtAide);
    buttons->addWidget(bbtFermer);
    v->addLayout(buttons);
    setWidget(body);
    resize(776, 462);
    move(0, 0);

    // Grid column n is m_columns[n], which sortOnColumn and activateColumn rely on when they index
    // m_columns with a header or cell column.
    m_model = std::make_unique<db::FbTableModel>(&m_dmd->IBdtsList);
    for (const ListColumn &c : m_columns)
        m_model->addColumn(c.field, c.title, c.width);
    grdListe->setModel(m_model.get());
    ui::styleGrid(grdListe);
    ui::keepColumnsFitted(grdListe);

    // Each edit restarts this single-shot timer, so the search runs once, 500 ms after the last
    // key.
    tmrRecherche.setSingleShot(true);
    tmrRecherche.setInterval(500);
    connect(&tmrRecherche, &QTimer::timeout, this, [this] { runSearch(); });
    // What is typed turns to what the searched column holds (upper case but
    // for first names) as it is typed.
    cbxRecherche->lineEdit()->setMaxLength(m_dmd->searchBoxLength());
    // The text is replaced only when reshaping changed it; the cursor goes back to its old place,
    // clamped to the new length when the text came out shorter.
    connect(cbxRecherche->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &typed) {
        QLineEdit *e = cbxRecherche->lineEdit();
        const QString held = m_dmd->searchBoxText(typed);
        if (held != typed) {
            const int pos = e->cursorPosition();
            e->setText(held);
            e->setCursorPosition(std::min<int>(pos, held.size()));
        }
        tmrRecherche.start();
    });
    // A pick from the combo's list searches at once; the timer is stopped so the same text is not
    // searched a second time.
    connect(cbxRecherche, &QComboBox::activated, this, [this] {
        tmrRecherche.stop();
        runSearch();
    });
    connect(grdListe->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { sortOnColumn(c); });
    connect(grdListe, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { activateColumn(i.column()); });
    connect(bbtOk, &QPushButton::clicked, this,
            [this] { activateColumn(grdListe->currentIndex().isValid() ? grdListe->currentIndex().column() : 0); });
    connect(bbtFermer, &QPushButton::clicked, this, [this] { close(); });
    connect(bbtAide, &QPushButton::clicked, this, [this] { askHelp(helpTopic()); });
    // Code-driven moves set m_positioning so they are not written back to the dataset; an invalid
    // index, as after a model reset, is ignored.
    connect(grdListe->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        if (m_positioning || !cur.isValid())
            return;
        m_dmd->IBdtsList.setRowIndex(cur.row());
        currentChanged();
    });
    // Deferred to the event loop, so the grid is repositioned only after the reset's other
    // handlers have run.
    connect(&m_dmd->IBdtsList, &db::FbQuery::reset, this,
            [this] { QTimer::singleShot(0, this, [this] { selectRow(); }); });
    lblTri->setText(m_dmd->sortCaption());
}

TfrmPersonList::~TfrmPersonList() = default;

// Exceptions derived from std::exception are shown through core::showFailure instead of leaving
// the slot; other exception types pass through.
void TfrmPersonList::showFailure(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        core::showFailure(e);
    }
}

// Every edit command except Imprimer.
bool TfrmPersonList::handles(EditCommand cmd) const
{
    return cmd != EditCommand::Imprimer;
}

// Nothing happens while the list is closed; on an empty list the grid keeps its index, but
// currentChanged still runs so the labels and the toolbar follow. The grid keeps its current
// column, or column 0 when it has none.
void TfrmPersonList::selectRow()
{
    if (!m_dmd->IBdtsList.isOpen())
        return;
    m_positioning = true;
    const int row = m_dmd->IBdtsList.isEmpty() ? -1 : m_dmd->IBdtsList.rowIndex();
    const int col = grdListe->currentIndex().isValid() ? grdListe->currentIndex().column() : 0;
    if (row >= 0)
        grdListe->setCurrentIndex(m_model->index(row, col));
    m_positioning = false;
    currentChanged();
}

void TfrmPersonList::updateCount()
{
    lblNombre->setText(QString::number(m_dmd->count()) + QLatin1Char(' ') + m_countCaption);
    lblTri->setText(m_dmd->sortCaption());
}

// 1 when there is no current person (id 0), 8 otherwise.
int TfrmPersonList::toolbarStateForCurrent() const
{
    return m_dmd->currentId() == 0 ? 1 : 8;
}

// The state is kept so that activated() can give it to the host later; the toolbar hears it now
// only when this window is the active child.
void TfrmPersonList::setToolbarState(int state)
{
    m_toolbarState = state;
    if (isActiveChild())
        tellToolbarState(state);
}

// The host's current person changes only when this window is the active one; the count and sort
// labels, the person id and the toolbar state are refreshed in every case.
void TfrmPersonList::currentChanged()
{
    updateCount();
    if (isActiveChild())
        host()->setCurrentPerson(m_dmd->currentId(), m_dmd->config().category);
    setPersonId(m_dmd->currentId());
    setToolbarState(toolbarStateForCurrent());
}

// On activation the host gets this window's current person and stored toolbar state back.
void TfrmPersonList::activated()
{
    if (auto *m = host()) {
        m->setCurrentPerson(m_dmd->currentId(), m_dmd->config().category);
        m->SetToolbarState(m_toolbarState);
    }
    cbxRecherche->setFocus();
}

// The timer is stopped first so no pending search runs against a closed list; a failure to close
// the list is shown, but the window still closes and the toolbar goes to state 0.
void TfrmPersonList::closeEvent(QCloseEvent *e)
{
    tmrRecherche.stop();
    showFailure([this] { m_dmd->close(); });
    tellToolbarState(0);
    e->accept();
}

// Enter in the search box first runs a search that is still pending, so the visit window opens on
// the person just found; the key is consumed even when there is no person. Enter in the grid acts
// like OK.
bool TfrmPersonList::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter && (o == cbxRecherche || o == cbxRecherche->lineEdit())) {
            if (tmrRecherche.isActive()) {
                tmrRecherche.stop();
                runSearch();
            }
            if (auto *m = host(); m && m_dmd->currentId())
                m->OpenVisitWindow(QLatin1Char('N'), 0);
            return true;
        }
        if (enter && o == grdListe) {
            activateColumn(grdListe->currentIndex().isValid() ? grdListe->currentIndex().column() : 0);
            return true;
        }
    }
    return TChildWindow::eventFilter(o, e);
}

// Id 0 means no match: the grid stays where it was. The grid column is the sort index for sorts 0
// to 2 and 0 otherwise, e.g. sort 1 gives column 1 and sort 4 gives column 0.
void TfrmPersonList::runSearch()
{
    tmrRecherche.stop();
    showFailure([this] {
        const int id = m_dmd->search(cbxRecherche->currentText());
        if (id == 0)
            return;
        const int sort = m_dmd->sort();
        const int col = sort <= 2 ? sort : 0;
        m_positioning = true;
        grdListe->setCurrentIndex(m_model->index(m_dmd->IBdtsList.rowIndex(), col));
        m_positioning = false;
        currentChanged();
    });
}

// The length is read again because the new sort may search a column with a shorter box
// (shortSearchLength).
void TfrmPersonList::resetSearchBox()
{
    cbxRecherche->lineEdit()->setMaxLength(m_dmd->searchBoxLength());
    cbxRecherche->setEditText(m_dmd->currentSearchValue());
}

// Only columns whose ListColumn carries a sort (0 or more) react to a header click; the search
// box, the labels and the grid selection then follow the new order.
void TfrmPersonList::sortOnColumn(int column)
{
    if (column < 0 || column >= m_columns.size() || m_columns.at(column).sort < 0)
        return;
    showFailure([&] {
        m_dmd->setSort(m_columns.at(column).sort);
        resetSearchBox();
        updateCount();
        selectRow();
    });
}

// Nothing happens without a current person or when its first-name field is blank. Under sorts 0
// and 1, the trimmed name is added to the combo's list unless it is already there.
void TfrmPersonList::activateColumn(int column)
{
    if (m_dmd->currentId() == 0 || column < 0 || column >= m_columns.size())
        return;
    if (core::IsBlank(m_dmd->IBdtsList.text(m_dmd->config().firstNameField)))
        return;
    if (m_dmd->sort() <= 1) {
        const QString nom = m_dmd->IBdtsList.text(m_dmd->config().nameField).trimmed();
        if (cbxRecherche->findText(nom) < 0)
            cbxRecherche->addItem(nom);
    }
    frame::TFrameHost *m = host();
    // Reads one of the list's calculated count fields as an int; the accident, history and
    // previous-year columns act only when their count is above 0.
    const auto count = [this](const char *f) { return m_dmd->IBdtsList.value(QString::fromLatin1(f)).toInt(); };
    switch (m_columns.at(column).action) {
    case ColumnAction::Visit:
        if (m)
            m->OpenVisitWindow(QLatin1Char('N'), 0);
        break;
    case ColumnAction::ToSeeAgain:
        activateToSeeAgain();
        break;
    case ColumnAction::MedicalI:
        if (m)
            m->OpenMedicalRecord(QLatin1Char('I'));
        break;
    case ColumnAction::MedicalP:
        if (m)
            m->OpenMedicalRecord(QLatin1Char('P'));
        break;
    case ColumnAction::MedicalV:
        if (m)
            m->OpenMedicalRecord(QLatin1Char('V'));
        break;
    case ColumnAction::Accidents:
        if (count("ACCIDENT") > 0)
            showAccidents();
        break;
    case ColumnAction::History:
        if (count("HISTO") > 0 && m)
            m->OpenVisitHistory();
        break;
    case ColumnAction::PreviousYears:
        if (count("ANNPREC") > 0 && m)
            m->OpenPreviousYears();
        break;
    }
}

// The grid moves only when the data module found the person in the list.
void TfrmPersonList::locatePerson(int id)
{
    if (m_dmd->locatePerson(id))
        selectRow();
}

// A failed refresh is shown, and the grid is still repositioned on whatever the list then holds.
void TfrmPersonList::refreshData()
{
    showFailure([this] { m_dmd->refresh(); });
    selectRow();
}

namespace {
// A function-local static, so it is built on first use and shared by every list window;
// setAccidentChooser replaces it.
AccidentChooser &accidentChooser()
{
    static AccidentChooser chooser;
    return chooser;
}
} // namespace

void setAccidentChooser(AccidentChooser chooser)
{
    accidentChooser() = std::move(chooser);
}

// The accidents are opened even when no chooser is set, but nothing is shown then. The chooser
// gets the window, the accident query and "NAME Firstname" (both trimmed); a returned number above
// 0 opens the visit window 'C' on it, outside the failure guard.
void TfrmPersonList::showAccidents()
{
    int pnum = 0;
    showFailure([this, &pnum] {
        m_dmd->openAccidents(m_dmd->currentId());
        if (!accidentChooser())
            return;
        const QString name = m_dmd->IBdtsList.text(m_dmd->config().nameField).trimmed() + QLatin1Char(' ') +
                             m_dmd->IBdtsList.text(m_dmd->config().firstNameField).trimmed();
        pnum = accidentChooser()(this, m_dmd->IBqryAccident, name);
    });
    if (pnum > 0)
        if (auto *m = host())
            m->OpenVisitWindow(QLatin1Char('C'), pnum);
}

// 0 while the list is closed, so callers need not check that first.
int TfrmPersonList::rowCount() const
{
    return m_dmd->IBdtsList.isOpen() ? m_dmd->IBdtsList.recordCount() : 0;
}

// A null QVariant when there is no current person.
QVariant TfrmPersonList::currentValue(const QString &field) const
{
    return m_dmd->currentId() ? m_dmd->IBdtsList.value(field) : QVariant();
}

// The help topic is the base plus the open tab, e.g. base 100 on tab 0 gives 100.
int TfrmPersonList::helpTopic() const
{
    return m_helpBase + pgcListe->currentIndex();
}

// The minimum width is the width of min(maxLength, 40) letters 'N' plus 12 pixels, e.g. maxLength
// 60 measures 40. With upper set, each edit replaces the text by its upper-case copy and puts the
// cursor back where it was.
QLineEdit *entryEdit(int maxLength, const char *name, bool upper)
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    // Wide enough to show what it may hold (capital letters, 40 at most).
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(qMin(maxLength, 40), QLatin1Char('N'))) + 12);
    if (upper)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
            const int pos = e->cursorPosition();
            e->setText(core::UpperCopy(t));
            e->setCursorPosition(pos);
        });
    return e;
}

ui::MaskedDateEdit *birthDateEdit()
{
    auto *e = new ui::MaskedDateEdit;
    e->setObjectName(QStringLiteral("medNaissance"));
    return e;
}

// Both buttons are handed back through the reference parameters; the caller adds the returned
// layout to its form.
QHBoxLayout *sexChoice(QRadioButton *&rbtM, QRadioButton *&rbtF)
{
    rbtM = new QRadioButton(QStringLiteral("M"));
    rbtM->setObjectName(QStringLiteral("rbtM"));
    rbtF = new QRadioButton(QStringLiteral("F"));
    rbtF->setObjectName(QStringLiteral("rbtF"));
    auto *sexe = new QHBoxLayout;
    sexe->addWidget(rbtM);
    sexe->addWidget(rbtF);
    return sexe;
}

// The OK and Annuler buttons are handed back through the references, and their box becomes the
// form's last row.
void addOkCancelRow(QDialog *dialog, QFormLayout *form, QPushButton *&bbtOk, QPushButton *&bbtAnnuler)
{
    const ui::OkCancelButtons buttons = ui::makeOkCancel(dialog);
    bbtOk = buttons.ok;
    bbtAnnuler = buttons.cancel;
    form->addRow(buttons.box);
}

// The error is shown first; focus then goes to the refused field when the caller found one.
void showRefusal(const PersonRefusal &refusal, QWidget *field)
{
    ui::MessageService::showError(refusal.message);
    if (field)
        field->setFocus();
}

} // namespace tlm::people
