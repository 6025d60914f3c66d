#pragma once
// "Accident": the accident that caused the visit, its type (one at most),
// lesions, circumstances, person involved, observations and declaration.
// The stored row goes at once when every entry is emptied; the rest is
// written at "Ok".

#include "visits/PassagePages_dmd.h"
#include "visits/Passage_frm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace tlm::visits {

class TdmdPassagePages;

class TPageAccident : public TPassagePage
{
    Q_OBJECT
public:
    explicit TPageAccident(TfrmPassage *window);
    void load() override;
    bool hasData() const override { return !isEmpty(); }
    int toolbarState() const override;
    bool canLeave() override;
    bool checkEntries() override;
    void writeAccident() override;
    bool handles(frame::TChildWindow::EditCommand c) const override;
    void run(frame::TChildWindow::EditCommand c) override;

    ui::MaskedDateEdit *medDate = nullptr, *medDCI = nullptr, *medDCF = nullptr, *medDPFS = nullptr, *medDFS = nullptr;
    ui::MaskedTimeEdit *medHeure = nullptr;
    QComboBox *cbxLieu = nullptr, *cbxSiege = nullptr, *cbxSituation = nullptr, *cbxNature = nullptr;
    QComboBox *cbxPrincipale = nullptr, *cbxSecondaire = nullptr;
    QLineEdit *edtNom = nullptr, *edtPrenoms = nullptr;
    QPlainTextEdit *memObservations = nullptr;
    QCheckBox *chkBenin = nullptr, *chkDeclare = nullptr;
    QListWidget *lbxType = nullptr;
    QGroupBox *grpCirconstances = nullptr, *grpDeclaration = nullptr;

    // The empty accident (date, time and situation do not count).
    bool isEmpty() const;
    AccidentKind kind() const { return m_kind; }
    int selectedType() const;
    void Supprimer();
    void printSheet();

private:
    TdmdPassagePages &data() const;
    void typeClicked(int row);
    void natureClicked(bool benin, bool checked);
    void applyBoxes(NatureBoxes boxes, bool showDates, bool clearDates);
    void mainCircumstanceChosen();
    void clearEntries();
    void edited();
    bool check();
    AccidentRow entries() const;

    int m_type = -1;
    AccidentKind m_kind = AccidentKind::None;
    bool m_loading = false;
    bool m_deleted = false;
};

} // namespace tlm::visits
