/*
 * Builds the window that prints the two parts of volume 2 of the nurse's log book for a chosen
 * period, and registers the menu command that opens it. The constructor creates the data module
 * for the nurse first, then adds the two date fields and the two part documents and presets the
 * period. Each printing goes through buildDocument, which rereads the activities of the period
 * before laying out the part. Closing the window closes the module's queries; the registered
 * command runs the window modally and turns an ETelmora into an error message.
 */
#include "reports/ImpCahierV2_frm.h"

#include "core/ETelmora.h"
#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "platform/ui/MessageService.h"
#include "platform/base/Clock.h"
#include "reports/ReportConventions.h"

namespace tlm::reports {

// The module is created in the initializer list, so an ETelmora from its constructor stops the
// window from being built and reaches the caller, which registerCahierV2 catches.
TfrmImpCahierV2::TfrmImpCahierV2(core::TdmdMain *main, int noInf, const QString &yearChangeDay, int schoolYear,
                                 report::ReportPrinter *printer, QWidget *parent)
    : TfrmImpBase(printer, parent), m_dmd(std::make_unique<TdmdImpCahierV2>(main, noInf))
{
    setObjectName(QStringLiteral("frmImpCahierV2"));
    setWindowTitle(QStringLiteral("Volet 2 du cahier infirmier"));
    medDebut = addDateField(QStringLiteral("medDebut"), QStringLiteral("Date de début"));
    medFin = addDateField(QStringLiteral("medFin"), QStringLiteral("Date de fin"));
    // Documents take indexes in the order they are added, 0 for part 1 and 1 for part 2;
    // buildDocument adds one to get the part number.
    addDocument(QStringLiteral("cbxPartie1"), QStringLiteral("1° partie"), QStringLiteral("btnApercu1"));
    addDocument(QStringLiteral("cbxPartie2"), QStringLiteral("2° partie"), QStringLiteral("btnApercu2"));
    setNoDocumentWarning(QStringLiteral("Veuillez sélectionner un feuillet à imprimer"));
    // schoolYearStart gives a null date when yearChangeDay does not make a date with schoolYear,
    // and the field then starts from that null date.
    medDebut->setDate(schoolYearStart(yearChangeDay, schoolYear));
    medFin->setDate(ui::Clock::today());
    setCloseQueries([this] { m_dmd->closeAll(); });
}

TfrmImpCahierV2::~TfrmImpCahierV2() = default;

std::optional<report::PageModel> TfrmImpCahierV2::buildDocument(int doc)
{
    // The project numbering is computed afresh from the rows of each printing.
    m_dmd->prepare(dateFieldValue(medDebut), dateFieldValue(medFin));
    // doc 0 prints part 1 and doc 1 part 2, as layoutPart expects 1 or 2.
    return m_dmd->layoutPart(doc + 1);
}

void registerCahierV2(frame::TFrameRegistry &frame)
{
    // The frame refuses a user without MIFID ("admin") first.
    frame.addCommand(QStringLiteral("mniCahier2"), [](const frame::CommandRequest &r) {
        try {
            // The window lives on the stack for the length of exec, and the help connection
            // captures r by reference, which holds because frm is destroyed before the command
            // lambda returns.
            TfrmImpCahierV2 frm(&r.dmd, r.context.UserMifId(), r.context.YearChangeDay(), r.context.SchoolYear(),
                                &r.context.ReportPrinter(), r.parent);
            QObject::connect(&frm, &TfrmImpBase::helpRequested, &frm, [&r](int topic) { r.host.showHelp(topic); });
            frm.exec();
        } catch (const ETelmora &e) {
            ui::MessageService::showError(e.message());
        }
    });
}

} // namespace tlm::reports
