/*
 * Loads an establishment's nurse visits for a period, together with all the visits before it, and
 * lays out the nurse's notebook, "Volet 1", one part at a time as landscape reports. prepare()
 * must run first: it loads which training codes count as students, then reads the earlier visits
 * and the period's visits into VisitFacts through readVisits. readVisits assembles each visit from
 * the main visit query plus the motive, liaison, see-again and screening queries. rows() turns the
 * period's visits into records through each column's marks. totals() counts the part's total rows
 * over both visit sets. definition() lays out the header, the column headings, the day groups, the
 * detail line and the totals block. Every query shares one transaction.
 */
#include "reports/ImpCahierV1_dmd.h"

#include <algorithm>

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/report/Layout.h"
#include "platform/report/Measure.h"

namespace tlm::reports {

using namespace tlm::report;

namespace {

// These are the messages of the ETelmora thrown by loadOrder and by the two stages of prepare.
const QString kOrderFailed = QStringLiteral("Impossible d'établir l'ordre des passages");
const QString kEarlierFailed = QStringLiteral("Echec du calcul pour les passages antérieurs");
const QString kPrepareFailed = QStringLiteral("Erreur lors de la préparation du cahier");

// The visits of the establishment in a range of days [Jour1, Jour2), erroneous ones left out.
const QString kVisitRange = QStringLiteral(
    " where F_PASSAG.UAARNE=:NoEtab and F_PASSAG.PNAT<>'E' and F_PASSAG.PDA>=:Jour1 and F_PASSAG.PDA<:Jour2");

// Before any visit a database can hold: the start of the previous totals.
const QDate kBeginning(1900, 1, 1);

QString text(const db::FbQuery &q, const char *field)
{
    // Every text field read in this file passes through core::TrimRight.
    return core::TrimRight(q.value(QLatin1String(field)).toString());
}
QDate dateOf(const QVariant &v)
{
    // A null value gives an invalid QDate. Both a date-time and a plain date are accepted, and
    // only the date part is kept.
    if (v.isNull())
        return QDate();
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

// ---- page geometry (millimetres)
constexpr double kPageWidth = 297 - 2 * 12.7;
// All sizes are in millimetres and fit a printable width of 271.6 mm, which is 297 minus the two
// 12.7 mm side margins that definition() sets.
constexpr double kHeaderHeight = 17;
constexpr double kMentionRow = 5;
constexpr double kGroupRow = 7;
constexpr double kSubGroupRow = 7;
// The title row is tall enough for titles written upwards. Part 3 uses kTextTitles instead.
constexpr double kTitles = 36;
constexpr double kTextTitles = 14; // part 3: horizontal titles
constexpr double kNumberRow = 4;
constexpr double kLine = 6;
constexpr double kTextLine = 5;
// kTotalLine is the height of one line of the totals block. A column with several total rows
// stacks them at this pitch.
constexpr double kTotalLine = 3.5;
constexpr double kPad = 0.8;

const FontSpec kTitleFont{QStringLiteral("Arial"), 11, true};
const FontSpec kPartFont{QStringLiteral("Arial"), 10, true};
const FontSpec kHeadFont{QStringLiteral("Arial"), 9};
const FontSpec kGroupFont{QStringLiteral("Arial"), 7, true};
const FontSpec kColumnFont{QStringLiteral("Arial"), 6.5};
const FontSpec kCellFont{QStringLiteral("Arial"), 7};
const FontSpec kPlaceFont{QStringLiteral("Arial"), 5.5};
const FontSpec kTotalFont{QStringLiteral("Arial"), 6};
const FontSpec kTotalTitleFont{QStringLiteral("Arial"), 7, true};

QString partName(CahierPart part)
{
    switch (part) {
    case CahierPart::Part1:
        return QStringLiteral("1° partie");
    case CahierPart::Part2:
    // The copy shares part 2's label. Only the " - double" suffix of the report name and the copy
    // line in the header set it apart.
    case CahierPart::Copy:
        return QStringLiteral("2° partie");
    case CahierPart::Part3:
        return QStringLiteral("3° partie");
    }
    return QString();
}

struct Columns
{
    // A column's position is the sum of the widths before it, in list order. For widths 10, 20 and
    // 15 on columns 1, 2 and 3, left(3) is 30 and span(2, 3) is 30 + 15 - 10 = 35.
    std::vector<const CahierColumn *> list;
    double left(int no) const
    {
        double x = 0;
        for (const CahierColumn *c : list) {
            if (c->no == no)
                return x;
            x += c->widthMm;
        }
        // A number not in the list gives the full width from left() and 0 from width().
        return x;
    }
    double width(int no) const
    {
        for (const CahierColumn *c : list)
            if (c->no == no)
                return c->widthMm;
        return 0;
    }
    double span(int first, int last) const { return left(last) + width(last) - left(first); }
};

// Returns the full cell, one of its halves, or one of its quarters. For x 40, w 10 and h 6,
// TopRight is (45, 0, 5, 3).
QRectF placeRect(CellPlace p, double x, double w, double h)
{
    switch (p) {
    case CellPlace::Full:
        return QRectF(x, 0, w, h);
    case CellPlace::Top:
        return QRectF(x, 0, w, h / 2);
    case CellPlace::Bottom:
        return QRectF(x, h / 2, w, h / 2);
    case CellPlace::TopLeft:
        return QRectF(x, 0, w / 2, h / 2);
    case CellPlace::TopRight:
        return QRectF(x + w / 2, 0, w / 2, h / 2);
    case CellPlace::BottomLeft:
        return QRectF(x, h / 2, w / 2, h / 2);
    case CellPlace::BottomRight:
        return QRectF(x + w / 2, h / 2, w / 2, h / 2);
    }
    return QRectF();
}

Element cellBox(const QRectF &r)
{
    Element b = boxElement(QStringLiteral("cell"), r);
    b.penWidthMm = 0.15;
    return b;
}

// A title written upwards, centred in its cell and ending at its bottom.
Element rotatedTitle(const QString &tag, const QString &title, const QRectF &cell)
{
    // The title is measured and converted to millimetres. Because the text is turned by 90°, the
    // box takes the text's height as its width and the text's width as its height. The box is
    // centred across the cell and ends 1 mm above the cell's bottom, but never starts less than
    // 0.3 mm below its top. For a cell from 19 to 55 and a 20 mm text, y = max(19.3, 34) = 34.
    Measurer &m = Measurer::instance();
    const QSizeF block = m.blockSize(m.breakLines(title, kColumnFont, 0), kColumnFont);
    const double w = unitsToMm(block.width()), h = unitsToMm(block.height());
    const double x = cell.left() + std::max(0.0, (cell.width() - h) / 2);
    const double y = std::max(cell.top() + 0.3, cell.bottom() - 1 - w);
    Element e = textElement(tag, QRectF(x, y, h, w), title, kColumnFont);
    e.angle = 90;
    return e;
}

} // namespace

TdmdImpCahierV1::TdmdImpCahierV1(core::TdmdMain *main, const QString &noEtab, QObject *parent)
    : QObject(parent), IBtrnCahierV1(&main->IBTelmora), m_noEtab(noEtab)
{
    for (db::FbQuery *q :
         {&IBqryOrdre, &IBqryPassag, &IBqryMef, &IBqryPasmot, &IBqryLiaiel, &IBqryPasar, &IBqryDepinf, &IBqryEtab}) {
        // All queries use the main database and the one shared transaction. The SQL is set once
        // here, and the parameters are bound at each run.
        q->setDatabase(&main->IBTelmora);
        q->setTransaction(&IBtrnCahierV1);
    }
    // This query covers every visit ever recorded for the establishment, not just the period. The
    // order of date, hour and number gives each visit its running number.
    IBqryOrdre.setSql(QStringLiteral("select F_PASSAG.PNUM from F_PASSAG where F_PASSAG.UAARNE=:NoEtab and "
                                     "F_PASSAG.PNAT<>'E' order by F_PASSAG.PDA, F_PASSAG.PHA, F_PASSAG.PNUM"));
    // Both joins are left joins because the visitor may be a pupil or a staff member. The row
    // whose id is not null shows which one.
    IBqryPassag.setSql(
        QStringLiteral(
            "select F_PASSAG.PNUM, F_PASSAG.PDA, F_PASSAG.PHA, F_PASSAG.PHD, F_PASSAG.PNAT, F_PASSAG.PAU, "
            "F_PASSAG.DESTID, F_PASSAG.PELEREG, F_PASSAG.PDIVCOD, F_PASSAG.MEFLCF, F_PASSAG.PERSCAT, "
            "F_PASSAG.PSY, F_PASSAG.PSD, F_PASSAG.POBS, F_ELE.ELEID, F_ELE.ELENOM, F_ELE.ELEPRE, "
            "F_ELE.ELEDATNAIS, F_IND.INDID, F_IND.AINOMU, F_IND.AIPREN, F_IND.PRESENT from F_PASSAG "
            "left join F_ELE on F_ELE.ELEID=F_PASSAG.PERSNUM left join F_IND on F_IND.INDID=F_PASSAG.PERSNUM") +
        kVisitRange + QStringLiteral(" order by F_PASSAG.PDA, F_PASSAG.PHA, F_PASSAG.PNUM"));
    IBqryMef.setSql(QStringLiteral("select F_MEF.MEFLCF, F_MEF.MEFCOD from F_MEF where F_MEF.UAARNE=:NoEtab"));
    // Only motive rows of type '*' are attached to the visits.
    IBqryPasmot.setSql(QStringLiteral("select F_PASMOT.PNUM, F_PASMOT.MOTID from F_PASMOT join F_PASSAG on "
                                      "F_PASSAG.PNUM=F_PASMOT.PNUM") +
                       kVisitRange + QStringLiteral(" and F_PASMOT.MOTTY='*'"));
    IBqryLiaiel.setSql(QStringLiteral("select F_LIAIEL.PNUM, F_LIAIEL.LIAIID from F_LIAIEL join F_PASSAG on "
                                      "F_PASSAG.PNUM=F_LIAIEL.PNUM") +
                       kVisitRange);
    // distinct returns one row per visit, however many rows it has in F_PASAR. The visit only gets
    // flagged.
    IBqryPasar.setSql(QStringLiteral("select distinct F_PASAR.PNUM from F_PASAR join F_PASSAG on "
                                     "F_PASSAG.PNUM=F_PASAR.PNUM") +
                      kVisitRange);
    IBqryDepinf.setSql(QStringLiteral("select F_DEPINF.PNUM, F_DEPINF.DEPTYP, F_DEPINF.DEPI, F_DEPINF.DEPVM from "
                                      "F_DEPINF join F_PASSAG on F_PASSAG.PNUM=F_DEPINF.PNUM") +
                       kVisitRange);
    IBqryEtab.setSql(QStringLiteral("select F_UAA.UAADNP from F_UAA where F_UAA.UAARNE=:NoEtab"));
}

TdmdImpCahierV1::~TdmdImpCahierV1()
{
    // The destructor closes the queries and commits any open transaction. Exceptions are swallowed
    // so that the destructor never throws.
    try {
        closeAll();
        if (IBtrnCahierV1.inTransaction())
            IBtrnCahierV1.commit();
    } catch (const std::exception &) {
        // Read-only work: nothing to keep when the transaction cannot end cleanly.
    }
}

void TdmdImpCahierV1::closeAll()
{
    for (db::FbQuery *q :
         {&IBqryOrdre, &IBqryPassag, &IBqryMef, &IBqryPasmot, &IBqryLiaiel, &IBqryPasar, &IBqryDepinf, &IBqryEtab})
        if (q->isOpen())
            q->close();
}

void TdmdImpCahierV1::loadOrder()
{
    m_order.clear();
    try {
        IBqryOrdre.setParam(QStringLiteral("NoEtab"), m_noEtab);
        core::Reopen(IBqryOrdre);
        int n = 0;
        for (IBqryOrdre.first(); !IBqryOrdre.eof(); IBqryOrdre.next())
            m_order.insert(IBqryOrdre.value(QStringLiteral("PNUM")).toInt(), ++n);
        IBqryOrdre.close();
    } catch (const std::exception &) {
        m_order.clear();
        closeAll();
        throw ETelmora(kOrderFailed);
    }
}

std::vector<VisitFacts> TdmdImpCahierV1::readVisits(const QDate &from, const QDate &toExclusive)
{
    // Every query in this function is given the same establishment and the same half-open range,
    // so they all cover the main query's visits.
    auto run = [&](db::FbQuery &q) {
        q.setParam(QStringLiteral("NoEtab"), m_noEtab);
        q.setParam(QStringLiteral("Jour1"), from);
        q.setParam(QStringLiteral("Jour2"), toExclusive);
        core::Reopen(q);
    };
    std::vector<VisitFacts> out;
    // at maps each PNUM to that visit's index in out, so the secondary queries can find their
    // visit.
    QHash<int, size_t> at;
    run(IBqryPassag);
    out.reserve(size_t(IBqryPassag.recordCount()));
    for (IBqryPassag.first(); !IBqryPassag.eof(); IBqryPassag.next()) {
        VisitFacts v;
        v.pnum = IBqryPassag.value(QStringLiteral("PNUM")).toInt();
        v.order = orderOf(v.pnum);
        v.pda = dateOf(IBqryPassag.value(QStringLiteral("PDA")));
        v.pha = text(IBqryPassag, "PHA");
        v.phd = text(IBqryPassag, "PHD");
        v.pnat = text(IBqryPassag, "PNAT");
        v.pau = text(IBqryPassag, "PAU");
        v.destid = IBqryPassag.value(QStringLiteral("DESTID")).toInt();
        v.pelereg = text(IBqryPassag, "PELEREG");
        v.pdivcod = text(IBqryPassag, "PDIVCOD");
        v.perscat = text(IBqryPassag, "PERSCAT");
        v.psy = text(IBqryPassag, "PSY");
        v.psd = text(IBqryPassag, "PSD");
        v.pobs = text(IBqryPassag, "POBS");
        // A visit with a pupil takes the pupil's name and birth date. The staff member's names are
        // used only when no pupil row joined. PRESENT is read whenever a staff row joined.
        v.hasPupil = !IBqryPassag.isNull(QStringLiteral("ELEID"));
        v.hasStaff = !IBqryPassag.isNull(QStringLiteral("INDID"));
        if (v.hasPupil) {
            v.nom = text(IBqryPassag, "ELENOM");
            v.prenom = text(IBqryPassag, "ELEPRE");
            v.birth = dateOf(IBqryPassag.value(QStringLiteral("ELEDATNAIS")));
        } else if (v.hasStaff) {
            v.nom = text(IBqryPassag, "AINOMU");
            v.prenom = text(IBqryPassag, "AIPREN");
        }
        if (v.hasStaff)
            v.present = text(IBqryPassag, "PRESENT");
        const QString meflcf = text(IBqryPassag, "MEFLCF");
        // A training code missing from m_studentCodes counts as not a student.
        v.student = !meflcf.isEmpty() && m_studentCodes.value(meflcf, false);
        at.insert(v.pnum, out.size());
        out.push_back(std::move(v));
    }
    IBqryPassag.close();

    auto each = [&](db::FbQuery &q, const std::function<void(VisitFacts &)> &f) {
        run(q);
        for (q.first(); !q.eof(); q.next()) {
            const auto it = at.constFind(q.value(QStringLiteral("PNUM")).toInt());
            if (it != at.constEnd())
                f(out[*it]);
        }
        q.close();
    };
    each(IBqryPasmot, [&](VisitFacts &v) { v.motifs.insert(IBqryPasmot.value(QStringLiteral("MOTID")).toInt()); });
    each(IBqryLiaiel, [&](VisitFacts &v) { v.liaisons.insert(IBqryLiaiel.value(QStringLiteral("LIAIID")).toInt()); });
    each(IBqryPasar, [](VisitFacts &v) { v.seeAgain = true; });
    each(IBqryDepinf, [&](VisitFacts &v) {
        if (v.hasScreening) // the first row only
            return;
        v.hasScreening = true;
        v.depTyp = text(IBqryDepinf, "DEPTYP");
        v.depI = text(IBqryDepinf, "DEPI");
        v.depVM = text(IBqryDepinf, "DEPVM");
    });
    return out;
}

void TdmdImpCahierV1::prepare(const QDate &jour1, const QDate &jour2)
{
    m_jour1 = jour1;
    m_jour2 = jour2;
    m_earlier.clear();
    m_period.clear();
    try {
        // A visit counts as a student's when its training code is, in this
        // establishment, one beginning with 3 or 4.
        m_studentCodes.clear();
        IBqryMef.setParam(QStringLiteral("NoEtab"), m_noEtab);
        core::Reopen(IBqryMef);
        for (IBqryMef.first(); !IBqryMef.eof(); IBqryMef.next()) {
            const QString code = text(IBqryMef, "MEFCOD");
            // One MEFLCF can come with several MEFCOD rows. The OR makes it a student code as soon
            // as any one of its codes starts with 3 or 4. For example, codes "301" and "210" on
            // the same MEFLCF give true.
            const bool student = code.startsWith(QLatin1Char('3')) || code.startsWith(QLatin1Char('4'));
            bool &known = m_studentCodes[text(IBqryMef, "MEFLCF")];
            known = known || student;
        }
        IBqryMef.close();
        // Earlier visits run from kBeginning up to, but not including, the period's first day.
        m_earlier = readVisits(kBeginning, jour1);
    } catch (const std::exception &) {
        closeAll();
        m_earlier.clear();
        throw ETelmora(kEarlierFailed);
    }
    try {
        IBqryEtab.setParam(QStringLiteral("NoEtab"), m_noEtab);
        core::Reopen(IBqryEtab);
        // With no establishment row, the name is empty.
        m_etabName = IBqryEtab.isEmpty() ? QString() : text(IBqryEtab, "UAADNP");
        IBqryEtab.close();
        // An end date before the start date gives an empty period. Otherwise the end is moved one
        // day on, so it is included: with jour1 equal to jour2, exactly that day is read.
        m_period = jour2 < jour1 ? std::vector<VisitFacts>() : readVisits(jour1, jour2.addDays(1));
    } catch (const std::exception &) {
        closeAll();
        m_period.clear();
        throw ETelmora(kPrepareFailed);
    }
}

CahierTotals TdmdImpCahierV1::totals(CahierPart part) const
{
    const std::vector<const TotalRow *> rows = cahierTotals(part);
    CahierTotals t;
    t.sheet = countTotals(rows, m_period);
    t.previous = countTotals(rows, m_earlier);
    // Only the keys counted for the sheet are carried. operator[] reads 0 for a key missing from
    // previous. For example, a sheet count of 4 and a previous count of 10 carry 14.
    for (const auto &[key, n] : t.sheet)
        t.carried[key] = n + t.previous[key];
    return t;
}

Rows TdmdImpCahierV1::rows(CahierPart part) const
{
    const std::vector<const CahierColumn *> cols = cahierColumns(part);
    Rows out;
    out.reserve(m_period.size());
    for (const VisitFacts &v : m_period) {
        Record r;
        r.set(QStringLiteral("PDA"), v.pda);
        // Each mark writes its own text, computed from the visit, under its key. The PDA field
        // feeds the day grouping.
        for (const CahierColumn *c : cols)
            for (const CellMark &m : c->marks)
                r.set(m.key, m.text(v));
        out.push_back(std::move(r));
    }
    return out;
}

ReportDefinition TdmdImpCahierV1::definition(CahierPart part, const Heading &heading) const
{
    Columns cols{cahierColumns(part)};
    const std::vector<GroupTitle> groups = cahierGroupTitles(part);
    const bool hasMention = std::any_of(groups.begin(), groups.end(), [](const GroupTitle &g) { return g.level == 0; });
    const bool hasSub = std::any_of(groups.begin(), groups.end(), [](const GroupTitle &g) { return g.level == 2; });
    // A single day gives "Journée du :", hides "au" and the end date, and adds no day groups.
    const bool oneDay = m_jour1 == m_jour2;

    ReportDefinition d;
    d.name = QStringLiteral("Cahier infirmier - Volet 1 (") + partName(part) + QLatin1Char(')') +
             (part == CahierPart::Copy ? QStringLiteral(" - double") : QString());
    d.page.orientation = Orientation::Landscape;
    d.page.topMm = d.page.bottomMm = 6.35;
    d.page.leftMm = d.page.rightMm = 12.7;

    // ---- page header
    Band &ph = d.pageHeader;
    ph.heightMm = kHeaderHeight;
    ph.add(textElement(QStringLiteral("titreCahier"), QRectF(0, 0, 200, 6),
                       QStringLiteral("CAHIER DE L'INFIRMIER(E)   -   ") + m_etabName, kTitleFont));
    ph.add(systemElement(QStringLiteral("page"), QRectF(kPageWidth - 20, 0, 20, 5), QStringLiteral("{page}"), kHeadFont,
                         Qt::AlignRight | Qt::AlignTop));
    ph.add(textElement(QStringLiteral("titreVolet"), QRectF(0, 6, 150, 5),
                       QStringLiteral("Volet N°1 : Actes et suivi infirmiers (") + partName(part) + QLatin1Char(')'),
                       kPartFont));
    ph.add(textElement(QStringLiteral("periode"), QRectF(kPageWidth - 92, 6, 30, 5),
                       oneDay ? QStringLiteral("Journée du :") : QStringLiteral("Période du :"), kHeadFont,
                       Qt::AlignRight | Qt::AlignTop));
    ph.add(textElement(QStringLiteral("debut"), QRectF(kPageWidth - 61, 6, 18, 5), heading.debut, kHeadFont,
                       Qt::AlignHCenter | Qt::AlignTop));
    Element au = textElement(QStringLiteral("au"), QRectF(kPageWidth - 43, 6, 7, 5), QStringLiteral("au"), kHeadFont,
                             Qt::AlignHCenter | Qt::AlignTop);
    Element fin = textElement(QStringLiteral("fin"), QRectF(kPageWidth - 36, 6, 18, 5), heading.fin, kHeadFont,
                              Qt::AlignHCenter | Qt::AlignTop);
    au.visible = fin.visible = !oneDay;
    ph.add(au);
    ph.add(fin);
    if (heading.copyLabel)
        ph.add(textElement(QStringLiteral("double"), QRectF(0, 11.5, 150, 5),
                           QStringLiteral("Double à remettre au chef d'établissement"),
                           FontSpec{QStringLiteral("Arial"), 9, true, true}));

    // ---- column headings: mention, groups, sub-groups, titles, numbers
    Band &h = d.columnHeader;
    // The rows stack downwards: a mention row only when a level-0 title exists, the group row
    // always, a sub-group row only when a level-2 title exists, then the titles and the numbers.
    // With a mention and sub-groups outside part 3, yGroups is 5, ySub is 12, yTitles is 19,
    // yNumbers is 55, and the band is 59 mm high.
    const double yGroups = hasMention ? kMentionRow : 0;
    const double ySub = yGroups + kGroupRow;
    const double yTitles = ySub + (hasSub ? kSubGroupRow : 0);
    const double yNumbers = yTitles + (part == CahierPart::Part3 ? kTextTitles : kTitles);
    h.heightMm = yNumbers + kNumberRow;
    for (const GroupTitle &g : groups) {
        const double x = cols.left(g.first), w = cols.span(g.first, g.last);
        QRectF r;
        FontSpec f = kGroupFont;
        // Level 0 goes in the mention row and level 1 in the group row. Any other level goes in
        // the sub-group row, in a non-bold font.
        if (g.level == 0) {
            r = QRectF(x, 0, w, kMentionRow);
        } else if (g.level == 1) {
            r = QRectF(x, yGroups, w, kGroupRow);
        } else {
            r = QRectF(x, ySub, w, kSubGroupRow);
            f.bold = false;
        }
        Element e = textElement(QStringLiteral("groupe"), r, g.text, f, Qt::AlignCenter);
        e.wordWrap = true;
        e.border = BorderAll;
        e.penWidthMm = 0.15;
        h.add(e);
    }
    for (const CahierColumn *c : cols.list) {
        const double x = cols.left(c->no);
        bool underSub = false;
        for (const GroupTitle &g : groups)
            underSub = underSub || (g.level == 2 && c->no >= g.first && c->no <= g.last);
        // A column with no group (part 3) takes the group row too.
        bool grouped = false;
        for (const GroupTitle &g : groups)
            grouped = grouped || (g.level == 1 && c->no >= g.first && c->no <= g.last);
        // A column's title cell starts below its lowest title and runs down to the numbers row.
        // Using the figures above, a grouped column with no sub-group starts at 12 and is 43 mm
        // high.
        const double top = underSub ? yTitles : (grouped ? ySub : yGroups);
        const QRectF cell(x, top, c->widthMm, yNumbers - top);
        h.add(cellBox(cell));
        if (c->rotated) {
            h.add(rotatedTitle(QStringLiteral("titre%1").arg(c->number), c->title, cell));
        } else {
            Element t = textElement(QStringLiteral("titre%1").arg(c->number), cell.adjusted(kPad, 0, -kPad, 0),
                                    c->title, kGroupFont, Qt::AlignCenter);
            t.wordWrap = true;
            h.add(t);
        }
        Element num = textElement(QStringLiteral("num%1").arg(c->number), QRectF(x, yNumbers, c->widthMm, kNumberRow),
                                  c->number, kColumnFont, Qt::AlignCenter);
        num.border = BorderAll;
        num.penWidthMm = 0.15;
        h.add(num);
    }

    // ---- a day heading for each visit day of a period
    if (!oneDay && !m_period.empty()) {
        // The group is keyed on PDA, so every new visit day starts with a header showing that
        // day's date, and each day is kept together.
        Group day;
        day.keyField = QStringLiteral("PDA");
        day.keepTogether = true;
        day.header.heightMm = 6;
        day.header.add(textElement(QStringLiteral("jourLibelle"), QRectF(0, 1, 22, 5), QStringLiteral("Journée du :"),
                                   FontSpec{QStringLiteral("Arial"), 8, true}));
        Element date = fieldElement(QStringLiteral("jour"), QRectF(22, 1, 30, 5), QStringLiteral("PDA"),
                                    FontSpec{QStringLiteral("Arial"), 8, true});
        date.dateFormat = QStringLiteral("dd/MM/yy");
        day.header.add(date);
        d.groups.push_back(day);
    }

    // ---- one line per visit
    const bool texts = part == CahierPart::Part3;
    d.detail.heightMm = texts ? kTextLine : kLine;
    for (const CahierColumn *c : cols.list) {
        const double x = cols.left(c->no);
        Element box = cellBox(QRectF(x, 0, c->widthMm, d.detail.heightMm));
        box.stretchWithBand = true;
        d.detail.add(box);
        for (const CellMark &m : c->marks) {
            Element e;
            // A wrapping column prints in 8 pt and stretches the line to fit its text. A full-cell
            // mark is left-aligned in columns of 20 mm or more and centred in narrower ones. Any
            // other mark sits in a half or a quarter of a standard kLine cell, in the small font.
            if (c->wraps) {
                e = fieldElement(m.key, QRectF(x + kPad, 0.5, c->widthMm - 2 * kPad, kTextLine - 1), m.key,
                                 FontSpec{QStringLiteral("Arial"), 8});
                e.wordWrap = true;
                e.stretch = true;
            } else if (m.place == CellPlace::Full) {
                const bool wide = c->widthMm >= 20;
                e = fieldElement(m.key, QRectF(x + kPad, 0, c->widthMm - 2 * kPad, d.detail.heightMm), m.key, kCellFont,
                                 wide ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
            } else {
                e = fieldElement(m.key, placeRect(m.place, x, c->widthMm, kLine), m.key, kPlaceFont, Qt::AlignCenter);
            }
            d.detail.add(e);
        }
    }
    // With no visit in the period, the detail is hidden, while the headings and totals are still
    // laid out.
    d.detailVisible = !m_period.empty();
    d.detail.visible = !m_period.empty();

    // ---- totals block
    const std::vector<const TotalRow *> totalRows = cahierTotals(part);
    if (!totalRows.empty()) {
        const CahierTotals t = totals(part);
        std::map<int, int> perColumn;
        for (const TotalRow *r : totalRows)
            ++perColumn[r->column];
        // The three sections are as tall as the column with the most total rows, with a minimum of
        // one line. For a column with three total rows, a section is 3 × 3.5 + 1 = 11.5 mm and the
        // band is 2 + 34.5 + 1 = 37.5 mm.
        int lines = 1;
        for (const auto &[no, n] : perColumn)
            lines = std::max(lines, n);
        const double section = lines * kTotalLine + 1;
        const double top = 2;
        Band &s = d.summary;
        s.heightMm = top + 3 * section + 1;
        // In part 1 the labels start at column 3, which leaves room for the "Infirmiers(ères):"
        // box spanning all three sections. Other parts start at 0. The labels always end where
        // column 4 begins.
        const double labelsLeft = part == CahierPart::Part1 ? cols.left(3) : 0;
        const double labelsWidth = cols.left(4) - labelsLeft;
        if (part == CahierPart::Part1) {
            Element nurses = textElement(QStringLiteral("infirmiers"), QRectF(0, top, labelsLeft, 3 * section),
                                         QStringLiteral("Infirmiers(ères):"), kTotalTitleFont);
            nurses.border = BorderAll;
            nurses.penWidthMm = 0.15;
            s.add(nurses);
        }
        const std::pair<QString, QString> sections[] = {
            {QStringLiteral("feuillet"), QStringLiteral("Total du feuillet")},
            {QStringLiteral("precedent"), QStringLiteral("Total précédent")},
            {QStringLiteral("report"), QStringLiteral("Total à reporter")}};
        const std::map<QString, int> *values[] = {&t.sheet, &t.previous, &t.carried};
        for (int k = 0; k < 3; ++k) {
            const double y = top + k * section;
            Element label = textElement(QStringLiteral("total"), QRectF(labelsLeft, y, labelsWidth, section),
                                        sections[k].second, kTotalTitleFont, Qt::AlignLeft | Qt::AlignVCenter);
            label.border = BorderAll;
            label.penWidthMm = 0.15;
            s.add(label);
            for (const CahierColumn *c : cols.list) {
                // Columns 1 to 3 lie under the labels and get no total cells.
                if (c->no <= 3)
                    continue;
                const double x = cols.left(c->no);
                s.add(cellBox(QRectF(x, y, c->widthMm, section)));
                int line = 0;
                for (const TotalRow *r : totalRows) {
                    if (r->column != c->no)
                        continue;
                    // A column's total rows are stacked 3.5 mm apart, inset 0.4 mm on each side.
                    const QRectF cell(x + 0.4, y + 0.5 + line * kTotalLine, c->widthMm - 0.8, kTotalLine);
                    if (!r->label.isEmpty())
                        s.add(textElement(QStringLiteral("libelle.") + r->key, cell, r->label, kTotalFont,
                                          Qt::AlignLeft | Qt::AlignVCenter));
                    // The tag joins the section and the row key, as in "feuillet." plus the key.
                    // The value is right-aligned next to a label, or centred when the row has no
                    // label.
                    s.add(textElement(sections[k].first + QLatin1Char('.') + r->key, cell,
                                      QString::number(values[k]->at(r->key)), kTotalFont,
                                      (r->label.isEmpty() ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter));
                    ++line;
                }
            }
        }
    }
    return d;
}

PageModel TdmdImpCahierV1::layoutPart(CahierPart part, const Heading &heading) const
{
    // prepare() must have run, because both the definition and the rows read the loaded visits.
    return layoutReport(definition(part, heading), rows(part));
}

} // namespace tlm::reports
