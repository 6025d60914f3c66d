#pragma once
// The database login dialog of the main program: user name and password
// (bold), the database field hidden, a label above them.

#include <QDialog>

class QLabel;
class QLineEdit;

namespace tlm::core {

class TLoginDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TLoginDialog(QWidget *parent = nullptr);

    // "Informations utilisateur" (login), "Changement d'utilisateur" (user change).
    void setLabel(const QString &text);
    QString label() const;
    // Pre-fills the user name; with a name the focus goes to the password.
    void setUserName(const QString &name);
    QString userName() const;
    QString password() const;
    // Empties the password and puts the focus where the user types next.
    void prepare();

    QLineEdit *edtUserName = nullptr;
    QLineEdit *edtPassword = nullptr;
    QLineEdit *edtDatabase = nullptr; // hidden
    QLabel *lblDatabase = nullptr;
};

} // namespace tlm::core
