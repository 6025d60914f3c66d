/*
 * Reads the establishment's exemptions and turns them into printable lists. Three of the four
 * lists go through recorded(), which appends a condition and an order to one shared select, adds
 * the joined name and the day count to each row and builds the layout. The long-exemption list has
 * its own grouped query and a second query that sums the days per pupil and exemption type. A
 * database error in any list becomes an ETelmora with the same message, and each result carries
 * the text shown when it has no rows.
 */
#include "reports/ImpDispense_dmd.h"

#include "core/ETelmora.h"
#include "platform/db/FbError.h"

#include <map>

namespace tlm::reports {

using namespace tlm::report;

namespace {

// The one message for every database failure of these lists.
const QString kFailed = QStringLiteral("Impossible d'établir la liste des dispenses");

QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Ties each exemption to its visit, pupil, type label (F_IDISP) and author label (F_TABNI rows of
// nature 'DI'), for visits of this establishment that are not of nature 'E'; callers append
// conditions beginning with " and".
const QString kRecordedSelect = QStringLiteral(
    "select P.UAARNE, E.DIVCOD, E.ELEID, E.ELENOM, E.ELEPRE, I.DISPL, D.DISPDD, D.DISPDF, T.TABLIL, D.DISPOBS "
    "from F_DISPEL D, F_PASSAG P, F_ELE E, F_IDISP I, F_TABNI T "
    "where D.PNUM=P.PNUM and D.DISPI=I.DISPI and P.PERSNUM=E.ELEID and D.DISPMF=T.TABCOD and T.TABNAT='DI' "
    "and P.UAARNE=:NoEtab and P.PNAT<>'E'");

// The widths fill the page: 17+55+42+20+20+12+31 = 197 for the portrait lists, and the sport list
// adds 87 for the observations, giving 284 for landscape.
QList<ListColumn> recordedColumns(bool sport)
{
    QList<ListColumn> c = {{QStringLiteral("Division"), QStringLiteral("DIVCOD"), 17},
                           {QStringLiteral("Nom - Prénoms"), QStringLiteral("NOMPRE"), 55},
                           {QStringLiteral("Dispense"), QStringLiteral("DISPL"), 42},
                           {QStringLiteral("Début"), QStringLiteral("DISPDD"), 20, Qt::AlignCenter},
                           {QStringLiteral("Fin"), QStringLiteral("DISPDF"), 20, Qt::AlignCenter},
                           {QStringLiteral("Nb jrs"), QStringLiteral("NBJRS"), 12, Qt::AlignCenter},
                           {QStringLiteral("Auteur"), QStringLiteral("TABLIL"), 31}};
    if (sport)
        c << ListColumn{QStringLiteral("Observations"), QStringLiteral("DISPOBS"), 87};
    return c;
}

// Lays out a list on a 197 wide portrait page or a 284 wide landscape one, with the heading, one
// group per establishment carrying the column headings, one cell line of height 5 per row and the
// page number at the right of the footer.
ReportDefinition listDefinition(const QString &name, bool landscape, const HeadingBlock &h, const QString &title,
                                const QString &dateLine, const QList<ListColumn> &columns)
{
    ReportDefinition d;
    d.name = name;
    d.page.orientation = landscape ? Orientation::Landscape : Orientation::Portrait;
    const double width = landscape ? 284 : 197;
    addHeading(d.pageHeader, h, width, {title, dateLine});
    const FontSpec headFont{QStringLiteral("Arial"), 9, true};
    const FontSpec cellFont{QStringLiteral("Arial"), 9};
    d.groups.push_back(establishmentGroup(columns, headFont));
    addColumnCells(d.detail, columns, 5, cellFont);
    d.pageFooter.heightMm = 6;
    d.pageFooter.add(systemElement(QStringLiteral("page"), QRectF(0, 1, width, 5), QStringLiteral("{page}"), cellFont,
                                   Qt::AlignRight | Qt::AlignVCenter));
    return d;
}

} // namespace

// Counts both ends, so 01/09 to 03/09 gives 2 + 1 = 3 days; a null or invalid date on either side
// gives 0, and a last day before the first gives 0 or less.
int exemptionDays(const QDate &first, const QDate &last)
{
    if (!first.isValid() || !last.isValid())
        return 0;
    return int(first.daysTo(last)) + 1;
}

PreparedList TdmdImpDispense::recorded(const QString &condition, const QVariantMap &params,
                                       const DivisionChoice *choice, const QString &title, const QString &dateLine,
                                       bool sport, const QString &empty)
{
    PreparedList out;
    try {
        // The sport list is sorted by name only; the others by division, with pupils without a
        // division last, then by name.
        const QString order = sport ? QStringLiteral(" order by E.ELENOM, E.ELEPRE")
                                    : QStringLiteral(" order by E.DIVCOD nulls last, E.ELENOM, E.ELEPRE");
        // choice is null for the running lists, which cover every division.
        out.rows = select(kRecordedSelect + condition + order, params, choice);
        for (Record &r : out.rows) {
            r.set(QStringLiteral("NOMPRE"),
                  joinName(r.value(QStringLiteral("ELENOM")), r.value(QStringLiteral("ELEPRE"))));
            // DISPDD and DISPDF are converted with dateOf, so a missing date gives an invalid
            // QDate and a count of 0.
            r.set(QStringLiteral("NBJRS"),
                  exemptionDays(dateOf(r.value(QStringLiteral("DISPDD"))), dateOf(r.value(QStringLiteral("DISPDF")))));
        }
        // The title is also the report name; sport picks the landscape page and the observations
        // column.
        out.definition = listDefinition(title, sport, heading(), title, dateLine, recordedColumns(sport));
    } catch (const db::FbError &) {
        // Any database error from the query or the heading is rethrown as an ETelmora, and the
        // empty message is then never set.
        throw ETelmora(kFailed);
    }
    out.emptyMessage = empty;
    return out;
}

PreparedList TdmdImpDispense::prepareEnreg(const DivisionChoice &choice, const QDate &today)
{
    // The division choice supplies the whole condition, so no extra parameter is bound; the date
    // line reads "Au : dd/MM/yyyy" followed by the choice's division parenthesis.
    return recorded(choice.condition(QStringLiteral("E.DIVCOD")), {}, &choice,
                    QStringLiteral("LISTE DE TOUTES LES DISPENSES ENREGISTRÉES"),
                    QStringLiteral("Au : ") + dateText(today) + QLatin1Char(' ') +
                        choice.parenthesis(QStringLiteral("Division")),
                    false, QStringLiteral("Aucune dispense enregistrée"));
}

PreparedList TdmdImpDispense::prepareEnCours(const QDate &date)
{
    // Running on the date means begun on or before it and ending on or after it, so an exemption
    // ending that very day is still listed.
    return recorded(QStringLiteral(" and D.DISPDD <= :DateEnreg and D.DISPDF >= :DateEnreg"),
                    {{QStringLiteral("DateEnreg"), date}}, nullptr, QStringLiteral("LISTE DES DISPENSES ENREGISTRÉES"),
                    QStringLiteral("En cours le : ") + dateText(date), false,
                    QStringLiteral("Aucune dispense enregistrée à la date donnée"));
}

PreparedList TdmdImpDispense::prepareSport(const QDate &date)
{
    // Same test on the date as the running list, narrowed to exemption types 3 and 4, with the
    // observations column.
    return recorded(QStringLiteral(" and D.DISPI in (3,4) and D.DISPDD <= :DateEnreg and D.DISPDF >= :DateEnreg"),
                    {{QStringLiteral("DateEnreg"), date}}, nullptr, QStringLiteral("LISTE DES DISPENSES E.P.S."),
                    QStringLiteral("En cours le : ") + dateText(date), true,
                    QStringLiteral("Aucune dispense E.P.S. à la date donnée"));
}

PreparedList TdmdImpDispense::prepareLong(const QDate &today)
{
    PreparedList out;
    // Set before the query, so it is in place whichever way the list ends up empty.
    out.emptyMessage = QStringLiteral("Aucune dispense supérieure à 3 mois");
    try {
        // One row per pupil and type over this establishment's visits; NOMBRE counts that pupil's
        // exemptions of the type whose end is more than 90 days after the start, so 01/09 to 30/11
        // (exactly 90 days apart) is left out and 01/09 to 01/12 is kept.
        out.rows =
            select(QStringLiteral(
                       "select E.DIVCOD, P.UAARNE, E.ELEID, E.ELENOM, E.ELEPRE, D.DISPI, I.DISPL, count(*) as NOMBRE "
                       "from F_DISPEL D, F_IDISP I, F_PASSAG P, F_ELE E "
                       "where D.DISPDF > D.DISPDD+90 and D.DISPI=I.DISPI and P.UAARNE=:NoEtab and E.ELEID=P.PERSNUM "
                       "and D.PNUM=P.PNUM and P.PNAT<>'E' "
                       "group by E.DIVCOD, P.UAARNE, E.ELEID, E.ELENOM, E.ELEPRE, D.DISPI, I.DISPL "
                       "order by E.ELENOM, E.ELEPRE, I.DISPL"),
                   {});
        // The days of a pupil's long exemptions of a type, whatever the
        // establishment of the visit: one statement for every listed pupil.
        std::map<std::pair<int, int>, int> cumul;
        // The second query runs only when there is at least one pupil to total.
        if (!out.rows.empty()) {
            // Reads the long exemptions of every pupil who has a visit in this establishment,
            // whatever the establishment of the exemption's own visit.
            const Rows all =
                select(QStringLiteral("select P.PERSNUM, D.DISPI, D.DISPDD, D.DISPDF from F_DISPEL D, F_PASSAG P "
                                      "where D.DISPDF > D.DISPDD+90 and D.PNUM=P.PNUM and P.PNAT<>'E' "
                                      "and P.PERSNUM in (select P2.PERSNUM from F_PASSAG P2 where P2.UAARNE=:NoEtab)"),
                       {});
            // Key (pupil id, type): the days of each exemption, ends included, are added to the
            // pupil's total for that type.
            for (const Record &r : all)
                cumul[{r.value(QStringLiteral("PERSNUM")).toInt(), r.value(QStringLiteral("DISPI")).toInt()}] +=
                    exemptionDays(dateOf(r.value(QStringLiteral("DISPDD"))), dateOf(r.value(QStringLiteral("DISPDF"))));
        }
        for (Record &r : out.rows) {
            r.set(QStringLiteral("NOMPRE"),
                  joinName(r.value(QStringLiteral("ELENOM")), r.value(QStringLiteral("ELEPRE"))));
            // operator[] inserts 0 for a pair that the second query did not return, so such a row
            // prints a cumul of 0.
            r.set(QStringLiteral("CUMUL"),
                  cumul[{r.value(QStringLiteral("ELEID")).toInt(), r.value(QStringLiteral("DISPI")).toInt()}]);
        }
        // The widths add up to 195, within the 197 of the portrait page.
        const QList<ListColumn> columns = {
            {QStringLiteral("Division"), QStringLiteral("DIVCOD"), 20},
            {QStringLiteral("Nom - Prénoms"), QStringLiteral("NOMPRE"), 70},
            {QStringLiteral("Dispense"), QStringLiteral("DISPL"), 55},
            {QStringLiteral("Nombre"), QStringLiteral("NOMBRE"), 20, Qt::AlignCenter},
            {QStringLiteral("Cumul jour(s)"), QStringLiteral("CUMUL"), 30, Qt::AlignCenter}};
        const QString title = QStringLiteral("LISTE DES DISPENSES SUPERIEURES A 3 MOIS");
        out.definition =
            listDefinition(title, false, heading(), title, QStringLiteral("Au : ") + dateText(today), columns);
    } catch (const db::FbError &) {
        throw ETelmora(kFailed);
    }
    return out;
}

} // namespace tlm::reports
