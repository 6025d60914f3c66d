/*
 * Declares the pupils list window, its entry dialog for hand-entered pupils and the establishment
 * sheet it opens. The window comes only from create, which opens its TdmdEleve first. The entry
 * dialog reads regimes, divisions and the current pupil from that same module.
 */
#pragma once
// "Liste des élèves" of one establishment and its entry dialog "Saisie élève".

#include "people/Eleve_dmd.h"
#include "people/PersonList_frm.h"

#include <QDialog>

class QButtonGroup;
class QPlainTextEdit;
class QRadioButton;
class QLineEdit;

namespace tlm::ui {
class MaskedDateEdit;
}

namespace tlm::people {

// Starts from defaults or from the current pupil, and closes with OK only on an entry that
// checkEntry accepts.
class TfrmSaisieEleve : public QDialog
{
    Q_OBJECT
public:
    TfrmSaisieEleve(TdmdEleve *dmd, bool adding, QWidget *parent = nullptr);

    QLineEdit *edtNom = nullptr, *edtPrenom = nullptr;
    ui::MaskedDateEdit *medNaissance = nullptr;
    QRadioButton *rbtM = nullptr, *rbtF = nullptr;
    QComboBox *cbxRegime = nullptr, *cbxDivision = nullptr;
    QPlainTextEdit *memDivers = nullptr;
    QPushButton *bbtOk = nullptr, *bbtAnnuler = nullptr;

    // The last accepted values; before that, the values the dialog started from.
    TdmdEleve::Entry entry() const { return m_entry; }
    void accept() override;

private:
    TdmdEleve *m_dmd;
    TdmdEleve::Entry m_entry;
};

// Read-only view of the F_ETO row that the given query is positioned on; it only emits
// helpRequested for help.
class TfrmFicheEtab : public QDialog
{
    Q_OBJECT
public:
    TfrmFicheEtab(db::FbQuery &eto, QWidget *parent = nullptr);

signals:
    void helpRequested(int topic);
};

class TfrmEleve : public TfrmPersonList
{
    Q_OBJECT
public:
    // Opens the data module (ETelmora on failure: the window is not made).
    static TfrmEleve *create(core::TdmdMain *main, const QString &etab, QWidget *parent = nullptr);
    ~TfrmEleve() override;

    TdmdEleve *dmdEleve() const { return m_eleve; }
    QCheckBox *chkQuitte = nullptr;
    QWidget *tabScolarite = nullptr, *tabResponsables = nullptr, *tabContacts = nullptr, *tabAdresse = nullptr,
            *tabInformations = nullptr;
    QLabel *lblScolarite = nullptr, *lblResponsables = nullptr, *lblContacts = nullptr, *lblAdresse = nullptr,
           *lblInformations = nullptr;
    QPushButton *bbtEtabPrec = nullptr, *bbtEtabAD = nullptr;

    void Ajouter() override;
    void Modifier() override;
    void Supprimer() override;

protected:
    void currentChanged() override;
    int toolbarStateForCurrent() const override;
    void activateToSeeAgain() override;

private:
    // Private, so windows are made only through create, which hands over an opened data module.
    TfrmEleve(TdmdEleve *dmd, QWidget *parent);
    void setTabShown(QWidget *tab, const QString &title, bool shown);
    void openFicheEtab(db::FbQuery &q);
    // The data module, a QObject child of this window once create has built it.
    TdmdEleve *m_eleve;
};

} // namespace tlm::people
