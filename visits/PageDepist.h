#pragma once
// "Dépistage": a screening (who asked, who gave the notice, four boxes, the
// observations, eleven items) with the weight, height and body-mass index.
// TDepistView is the screening itself, on a dataset it is given: the visit
// window edits the visit's row with it; the previous-years window shows an
// archived row read-only.

#include "visits/PageRules.h"
#include "visits/PassagePages_dmd.h"
#include "visits/Passage_frm.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tlm::db {
class FbDataSet;
}
namespace tlm::report {
class ReportPrinter;
}

namespace tlm::visits {

class TDepistView : public QWidget
{
    Q_OBJECT
public:
    // The two pick lists: "A la demande de :" (family DD) and "Avis fait
    // par :" (family AF).
    TDepistView(const QList<PickItem> &requestedBy, const QList<PickItem> &noticeBy, QWidget *parent = nullptr);

    // Shows a screening row (the current row of `screening`, or nothing when
    // it is empty) with its weight and height as stored. Read-only: nothing
    // can be changed, the observations open read-only. The observations
    // dialog works on `screening` (visit `pnum`) and prints with `printer`.
    void setScreening(db::FbDataSet *screening, int pnum, const QString &weight, const QString &height, bool readOnly);
    // The printer is asked for when the observations are printed.
    void setPerson(const QString &name, std::function<report::ReportPrinter *()> printer);

    QComboBox *cbxDemande = nullptr, *cbxAvisPar = nullptr;
    QCheckBox *chkSM = nullptr, *chkDI = nullptr, *chkCS = nullptr, *chkVM = nullptr;
    QPushButton *bbtObservations = nullptr;
    QCheckBox *chkObservations = nullptr;
    // [item][column]: "Effectué", "Avis famille", "Non effectué".
    QList<std::array<QCheckBox *, 3>> items;
    QLineEdit *edtPoids = nullptr, *edtTaille = nullptr;
    QPushButton *bbtIMC = nullptr;
    QLabel *lblIMC = nullptr;

    ScreeningEntries entries() const;
    bool hasData() const;
    // "Calcul de l' I.M.C.": the index shown, or the refusal in an error box.
    void computeIndex();
    void openObservations();

signals:
    void edited();
    // An "Avis famille" box went on or off (by a click on its row).
    void noticeToggled(int avisid, bool on);

private:
    void itemClicked(int row, int column, bool checked);
    void refreshIndicatorLabel();
    db::FbDataSet *m_ds = nullptr;
    int m_pnum = 0;
    bool m_readOnly = false;
    bool m_loading = false;
    QString m_name;
    std::function<report::ReportPrinter *()> m_printer;
};

class TPageDepist : public TPassagePage
{
    Q_OBJECT
public:
    explicit TPageDepist(TfrmPassage *window);
    void load() override;
    bool hasData() const override { return view->hasData(); }
    bool checkEntries() override;
    void writePupilRows() override;

    TDepistView *view = nullptr;

private:
    TdmdPassagePages &data() const;
};

} // namespace tlm::visits
