/*
 * Builds the backup window and runs a backup of the application selected in its tree. The
 * constructor stacks the tree panel, a folder panel in edit mode, a comment box and the
 * Exécuter/Fermer row, then fills the tree with backup sets. Every change of tree node, place or
 * typed folder reruns MettreAJour, which gates Exécuter. Executer copies the comment and the place
 * choice into the selected set and hands it the destination; an EOrvand from the backup is shown
 * as an error.
 */
#include "tools/backup/FSauvegarder.h"

#include "platform/ui/MessageService.h"
#include "tools/backup/UPanneau.h"
#include "tools/backup/UPanneauDossier.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace svg {

using namespace maint;
using tlm::ui::MessageService;

// tvApplis is declared before m_arbre, so it is already built when m_arbre keeps the pointer.
TFormSauvegarder::TFormSauvegarder(TDMSvg &svg, TListParamInstall &sets, const QString &filter, QWidget *parent)
    : QDialog(parent), tvApplis(new QTreeWidget(this)), m_arbre(tvApplis)
{
    QVBoxLayout *layout = FenetreArbre(this, "FormSauvegarder", "Sauvegarde des bases de données",
                                       "Sélectionner les bases de données à sauvegarder :", tvApplis, 420, 160);

    pnlDossier = new TPanneauDossier(
        "Définir le répertoire où placer les images de sauvegarde :", TPanneauDossier::saEdition, this);
    rbDefaut = pnlDossier->rbDefaut;
    rbAutre = pnlDossier->rbAutre;
    edtDossier = pnlDossier->edtDossier;
    btnDossier = pnlDossier->btnChoix;
    layout->addWidget(pnlDossier);

    QGroupBox *p3 = Panneau("Donnez une description à l'image de sauvegarde :", this);
    edtCommentaire = new QLineEdit(p3);
    edtCommentaire->setObjectName("edtCommentaire");
    p3->layout()->addWidget(edtCommentaire);
    layout->addWidget(p3);

    PiedExecuterFermer(this, layout, bbtExecuter, bbtFermer, [this] { Executer(); });

    connect(tvApplis, &QTreeWidget::currentItemChanged, this, [this] { MettreAJour(); });
    connect(pnlDossier, &TPanneauDossier::placeChanged, this, [this] { MettreAJour(); });
    connect(pnlDossier, &TPanneauDossier::autreChanged, this, [this] { MettreAJour(); });

    m_arbre.Fill(svg, sets, filter, TKindSet::Sauvegarde);
    MettreAJour();
}

// Example: "C:\Svg\base.gbk" has its last backslash at index 6, giving "base.gbk" and then "base".
// A name of four characters or fewer gives "". Only a backslash is looked for, so a path written
// with "/" raises.
QString TFormSauvegarder::NomSansExtension(const QString &path)
{
    const int slash = int(path.lastIndexOf('\\'));
    if (slash < 0)
        throw EOrvand("Chemin Non Valide !");
    const QString name = path.mid(slash + 1);
    return name.left(qMax(0, int(name.size()) - 4));
}

QString TFormSauvegarder::Destination() const
{
    const TOrvandApp *set = m_arbre.Selected();
    // With no module selected the code is empty, so the default place yields "" and only another
    // folder can come back.
    return pnlDossier->Dossier(set ? set->Code : QString());
}

void TFormSauvegarder::MettreAJour()
{
    // The default place is always acceptable here; another folder counts only when the edit is not
    // blank and that folder exists.
    const bool place = rbDefaut->isChecked() || (!IsBlank(edtDossier->text()) && DirectoryExists(edtDossier->text()));
    bbtExecuter->setEnabled(m_arbre.Selected() && place);
}

void TFormSauvegarder::Executer()
{
    // A group root, or no node, gives a null set. Because Executer is a public slot, the button
    // state is checked again here, not only through the button.
    auto *set = dynamic_cast<TOrvandAppBackup *>(m_arbre.Selected());
    if (!set || !bbtExecuter->isEnabled())
        return;
    set->Comment = edtCommentaire->text();
    set->DefaultPlace = rbDefaut->isChecked();
    // Only EOrvand is caught; any other exception leaves this slot.
    try {
        set->RunBackup(Destination());
    } catch (const EOrvand &e) {
        MessageService::showError(e.Message());
    }
}

} // namespace svg
