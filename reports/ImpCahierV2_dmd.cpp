/*
 * Builds the two parts of volume 2 of the nurse's log book: one nurse's activities between two
 * dates, laid out landscape as a ruled register. The constructor binds the three queries to one
 * transaction and opens the nurse and project queries. prepare must then open the activity query
 * for a period before rows yields anything. rows turns each activity into cells keyed "c" plus the
 * column number, chosen by the activity's type, and numbers the projects it meets. definition
 * builds the bands from the static column and group tables, and layoutPart chains the two.
 */
#include "reports/ImpCahierV2_dmd.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/report/Layout.h"

#include <algorithm>

namespace tlm::reports {

using namespace tlm::report;

namespace {

const QString kInitFailed = QStringLiteral("Impossible d'initialiser le volet 2 du cahier");
const QString kPrepareFailed = QStringLiteral("Erreur lors de la préparation du cahier");

QString trimmed(const QVariant &v)
{
    return core::TrimRight(v.toString());
}
// A null value gives an empty cell rather than "0", so an unset count prints blank.
QString number(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toInt());
}

// no is both the number printed under the column and the suffix of its cell field, "c<no>".
struct Column
{
    int no; // 0: the dates column
    QString title;
    double width; // mm
    bool rotated;
};

// Any part other than 1 gets part 2's table. Summing the widths gives 272 mm for part 1 and 282 mm
// for part 2, inside the 284 mm the page header and footer span.
const QList<Column> &columns(int part)
{
    static const QList<Column> part1 = {{0, QStringLiteral("Dates"), 16, false},
                                        {1, QStringLiteral("THEMES"), 40, false},
                                        {2, QStringLiteral("Classe ou groupe"), 18, true},
                                        {3, QStringLiteral("Nombre d'élèves et\nd'étudiants concernés"), 12, true},
                                        {4, QStringLiteral("Infirmier(ère) seul(e)"), 10, true},
                                        {5, QStringLiteral("En partenariat"), 10, true},
                                        {6, QStringLiteral("Action intégrée dans\nun projet"), 14, true},
                                        {7, QStringLiteral("Evaluation"), 12, true},
                                        {8, QStringLiteral("THEMES"), 40, false},
                                        {9, QStringLiteral("Origine"), 10, true},
                                        {10, QStringLiteral("Niveau ciblé"), 10, true},
                                        {11, QStringLiteral("Infirmier(ère) seul(e)"), 10, true},
                                        {12, QStringLiteral("En partenariat"), 10, true},
                                        {13, QStringLiteral("Evènements graves"), 12, true},
                                        {14, QStringLiteral("Maladies transmissibles"), 12, true},
                                        {15, QStringLiteral("Maltraitances"), 12, true},
                                        {16, QStringLiteral("Violences sexuelles"), 12, true},
                                        {17, QStringLiteral("Hygiène, sécurité,\nergonomie"), 12, true}};
    static const QList<Column> part2 = {{0, QStringLiteral("Dates"), 16, false},
                                        {18, QStringLiteral("OBJETS"), 50, false},
                                        {19, QStringLiteral("Internes - Externes"), 14, true},
                                        {20, QStringLiteral("THEMES"), 50, false},
                                        {21, QStringLiteral("Nombre de jours"), 14, true},
                                        {22, QStringLiteral("Nombre d'élèves et \nd'étudiants"), 14, true},
                                        {23, QStringLiteral("Nombre d'étudiants \ninfirmiers"), 14, true},
                                        {24, QStringLiteral("Nombre de personnels "), 14, true},
                                        {25, QStringLiteral("Nombre de tutorats "), 14, true},
                                        {26, QStringLiteral("DIVERS"), 40, false},
                                        {27, QStringLiteral("OBSERVATIONS"), 42, false}};
    return part == 1 ? part1 : part2;
}

// Group titles over ranges of columns (first, last).
struct GroupTitle
{
    QString text;
    int first, last;
    int level; // 0: top row, 1: second row
};
// first and last are column numbers, not list positions. A level-1 title sits under the level-0
// title whose range holds it: in part 2, "Reçues" (21) and "Dispensées" (22 to 25) sit under
// "FORMATIONS" (20 to 25).
const QList<GroupTitle> &groupTitles(int part)
{
    static const QList<GroupTitle> part1 = {
        {QStringLiteral("ACTIONS EDUCATIVES"), 1, 7, 0},
        {QStringLiteral("ACTIONS DE RECHERCHE"), 8, 12, 0},
        {QStringLiteral("PARTICIPATION A LA MISE EN PLACE DE DISPOSITIFS ADAPTES"), 13, 17, 0}};
    static const QList<GroupTitle> part2 = {
        {QStringLiteral("REUNIONS"), 18, 19, 0}, {QStringLiteral("FORMATIONS"), 20, 25, 0},
        {QStringLiteral("Reçues"), 21, 21, 1},   {QStringLiteral("Dispensées"), 22, 25, 1},
        {QStringLiteral("DIVERS"), 26, 26, 0},   {QStringLiteral("OBSERVATIONS"), 27, 27, 0}};
    return part == 1 ? part1 : part2;
}

// Sums the widths of the columns listed before the one numbered no; an unknown number returns the
// full table width. Example: part 2, column 20 gives 16 + 50 + 14 = 80 mm.
double columnLeft(int part, int no)
{
    double x = 0;
    for (const Column &c : columns(part)) {
        if (c.no == no)
            return x;
        x += c.width;
    }
    return x;
}
// Returns 0 for a number not in the part's table.
double columnWidth(int part, int no)
{
    for (const Column &c : columns(part))
        if (c.no == no)
            return c.width;
    return 0;
}

// All lengths are in millimetres; kInch converts the inch-based spacing of the summary.
constexpr double kGroupRow = 6;     // height of a row of group titles
constexpr double kTitleHeight = 42; // height of the column titles
constexpr double kNumberRow = 5;
constexpr double kLine = 5;
constexpr double kPad = 0.8; // text inside a ruled cell
constexpr double kInch = 25.4;

// Rows of group titles of a part: one, or two when a group is divided.
int groupRows(int part)
{
    // Part 1 has only level-0 titles and gives 1; part 2 gives 2 because of its level-1 titles.
    int rows = 0;
    for (const GroupTitle &g : groupTitles(part))
        rows = std::max(rows, g.level + 1);
    return rows;
}

// True when some title of a deeper level lies wholly inside g's range, as "FORMATIONS" does in
// part 2.
bool divided(int part, const GroupTitle &g)
{
    for (const GroupTitle &sub : groupTitles(part))
        if (sub.level > g.level && sub.first >= g.first && sub.last <= g.last)
            return true;
    return false;
}

// The cell of a group title: a group with nothing below it takes every row
// of group titles, so the column titles under it start at the same height.
QRectF groupCell(int part, const GroupTitle &g)
{
    // Example, part 2: "REUNIONS" starts at x = 16 and is 66 + 14 − 16 = 64 mm wide. It is not
    // divided, so it is 2 × 6 = 12 mm high, while the divided "FORMATIONS" is 6 mm high and
    // "Reçues" sits below it at y = 6.
    const double x = columnLeft(part, g.first);
    const double w = columnLeft(part, g.last) + columnWidth(part, g.last) - x;
    const double y = g.level * kGroupRow;
    const double h = divided(part, g) ? kGroupRow : (groupRows(part) - g.level) * kGroupRow;
    return QRectF(x, y, w, h);
}

// Where a column's title starts: below the lowest group title over it (the
// top of the header when there is none).
double titleTop(int part, int no)
{
    // Example, part 2: column 20 starts at 6, under "FORMATIONS"; column 21 starts at 12, under
    // "Reçues". Column 0 has no group, so "Dates" spans the whole title height from 0.
    double top = 0;
    for (const GroupTitle &g : groupTitles(part))
        if (no >= g.first && no <= g.last)
            top = std::max(top, groupCell(part, g).bottom());
    return top;
}

} // namespace

