#pragma once
// "Avis aux familles": the notices of the current year and of the previous years.

#include "reports/ImpAvis_dmd.h"
#include "reports/ImpList_frm.h"

namespace tlm::reports {

class TfrmImpAvis : public TfrmImpList
{
    Q_OBJECT
public:
    TfrmImpAvis(core::TdmdMain *main, const QString &etab, report::ReportPrinter *printer, QWidget *parent = nullptr);
    ~TfrmImpAvis() override;

    TdmdImpAvis *dmd() const { return m_dmd.get(); }

protected:
    std::optional<report::PageModel> buildDocument(int doc) override;

private:
    std::unique_ptr<TdmdImpAvis> m_dmd;
};

void registerImpAvis(frame::TFrameRegistry &frame);

} // namespace tlm::reports
