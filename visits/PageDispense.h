#pragma once
// "Dispense(s)": the pupil's exemptions of his other visits, the entry panel
// and this visit's exemptions, written at once ("Enregistrer", "Supprimer")
// in the exemptions' transaction, committed with the visit at "Ok".

#include "visits/Passage_frm.h"

#include <memory>

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QTableView;

namespace tlm::db {
class FbTableModel;
}

namespace tlm::visits {

class TdmdPassagePages;

class TPageDispense : public TPassagePage
{
    Q_OBJECT
public:
    explicit TPageDispense(TfrmPassage *window);
    ~TPageDispense() override;
    void load() override;
    bool hasData() const override;
    int toolbarState() const override;
    bool handles(frame::TChildWindow::EditCommand c) const override;
    void run(frame::TChildWindow::EditCommand c) override;

    QTableView *grdHisto = nullptr, *grdDispenses = nullptr;
    QListWidget *lbxTypes = nullptr;
    ui::MaskedDateEdit *medDebut = nullptr, *medFin = nullptr;
    QComboBox *cbxAuteur = nullptr;
    QPlainTextEdit *memObservations = nullptr;
    QPushButton *bbtEnregistrer = nullptr, *bbtEffacer = nullptr;

    bool isEditing() const { return m_editing; }
    void Enregistrer();
    void Effacer();
    void Modifier();
    void Supprimer();
    void printForm();

private:
    TdmdPassagePages &data() const;
    void resetPanel();
    std::unique_ptr<db::FbTableModel> m_histoModel, m_model;
    bool m_editing = false;
};

} // namespace tlm::visits
