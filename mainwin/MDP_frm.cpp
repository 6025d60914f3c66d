/*
 * Lets the logged user change their own password through three masked fields. The password data
 * module is opened when the dialog is built and closed in the destructor, so it stays open only
 * while the dialog exists. OK passes the user name and the three texts to changePassword. Any
 * result other than Ok shows that result's message, then the dialog accepts, rejects or puts focus
 * on the field at fault.
 */
#include "mainwin/MDP_frm.h"
#include "platform/ui/DialogButtons.h"

#include "core/ETelmora.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tlm::mainwin {

using namespace tlm::core;

using tlm::ui::MessageService;

TfrmMDP::TfrmMDP(TdmdMDP *dmd, const QString &userName, QWidget *parent)
    : QDialog(parent), m_dmd(dmd), m_userName(userName)
{
    setObjectName(QStringLiteral("frmMDP"));
    setWindowTitle(QStringLiteral("Changement du mot de passe pour '") + userName + QLatin1Char('\''));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto field = [this, form](const char *name, const QString &label) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        form->addRow(label, e);
        return e;
    };
    edtActuel = field("edtActuel", QStringLiteral("Mot de passe actuel"));
    edtNouveau = field("edtNouveau", QStringLiteral("Nouveau mot de passe"));
    edtConfirmation = field("edtConfirmation", QStringLiteral("Nouveau mot de passe (confirmation)"));
    layout->addLayout(form);
    const ui::OkCancelButtons buttons = ui::makeOkCancel(this, [this] { onOk(); });
    buttons.ok->setDefault(true);
    layout->addWidget(buttons.box);
    m_dmd->Open();
}

TfrmMDP::~TfrmMDP()
{
    m_dmd->Close();
}

void TfrmMDP::onOk()
{
    using R = TdmdMDP::Result;
    // For example, a confirmation that differs from the new password gives ConfirmMismatch. Its
    // message is shown, focus returns to the confirmation field and the dialog stays open.
    const R r = m_dmd->changePassword(m_userName, edtActuel->text(), edtNouveau->text(), edtConfirmation->text());
    if (r != R::Ok)
        MessageService::showError(TdmdMDP::message(r));
    switch (r) {
    case R::Ok:
        accept();
        break;
    case R::LoginIncorrect:
        reject();
        break;
    case R::CurrentWrong:
        edtActuel->setFocus();
        break;
    case R::ConfirmMismatch:
        edtConfirmation->setFocus();
        break;
    case R::NewBlank:
        edtNouveau->setFocus();
        break;
    }
}

} // namespace tlm::mainwin
