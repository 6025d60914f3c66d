// The restore window: the application, the folder of its images, the image
// to restore and, for an image of several databases, which ones.
#pragma once

#include "tools/backup/UArbreAppli.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace svg {

class TPanneauDossier;

class TFormRestaurer : public QDialog
{
    Q_OBJECT
public:
    TFormRestaurer(maint::TDMSvg &svg, maint::TListParamInstall &sets, const QString &filter,
                   QWidget *parent = nullptr);

    // The folder the images are read from ("" when none).
    QString Dossier() const;
    // Another folder, as the folder chooser gives it.
    void ChoisirDossier(const QString &folder);

    QTreeWidget *tvApplis;
    TPanneauDossier *pnlDossier;
    QRadioButton *rbDefaut;
    QRadioButton *rbAutre;
    QPushButton *btnSelection;
    QLabel *lblDossier;
    QListWidget *lbxImages;
    QLabel *lblNombre;
    QPushButton *bbtExecuter;
    QPushButton *bbtFermer;

public slots:
    // The database choice of the selected image.
    void BitBtnDetailClick();
    void Executer();

private:
    maint::TOrvandAppRestore *Selected() const;
    const maint::TOrvandAppInfo *SelectedImage() const;
    void NodeChanged();
    void RemplirImages();
    void MettreAJour();
    TArbreAppli m_arbre;
};

} // namespace svg
