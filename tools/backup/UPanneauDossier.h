// The panel choosing the folder of a window's images: "Emplacement par
// défaut" (C:\WinData\Svg\<application>) or "Autre emplacement :" and a
// folder; in network mode only the other place is offered.
#pragma once

#include <QGroupBox>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace svg {

class TPanneauDossier : public QGroupBox
{
    Q_OBJECT
public:
    // How the other folder is given: typed in an edit beside its "..."
    // (saEdition), or chosen with "Sélection d'un répertoire" and shown in a
    // label below (saSelection).
    enum TSaisie {
        saEdition,
        saSelection
    };

    TPanneauDossier(const QString &title, TSaisie saisie, QWidget *parent);

    // The other folder, trimmed.
    QString Autre() const;
    // As the folder chooser gives it (saSelection).
    void ChoisirAutre(const QString &folder);
    // The folder of the images of the application `code` (no default place
    // without an application).
    QString Dossier(const QString &code) const;
    // Whether an application is selected: without one the other place is not
    // offered (saSelection; an edition panel always offers it).
    void SetApplication(bool selected);

    QRadioButton *rbDefaut;
    QRadioButton *rbAutre;
    QPushButton *btnChoix;           // "btnDossier" ("...") or "btnSelection"
    QLineEdit *edtDossier = nullptr; // saEdition
    QLabel *lblDossier = nullptr;    // saSelection

signals:
    // The default place was taken or left.
    void placeChanged();
    // The other folder was typed or chosen.
    void autreChanged();

private:
    void Parcourir();
    void MettreAJour();

    bool m_application;
    QString m_autre; // saSelection
};

} // namespace svg
