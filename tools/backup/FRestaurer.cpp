/*
 * Runs a restore in three steps: pick an application in the tree, pick the folder that holds its
 * backups, then pick an image from the list scanned there. Changing the application resets the
 * folder choice and rescans; changing the folder rescans; changing the image row updates the base
 * count and the Execute button. Executer then checks the source folder, the bases to restore and a
 * final confirmation before passing the image to the application's RestoreImage.
 */
#include "tools/backup/FRestaurer.h"

#include "platform/ui/MessageService.h"
#include "tools/backup/UPanneau.h"
#include "tools/backup/UPanneauDossier.h"
#include "tools/backup/FConfirmRestaure.h"
#include "tools/backup/FSelectBases.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace svg {

using namespace maint;
using tlm::ui::MessageService;

TFormRestaurer::TFormRestaurer(TDMSvg &svg, TListParamInstall &sets, const QString &filter, QWidget *parent)
    : QDialog(parent), tvApplis(new QTreeWidget(this)), m_arbre(tvApplis)
{
    QVBoxLayout *layout = FenetreArbre(this, "FormRestaurer", "Restauration d'une base de données",
                                       "Sélectionnez la base de données à restaurer :", tvApplis, 440, 140);

    pnlDossier = new TPanneauDossier(
        "Indiquez le répertoire où se trouve la sauvegarde à restaurer :", TPanneauDossier::saSelection, this);
    // The panel's widgets are aliased here so the rest of this window can reach them by these
    // names.
    rbDefaut = pnlDossier->rbDefaut;
    rbAutre = pnlDossier->rbAutre;
    btnSelection = pnlDossier->btnChoix;
    lblDossier = pnlDossier->lblDossier;
    layout->addWidget(pnlDossier);

    QGroupBox *p3 = Panneau("Sélectionnez une image de sauvegarde et lancez la restauration", this);
    lbxImages = new QListWidget(p3);
    lbxImages->setObjectName("lbxImages");
    lblNombre = new QLabel(p3);
    lblNombre->setObjectName("lblNombre");
    p3->layout()->addWidget(lbxImages);
    p3->layout()->addWidget(lblNombre);
    layout->addWidget(p3);

    PiedExecuterFermer(this, layout, bbtExecuter, bbtFermer, [this] { Executer(); });

    connect(tvApplis, &QTreeWidget::currentItemChanged, this, [this] { NodeChanged(); });
    connect(pnlDossier, &TPanneauDossier::placeChanged, this, [this] { RemplirImages(); });
    connect(pnlDossier, &TPanneauDossier::autreChanged, this, [this] {
        if (rbAutre->isChecked())
            RemplirImages();
    });
    connect(lbxImages, &QListWidget::currentRowChanged, this, [this] { MettreAJour(); });

    m_arbre.Fill(svg, sets, filter, TKindSet::Restauration);
    // Called once by hand so the folder panel and the image list match whatever node Fill left
    // current.
    NodeChanged();
}

TOrvandAppRestore *TFormRestaurer::Selected() const
{
    // Returns null both when nothing is selected and when the node is not a restorable
    // application.
    return dynamic_cast<TOrvandAppRestore *>(m_arbre.Selected());
}

const TOrvandAppInfo *TFormRestaurer::SelectedImage() const
{
    const TOrvandAppRestore *set = Selected();
    const int row = lbxImages->currentRow();
    // A current row can exist without a selected item, so both are checked; the row indexes Images
    // directly because the list is filled in the same order.
    if (!set || row < 0 || row >= set->Images.Count() || !lbxImages->currentItem() ||
        !lbxImages->currentItem()->isSelected())
        return nullptr;
    return set->Images[row];
}

QString TFormRestaurer::Dossier() const
{
    const TOrvandAppRestore *set = Selected();
    if (!set)
        return {};
    return pnlDossier->Dossier(set->Code);
}

void TFormRestaurer::ChoisirDossier(const QString &folder)
{
    pnlDossier->ChoisirAutre(folder);
}

