/*
 * Loads one visit, identified by its number, into cached members: the visit's identity record, a
 * screening record laid out as a grid, the list of exemptions and the accident. It then builds the
 * report layouts that print them. Each row accessor copies the identity fields into every row, so
 * a visit's documents repeat the person's header. allVisits and allExemptions list the visited
 * person's history over an optional period and read PERSNUM from the loaded visit, so loadVisit
 * must run before them. All queries go through rows() inside the IBtrnImp transaction, which
 * closeAll commits. Database errors surface as ETelmora carrying kVisitFailed.
 */
#include "reports/ImpHisto_dmd.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/db/FbError.h"
#include "platform/db/FbStatement.h"
#include "reports/ImpDispense_dmd.h"
#include "reports/PrintLists.h"
#include "reports/VisitPrints.h"

namespace tlm::reports {

using namespace report;

namespace {

const QString kVisitFailed = QStringLiteral("Problème dans le fichier des passages");
const QString kNoExemption = QStringLiteral("Aucune dispense pour cette personne pendant cette période");

const FontSpec kTitle{QStringLiteral("Arial"), 14, true};
const FontSpec kLabel{QStringLiteral("Arial"), 10, true};
const FontSpec kText{QStringLiteral("Arial"), 10};
const FontSpec kHead{QStringLiteral("Arial"), 9, true};
const FontSpec kCell{QStringLiteral("Arial"), 9};

// Usable widths for portrait and landscape, in the same units as the element rectangles and
// heightMm. Each set of list columns below adds up to one of these widths exactly.
constexpr double kPortrait = 197, kLandscape = 284;

// The identity fields every document of the visit repeats.
const char *const kIdentity[] = {"NOM", "PRENOMS", "PDA", "PHA", "PHD", "PDIVCOD", "REGIME", "INFIRMIER"};

// The screening items (column, line label) and its three states (code, column title).
struct Item
{
    // Serves both for the eleven screening items and for the three states. For a state, column
    // holds the code that is stored in an item column.
    const char *column, *label;
};
// The order matters. loadVisit selects these columns first and reads them by position, so the
// extra columns start at index 11.
const Item kItems[] = {{"DEPOUIE", "Ouie"},         {"DEPVUE", "Vue"},           {"DEPPOIDS", "Poids"},
                       {"DEPT", "Taille"},          {"DEPSQUEL", "Squelette"},   {"DEPDENT", "Bucco-dentaire"},
                       {"DEPVACC", "Vaccination"},  {"DEPNC", "Non codifié"},    {"DEPEC", "Etat cutané"},
                       {"DEPCOMP", "Comportement"}, {"DEPHYG", "Hygiène de vie"}};
const Item kStates[] = {{"E", "Effectué"}, {"A", "Avis"}, {"N", "Non effectué"}};

// "O" becomes "Oui" and "N" becomes "Non" after trimming. Any other value, null included, gives an
// empty string.
QString yesNo(const QVariant &v)
{
    const QString s = v.toString().trimmed();
    return s == QLatin1String("O")   ? QStringLiteral("Oui")
           : s == QLatin1String("N") ? QStringLiteral("Non")
                                     : QString();
}

QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Puts a label of width labelWidth at (x, y) and, just right of it, a field named tag that shows
// the record field tag. With wrap set, the field wraps and stretches. Returns the field element.
Element labelled(Band &band, double x, double y, const QString &tag, const QString &label, double labelWidth,
                 double valueWidth, bool wrap = false)
{
    band.add(textElement(QStringLiteral("lbl") + tag, QRectF(x, y, labelWidth, 5), label, kLabel));
    Element e = fieldElement(tag, QRectF(x + labelWidth, y, valueWidth, 5), tag, kText);
    e.wordWrap = wrap;
    e.stretch = wrap;
    return band.add(e);
}

// A document of the visit: its title and the identity block.
ReportDefinition visitTitled(const QString &name, const QString &title, double &y)
{
    // On return, y holds the position below the identity block, which addVisitIdentity starts 14
    // units down, under the 8-unit title.
    ReportDefinition def;
    def.name = name;
    def.title.add(textElement(QStringLiteral("Titre"), QRectF(0, 0, kPortrait, 8), title, kTitle,
                              Qt::AlignHCenter | Qt::AlignTop));
    y = addVisitIdentity(def.title, 14);
    return def;
}

// The page header of the person's lists: title with the name, the period,
// the printing date.
void listHeader(ReportDefinition &def, double width, const QString &title, const HistoPeriod &period)
{
    // On a portrait page (197), the title takes 0–147, "Edité le :" takes 147–169 and the printing
    // date takes 169–197. The period line follows at 8.
    Band &h = def.pageHeader;
    h.add(textElement(QStringLiteral("Titre"), QRectF(0, 0, width - 50, 7), title,
                      FontSpec{QStringLiteral("Arial"), 12, true}));
    h.add(textElement(QStringLiteral("lblEdite"), QRectF(width - 50, 0, 22, 5), QStringLiteral("Edité le :"), kCell,
                      Qt::AlignRight | Qt::AlignTop));
    h.add(systemElement(QStringLiteral("Edite"), QRectF(width - 28, 0, 28, 5), QStringLiteral("{date}"), kCell,
                        Qt::AlignRight | Qt::AlignTop));
    h.add(textElement(QStringLiteral("Periode"), QRectF(0, 8, width, 6),
                      period.isSet() ? QStringLiteral("Période du ") + dateText(period.from) + QStringLiteral(" au ") +
                                           dateText(period.to)
                                     : QStringLiteral("Année en cours"),
                      kText));
    h.heightMm = 17;
    def.pageFooter.heightMm = 6;
    def.pageFooter.add(systemElement(QStringLiteral("page"), QRectF(0, 1, width, 5), QStringLiteral("{page}"), kCell,
                                     Qt::AlignRight | Qt::AlignVCenter));
}

// For column P.PDA and a set period, this gives " and P.PDA >= ? and P.PDA <= ?". Callers must
// then append period.from and period.to to the parameters, in that order. When no period is set,
// both the condition and the extra parameters are absent.
QString periodCondition(const QString &column, const HistoPeriod &period)
{
    return period.isSet()
               ? QStringLiteral(" and ") + column + QStringLiteral(" >= ? and ") + column + QStringLiteral(" <= ?")
               : QString();
}

} // namespace

TdmdImpHisto::TdmdImpHisto(core::TdmdMain *main, QObject *parent)
    : QObject(parent), IBtrnImp(&main->IBTelmora), m_main(main)
{}

TdmdImpHisto::~TdmdImpHisto()
{
    closeAll();
}

// Returns every result row as its values in select order, running in IBtrnImp. String values are
// right-trimmed and other types are kept as they are. Database errors are not caught here.
QList<QVariantList> TdmdImpHisto::rows(const QString &sql, const QVariantList &params)
{
    db::FbStatement st(&m_main->IBTelmora, &IBtrnImp);
    st.setSql(sql);
    st.execute(params);
    QList<QVariantList> out;
    while (st.next()) {
        QVariantList r;
        for (int i = 0; i < st.fieldCount(); ++i) {
            QVariant v = st.value(i);
            if (v.typeId() == QMetaType::QString)
                v = rtrim(v);
            r << v;
        }
        out << r;
    }
    return out;
}

void TdmdImpHisto::loadVisit(int pnum)
{
    // A repeated nonzero number reuses the cache, while 0 always reloads. m_pnum is zeroed first
    // and set only at the end, so a load that throws is attempted again on the next call.
    if (pnum == m_pnum && pnum != 0)
        return;
    m_pnum = 0;
    m_screening.reset();
    m_exemptions.clear();
    m_accident.reset();
    try {
        // Counts every load that gets past the cache check, including loads that later throw.
        ++m_loads;
        // m_visit is the record that withIdentity, visitDate, arrival, personName and the PERSNUM
        // queries all read.
        m_visit = visitDocumentRecord(*m_main, IBtrnImp, pnum, false);

        // Gives "S.DEPOUIE,S.DEPVUE,…,S.DEPHYG", the eleven item columns in kItems order.
        const QString items = [] {
            QStringList c;
            for (const Item &i : kItems)
                c << QStringLiteral("S.") + QLatin1String(i.column);
            return c.join(QLatin1Char(','));
        }();
        const auto dep = rows(QStringLiteral("select ") + items +
                                  QStringLiteral(", S.DEPSM, S.DEPCS, S.DEPOBS, T.TABLIL, A.TABLIL from F_DEPINF S "
                                                 "left join F_TABNI T on T.TABNAT = 'DD' and T.TABCOD = S.DEPTYP "
                                                 "left join F_TABNI A on A.TABNAT = 'AF' and A.TABCOD = S.DEPAV "
                                                 "where S.PNUM = ?"),
                              {pnum});
        // With no screening row, m_screening stays empty and screeningRows prints the identity
        // alone.
        if (!dep.isEmpty()) {
            const QVariantList &d = dep.first();
            Record r;
            const int n = int(std::size(kItems));
            // Gives 33 fields, each named "<item>_<state>". For example, if DEPVUE holds "A", then
            // DEPVUE_A is "*" while DEPVUE_E and DEPVUE_N are empty. These are the field names the
            // grid in screeningDefinition binds to.
            for (int i = 0; i < n; ++i)
                for (const Item &s : kStates)
                    r.set(QLatin1String(kItems[i].column) + QLatin1Char('_') + QLatin1String(s.column),
                          d[i].toString().trimmed() == QLatin1String(s.column) ? QStringLiteral("*") : QString());
            // With n = 11, the indexes are 11 DEPSM, 12 DEPCS, 13 DEPOBS, 14 the type label
            // (DEMANDE) and 15 the advice label (AVISPAR).
            r.set(QStringLiteral("DEPSM"), yesNo(d[n]));
            r.set(QStringLiteral("DEPCS"), yesNo(d[n + 1]));
            r.set(QStringLiteral("DEPOBS"), d[n + 2]);
            r.set(QStringLiteral("DEMANDE"), d[n + 3]);
            r.set(QStringLiteral("AVISPAR"), d[n + 4]);
            m_screening = r;
        }

        // Exemptions come by start date, then by id, each carrying the identity fields.
        for (const QVariantList &d :
             rows(QStringLiteral("select X.DISPL, D.DISPDD, D.DISPDF, T.TABLIL, D.DISPOBS from F_DISPEL D "
                                 "left join F_IDISP X on X.DISPI = D.DISPI "
                                 "left join F_TABNI T on T.TABNAT = 'DI' and T.TABCOD = D.DISPMF "
                                 "where D.PNUM = ? order by D.DISPDD, D.DISPI"),
                  {pnum})) {
            Record r{{QStringLiteral("DISPL"), d[0]},
                     {QStringLiteral("DISPDD"), dateOf(d[1])},
                     {QStringLiteral("DISPDF"), dateOf(d[2])},
                     {QStringLiteral("AUTEUR"), d[3]},
                     {QStringLiteral("DISPOBS"), d[4]}};
            m_exemptions.push_back(withIdentity(r));
        }

        // The accident with its labels; its type is the visit's accident-type
        // reason (not any reason of the visit).
        const auto acc = rows(
            QStringLiteral(
                "select A.ACCNAT, N.TABLIL, A.ACCDCI, A.ACCDCF, A.ACCDPFS, A.ACCDFS, A.ACCDATE, A.ACCHEURE, "
                "L.LIEULIB, G.SIEGLL, NL.LESNAT, SI.TABLIL, A.ACCNTI, A.ACCPTI, A.ACCOBS, "
                "(select first 1 C.ACCCDLIB from F_ACCCD C where C.ACCCDIDP = A.ACCCDIDP and C.ACCCDIDS is null), "
                "(select first 1 C.ACCCDLIB from F_ACCCD C where C.ACCCDIDP = A.ACCCDIDP and C.ACCCDIDS = A.ACCCDIDS), "
                "(select first 1 F.MOTLIB from F_PASMOT M join F_MOTIF F on F.MOTID = M.MOTID where M.PNUM = A.PNUM "
                "and M.MOTTY = '*' and (M.MOTID between 1 and 8 or M.MOTID = 32) order by M.MOTID) "
                "from F_ACC A "
                "left join F_TABNI N on N.TABNAT = 'AN' and N.TABCOD = A.ACCNAT "
                "left join F_LIEU L on L.LIEUID = A.LIEUID "
                "left join F_SIEGEL G on G.SIEGLI = A.SIEGLI "
                "left join F_NATL NL on NL.LESID = A.LESID "
                "left join F_TABNI SI on SI.TABNAT = 'AS' and SI.TABCOD = A.SIEGLIS "
                "where A.PNUM = ?"),
            {pnum});
        // Only the first accident row is used. CIRCP is the circumstance with no secondary id and
        // CIRCS the one matching ACCCDIDS. TIERS joins the two third-party columns with a space
        // and trims the result, so it is empty when both are blank.
        if (!acc.isEmpty()) {
            const QVariantList &a = acc.first();
            Record r{{QStringLiteral("ACCNAT"), a[0]},
                     {QStringLiteral("NATLIB"), a[1]},
                     {QStringLiteral("ACCDCI"), dateOf(a[2])},
                     {QStringLiteral("ACCDCF"), dateOf(a[3])},
                     {QStringLiteral("ACCDPFS"), dateOf(a[4])},
                     {QStringLiteral("ACCDFS"), dateOf(a[5])},
                     {QStringLiteral("ACCDATE"), dateOf(a[6])},
                     {QStringLiteral("ACCHEURE"), a[7]},
                     {QStringLiteral("LIEU"), a[8]},
                     {QStringLiteral("SIEGE"), a[9]},
                     {QStringLiteral("LESION"), a[10]},
                     {QStringLiteral("SITUATION"), a[11]},
                     {QStringLiteral("TIERS"), (rtrim(a[12]) + QLatin1Char(' ') + rtrim(a[13])).trimmed()},
                     {QStringLiteral("ACCOBS"), a[14]},
                     {QStringLiteral("CIRCP"), a[15]},
                     {QStringLiteral("CIRCS"), a[16]},
                     {QStringLiteral("TYPE"), a[17]}};
            m_accident = r;
        }
    } catch (const ETelmora &) {
        // An ETelmora, for example from visitDocumentRecord, passes through with its own message.
        // Only FbError is replaced by kVisitFailed.
        throw;
    } catch (const db::FbError &) {
        throw ETelmora::fromCurrent(kVisitFailed);
    }
    // Reached only after every query succeeded, which turns the cache on for this number.
    m_pnum = pnum;
}

// Overwrites any same-named field in r with the value from the loaded visit.
Record TdmdImpHisto::withIdentity(Record r) const
{
    for (const char *f : kIdentity)
        r.set(QLatin1String(f), m_visit.value(QLatin1String(f)));
    return r;
}

QDate TdmdImpHisto::visitDate() const
{
    return dateOf(m_visit.value(QStringLiteral("PDA")));
}

QString TdmdImpHisto::arrival() const
{
    return rtrim(m_visit.value(QStringLiteral("PHA")));
}

QString TdmdImpHisto::personName() const
{
    return joinName(m_visit.value(QStringLiteral("NOM")), m_visit.value(QStringLiteral("PRENOMS"))).trimmed();
}

Rows TdmdImpHisto::screeningRows() const
{
    // Always a single row, so the title-only layout prints once even when there is no screening.
    return {withIdentity(m_screening.value_or(Record{}))};
}

Rows TdmdImpHisto::exemptionRows() const
{
    // With no exemption, a single identity-only row keeps the document printable.
    return m_exemptions.empty() ? Rows{withIdentity(Record{})} : m_exemptions;
}

Rows TdmdImpHisto::accidentRows() const
{
    return {withIdentity(m_accident.value_or(Record{}))};
}

bool TdmdImpHisto::accidentDeclared() const
{
    // True only when an accident is loaded and its nature, right-trimmed, is "02".
    // accidentDefinition adds the certificate and care dates only when passed true.
    return m_accident && rtrim(m_accident->value(QStringLiteral("ACCNAT"))) == QLatin1String("02");
}

// The whole grid sits in the title band with fixed positions. The detail band is hidden at the
// end, so the single row prints only once.
ReportDefinition TdmdImpHisto::screeningDefinition()
{
    double y = 0;
    ReportDefinition def = visitTitled(QStringLiteral("Depistages"), QStringLiteral("DEPISTAGE(S)"), y);
    Band &t = def.title;
    // The grid: one line per item, a "*" under its state.
    constexpr double labelW = 55, stateW = 32, rowH = 6;
    y += 2;
    double x = labelW;
    for (const Item &s : kStates) {
        Element e = textElement(QStringLiteral("col_") + QLatin1String(s.column), QRectF(x, y, stateW, rowH),
                                QString::fromUtf8(s.label), kLabel, Qt::AlignCenter);
        e.border = BorderAll;
        t.add(e);
        x += stateW;
    }
    y += rowH;
    for (const Item &i : kItems) {
        Element l = textElement(QStringLiteral("lig_") + QLatin1String(i.column), QRectF(0, y, labelW, rowH),
                                QString::fromUtf8(i.label), kText, Qt::AlignLeft | Qt::AlignVCenter);
        l.border = BorderAll;
        t.add(l);
        x = labelW;
        for (const Item &s : kStates) {
            const QString f = QLatin1String(i.column) + QLatin1Char('_') + QLatin1String(s.column);
            Element c = fieldElement(f, QRectF(x, y, stateW, rowH), f, kLabel, Qt::AlignCenter);
            c.border = BorderAll;
            t.add(c);
            x += stateW;
        }
        y += rowH;
    }
    y += 4;
    labelled(t, 0, y, QStringLiteral("DEMANDE"), QStringLiteral("A la demande de :"), 45, 150);
    y += 6;
    labelled(t, 0, y, QStringLiteral("AVISPAR"), QStringLiteral("Avis fait par :"), 45, 150);
    y += 6;
    labelled(t, 0, y, QStringLiteral("DEPOBS"), QStringLiteral("Observations :"), 45, 150, true);
    y += 7;
    // These lines are shifted relative to DEPOBS, so they move down when the wrapped observations
    // grow.
    for (const auto &[tag, label] : {std::pair{"DEPSM", "Signalement médecin :"}, {"DEPCS", "Conseils de santé :"}}) {
        Element &l = t.add(textElement(QStringLiteral("lbl") + QLatin1String(tag), QRectF(0, y, 45, 5),
                                       QString::fromUtf8(label), kLabel));
        l.shiftRelativeTo = QStringLiteral("DEPOBS");
        Element &v = t.add(fieldElement(QLatin1String(tag), QRectF(45, y, 30, 5), QLatin1String(tag), kText));
        v.shiftRelativeTo = QStringLiteral("DEPOBS");
        y += 6;
    }
    t.heightMm = y + 2;
    def.detailVisible = false;
    return def;
}

ReportDefinition TdmdImpHisto::exemptionDefinition()
{
    double y = 0;
    ReportDefinition def = visitTitled(QStringLiteral("Dispenses"), QStringLiteral("DISPENSE(S)"), y);
    // The title holds only the heading and identity block. Each exemption row prints a 20-high
    // detail.
    def.title.heightMm = y + 2;
    Band &d = def.detail;
    d.add(fieldElement(QStringLiteral("DISPL"), QRectF(0, 0, 80, 5), QStringLiteral("DISPL"), kLabel));
    d.add(textElement(QStringLiteral("lblDu"), QRectF(85, 0, 8, 5), QStringLiteral("Du"), kLabel));
    d.add(fieldElement(QStringLiteral("DISPDD"), QRectF(94, 0, 25, 5), QStringLiteral("DISPDD"), kText));
    d.add(textElement(QStringLiteral("lblAu"), QRectF(122, 0, 8, 5), QStringLiteral("Au"), kLabel));
    d.add(fieldElement(QStringLiteral("DISPDF"), QRectF(131, 0, 25, 5), QStringLiteral("DISPDF"), kText));
    labelled(d, 0, 6, QStringLiteral("AUTEUR"), QStringLiteral("Initiative :"), 30, 120);
    Element &lo = d.add(
        textElement(QStringLiteral("lblDISPOBS"), QRectF(0, 12, 35, 5), QStringLiteral("Observation(s) : "), kLabel));
    // The label and field both depend on DISPOBS through visibleField, so the observation line
    // follows that field.
    lo.visibleField = QStringLiteral("DISPOBS");
    Element o = fieldElement(QStringLiteral("DISPOBS"), QRectF(35, 12, 162, 5), QStringLiteral("DISPOBS"), kText);
    o.visibleField = QStringLiteral("DISPOBS");
    o.wordWrap = true;
    o.stretch = true;
    d.add(o);
    d.heightMm = 20;
    return def;
}

ReportDefinition TdmdImpHisto::accidentDefinition(bool declared)
{
    double y = 0;
    ReportDefinition def = visitTitled(QStringLiteral("Accident"), QStringLiteral("ACCIDENT"), y);
    Band &t = def.title;
    constexpr double lw = 60, vw = 137;
    labelled(t, 0, y, QStringLiteral("TYPE"), QStringLiteral("Type :"), lw, vw);
    y += 6;
    labelled(t, 0, y, QStringLiteral("NATLIB"), QStringLiteral("Nature :"), lw, vw);
    y += 6;
    // The four dates of a declared accident add four 6-high lines, pushing every following line
    // down by 24.
    if (declared) {
        const std::pair<const char *, const char *> dates[] = {{"ACCDCI", "Date certificat initial :"},
                                                               {"ACCDCF", "Date certificat final :"},
                                                               {"ACCDPFS", "Date présumée fin des soins :"},
                                                               {"ACCDFS", "Date fin des soins :"}};
        for (const auto &[f, l] : dates) {
            labelled(t, 0, y, QLatin1String(f), QString::fromUtf8(l), lw, 40);
            y += 6;
        }
    }
    labelled(t, 0, y, QStringLiteral("ACCDATE"), QStringLiteral("Date de l'accident :"), lw, 25);
    // "à" sits just past the 25-wide date, at lw + 26 = 86, and the hour starts at 93.
    t.add(textElement(QStringLiteral("lblA"), QRectF(lw + 26, y, 6, 5), QStringLiteral("à"), kLabel));
    t.add(fieldElement(QStringLiteral("ACCHEURE"), QRectF(lw + 33, y, 20, 5), QStringLiteral("ACCHEURE"), kText));
    y += 6;
    const std::pair<const char *, const char *> lines[] = {{"LIEU", "Lieu :"},
                                                           {"SIEGE", "Sieges lésions :"},
                                                           {"LESION", "Nature lésions :"},
                                                           {"SITUATION", "Situation :"}};
    for (const auto &[f, l] : lines) {
        labelled(t, 0, y, QLatin1String(f), QString::fromUtf8(l), lw, vw);
        y += 6;
    }
    labelled(t, 0, y, QStringLiteral("CIRCP"), QStringLiteral("Circonstances détaillées :"), lw, vw, true);
    y += 6;
    // The secondary circumstance has no label and sits under CIRCP. It shifts relative to CIRCP
    // because that field wraps.
    Element s = fieldElement(QStringLiteral("CIRCS"), QRectF(lw, y, vw, 5), QStringLiteral("CIRCS"), kText);
    s.wordWrap = s.stretch = true;
    s.shiftRelativeTo = QStringLiteral("CIRCP");
    t.add(s);
    y += 7;
    // TIERS and ACCOBS shift relative to CIRCS, so they stay below both wrapped circumstances.
    for (const auto &[f, l] : {std::pair{"TIERS", "Tiers impliqués :"}, {"ACCOBS", "Observations :"}}) {
        Element &lbl = t.add(
            textElement(QStringLiteral("lbl") + QLatin1String(f), QRectF(0, y, lw, 5), QString::fromUtf8(l), kLabel));
        lbl.shiftRelativeTo = QStringLiteral("CIRCS");
        Element v = fieldElement(QLatin1String(f), QRectF(lw, y, vw, 5), QLatin1String(f), kText);
        v.wordWrap = v.stretch = true;
        v.shiftRelativeTo = QStringLiteral("CIRCS");
        t.add(v);
        y += 6;
    }
    t.heightMm = y + 2;
    def.detailVisible = false;
    return def;
}

Rows TdmdImpHisto::allVisits(const HistoPeriod &period)
{
    // PERSNUM comes from the loaded visit. The dates are appended only when the period is set, to
    // fill periodCondition's two placeholders.
    QVariantList params{m_visit.value(QStringLiteral("PERSNUM"))};
    if (period.isSet())
        params << period.from << period.to;
    Rows out;
    try {
        // Visits with nature 'E' are excluded. For nature 'H', departure and orientation are null.
        // AREVOIR and AVIS are "*" when the visit has any row in F_PASAR or F_PASAVI.
        for (const QVariantList &v :
             rows(QStringLiteral("select P.PDA, P.PHA, case when P.PNAT = 'H' then null else P.PHD end, N.TABLIL, "
                                 "case when P.PNAT = 'H' then null else D.DESTL end, "
                                 "case when exists (select 1 from F_PASAR A where A.PNUM = P.PNUM) then '*' end, "
                                 "case when exists (select 1 from F_PASAVI V where V.PNUM = P.PNUM) then '*' end, "
                                 "P.PSY, P.PSD, P.POBS "
                                 "from F_PASSAG P "
                                 "left join F_TABNI N on N.TABNAT = 'NS' and N.TABLIC = P.PNAT "
                                 "left join F_DEST D on D.DESTID = P.DESTID "
                                 "where P.PERSNUM = ? and P.PNAT <> 'E'") +
                      periodCondition(QStringLiteral("P.PDA"), period) +
                      QStringLiteral(" order by P.PDA, P.PHA, P.PNUM"),
                  params))
            out.push_back(Record{{QStringLiteral("PDA"), dateOf(v[0])},
                                 {QStringLiteral("PHA"), v[1]},
                                 {QStringLiteral("PHD"), v[2]},
                                 {QStringLiteral("NATURE"), v[3]},
                                 {QStringLiteral("ORIENTATION"), v[4]},
                                 {QStringLiteral("AREVOIR"), v[5]},
                                 {QStringLiteral("AVIS"), v[6]},
                                 {QStringLiteral("PSY"), v[7]},
                                 {QStringLiteral("PSD"), v[8]},
                                 {QStringLiteral("POBS"), v[9]}});
    } catch (const db::FbError &) {
        throw ETelmora::fromCurrent(kVisitFailed);
    }
    return out;
}

ReportDefinition TdmdImpHisto::allVisitsDefinition(const QString &name, const HistoPeriod &period, bool confidential)
{
    ReportDefinition def;
    def.name = QStringLiteral("ListePassages");
    // The confidential list is landscape with ten columns totalling 284, adding symptoms, care
    // given and observations. The other list is portrait with seven columns totalling 197.
    def.page.orientation = confidential ? Orientation::Landscape : Orientation::Portrait;
    const double width = confidential ? kLandscape : kPortrait;
    listHeader(def, width, QStringLiteral("Liste des passages pour : ") + name, period);
    QList<ListColumn> cols;
    if (confidential)
        cols = {{QStringLiteral("Date"), QStringLiteral("PDA"), 20, Qt::AlignCenter},
                {QStringLiteral("Arrivée"), QStringLiteral("PHA"), 14, Qt::AlignCenter},
                {QStringLiteral("Départ"), QStringLiteral("PHD"), 14, Qt::AlignCenter},
                {QStringLiteral("Nature"), QStringLiteral("NATURE"), 32},
                {QStringLiteral("Orientat."), QStringLiteral("ORIENTATION"), 40},
                {QStringLiteral("A revoir"), QStringLiteral("AREVOIR"), 14, Qt::AlignCenter},
                {QStringLiteral("Avis"), QStringLiteral("AVIS"), 10, Qt::AlignCenter},
                {QStringLiteral("Symptôme(s)"), QStringLiteral("PSY"), 46},
                {QStringLiteral("Soin(s) donné(s)"), QStringLiteral("PSD"), 46},
                {QStringLiteral("Observations"), QStringLiteral("POBS"), 48}};
    else
        cols = {{QStringLiteral("Date"), QStringLiteral("PDA"), 22, Qt::AlignCenter},
                {QStringLiteral("Arrivée"), QStringLiteral("PHA"), 16, Qt::AlignCenter},
                {QStringLiteral("Départ"), QStringLiteral("PHD"), 16, Qt::AlignCenter},
                {QStringLiteral("Nature"), QStringLiteral("NATURE"), 48},
                {QStringLiteral("Orientat."), QStringLiteral("ORIENTATION"), 63},
                {QStringLiteral("A revoir"), QStringLiteral("AREVOIR"), 16, Qt::AlignCenter},
                {QStringLiteral("Avis"), QStringLiteral("AVIS"), 16, Qt::AlignCenter}};
    addColumnHeadings(def.columnHeader, cols, 0, 7, kHead);
    addColumnCells(def.detail, cols, 5, kCell);
    return def;
}

Rows TdmdImpHisto::allExemptions(const HistoPeriod &period)
{
    QVariantList params{m_visit.value(QStringLiteral("PERSNUM"))};
    if (period.isSet())
        params << period.from << period.to;
    Rows out;
    try {
        for (const QVariantList &d :
             rows(QStringLiteral("select X.DISPL, D.DISPDD, D.DISPDF, T.TABLIL from F_DISPEL D "
                                 "join F_PASSAG P on P.PNUM = D.PNUM "
                                 "left join F_IDISP X on X.DISPI = D.DISPI "
                                 "left join F_TABNI T on T.TABNAT = 'DI' and T.TABCOD = D.DISPMF "
                                 "where P.PERSNUM = ? and P.PNAT <> 'E'") +
                      periodCondition(QStringLiteral("D.DISPDD"), period) +
                      QStringLiteral(" order by D.DISPDD, D.DISPI"),
                  params)) {
            // NBJOURS comes from exemptionDays applied to the two converted dates.
            const QDate from = dateOf(d[1]), to = dateOf(d[2]);
            out.push_back(Record{{QStringLiteral("DISPL"), d[0]},
                                 {QStringLiteral("DISPDD"), from},
                                 {QStringLiteral("DISPDF"), to},
                                 {QStringLiteral("NBJOURS"), exemptionDays(from, to)},
                                 {QStringLiteral("AUTEUR"), d[3]}});
        }
    } catch (const db::FbError &) {
        throw ETelmora::fromCurrent(kVisitFailed);
    }
    // Unlike exemptionRows, an empty history is an error. The throw sits outside the try, so its
    // own message is kept.
    if (out.empty())
        throw ETelmora(kNoExemption);
    return out;
}

ReportDefinition TdmdImpHisto::allExemptionsDefinition(const QString &name, const HistoPeriod &period)
{
    ReportDefinition def;
    def.name = QStringLiteral("ListeDispenses");
    listHeader(def, kPortrait, QStringLiteral("Liste des dispenses pour : ") + name, period);
    // The widths 62 + 25 + 25 + 20 + 65 add up to the portrait width of 197.
    const QList<ListColumn> cols = {{QStringLiteral("Dispense"), QStringLiteral("DISPL"), 62},
                                    {QStringLiteral("Début"), QStringLiteral("DISPDD"), 25, Qt::AlignCenter},
                                    {QStringLiteral("Fin"), QStringLiteral("DISPDF"), 25, Qt::AlignCenter},
                                    {QStringLiteral("Nb jours"), QStringLiteral("NBJOURS"), 20, Qt::AlignCenter},
                                    {QStringLiteral("Auteur"), QStringLiteral("AUTEUR"), 65}};
    addColumnHeadings(def.columnHeader, cols, 0, 7, kHead);
    addColumnCells(def.detail, cols, 5, kCell);
    return def;
}

void TdmdImpHisto::closeAll()
{
    // Ends the transaction the queries ran in. When none is open, it does nothing. The destructor
    // calls it too.
    if (IBtrnImp.inTransaction())
        IBtrnImp.commit();
}

} // namespace tlm::reports
