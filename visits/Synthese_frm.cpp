/*
 * Lists the period's visits in a grid bound to the synthesis query, with two date fields and a
 * refresh button, opening on today's date. Grid and query rows follow each other both ways: the
 * grid's current-row change moves the query, and the query's current-row signal moves the grid
 * through showCurrentRow(). Activating a cell, by double click, Enter/Return or OK, opens the
 * visit window from the date and time columns and the person list from the others, through the
 * host window.
 */
#include "visits/Synthese_frm.h"

#include "core/ETelmora.h"
#include "core/ProgramLog.h"
#include "frame/FrameHost.h"
#include "platform/base/Clock.h"
#include "platform/db/FbTableModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TwoDigitYear.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tlm::visits {

namespace {

// A blank field yields an invalid date and so the same error as unreadable text; the message
// quotes the text as shown.
QDate typedDate(const ui::MaskedDateEdit *field)
{
    const QDate d = field->isBlank() ? QDate() : field->date();
    if (!d.isValid())
        throw ETelmora(ui::notADateMessage(field->displayText()));
    return d;
}

} // namespace

TfrmSynthese::TfrmSynthese(core::TdmdMain *main, const QString &etab, QWidget *parent)
    : frame::TChildWindow(frame::ChildKind::Synthesis, parent), m_dmd(std::make_unique<TdmdSynthese>(main, etab))
{
    setObjectName(QStringLiteral("frmSynthese"));
    setWindowTitle(QStringLiteral("Synthèse journée(s)"));
    const QDate today = ui::Clock::today();
    // The query opens before the grid model is built over it; if it throws, the ETelmora leaves
    // the constructor and no window is made.
    m_dmd->open(today, today);

    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    auto *dates = new QHBoxLayout;
    medDu = new ui::MaskedDateEdit;
    medDu->setObjectName(QStringLiteral("medDu"));
    medAu = new ui::MaskedDateEdit;
    medAu->setObjectName(QStringLiteral("medAu"));
    // Each field starts on today, is wide enough for "00/00/0000" plus 12 pixels, and refreshes
    // when Return is pressed in it.
    for (auto [label, field] : {std::pair{"Passage(s) du", medDu}, {"au", medAu}}) {
        auto *l = new QLabel(QLatin1String(label));
        l->setBuddy(field);
        field->setDate(today);
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 12);
        connect(field, &QLineEdit::returnPressed, this, &TfrmSynthese::Rafraichir);
        dates->addWidget(l);
        dates->addWidget(field);
    }
    bbtRafraichir = new QPushButton(QStringLiteral("Rafraîchir"));
    bbtRafraichir->setObjectName(QStringLiteral("bbtRafraichir"));
    dates->addWidget(bbtRafraichir);
    dates->addStretch();
    v->addLayout(dates);

    grdSynthese = new QTableView;
    grdSynthese->setObjectName(QStringLiteral("grdSynthese"));
    ui::readOnlyRows(grdSynthese);
    grdSynthese->verticalHeader()->hide();
    m_model = std::make_unique<db::FbTableModel>(&m_dmd->IBqrySynth);
    m_model->addColumn(QStringLiteral("NOM"), QStringLiteral("Nom"), 25);
    m_model->addColumn(QStringLiteral("PRENOM"), QStringLiteral("Prénom"), 30);
    m_model->addColumn(QStringLiteral("CLASSE"), QStringLiteral("Classe"), 10);
    m_model->addColumn(QStringLiteral("PDA"), QStringLiteral("Date du passage"), 12);
    m_model->addColumn(QStringLiteral("PHA"), QStringLiteral("Heure d'arrivée"), 8);
    grdSynthese->setModel(m_model.get());
    ui::styleGrid(grdSynthese);
    grdSynthese->horizontalHeader()->setStretchLastSection(true);
    ui::keepColumnsFitted(grdSynthese);
    // The filter lets Enter and Return on the grid activate the current cell instead of the view's
    // own key handling.
    grdSynthese->installEventFilter(this);
    v->addWidget(grdSynthese);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bbtOk = new QPushButton(QStringLiteral("OK"));
    bbtOk->setObjectName(QStringLiteral("bbtOk"));
    bbtAide = new QPushButton(QStringLiteral("Aide"));
    bbtAide->setObjectName(QStringLiteral("bbtAide"));
    buttons->addWidget(bbtOk);
    buttons->addWidget(bbtAide);
    v->addLayout(buttons);
    setWidget(body);

    connect(bbtRafraichir, &QPushButton::clicked, this, &TfrmSynthese::Rafraichir);
    connect(bbtOk, &QPushButton::clicked, this, [this] {
        // With no current cell, column 0 (NOM) is used, which leads to the person list.
        activateColumn(grdSynthese->currentIndex().isValid() ? grdSynthese->currentIndex().column() : 0);
    });
    connect(bbtAide, &QPushButton::clicked, this, [this] { askHelp(144); });
    connect(grdSynthese, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { activateColumn(i.column()); });
    connect(grdSynthese->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                // The check stops a loop: moving the query emits currentRowChanged, whose handler
                // then finds the grid already on that row and returns.
                if (cur.isValid() && m_dmd->IBqrySynth.rowIndex() != cur.row())
                    m_dmd->IBqrySynth.setRowIndex(cur.row());
            });
    connect(&m_dmd->IBqrySynth, &db::FbQuery::currentRowChanged, this, [this] { showCurrentRow(); });

    resize(680, 462);
    move(0, 0);
    // Brings the grid onto the query's current row once, since the query was opened before the
    // signal was connected.
    showCurrentRow();
}

