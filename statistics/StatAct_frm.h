#pragma once
// "Statistiques - Actions éducatives": pupils reached by the current nurse's
// educational actions, per project and per theme.

#include "statistics/StatAct_dmd.h"
#include "statistics/StatBase_frm.h"

#include <memory>

namespace tlm::statistics {

class TfrmStatAct : public TfrmStatBase
{
    Q_OBJECT
public:
    // ETelmora "Impossible d'initialiser les statistiques pour les
    // activités" when the projects or themes cannot be counted. etab may be
    // empty.
    TfrmStatAct(core::TdmdMain *main, int mifId, const QString &etab, report::ReportPrinter *printer,
                QWidget *parent = nullptr);
    ~TfrmStatAct() override;

    TdmdStatAct *dmd() const { return m_dmd.get(); }

protected:
    std::optional<report::PageModel> buildDocument(int doc) override;

private:
    std::unique_ptr<TdmdStatAct> m_dmd;
};

} // namespace tlm::statistics
