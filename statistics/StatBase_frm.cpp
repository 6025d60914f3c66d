/*
 * Common window of the statistics screens. It inserts a period group and, on request, a population
 * group with a division combo above the base's own widgets, and turns their state into
 * StatCriteria. Subclasses add their documents, fill the divisions and build each document from
 * criteria(). Before printing, checkRequest refuses a date range that periodRefusals rejects: it
 * shows every refusal for activities and only the first otherwise. Clicking a date field selects
 * the date range, and picking a division selects the division population.
 */
#include "statistics/StatBase_frm.h"

#include "platform/base/Clock.h"
#include "platform/ui/MaskedDateEdit.h"
#include "reports/ReportConventions.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tlm::statistics {

namespace {

QRadioButton *radio(QWidget *parent, const QString &name, const QString &caption)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    return r;
}

} // namespace

TfrmStatBase::TfrmStatBase(report::ReportPrinter *printer, PeriodWording wording, bool withPopulation, QWidget *parent)
    : reports::TfrmImpBase(printer, parent), m_wording(wording)
{
    setNoDocumentWarning(QStringLiteral("Veuillez sélectionner les statistiques à imprimer"));
    // The base's layout is cast to a QVBoxLayout, and the new groups are inserted at its top.
    auto *mainLayout = static_cast<QVBoxLayout *>(layout());

    auto *period = new QGroupBox(QStringLiteral("Période"), this);
    period->setObjectName(QStringLiteral("gbxPeriode"));
    auto *pg = new QGridLayout(period);
    rbAnneeEnCours = radio(period, QStringLiteral("rbAnneeEnCours"), QStringLiteral("Année en cours"));
    rbDateADate = radio(period, QStringLiteral("rbDateADate"), QStringLiteral("Date à date"));
    medDu = new ui::MaskedDateEdit(period);
    medDu->setObjectName(QStringLiteral("medDu"));
    medAu = new ui::MaskedDateEdit(period);
    medAu->setObjectName(QStringLiteral("medAu"));
    pg->addWidget(rbAnneeEnCours, 0, 0);
    pg->addWidget(rbDateADate, 1, 0);
    pg->addWidget(new QLabel(QStringLiteral("du"), period), 1, 1);
    pg->addWidget(medDu, 1, 2);
    pg->addWidget(new QLabel(QStringLiteral("au"), period), 1, 3);
    pg->addWidget(medAu, 1, 4);
    // Defaults: the current year, both dates set to today, and later the first population.
    rbAnneeEnCours->setChecked(true);
    const QDate today = ui::Clock::today();
    medDu->setDate(today);
    medAu->setDate(today);
    // Either period button moves the focus to the start date.
    for (QRadioButton *r : {rbAnneeEnCours, rbDateADate})
        connect(r, &QRadioButton::clicked, this, [this] { medDu->setFocus(Qt::OtherFocusReason); });
    medDu->installEventFilter(this);
    medAu->installEventFilter(this);
    // at counts the inserted groups, so the population group lands below the period group.
    int at = 0;
    mainLayout->insertWidget(at++, period);

    // criteria() and eventFilter() check rbTous and cbxDivision before touching this group.
    if (withPopulation) {
        auto *pop = new QGroupBox(QStringLiteral("Population"), this);
        pop->setObjectName(QStringLiteral("gbxPopulation"));
        auto *lg = new QGridLayout(pop);
        rbTous = radio(pop, QStringLiteral("rbTous"), QStringLiteral("Elèves et Personnels"));
        rbEleves = radio(pop, QStringLiteral("rbEleves"), QStringLiteral("Elèves : toutes les divisions"));
        rbDivision = radio(pop, QStringLiteral("rbDivision"), QStringLiteral("Elèves : par division"));
        rbPersonnels = radio(pop, QStringLiteral("rbPersonnels"), QStringLiteral("Personnels"));
        cbxDivision = new QComboBox(pop);
        cbxDivision->setObjectName(QStringLiteral("cbxDivision"));
        lg->addWidget(rbTous, 0, 0);
        lg->addWidget(rbEleves, 1, 0);
        lg->addWidget(rbDivision, 2, 0);
        lg->addWidget(cbxDivision, 2, 1);
        lg->addWidget(rbPersonnels, 3, 0);
        rbTous->setChecked(true);
        // activated fires only on a user choice, so refilling the combo in setDivisions does not
        // select the division population.
        connect(cbxDivision, &QComboBox::activated, this, [this](int) { rbDivision->setChecked(true); });
        for (QRadioButton *r : {rbTous, rbEleves, rbPersonnels})
            connect(r, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    cbxDivision->setCurrentIndex(-1);
            });
        cbxDivision->installEventFilter(this);
        mainLayout->insertWidget(at++, pop);
    }
}

void TfrmStatBase::setDivisions(const QStringList &codes)
{
    cbxDivision->clear();
    cbxDivision->addItems(codes);
    // No division is preselected after a refill.
    cbxDivision->setCurrentIndex(-1);
}

bool TfrmStatBase::eventFilter(QObject *watched, QEvent *event)
{
    // Only a mouse press selects the date range; a date field reached by keyboard leaves the
    // period as it is.
    if ((watched == medDu || watched == medAu) && event->type() == QEvent::MouseButtonPress)
        rbDateADate->setChecked(true);
    // Delete in the division combo clears the choice and is consumed. Every other event goes on to
    // the base filter.
    if (cbxDivision && watched == cbxDivision && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        cbxDivision->setCurrentIndex(-1);
        return true;
    }
    return reports::TfrmImpBase::eventFilter(watched, event);
}

StatCriteria TfrmStatBase::criteria() const
{
    StatCriteria c;
    // Dates are read only for a date range; otherwise the period of a default StatCriteria stays.
    if (rbDateADate->isChecked()) {
        c.period = StatPeriod::DateRange;
        c.from = reports::dateFieldValue(medDu);
        c.to = reports::dateFieldValue(medAu);
    }
    // When rbTous is checked none of the branches runs, and the default population stays.
    if (rbTous) {
        if (rbEleves->isChecked())
            c.population = StatPopulation::Pupils;
        else if (rbDivision->isChecked())
            c.population = StatPopulation::Division;
        else if (rbPersonnels->isChecked())
            c.population = StatPopulation::Staff;
        // The division text is read only for the division population, and is empty when no
        // division is chosen.
        if (c.population == StatPopulation::Division)
            c.division = cbxDivision->currentText();
    }
    return c;
}

bool TfrmStatBase::checkRequest(int, bool)
{
    const StatCriteria c = criteria();
    // The current year is always accepted; only a date range is checked.
    if (c.period != StatPeriod::DateRange)
        return true;
    const QStringList refusals = periodRefusals(m_wording, c.from, c.to, ui::Clock::today());
    if (refusals.isEmpty())
        return true;
    // Example: with three refusals, activities shows three warning boxes in turn, while accidents
    // shows only the first.
    if (m_wording == PeriodWording::Activities) {
        for (const QString &m : refusals)
            reports::showWarningBox(m);
    } else {
        reports::showWarningBox(refusals.first());
    }
    return false;
}

} // namespace tlm::statistics
