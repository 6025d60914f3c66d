/*
 * Builds the login dialog: a label, a hidden database field, bold user name and password fields in
 * a form, and OK/Cancel buttons. Callers set the label and the user name, call prepare before
 * showing the dialog, and read the user name and password back.
 */
#include "core/LoginDialog.h"
#include "platform/ui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tlm::core {

TLoginDialog::TLoginDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(QStringLiteral("Connexion TELMORA"));
    auto *layout = new QVBoxLayout(this);
    lblDatabase = new QLabel(QStringLiteral("Informations utilisateur"), this);
    lblDatabase->setObjectName(QStringLiteral("lblDatabase"));
    layout->addWidget(lblDatabase);

    auto *form = new QFormLayout;
    edtDatabase = new QLineEdit(this);
    edtDatabase->setObjectName(QStringLiteral("edtDatabase"));
    // The database field exists for callers but is never shown.
    edtDatabase->hide();
    edtUserName = new QLineEdit(this);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    // Both fields take a bold copy of the user name field's font.
    QFont bold = edtUserName->font();
    bold.setBold(true);
    edtUserName->setFont(bold);
    edtPassword->setFont(bold);
    form->addRow(QStringLiteral("&Nom d'utilisateur :"), edtUserName);
    form->addRow(QStringLiteral("Mot de &passe :"), edtPassword);
    layout->addLayout(form);

    const ui::OkCancelButtons buttons = ui::makeOkCancel(this);
    // OK is the default button, so Enter accepts the dialog.
    buttons.ok->setDefault(true);
    layout->addWidget(buttons.box);
}

void TLoginDialog::setLabel(const QString &text)
{
    lblDatabase->setText(text);
}
QString TLoginDialog::label() const
{
    return lblDatabase->text();
}
void TLoginDialog::setUserName(const QString &name)
{
    edtUserName->setText(name);
}
QString TLoginDialog::userName() const
{
    return edtUserName->text();
}
QString TLoginDialog::password() const
{
    return edtPassword->text();
}

void TLoginDialog::prepare()
{
    // A typed password never carries over from one showing to the next.
    edtPassword->clear();
    if (edtUserName->text().isEmpty())
        edtUserName->setFocus();
    else
        edtPassword->setFocus();
}

} // namespace tlm::core
