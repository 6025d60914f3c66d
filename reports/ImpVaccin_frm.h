/*
 * Declares the vaccination window. It owns its TdmdImpVaccin through a unique_ptr, exposes its two
 * date fields, and overrides buildDocument and checkRequest of TfrmImpList.
 */
#pragma once
// "Vaccination(s)": the D.T.P., hepatitis B and B.C.G. lists by division.

#include "reports/ImpList_frm.h"
#include "reports/ImpVaccin_dmd.h"

namespace tlm::ui {
class MaskedDateEdit;
}

namespace tlm::reports {

class TfrmImpVaccin : public TfrmImpList
{
    Q_OBJECT
public:
    TfrmImpVaccin(core::TdmdMain *main, const QString &etab, report::ReportPrinter *printer, QWidget *parent = nullptr);
    ~TfrmImpVaccin() override;

    TdmdImpVaccin *dmd() const { return m_dmd.get(); }
    // Null until the constructor adds the date fields.
    ui::MaskedDateEdit *medDebut = nullptr;
    ui::MaskedDateEdit *medFin = nullptr;

protected:
    std::optional<report::PageModel> buildDocument(int doc) override;
    bool checkRequest(int doc, bool forPreview) override;

private:
    std::unique_ptr<TdmdImpVaccin> m_dmd;
};

void registerImpVaccin(frame::TFrameRegistry &frame);

} // namespace tlm::reports
