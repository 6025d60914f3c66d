#pragma once
// "Impression des dispenses": the four exemption lists.

#include "reports/ImpDispense_dmd.h"
#include "reports/ImpList_frm.h"

namespace tlm::ui {
class MaskedDateEdit;
}

namespace tlm::reports {

class TfrmImpDispense : public TfrmImpList
{
    Q_OBJECT
public:
    // ETelmora when the division list cannot be read.
    TfrmImpDispense(core::TdmdMain *main, const QString &etab, report::ReportPrinter *printer,
                    QWidget *parent = nullptr);
    ~TfrmImpDispense() override;

    TdmdImpDispense *dmd() const { return m_dmd.get(); }
    ui::MaskedDateEdit *medEnCours = nullptr;
    ui::MaskedDateEdit *medSport = nullptr;

protected:
    std::optional<report::PageModel> buildDocument(int doc) override;

private:
    std::unique_ptr<TdmdImpDispense> m_dmd;
};

void registerImpDispense(frame::TFrameRegistry &frame);

} // namespace tlm::reports
