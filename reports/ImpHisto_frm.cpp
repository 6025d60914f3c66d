/*
 * The print window for one visit and its person's history. The constructor registers six
 * documents, places the four visit documents in one frame and the two person lists with a period
 * choice in another, then loads the visit. setVisit reads the visit through the data module,
 * titles the frame with its date and arrival time, and disables and unticks the screening,
 * exemption and accident documents the visit does not have. buildDocument pairs each document
 * number with a definition and rows from the data module. The two lists need the period, which
 * checkRequest reads first so that a bad date throws before any layout.
 */
#include "reports/ImpHisto_frm.h"

#include "core/ETelmora.h"
#include "platform/report/Layout.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TwoDigitYear.h"
#include "reports/VisitPrints.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tlm::reports {

using namespace report;

namespace {

// A blank field becomes an invalid QDate, so blank and impossible dates raise the same ETelmora
// message, which quotes the text shown in the field.
QDate requiredDate(const tlm::ui::MaskedDateEdit *field)
{
    const QDate d = field->isBlank() ? QDate() : field->date();
    if (!d.isValid())
        throw ETelmora(tlm::ui::notADateMessage(field->displayText()));
    return d;
}

} // namespace

TfrmImpHisto::TfrmImpHisto(core::TdmdMain *main, int pnum, ReportPrinter *printer, QWidget *parent)
    : TfrmImpBase(printer, parent), m_dmd(std::make_unique<TdmdImpHisto>(main))
{
    setObjectName(QStringLiteral("frmImpHisto"));
    setWindowTitle(QStringLiteral("Impression passage(s)"));
    setNoDocumentWarning(QStringLiteral("Veuillez cocher au moins un feuillet à imprimer"));
    setCloseAfterPrint(false);
    setCloseQueries([this] { m_dmd->closeAll(); });

    addDocument(QStringLiteral("cbxPassage"), QStringLiteral("Accueil, orientation, besoin, ..."));
    addDocument(QStringLiteral("cbxDepistage"), QStringLiteral("Dépistage(s)"));
    addDocument(QStringLiteral("cbxDispense"), QStringLiteral("Dispense(s)"));
    addDocument(QStringLiteral("cbxAccident"), QStringLiteral("Accident"));
    addDocument(QStringLiteral("cbxTousPassages"), QStringLiteral("Tous les passages"));
    addDocument(QStringLiteral("cbxToutesDispenses"), QStringLiteral("Toutes les dispenses"));

    // The visit's frame.
    gbxPassage = new QGroupBox(this);
    gbxPassage->setObjectName(QStringLiteral("gbxPassage"));
    auto *gp = new QGridLayout(gbxPassage);
    // DocPassage to DocAccident are consecutive enum values 0 to 3, so each visit document is
    // placed using its own number.
    for (int d = DocPassage; d <= DocAccident; ++d)
        placeDocument(d, gp, d);
    gp->setColumnStretch(2, 1);
    contentLayout()->addWidget(gbxPassage);

    // The person's frame: the period, then the two lists.
    gbxAutres = new QGroupBox(QStringLiteral(" Autres passages "), this);
    gbxAutres->setObjectName(QStringLiteral("gbxAutres"));
    auto *ga = new QVBoxLayout(gbxAutres);
    auto *periodLine = new QHBoxLayout;
    rbAnneeEnCours = new QRadioButton(QStringLiteral("Année en cours"));
    rbAnneeEnCours->setObjectName(QStringLiteral("rbAnneeEnCours"));
    rbDateADate = new QRadioButton(QStringLiteral("Date à date"));
    rbDateADate->setObjectName(QStringLiteral("rbDateADate"));
    // With "Année en cours" ticked, period() returns an unset HistoPeriod and the two dates are
    // not read at all.
    rbAnneeEnCours->setChecked(true);
    medDu = new tlm::ui::MaskedDateEdit;
    medDu->setObjectName(QStringLiteral("medDu"));
    medAu = new tlm::ui::MaskedDateEdit;
    medAu->setObjectName(QStringLiteral("medAu"));
    periodLine->addWidget(rbAnneeEnCours);
    periodLine->addWidget(rbDateADate);
    for (auto [label, field] : {std::pair{"du", medDu}, {"au", medAu}}) {
        auto *l = new QLabel(QLatin1String(label));
        l->setBuddy(field);
        // Sized to fit the mask text "00/00/0000" in the field's own font, plus 12 pixels.
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 12);
        // A click in a date chooses "Date à date".
        field->installEventFilter(this);
        periodLine->addWidget(l);
        periodLine->addWidget(field);
    }
    periodLine->addStretch();
    ga->addLayout(periodLine);
    auto *lists = new QGridLayout;
    placeDocument(DocTousPassages, lists, 0);
    chkConfid = new QCheckBox(QStringLiteral("Informations confidentielles"));
    chkConfid->setObjectName(QStringLiteral("chkConfid"));
    // Ticked by default; its state is passed only to allVisitsDefinition.
    chkConfid->setChecked(true);
    lists->addWidget(chkConfid, 0, 2);
    placeDocument(DocToutesDispenses, lists, 1);
    lists->setColumnStretch(3, 1);
    ga->addLayout(lists);
    contentLayout()->addWidget(gbxAutres);

    // This must come last because setVisit uses gbxPassage and the document boxes created above.
    setVisit(pnum);
}

