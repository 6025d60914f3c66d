#pragma once
// "Choix de l'établissement": the modal choice of the establishment at start.

#include <QDialog>

class QTableView;

namespace tlm::db {
class FbTableModel;
}

namespace tlm::core {

class TdmdMain;

class TfrmChoixEtab : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmChoixEtab(TdmdMain *dmd, QWidget *parent = nullptr);

    QTableView *grdEtab = nullptr;

private:
    void choose();
    TdmdMain *m_dmd;
    db::FbTableModel *m_model = nullptr;
};

// The grid over the establishment query shared by the choice and the list:
// columns UAARNE, UAADNP, UAALDS titled by their names, following the
// query's current row.
QTableView *makeEtabGrid(TdmdMain *dmd, QWidget *parent, db::FbTableModel **model);
// Places the establishment query on the row selected in the grid.
bool placeEtabQuery(TdmdMain *dmd, QTableView *grid);

} // namespace tlm::core