// Each id above zero gets the 1-based rank of its first appearance; zero or a negative id gets 0.
// order lists the distinct ids in first-seen order. Example: {7, 0, 3, 7} gives numbers {1, 0, 2,
// 1} and order {7, 3}.
ProjectNumbering numberProjects(const std::vector<int> &projectIds)
{
    ProjectNumbering out;
    for (int id : projectIds) {
        if (id <= 0) {
            out.numbers.push_back(0);
            continue;
        }
        auto it = std::find(out.order.begin(), out.order.end(), id);
        if (it == out.order.end()) {
            out.order.push_back(id);
            out.numbers.push_back(int(out.order.size()));
        } else {
            out.numbers.push_back(int(it - out.order.begin()) + 1);
        }
    }
    return out;
}

// Appends "/" and the year to the trimmed day-month text and parses the result as dd/MM/yyyy,
// giving an invalid QDate when that fails. Example: "01/09 " and 2024 give 1 September 2024.
QDate schoolYearStart(const QString &yearChangeDay, int schoolYear)
{
    return QDate::fromString(yearChangeDay.trimmed() + QLatin1Char('/') + QString::number(schoolYear),
                             QStringLiteral("dd/MM/yyyy"));
}

TdmdImpCahierV2::TdmdImpCahierV2(core::TdmdMain *main, int noInf, QObject *parent)
    : QObject(parent), IBtrnCahier(&main->IBTelmora), m_noInf(noInf)
{
    // All three queries share one transaction. IBqryAct is only parameterised here and is first
    // opened by prepare.
    for (db::FbQuery *q : {&IBqryAct, &IBqryMif, &IBqryProj}) {
        q->setDatabase(&main->IBTelmora);
        q->setTransaction(&IBtrnCahier);
    }
    IBqryAct.setSql(QStringLiteral(
        "select * from F_ACT where MIFID= :NoInf and ACTRDAT between :Jour1 and :Jour2 order by ACTRDAT,ACTTHE"));
    IBqryMif.setSql(QStringLiteral("select * from F_MIF where MIFID=:NoInf"));
    IBqryProj.setSql(QStringLiteral("select * from F_PROJ"));
    IBqryAct.setParam(QStringLiteral("NoInf"), noInf);
    IBqryMif.setParam(QStringLiteral("NoInf"), noInf);
    // Any failure to open closes whatever did open and reports only kInitFailed, dropping the
    // original error.
    try {
        IBqryMif.open();
        IBqryProj.open();
    } catch (...) {
        closeAll();
        throw ETelmora(kInitFailed);
    }
}

