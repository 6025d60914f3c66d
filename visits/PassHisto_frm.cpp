/*
 * Child window showing one person's visit history in two grids over the same visit query: a visit
 * grid with summary columns, and a confidential-text grid shown through the check box. The query
 * and both grids keep one current row. A grid's row change moves the query, and the query's row
 * change moves both grids through showCurrentRow. Double-click, OK or Modifier open the current
 * visit in the host's visit window with the code of the chosen column, and Imprimer prints the
 * current visit. The constructor opens the data module, so a read failure throws out of it;
 * closeEvent closes it.
 */
#include "visits/PassHisto_frm.h"

#include "core/ETelmora.h"
#include "core/ProgramLog.h"
#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "platform/db/FbTableModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageService.h"
#include "reports/ImpHisto_frm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tlm::visits {

namespace {

// One grid column: the query field it shows, its title, the width passed to the model, and the
// code that opens the visit window when that column is chosen.
struct ColumnSpec
{
    const char *field;
    const char *title;
    int width;
    char code; // opening code of the visit window
};

// openingCode looks codes up here by field name, so a field missing from this table opens nothing.
const ColumnSpec kVisitColumns[] = {{"PDA", "Date", 8, 'M'},
                                    {"PHA", "Arrivée", 4, 'A'},
                                    {"DEPART", "Départ", 4, 'D'},
                                    {"NATURE", "Nature", 14, 'T'},
                                    {"ORIENTATION", "Orientation", 18, 'O'},
                                    {"AREVOIR", "A revoir", 2, 'R'},
                                    {"DISPENSE", "Dispense", 2, 'I'},
                                    {"DEPISTAGE", "Dépistage", 5, 'E'},
                                    {"AVIS", "Avis", 2, 'V'}};
// These fields are searched only when the confidential grid is the one in use.
const ColumnSpec kConfidColumns[] = {
    {"PSY", "Symptômes", 25, 'Y'}, {"PSD", "Soins donnés", 25, 'S'}, {"POBS", "Observations", 25, 'B'}};
// Columns a staff member's history does not show.
const char *const kPupilOnly[] = {"DISPENSE", "DEPISTAGE", "AVIS"};

// The visit rows, those of a "Passage erroné" in red.
class HistoModel : public db::FbTableModel
{
public:
    // The model reads the data module's visit query. The pointer is kept so the model can ask
    // which rows are erroneous.
    HistoModel(TdmdPassHisto *dmd) : db::FbTableModel(&dmd->IBqryPassag), m_dmd(dmd) {}
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the text colour changes; every other role comes from the base model.
        if (role == Qt::ForegroundRole && index.isValid() && m_dmd->isErroneous(index.row()))
            return QColor(Qt::red);
        return db::FbTableModel::data(index, role);
    }

private:
    TdmdPassHisto *m_dmd;
};

QTableView *makeGrid(const QString &name)
{
    auto *g = new QTableView;
    g->setObjectName(name);
    ui::readOnlyRows(g);
    g->verticalHeader()->hide();
    ui::styleGrid(g);
    // Narrow columns to start with: each is then fitted to its title and data.
    g->horizontalHeader()->setDefaultSectionSize(30);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Columns are added in array order, so the arrays fix the column order of the grids.
void addColumns(db::FbTableModel &model, const ColumnSpec *begin, const ColumnSpec *end)
{
    for (const ColumnSpec *c = begin; c != end; ++c)
        model.addColumn(QLatin1String(c->field), QString::fromUtf8(c->title), c->width);
}

} // namespace

QChar TfrmPassHisto::openingCode(const QString &field, bool confidential)
{
    if (confidential) {
        for (const ColumnSpec &c : kConfidColumns)
            if (field == QLatin1String(c.field))
                return QLatin1Char(c.code);
    } else {
        for (const ColumnSpec &c : kVisitColumns)
            if (field == QLatin1String(c.field))
                return QLatin1Char(c.code);
    }
    // A default QChar is null, which openVisit treats as nothing to open.
    return {};
}