TfrmSynthese::~TfrmSynthese() = default;

void TfrmSynthese::showCurrentRow()
{
    const int row = m_dmd->IBqrySynth.rowIndex();
    // A negative index leaves the grid as it is; equal rows return early so the two current-row
    // handlers do not keep calling each other.
    if (row < 0 || grdSynthese->currentIndex().row() == row)
        return;
    // The current column is kept so that following the query does not move the user off their
    // column.
    const int col = grdSynthese->currentIndex().isValid() ? grdSynthese->currentIndex().column() : 0;
    grdSynthese->setCurrentIndex(m_model->index(row, col));
}

void TfrmSynthese::Rafraichir()
{
    try {
        // A blank or unreadable date throws before refresh runs, so the list stays as it was; both
        // kinds of error are shown, not passed on.
        m_dmd->refresh(typedDate(medDu), typedDate(medAu));
        showCurrentRow();
    } catch (const ETelmora &e) {
        core::showFailure(e);
    }
}

void TfrmSynthese::refreshData()
{
    // Null dates make refresh rerun the last stored period rather than what the fields show;
    // errors are not caught here and reach the caller.
    m_dmd->refresh();
    showCurrentRow();
}

int TfrmSynthese::rowCount() const
{
    return m_dmd->IBqrySynth.recordCount();
}

void TfrmSynthese::activateColumn(int column)
{
    // Nothing happens without a current visit or without a host window.
    const int pnum = m_dmd->currentVisit();
    if (!pnum || !host())
        return;
    const QString field = m_model->fieldOfColumn(column);
    const int person = m_dmd->currentPerson();
    const QChar kind = m_dmd->currentKind();
    // Example: activating "Date du passage" selects the person and opens the visit window in mode
    // 'M', "Heure d'arrivée" in mode 'A'; no existence check is made for these columns.
    if (field == QLatin1String("PDA") || field == QLatin1String("PHA")) {
        host()->setCurrentPerson(person, kind);
        host()->OpenVisitWindow(field == QLatin1String("PDA") ? QLatin1Char('M') : QLatin1Char('A'), pnum);
        return;
    }
    try {
        // A person who is gone is selected nowhere.
        if (!m_dmd->currentPersonExists())
            return;
    } catch (const ETelmora &e) {
        // A failed check is shown and ends the activation before the current person changes.
        core::showFailure(e);
        return;
    }
    // The person is made current before the list opens; if opening fails, that selection stays but
    // LocatePerson is skipped.
    host()->setCurrentPerson(person, kind);
    try {
        host()->OpenPersonList(kind);
    } catch (const ETelmora &e) {
        core::showFailure(e);
        return;
    }
    host()->LocatePerson(person);
}

void TfrmSynthese::activated()
{
    tellToolbarState(0);
}

bool TfrmSynthese::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grdSynthese && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and Enter are consumed so the view does not also act on them; other keys and
        // objects go to the base filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            activateColumn(grdSynthese->currentIndex().isValid() ? grdSynthese->currentIndex().column() : 0);
            return true;
        }
    }
    return frame::TChildWindow::eventFilter(watched, event);
}

} // namespace tlm::visits