TfrmImpHisto::~TfrmImpHisto() = default;

void TfrmImpHisto::setVisit(int pnum)
{
    m_dmd->loadVisit(pnum);
    // The title reads " Passage du dd/MM/yyyy à <arrival> ", with spaces padding the group box
    // caption.
    gbxPassage->setTitle(QStringLiteral(" Passage du ") + m_dmd->visitDate().toString(QStringLiteral("dd/MM/yyyy")) +
                         QStringLiteral(" à ") + m_dmd->arrival() + QStringLiteral(" "));
    // Each optional document is paired with whether the loaded visit has it. The visit document
    // itself is always available.
    const std::pair<int, bool> present[] = {{DocDepistage, m_dmd->hasScreening()},
                                            {DocDispense, m_dmd->hasExemptions()},
                                            {DocAccident, m_dmd->hasAccident()}};
    for (const auto &[doc, on] : present) {
        documentBox(doc)->setEnabled(on);
        previewButton(doc)->setEnabled(on);
        // A box is unticked when it is disabled, so a ticked document left over from a previous
        // visit is not printed for a visit that lacks it.
        if (!on)
            documentBox(doc)->setChecked(false);
    }
}

bool TfrmImpHisto::eventFilter(QObject *watched, QEvent *event)
{
    // Focus-in is handled as well as mouse presses, so tabbing into a date also selects "Date à
    // date".
    if ((watched == medDu || watched == medAu) &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn))
        rbDateADate->setChecked(true);
    // The event is still passed on, so the date field receives its click or focus as usual.
    return TfrmImpBase::eventFilter(watched, event);
}

HistoPeriod TfrmImpHisto::period() const
{
    if (!rbDateADate->isChecked())
        return {};
    HistoPeriod p;
    p.from = requiredDate(medDu);
    p.to = requiredDate(medAu);
    return p;
}

bool TfrmImpHisto::checkRequest(int doc, bool)
{
    // The period is read before anything is printed.
    const bool lists = doc < 0
                           ? documentBox(DocTousPassages)->isChecked() || documentBox(DocToutesDispenses)->isChecked()
                           : doc >= DocTousPassages;
    // The result is discarded; only the ETelmora thrown for a bad date matters. The method
    // otherwise always returns true.
    if (lists)
        period();
    return true;
}

std::optional<PageModel> TfrmImpHisto::buildDocument(int doc)
{
    TdmdImpHisto &d = *m_dmd;
    switch (doc) {
    case DocPassage:
        return layoutReport(visitDocumentDefinition(false), d.visitRows());
    case DocDepistage:
        return layoutReport(TdmdImpHisto::screeningDefinition(), d.screeningRows());
    case DocDispense:
        return layoutReport(TdmdImpHisto::exemptionDefinition(), d.exemptionRows());
    case DocAccident:
        return layoutReport(TdmdImpHisto::accidentDefinition(d.accidentDeclared()), d.accidentRows());
    case DocTousPassages: {
        // The period is read again because checkRequest kept no value. The same p feeds both the
        // definition's heading and the row query.
        const HistoPeriod p = period();
        return layoutReport(TdmdImpHisto::allVisitsDefinition(d.personName(), p, chkConfid->isChecked()),
                            d.allVisits(p));
    }
    case DocToutesDispenses: {
        const HistoPeriod p = period();
        return layoutReport(TdmdImpHisto::allExemptionsDefinition(d.personName(), p), d.allExemptions(p));
    }
    }
    // This is reached only for a number outside the enum; no document is produced.
    return std::nullopt;
}

} // namespace tlm::reports
