// The backup window: the application to back up, where its image goes and
// the comment it carries.
#pragma once

#include "tools/backup/UArbreAppli.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace svg {

class TPanneauDossier;

class TFormSauvegarder : public QDialog
{
    Q_OBJECT
public:
    TFormSauvegarder(maint::TDMSvg &svg, maint::TListParamInstall &sets, const QString &filter,
                     QWidget *parent = nullptr);

    // The file name of a path without its folder and its last four
    // characters; raises EOrvand "Chemin Non Valide !" without a "\".
    static QString NomSansExtension(const QString &path);
    // The folder an image goes to.
    QString Destination() const;

    QTreeWidget *tvApplis;
    TPanneauDossier *pnlDossier;
    QRadioButton *rbDefaut;
    QRadioButton *rbAutre;
    QLineEdit *edtDossier;
    QPushButton *btnDossier;
    QLineEdit *edtCommentaire;
    QPushButton *bbtExecuter;
    QPushButton *bbtFermer;

public slots:
    void Executer();

private:
    void MettreAJour();
    TArbreAppli m_arbre;
};

} // namespace svg
