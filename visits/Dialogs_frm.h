#pragma once
// The small modal dialogs around the visit window, each working on rows its
// caller hands it: the accident list of a person ("Fiche accident"), the
// family's answer to a notice ("Mise à jour avis") and the observations of a
// screening ("Observations").

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace tlm::db {
class FbDataSet;
class FbQuery;
class FbTableModel;
} // namespace tlm::db

namespace tlm::report {
class ReportPrinter;
}

namespace tlm::ui {
class MaskedDateEdit;
}

namespace tlm::visits {

// The accidents of a person, newest first; OK or a double click returns the
// chosen one.
class TfrmAccident : public QDialog
{
    Q_OBJECT
public:
    TfrmAccident(db::FbQuery *accidents, const QString &name, QWidget *parent = nullptr);
    ~TfrmAccident() override;
    QTableView *grdAccidents = nullptr;
    QPushButton *bbtOk = nullptr, *bbtFermer = nullptr, *bbtAide = nullptr;
    // The visit number of the chosen accident (0: none).
    int chosenVisit() const;
signals:
    void helpRequested(int topic);

private:
    db::FbQuery *m_query;
    std::unique_ptr<db::FbTableModel> m_model;
};

// The family's answer to a notice, on the F_PASAVI row the caller put in edit
// state; the caller posts it on OK and abandons the edit otherwise.
class TfrmAvisRet : public QDialog
{
    Q_OBJECT
public:
    TfrmAvisRet(db::FbDataSet *notice, const QString &label, QWidget *parent = nullptr);
    QCheckBox *chkRetour = nullptr;
    QLineEdit *edtQualite = nullptr;
    ui::MaskedDateEdit *medRappel = nullptr;
    QPushButton *bbtOk = nullptr, *bbtAnnuler = nullptr, *bbtAide = nullptr;
signals:
    void helpRequested(int topic);

private:
    void writeReminder();
    db::FbDataSet *m_ds;
};

// The observations of a screening. Closing returns Accepted when the memo
// holds text; edited() tells whether it was changed. Typing with no screening
// row starts one with the new-screening defaults. Read-only (archived
// screenings): nothing typed, nothing written.
class TfrmDepistObs : public QDialog
{
    Q_OBJECT
public:
    TfrmDepistObs(db::FbDataSet *screening, int pnum, const QString &name, report::ReportPrinter *printer,
                  bool readOnly = false, QWidget *parent = nullptr);
    QPlainTextEdit *memObservations = nullptr;
    QPushButton *bbtImprimer = nullptr, *bbtFermer = nullptr;
    bool edited() const { return m_edited; }
    void done(int r) override;

private:
    void typed();
    db::FbDataSet *m_ds;
    int m_pnum;
    QString m_name;
    report::ReportPrinter *m_printer;
    bool m_readOnly;
    bool m_edited = false;
    bool m_loading = false;
};

} // namespace tlm::visits
