#pragma once
// The two steps of the VERLIS import, both modal. Step 1 (TfrmVERLIS): the
// school year and the export file; "Suivant" checks them through the data
// module and opens step 2. Step 2 (TfrmVERLISExec): what is about to be
// imported, the nine phases ticked as they pass, "Exécuter" with the
// progress window and its "Annuler", then "Oui" (another file) or "Non".
// registerVerlis() gives the frame's command "mniVerlis" its handler.

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tlm::frame {
class TFrameRegistry;
}

namespace tlm::imports {

class TdmdVERLIS;

void registerVerlis(frame::TFrameRegistry &frame);

// How step 2 closes: "Annuler"/"Non" (QDialog::Rejected), "Précédent", "Oui".
enum VerlisExecResult {
    VerlisCancel = QDialog::Rejected,
    VerlisAbort = 3,
    VerlisRetry = 4
};

class TfrmVERLISExec : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHeight = 242;
    TfrmVERLISExec(TdmdVERLIS *dmd, QWidget *parent = nullptr);

private:
    void execute();

    TdmdVERLIS *m_dmd;
    QLabel *lblIntro, *lblDenom, *lblRne, *lblAnneeText, *lblAnnee, *lblFin;
    QListWidget *lstPhases;
    QProgressBar *pgbVerlis;
    QPushButton *bbtPrecedent, *bbtExecuter, *bbtAnnuler, *bbtOui, *bbtNon;
    QWidget *pnlFin;
};

class TfrmVERLIS : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 145;
    TfrmVERLIS(TdmdVERLIS *dmd, QWidget *parent = nullptr);

    void done(int result) override; // the work folder goes with the window

signals:
    void helpRequested(int topic);

private:
    void next();
    void browse();

    TdmdVERLIS *m_dmd;
    QLineEdit *edtAnnee, *edtFichier;
    QPushButton *bbtParcourir, *bbtSuivant, *bbtAnnuler, *bbtAide;
};

} // namespace tlm::imports
