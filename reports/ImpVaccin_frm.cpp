/*
 * Window for the three vaccination lists. The constructor builds the date fields, the three
 * documents and the division choice. checkRequest rejects an end date before the start date.
 * buildDocument maps each checked document to a vaccine and prepares its list for the chosen
 * divisions with the parsed dates and the typed text. registerImpVaccin binds the window to the
 * "mniVaccinations" command.
 */
#include "reports/ImpVaccin_frm.h"

#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "platform/base/Clock.h"
#include "platform/ui/MaskedDateEdit.h"
#include "reports/ReportConventions.h"

namespace tlm::reports {

TfrmImpVaccin::TfrmImpVaccin(core::TdmdMain *main, const QString &etab, report::ReportPrinter *printer, QWidget *parent)
    : TfrmImpList(printer, parent), m_dmd(std::make_unique<TdmdImpVaccin>(main, etab))
{
    setObjectName(QStringLiteral("frmImpVaccin"));
    setWindowTitle(QStringLiteral("Vaccination(s)"));
    setHelpTopic(125);
    medDebut = addDateField(QStringLiteral("medDebut"), QStringLiteral("Date de début"));
    medFin = addDateField(QStringLiteral("medFin"), QStringLiteral("Date de fin"));
    // Set as text rather than as a date, so the field reads it the way it reads a typed entry.
    medDebut->setText(QStringLiteral("01/01/90"));
    medFin->setDate(ui::Clock::today());
    addDocument(QStringLiteral("cbxDTP"), QStringLiteral("D.T.P."));
    addDocument(QStringLiteral("cbxHepatite"), QStringLiteral("Hépatite B"));
    addDocument(QStringLiteral("cbxBCG"), QStringLiteral("B.C.G."));
    setNoDocumentWarning(QStringLiteral("Veuillez cocher au moins un document à imprimer"));
    addDivisionChoice(QStringLiteral(" Division(s) "), false, m_dmd->divisions());
    setCloseQueries([this] { m_dmd->closeAll(); });
}

TfrmImpVaccin::~TfrmImpVaccin() = default;

bool TfrmImpVaccin::checkRequest(int, bool forPreview)
{
    const QDate start = dateFieldValue(medDebut);
    const QDate end = dateFieldValue(medFin);
    // Only two valid dates are compared; an empty or unreadable field passes this check and
    // reaches prepare as an invalid QDate.
    if (start.isValid() && end.isValid() && end < start) {
        // The two wordings are those of the two buttons.
        showErrorBox(forPreview ? QStringLiteral("La date de fin doit être supérieure ou égale à la date de début")
                                : QStringLiteral("La date de fin doit être supérieure ou égaleà la date de début"));
        // Focus goes to the end date, the field the message asks to change.
        medFin->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

std::optional<report::PageModel> TfrmImpVaccin::buildDocument(int doc)
{
    // Follows the order of the addDocument calls: 0 is D.T.P., 1 is hepatitis B, and any other
    // index is B.C.G.
    const Vaccine v = doc == 0 ? Vaccine::DTP : doc == 1 ? Vaccine::HepatitisB : Vaccine::BCG;
    return m_dmd
        ->prepare(v, rgDivision->choice(), dateFieldValue(medDebut), dateFieldValue(medFin), medDebut->text(),
                  medFin->text())
        .layout();
}

void registerImpVaccin(frame::TFrameRegistry &frame)
{
    registerListWindow(frame, QStringLiteral("mniVaccinations"), [](const frame::CommandRequest &r) {
        return std::make_unique<TfrmImpVaccin>(&r.dmd, r.context.CurrentEtab(), &r.context.ReportPrinter(), r.parent);
    });
}

} // namespace tlm::reports