TfrmPassHisto::TfrmPassHisto(core::TdmdMain *main, int personId, QChar kind, QWidget *parent)
    : frame::TChildWindow(frame::ChildKind::History, parent),
      m_dmd(std::make_unique<TdmdPassHisto>(main, personId, kind)), m_main(main)
{
    setObjectName(QStringLiteral("frmPassHisto"));
    setPersonId(personId);
    // The data module is opened before the title is built, because personName reads the person
    // query. An ETelmora from open() leaves the constructor, and m_dmd is freed by its unique_ptr.
    m_dmd->open();
    setWindowTitle(m_dmd->personName() + QStringLiteral(" - Historique des passages"));

    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    grdPassag = makeGrid(QStringLiteral("grdPassag"));
    // Both models wrap the same query, so the two grids list the same rows in the same order and
    // can share the current row.
    m_visits = std::make_unique<HistoModel>(m_dmd.get());
    addColumns(*m_visits, std::begin(kVisitColumns), std::end(kVisitColumns));
    // For a staff member, the three pupil-only summary columns are hidden.
    if (!m_dmd->isPupil())
        for (const char *f : kPupilOnly)
            m_visits->setColumnVisible(QLatin1String(f), false);
    grdPassag->setModel(m_visits.get());
    ui::keepColumnsFitted(grdPassag);
    v->addWidget(grdPassag, 3);

    chkConfid = new QCheckBox(QStringLiteral("Informations confidentielles"));
    chkConfid->setObjectName(QStringLiteral("chkConfid"));
    v->addWidget(chkConfid);
    grdConfid = makeGrid(QStringLiteral("grdConfid"));
    m_confid = std::make_unique<db::FbTableModel>(&m_dmd->IBqryPassag);
    addColumns(*m_confid, std::begin(kConfidColumns), std::end(kConfidColumns));
    grdConfid->setModel(m_confid.get());
    ui::keepColumnsFitted(grdConfid);
    // The confidential grid starts hidden while the check box starts unchecked, so the two agree.
    grdConfid->hide();
    v->addWidget(grdConfid, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bbtOk = new QPushButton(QStringLiteral("OK"));
    bbtOk->setObjectName(QStringLiteral("bbtOk"));
    bbtAide = new QPushButton(QStringLiteral("Aide"));
    bbtAide->setObjectName(QStringLiteral("bbtAide"));
    // The buttons leave the focus on the grid in use: "OK" opens its column.
    bbtOk->setFocusPolicy(Qt::NoFocus);
    bbtAide->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(bbtOk);
    buttons->addWidget(bbtAide);
    v->addLayout(buttons);
    setWidget(body);

    // If the confidential grid is hidden while it was the last one used, OK falls back to the
    // visit grid.
    connect(chkConfid, &QCheckBox::toggled, this, [this](bool on) {
        grdConfid->setVisible(on);
        if (!on && m_lastGrid == grdConfid)
            m_lastGrid = grdPassag;
    });
    // Each grid reports focus through eventFilter, so gridInUse knows which grid OK acts on.
    for (QTableView *g : {grdPassag, grdConfid}) {
        g->installEventFilter(this);
        connect(g, &QTableView::doubleClicked, this, [this, g](const QModelIndex &i) { openVisit(g, i.column()); });
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
            // The row test ends the round trip: moving the query emits currentRowChanged, which
            // calls showCurrentRow, and that skips any grid already on the row.
            if (cur.isValid() && m_dmd->IBqryPassag.rowIndex() != cur.row())
                m_dmd->IBqryPassag.setRowIndex(cur.row());
        });
    }
    connect(&m_dmd->IBqryPassag, &db::FbQuery::currentRowChanged, this, [this] { showCurrentRow(); });
    connect(bbtOk, &QPushButton::clicked, this, &TfrmPassHisto::Ok);
    connect(bbtAide, &QPushButton::clicked, this, [this] { askHelp(80); });
    // The visit grid is the target of OK until either grid gains focus.
    m_lastGrid = grdPassag;

    resize(776, 462);
    move(0, 0);
    // Puts both grids on the row that open() left current, which is the last visit.
    showCurrentRow();
    grdPassag->setFocus();
}

TfrmPassHisto::~TfrmPassHisto() = default;

void TfrmPassHisto::showCurrentRow()
{
    const int row = m_dmd->IBqryPassag.rowIndex();
    for (QTableView *g : {grdPassag, grdConfid}) {
        // A negative row means no current record. A grid already on the row is left alone, which
        // also keeps the grids' own row handlers from firing again.
        if (row < 0 || g->currentIndex().row() == row)
            continue;
        // The grid keeps its column, or takes column 0 when it has none. For example, a grid on
        // row 4 column 2 moves to row 5 column 2 when the query moves to row 5.
        const int col = g->currentIndex().isValid() ? g->currentIndex().column() : 0;
        g->setCurrentIndex(g->model()->index(row, col));
        g->scrollTo(g->currentIndex());
    }
}

