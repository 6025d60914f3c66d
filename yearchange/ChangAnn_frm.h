#pragma once
// The modal window of the school-year change: the warning, the year about to
// open, "Exécuter" (question, then the change with the progress window and
// its "Annuler"), "Annuler" and "Aide". The work is its data module's; the
// window shows the progress and the outcome.

#include <QDialog>

class QLabel;
class QPushButton;

namespace tlm::yearchange {

class TdmdChangAnn;

class TfrmChangAnn : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 141;

    // schoolYear: the working context's current school year (the one closed).
    TfrmChangAnn(TdmdChangAnn *dmd, int schoolYear, QWidget *parent = nullptr);

signals:
    // The change is committed: the school year must be read again.
    void yearChanged();
    void helpRequested(int topic);

private:
    void execute();
    void setRunning(bool running);

    TdmdChangAnn *m_dmd;
    int m_schoolYear;
    QLabel *lblAvertissement, *lblAnnee, *lblExplication;
    QPushButton *bbtExecuter, *bbtAnnuler, *bbtAide;
};

} // namespace tlm::yearchange
