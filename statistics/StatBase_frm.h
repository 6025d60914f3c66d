#pragma once
// Base of the statistics windows: a print window with the period ("Année en
// cours" or "Date à date" between "du" and "au") and, for the log book and the
// accidents, the population with the establishment's divisions. Each
// statistic is one document of the print window: its box and "Aperçu".

#include "reports/ImpBase_frm.h"
#include "statistics/StatChart.h"

class QComboBox;
class QRadioButton;

namespace tlm::ui {
class MaskedDateEdit;
}

namespace tlm::statistics {

class TfrmStatBase : public reports::TfrmImpBase
{
    Q_OBJECT
public:
    TfrmStatBase(report::ReportPrinter *printer, PeriodWording wording, bool withPopulation, QWidget *parent = nullptr);

    QRadioButton *rbAnneeEnCours = nullptr;
    QRadioButton *rbDateADate = nullptr;
    ui::MaskedDateEdit *medDu = nullptr;
    ui::MaskedDateEdit *medAu = nullptr;
    // Population (null in the activities window).
    QRadioButton *rbTous = nullptr;
    QRadioButton *rbEleves = nullptr;
    QRadioButton *rbDivision = nullptr;
    QRadioButton *rbPersonnels = nullptr;
    QComboBox *cbxDivision = nullptr;

    // The choice made in the controls (dates read only for "Date à date";
    // ETelmora on a date that is not one).
    StatCriteria criteria() const;

protected:
    void setDivisions(const QStringList &codes);
    // The period check: its messages shown (the first one, or every one in
    // the activities window), and the request abandoned.
    bool checkRequest(int doc, bool forPreview) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PeriodWording m_wording;
};

} // namespace tlm::statistics
