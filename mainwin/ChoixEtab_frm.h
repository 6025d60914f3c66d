#pragma once
// "Choix de l'établissement": the modal choice of the establishment at start.

#include <QDialog>

class QTableView;

namespace tlm::db {
class FbTableModel;
}

namespace tlm::core {
class TdmdMain;
}

namespace tlm::mainwin {

using core::TdmdMain;
class TfrmMain;

class TfrmChoixEtab : public QDialog
{
    Q_OBJECT
public:
    // OK: the chosen row becomes the main window's current establishment.
    TfrmChoixEtab(TdmdMain *dmd, TfrmMain *main);

    QTableView *grdEtab = nullptr;

private:
    void choose();
    TdmdMain *m_dmd;
    TfrmMain *m_main;
    db::FbTableModel *m_model = nullptr;
};

// The grid over the establishment query shared by the choice and the list:
// columns UAARNE, UAADNP, UAALDS titled by their names, following the
// query's current row.
QTableView *makeEtabGrid(TdmdMain *dmd, QWidget *parent, db::FbTableModel **model);
// Places the establishment query on the row selected in the grid.
bool placeEtabQuery(TdmdMain *dmd, QTableView *grid);

} // namespace tlm::mainwin
