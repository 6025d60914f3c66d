/*
 * Builds the accident register of one establishment. loadOrder reads into m_order the PNUM of
 * every accident whose visit's PNAT is not 'E', sorted by visit date and time. prepare selects the
 * accidents of one nature within a date range and numbers each by its place in that order. It also
 * fills a combined name and lays out a landscape list whose columns depend on whether the nature
 * is "02". loadOrder must run before prepare, or every NO comes out 0. A database error in either
 * method becomes an ETelmora carrying only its French message.
 */
#include "reports/ImpRegAcc_dmd.h"

#include "core/ETelmora.h"
#include "platform/db/FbError.h"

namespace tlm::reports {

using namespace tlm::report;

namespace {

// Uses the same join, filter and sort as kRegisterSelect but with no nature or date limit, so an
// accident keeps the same place whichever register or period is printed.
const QString kOrderSelect = QStringLiteral("select A.PNUM from F_ACC A join F_PASSAG P on (A.PNUM=P.PNUM) "
                                            "where P.PNAT<>'E' and P.UAARNE=:NoEtab order by P.PDA, P.PHD");

// One row per accident with its labels: the staff member's name is read
// beside the pupil's; the circumstance is the secondary one when the
// accident has one, otherwise the main one.
const QString kRegisterSelect = QStringLiteral(
    "select A.PNUM, P.UAARNE, A.ACCDATE, A.ACCHEURE, A.ACCDCI, A.ACCDCF, A.ACCDPFS, A.ACCDFS, "
    "L.LIEULIB, N.LESNAT, S.SIEGLL, E.ELENOM, E.ELEPRE, I.INDID, I.AINOMU, I.AIPREN, "
    "(select first 1 C.ACCCDLIB from F_ACCCD C where C.ACCCDIDP=A.ACCCDIDP and "
    "((A.ACCCDIDS is null and C.ACCCDIDS is null) or C.ACCCDIDS=A.ACCCDIDS)) as ACCCDLIB "
    "from F_ACC A join F_PASSAG P on (A.PNUM=P.PNUM) "
    "left join F_LIEU L on L.LIEUID=A.LIEUID "
    "left join F_NATL N on N.LESID=A.LESID "
    "left join F_SIEGEL S on S.SIEGLI=A.SIEGLI "
    "left join F_ELE E on E.ELEID=P.PERSNUM "
    "left join F_IND I on I.INDID=P.PERSNUM "
    "where P.PNAT<>'E' and P.UAARNE=:NoEtab and A.ACCNAT=:Nature and A.ACCDATE between :Jour1 and :Jour2 "
    "order by P.PDA, P.PHD");

} // namespace

void TdmdImpRegAcc::loadOrder()
{
    try {
        // Cleared first so that a second call replaces the order instead of appending to it.
        m_order.clear();
        for (const Record &r : select(kOrderSelect, {}))
            m_order << r.value(QStringLiteral("PNUM")).toInt();
    } catch (const db::FbError &) {
        // The FbError itself is dropped, so callers see only this message.
        throw ETelmora(QStringLiteral("Impossible d'établir l'ordre des accidents"));
    }
}

int TdmdImpRegAcc::orderNumber(int pnum) const
{
    // indexOf gives -1 for an absent PNUM, so an absent accident gets 0 and the first one gets 1.
    // For example, the order [41, 17, 56] gives 2 for 17. The search is linear for each call.
    return int(m_order.indexOf(pnum)) + 1;
}

PreparedList TdmdImpRegAcc::prepare(const QString &nature, const QDate &jour1, const QDate &jour2,
                                    const QString &typed1, const QString &typed2)
{
    // Only the exact string "02" selects the declared layout; any other value, "01" included, gets
    // the minor-accident title and columns.
    const bool declared = nature == QLatin1String("02");
    PreparedList out;
    HeadingBlock h;
    try {
        out.rows = select(
            kRegisterSelect,
            {{QStringLiteral("Nature"), nature}, {QStringLiteral("Jour1"), jour1}, {QStringLiteral("Jour2"), jour2}});
        // The heading is read inside the same try, so its database errors also turn into the
        // register message.
        h = heading();
    } catch (const db::FbError &) {
        throw ETelmora(QStringLiteral("Impossible de générer le registre accident"));
    }
    for (Record &r : out.rows) {
        // The number comes from m_order as loaded earlier, not from the position of the row in
        // this filtered result.
        r.set(QStringLiteral("NO"), orderNumber(r.value(QStringLiteral("PNUM")).toInt()));
        // A non-null INDID means P.PERSNUM matched an F_IND row; the staff names are then used
        // even if the same number also matched F_ELE.
        const bool staff = !r.value(QStringLiteral("INDID")).isNull();
        r.set(QStringLiteral("NOMPRE"),
              staff ? joinName(r.value(QStringLiteral("AINOMU")), r.value(QStringLiteral("AIPREN")))
                    : joinName(r.value(QStringLiteral("ELENOM")), r.value(QStringLiteral("ELEPRE"))));
    }

    ReportDefinition &d = out.definition;
    const QString title =
        declared ? QStringLiteral("Registre des accidents déclarés") : QStringLiteral("Registre des accidents bénins");
    d.name = title;
    d.page.orientation = Orientation::Landscape;
    // The page width in mm: the title, the centred name and the period, and the page footer all
    // use it.
    const double width = 284;
    const FontSpec big{QStringLiteral("Arial"), 12, true};
    const FontSpec headFont{QStringLiteral("Arial"), 9, true};
    const FontSpec cellFont{QStringLiteral("Arial"), 8};
    d.pageHeader.heightMm = 20;
    d.pageHeader.add(textElement(QStringLiteral("titre"), QRectF(0, 0, 100, 7), title, big));
    d.pageHeader.add(textElement(QStringLiteral("UAADNP"), QRectF(0, 0, width, 7), h.name, big, Qt::AlignHCenter));
    d.pageHeader.add(textElement(QStringLiteral("periode"), QRectF(0, 9, width, 6),
                                 QStringLiteral("Période du : ") + typed1 + QStringLiteral(" au ") + typed2,
                                 FontSpec{QStringLiteral("Arial"), 10}, Qt::AlignHCenter));
    const Qt::Alignment centre = Qt::AlignCenter;
    // Both variants total the 284-mm width. These seven columns take 178 mm; "02" adds 34 plus
    // four 18-mm date columns (106 mm), while any other nature adds one 106-mm circumstance
    // column.
    QList<ListColumn> columns = {{QStringLiteral("N°"), QStringLiteral("NO"), 10, centre},
                                 {QStringLiteral("NOM -Prénoms"), QStringLiteral("NOMPRE"), 45},
                                 {QStringLiteral("Date"), QStringLiteral("ACCDATE"), 18, centre},
                                 {QStringLiteral("Heure"), QStringLiteral("ACCHEURE"), 12, centre},
                                 {QStringLiteral("Lieu"), QStringLiteral("LIEULIB"), 30},
                                 {QStringLiteral("Nature lésions"), QStringLiteral("LESNAT"), 33},
                                 {QStringLiteral("Siège lésions"), QStringLiteral("SIEGLL"), 30}};
    if (declared) {
        // Each pair is a short title and the F_ACC date field shown under it, all 18 mm wide and
        // centred.
        columns << ListColumn{QStringLiteral("Circonstances détaillées"), QStringLiteral("ACCCDLIB"), 34};
        for (const auto &[t, f] :
             {std::pair{"C.I.", "ACCDCI"}, {"C.F.", "ACCDCF"}, {"F.P.S.", "ACCDPFS"}, {"F.S.", "ACCDFS"}})
            columns << ListColumn{QString::fromUtf8(t), QLatin1String(f), 18, centre};
    } else {
        columns << ListColumn{QStringLiteral("Circonstances détaillées"), QStringLiteral("ACCCDLIB"), 106};
    }
    d.groups.push_back(establishmentGroup(columns, headFont, 10));
    addColumnCells(d.detail, columns, 5, cellFont);
    d.pageFooter.heightMm = 6;
    d.pageFooter.add(systemElement(QStringLiteral("page"), QRectF(0, 1, width, 5), QStringLiteral("{page}"), cellFont,
                                   Qt::AlignRight | Qt::AlignVCenter));
    return out;
}

} // namespace tlm::reports
