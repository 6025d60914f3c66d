#pragma once
// "Statistiques - Accidents bénins" / "Statistiques - Accidents déclarés":
// places, lesion seats and lesion natures of one accident nature.

#include "statistics/StatAcc_dmd.h"
#include "statistics/StatBase_frm.h"

#include <memory>

namespace tlm::statistics {

class TfrmStatAcc : public TfrmStatBase
{
    Q_OBJECT
public:
    // nature: "01" minor, "02" declared. ETelmora when the divisions cannot
    // be read.
    TfrmStatAcc(core::TdmdMain *main, const QString &etab, const QString &nature, report::ReportPrinter *printer,
                QWidget *parent = nullptr);
    ~TfrmStatAcc() override;

    TdmdStatAcc *dmd() const { return m_dmd.get(); }

protected:
    std::optional<report::PageModel> buildDocument(int doc) override;

private:
    std::unique_ptr<TdmdStatAcc> m_dmd;
};

} // namespace tlm::statistics
