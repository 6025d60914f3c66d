#include "statistics/StatAct_frm.h"

namespace tlm::statistics {

TfrmStatAct::TfrmStatAct(core::TdmdMain *main, int mifId, const QString &etab, report::ReportPrinter *printer,
                         QWidget *parent)
    : TfrmStatBase(printer, PeriodWording::Activities, false, parent),
      m_dmd(std::make_unique<TdmdStatAct>(main, mifId, etab))
{
    setObjectName(QStringLiteral("frmStatAct"));
    setWindowTitle(QStringLiteral("Statistiques - Actions éducatives"));
    // In the order of TdmdStatAct::Stat.
    addDocument(QStringLiteral("cbxParProjet"), QStringLiteral("Nombre d'élèves par projet"));
    addDocument(QStringLiteral("cbxParTheme"), QStringLiteral("Nombre d'élèves par thème"));
    setCloseQueries([this] { m_dmd->closeAll(); });
}

TfrmStatAct::~TfrmStatAct()
{
    // The module goes before the base's destructor: it closes its own queries.
    setCloseQueries(nullptr);
}

std::optional<report::PageModel> TfrmStatAct::buildDocument(int doc)
{
    return m_dmd->layout(TdmdStatAct::Stat(doc), criteria());
}

} // namespace tlm::statistics
