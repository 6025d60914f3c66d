/*
 * Builds two lazily made static tables from small predicates over VisitFacts: the log-book columns
 * with the marks each prints, and the total rows with the rule each counts. Marks and totals share
 * the same predicates, so a total counts the visits that carry the marks above it. columnNumbers
 * chooses which columns each part shows and in what order. cahierColumns and cahierTotals turn
 * that choice into pointers into the static tables, and countTotals applies the chosen rules to a
 * set of visits. The pointers stay valid for the life of the program because the tables are
 * function-local statics built on first use.
 */
#include "reports/CahierV1Columns.h"

#include <algorithm>

namespace tlm::reports {

namespace {

// Default text of a mark and the only text of every starColumn.
const QString kStar = QStringLiteral("*");

// ---- rules shared by the marks and the totals

bool regime(const VisitFacts &v, std::initializer_list<const char *> codes)
{
    if (v.student)
        return false;
    for (const char *c : codes)
        if (v.pelereg == QLatin1String(c))
            return true;
    return false;
}
// Exact text comparison, so an empty pnat matches no nature code.
bool nature(const VisitFacts &v, const char *code)
{
    return v.pnat == QLatin1String(code);
}
// Only the code "O" counts as urgent; anything else, empty included, is not urgent.
bool urgent(const VisitFacts &v)
{
    return v.pau == QLatin1String("O");
}
// Out-of-presence visits ("H") get no orientation mark, whatever destid holds. For example, destid
// 3 with pnat "H" shows no hospital star.
bool orientation(const VisitFacts &v, int destid)
{
    return v.destid == destid && !nature(v, "H");
}
// Liaison codes 11, 12 and 13 together make up school life. otherLiaison starts above 13, so these
// three codes never reach column 26.
bool schoolLife(const VisitFacts &v)
{
    return v.hasLiaison(11) || v.hasLiaison(12) || v.hasLiaison(13);
}
bool otherLiaison(const VisitFacts &v)
{
    return std::any_of(v.liaisons.begin(), v.liaisons.end(), [](int l) { return l > 13; });
}
bool certificate(const VisitFacts &v)
{
    return v.hasMotif(33);
}
bool exemption(const VisitFacts &v)
{
    return v.hasMotif(9) || v.hasMotif(10);
}
bool contraception(const VisitFacts &v)
{
    return v.hasMotif(29) || v.hasMotif(30);
}
// Any one of these five motif codes is enough for the "P" follow-up mark.
bool followUp(const VisitFacts &v)
{
    for (int m : {13, 14, 15, 16, 31})
        if (v.hasMotif(m))
            return true;
    return false;
}
// The hasScreening guard keeps a visit without a screening row from matching on whatever depTyp
// holds.
bool screeningBy(const VisitFacts &v, const char *code)
{
    return v.hasScreening && v.depTyp == QLatin1String(code);
}

bool external(const VisitFacts &v)
{
    return regime(v, {"0", "1"});
}
bool halfBoard(const VisitFacts &v)
{
    return regime(v, {"2", "6"});
}
bool boarder(const VisitFacts &v)
{
    return regime(v, {"3", "4", "5"});
}
bool student(const VisitFacts &v)
{
    return v.student;
}
// A staff member whose PRESENT is null counts here.
bool staff(const VisitFacts &v)
{
    return v.perscat == QLatin1String("P") && v.present != QLatin1String("E");
}
bool otherPerson(const VisitFacts &v)
{
    // Needs a staff row but not perscat "P". Staff with PRESENT "E" land here, and staff()
    // excludes exactly them, so they are never counted in both column 9 and column 10.
    return v.hasStaff && v.present == QLatin1String("E");
}
bool passage(const VisitFacts &v)
{
    return nature(v, "P");
}
bool stay(const VisitFacts &v)
{
    return nature(v, "S");
}
bool night(const VisitFacts &v)
{
    return nature(v, "A");
}
bool outOfPresence(const VisitFacts &v)
{
    return nature(v, "H");
}
// Destination codes 1, 2 and 3 map to columns 17, 18 and 19. Any other destid, including 0, marks
// none of them.
bool backToSchool(const VisitFacts &v)
{
    return orientation(v, 1);
}
bool family(const VisitFacts &v)
{
    return orientation(v, 2);
}
bool hospital(const VisitFacts &v)
{
    return orientation(v, 3);
}
bool screeningDone(const VisitFacts &v)
{
    return v.hasScreening && v.depI == QLatin1String("O");
}
bool medicalVisit(const VisitFacts &v)
{
    return v.hasScreening && v.depVM == QLatin1String("O");
}
bool seeAgain(const VisitFacts &v)
{
    return v.seeAgain;
}

// Each call makes a new predicate that captures the code by value. motif(19), for example, holds
// for any visit whose motifs set contains 19.
VisitRule motif(int m)
{
    return [m](const VisitFacts &v) { return v.hasMotif(m); };
}
VisitRule liaison(int l)
{
    return [l](const VisitFacts &v) { return v.hasLiaison(l); };
}
// Returns an empty QString when the rule fails, and an empty text prints nothing in the cell. The
// rule is moved into the closure and the text is captured by value.
VisitText mark(VisitRule rule, const QString &text = kStar)
{
    return [rule = std::move(rule), text](const VisitFacts &v) { return rule(v) ? text : QString(); };
}
// The first text whose rule holds.
VisitText firstOf(std::vector<std::pair<VisitRule, QString>> choices)
{
    // Choices are tried in list order and the first match wins. In column 28, a visit with motifs
    // 2 and 3 shows "*", not "T". With no match the text is empty.
    return [choices = std::move(choices)](const VisitFacts &v) {
        for (const auto &c : choices)
            if (c.first(v))
                return c.second;
        return QString();
    };
}

// The key is both the row field and the page tag. full(7, …) gives "c7", and at(22, "MF", …) gives
// "c22.MF".
CellMark full(int no, VisitText text)
{
    return {QStringLiteral("c%1").arg(no), CellPlace::Full, std::move(text)};
}
CellMark at(int no, const char *key, CellPlace place, VisitText text)
{
    return {QStringLiteral("c%1.%2").arg(no).arg(QLatin1String(key)), place, std::move(text)};
}

// number defaults to the decimal text of no. The part-3 text columns overwrite it afterwards, for
// example "2-3" for column 203.
CahierColumn column(int no, const QString &title, const QString &group, double width, std::vector<CellMark> marks,
                    bool rotated = true)
{
    CahierColumn c;
    c.no = no;
    c.number = QString::number(no);
    c.title = title;
    c.group = group;
    c.widthMm = width;
    c.rotated = rotated;
    c.marks = std::move(marks);
    return c;
}
// One full-cell "*" mark driven by a single rule. The matching total row reuses that same rule.
CahierColumn starColumn(int no, const QString &title, const QString &group, double width, VisitRule rule)
{
    return column(no, title, group, width, {full(no, mark(std::move(rule)))});
}

const QString kIdent = QStringLiteral("IDENTIFICATION");
const QString kAccueil = QStringLiteral("ACCUEIL");
const QString kOrient = QStringLiteral("ORIENTATION");
const QString kLiaisons = QStringLiteral("LIAISONS");
const QString kAccidents = QStringLiteral("ACCIDENTS");
const QString kBesoins = QStringLiteral("BESOINS EXPRIMES");
const QString kSuivi = QStringLiteral("SUIVI\nINFIRMIER");

// Built once by an immediately invoked lambda; C++ makes the initialisation of the static happen
// only once. The push order does not set page order: cahierColumn searches by no, and
// columnNumbers fixes the order on each page.
const std::vector<CahierColumn> &table()
{
    static const std::vector<CahierColumn> t = [] {
        std::vector<CahierColumn> c;
        // ---- identification
        c.push_back(column(1, QStringLiteral("N° d'ordre"), kIdent, 8,
                           {full(1, [](const VisitFacts &v) { return QString::number(v.order); })}));
        c.push_back(
            column(2, QStringLiteral("NOMS"), kIdent, 44, {full(2, [](const VisitFacts &v) { return v.nom; })}, false));
        c.push_back(column(3, QStringLiteral("PRENOMS"), kIdent, 36,
                           {full(3, [](const VisitFacts &v) { return v.prenom; })}, false));
        // Students print "U" in place of their class code.
        c.push_back(column(4, QStringLiteral("Classes / Université"), kIdent, 13,
                           {full(4, [](const VisitFacts &v) { return v.student ? QStringLiteral("U") : v.pdivcod; })}));
        c.push_back(starColumn(5, QStringLiteral("Externes"), kIdent, 6, external));
        c.push_back(starColumn(6, QStringLiteral("Demi-pensionnaires"), kIdent, 6, halfBoard));
        c.push_back(starColumn(7, QStringLiteral("Internes"), kIdent, 6, boarder));
        c.push_back(starColumn(8, QStringLiteral("Etudiants"), kIdent, 6, student));
        c.push_back(starColumn(9, QStringLiteral("Personnels"), kIdent, 6, staff));
        c.push_back(starColumn(10, QStringLiteral("Autres"), kIdent, 6, otherPerson));
        // ---- reception
        c.push_back(column(11, QStringLiteral("Heure d'entrée"), kAccueil, 9,
                           {full(11, [](const VisitFacts &v) { return v.pha; })}));
        // Out-of-presence visits print "HP" instead of the exit time. Total "12HP" counts the same
        // visits.
        c.push_back(column(12, QStringLiteral("Heure de sortie"), kAccueil, 9, {full(12, [](const VisitFacts &v) {
                               return nature(v, "H") ? QStringLiteral("HP") : v.phd;
                           })}));
        c.push_back(starColumn(13, QStringLiteral("Passage"), kAccueil, 6, passage));
        c.push_back(starColumn(14, QStringLiteral("Séjour temporaire"), kAccueil, 6, stay));
        c.push_back(starColumn(15, QStringLiteral("Elève présent la nuit"), kAccueil, 6, night));
        // Only urgent visits print anything here. The arrival time picks "J" or "N", so an urgent
        // arrival at "07:00" shows "J" and one at "21:00" shows "N".
        c.push_back(column(16, QStringLiteral("Appels urgents"), kAccueil, 9, {full(16, [](const VisitFacts &v) {
                               if (!urgent(v))
                                   return QString();
                               return isDayCall(v.pha) ? QStringLiteral("J") : QStringLiteral("N");
                           })}));
        // ---- orientation
        c.push_back(starColumn(17, QStringLiteral("Retour activité scolaire"), kOrient, 6, backToSchool));
        c.push_back(starColumn(18, QStringLiteral("Prise en charge famille"), kOrient, 6, family));
        c.push_back(starColumn(19, QStringLiteral("Hôpital"), kOrient, 6, hospital));
        // ---- liaisons
        c.push_back(starColumn(20, QStringLiteral("Famille avisée"), kLiaisons, 6, liaison(1)));
        c.push_back(starColumn(21, QStringLiteral("Famille reçue"), kLiaisons, 6, liaison(2)));
        // The four corners are independent, so a visit with liaisons 3 and 4 shows both "EN" and
        // "MF".
        c.push_back(column(22, QStringLiteral("Médecin"), kLiaisons, 14,
                           {at(22, "MF", CellPlace::TopLeft, mark(liaison(4), QStringLiteral("MF"))),
                            at(22, "EN", CellPlace::TopRight, mark(liaison(3), QStringLiteral("EN"))),
                            at(22, "ET", CellPlace::BottomLeft, mark(liaison(9), QStringLiteral("ET"))),
                            at(22, "MS", CellPlace::BottomRight, mark(liaison(10), QStringLiteral("MS")))}));
        c.push_back(starColumn(23, QStringLiteral("Appel 15 ou 18"), kLiaisons, 6, liaison(5)));
        c.push_back(starColumn(24, QStringLiteral("Assistante sociale"), kLiaisons, 6, liaison(6)));
        // School life: "*", or "CM" (certificate) above "DP" (exemption).
        c.push_back(column(
            25, QStringLiteral("Vie scolaire"), kLiaisons, 10,
            {at(25, "top", CellPlace::Top,
                firstOf({{[](const VisitFacts &v) { return schoolLife(v) && certificate(v); }, QStringLiteral("CM")},
                         {[](const VisitFacts &v) { return schoolLife(v) && !exemption(v); }, kStar}})),
             at(25, "bottom", CellPlace::Bottom,
                mark([](const VisitFacts &v) { return schoolLife(v) && exemption(v); }, QStringLiteral("DP")))}));
        c.push_back(starColumn(26, QStringLiteral("Autres"), kLiaisons, 7, otherLiaison));
        // ---- accidents
        c.push_back(starColumn(27, QStringLiteral("E.P.S."), kAccidents, 7, motif(1)));
        // Motif 2 takes precedence over motif 3 in the same cell; column 30 does the same with 5
        // over 6.
        c.push_back(column(28, QStringLiteral("Vie scolaire"), kAccidents, 7,
                           {full(28, firstOf({{motif(2), kStar}, {motif(3), QStringLiteral("T")}}))}));
        c.push_back(starColumn(29, QStringLiteral("E.P.S."), kAccidents, 7, motif(4)));
        c.push_back(column(30, QStringLiteral("Vie scolaire"), kAccidents, 7,
                           {full(30, firstOf({{motif(5), kStar}, {motif(6), QStringLiteral("T")}}))}));
        c.push_back(starColumn(31, QStringLiteral("Atelier"), kAccidents, 7, motif(7)));
        c.push_back(starColumn(32, QStringLiteral("Personnels"), kAccidents, 7, motif(32)));
        c.push_back(starColumn(33, QStringLiteral("Accidents non scolaires"), kAccidents, 7, motif(8)));
        // Motifs 9 and 10 are exactly the exemption() motifs used in column 25, so the same visit
        // can be marked in both columns.
        c.push_back(column(34, QStringLiteral("Dispenses ponctuelles"), kAccidents, 10,
                           {at(34, "A", CellPlace::Top, mark(motif(9), QStringLiteral("A"))),
                            at(34, "EPS", CellPlace::Bottom, mark(motif(10), QStringLiteral("EPS")))}));
        // ---- needs
        c.push_back(column(35, QStringLiteral("Soins et traitements"), kBesoins, 8,
                           {at(35, "S", CellPlace::Top, mark(motif(19))),
                            at(35, "T", CellPlace::Bottom, mark(motif(20), QStringLiteral("T")))}));
        c.push_back(starColumn(36, QStringLiteral("Ecoute, relation d'aide"), kBesoins, 9, motif(21)));
        c.push_back(starColumn(37, QStringLiteral("Conseils en santé"), kBesoins, 9, motif(22)));
        c.push_back(starColumn(38, QStringLiteral("Renseignements,\nressources"), kBesoins, 9, motif(23)));
        c.push_back(starColumn(39, QStringLiteral("Maltraitances"), kBesoins, 9, motif(25)));
        c.push_back(starColumn(40, QStringLiteral("Violences sexuelles"), kBesoins, 9, motif(26)));
        c.push_back(starColumn(41, QStringLiteral("Evènements graves"), kBesoins, 9, motif(27)));
        c.push_back(starColumn(42, QStringLiteral("Maladies transmissibles"), kBesoins, 9, motif(28)));
        c.push_back(starColumn(43, QStringLiteral("Demandée"), kBesoins, 9, motif(29)));
        c.push_back(starColumn(44, QStringLiteral("Administrée\npar l'infirmier(ère)"), kBesoins, 9, motif(30)));
        // Prints only for emergency contraception (motif 29 or 30): "MA" when isMajorAt holds,
        // otherwise "MI".
        c.push_back(column(45, QStringLiteral("Mineures,\nmajeures"), kBesoins, 9, {full(45, [](const VisitFacts &v) {
                               if (!contraception(v))
                                   return QString();
                               return isMajorAt(v) ? QStringLiteral("MA") : QStringLiteral("MI");
                           })}));
        // ---- follow-up
        c.push_back(column(46, QStringLiteral("Suivi infirmier"), kSuivi, 10,
                           {at(46, "P", CellPlace::TopLeft, mark(followUp, QStringLiteral("P"))),
                            at(46, "D", CellPlace::TopRight, mark(screeningDone, QStringLiteral("D"))),
                            at(46, "VM", CellPlace::Bottom, mark(medicalVisit, QStringLiteral("VM")))}));
        // depTyp holds a single code, so at most one entry can match. The list order only decides
        // which is tested first, and codes not listed print nothing.
        c.push_back(column(47, QStringLiteral("Examen à la demande"), kSuivi, 9, {full(47, [](const VisitFacts &v) {
                               static const std::vector<std::pair<const char *, QString>> codes = {
                                   {"01", QStringLiteral("ME")},
                                   {"02", QStringLiteral("I")},
                                   {"05", QStringLiteral("E")},
                                   {"08", QStringLiteral("F")},
                                   {"09", QStringLiteral("CE")}};
                               for (const auto &code : codes)
                                   if (screeningBy(v, code.first))
                                       return code.second;
                               return QString();
                           })}));
        c.push_back(starColumn(48, QStringLiteral("Elèves à revoir"), kSuivi, 7, seeAgain));
        // ---- part 3 (confidential texts)
        auto text = [](int no, const QString &number, const QString &title, double width, VisitText t) {
            CahierColumn col = column(no, title, QString(), width, {full(no, std::move(t))}, false);
            col.number = number;
            col.wraps = true;
            return col;
        };
        // Column number 203 stands for the printed "2-3" and joins the surname and first names
        // with one space.
        c.push_back(text(203, QStringLiteral("2-3"), QStringLiteral("NOM - PRENOMS"), 58,
                         [](const VisitFacts &v) { return v.nom + QLatin1Char(' ') + v.prenom; }));
        c.push_back(text(49, QStringLiteral("49"), QStringLiteral("SYMPTÔMES ET DIAGNOSTIC INFIRMIER"), 68,
                         [](const VisitFacts &v) { return v.psy; }));
        c.push_back(text(50, QStringLiteral("50"), QStringLiteral("SOINS DONNES"), 68,
                         [](const VisitFacts &v) { return v.psd; }));
        c.push_back(text(51, QStringLiteral("51"), QStringLiteral("OBSERVATIONS"), 68,
                         [](const VisitFacts &v) { return v.pobs; }));
        return c;
    }();
    return t;
}

// The key must be unique among all rows, because countTotals stores counts in a map by key.
TotalRow total(const char *key, int column, const QString &label, VisitRule rule)
{
    return {QLatin1String(key), column, label, std::move(rule)};
}

// The marks each total row counts: its rule is the rule of the marks above it.
const std::vector<TotalRow> &totals()
{
    // Rows are pushed in column order, and within a column in the order of its marks. cahierTotals
    // keeps this order, so it is the order printed.
    static const std::vector<TotalRow> t = [] {
        std::vector<TotalRow> r;
        const QString none;
        r.push_back(total("5", 5, none, external));
        r.push_back(total("6", 6, none, halfBoard));
        r.push_back(total("7", 7, none, boarder));
        r.push_back(total("8", 8, none, student));
        r.push_back(total("9", 9, none, staff));
        r.push_back(total("10", 10, none, otherPerson));
        r.push_back(total("12HP", 12, QStringLiteral("HP:"), outOfPresence));
        r.push_back(total("13", 13, none, passage));
        r.push_back(total("14", 14, none, stay));
        r.push_back(total("15", 15, none, night));
        // Every urgent visit falls into exactly one of "16J" and "16N", the same split that picks
        // the "J" or "N" of column 16.
        r.push_back(
            total("16J", 16, QStringLiteral("J:"), [](const VisitFacts &v) { return urgent(v) && isDayCall(v.pha); }));
        r.push_back(
            total("16N", 16, QStringLiteral("N:"), [](const VisitFacts &v) { return urgent(v) && !isDayCall(v.pha); }));
        r.push_back(total("17", 17, none, backToSchool));
        r.push_back(total("18", 18, none, family));
        r.push_back(total("19", 19, none, hospital));
        r.push_back(total("20", 20, none, liaison(1)));
        r.push_back(total("21", 21, none, liaison(2)));
        r.push_back(total("22MF", 22, QStringLiteral("MF:"), liaison(4)));
        r.push_back(total("22EN", 22, QStringLiteral("EN:"), liaison(3)));
        r.push_back(total("22ET", 22, QStringLiteral("ET:"), liaison(9)));
        r.push_back(total("22MS", 22, QStringLiteral("MS:"), liaison(10)));
        r.push_back(total("23", 23, none, liaison(5)));
        r.push_back(total("24", 24, none, liaison(6)));
        // Counts each school-life visit once, however many of "*", "CM" and "DP" it shows.
        r.push_back(total("25", 25, none, schoolLife));
        r.push_back(total("26", 26, none, otherLiaison));
        r.push_back(total("27", 27, none, motif(1)));
        // Counts a visit carrying either motif once, matching the single mark firstOf prints.
        r.push_back(total("28", 28, none, [](const VisitFacts &v) { return v.hasMotif(2) || v.hasMotif(3); }));
        r.push_back(total("29", 29, none, motif(4)));
        r.push_back(total("30", 30, none, [](const VisitFacts &v) { return v.hasMotif(5) || v.hasMotif(6); }));
        r.push_back(total("31", 31, none, motif(7)));
        r.push_back(total("32", 32, none, motif(32)));
        r.push_back(total("33", 33, none, motif(8)));
        r.push_back(total("34A", 34, QStringLiteral("A   :"), motif(9)));
        r.push_back(total("34EPS", 34, QStringLiteral("EPS:"), motif(10)));
        r.push_back(total("35", 35, none, motif(19)));
        r.push_back(total("35T", 35, QStringLiteral("T: "), motif(20)));
        // Each pair is {column, motif}. {39, 25}, for example, yields the key "39" counting visits
        // with motif 25.
        const int needs[][2] = {{36, 21}, {37, 22}, {38, 23}, {39, 25}, {40, 26},
                                {41, 27}, {42, 28}, {43, 29}, {44, 30}};
        for (const auto &n : needs)
            r.push_back({QString::number(n[0]), n[0], none, motif(n[1])});
        // "45MIN" and "45MAJ" split the contraception visits by the same isMajorAt test as the
        // MA/MI mark, so the two counts add up to all such visits.
        r.push_back(total("45MIN", 45, QStringLiteral("Min:"),
                          [](const VisitFacts &v) { return contraception(v) && !isMajorAt(v); }));
        r.push_back(total("45MAJ", 45, QStringLiteral("Maj:"),
                          [](const VisitFacts &v) { return contraception(v) && isMajorAt(v); }));
        r.push_back(total("46P", 46, QStringLiteral("P:"), followUp));
        r.push_back(total("46D", 46, QStringLiteral("D:"), screeningDone));
        r.push_back(total("46VM", 46, QStringLiteral("VM:"), medicalVisit));
        // One row per screening code of column 47, each counting the visits that print that code.
        r.push_back(total("47I", 47, QStringLiteral("I :"), [](const VisitFacts &v) { return screeningBy(v, "02"); }));
        r.push_back(total("47ME", 47, QStringLiteral("ME:"), [](const VisitFacts &v) { return screeningBy(v, "01"); }));
        r.push_back(total("47CE", 47, QStringLiteral("CE:"), [](const VisitFacts &v) { return screeningBy(v, "09"); }));
        r.push_back(total("47E", 47, QStringLiteral("E:"), [](const VisitFacts &v) { return screeningBy(v, "05"); }));
        r.push_back(total("47F", 47, QStringLiteral("F:"), [](const VisitFacts &v) { return screeningBy(v, "08"); }));
        r.push_back(total("48", 48, none, seeAgain));
        return r;
    }();
    return t;
}

// Page order comes from here. Part 3 puts column 1 before 203 and the three text columns. Copy is
// Part 2's identification columns plus the accident columns 27 to 34. A part value not in the
// switch yields an empty list.
std::vector<int> columnNumbers(CahierPart part)
{
    std::vector<int> out;
    auto range = [&](int a, int b) {
        for (int i = a; i <= b; ++i)
            out.push_back(i);
    };
    switch (part) {
    case CahierPart::Part1:
        range(1, 26);
        break;
    case CahierPart::Part2:
        range(1, 3);
        range(27, 48);
        break;
    case CahierPart::Part3:
        out = {1, 203, 49, 50, 51};
        break;
    case CahierPart::Copy:
        range(1, 3);
        range(27, 34);
        break;
    }
    return out;
}

} // namespace

// Compares text, not times, so this relies on zero-padded "HH:MM". "06:59" and "21:00" themselves
// are excluded, while "07:00" and "20:59" are included. An empty pha sorts before "06:59" and
// counts as a night call.
bool isDayCall(const QString &pha)
{
    return pha > QLatin1String("06:59") && pha < QLatin1String("21:00");
}

// Age is measured in days from the birth date to the visit date pda.
bool isMajorAt(const VisitFacts &v)
{
    // A person without a birth date (staff, or a pupil whose date is unknown)
    // counts as major, on the sheet and in the previous count alike.
    if (!v.birth.isValid() || !v.pda.isValid())
        return true;
    // A visit exactly 6574 days after the birth date already counts as major.
    return v.birth.daysTo(v.pda) >= 6574;
}

// Linear search over the static table. Returns nullptr for a number not in it, otherwise a pointer
// that stays valid for the program's life.
const CahierColumn *cahierColumn(int no)
{
    for (const CahierColumn &c : table())
        if (c.no == no)
            return &c;
    return nullptr;
}

// Every number columnNumbers yields is in table(), so no entry here is null as the tables stand.
std::vector<const CahierColumn *> cahierColumns(CahierPart part)
{
    std::vector<const CahierColumn *> out;
    for (int no : columnNumbers(part))
        out.push_back(cahierColumn(no));
    return out;
}

const std::vector<TotalRow> &allTotalRows()
{
    return totals();
}

// Part 3 has no totals. For the other parts a row is kept when its column appears on the page, and
// rows keep the order of totals().
std::vector<const TotalRow *> cahierTotals(CahierPart part)
{
    std::vector<const TotalRow *> out;
    if (part == CahierPart::Part3)
        return out;
    const std::vector<int> cols = columnNumbers(part);
    for (const TotalRow &t : totals())
        if (std::find(cols.begin(), cols.end(), t.column) != cols.end())
            out.push_back(&t);
    return out;
}

// Levels follow GroupTitle: 0 spans the confidential mention, 1 the groups and 2 their sub-titles.
// Spans are column numbers, not page positions.
std::vector<GroupTitle> cahierGroupTitles(CahierPart part)
{
    switch (part) {
    case CahierPart::Part1:
        return {{kIdent, 1, 10, 1}, {kAccueil, 11, 16, 1}, {kOrient, 17, 19, 1}, {kLiaisons, 20, 26, 1}};
    case CahierPart::Part2:
        return {{QStringLiteral("PARTIE CONFIDENTIELLE"), 38, 48, 0},
                {kIdent, 1, 3, 1},
                {kAccidents, 27, 34, 1},
                {kBesoins, 35, 45, 1},
                {kSuivi, 46, 48, 1},
                {QStringLiteral("Accidents\nscolaires"), 27, 28, 2},
                {QStringLiteral("Accidents du travail"), 29, 32, 2},
                {QStringLiteral("Contraception\nd'urgence"), 43, 45, 2}};
    case CahierPart::Copy:
        return {{kIdent, 1, 3, 1},
                {kAccidents, 27, 34, 1},
                {QStringLiteral("Accidents\nscolaires"), 27, 28, 2},
                {QStringLiteral("Accidents du travail"), 29, 32, 2}};
    case CahierPart::Part3:
        return {{QStringLiteral("PARTIE CONFIDENTIELLE"), 49, 51, 0}};
    }
    return {};
}

// Each row gets an entry even when no visit matches, holding 0. Two rows with the same key would
// leave only the later count.
std::map<QString, int> countTotals(const std::vector<const TotalRow *> &rows, const std::vector<VisitFacts> &visits)
{
    std::map<QString, int> out;
    for (const TotalRow *r : rows) {
        int n = 0;
        for (const VisitFacts &v : visits)
            if (r->counts(v))
                ++n;
        out[r->key] = n;
    }
    return out;
}

} // namespace tlm::reports
