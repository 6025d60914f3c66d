#pragma once
// Statistics of the current nurse's educational actions: pupils reached per
// project and per theme.

#include "statistics/StatBase_dmd.h"

namespace tlm::statistics {

class TdmdStatAct : public TdmdStatBase
{
    Q_OBJECT
public:
    enum Stat {
        ParProjet,
        ParTheme
    };

    // Counts the projects and the themes (for the charts' heights);
    // ETelmora "Impossible d'initialiser les statistiques pour les
    // activités" when they cannot be counted. etab may be empty (the page
    // header is then blank).
    TdmdStatAct(core::TdmdMain *main, int mifId, const QString &etab, QObject *parent = nullptr);

    int projectCount() const { return m_projects; }
    int themeCount() const { return m_themes; }
    // 5 inches up to 10 rows, 8 up to 20, 12 beyond.
    static double chartHeightMm(int rows);

    // Sum of ACTEDUNB per project or theme, in the statement's order;
    // ETelmora with the engine's message when the statement fails. Only the
    // period of the criteria is used; "Année en cours" has no date condition.
    StatRows count(Stat stat, const StatCriteria &c);
    report::PageModel layout(Stat stat, const StatCriteria &c);

    static QString title(Stat stat);

private:
    int m_mifId;
    int m_projects = 0;
    int m_themes = 0;
};

} // namespace tlm::statistics