void TFormRestaurer::NodeChanged()
{
    // Each application starts at the default place.
    const QSignalBlocker block(rbDefaut);
    // rbDefaut's signals are blocked while it is reset, and a disabled default radio keeps its
    // state; RemplirImages below does the single rescan.
    if (rbDefaut->isEnabled())
        rbDefaut->setChecked(true);
    pnlDossier->SetApplication(Selected());
    RemplirImages();
}

void TFormRestaurer::RemplirImages()
{
    lbxImages->clear();
    TOrvandAppRestore *set = Selected();
    // The previous scan's images are dropped before the new scan, so a missing folder or a failed
    // scan leaves the list empty.
    if (set)
        set->Images.Clear();
    const QString folder = Dossier();
    if (set && !IsBlank(folder)) {
        if (!DirectoryExists(folder)) {
            MessageService::showInformation(
                "Aucune image de sauvegarde n'est disponible pour\r\ncette application dans le répertoire par défaut.");
        } else {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            try {
                set->ScanImages(folder);
            } catch (const EOrvand &e) {
                // The wait cursor is restored before the message, and MettreAJour disables Execute
                // because nothing is selected.
                QApplication::restoreOverrideCursor();
                MessageService::showError(e.Message());
                MettreAJour();
                return;
            }
            QApplication::restoreOverrideCursor();
            if (set->Images.Count() == 0)
                MessageService::showError(
                    QString("Aucune image de sauvegarde valide n'a été trouvée sur '%1'").arg(folder));
            for (const TOrvandAppInfo *image : set->Images)
                lbxImages->addItem(QString("%1 - %2").arg(image->DateSvg.toString("dd/MM/yyyy hh:mm"), image->Comment));
        }
    }
    MettreAJour();
}

void TFormRestaurer::MettreAJour()
{
    const TOrvandAppInfo *image = SelectedImage();
    // Execute is enabled only while an image is both current and selected.
    lblNombre->setText(image ? "Nombre de bases à restaurer : " + QString::number(image->Bases.Count()) : QString());
    bbtExecuter->setEnabled(image);
}

void TFormRestaurer::BitBtnDetailClick()
{
    auto *image = const_cast<TOrvandAppInfo *>(SelectedImage());
    if (!image)
        return;
    TFormSelectBases form(image->Bases, this);
    form.exec();
    // The label then counts only the bases left ticked in the selection window.
    lblNombre->setText("Nombre de bases à restaurer : " + QString::number(image->Bases.TickedCount()));
}

void TFormRestaurer::Executer()
{
    TOrvandAppRestore *set = Selected();
    auto *image = const_cast<TOrvandAppInfo *>(SelectedImage());
    if (!set || !image)
        return;
    try {
        // Both paths are upper-cased and end with a backslash, so neither case nor a missing
        // trailing separator causes a false mismatch.
        QString from = IncludeBackslash(UpperCase(image->RepBase));
        const QString to = IncludeBackslash(UpperCase(set->CommonFolder()));
        // The sibling accounting application's images may come from the folder above "BDD\".
        if (set->Code.compare("KPR2002", Qt::CaseInsensitive) == 0 && from != to && from + "BDD\\" == to)
            from += "BDD\\";
        if (from != to &&
            !MessageService::askYesNo("Cette image de sauvegarde provient de bases de données installées dans le "
                                      "répertoire :\r\n" +
                                      from + "\r\n\r\n" + "Vous aller effectuer une restauration dans le répertoire :" +
                                      "\r\n" + to + "\r\n\r\n" + "Confirmez-vous cette opération ?"))
            return;
        // A single base is ticked without asking, and several open the selection window; when no
        // base is ticked, including an image with no bases, the check below abandons.
        if (image->Bases.Count() == 1)
            image->Bases.SetTicked(0, true);
        else if (image->Bases.Count() > 1)
            BitBtnDetailClick();
        if (image->Bases.TickedCount() == 0)
            return;
        // The last confirmation, whose default button is Non.
        TFormConfirmRestaure confirm(this);
        if (confirm.exec() != QDialog::Accepted)
            return;
        // The folder choice is recorded on the application before the restore, so RestoreImage
        // sees it.
        set->DefaultPlace = rbDefaut->isChecked();
        set->RestoreImage(2, image);
    } catch (const EOrvand &e) {
        MessageService::showError(e.Message());
    }
}

} // namespace svg