TdmdImpCahierV2::~TdmdImpCahierV2()
{
    // Nothing may escape the destructor, so failures while closing or committing are swallowed.
    try {
        closeAll();
        if (IBtrnCahier.inTransaction())
            IBtrnCahier.commit();
    } catch (...) {
    }
}

void TdmdImpCahierV2::closeAll()
{
    for (db::FbQuery *q : {&IBqryAct, &IBqryMif, &IBqryProj})
        if (q->isOpen())
            q->close();
}

void TdmdImpCahierV2::prepare(const QDate &jour1, const QDate &jour2)
{
    // The query is closed before its dates change, and the projects are reopened. Any failure
    // surfaces only as kPrepareFailed.
    try {
        if (IBqryAct.isOpen())
            IBqryAct.close();
        IBqryAct.setParam(QStringLiteral("Jour1"), jour1);
        IBqryAct.setParam(QStringLiteral("Jour2"), jour2);
        IBqryAct.open();
        core::Reopen(IBqryProj);
    } catch (...) {
        throw ETelmora(kPrepareFailed);
    }
}

QString TdmdImpCahierV2::nurseName() const
{
    // Empty when the query is closed or found no row for this nurse.
    if (!IBqryMif.isOpen() || IBqryMif.isEmpty())
        return QString();
    return trimmed(IBqryMif.value(QStringLiteral("MIFNOM"))) + QLatin1Char(' ') +
           trimmed(IBqryMif.value(QStringLiteral("MIFPRE")));
}

