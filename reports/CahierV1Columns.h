#pragma once
// The columns of the nurse's log book, volume 1, as one table: for each
// column its number, title lines, group, width and the marks it prints for a
// visit; for each total row its label and the one rule that counts a visit in
// it. The sheet totals and the previous totals both count with these rules,
// so that what one printing carries is what the next one finds before it.

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace tlm::reports {

// Everything the columns need to know about one visit, read set-wise.
struct VisitFacts
{
    int pnum = 0;
    int order = 0; // "N° d'ordre": position in the establishment's visit order
    QDate pda;
    QString pha, phd, pnat, pau, pelereg, pdivcod, perscat;
    int destid = 0;      // 0: none
    QString nom, prenom; // of the pupil if one is found, otherwise of the staff member
    bool hasPupil = false;
    QDate birth; // the pupil's ELEDATNAIS (null: unknown)
    bool hasStaff = false;
    QString present;       // the staff member's PRESENT
    bool student = false;  // training code of the establishment beginning with 3 or 4
    QSet<int> motifs;      // F_PASMOT rows with MOTTY '*'
    QSet<int> liaisons;    // F_LIAIEL
    bool seeAgain = false; // an F_PASAR row
    bool hasScreening = false;
    QString depTyp, depI, depVM; // the screening row
    QString psy, psd, pobs;

    bool hasMotif(int m) const { return motifs.contains(m); }
    bool hasLiaison(int l) const { return liaisons.contains(l); }
};

using VisitRule = std::function<bool(const VisitFacts &)>;
using VisitText = std::function<QString(const VisitFacts &)>;

// Where a mark sits in its cell.
enum class CellPlace {
    Full,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

struct CellMark
{
    QString key; // the row field and page tag: "c<no>" or "c<no>.<key>"
    CellPlace place = CellPlace::Full;
    VisitText text;
};

struct CahierColumn
{
    int no = 0;     // 23 for "23"; part 3's "2-3" is 203
    QString number; // as printed under the titles
    QString title;  // lines separated by "\n"
    QString group;  // the bold group title over the column
    double widthMm = 6;
    bool rotated = true; // title written vertically
    bool wraps = false;  // part 3: the text wraps and the line grows
    std::vector<CellMark> marks;
};

struct TotalRow
{
    QString key; // "16J", "22MF", "5"...
    int column = 0;
    QString label; // "J:", "HP:", "" ...
    VisitRule counts;
};

// The four documents.
enum class CahierPart {
    Part1 = 1,
    Part2 = 2,
    Part3 = 3,
    Copy = 4
};

// Columns of a document, left to right.
std::vector<const CahierColumn *> cahierColumns(CahierPart part);
const CahierColumn *cahierColumn(int no);
// Total rows of a document, in column order then in the order of the column.
std::vector<const TotalRow *> cahierTotals(CahierPart part);
const std::vector<TotalRow> &allTotalRows();

// Titles written over several columns: (text, first column, last column, level);
// level 0 is the mention above the groups, 1 the groups, 2 their sub-titles.
struct GroupTitle
{
    QString text;
    int first = 0, last = 0;
    int level = 1;
};
std::vector<GroupTitle> cahierGroupTitles(CahierPart part);

// Counts of each total row over some visits, by key.
std::map<QString, int> countTotals(const std::vector<const TotalRow *> &rows, const std::vector<VisitFacts> &visits);

// Some rules on their own (tested by themselves).
bool isDayCall(const QString &pha);  // arrival later than "06:59" and earlier than "21:00"
bool isMajorAt(const VisitFacts &v); // 6574 days or more, or no birth date

} // namespace tlm::reports
