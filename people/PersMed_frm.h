#pragma once
// "Liste des personnels de santé" (one for the program), its entry dialog
// "Saisie personnel médical" and the picker "Personnel médical".

#include "frame/ChildWindow.h"
#include "people/PersMed_dmd.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tlm::db {
class FbTableModel;
}

namespace tlm::people {

class TfrmSaisiePersMed : public QDialog
{
    Q_OBJECT
public:
    TfrmSaisiePersMed(TdmdPersMed *dmd, bool adding, QWidget *parent = nullptr);

    QLineEdit *edtNom = nullptr, *edtPrenom = nullptr, *edtAdresse = nullptr, *edtVille = nullptr, *edtCP = nullptr,
              *edtTel = nullptr;
    QComboBox *cbxProfession = nullptr;
    QLabel *lblProfil = nullptr;
    QPushButton *bbtLogin = nullptr, *bbtOk = nullptr, *bbtAnnuler = nullptr;

    TdmdPersMed::Entry entry() const { return m_entry; }
    QString login() const { return m_login; }
    QString passwordHash() const { return m_hash; }
    // Sets the prepared login (what "Login du nouvel utilisateur" returns).
    void setLogin(const QString &login, const QString &hash)
    {
        m_login = login;
        m_hash = hash;
    }
    // The main data module and the logged user, who creates the login (none
    // outside the frame: no login can be made).
    core::TdmdMain *mainModule = nullptr;
    QString userName;
    // Opens "Login du nouvel utilisateur" (replaced in tests).
    std::function<bool(TfrmSaisiePersMed &)> prepareLogin;
    void accept() override;

private:
    void professionChanged();
    TdmdPersMed *m_dmd;
    bool m_adding;
    TdmdPersMed::Entry m_entry;
    QString m_login, m_hash;
};

class TfrmPersMed : public frame::TChildWindow
{
    Q_OBJECT
public:
    static TfrmPersMed *create(core::TdmdMain *main, QWidget *parent = nullptr);
    ~TfrmPersMed() override;

    TdmdPersMed *dmd() const { return m_dmd; }
    QTabWidget *pgcListe = nullptr;
    QTableView *grdListe = nullptr;
    QLabel *lblInformations = nullptr;
    QPushButton *bbtFermer = nullptr, *bbtAide = nullptr, *bbtOk = nullptr;

    bool handles(EditCommand cmd) const override { return cmd != EditCommand::Imprimer; }
    void Ajouter() override;
    void Modifier() override;
    void Supprimer() override;
    int rowCount() const override;
    int helpTopic() const override { return 70; }
    // The logged user (refused deletion); the main window's by default.
    int userMifId() const;
    int userMifIdOverride = -1;
    std::function<int(TfrmSaisiePersMed &)> execDialog = [](TfrmSaisiePersMed &d) { return d.exec(); };
    // OK (shown to pick for a medical-information window): MIFID, name, profession.
    std::function<void(int, const QString &, const QString &)> onPicked;

protected:
    void activated() override;
    void closeEvent(QCloseEvent *e) override;

private:
    TfrmPersMed(TdmdPersMed *dmd, QWidget *parent);
    void afterChange();
    void showCurrent();
    void fromFrame(TfrmSaisiePersMed &dlg) const;
    TdmdPersMed *m_dmd;
    std::unique_ptr<db::FbTableModel> m_model;
};

// The modal picker "Personnel médical".
class TfrmChoixPersMed : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmChoixPersMed(TdmdPersMed *dmd, QWidget *parent = nullptr);
    ~TfrmChoixPersMed() override;
    QTableView *grdListe = nullptr;
    QPushButton *bbtOk = nullptr, *bbtAnnuler = nullptr;
    int chosenId() const { return m_dmd->currentId(); }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    TdmdPersMed *m_dmd;
    std::unique_ptr<db::FbTableModel> m_model;
};

} // namespace tlm::people
