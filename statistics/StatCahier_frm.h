#pragma once
// "Statistiques - Cahier infirmier": needs, liaisons, destinations, notices
// to families and accident types of the current establishment's visits.

#include "statistics/StatBase_frm.h"
#include "statistics/StatCahier_dmd.h"

#include <memory>

namespace tlm::statistics {

class TfrmStatCahier : public TfrmStatBase
{
    Q_OBJECT
public:
    // ETelmora when the divisions cannot be read.
    TfrmStatCahier(core::TdmdMain *main, const QString &etab, report::ReportPrinter *printer,
                   QWidget *parent = nullptr);
    ~TfrmStatCahier() override;

    TdmdStatCahier *dmd() const { return m_dmd.get(); }

protected:
    std::optional<report::PageModel> buildDocument(int doc) override;

private:
    std::unique_ptr<TdmdStatCahier> m_dmd;
};

} // namespace tlm::statistics
