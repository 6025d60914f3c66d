// The backup tool's main window: the four operations, or the one task its
// command line asks for.
#pragma once

#include "maintlib/UDMSvg.h"
#include "tools/backup/USvgCommande.h"

#include <QDialog>

class QPushButton;

namespace svg {

class TFormMain : public QDialog
{
    Q_OBJECT
public:
    // The catalogue module is made before the window and outlives it.
    TFormMain(maint::TDMSvg &svg, const TSvgCommande &commande, QWidget *parent = nullptr);

    // The program's exit code once the window has closed: 1 when an error
    // escaped the task.
    int ExitCode() const { return m_exitCode; }
    const TSvgCommande &Commande() const { return m_commande; }
    maint::TListParamInstall &Params() { return m_sets; }

    QPushButton *btnSauvegarde;
    QPushButton *btnRestauration;
    QPushButton *btnOptimisation;
    QPushButton *btnHistorique;
    QPushButton *bbtQuitter;

public slots:
    void Sauvegarde();
    void Restauration();
    void Optimisation();
    void Historique();
    // The task of the command line, run once the window shows.
    void ExecuterTache();
    // A request to end the program (a termination signal): the open windows
    // are closed from the top down and then this one, as the user would.
    // A database tool under way is never cut short: its window is waited
    // for, then what follows it closes in turn.
    void RequestClose();

private:
    void CloseTopWindow();
    bool m_closing = false;
    // The optimisation task on the one parameter set, or the set of the
    // server filter; errors are raised.
    void OptimiserTache();
    maint::TDMSvg &m_svg;
    TSvgCommande m_commande;
    maint::TListParamInstall m_sets;
    int m_exitCode = 0;
};

} // namespace svg
