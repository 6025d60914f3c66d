#pragma once
// "Login du nouvel utilisateur": prepares the login of a new health staff
// member. The logged user confirms their identity; the login and the stored
// form of its password are handed back to the staff entry, which saves them
// with the new member (cancelling that entry discards them).

#include <QDialog>

class QLabel;
class QLineEdit;

namespace tlm::core {

class TdmdMain;

class TfrmNouvLogin : public QDialog
{
    Q_OBJECT
public:
    TfrmNouvLogin(TdmdMain *dmd, const QString &userName, const QString &nom, const QString &prenom,
                  QWidget *parent = nullptr);

    // After acceptance: the new login and the hash of its password.
    QString login() const { return m_login; }
    QString passwordHash() const { return m_hash; }

    QLineEdit *edtLogin = nullptr;
    QLineEdit *edtMotDePasse = nullptr;
    QLineEdit *edtConfirmation = nullptr;
    QLabel *lblNom = nullptr;
    QLabel *lblPrenom = nullptr;

private:
    void onOk();
    bool confirmIdentity();
    TdmdMain *m_dmd;
    QString m_userName, m_login, m_hash;
};

} // namespace tlm::core
