/*
 * Builds the dialog's OK and Annuler buttons in a QDialogButtonBox and wires them to reject and
 * either accept or a caller action.
 */
#include "platform/ui/DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace tlm::ui {

OkCancelButtons makeOkCancel(QDialog *dialog, std::function<void()> onOk)
{
    OkCancelButtons b;
    b.box = new QDialogButtonBox(dialog);
    b.ok = b.box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    b.ok->setObjectName(QStringLiteral("bbtOk"));
    b.cancel = b.box->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    b.cancel->setObjectName(QStringLiteral("bbtAnnuler"));
    QObject::connect(b.box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // With onOk given, the dialog is not accepted automatically, so onOk must call accept() itself
    // when the input is good.
    if (onOk)
        QObject::connect(b.box, &QDialogButtonBox::accepted, dialog, std::move(onOk));
    else
        QObject::connect(b.box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    return b;
}

} // namespace tlm::ui
