/*
 * A group box that lets a window pick either the default images folder of an application or
 * another folder. The other folder is either typed in an edit (saEdition) or picked through a
 * folder chooser and shown in a label (saSelection). The constructor builds the widgets of the
 * chosen kind and forces the other place in network mode. It then wires the radio button, the edit
 * and the chooser button to placeChanged, autreChanged and Parcourir. MettreAJour keeps the button
 * and edit enabled only while the other place is chosen and, for saSelection, only while an
 * application is selected.
 */
#include "tools/backup/UPanneauDossier.h"

#include "maintlib/UTools.h"
#include "tools/backup/UPanneau.h"
#include "tools/backup/USvgCommande.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace svg {

using namespace maint;

// m_application starts true for saEdition and false for saSelection, so a selection panel offers
// no other place until SetApplication(true).
TPanneauDossier::TPanneauDossier(const QString &title, TSaisie saisie, QWidget *parent)
    : QGroupBox(parent), m_application(saisie == saEdition)
{
    InitPanneau(this, title);
    rbDefaut = new QRadioButton("Emplacement par défaut", this);
    rbDefaut->setObjectName("rbDefaut");
    rbAutre = new QRadioButton("Autre emplacement :", this);
    rbAutre->setObjectName("rbAutre");
    auto *other = new QHBoxLayout;
    other->addWidget(rbAutre);
    if (saisie == saEdition) {
        edtDossier = new QLineEdit(this);
        edtDossier->setObjectName("edtDossier");
        btnChoix = new QPushButton("...", this);
        btnChoix->setObjectName("btnDossier");
        btnChoix->setFixedWidth(32);
        other->addWidget(edtDossier, 1);
        other->addWidget(btnChoix);
    } else {
        btnChoix = new QPushButton("Sélection d'un répertoire", this);
        btnChoix->setObjectName("btnSelection");
        other->addWidget(btnChoix);
        other->addStretch();
    }
    // The cast holds because InitPanneau installed a QVBoxLayout on this box.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->addWidget(rbDefaut);
    box->addLayout(other);
    if (saisie == saSelection) {
        lblDossier = new QLabel(this);
        lblDossier->setObjectName("lblDossier");
        box->addWidget(lblDossier);
    }

    // The mode is read once, here; a mode set later does not change a panel already built. The
    // choice is made before the signals are connected, so no placeChanged is emitted during
    // construction.
    if (Mode() == kModeReseau) {
        rbAutre->setChecked(true);
        rbDefaut->setEnabled(false);
    } else {
        rbDefaut->setChecked(true);
    }

    // Watching rbDefaut alone is enough: with two exclusive buttons it toggles on every change of
    // choice.
    connect(rbDefaut, &QRadioButton::toggled, this, [this] {
        MettreAJour();
        emit placeChanged();
    });
    if (edtDossier)
        connect(edtDossier, &QLineEdit::textChanged, this, &TPanneauDossier::autreChanged);
    connect(btnChoix, &QPushButton::clicked, this, &TPanneauDossier::Parcourir);
    MettreAJour();
}

QString TPanneauDossier::Autre() const
{
    // saEdition reads the edit on each call; saSelection returns what ChoisirAutre stored.
    return edtDossier ? TrimText(edtDossier->text()) : m_autre;
}

void TPanneauDossier::ChoisirAutre(const QString &folder)
{
    // setText already fires textChanged, which emits autreChanged, so no second emit is needed on
    // this path.
    if (edtDossier) {
        edtDossier->setText(folder);
        return;
    }
    m_autre = TrimText(folder);
    lblDossier->setText(m_autre);
    emit autreChanged();
}

QString TPanneauDossier::Dossier(const QString &code) const
{
    if (!rbDefaut->isChecked())
        return Autre();
    // Example: code "COMPTA" gives C:\WinData\Svg\COMPTA; an empty code gives "".
    return code.isEmpty() ? QString() : "C:\\WinData\\Svg\\" + code;
}

void TPanneauDossier::SetApplication(bool selected)
{
    m_application = selected;
    MettreAJour();
}

void TPanneauDossier::MettreAJour()
{
    // Only a selection panel ties rbAutre to whether an application is selected.
    if (!edtDossier)
        rbAutre->setEnabled(m_application);
    const bool other = m_application && rbAutre->isChecked();
    btnChoix->setEnabled(other);
    if (edtDossier)
        edtDossier->setEnabled(other);
}

void TPanneauDossier::Parcourir()
{
    // folder seeds the chooser with the current other folder and is then what ChoisirAutre
    // receives.
    QString folder = edtDossier ? edtDossier->text() : m_autre;
    // Finding the drives and shares may take a while.
    if (lblDossier)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool chosen = BrowseFolder("choisissez votre dossier", folder);
    // The cursor is restored whatever the chooser returned, and only on panels that set it.
    if (lblDossier)
        QApplication::restoreOverrideCursor();
    if (chosen)
        ChoisirAutre(folder);
}

} // namespace svg