Rows TdmdImpCahierV2::rows(int part, QStringList *summary) const
{
    Rows out;
    // Before prepare the activity query is closed, and no rows come back.
    if (!IBqryAct.isOpen())
        return out;
    const int n = IBqryAct.recordCount();
    const int fDate = IBqryAct.fieldIndex(QStringLiteral("ACTRDAT"));
    auto at = [&](int row, const char *field) {
        return IBqryAct.valueAt(row, IBqryAct.fieldIndex(QLatin1String(field)));
    };

    // Projects are numbered over every activity, in the query's date-then-theme order, so the
    // "(n)" on a line matches the summary line "Projet (n) : label".
    std::vector<int> projects;
    for (int r = 0; r < n; ++r)
        projects.push_back(at(r, "PROJID").toInt());
    const ProjectNumbering numbering = numberProjects(projects);
    // The summary is filled only when asked for; layoutPart asks for it on both parts, but only
    // part 1's definition prints it.
    if (summary) {
        summary->clear();
        for (size_t i = 0; i < numbering.order.size(); ++i)
            *summary << QStringLiteral("Projet ") + QLatin1Char('(') + QString::number(i + 1) + QLatin1Char(')') +
                            QStringLiteral(" : ") +
                            trimmed(IBqryProj.lookup(QStringLiteral("PROJID"), numbering.order[i],
                                                     QStringLiteral("PROJLIB")));
    }

    for (int r = 0; r < n; ++r) {
        Record rec;
        const int kind = at(r, "TYPACTID").toInt();
        const QString theme = trimmed(at(r, "ACTTHE"));
        auto cell = [&](int no, const QString &text) { rec.set(QStringLiteral("c%1").arg(no), text); };
        rec.set(QStringLiteral("ACTNO"), at(r, "ACTNO"));
        rec.set(QStringLiteral("date"), IBqryAct.valueAt(r, fDate).toDate().toString(QStringLiteral("dd/MM/yy")));
        if (part == 1) {
            // Type 1 fills columns 1 to 5. A mark of "V" sets the star in column 4, and any other
            // value sets it in column 5, so every type-1 line has exactly one of the two.
            if (kind == 1) {
                cell(1, theme);
                cell(2, trimmed(at(r, "ACTEDUCO")));
                cell(3, number(at(r, "ACTEDUNB")));
                const bool alone = trimmed(at(r, "ACTEDUS")) == QLatin1String("V");
                cell(4, alone ? QStringLiteral("*") : QString());
                cell(5, alone ? QString() : QStringLiteral("*"));
            }
            // Any line tied to a project, whatever its type, shows "* (n)" in column 6.
            if (numbering.numbers[r] > 0)
                cell(6, QStringLiteral("* ") + QLatin1Char('(') + QString::number(numbering.numbers[r]) +
                            QLatin1Char(')'));
            cell(7, trimmed(at(r, "ACTOA")));
            // Types 2 and 3 fill the research columns; the type picks the star's column, 11 for
            // type 2 and 12 for type 3.
            if (kind == 2 || kind == 3) {
                cell(8, theme);
                cell(10, trimmed(at(r, "ACTEDUTY")));
                cell(kind == 2 ? 11 : 12, QStringLiteral("*"));
            }
            cell(9, trimmed(at(r, "ACTREOR")));
            // Columns 13 to 17 take these five fields in order, on every line.
            const char *marks[5] = {"ACTDAEG", "ACTDAMT", "ACTDAM", "ACTDAVS", "ACTDAHSE"};
            for (int i = 0; i < 5; ++i)
                cell(13 + i, trimmed(at(r, marks[i])));
        } else {
            if (kind == 5 || kind == 6) {
                cell(18, theme);
                cell(19, kind == 5 ? QStringLiteral("I") : QStringLiteral("E"));
            }
            if (kind == 7 || kind == 8)
                cell(20, theme);
            if (kind == 7)
                cell(21, number(at(r, "ACTNBJFR")));
            if (kind == 8) {
                cell(22, number(at(r, "ACTEDUNB")));
                cell(23, number(at(r, "ACTEENB")));
                cell(24, number(at(r, "ACTPERSNB")));
                cell(25, number(at(r, "ACTTUTNB")));
            }
            if (kind == 9 || kind == 10)
                cell(26, theme);
            cell(27, trimmed(at(r, "ACTOBS")));
        }
        out.push_back(std::move(rec));
    }
    return out;
}