QTableView *TfrmPassHisto::gridInUse() const
{
    // The confidential grid counts only while it is shown and has focus or was focused last;
    // otherwise the visit grid is used.
    if (grdConfid->isVisible() && (grdConfid->hasFocus() || m_lastGrid == grdConfid))
        return grdConfid;
    return grdPassag;
}

bool TfrmPassHisto::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus entering either grid is recorded, and every event still goes on to the base
    // filter.
    if (event->type() == QEvent::FocusIn && (watched == grdPassag || watched == grdConfid))
        m_lastGrid = static_cast<QTableView *>(watched);
    return frame::TChildWindow::eventFilter(watched, event);
}

void TfrmPassHisto::openVisit(QTableView *grid, int column)
{
    // The visit comes from the query's current row, not from the clicked cell. The two match
    // through the row synchronisation set up in the constructor.
    const int pnum = m_dmd->currentVisit();
    if (!pnum)
        return;
    auto *model = static_cast<db::FbTableModel *>(grid->model());
    // The code depends on the grid, because the same column index holds different fields in each
    // grid.
    const QChar code = openingCode(model->fieldOfColumn(column), grid == grdConfid);
    // Nothing opens when the column has no code or there is no host frame.
    if (code.isNull() || !host())
        return;
    // The visit window opens for the frame's current person.
    host()->setCurrentPerson(m_dmd->personId(), m_dmd->personKind());
    host()->OpenVisitWindow(code, pnum);
}

void TfrmPassHisto::Ok()
{
    QTableView *g = gridInUse();
    // Without a current cell, column 0 is used; in the visit grid that is the date, code 'M'.
    openVisit(g, g->currentIndex().isValid() ? g->currentIndex().column() : 0);
}

int TfrmPassHisto::toolbarState() const
{
    return m_dmd->IBqryPassag.isEmpty() ? 0 : 5;
}

bool TfrmPassHisto::handles(EditCommand c) const
{
    // Modify and print are offered only while the history holds a visit.
    return (c == EditCommand::Modifier || c == EditCommand::Imprimer) && toolbarState() == 5;
}

void TfrmPassHisto::Modifier()
{
    Ok();
}

void TfrmPassHisto::Imprimer()
{
    const int pnum = m_dmd->currentVisit();
    if (!pnum)
        return;
    frame::TWorkContext *ctx = context();
    // Printing needs an establishment in the work context; a blank one stops with a message.
    if (!ctx || ctx->CurrentEtab().trimmed().isEmpty()) {
        ui::MessageService::showError(QStringLiteral("Veuillez sélectionner un établissement"));
        return;
    }
    try {
        // The print dialog is modal and lives on the stack, and its help requests are forwarded as
        // this window's own.
        reports::TfrmImpHisto frm(m_main, pnum, &ctx->ReportPrinter(), host() ? host()->dialogParent() : this);
        connect(&frm, &reports::TfrmImpBase::helpRequested, this, [this](int topic) { askHelp(topic); });
        frm.exec();
    } catch (const ETelmora &e) {
        core::showFailure(e);
    }
}

int TfrmPassHisto::rowCount() const
{
    return m_dmd->IBqryPassag.recordCount();
}

void TfrmPassHisto::refreshData()
{
    // refresh keeps the visit that was current, then the grids are moved onto it.
    m_dmd->refresh();
    showCurrentRow();
    // Only the active child updates the shared toolbar.
    if (isActiveChild())
        tellToolbarState(toolbarState());
}

void TfrmPassHisto::locatePerson(int id)
{
    // Only a change to this window's own person reloads it.
    if (id == m_dmd->personId())
        refreshData();
}

void TfrmPassHisto::activated()
{
    // Activating the window makes its person the host frame's current person.
    if (host())
        host()->setCurrentPerson(m_dmd->personId(), m_dmd->personKind());
    tellToolbarState(toolbarState());
}

void TfrmPassHisto::closeEvent(QCloseEvent *e)
{
    // The toolbar is cleared before the queries close, and then the base class handles the event.
    tellToolbarState(0);
    m_dmd->closeAll();
    frame::TChildWindow::closeEvent(e);
}

} // namespace tlm::visits
