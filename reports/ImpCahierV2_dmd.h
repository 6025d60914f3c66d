#pragma once
// The data of the nurse's log book, volume 2: the current nurse's activities
// of a period, one line per activity on two parts (part 1: educational
// actions, research actions, adapted arrangements; part 2: meetings,
// trainings, other activities and the observations).

#include "platform/db/FbDatabase.h"
#include "platform/db/FbQuery.h"
#include "platform/report/PageModel.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportDefinition.h"

#include <QDate>
#include <QObject>

#include <vector>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::reports {

// Numbers the projects of a printing in order of first appearance: for each
// row, 0 when it has no project (an id of 0 or less), otherwise the 1-based
// position of its project; `order` lists the projects once each.
struct ProjectNumbering
{
    std::vector<int> numbers;
    std::vector<int> order;
};
ProjectNumbering numberProjects(const std::vector<int> &projectIds);

// The first day of the school year: "dd/mm" of the year change followed by
// the school year (null when it does not make a date).
QDate schoolYearStart(const QString &yearChangeDay, int schoolYear);

class TdmdImpCahierV2 : public QObject
{
    Q_OBJECT
public:
    // Reads the nurse and the projects; ETelmora "Impossible d'initialiser le
    // volet 2 du cahier" when they cannot be read.
    TdmdImpCahierV2(core::TdmdMain *main, int noInf, QObject *parent = nullptr);
    ~TdmdImpCahierV2() override;

    db::FbTransaction IBtrnCahier;
    db::FbQuery IBqryAct;  // the nurse's activities of the period
    db::FbQuery IBqryMif;  // the nurse
    db::FbQuery IBqryProj; // the projects

    // Reads the activities from jour1 to jour2, both days included;
    // ETelmora "Erreur lors de la préparation du cahier" on failure.
    void prepare(const QDate &jour1, const QDate &jour2);
    // "NOM Prénom" of the nurse, each right-trimmed.
    QString nurseName() const;

    // The lines of a part (1 or 2) for the activities read, cells "c<n>" by
    // column number and "date"; for part 1 also the project summary.
    report::Rows rows(int part, QStringList *summary = nullptr) const;
    report::ReportDefinition definition(int part, const QStringList &summary) const;
    report::PageModel layoutPart(int part) const;

    void closeAll();

private:
    int m_noInf;
};

} // namespace tlm::reports
