/*
 * Lets the user pick one drive from a combo box in a modal dialog, and wraps that dialog in a
 * function that lists the drives of the requested kind first and asks only when there is a real
 * choice. OK follows whether a line of the box is current.
 */
#include "maintlib/FSelectUnite.h"

#include "maintlib/UParamInstall.h"
#include "maintlib/UTools.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace maint {

TFormSelectUnite::TFormSelectUnite(int unitKind, const QString &message, const QStringList &drives,
                                   const QString &preselect, QWidget *parent)
    : QDialog(parent)
{
    setObjectName("FormSelectUnite");
    // Any kind other than ukLocal gets the network title.
    setWindowTitle(unitKind == ukLocal ? "Sélection d'un disque local" : "Sélection d'une unité réseau");
    lblMessage = new QLabel(message, this);
    lblMessage->setObjectName("lblMessage");
    lblMessage->setWordWrap(true);
    cbxUnite = new QComboBox(this);
    cbxUnite->setObjectName("cbxUnite");
    cbxUnite->addItems(drives);
    // The preselection is upper-cased before an exact match, so it finds only entries written in
    // capitals; when it is not found indexOf gives -1 and the box opens with nothing chosen and OK
    // disabled.
    cbxUnite->setCurrentIndex(int(drives.indexOf(preselect.toUpper())));
    bbtOk = new QPushButton("OK", this);
    bbtOk->setObjectName("bbtOk");
    bbtOk->setDefault(true);
    bbtAnnuler = new QPushButton("Annuler", this);
    bbtAnnuler->setObjectName("bbtAnnuler");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtOk);
    buttons->addWidget(bbtAnnuler);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addWidget(cbxUnite);
    layout->addLayout(buttons);
    setMinimumWidth(400);
    connect(cbxUnite, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
    connect(bbtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    UpdateOk();
}

void TFormSelectUnite::UpdateOk()
{
    bbtOk->setEnabled(cbxUnite->currentIndex() >= 0);
}

QString TFormSelectUnite::Drive() const
{
    // Returns an empty string rather than the box's text when nothing is chosen.
    return cbxUnite->currentIndex() >= 0 ? cbxUnite->currentText() : QString();
}

QString SelectUnite(int unitKind, const QString &message, const QString &server, const QString &preselect,
                    QWidget *parent)
{
    // ukLocal asks ListDrives for fixed disks; every other kind asks for remote units of the given
    // server.
    const QStringList drives = ListDrives(unitKind == ukLocal ? DRIVE_FIXED : DRIVE_REMOTE, server);
    if (drives.isEmpty())
        return {};
    // A single drive is returned without the dialog, so the caller cannot tell it from a user's
    // choice, and the preselection plays no part.
    if (drives.size() == 1)
        return drives.first();
    TFormSelectUnite form(unitKind, message, drives, preselect, parent);
    if (form.exec() != QDialog::Accepted)
        return {};
    return form.Drive();
}

} // namespace maint
