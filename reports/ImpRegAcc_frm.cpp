/*
 * Window that prints the minor and declared accident registers. The constructor sets the two date
 * fields to the first day of the school year and to today, and offers the two documents. It also
 * reads the accident order once. buildDocument turns each checked document into a page model
 * through the owned TdmdImpRegAcc, and registerImpRegAcc binds the window to the "mniRegAcc"
 * command.
 */
#include "reports/ImpRegAcc_frm.h"

#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "platform/base/Clock.h"
#include "platform/ui/MaskedDateEdit.h"
#include "reports/ImpCahierV2_dmd.h"
#include "reports/ReportConventions.h"

namespace tlm::reports {

TfrmImpRegAcc::TfrmImpRegAcc(core::TdmdMain *main, const QString &etab, const QString &yearChangeDay, int schoolYear,
                             report::ReportPrinter *printer, QWidget *parent)
    : TfrmImpList(printer, parent), m_dmd(std::make_unique<TdmdImpRegAcc>(main, etab))
{
    setObjectName(QStringLiteral("frmImpRegAcc"));
    setWindowTitle(QStringLiteral("Registre accident(s)"));
    setHelpTopic(124);
    medDebut = addDateField(QStringLiteral("medDebut"), QStringLiteral("Date de début"));
    medFin = addDateField(QStringLiteral("medFin"), QStringLiteral("Date de fin"));
    medDebut->setDate(schoolYearStart(yearChangeDay, schoolYear));
    medFin->setDate(ui::Clock::today());
    addDocument(QStringLiteral("cbxBenins"), QStringLiteral("Accident(s) bénin(s) "));
    addDocument(QStringLiteral("cbxDeclares"), QStringLiteral(" Accident(s) déclaré(s) "));
    setNoDocumentWarning(QStringLiteral("Veuillez cocher au moins un registre à imprimer"));
    // The order is read once, at construction, and every later prepare numbers its rows from that
    // copy. An ETelmora raised here propagates out of the constructor.
    m_dmd->loadOrder();
    setCloseQueries([this] { m_dmd->closeAll(); });
}

TfrmImpRegAcc::~TfrmImpRegAcc() = default;

std::optional<report::PageModel> TfrmImpRegAcc::buildDocument(int doc)
{
    // The query uses the parsed dates, while the printed period uses the raw text of the fields as
    // typed.
    const QDate jour1 = dateFieldValue(medDebut);
    const QDate jour2 = dateFieldValue(medFin);
    // A register without accidents prints its headings alone.
    return m_dmd
        ->prepare(doc == 0 ? QStringLiteral("01") : QStringLiteral("02"), jour1, jour2, medDebut->text(),
                  medFin->text())
        .layout();
}

void TfrmImpRegAcc::afterPreview(int)
{
    // Puts focus back on the start date after a preview.
    medDebut->setFocus(Qt::OtherFocusReason);
}

void registerImpRegAcc(frame::TFrameRegistry &frame)
{
    registerListWindow(frame, QStringLiteral("mniRegAcc"), [](const frame::CommandRequest &r) {
        return std::make_unique<TfrmImpRegAcc>(&r.dmd, r.context.CurrentEtab(), r.context.YearChangeDay(),
                                               r.context.SchoolYear(), &r.context.ReportPrinter(), r.parent);
    });
}

} // namespace tlm::reports
