/*
 * Builds the dialog that prepares a login for a new health staff member. The name labels show the
 * given surname and first name, and there are three input fields. onOk runs its checks in a fixed
 * order: login present, password present, confirmation equal, login not already taken. Then the
 * logged user must re-enter their own credentials, and only after that are m_login and m_hash
 * filled and the dialog accepted. The caller reads login() and passwordHash() only after
 * acceptance; on cancel both stay empty.
 */
#include "core/NouvLogin_frm.h"
#include "platform/ui/DialogButtons.h"

#include "core/LoginDialog.h"
#include "core/MDP_dmd.h"
#include "core/Main_dmd.h"
#include "core/PasswordCodec.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tlm::core {

using tlm::ui::MessageService;

TfrmNouvLogin::TfrmNouvLogin(TdmdMain *dmd, const QString &userName, const QString &nom, const QString &prenom,
                             QWidget *parent)
    : QDialog(parent), m_dmd(dmd), m_userName(userName)
{
    setObjectName(QStringLiteral("frmNouvLogin"));
    setWindowTitle(QStringLiteral("Login du nouvel utilisateur"));
    auto *layout = new QVBoxLayout(this);
    auto *names = new QFormLayout;
    lblNom = new QLabel(nom, this);
    lblNom->setObjectName(QStringLiteral("lblNom"));
    lblPrenom = new QLabel(prenom, this);
    lblPrenom->setObjectName(QStringLiteral("lblPrenom"));
    QFont bold = lblNom->font();
    bold.setBold(true);
    lblNom->setFont(bold);
    lblPrenom->setFont(bold);
    names->addRow(QStringLiteral("Nom"), lblNom);
    names->addRow(QStringLiteral("Prénom"), lblPrenom);
    layout->addLayout(names);
    auto *group = new QGroupBox(QStringLiteral(" Nouvel utilisateur "), this);
    auto *form = new QFormLayout(group);
    // Every field built here is capped at 10 characters, and the secret ones are masked.
    auto field = [this, form](const char *name, const QString &label, bool secret) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(10);
        if (secret)
            e->setEchoMode(QLineEdit::Password);
        form->addRow(label, e);
        return e;
    };
    edtLogin = field("edtLogin", QStringLiteral("Utilisateur"), false);
    edtMotDePasse = field("edtMotDePasse", QStringLiteral("Mot de passe"), true);
    edtConfirmation = field("edtConfirmation", QStringLiteral("Mot de passe (confirmation)"), true);
    layout->addWidget(group);
    // OK is routed to onOk, so the dialog closes as accepted only through the accept() at the end
    // of onOk.
    layout->addWidget(ui::makeOkCancel(this, [this] { onOk(); }).box);
}

void TfrmNouvLogin::onOk()
{
    // Trailing blanks are removed, so "dupont  " is stored as "dupont" and a login of only blanks
    // becomes empty and is refused.
    const QString login = TrimRight(edtLogin->text());
    if (login.isEmpty()) {
        MessageService::showError(QStringLiteral("Vous devez entrer un login"));
        edtLogin->setFocus();
        return;
    }
    if (IsBlank(edtMotDePasse->text())) {
        MessageService::showError(QStringLiteral("Vous devez entrer un mot de passe"));
        edtMotDePasse->setFocus();
        return;
    }
    // The raw texts are compared, trailing blanks included, so "abc " against "abc" is refused
    // here even though the hash ignores trailing blanks.
    if (edtMotDePasse->text() != edtConfirmation->text()) {
        MessageService::showError(QStringLiteral("Erreur lors de la confirmation du mot de passe"));
        edtConfirmation->setFocus();
        return;
    }
    {
        // The TdmdMDP lives only in this block, so it is destroyed before the identity dialog
        // opens.
        TdmdMDP mdp(m_dmd);
        if (mdp.loginExists(login)) {
            MessageService::showError(QStringLiteral("Login déjà existant"));
            edtLogin->setFocus();
            return;
        }
    }
    // When the logged user cancels, the dialog stays open and nothing is stored.
    if (!confirmIdentity())
        return;
    m_login = login;
    // The hash is built from the trimmed text; PasswordCodec::hash strips trailing blanks again on
    // its own.
    m_hash = PasswordCodec::hash(TrimRight(edtMotDePasse->text()));
    accept();
}

bool TfrmNouvLogin::confirmIdentity()
{
    TLoginDialog dlg(this);
    dlg.setLabel(QStringLiteral("Informations utilisateur"));
    dlg.setUserName(m_userName);
    // Reopens the login dialog, prepared again each time, after every failed attempt. It ends only
    // on a match or when the user cancels.
    for (;;) {
        dlg.prepare();
        if (dlg.exec() != QDialog::Accepted)
            return false;
        // The optional converts to true for any matching row, even when its MIFID is 0, so this
        // tests only that the credentials match a user.
        if (m_dmd->checkLogin(dlg.userName(), dlg.password()))
            return true;
        MessageService::showError(QStringLiteral("Echec de la connexion"));
    }
}

} // namespace tlm::core
