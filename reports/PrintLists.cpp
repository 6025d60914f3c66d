/*
 * Turns a print window's division choice into a SQL condition, its parameter values and a heading
 * parenthesis, places the heading block and ruled list columns into report bands, and reads
 * statements into report rows. TdmdImpList runs its three queries on one transaction of the main
 * database, closing and reopening each on every call. A statement that appends condition() must go
 * through select() with the same choice, which binds Div or Filtre when the statement names them.
 * A PreparedList with no row lays out its headings alone.
 */
#include "reports/PrintLists.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/db/FbError.h"
#include "platform/report/Layout.h"

namespace tlm::reports {

using namespace tlm::report;

// All never counts as without division; text made only of spaces counts as blank, since it is
// trimmed.
bool DivisionChoice::withoutDivision() const
{
    if (mode == ByDivision)
        return division.trimmed().isEmpty();
    if (mode == Filter)
        return filter.trimmed().isEmpty();
    return false;
}

QString DivisionChoice::condition(const QString &column) const
{
    if (mode == All)
        return QString();
    // Checked before the mode, so a blank filter gives "is null" rather than "starting with" an
    // empty text; each condition starts with " and " to be appended to an existing where clause.
    if (withoutDivision())
        return QStringLiteral(" and ") + column + QStringLiteral(" is null");
    if (mode == ByDivision)
        return QStringLiteral(" and ") + column + QStringLiteral("=:Div");
    // "starting with" keeps "%" and "_" as plain characters.
    return QStringLiteral(" and ") + column + QStringLiteral(" starting with :Filtre");
}

// Only parameters the statement names are bound, matched without regard to case, so a statement
// built from an All or "is null" condition gets no value for Div or Filtre.
void DivisionChoice::bindDivision(db::FbQuery &q) const
{
    const QStringList names = q.paramNames();
    if (names.contains(QStringLiteral("Div"), Qt::CaseInsensitive))
        q.setParam(QStringLiteral("Div"), division);
    if (names.contains(QStringLiteral("Filtre"), Qt::CaseInsensitive))
        q.setParam(QStringLiteral("Filtre"), filter);
}

// Same order of checks as condition(), so the heading matches the rows selected: ByDivision with
// "3A" gives "(division 3A)", a filter "3" gives "(divisions "3...")".
QString DivisionChoice::parenthesis(const QString &divisionWord) const
{
    if (mode == All)
        return QStringLiteral("(toutes les divisions)");
    if (withoutDivision())
        return QStringLiteral("(sans division)");
    if (mode == ByDivision)
        return QLatin1Char('(') + divisionWord + QLatin1Char(' ') + division + QLatin1Char(')');
    return QStringLiteral("(divisions \"") + filter + QStringLiteral("...\")");
}

QString rtrim(const QVariant &v)
{
    return core::TrimRight(v.toString());
}

QString joinName(const QVariant &nom, const QVariant &prenom)
{
    return rtrim(nom) + QLatin1Char(' ') + rtrim(prenom);
}

QDate dateOf(const QVariant &v)
{
    if (v.isNull())
        return QDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

void addHeading(Band &band, const HeadingBlock &h, double pageWidthMm, const QStringList &titleLines, double widthMm)
{
    // Four 4.5 mm lines on the left, then title lines from widthMm + 5 mm to the page's right
    // edge.
    const FontSpec block{QStringLiteral("Arial"), 9, true, true};
    const QStringList lines = {h.name, h.sigle, h.address, h.town};
    const QStringList tags = {QStringLiteral("UAADNP"), QStringLiteral("UAASIG"), QStringLiteral("UAAADR"),
                              QStringLiteral("UAALDS")};
    for (int i = 0; i < lines.size(); ++i)
        band.add(textElement(tags[i], QRectF(0, i * 4.5, widthMm, 4.5), lines[i], block, Qt::AlignCenter));
    const FontSpec title{QStringLiteral("Arial"), 11, true};
    const FontSpec other{QStringLiteral("Arial"), 10};
    const double left = widthMm + 5;
    double y = 0;
    for (int i = 0; i < titleLines.size(); ++i) {
        const QStringList parts = titleLines[i].split(QLatin1Char('\n'));
        // A title line holding "\n" gets 5.5 mm per stacked part; the first line is the bold
        // title, the others are tagged sousTitre1, sousTitre2 and so on.
        const double h = 5.5 * parts.size();
        band.add(textElement(i == 0 ? QStringLiteral("titre") : QStringLiteral("sousTitre%1").arg(i),
                             QRectF(left, y, pageWidthMm - left, h), titleLines[i], i == 0 ? title : other,
                             Qt::AlignCenter));
        y += h;
    }
    // The band is at least as high as the block (4 × 4.5 + 3 = 21 mm) and the titles plus 3 mm:
    // titles "A" and "B\nC" reach 16.5 mm, so max(21, 19.5) = 21 mm; a taller band is never
    // reduced.
    band.heightMm = std::max({band.heightMm, 4 * 4.5 + 3, y + 3});
}

double columnsWidth(const QList<ListColumn> &columns)
{
    double w = 0;
    for (const ListColumn &c : columns)
        w += c.widthMm;
    return w;
}

void addColumnHeadings(Band &band, const QList<ListColumn> &columns, double top, double heightMm, const FontSpec &font)
{
    double x = 0;
    for (const ListColumn &c : columns) {
        Element e = textElement(QStringLiteral("col_") + c.field, QRectF(x, top, c.widthMm, heightMm), c.title, font,
                                Qt::AlignCenter);
        e.angle = c.angle;
        // Rotated headings do not wrap; each box is ruled on all sides and tagged col_ followed by
        // the field name.
        e.wordWrap = c.angle == 0;
        e.border = BorderAll;
        band.add(e);
        x += c.widthMm;
    }
    band.heightMm = std::max(band.heightMm, top + heightMm);
}

void addColumnCells(Band &band, const QList<ListColumn> &columns, double heightMm, const FontSpec &font, bool ruled)
{
    // Text sits 0.8 mm inside each cell: a 30 mm column gets a 28.4 mm field starting 0.8 mm after
    // the column's left edge.
    constexpr double pad = 0.8;
    if (!ruled)
        band.add(lineElement(QStringLiteral("rule"), QRectF(0, 0, columnsWidth(columns), 0)));
    double x = 0;
    for (const ListColumn &c : columns) {
        if (ruled) {
            Element rule = boxElement(QStringLiteral("cell"), QRectF(x, 0, c.widthMm, heightMm));
            // The box grows with the band, so the rules stay whole when wrapped text makes the
            // line taller.
            rule.stretchWithBand = true;
            band.add(rule);
        }
        Element e = fieldElement(c.field, QRectF(x + pad, 0, c.widthMm - 2 * pad, heightMm), c.field, font, c.align);
        e.wordWrap = true;
        e.stretch = true;
        e.dateFormat = QStringLiteral("dd/MM/yyyy");
        band.add(e);
        x += c.widthMm;
    }
    band.heightMm = std::max(band.heightMm, heightMm);
}

PageModel PreparedList::layout() const
{
    // A copy, so hiding the detail for an empty list leaves the stored definition unchanged.
    ReportDefinition d = definition;
    if (rows.empty()) {
        // Headings alone.
        d.detailVisible = false;
        d.detail.visible = false;
    }
    return layoutReport(d, rows);
}

Group establishmentGroup(const QList<ListColumn> &columns, const FontSpec &font, double headingHeightMm)
{
    Group g;
    // Rows change group when UAARNE changes; the group is kept together, its header set to
    // reprint, and the column headings start 2 mm below the header's top.
    g.keyField = QStringLiteral("UAARNE");
    g.keepTogether = true;
    g.reprintHeader = true;
    g.header.heightMm = 2 + headingHeightMm;
    addColumnHeadings(g.header, columns, 2, headingHeightMm, font);
    return g;
}

TdmdImpList::TdmdImpList(core::TdmdMain *main, const QString &etab, QObject *parent)
    : QObject(parent), IBtrnImp(&main->IBTelmora), m_etab(etab)
{
    for (db::FbQuery *q : {&IBqryDiv, &IBqryUaa, &IBqryList}) {
        q->setDatabase(&main->IBTelmora);
        q->setTransaction(&IBtrnImp);
    }
    IBqryDiv.setSql(QStringLiteral("select DIVCOD from F_DIV where UAARNE=:NoEtab order by DIVCOD"));
    IBqryUaa.setSql(QStringLiteral("select UAADNP, UAASIG, UAAADR, UAALDS from F_UAA where UAARNE=:NoEtab"));
}

TdmdImpList::~TdmdImpList()
{
    // Queries are closed before the commit; a destructor must not throw, so a database error here
    // is dropped.
    try {
        closeAll();
        if (IBtrnImp.inTransaction())
            IBtrnImp.commit();
    } catch (const db::FbError &) {
        // Only reads were made: nothing is lost when ending the transaction fails.
    }
}

void TdmdImpList::closeAll()
{
    for (db::FbQuery *q : {&IBqryDiv, &IBqryUaa, &IBqryList})
        if (q->isOpen())
            q->close();
}

QStringList TdmdImpList::divisions()
{
    QStringList out;
    try {
        if (IBqryDiv.isOpen())
            IBqryDiv.close();
        IBqryDiv.setParam(QStringLiteral("NoEtab"), m_etab);
        IBqryDiv.open();
        for (IBqryDiv.first(); !IBqryDiv.eof(); IBqryDiv.next())
            out << rtrim(IBqryDiv.value(QStringLiteral("DIVCOD")));
        IBqryDiv.close();
    } catch (const db::FbError &) {
        // Any database error becomes this single message, so callers only have ETelmora to catch.
        throw ETelmora(QStringLiteral("Impossible d'établir la liste des divisions"));
    }
    return out;
}

HeadingBlock TdmdImpList::heading()
{
    HeadingBlock h;
    // Unlike divisions(), database errors here reach the caller unchanged; with no establishment
    // row every line of the block stays empty.
    if (IBqryUaa.isOpen())
        IBqryUaa.close();
    IBqryUaa.setParam(QStringLiteral("NoEtab"), m_etab);
    IBqryUaa.open();
    if (!IBqryUaa.isEmpty()) {
        h.name = rtrim(IBqryUaa.value(QStringLiteral("UAADNP")));
        h.sigle = rtrim(IBqryUaa.value(QStringLiteral("UAASIG")));
        h.address = rtrim(IBqryUaa.value(QStringLiteral("UAAADR")));
        h.town = rtrim(IBqryUaa.value(QStringLiteral("UAALDS")));
    }
    IBqryUaa.close();
    return h;
}

Rows TdmdImpList::select(const QString &sql, const QVariantMap &params, const DivisionChoice *choice)
{
    if (IBqryList.isOpen())
        IBqryList.close();
    IBqryList.setSql(sql);
    const QStringList names = IBqryList.paramNames();
    // NoEtab is bound only when the statement names it; the map's values are set after it, and the
    // choice's division values last.
    if (names.contains(QStringLiteral("NoEtab"), Qt::CaseInsensitive))
        IBqryList.setParam(QStringLiteral("NoEtab"), m_etab);
    for (auto it = params.begin(); it != params.end(); ++it)
        IBqryList.setParam(it.key(), it.value());
    if (choice)
        choice->bindDivision(IBqryList);
    IBqryList.open();
    Rows rows;
    const int n = IBqryList.recordCount();
    const int nf = IBqryList.fieldCount();
    rows.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        Record rec;
        for (int f = 0; f < nf; ++f) {
            QVariant v = IBqryList.valueAt(r, f);
            // Only trailing blanks are removed from text; a timestamp at exactly midnight becomes
            // a plain date, while one with a time of day stays a timestamp.
            if (v.typeId() == QMetaType::QString)
                v = core::TrimRight(v.toString());
            else if (v.typeId() == QMetaType::QDateTime && v.toDateTime().time() == QTime(0, 0))
                v = v.toDateTime().date(); // a DATE of dialect 1
            rec.set(IBqryList.field(f).name, v);
        }
        rows.push_back(std::move(rec));
    }
    IBqryList.close();
    return rows;
}

} // namespace tlm::reports
