#pragma once
// The documents of one visit (the visit, its screening, its exemptions, its
// accident) and of its person (all visits, all exemptions, over the current
// year or a period). One read-committed transaction; each statement reads a
// document's rows with their labels joined in.

#include "platform/db/FbDatabase.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportDefinition.h"

#include <QDate>
#include <QObject>
#include <optional>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::reports {

// A period of the person's documents; none: the current year (every row of
// the current-year tables).
struct HistoPeriod
{
    QDate from, to;
    bool isSet() const { return from.isValid(); }
};

class TdmdImpHisto : public QObject
{
    Q_OBJECT
public:
    explicit TdmdImpHisto(core::TdmdMain *main, QObject *parent = nullptr);
    ~TdmdImpHisto() override;

    db::FbTransaction IBtrnImp;

    // Reads the visit and its screening, exemptions and accident; the same
    // visit again is not read again. ETelmora "Problème dans le fichier des
    // passages".
    void loadVisit(int pnum);
    int loadedVisit() const { return m_pnum; }
    // How many times a visit was read (an unchanged visit is not read again).
    int loadCount() const { return m_loads; }

    bool hasScreening() const { return m_screening.has_value(); }
    bool hasExemptions() const { return !m_exemptions.empty(); }
    bool hasAccident() const { return m_accident.has_value(); }
    QDate visitDate() const;
    QString arrival() const;
    // "NAME First names" of the visit's person.
    QString personName() const;

    // The documents of the visit: rows and definitions.
    report::Rows visitRows() const { return {m_visit}; }
    report::Rows screeningRows() const;
    report::Rows exemptionRows() const;
    report::Rows accidentRows() const;
    static report::ReportDefinition screeningDefinition();
    static report::ReportDefinition exemptionDefinition();
    // Declared accidents show their certificate dates.
    static report::ReportDefinition accidentDefinition(bool declared);
    bool accidentDeclared() const;

    // The person's visits (nature E left out), by date and arrival.
    report::Rows allVisits(const HistoPeriod &period);
    static report::ReportDefinition allVisitsDefinition(const QString &name, const HistoPeriod &period,
                                                        bool confidential);
    // The person's exemptions by start date (visits of nature E left out);
    // ETelmora "Aucune dispense pour cette personne pendant cette période"
    // when there is none.
    report::Rows allExemptions(const HistoPeriod &period);
    static report::ReportDefinition allExemptionsDefinition(const QString &name, const HistoPeriod &period);

    void closeAll();

private:
    QList<QVariantList> rows(const QString &sql, const QVariantList &params);
    report::Record withIdentity(report::Record r) const;

    core::TdmdMain *m_main;
    int m_pnum = 0;
    int m_loads = 0;
    report::Record m_visit;
    std::optional<report::Record> m_screening;
    report::Rows m_exemptions;
    std::optional<report::Record> m_accident;
};

} // namespace tlm::reports
