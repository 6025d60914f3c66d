#pragma once
// "Volet 2 du cahier infirmier": the period and the two parts of the nurse's
// log book, volume 2.

#include "reports/ImpBase_frm.h"
#include "reports/ImpCahierV2_dmd.h"
#include "platform/ui/MaskedDateEdit.h"

#include <memory>

namespace tlm::frame {
class TFrameRegistry;
}

namespace tlm::reports {

class TfrmImpCahierV2 : public TfrmImpBase
{
    Q_OBJECT
public:
    // The module reads the nurse noInf; "Date de début" is the first day of
    // the school year, "Date de fin" today. ETelmora when the module cannot
    // be created.
    TfrmImpCahierV2(core::TdmdMain *main, int noInf, const QString &yearChangeDay, int schoolYear,
                    report::ReportPrinter *printer, QWidget *parent = nullptr);
    ~TfrmImpCahierV2() override;

    TdmdImpCahierV2 *dmd() const { return m_dmd.get(); }
    ui::MaskedDateEdit *medDebut = nullptr;
    ui::MaskedDateEdit *medFin = nullptr;

protected:
    std::optional<report::PageModel> buildDocument(int doc) override;

private:
    std::unique_ptr<TdmdImpCahierV2> m_dmd;
};

// Wires "Cahier infirmier - Volet &2" of the frame's menu to this window.
void registerCahierV2(frame::TFrameRegistry &frame);

} // namespace tlm::reports
