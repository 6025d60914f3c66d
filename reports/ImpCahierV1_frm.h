#pragma once
// "Volet 1 du cahier infirmier": the period, the three parts of the nurse's
// log book, volume 1, and the copy for the head of the establishment.

#include <memory>

#include "platform/ui/MaskedDateEdit.h"
#include "reports/ImpBase_frm.h"
#include "reports/ImpCahierV1_dmd.h"

namespace tlm::frame {
class TFrameRegistry;
}

namespace tlm::reports {

class TfrmImpCahierV1 : public TfrmImpBase
{
    Q_OBJECT
public:
    enum Document {
        Part1 = 0,
        Part2 = 1,
        Part3 = 2,
        Copy = 3
    };

    // Works on the establishment noEtab; both dates are today. ETelmora when
    // the visit order list cannot be loaded.
    TfrmImpCahierV1(core::TdmdMain *main, const QString &noEtab, report::ReportPrinter *printer,
                    QWidget *parent = nullptr);
    ~TfrmImpCahierV1() override;

    TdmdImpCahierV1 *dmd() const { return m_dmd.get(); }
    ui::MaskedDateEdit *medDebut = nullptr;
    ui::MaskedDateEdit *medFin = nullptr;

protected:
    std::optional<report::PageModel> buildDocument(int doc) override;
    std::vector<PrintJob> buildPrintJobs(int doc) override;
    bool checkRequest(int doc, bool forPreview) override;
    void afterPreview(int doc) override;

private:
    // Prepares the log book for the period typed and lays out one document.
    report::PageModel layout(CahierPart part, bool copyLabel);
    std::unique_ptr<TdmdImpCahierV1> m_dmd;
    bool m_refused = false; // the last request failed its checks
};

// Wires "Cahier infirmier - Volet &1" of the main window to this window on the
// current establishment (the frame refuses the administrator and a missing
// establishment first).
void registerCahierV1(frame::TFrameRegistry &frame);

} // namespace tlm::reports
