#pragma once
// The previous-years window: the school year chosen first in "Choix d'une
// année scolaire", then the archived visits of the person, read-only, with
// the details of the selected one.

#include "frame/ChildWindow.h"
#include "medical/AnnPrec_dmd.h"
#include "visits/PageDepist.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace tlm::db {
class FbTableModel;
}
namespace tlm::report {
class ReportPrinter;
}

namespace tlm::medical {

class TfrmChoixAnnee : public QDialog
{
    Q_OBJECT
public:
    TfrmChoixAnnee(const QStringList &years, QWidget *parent = nullptr);
    QListWidget *lbxAnnees = nullptr;
    QPushButton *bbtOk = nullptr, *bbtAnnuler = nullptr, *bbtAide = nullptr;
    // The chosen year; empty for "Toutes les années".
    QString year() const;
signals:
    void helpRequested(int topic);
};

// The archived screening of a visit, read-only, captioned "Dépistage pour le
// passage du <date> à <arrival>".
class TfrmDepistageHisto : public QDialog
{
    Q_OBJECT
public:
    // The visit window's screening view on the archived row, read-only, with
    // the pick lists it names its codes with and the visit's weight and height.
    TfrmDepistageHisto(db::FbDataSet *screening, int pnum, const QString &caption, const QString &name,
                       report::ReportPrinter *printer, const QList<visits::PickItem> &requestedBy,
                       const QList<visits::PickItem> &noticeBy, const QString &weight, const QString &height,
                       QWidget *parent = nullptr);
    visits::TDepistView *view = nullptr;
    QPushButton *bbtObservations = nullptr, *bbtFermer = nullptr;
    // The observations dialog is run through this hook (tests look at it).
    std::function<void(QDialog &)> execObservations = [](QDialog &d) { d.exec(); };

private:
    db::FbDataSet *m_ds;
    int m_pnum;
    QString m_name;
    report::ReportPrinter *m_printer;
};

class TfrmAnnPrec : public frame::TChildWindow
{
    Q_OBJECT
public:
    // Asks the year (the dialog on parent) and makes the window; throws
    // frame::ChildCancelled when the year dialog is cancelled, ETelmora when
    // the years or the visits cannot be read.
    static TfrmAnnPrec *create(core::TdmdMain *main, int person, QChar kind, const QString &etab,
                               QWidget *parent = nullptr);
    // Runs the year dialog: Accepted or not (tests choose).
    static void setYearChooser(std::function<int(TfrmChoixAnnee &)> chooser);
    ~TfrmAnnPrec() override;

    TdmdAnnPrec *dmd() const { return m_dmd; }
    QTableView *grdPassages = nullptr;
    QGroupBox *grpDetails = nullptr, *grpPoids = nullptr;
    QTableView *grdBesoins = nullptr, *grdLiaisons = nullptr, *grdDispenses = nullptr, *grdAvis = nullptr;
    QCheckBox *chkNotes = nullptr, *chkDepistage = nullptr;
    QPushButton *bbtNotes = nullptr, *bbtDepistage = nullptr, *bbtFermer = nullptr;
    QLabel *lblPoids = nullptr, *lblTaille = nullptr, *lblImc = nullptr;

    int helpTopic() const override { return 99; }
    // The notes and screening dialogs run through this hook (tests look at them).
    std::function<void(QDialog &)> execDialog = [](QDialog &d) { d.exec(); };
    void showNotes();
    void showScreening();

protected:
    void activated() override;
    void closeEvent(QCloseEvent *e) override;

private:
    TfrmAnnPrec(TdmdAnnPrec *dmd, const QString &caption, QWidget *parent);
    void showDetails();
    QString visitDate() const;
    TdmdAnnPrec *m_dmd;
    std::unique_ptr<db::FbTableModel> m_visits, m_besoins, m_liaisons, m_dispenses, m_avis;
};

} // namespace tlm::medical
