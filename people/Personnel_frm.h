#pragma once
// "Liste des personnels" of one establishment and its entry dialog "Saisie personnel".

#include "people/PersonList_frm.h"
#include "people/Personnel_dmd.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QRadioButton;

namespace tlm::ui {
class MaskedDateEdit;
}

namespace tlm::people {

class TfrmSaisiePersonnel : public QDialog
{
    Q_OBJECT
public:
    using Check = std::function<std::optional<PersonRefusal>(const TdmdPersonnel::Entry &)>;
    // `check`: the data module's rules, applied on OK (the dialog stays
    // open on a refusal, its field focused).
    TfrmSaisiePersonnel(const TdmdPersonnel::Entry &entry, bool adding, QWidget *parent = nullptr, Check check = {});

    QLineEdit *edtNom = nullptr, *edtPrenom = nullptr, *edtPatronyme = nullptr, *edtTelephone = nullptr,
              *edtAdresse = nullptr, *edtCommune = nullptr, *edtCodePostal = nullptr, *edtResidence = nullptr;
    ui::MaskedDateEdit *medNaissance = nullptr;
    QRadioButton *rbtM = nullptr, *rbtF = nullptr;
    QCheckBox *chkExterieur = nullptr;
    QPushButton *bbtOk = nullptr, *bbtAnnuler = nullptr;

    TdmdPersonnel::Entry entry() const { return m_entry; }
    void accept() override;

    QWidget *fieldNamed(const QString &field) const;

private:
    TdmdPersonnel::Entry m_entry;
    Check m_check;
};

class TfrmPersonnel : public TfrmPersonList
{
    Q_OBJECT
public:
    static TfrmPersonnel *create(core::TdmdMain *main, const QString &etab, QWidget *parent = nullptr);
    ~TfrmPersonnel() override;

    TdmdPersonnel *dmdPersonnel() const { return m_pers; }
    QLabel *lblInformations = nullptr;
    QCheckBox *chkExterieur = nullptr;

    void Ajouter() override;
    void Modifier() override;
    void Supprimer() override;

protected:
    void currentChanged() override;

private:
    TfrmPersonnel(TdmdPersonnel *dmd, QWidget *parent);
    // The entry dialog of a new person or of the current one, checked by the module's rules.
    std::unique_ptr<TfrmSaisiePersonnel> entryDialog(bool adding);
    TdmdPersonnel *m_pers;
};

} // namespace tlm::people
