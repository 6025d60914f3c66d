/*
 * Asks how to remove an application that ships its own uninstall program: run that program,
 * labelled with the given description, or remove everything. Choose builds the dialog and, when
 * ShownHook is set, lets the hook act once the event loop runs. It then maps the outcome to
 * TChoixDesinst: Annuler when the dialog is rejected, otherwise the choice of the checked radio
 * button.
 */
#include "tools/uninstaller/FChoixDesinst.h"

#include "tools/uninstaller/UUnInstalleur.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace uninst {

TFormChoixDesinst::TFormChoixDesinst(const QString &description, QWidget *parent) : QDialog(parent)
{
    setObjectName("FormChoixDesinst");
    setWindowTitle("Choix du type de désinstallation");
    lblQuestion = new QLabel("Que souhaitez-vous faire :", this);
    lblQuestion->setObjectName("lblQuestion");
    rbProgramme = new QRadioButton(description, this);
    rbProgramme->setObjectName("rbProgramme");
    rbComplete = new QRadioButton("Supprimer complètement l'application", this);
    rbComplete->setObjectName("rbComplete");
    // The own program is preselected, so accepting without a change gives Programme.
    rbProgramme->setChecked(true);
    bbtOk = new QPushButton("OK", this);
    bbtOk->setObjectName("bbtOk");
    bbtOk->setDefault(true);
    bbtAnnuler = new QPushButton("Annuler", this);
    bbtAnnuler->setObjectName("bbtAnnuler");
    connect(bbtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtOk);
    buttons->addWidget(bbtAnnuler);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblQuestion);
    layout->addSpacing(6);
    layout->addWidget(rbProgramme);
    layout->addWidget(rbComplete);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    rbProgramme->setFocus();
}

TChoixDesinst TFormChoixDesinst::Choice() const
{
    // Radio buttons that share a parent are exclusive, so any state other than rbComplete checked
    // yields Programme.
    return rbComplete->isChecked() ? TChoixDesinst::Complete : TChoixDesinst::Programme;
}

std::function<void(TFormChoixDesinst *)> &TFormChoixDesinst::ShownHook()
{
    static std::function<void(TFormChoixDesinst *)> hook;
    return hook;
}

TChoixDesinst TFormChoixDesinst::Choose(const QString &description, QWidget *parent)
{
    TFormChoixDesinst form(description, parent);
    if (ShownHook())
        QTimer::singleShot(0, &form, [&form] { ShownHook()(&form); });
    // Annuler, closing the window or Escape all reject, which gives Annuler whatever radio button
    // is checked.
    if (form.exec() != QDialog::Accepted)
        return TChoixDesinst::Annuler;
    return form.Choice();
}

} // namespace uninst
