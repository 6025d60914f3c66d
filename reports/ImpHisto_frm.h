#pragma once
// "Impression passage(s)": the documents of one visit (the visit, its
// screening, its exemptions, its accident) and the person's lists of visits
// and exemptions over the current year or a period. "OK" prints the ticked
// documents in that order and the window stays open.

#include "reports/ImpBase_frm.h"
#include "reports/ImpHisto_dmd.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace tlm::core {
class TdmdMain;
}

namespace tlm::reports {

class TfrmImpHisto : public TfrmImpBase
{
    Q_OBJECT
public:
    enum Document {
        DocPassage,
        DocDepistage,
        DocDispense,
        DocAccident,
        DocTousPassages,
        DocToutesDispenses
    };
    // Throws ETelmora "Problème dans le fichier des passages" when the visit
    // cannot be read.
    TfrmImpHisto(core::TdmdMain *main, int pnum, report::ReportPrinter *printer, QWidget *parent = nullptr);
    ~TfrmImpHisto() override;

    TdmdImpHisto &dmd() { return *m_dmd; }
    // Reads another visit (nothing when it is the one shown) and sets the frame.
    void setVisit(int pnum);

    QGroupBox *gbxPassage = nullptr, *gbxAutres = nullptr;
    QRadioButton *rbAnneeEnCours = nullptr, *rbDateADate = nullptr;
    tlm::ui::MaskedDateEdit *medDu = nullptr, *medAu = nullptr;
    QCheckBox *chkConfid = nullptr;

    // The period chosen; ETelmora "'…' n'est pas une date correcte" when a
    // date of "Date à date" is empty or impossible.
    HistoPeriod period() const;

protected:
    std::optional<report::PageModel> buildDocument(int doc) override;
    bool checkRequest(int doc, bool forPreview) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<TdmdImpHisto> m_dmd;
};

} // namespace tlm::reports
