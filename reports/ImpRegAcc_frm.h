#pragma once
// "Registre accident(s)": the registers of minor and declared accidents of a period.

#include "reports/ImpList_frm.h"
#include "reports/ImpRegAcc_dmd.h"

namespace tlm::ui {
class MaskedDateEdit;
}

namespace tlm::reports {

class TfrmImpRegAcc : public TfrmImpList
{
    Q_OBJECT
public:
    // "Date de début" is the first day of the school year, "Date de fin"
    // today. ETelmora when the order of the accidents cannot be read.
    TfrmImpRegAcc(core::TdmdMain *main, const QString &etab, const QString &yearChangeDay, int schoolYear,
                  report::ReportPrinter *printer, QWidget *parent = nullptr);
    ~TfrmImpRegAcc() override;

    TdmdImpRegAcc *dmd() const { return m_dmd.get(); }
    ui::MaskedDateEdit *medDebut = nullptr;
    ui::MaskedDateEdit *medFin = nullptr;

protected:
    std::optional<report::PageModel> buildDocument(int doc) override;
    void afterPreview(int doc) override;

private:
    std::unique_ptr<TdmdImpRegAcc> m_dmd;
};

void registerImpRegAcc(frame::TFrameRegistry &frame);

} // namespace tlm::reports
