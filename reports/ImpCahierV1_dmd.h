#pragma once
// The data of the nurse's log book, volume 1: the visits of the current
// establishment in a period, one line per visit on three parts (part 1
// identification, reception, orientation and liaisons; part 2 accidents,
// needs and follow-up; part 3 the confidential texts), and the reduced copy
// of part 2 for the head of the establishment. Every total is counted by the
// rules of the column table (CahierV1Columns.h), over the visits of the period
// for the sheet and over the earlier visits for the previous totals.

#include <QDate>
#include <QHash>
#include <QObject>

#include <map>
#include <vector>

#include "platform/db/FbDatabase.h"
#include "platform/db/FbQuery.h"
#include "platform/report/PageModel.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportDefinition.h"
#include "reports/CahierV1Columns.h"

namespace tlm::core {
class TdmdMain;
}

namespace tlm::reports {

// The three totals of a printing, by total-row key.
struct CahierTotals
{
    std::map<QString, int> sheet, previous, carried;
};

class TdmdImpCahierV1 : public QObject
{
    Q_OBJECT
public:
    TdmdImpCahierV1(core::TdmdMain *main, const QString &noEtab, QObject *parent = nullptr);
    ~TdmdImpCahierV1() override;

    db::FbTransaction IBtrnCahierV1;
    db::FbQuery IBqryOrdre;  // the visit order list
    db::FbQuery IBqryPassag; // visits of a range of days, with the person
    db::FbQuery IBqryMef;    // training codes of the establishment
    db::FbQuery IBqryPasmot; // motifs of the visits of a range
    db::FbQuery IBqryLiaiel; // liaisons
    db::FbQuery IBqryPasar;  // persons to see again
    db::FbQuery IBqryDepinf; // screenings
    db::FbQuery IBqryEtab;   // the establishment's name

    // The visit order list: every visit of the establishment that is not
    // erroneous, by date, arrival time and number. ETelmora "Impossible
    // d'établir l'ordre des passages" when it cannot be read.
    void loadOrder();
    // The order number of a visit (0: not in the list).
    int orderOf(int pnum) const { return m_order.value(pnum, 0); }

    // Reads the earlier visits (ETelmora "Echec du calcul pour les passages
    // antérieurs") and the visits from jour1 to jour2, both days included
    // (ETelmora "Erreur lors de la préparation du cahier").
    void prepare(const QDate &jour1, const QDate &jour2);

    const std::vector<VisitFacts> &visits() const { return m_period; }
    const std::vector<VisitFacts> &earlierVisits() const { return m_earlier; }
    CahierTotals totals(CahierPart part) const;

    // The lines of a document: one per visit, fields by mark key plus "PDA".
    report::Rows rows(CahierPart part) const;
    // The page header of the period prepared: "Journée du :" for one day,
    // otherwise "Période du :" and a heading for each visit day; the dates
    // as typed in the window.
    struct Heading
    {
        QString debut, fin;     // "dd/mm/yy"
        bool copyLabel = false; // "Double à remettre au chef d'établissement"
    };
    report::ReportDefinition definition(CahierPart part, const Heading &heading) const;
    report::PageModel layoutPart(CahierPart part, const Heading &heading) const;

    QString etabName() const { return m_etabName; }
    void closeAll();

private:
    std::vector<VisitFacts> readVisits(const QDate &from, const QDate &toExclusive);

    QString m_noEtab;
    QString m_etabName;
    QHash<int, int> m_order;
    QHash<QString, bool> m_studentCodes; // MEFLCF -> a student's training
    QDate m_jour1, m_jour2;
    std::vector<VisitFacts> m_earlier, m_period;
};

} // namespace tlm::reports
