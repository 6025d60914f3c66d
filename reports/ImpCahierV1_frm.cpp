/*
 * Lets the user type a period and choose among the three parts of the log book and the copy for
 * the head of the establishment. Each preview or print first passes checkRequest, which validates
 * both dates. Then buildDocument or buildPrintJobs call layout, which has the owned data module
 * prepare the typed period and lay out one part. The data module loads the visit order list when
 * the window is built, and the window's close hook closes its queries. registerCahierV1 opens the
 * window modally for each run of the command and shows any ETelmora as an error message.
 */
#include "reports/ImpCahierV1_frm.h"

#include <QPushButton>

#include "core/ETelmora.h"
#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "platform/ui/MessageService.h"
#include "platform/base/Clock.h"
#include "reports/ReportConventions.h"

namespace tlm::reports {

namespace {
const QString kDialog1 = QStringLiteral("Impression de la 1° partie");
const QString kDialog2 = QStringLiteral("Impression de la 2° partie");
const QString kDialog3 = QStringLiteral("Impression de la 3° partie");

// Throws ETelmora quoting the field's raw text when it holds no valid date, so no caller ever goes
// on with an invalid QDate.
QDate requiredDate(const ui::MaskedDateEdit *field)
{
    const QDate d = dateFieldValue(field);
    if (!d.isValid())
        throw ETelmora(QStringLiteral("'%1' n'est pas une date correcte").arg(field->text()));
    return d;
}
} // namespace

// The order list is loaded last, after every field and document exists. If it fails, ETelmora
// leaves the constructor, and registerCahierV1 catches it.
TfrmImpCahierV1::TfrmImpCahierV1(core::TdmdMain *main, const QString &noEtab, report::ReportPrinter *printer,
                                 QWidget *parent)
    : TfrmImpBase(printer, parent), m_dmd(std::make_unique<TdmdImpCahierV1>(main, noEtab))
{
    setObjectName(QStringLiteral("frmImpCahierV1"));
    setWindowTitle(QStringLiteral("Volet 1 du cahier infirmier"));
    medDebut = addDateField(QStringLiteral("medDebut"), QStringLiteral("Date de début"));
    medFin = addDateField(QStringLiteral("medFin"), QStringLiteral("Date de fin"));
    addDocument(QStringLiteral("cbxPartie1"),
                QStringLiteral("1° partie (identification, accueil, orientation, liaisons)"),
                QStringLiteral("btnApercu1"));
    addDocument(QStringLiteral("cbxPartie2"), QStringLiteral("2° partie (accidents, besoins exprimés,suivi)"),
                QStringLiteral("btnApercu2"));
    addDocument(QStringLiteral("cbxPartie3"), QStringLiteral("3° partie (symptômes, soins donnés, observations)"),
                QStringLiteral("btnApercu3"));
    addDocument(QStringLiteral("cbxDouble"), QStringLiteral("Double à remettre au chef d'établissement"));
    previewButton(Copy)->hide(); // the copy is printed only
    setPrintDialog(Part1, kDialog1);
    setPrintDialog(Part2, kDialog2);
    setPrintDialog(Part3, kDialog3);
    setNoDocumentWarning(QStringLiteral("Veuillez cocher au moins un feuillet à imprimer"));
    const QDate today = ui::Clock::today();
    medDebut->setDate(today);
    medFin->setDate(today);
    setCloseQueries([this] { m_dmd->closeAll(); });
    m_dmd->loadOrder();
}

TfrmImpCahierV1::~TfrmImpCahierV1() = default;

// m_refused is set before the checks because requiredDate may throw, and a throw leaves it true so
// afterPreview keeps the focus in place. Both parameters are ignored: every document, previewed or
// printed, gets the same checks.
bool TfrmImpCahierV1::checkRequest(int, bool)
{
    m_refused = true;
    const QDate debut = requiredDate(medDebut);
    const QDate fin = requiredDate(medFin);
    if (fin < debut) {
        showErrorBox(QStringLiteral("La date de fin doit être supérieure ou égale à la date de début"));
        medFin->setFocus();
        return false;
    }
    m_refused = false;
    return true;
}

void TfrmImpCahierV1::afterPreview(int)
{
    // A refused request leaves the focus where its message put it.
    if (!m_refused)
        medDebut->setFocus();
}

// Re-reads the period on every call, so the two jobs of the copy each run prepare once. The
// heading takes the dates as typed, not reformatted.
report::PageModel TfrmImpCahierV1::layout(CahierPart part, bool copyLabel)
{
    m_dmd->prepare(requiredDate(medDebut), requiredDate(medFin));
    TdmdImpCahierV1::Heading h;
    h.debut = medDebut->text();
    h.fin = medFin->text();
    h.copyLabel = copyLabel;
    return m_dmd->layoutPart(part, h);
}

std::optional<report::PageModel> TfrmImpCahierV1::buildDocument(int doc)
{
    switch (doc) {
    case Part1:
        return layout(CahierPart::Part1, false);
    case Part2:
        return layout(CahierPart::Part2, false);
    case Part3:
        return layout(CahierPart::Part3, false);
    // Any document number other than the three parts lays out the reduced part 2 under the copy's
    // label.
    default:
        return layout(CahierPart::Copy, true);
    }
}

std::vector<TfrmImpBase::PrintJob> TfrmImpCahierV1::buildPrintJobs(int doc)
{
    // Parts 1 to 3 keep the base class's jobs. The copy yields two jobs, titled with the print
    // dialogs of parts 1 and 2.
    if (doc != Copy)
        return TfrmImpBase::buildPrintJobs(doc);
    // The copy: part 1 again with the copy's label, then the reduced part 2.
    std::vector<PrintJob> jobs;
    jobs.push_back({layout(CahierPart::Part1, true), true, kDialog1});
    jobs.push_back({layout(CahierPart::Copy, true), true, kDialog2});
    return jobs;
}

void registerCahierV1(frame::TFrameRegistry &frame)
{
    // Each run builds the window on the stack for the current establishment and passes its help
    // requests to the host. An ETelmora thrown while building or running it becomes an error box
    // rather than leaving the command.
    frame.addCommand(QStringLiteral("mniCahier1"), [](const frame::CommandRequest &r) {
        try {
            TfrmImpCahierV1 frm(&r.dmd, r.context.CurrentEtab(), &r.context.ReportPrinter(), r.parent);
            QObject::connect(&frm, &TfrmImpBase::helpRequested, &frm, [&r](int topic) { r.host.showHelp(topic); });
            frm.exec();
        } catch (const ETelmora &e) {
            ui::MessageService::showError(e.message());
        }
    });
}

} // namespace tlm::reports