ReportDefinition TdmdImpCahierV2::definition(int part, const QStringList &summary) const
{
    ReportDefinition d;
    d.name = part == 1 ? QStringLiteral("Cahier infirmier - Volet 2 (1° partie)")
                       : QStringLiteral("Cahier infirmier - Volet 2 (2° partie)");
    d.page.orientation = Orientation::Landscape;
    const FontSpec bold{QStringLiteral("Arial"), 11, true};
    const FontSpec small{QStringLiteral("Arial"), 7};
    const FontSpec cellFont{QStringLiteral("Arial"), 8};

    d.pageHeader.heightMm = 14;
    d.pageHeader.add(textElement(QStringLiteral("titreCahier"), QRectF(0, 0, 140, 6),
                                 QStringLiteral("CAHIER DE L'INFIRMIER(E)"), bold));
    d.pageHeader.add(textElement(QStringLiteral("titreVolet"), QRectF(0, 6, 140, 6),
                                 part == 1 ? QStringLiteral("Volet N°2 : Activités (1° partie)")
                                           : QStringLiteral("Volet N°2 : Activités (2° partie)"),
                                 bold));
    d.pageHeader.add(textElement(QStringLiteral("infirmier"), QRectF(150, 0, 134, 6),
                                 QStringLiteral("Infimier(ère):") + nurseName(), FontSpec{QStringLiteral("Arial"), 10},
                                 Qt::AlignRight | Qt::AlignTop));

    // Column header, ruled like a register: group titles, column titles
    // (most of them turned a quarter, centred in their cell), column numbers.
    Band &h = d.columnHeader;
    // Part 1 gives 1 × 6 + 42 = 48 mm of titles and a 53 mm header; part 2 gives 12 + 42 = 54 mm
    // and 59 mm.
    const double titlesBottom = groupRows(part) * kGroupRow + kTitleHeight;
    h.heightMm = titlesBottom + kNumberRow;
    for (const GroupTitle &g : groupTitles(part)) {
        Element e = textElement(QStringLiteral("group"), groupCell(part, g), g.text, small, Qt::AlignCenter);
        e.wordWrap = true;
        e.border = BorderAll;
        h.add(e);
    }
    for (const Column &c : columns(part)) {
        const double x = columnLeft(part, c.no);
        const double top = titleTop(part, c.no);
        Element t = textElement(QStringLiteral("title%1").arg(c.no), QRectF(x, top, c.width, titlesBottom - top),
                                c.title, small, Qt::AlignCenter);
        t.angle = c.rotated ? 90 : 0;
        t.wordWrap = true;
        t.border = BorderAll;
        h.add(t);
        // Column 0 gets a ruled number cell with no text, which keeps the row of numbers
        // continuous.
        Element num = textElement(QStringLiteral("num%1").arg(c.no), QRectF(x, titlesBottom, c.width, kNumberRow),
                                  c.no == 0 ? QString() : QString::number(c.no), small, Qt::AlignCenter);
        num.border = BorderAll;
        h.add(num);
    }

    // One line per activity; a long text wraps and the whole line grows
    // with it, its column rules down to the line's bottom.
    d.detail.heightMm = kLine;
    // Each column gets a ruled box and a field inset by kPad on both sides. Columns at least 20 mm
    // wide wrap, stretch and align left; narrower ones stay one centred line. Every element
    // stretches with the band, so the rules follow the tallest cell.
    for (const Column &c : columns(part)) {
        const double x = columnLeft(part, c.no);
        Element rule = boxElement(QStringLiteral("cell"), QRectF(x, 0, c.width, kLine));
        rule.stretchWithBand = true;
        d.detail.add(rule);
        const QString field = c.no == 0 ? QStringLiteral("date") : QStringLiteral("c%1").arg(c.no);
        const bool wide = c.width >= 20;
        Element e = fieldElement(field, QRectF(x + kPad, 0, c.width - 2 * kPad, kLine), field, cellFont,
                                 wide ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
        e.wordWrap = wide;
        e.stretch = wide;
        e.stretchWithBand = true;
        d.detail.add(e);
    }

    // Projects met in part 1.
    if (part == 1 && !summary.isEmpty()) {
        // Lines are spaced 0.13 inch (about 3.3 mm) apart after a one-sixth-inch gap. Example:
        // three projects give 4.23 + 3 × 3.30 ≈ 14.1 mm.
        const double step = 0.13 * kInch;
        d.summary.heightMm = kInch / 6 + step * summary.size();
        for (int i = 0; i < summary.size(); ++i)
            d.summary.add(textElement(QStringLiteral("projSummary"), QRectF(0, kInch / 6 + i * step, 200, step),
                                      summary[i], cellFont));
    }

    d.pageFooter.heightMm = 6;
    d.pageFooter.add(systemElement(QStringLiteral("page"), QRectF(0, 0, 284, 5), QStringLiteral("{page}"), cellFont,
                                   Qt::AlignRight | Qt::AlignVCenter));
    return d;
}

PageModel TdmdImpCahierV2::layoutPart(int part) const
{
    QStringList summary;
    // Rows come first because the project summary they fill is needed by definition.
    Rows r = rows(part, &summary);
    ReportDefinition d = definition(part, summary);
    // No activity in the period: the headings only.
    d.detailVisible = !r.empty();
    d.detail.visible = !r.empty();
    return layoutReport(d, r);
}

} // namespace tlm::reports
