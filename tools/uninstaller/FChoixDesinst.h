// "Choix du type de désinstallation": an application that carries its own
// uninstall program is removed either by that program or completely.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;

namespace uninst {

enum class TChoixDesinst;

class TFormChoixDesinst : public QDialog
{
    Q_OBJECT
public:
    // description: the own program's file description (first choice).
    explicit TFormChoixDesinst(const QString &description, QWidget *parent = nullptr);

    QLabel *lblQuestion;
    QRadioButton *rbProgramme;
    QRadioButton *rbComplete;
    QPushButton *bbtOk;
    QPushButton *bbtAnnuler;

    TChoixDesinst Choice() const;

    // Shows the window and returns the choice (Annuler when cancelled).
    static TChoixDesinst Choose(const QString &description, QWidget *parent = nullptr);
    // Called once the window is up, before the user acts (tests drive it).
    static std::function<void(TFormChoixDesinst *)> &ShownHook();
};

} // namespace uninst
