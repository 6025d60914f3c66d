#pragma once
// "Transfert de dossier": the nurse picks, among the other people of the
// establishment, the one whose records go to the person current in the list;
// and the menu command that runs it for the active pupils or staff list.

#include "people/Transfert_dmd.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tlm::db {
class FbTableModel;
}
namespace tlm::frame {
class TFrameRegistry;
}

namespace tlm::people {

class TfrmTransfert : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTransfert(TdmdTransfert *dmd, QWidget *parent = nullptr);
    ~TfrmTransfert() override;

    QLabel *lblTitre = nullptr, *lblNom = nullptr, *lblNaissance = nullptr, *lblDivision = nullptr,
           *lblExplication = nullptr;
    QTableView *grdCandidats = nullptr;
    QLineEdit *edtRechercher = nullptr;
    QPushButton *bbtOk = nullptr, *bbtAnnuler = nullptr;

    TdmdTransfert *dmd() const { return m_dmd; }
    // Asks the confirmation; closes with OK only on Yes.
    void accept() override;

private:
    void showCurrent();
    TdmdTransfert *m_dmd;
    std::unique_ptr<db::FbTableModel> m_model;
};

// Gives "&Transfert de dossier" its handler. The dialog runs through runner
// (tests answer it); by default it is shown modally.
void registerTransfer(frame::TFrameRegistry &frame);
using TransferRunner = std::function<int(TfrmTransfert &)>;
void setTransferRunner(TransferRunner runner);

// The refusal while a visit or medical window of one of the two people is open.
QString transferRefusalText();

} // namespace tlm::people
