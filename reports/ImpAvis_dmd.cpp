/*
 * Prepares the two lists of notices to families. The current year's list is read from the live
 * visit tables and narrowed by a division choice. The previous years' list is read from the
 * history tables, for the pupils now in the establishment. Each prepare method runs one select,
 * adds to every row the abbreviation of its notice code, and pairs the rows with a layout from the
 * shared definition() helper. That layout is landscape with a division and an observations column
 * for the current year, and portrait without them otherwise. Database errors are rethrown as
 * ETelmora with one common message.
 */
#include "reports/ImpAvis_dmd.h"

#include "core/ETelmora.h"
#include "platform/db/FbError.h"

namespace tlm::reports {

using namespace tlm::report;

namespace {

const QString kFailed = QStringLiteral("Impossible d'établir la liste des avis aux familles");

void fill(Rows &rows)
{
    // Rows are changed in place. The added AVIS field is the one the "Avis" column prints.
    for (Record &r : rows)
        r.set(QStringLiteral("AVIS"), noticeCode(r.value(QStringLiteral("AVISID"))));
}

ReportDefinition definition(bool current, const HeadingBlock &h, const QStringList &titleLines)
{
    ReportDefinition d;
    d.name = current ? QStringLiteral("Avis aux familles - année en cours")
                     : QStringLiteral("Avis aux familles - années précédentes");
    // The widths are the printable widths, and each one is the sum of its column widths. For the
    // current year, 55+50+22+10+10+87+25+25 = 284. For the previous years, 60+57+10+10+30+30 =
    // 197. Changing a column means changing the matching total.
    d.page.orientation = current ? Orientation::Landscape : Orientation::Portrait;
    const double width = current ? 284 : 197;
    // The same width sizes the heading and the page-number box, so both span the full line of
    // columns.
    addHeading(d.pageHeader, h, width, titleLines);
    const FontSpec headFont{QStringLiteral("Arial"), 9, true};
    const FontSpec cellFont{QStringLiteral("Arial"), 9};
    const Qt::Alignment centre = Qt::AlignCenter;
    QList<ListColumn> columns;
    if (current)
        columns = {{QStringLiteral("NOMS"), QStringLiteral("NOM"), 55},
                   {QStringLiteral("PRENOMS"), QStringLiteral("PRENOM"), 50},
                   {QStringLiteral("DIVISION"), QStringLiteral("PDIVCOD"), 22, centre},
                   {QStringLiteral("Avis"), QStringLiteral("AVIS"), 10, centre, 90},
                   {QStringLiteral("Retour"), QStringLiteral("RETOUR"), 10, centre, 90},
                   {QStringLiteral("Observations"), QStringLiteral("QUAINF"), 87},
                   {QStringLiteral("Date"), QStringLiteral("PDA"), 25, centre},
                   {QStringLiteral("Rappel"), QStringLiteral("RAPPEL"), 25, centre}};
    else
        columns = {{QStringLiteral("NOMS"), QStringLiteral("NOM"), 60},
                   {QStringLiteral("PRENOMS"), QStringLiteral("PRENOM"), 57},
                   {QStringLiteral("Avis"), QStringLiteral("AVIS"), 10, centre, 90},
                   {QStringLiteral("Retour"), QStringLiteral("RETOUR"), 10, centre, 90},
                   {QStringLiteral("Date"), QStringLiteral("PDA"), 30, centre},
                   {QStringLiteral("Rappel"), QStringLiteral("RAPPEL"), 30, centre}};
    // The group header and the detail band are built from the same column list, so each caption
    // stays aligned with its cells.
    d.groups.push_back(establishmentGroup(columns, headFont, 16));
    addColumnCells(d.detail, columns, 5, cellFont);
    d.pageFooter.heightMm = 6;
    // The page number is right-aligned across the full width and reads as page over page count,
    // for example "2/5".
    d.pageFooter.add(systemElement(QStringLiteral("page"), QRectF(0, 1, width, 5), QStringLiteral("{page}/{pages}"),
                                   cellFont, Qt::AlignRight | Qt::AlignVCenter));
    return d;
}

QString today(const QDate &d)
{
    // Uses the dd/MM/yyyy format, which pads the day and the month to two digits, after the "Le :
    // " prefix.
    return QStringLiteral("Le : ") + d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QString noticeCode(const QVariant &avisId)
{
    // The id is a position in this fixed list of fourteen entries: 0 gives "NC" and 13 gives "H".
    static const QStringList codes = {
        QStringLiteral("NC"), QStringLiteral("A"),  QStringLiteral("AV"), QStringLiteral("P"),   QStringLiteral("T"),
        QStringLiteral("S"),  QStringLiteral("B"),  QStringLiteral("V"),  QStringLiteral("HEP"), QStringLiteral("ROR"),
        QStringLiteral("EC"), QStringLiteral("TT"), QStringLiteral("C"),  QStringLiteral("H")};
    bool ok = false;
    const int id = avisId.toInt(&ok);
    // The isNull test is needed because a null QVariant converts to 0 with ok set, which would
    // otherwise print "NC". A non-number, a negative value, or 14 and above gives an empty string.
    return ok && !avisId.isNull() && id >= 0 && id < codes.size() ? codes[id] : QString();
}

PreparedList TdmdImpAvis::prepareCurrent(const DivisionChoice &choice, const QDate &day)
{
    PreparedList out;
    out.emptyMessage = QStringLiteral("Aucun avis pour l'année en cours.");
    try {
        // Only the establishment's visits whose PNAT is not 'E' are kept. The division condition
        // applies to the division recorded on the visit (P.PDIVCOD). Rows are ordered by RETOUR,
        // then by visit date.
        out.rows =
            select(QStringLiteral("select P.PDA, P.PDIVCOD, A.AVISID, A.QUAINF, A.RETOUR, A.RAPPEL, "
                                  "P.PERSNUM, P.UAARNE, E.ELENOM as NOM, E.ELEPRE as PRENOM "
                                  "from F_PASAVI A join F_PASSAG P on A.PNUM=P.PNUM "
                                  "join F_ELE E on P.PERSNUM=E.ELEID "
                                  "where P.PNAT<>'E' and P.UAARNE=:NoEtab") +
                       choice.condition(QStringLiteral("P.PDIVCOD")) + QStringLiteral(" order by A.RETOUR, P.PDA"),
                   {}, &choice);
        fill(out.rows);
        out.definition = definition(
            true, heading(),
            {QStringLiteral("LISTE DES AVIS AUX FAMILLES POUR L'ANNEE EN COURS"), choice.parenthesis(), today(day)});
    } catch (const db::FbError &) {
        throw ETelmora(kFailed);
    }
    return out;
}

PreparedList TdmdImpAvis::preparePrevious(const QDate &day)
{
    PreparedList out;
    out.emptyMessage = QStringLiteral("Aucun avis pour l'année précédente.");
    try {
        // The establishment is the pupil's current one.
        out.rows = select(QStringLiteral("select H.PDA, A.AVISID, A.RETOUR, A.RAPPEL, H.PERSNUM, E.UAARNE, "
                                         "E.ELENOM as NOM, E.ELEPRE as PRENOM "
                                         "from H_PASAVI A join H_PASSAG H on A.PNUM=H.PNUM "
                                         "join F_ELE E on H.PERSNUM=E.ELEID "
                                         "where H.PNAT<>'E' and E.UAARNE=:NoEtab order by A.RETOUR, H.PDA"),
                          {});
        fill(out.rows);
        out.definition = definition(
            false, heading(), {QStringLiteral("LISTE DES AVIS AUX FAMILLES\n POUR L'ANNEE PRECEDENTE"), today(day)});
    } catch (const db::FbError &) {
        throw ETelmora(kFailed);
    }
    return out;
}

} // namespace tlm::reports
