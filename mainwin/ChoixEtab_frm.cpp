/*
 * Offers a modal choice of establishment and lends two helpers to the establishment list window.
 * makeEtabGrid puts a read-only grid over the data module's establishment query. placeEtabQuery
 * moves that query onto the grid's selected row, so the fields read next belong to the chosen
 * establishment. The dialog opens the query if needed. OK or a double click runs choose, which
 * hands the code and id to the main window and then accepts.
 */
#include "mainwin/ChoixEtab_frm.h"
#include "platform/ui/DialogButtons.h"

#include "core/Main_dmd.h"
#include "mainwin/Main_frm.h"
#include "platform/db/FbTableModel.h"
#include "platform/ui/DataGrid.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tlm::mainwin {

using namespace tlm::core;

QTableView *makeEtabGrid(TdmdMain *dmd, QWidget *parent, db::FbTableModel **model)
{
    auto *m = new db::FbTableModel(&dmd->IBqryEtab, parent);
    m->addColumn(QStringLiteral("UAARNE"), QStringLiteral("UAARNE"));
    m->addColumn(QStringLiteral("UAADNP"), QStringLiteral("UAADNP"));
    m->addColumn(QStringLiteral("UAALDS"), QStringLiteral("UAALDS"));
    auto *grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("grdEtab"));
    grid->setModel(m);
    ui::styleGrid(grid);
    ui::keepColumnsFitted(grid);
    ui::readOnlyRows(grid);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // A negative row index, as from an empty query, leaves nothing selected.
    const int row = dmd->IBqryEtab.rowIndex();
    if (row >= 0)
        grid->selectRow(row);
    if (model)
        *model = m;
    return grid;
}

bool placeEtabQuery(TdmdMain *dmd, QTableView *grid)
{
    const QModelIndex current = grid->currentIndex();
    // A grid with no current index falls back to the query's own row. A row of -1, or one at or
    // past recordCount, returns false and leaves the query where it was.
    int row = current.isValid() ? current.row() : dmd->IBqryEtab.rowIndex();
    if (row < 0 || row >= dmd->IBqryEtab.recordCount())
        return false;
    dmd->IBqryEtab.setRowIndex(row);
    return true;
}

TfrmChoixEtab::TfrmChoixEtab(TdmdMain *dmd, TfrmMain *main) : QDialog(main), m_dmd(dmd), m_main(main)
{
    setObjectName(QStringLiteral("frmChoixEtab"));
    setWindowTitle(QStringLiteral("Choix de l'établissement"));
    resize(520, 320);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral(" Etablissement(s) installé(s) "), this);
    auto *gl = new QVBoxLayout(group);
    if (!m_dmd->IBqryEtab.isOpen())
        m_dmd->IBqryEtab.open();
    grdEtab = makeEtabGrid(m_dmd, group, &m_model);
    gl->addWidget(grdEtab);
    layout->addWidget(group);
    layout->addWidget(ui::makeOkCancel(this, [this] { choose(); }).box);
    connect(grdEtab, &QTableView::doubleClicked, this, &TfrmChoixEtab::choose);
}

void TfrmChoixEtab::choose()
{
    if (!placeEtabQuery(m_dmd, grdEtab))
        return;
    // Both values are read after placeEtabQuery, so they come from the selected row. An empty
    // selection returned earlier and keeps the dialog open.
    if (TfrmMain *main = m_main) {
        main->SetCurrentEtab(TrimRight(m_dmd->IBqryEtab.value(QStringLiteral("UAARNE")).toString()));
        main->setTag(m_dmd->IBqryEtab.value(QStringLiteral("UAAID")).toInt());
    }
    accept();
}

} // namespace tlm::mainwin
