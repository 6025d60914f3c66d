/*
 * Fills an attached database with one fictitious school year of seeded random data, plus optional
 * earlier years in the history tables, and reports how many rows of each kind it made.
 * generateDemo works down a fixed path: it settles the school year, writes the establishment's
 * reference rows, health staff, pupils with their families, then staff, then visits with their
 * needs, liaisons, accidents, exemptions and screenings, then medical records, activities and
 * history. Ids come from local counters rather than the database generators, and the generators
 * are moved to those counters just before the single commit. One Rng feeds every choice, and the
 * pupils and staff vectors built early are drawn from by the later sections, so their order
 * matters.
 */
#include "database/demo/DemoGenerator.h"

#include "core/PasswordCodec.h"

#include "platform/db/FbStatement.h"

#include <QStringList>
#include <algorithm>
#include <QVariant>
#include <memory>
#include <random>
#include <vector>

using tlm::db::FbDatabase;
using tlm::db::FbStatement;

namespace tlm::demo {

namespace {

// Surnames are upper case and go in unchanged as pupil, family and staff names; they are also
// lower-cased to build parent e-mail addresses.
const char *const kSurnames[] = {
    "MARTIN",    "BERNARD", "THOMAS",   "PETIT",     "ROBERT",   "RICHARD",  "DURAND",   "DUBOIS",     "MOREAU",
    "LAURENT",   "SIMON",   "MICHEL",   "LEFEBVRE",  "LEROY",    "ROUX",     "DAVID",    "BERTRAND",   "MOREL",
    "FOURNIER",  "GIRARD",  "BONNET",   "DUPONT",    "LAMBERT",  "FONTAINE", "ROUSSEAU", "VINCENT",    "MULLER",
    "LEFEVRE",   "FAURE",   "ANDRE",    "MERCIER",   "BLANC",    "GUERIN",   "BOYER",    "GARNIER",    "CHEVALIER",
    "FRANCOIS",  "LEGRAND", "GAUTHIER", "GARCIA",    "PERRIN",   "ROBIN",    "CLEMENT",  "MORIN",      "NICOLAS",
    "HENRY",     "ROUSSEL", "MATHIEU",  "GAUTIER",   "MASSON",   "MARCHAND", "DUVAL",    "DENIS",      "DUMONT",
    "MARIE",     "LEMAIRE", "NOEL",     "MEYER",     "DUFOUR",   "MEUNIER",  "BRUN",     "BLANCHARD",  "GIRAUD",
    "JOLY",      "RIVIERE", "LUCAS",    "BRUNET",    "GAILLARD", "BARBIER",  "ARNAUD",   "MARTINEZ",   "GERARD",
    "ROCHE",     "RENARD",  "SCHMITT",  "ROY",       "LEROUX",   "COLIN",    "VIDAL",    "CARON",      "PICARD",
    "ROGER",     "FABRE",   "AUBERT",   "LEMOINE",   "RENAUD",   "DUMAS",    "LACROIX",  "OLIVIER",    "PHILIPPE",
    "BOURGEOIS", "PIERRE",  "BENOIT",   "REY",       "LECLERC",  "PAYET",    "ROLLAND",  "LECLERCQ",   "GUILLAUME",
    "LECOMTE",   "LOPEZ",   "JEAN",     "DUPUY",     "GUILLOT",  "HUBERT",   "BERGER",   "CARPENTIER", "SANCHEZ",
    "DUPUIS",    "MOULIN",  "LOUIS",    "DESCHAMPS", "HUET",     "VASSEUR",  "PEREZ",    "BOUCHER",    "FLEURY",
    "ROYER",     "KLEIN",   "JACQUET"};
// First names are UTF-8 with accents, so they are always read through QString::fromUtf8; kGirls
// also supplies mothers and women on staff.
const char *const kGirls[] = {
    "Emma",   "Louise", "Jade",  "Alice",   "Chloé", "Lina",      "Léa",      "Rose",     "Anna",     "Mila",
    "Inès",   "Ambre",  "Julia", "Mia",     "Léna",  "Manon",     "Juliette", "Lou",      "Zoé",      "Camille",
    "Agathe", "Jeanne", "Lucie", "Eva",     "Nina",  "Sarah",     "Romane",   "Margaux",  "Clémence", "Océane",
    "Maëlys", "Anaïs",  "Laura", "Pauline", "Élise", "Charlotte", "Noémie",   "Victoire", "Capucine", "Salomé"};
// kBoys supplies boys, fathers and men on staff; staff first names are upper-cased and cut to 15
// characters before insertion.
const char *const kBoys[] = {"Gabriel", "Léo",    "Raphaël",   "Arthur",   "Louis",  "Lucas",   "Adam",    "Jules",
                             "Hugo",    "Maël",   "Liam",      "Noah",     "Paul",   "Ethan",   "Tiago",   "Sacha",
                             "Gabin",   "Nathan", "Mohamed",   "Aaron",    "Tom",    "Éden",    "Théo",    "Noé",
                             "Mathis",  "Martin", "Timéo",     "Nolan",    "Enzo",   "Axel",    "Antoine", "Baptiste",
                             "Clément", "Maxime", "Alexandre", "Valentin", "Romain", "Quentin", "Bastien", "Mathéo"};
// Combined with a random house number from 1 to 120 to make one street line, which the pupil's
// family rows and the pupil's address row share.
const char *const kStreets[] = {"RUE DES LILAS",       "AVENUE JEAN JAURES", "RUE VICTOR HUGO",
                                "IMPASSE DES ROSIERS", "CHEMIN DU MOULIN",   "RUE DE LA REPUBLIQUE",
                                "ALLEE DES CHENES",    "RUE PASTEUR",        "BOULEVARD GAMBETTA",
                                "RUE DU STADE",        "PLACE DE L'EGLISE",  "RUE DES ECOLES"};
// A town drawn once per pupil keeps its three codes consistent across the family and address rows.
struct Town
{
    const char *name;
    // cp fills ERECLD, EREACLD and EAPCLD.
    const char *cp;
    // insee fills ELECNAIS, ERECCOM and EAPCCOM.
    const char *insee;
};
// GLEIZE is listed twice, so pick() draws it with twice the weight of each other town.
const Town kTowns[] = {{"VILLEFRANCHE SUR SAONE", "69400", "264"},
                       {"GLEIZE", "69400", "092"},
                       {"ARNAS", "69400", "013"},
                       {"LIMAS", "69400", "115"},
                       {"GLEIZE", "69400", "092"},
                       {"JASSANS RIOTTIER", "01480", "194"},
                       {"ANSE", "69480", "009"},
                       {"POMMIERS", "69480", "156"}};
// Each visit stores one symptom text in PSY, and each history visit stores one too.
const char *const kSymptoms[] = {"Céphalées",
                                 "Douleurs abdominales",
                                 "Nausées",
                                 "Fièvre",
                                 "Malaise",
                                 "Vertiges",
                                 "Toux",
                                 "Maux de gorge",
                                 "Douleurs dentaires",
                                 "Dysménorrhée",
                                 "Fatigue",
                                 "Anxiété, angoisse",
                                 "Epistaxis",
                                 "Plaie au genou",
                                 "Piqûre d'insecte",
                                 "Eruption cutanée",
                                 "Crise d'asthme",
                                 "Douleur à la cheville",
                                 "Chute en E.P.S.",
                                 "Mal-être"};
// One care text per visit goes in PSD.
const char *const kCare[] = {"Repos",
                             "Désinfection",
                             "Pansement",
                             "Paracétamol",
                             "Glace",
                             "Eau de mélisse",
                             "Prise de température",
                             "Surveillance",
                             "Entretien infirmier",
                             "Bronchodilatateur (P.A.I.)",
                             "Boisson sucrée",
                             "Strapping"};
// Indexed by theme - 1, where theme is drawn from 1 to 10, so the ten entries must stay in this
// order and count.
const char *const kThemes[] = {"Alimentation, nutrition",
                               "Hygiène corporelle",
                               "Sommeil",
                               "Tabac",
                               "Alcool",
                               "Education à la sexualité",
                               "Gestes de premiers secours",
                               "Santé bucco-dentaire",
                               "Harcèlement, violences",
                               "Ecrans et réseaux sociaux"};

// These five arrays run in parallel, indexed by level 0 to 3; level 0 is the youngest level and is
// labelled "6".
const char *const kLevels[] = {"6", "5", "4", "3"};
// Letters cycle with the level to make 16 division codes such as "6A" or "3D".
const char *const kLetters[] = {"A", "B", "C", "D"};
const char *const kMefLcf[] = {"10010", "10110", "10210", "10310"};
const char *const kMefCod[] = {"10010012110", "10110001110", "10210001110", "10310019110"};
const char *const kMefLabel[] = {"6EME", "5EME", "4EME", "3EME"};

// needs (ids above 8 except follow-ups and certificate), weighted
const int kNeeds[] = {19, 19, 19, 19, 19, 20, 21, 21, 21, 22, 22, 23, 9,  10, 10,
                      11, 12, 17, 18, 24, 25, 26, 27, 28, 29, 30, 34, 35, 35};
// A follow-up need is added to about 6% of visits on top of the ordinary needs.
const int kFollowUps[] = {13, 14, 15, 16, 31};
// Repeated entries act as weights: 1 and 8 each make up 3 of the 10 entries. Type 8 accidents get
// a null ACCNAT and are never declared, and types 4 to 7 count as work accidents.
const int kAccidentTypes[] = {1, 1, 1, 2, 2, 8, 8, 4, 5, 7};
// Drawn uniformly, so 54, listed twice, comes out twice as often as the other seats.
const int kSeats[] = {1, 2, 3, 5, 7, 8, 10, 21, 23, 30, 32, 34, 35, 36, 37, 50, 52, 53, 54, 54, 55, 70};
// Places weighted by repetition; 1 fills 3 of the 12 entries.
const int kPlaces[] = {1, 1, 1, 2, 3, 3, 4, 4, 7, 8, 9, 13};

// Every random choice comes from this one engine, and each draw advances it. For one seed and one
// standard library the output repeats exactly, but adding, removing or reordering any draw shifts
// every value after it.
class Rng
{
public:
    // Seeded from the options so that the same seed and options produce the same data.
    explicit Rng(quint32 seed) : m_engine(seed) {}
    // n must be at least 1; below(1) always returns 0.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
    // Both ends are included: between(8 * 60, 17 * 60) can return 1020, which formats as "17:00".
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_engine); }
    // The real draw lies in [0, 1), so chance(0) is never true and chance(1) is always true.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_engine) < p; }
    template <typename T, size_t N>
    const T &pick(const T (&a)[N])
    {
        // N is deduced from the array type, so only real arrays can be passed, and a value
        // repeated in the array is weighted by its repeats.
        return a[below(int(N))];
    }

private:
    std::mt19937 m_engine;
};

// Turns a UTF-8 literal into a string-valued QVariant for the parameter lists.
QVariant str(const char *s)
{
    return QString::fromUtf8(s);
}
// A null QVariant, which the statements bind as SQL NULL.
QVariant nul()
{
    return QVariant();
}

// For example, prefix "06" and count 8 give "06" followed by eight random digits, ten characters
// in all; an empty prefix gives only the drawn digits.
QString digits(Rng &rng, const char *prefix, int count)
{
    QString s = QLatin1String(prefix);
    for (int i = 0; i < count; ++i)
        s += QChar(u'0' + rng.below(10));
    return s;
}

// Minutes since midnight to zero-padded "HH:MM": 485 gives "08:05".
QString hhmm(int minutes)
{
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Keeps what later sections need about each pupil, so visits and history can pick pupils without
// reading the database back.
struct Pupil
{
    int id;
    QString division;
    QString mef;
    QString regime;
    QDate birth;
    // False only for pupils flagged "N"; such pupils still get visits but are skipped in history.
    bool present;
};

// School days (Monday to Friday, outside the usual holidays) between two dates.
std::vector<QDate> schoolDays(const QDate &from, const QDate &to)
{
    // Walks the range day by day, skipping weekends and fixed calendar windows; for example, every
    // day from 21 October to 3 November is left out, as are July and August whole.
    std::vector<QDate> days;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        if (d.dayOfWeek() > 5)
            continue;
        const int m = d.month(), day = d.day();
        const bool holiday = (m == 10 && day >= 21) || (m == 11 && day <= 3) || (m == 12 && day >= 21) ||
                             (m == 1 && day <= 3) || (m == 2 && day >= 15 && day <= 28) ||
                             (m == 4 && day >= 12 && day <= 26) || (m == 7) || (m == 8);
        if (!holiday)
            days.push_back(d);
    }
    // When the range holds no school day at all, its first date stands in, so callers can always
    // draw an index with below(days.size()).
    if (days.empty())
        days.push_back(from);
    return days;
}

// A statement prepared once and run again for each row.
std::unique_ptr<FbStatement> prepared(FbDatabase &db, const QString &sql)
{
    // Each statement is set up once here and then executed once per generated row with a fresh
    // parameter list.
    auto st = std::make_unique<FbStatement>(&db);
    st->setSql(sql);
    st->prepare();
    return st;
}

} // namespace

// Returns the counts of what was generated; visits are chosen from the pupils vector, so they
// depend on pupils having been generated first.
DemoCounts generateDemo(FbDatabase &db, const DemoOptions &o)
{
    // Seeded from the options, so a given seed and option set always replays the same sequence of
    // draws.
    Rng rng(o.seed);
    DemoCounts counts;

    // A zero school year means it is chosen from o.today. On 15 September 2024 the month rule
    // gives 2024, but that is before 1 October, so 2023 is used; on 10 March 2025 the rule gives
    // 2024, which stands.
    int year = o.schoolYear;
    if (year == 0) {
        year = o.today.month() >= 9 ? o.today.year() : o.today.year() - 1;
        // too early in the year for a useful demo: take the year before
        if (o.today < QDate(year, 10, 1))
            --year;
    }
    counts.schoolYear = year;
    // The year runs from 2 September to 30 June; if today falls inside it, the end is moved back
    // to today so no visit lies in the future.
    const QDate yearStart(year, 9, 2);
    QDate yearEnd(year + 1, 6, 30);
    if (o.today < yearEnd && o.today > yearStart)
        yearEnd = o.today;

    // One establishment code, repeated in every row that has a UAARNE column.
    const QString rne = QStringLiteral("0691234X");
    // Local id counters, one per generator. Each id is taken with pre-increment, so the first id
    // is 1 and each counter ends at the last id used, which is the value the generators are set to
    // at the end.
    int nextPerson = 0, nextGeneral = 0, nextVisit = 0, nextHist = 0, nextAct = 0, nextProj = 0;

    // ------------------------------------------------------ establishment
    db.execute(QStringLiteral("update F_VERSION set ANNEE=?"), {QString::number(year)});
    // The single establishment row takes general id 1.
    db.execute(QStringLiteral("insert into F_UAA (UAAID,UAARNE,UAADNP,UAADNC,UAASIG,UAAADR,UAACPL,UAALDS,"
                              "UAASECT,UAATEL,UAANACA,UAANRES,UAACRES) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               {++nextGeneral, rne, str("JEAN MOULIN"), str("COLLEGE PUBLIC"), str("CLG"), str("12 RUE DU COLLEGE"),
                str("69400"), str("VILLEFRANCHE S/S"), str("PU"), str("0474650000"), str("10"), str("Mme ROUSSEAU"),
                str("PRINCIPALE")});
    // Two code tables are written as (nature, code, short label, long label). The short label is
    // the first six characters of the long one, so "EXTERNE LIBRE" gives "EXTERN".
    for (const auto &t :
         {std::pair{"RG", std::vector<std::pair<const char *, const char *>>{{"0", "EXTERNE LIBRE"},
                                                                             {"1", "EXTERNE SURVEILLE"},
                                                                             {"2", "DEMI-PENSIONNAIRE DANS L'ETABLIS."},
                                                                             {"3", "INTERNE DANS L'ETABLISSEMENT"}}},
          std::pair{"LP", std::vector<std::pair<const char *, const char *>>{
                              {"1", "PERE"},
                              {"2", "MERE"},
                              {"3", "TUTEUR"},
                              {"4", "AUTRE MEMBRE DE LA FAMILLE"},
                              {"5", "AIDE SOCIALE A L'ENFANCE"},
                              {"9", "AUTRE LIEN"}}}})
        for (const auto &[code, label] : t.second)
            db.execute(QStringLiteral("insert into F_TABN (TABNAT,TABCOD,TABLIC,TABLIL) values (?,?,?,?)"),
                       {str(t.first), str(code), QString::fromUtf8(label).left(6), str(label)});
    // Each of the four levels gets one row in F_MEF and four divisions in F_DIV, sixteen divisions
    // in all; level 0 gives codes "6A" to "6D" with labels such as "6EME A".
    for (int l = 0; l < 4; ++l) {
        db.execute(QStringLiteral("insert into F_MEF (UAARNE,MEFCOD,MEFLCF,MEFLCM,MEFLLF) values (?,?,?,?,?)"),
                   {rne, str(kMefCod[l]), str(kMefLcf[l]), str("00000"), str(kMefLabel[l])});
        for (const char *letter : kLetters)
            db.execute(QStringLiteral("insert into F_DIV (UAARNE,DIVCOD,DIVLIB) values (?,?,?)"),
                       {rne, QLatin1String(kLevels[l]) + QLatin1String(letter),
                        QLatin1String(kMefLabel[l]) + QLatin1Char(' ') + QLatin1String(letter)});
    }
    // The one feeder school, whose code is reused as ETOCOD_EP and ETOCOD_AD for level-0 pupils.
    db.execute(
        QStringLiteral("insert into F_ETO (UAARNE,ETOCOD,ETOSIG,ETONOM,ETOADR,ETOCPL,ETOBDS) values (?,?,?,?,?,?,?)"),
        {rne, str("0690111A"), str("EEPU"), str("ECOLE ELEMENTAIRE JULES FERRY"), str("3 RUE DES ECOLES"), str("69400"),
         str("VILLEFRANCHE")});

    // ------------------------------------------------------ health staff
    auto insMif = prepared(
        db, QStringLiteral(
                "insert into F_MIF (MIFID,MIFNOM,MIFPRE,PROID,MIFADR,MIFVILLE,MIFCP,MIFTEL) values (?,?,?,?,?,?,?,?)"));
    // Health staff take the first ids of the person counter, 1 to 3, and the family doctor takes
    // 4. Pupils, their families and the other staff continue from the same counter.
    const int nurse1 = ++nextPerson, nurse2 = ++nextPerson, doctor = ++nextPerson;
    insMif->execute({nurse1, str("LEBLANC"), str("Sophie"), 5, str("12 RUE DU COLLEGE"), str("VILLEFRANCHE"),
                     str("69400"), str("0474650001")});
    insMif->execute({nurse2, str("GARNIER"), str("Isabelle"), 5, str("12 RUE DU COLLEGE"), str("VILLEFRANCHE"),
                     str("69400"), str("0474650001")});
    insMif->execute({doctor, str("MARCHAL"), str("Pierre"), 1, str("CMS, 2 PLACE DES ARTS"), str("VILLEFRANCHE"),
                     str("69400"), str("0474650099")});
    const int familyDoctor = ++nextPerson;
    insMif->execute({familyDoctor, str("FAVRE"), str("Hélène"), 2, str("8 AVENUE DE LA LIBERATION"), str("GLEIZE"),
                     str("69400"), str("0474681212")});
    // Only the two nurses get login rows, and both get a hash of the same password from the
    // options.
    db.execute(QStringLiteral("insert into F_INFIRM (MIFID,PASSLOG,PASSMOT) values (?,?,?)"),
               {nurse1, str("sleblanc"), PasswordCodec::hash(o.nursePassword)});
    db.execute(QStringLiteral("insert into F_INFIRM (MIFID,PASSLOG,PASSMOT) values (?,?,?)"),
               {nurse2, str("igarnier"), PasswordCodec::hash(o.nursePassword)});
    // Listing nurse1 three times means about three visits in four go to nurse1.
    const int nurses[] = {nurse1, nurse1, nurse1, nurse2};

    // ------------------------------------------------------ pupils
    auto insEle = prepared(
        db, QStringLiteral(
                "insert into F_ELE (ELEID,ELENOET,ELENOM,ELEPRE,ELEDATNAIS,ELESEXE,ELEDEPNAIS,ELECNAIS,ELELNAIS,"
                "ELETRSC,ELEREG,ELEDEE,MEFLCF,MEFLCM,DIVCOD,ETOCOD_EP,ETOCOD_AD,ERENO,ELELI,ELEALI,UAARNE,PRESENT) "
                "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    auto insEre = prepared(
        db, QStringLiteral(
                "insert into F_ERE (ERENO,UAARNE,ERENOM,EREPRE,EREADR,ERECLD,EREDCOM,ERELCOM,ERECCOM,EREPAY,"
                "EREANOM,EREAPRE,EREAADR,EREACLD,EREALCOM,EREAPAY,ERENP1,EREPP1,EREEP1,ERELP1,EREMEL1,"
                "ERENP2,EREPP2,EREEP2,ERELP2,EREMEL2) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    auto insEap =
        prepared(db, QStringLiteral("insert into F_EAP (ELENOET,UAARNE,EAPADRE,EAPCCOM,EAPCLD,EAPDCOM,EAPLCOM,EAPTEL) "
                                    "values (?,?,?,?,?,?,?,?)"));
    std::vector<Pupil> pupils;
    pupils.reserve(o.pupils);
    // Pupils are dealt round-robin over levels and divisions: i = 0 goes to "6A", i = 1 to "5A"
    // and i = 5 to "5B", and the cycle repeats every 16 pupils.
    for (int i = 0; i < o.pupils; ++i) {
        const int level = i % 4;
        const QString division = QLatin1String(kLevels[level]) + QLatin1String(kLetters[(i / 4) % 4]);
        const bool girl = rng.chance(0.5);
        const QString nom = QLatin1String(rng.pick(kSurnames));
        const QString prenom = QString::fromUtf8(girl ? rng.pick(kGirls) : rng.pick(kBoys));
        // Pupils are 11 + level years younger than the school year, with 6% one year older. For
        // year 2024 and level 0 that is 2013, or 2012 for the older ones; days stop at 28, so
        // every month gives a valid date.
        const QDate birth(year - 11 - level - (rng.chance(0.06) ? 1 : 0), rng.between(1, 12), rng.between(1, 28));
        // The second chance is drawn only when the first fails: "2" for 70%, "0" for 80% of the
        // remaining 30% (24%), and "3" for the last 6%.
        const QString regime = rng.chance(0.7)   ? QStringLiteral("2")
                               : rng.chance(0.8) ? QStringLiteral("0")
                                                 : QStringLiteral("3");
        // About 1% of pupils are entered by hand: they have no ELENOET, no address row in F_EAP,
        // and their PRESENT flag is "A". They always count as present.
        const bool hand = rng.chance(0.01);
        const bool present = hand || !rng.chance(0.02);
        // A pupil's id and their family row's ERENO are consecutive values of the person counter,
        // in that order.
        const int id = ++nextPerson;
        const int ereno = ++nextPerson;
        // The number is the 1-based position padded to five digits: i = 41 gives "00042". The same
        // position goes to F_EAP as an integer.
        const QString noet = hand ? QString() : QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        const Town &town = rng.pick(kTowns);
        const QString street =
            QString::number(rng.between(1, 120)) + QLatin1Char(' ') + QLatin1String(rng.pick(kStreets));
        // A braced list evaluates its elements left to right, so the random draws inside it happen
        // in column order, and reordering columns changes later data. ELEDEE is 2 September of
        // year - level, the year the pupil's cohort entered.
        insEle->execute({id,
                         noet.isEmpty() ? nul() : QVariant(noet),
                         nom,
                         prenom,
                         birth,
                         girl ? str("F") : str("M"),
                         str("069"),
                         str(town.insee),
                         str("VILLEFRANCHE SUR SAONE"),
                         rng.chance(0.3) ? str("O") : str("N"),
                         regime,
                         QDate(year - level, 9, 2),
                         str(kMefLcf[level]),
                         str("00000"),
                         division,
                         level == 0 ? str("0690111A") : nul(),
                         level == 0 ? str("0690111A") : str("0691234X"),
                         ereno,
                         str("2"),
                         str("1"),
                         rne,
                         hand      ? str("A")
                         : present ? str("O")
                                   : str("N")});
        const QString father = QString::fromUtf8(rng.pick(kBoys));
        const QString mother = QString::fromUtf8(rng.pick(kGirls));
        // The mother fills the first responsible and the father the second, both sharing the
        // pupil's surname and address. The first e-mail is the lower-cased mother's first name, a
        // dot and the lower-cased surname before a fixed domain; the second e-mail is null.
        insEre->execute({ereno,
                         rne,
                         nom,
                         mother.toUpper(),
                         street,
                         str(town.cp),
                         str("069"),
                         str(town.name),
                         str(town.insee),
                         str("FRANCE"),
                         nom,
                         father.toUpper(),
                         street,
                         str(town.cp),
                         str(town.name),
                         str("FRANCE"),
                         nom + QLatin1Char(' ') + mother.toUpper(),
                         digits(rng, "06", 8),
                         digits(rng, "04", 8),
                         str("2"),
                         mother.toLower() + QLatin1Char('.') + nom.toLower() + QStringLiteral("@courriel.fr"),
                         nom + QLatin1Char(' ') + father.toUpper(),
                         digits(rng, "06", 8),
                         digits(rng, "04", 8),
                         str("1"),
                         nul()});
        // The address row is keyed on the pupil number, which pupils entered by hand do not have.
        if (!hand)
            insEap->execute(
                {i + 1, rne, street, str(town.insee), str(town.cp), str("069"), str(town.name), digits(rng, "04", 8)});
        // mef keeps the level's MEFLCF, so visits can copy it without looking the pupil up again.
        pupils.push_back({id, division, QLatin1String(kMefLcf[level]), regime, birth, present});
        ++counts.pupils;
    }

    // ------------------------------------------------------ staff
    auto insInd = prepared(
        db, QStringLiteral(
                "insert into F_IND (INDID,NUMIND,AINOMU,AIPREN,AINOMN,AINADD,AICIVI,AISEXE,AIADES,AIADNO,AIADNV,"
                "AIADDV,AIADCP,AIADBD,AIADCO,AITELE,UAARNE,PRESENT) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    std::vector<int> staff;
    // PRESENT is "E" when i % 25 == 24 and "N" when i % 30 == 29. "E" is tested first, so i = 149,
    // which meets both, gets "E"; i = 24 gives "E" and i = 29 gives "N".
    for (int i = 0; i < o.staff; ++i) {
        const bool woman = rng.chance(0.6);
        const int id = ++nextPerson;
        const QString nom = QLatin1String(rng.pick(kSurnames));
        const QString present = i % 25 == 24   ? QStringLiteral("E")
                                : i % 30 == 29 ? QStringLiteral("N")
                                               : QStringLiteral("O");
        insInd->execute({id, digits(rng, "", 10), nom,
                         QString::fromUtf8(woman ? rng.pick(kGirls) : rng.pick(kBoys)).toUpper().left(15), nom,
                         QDate(rng.between(1960, 1998), rng.between(1, 12), rng.between(1, 28)),
                         woman ? str("2") : str("1"), woman ? str("2") : str("1"), str("CLG JEAN MOULIN VILLEFRANCHE"),
                         QString::number(rng.between(1, 80)), str("RUE"), str("DES JARDINS"), str("69400"),
                         str("VILLEFRANCHE SUR SAONE"), nul(), digits(rng, "04", 8), rne, present});
        // Staff flagged "N" are left out of the vector, so visits never name them.
        if (present != QLatin1String("N"))
            staff.push_back(id);
        ++counts.staff;
    }

    // ------------------------------------------------------ visits
    auto insPas = prepared(
        db, QStringLiteral(
                "insert into F_PASSAG (PNUM,PDA,PHA,PHD,PELEREG,PDIVCOD,PNAT,PAU,PSY,PSD,POBS,PVMT,PMOTE,PNP,DESTID,"
                "IMIFIF,IMIFME,PERSNUM,PERSCAT,MEFLCF,MEFLCM,UAARNE) values "
                "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    auto insMot = prepared(db, QStringLiteral("insert into F_PASMOT (PNUM,MOTID,MOTTY) values (?,?,'*')"));
    auto insLia = prepared(db, QStringLiteral("insert into F_LIAIEL (PNUM,LIAIID) values (?,?)"));
    auto insAr = prepared(db, QStringLiteral("insert into F_PASAR (PNUM,ARID) values (?,?)"));
    auto insAcc = prepared(
        db,
        QStringLiteral(
            "insert into F_ACC "
            "(PNUM,ACCDATE,ACCHEURE,ACCNAT,ACCNTI,ACCPTI,ACCOBS,ACCDCI,ACCDCF,ACCDPFS,ACCDFS,ACCCDIDP,"
            "ACCCDIDS,LIEUID,LESID,SIEGLI,SIEGLIS,PERSNUM,PERSCAT) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    auto insDisp = prepared(
        db,
        QStringLiteral("insert into F_DISPEL (DISPI,PNUM,MIFID,DISPDD,DISPDF,DISPMF,DISPOBS) values (?,?,?,?,?,?,?)"));
    auto insDep = prepared(
        db, QStringLiteral(
                "insert into F_DEPINF (PNUM,DEPOUIE,DEPVUE,DEPPOIDS,DEPT,DEPSQUEL,DEPDENT,DEPVACC,DEPEC,DEPCOMP,DEPHYG,"
                "DEPNC,DEPSM,DEPI,DEPCS,DEPVM,DEPTYP,DEPAV,DEPOBS) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    auto insImc = prepared(db, QStringLiteral("insert into F_IMC (PNUM,ELEID,IMCPOIDS,IMCTAILLE) values (?,?,?,?)"));
    auto insAvi =
        prepared(db, QStringLiteral("insert into F_PASAVI (PNUM,AVISID,RETOUR,QUAINF,RAPPEL) values (?,?,?,?,?)"));

    // Visit days are drawn from the current year clipped to today. Activity dates later use this
    // same list.
    const std::vector<QDate> days = schoolDays(yearStart, yearEnd);
    // visits in date order, so that numbers follow the calendar
    std::vector<int> dayOfVisit(o.visits);
    for (int &d : dayOfVisit)
        d = rng.below(int(days.size()));
    // Day indices are sorted before numbering, so PNUM 1 is the earliest visit and numbers rise
    // with the date, as the comment above requires.
    std::sort(dayOfVisit.begin(), dayOfVisit.end());
    for (int v = 0; v < o.visits; ++v) {
        const QDate day = days[dayOfVisit[v]];
        // With no present staff, every visit goes to a pupil, so staff[...] below is reached only
        // when staff is non-empty. The pupil branch needs at least one pupil.
        const bool isPupil = staff.empty() || rng.chance(0.92);
        const Pupil *p = nullptr;
        if (isPupil) {
            p = &pupils[rng.below(int(pupils.size()))];
        }
        const int person = isPupil ? p->id : staff[rng.below(int(staff.size()))];
        const int pnum = ++nextVisit;
        // Arrival falls between 08:00 and 17:00, in minutes.
        const int arrive = rng.between(8 * 60, 17 * 60);
        // One draw from 0 to 99 selects the nature: 84% "P", 9% "S", 2% "A", 3% "H" and 2% "E".
        const int r = rng.below(100);
        const QString nature = r < 84   ? QStringLiteral("P")
                               : r < 93 ? QStringLiteral("S")
                               : r < 95 ? QStringLiteral("A")
                               : r < 98 ? QStringLiteral("H")
                                        : QStringLiteral("E");
        // Visits of nature "S" last 15 to 90 minutes, all others 5 to 25.
        const int stay = nature == QLatin1String("S") ? rng.between(15, 90) : rng.between(5, 25);
        const bool hors = nature == QLatin1String("H");
        // The nested chances give about 82% for 1, 60% of the rest for 2, then 30% of what remains
        // for 3, and 4 to 7 otherwise. For "H" no draw is made and the destination is stored as
        // NULL.
        const int dest = hors ? 0
                              : (rng.chance(0.82)  ? 1
                                 : rng.chance(0.6) ? 2
                                 : rng.chance(0.3) ? 3
                                                   : rng.between(4, 7));
        const int nurse = nurses[rng.below(4)];
        insPas->execute({pnum,
                         day,
                         hhmm(arrive),
                         hors ? nul() : QVariant(hhmm(qMin(arrive + stay, 23 * 60 + 59))),
                         isPupil ? QVariant(p->regime) : nul(),
                         isPupil ? QVariant(p->division) : nul(),
                         nature,
                         rng.chance(0.01) ? str("O") : str("N"),
                         str(rng.pick(kSymptoms)),
                         str(rng.pick(kCare)),
                         rng.chance(0.1) ? str("Revient en fin de journée") : nul(),
                         str("01"),
                         rng.chance(0.05) ? str("Elève orienté vers le médecin traitant") : nul(),
                         rng.chance(0.08) ? str("Entretien confidentiel : à revoir dans la semaine.") : nul(),
                         hors ? nul() : QVariant(dest),
                         nurse,
                         rng.chance(0.03) ? QVariant(doctor) : nul(),
                         person,
                         isPupil ? str("E") : str("P"),
                         isPupil ? QVariant(p->mef) : nul(),
                         isPupil ? str("00000") : nul(),
                         rne});
        // needs (one or two), or a follow-up
        const int need = rng.pick(kNeeds);
        // Every visit gets at least one need. A second one comes in 20% of visits, but it is
        // dropped when it equals the first, so the same need is never inserted twice for one
        // visit.
        insMot->execute({pnum, need});
        if (rng.chance(0.2)) {
            int other = rng.pick(kNeeds);
            if (other != need)
                insMot->execute({pnum, other});
        }
        if (rng.chance(0.06))
            insMot->execute({pnum, rng.pick(kFollowUps)});
        // liaisons
        QList<int> liaisons;
        // Destination 2 always adds liaison 1, and other visits get it 15% of the time. The ||
        // short-circuits, so the 15% draw is made only when the destination is not 2.
        if (dest == 2 || rng.chance(0.15))
            liaisons << 1;
        if (dest == 2 && rng.chance(0.3))
            liaisons << 2;
        if (dest == 3)
            liaisons << 5;
        // A rare random liaison from 3 to 22 can repeat one already in the list, such as 5 or 11.
        if (rng.chance(0.03))
            liaisons << rng.between(3, 22);
        const bool certificate = rng.chance(0.01);
        // A certificate adds both liaison 11 and need 33 together.
        if (certificate) {
            liaisons << 11;
            insMot->execute({pnum, 33});
        }
        // Sorting and std::unique remove the repeats, so each liaison is inserted once:
        // destination 3 plus a random 5 gives a single row for 5.
        std::sort(liaisons.begin(), liaisons.end());
        liaisons.erase(std::unique(liaisons.begin(), liaisons.end()), liaisons.end());
        // Liaison 12, which only the random 3 to 22 draw can produce, is never inserted.
        for (int l : liaisons)
            if (l != 12)
                insLia->execute({pnum, l});
        // Only pupils get an F_PASAR row, on 3% of their visits.
        if (isPupil && rng.chance(0.03))
            insAr->execute({pnum, rng.chance(0.7) ? str("01") : str("02")});
        // accident
        if (rng.chance(isPupil ? 0.05 : 0.03)) {
            // Staff accidents always use type 32, which also counts as a work accident below. The
            // accident type is also recorded as one of the visit's needs.
            const int type = isPupil ? rng.pick(kAccidentTypes) : 32;
            insMot->execute({pnum, type});
            const bool declared = type != 8 && rng.chance(0.3);
            const bool work = (type >= 4 && type <= 7) || type == 32;
            // The accident time is up to 30 minutes before arrival, but never earlier than 08:00.
            // Only declared accidents get the four follow-up dates, set 0, 21, 14 and 20 days
            // after the visit.
            insAcc->execute({pnum, day, hhmm(qMax(8 * 60, arrive - rng.between(0, 30))),
                             type == 8  ? nul()
                             : declared ? str("02")
                                        : str("01"),
                             nul(), nul(), rng.chance(0.5) ? str("Chute lors d'un jeu de ballon.") : nul(),
                             declared ? QVariant(day) : nul(), declared ? QVariant(day.addDays(21)) : nul(),
                             declared ? QVariant(day.addDays(14)) : nul(), declared ? QVariant(day.addDays(20)) : nul(),
                             work ? QVariant(rng.between(1, 9)) : nul(), nul(), rng.pick(kPlaces), rng.between(1, 13),
                             rng.pick(kSeats), rng.chance(0.5) ? str("01") : str("02"), person,
                             isPupil ? str("E") : str("P")});
            ++counts.accidents;
        }
        // exemption from physical education or workshop
        if (isPupil && rng.chance(0.03)) {
            // Type 3 or 4 for 80% of exemptions, type 1 otherwise. The end date is 0 to 7 days
            // after the start, or 120 days in 10% of cases.
            const int type = rng.chance(0.8) ? rng.between(3, 4) : 1;
            insDisp->execute({type, pnum, nurse, day, day.addDays(rng.chance(0.9) ? rng.between(0, 7) : 120),
                              rng.chance(0.7) ? str("02") : str("03"),
                              rng.chance(0.3) ? str("Entorse de la cheville") : nul()});
            ++counts.exemptions;
        }
        // screening with weight, height and notices
        if (isPupil && nature != QLatin1String("E") && rng.chance(0.04)) {
            const bool sightNotice = rng.chance(0.3);
            insDep->execute({pnum, str("E"), sightNotice ? str("A") : str("E"), str("E"), str("E"), str("E"),
                             rng.chance(0.2) ? str("A") : str("E"), str("E"), nul(), nul(), nul(), nul(), str("N"),
                             str("O"), rng.chance(0.5) ? str("O") : str("N"), str("N"), str("02"), str("01"), nul()});
            const int grade = 6 - p->division.at(0).digitValue(); // 0 for 6e .. 3 for 3e
            // The grade shifts height by 5 cm per year, plus 0 to 19 cm at random. Grade 2 with a
            // draw of 10 gives 1.35 + 0.10 + 0.10 = 1.55 m and adds (1.55 - 1.3) * 40 = 10 kg to a
            // base of 28 to 57.9 kg. Both values are stored as text with a comma decimal
            // separator, such as "1,55".
            const double height = 1.35 + 0.05 * grade + rng.below(20) / 100.0;
            const double weight = 28 + rng.below(300) / 10.0 + (height - 1.3) * 40;
            insImc->execute({pnum, person, QString::number(weight, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')),
                             QString::number(height, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','))});
            // Only screenings with the sight notice get a notice row. An answered notice gets a
            // text, and an unanswered one gets a reminder date 30 days after the visit.
            if (sightNotice) {
                const bool answered = rng.chance(0.5);
                insAvi->execute({pnum, 2, answered ? str("O") : str("N"),
                                 answered ? str("Vu par l'ophtalmologiste") : nul(),
                                 answered ? nul() : QVariant(day.addDays(30))});
                ++counts.notices;
            }
            ++counts.screenings;
        }
        ++counts.visits;
    }

    // ------------------------------------------------------ medical records
    auto insElfi = prepared(
        db, QStringLiteral("insert into F_ELFI "
                           "(ELEID,ELFIFM,ELFIPU,ELFIPAI,ELFIACCO,ELFIHAND,ELFICMU,ELFICMUN,ELFICMUM,ELFIAS,ELFIDAS,"
                           "QUALID,MIFID,ELFIOBS,ELFIAIU) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,'N')"));
    // Only ten columns take parameters; every other condition is fixed to 'N' in the SQL text, so
    // the parameter list must stay aligned with the ? marks in order.
    auto insPath =
        prepared(db, QStringLiteral(
                         "insert into F_PATH "
                         "(ELEID,PATHASTH,PATHBRON,PATHMACA,PATHCD,PATHCOQU,PATHDENG,PATHDIAB,PATHOREI,PATHMYO,PATHMC,"
                         "PATHHA,PATHH,PATHHEMO,PATHCREP,PATHEXE,PATHPA,PATHPV,PATHPOLI,PATHRUBE,PATHSCAR,PATHVARI,"
                         "PATHAUTRE,PATHMUC,"
                         "PATHZONA,PATHDIPH,PATHLEPT,PATHCIGU,PATHRAA,PATHPIT,PATHDMAJ,PATHMEDI,PATHALLE) values "
                         "(?,?,'N','N','N','N','N',?,'N','N','N','N','N','N',?,?,'N',?,'N','N','N',?,'N','N','N','N','"
                         "N','N','N','N',?,?,?)"));
    auto insVac =
        prepared(db, QStringLiteral("insert into F_VACCEL (ELEID,VACCID,VACCDAT,VACCNAT,VACCEE) values (?,?,?,?,?)"));
    // The three record kinds are drawn independently for each pupil, so a pupil can have none,
    // some or all of them.
    for (const Pupil &p : pupils) {
        if (rng.chance(0.15)) {
            // pu is drawn only when pai is false, so no sheet has both flags set to "O".
            const bool pai = rng.chance(0.3);
            const bool pu = !pai && rng.chance(0.2);
            insElfi->execute({p.id, rng.chance(0.8) ? str("O") : str("N"), pu ? str("O") : str("N"),
                              pai ? str("O") : str("N"), str("N"), rng.chance(0.05) ? str("O") : str("N"),
                              rng.chance(0.1) ? str("O") : str("N"), nul(), digits(rng, "", 10),
                              rng.chance(0.6) ? str("O") : str("N"), QDate(year, 9, 10),
                              rng.chance(0.5) ? str("02") : str("01"), rng.chance(0.4) ? QVariant(familyDoctor) : nul(),
                              pai ? str("P.A.I. asthme : bronchodilatateur dans l'armoire de l'infirmerie.") : nul()});
            ++counts.sheets;
        }
        if (rng.chance(0.10)) {
            const bool asthma = rng.chance(0.4);
            const bool allergy = rng.chance(0.5);
            insPath->execute({p.id, asthma ? str("O") : str("N"), rng.chance(0.02) ? str("O") : str("N"),
                              rng.chance(0.05) ? str("O") : str("N"), rng.chance(0.1) ? str("O") : str("N"),
                              rng.chance(0.1) ? str("O") : str("N"), rng.chance(0.3) ? str("O") : str("N"),
                              QDate(year, 9, 15), asthma ? str("Ventoline si besoin") : nul(),
                              allergy ? str("Arachide, pollens") : nul()});
        }
        // 30% of pupils get vaccination rows: vaccine 10 dated within 200 days after their
        // eleventh birthday, in half of those cases vaccine 19 as well, and a vaccine 1 row with
        // no date.
        if (rng.chance(0.3)) {
            insVac->execute({p.id, 10, p.birth.addYears(11).addDays(rng.between(0, 200)), str("RD"), str("O")});
            if (rng.chance(0.5))
                insVac->execute({p.id, 19, p.birth.addYears(11).addDays(rng.between(0, 100)), str("I1"), str("O")});
            insVac->execute({p.id, 1, nul(), str("AJ"), str("N")});
            counts.vaccinations += 2;
        }
    }

    // ------------------------------------------------------ activities
    auto insProj = prepared(db, QStringLiteral("insert into F_PROJ (PROJID,PROJLIB,PROJOBS) values (?,?,?)"));
    // Five projects take ids 1 to 5, and kind-1 activities later draw their PROJID from that
    // range.
    const char *const projects[] = {"Semaine du goût", "Prévention des addictions", "Education à la sexualité 4e",
                                    "Formation PSC1 3e", "Harcèlement : non !"};
    for (const char *pr : projects)
        insProj->execute({++nextProj, str(pr), str("Projet d'établissement")});
    auto insAct =
        prepared(db, QStringLiteral(
                         "insert into F_ACT "
                         "(ACTNO,TYPACTID,MIFID,PROJID,ACTRDAT,ACTOBS,ACTTHE,ACTEDUTY,ACTEDUCO,ACTEDUNB,ACTOA,ACTEDUS,"
                         "ACTFOR,ACTPERS,ACTEE,ACTTUT,ACTDAEG,ACTDAMT,ACTDAM,ACTDAVS,ACTDAHSE,ACTREOR,ACTNBJFR,"
                         "ACTPERSNB,ACTEENB,ACTTUTNB,"
                         "ACTTHEID) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // Each nurse gets 40 activities, 80 in all.
    for (int nurse : {nurse1, nurse2}) {
        for (int a = 0; a < 40; ++a) {
            // Kind 1 covers a = 0 to 14. For a = 15 to 39, a % 10 runs 5 to 9 three times and 0 to
            // 4 twice, so kinds 7 to 11 appear three times each and kinds 2 to 6 twice each, 15 +
            // 15 + 10 = 40.
            const int kind = a < 15 ? 1 : 2 + a % 10; // kinds 1 to 11
            const int theme = rng.between(1, 10);
            const QDate when = days[rng.below(int(days.size()))];
            // Only kind 8 marks ACTEDUS with "*", and it shares the attendee-count draw with kinds
            // 1 to 3.
            const bool given = kind == 8;
            insAct->execute(
                {++nextAct,
                 kind,
                 nurse,
                 kind == 1 ? QVariant(rng.between(1, nextProj)) : nul(),
                 when,
                 rng.chance(0.3) ? str("Bon accueil des élèves") : nul(),
                 kind == 11 ? nul() : str(kThemes[theme - 1]),
                 kind <= 3 ? str("D") : nul(),
                 kind <= 3 ? QVariant(QLatin1String(kLevels[rng.below(4)]) + QLatin1String(kLetters[rng.below(4)]))
                           : nul(),
                 (kind <= 3 || given) ? QVariant(rng.between(12, 28)) : nul(),
                 kind == 1 ? str(rng.chance(0.7) ? "A" : "P") : nul(),
                 rng.chance(0.5) ? str("V") : str("F"),
                 given ? str("*") : nul(),
                 nul(),
                 nul(),
                 nul(),
                 kind == 11 ? str("*") : nul(),
                 nul(),
                 nul(),
                 nul(),
                 nul(),
                 (kind == 2 || kind == 3) ? str("E") : nul(),
                 kind == 7 ? QVariant(rng.between(1, 3)) : nul(),
                 nul(),
                 nul(),
                 nul(),
                 kind == 1 ? QVariant(theme) : nul()});
            ++counts.activities;
        }
    }

    // ------------------------------------------------------ history
    auto insH = prepared(
        db, QStringLiteral(
                "insert into H_PASSAG (PNUM,PERSNUM,PERSCAT,PDA,PHA,PHD,PNAT,PAU,PSY,PSD,PNP,POBS,IMIFME,UAARNE,ANNEE) "
                "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // With no column list, the values fill the table's columns in their declared order, so these
    // history statements depend on that order.
    auto insHMot = prepared(db, QStringLiteral("insert into H_PASMOT values (?,'*',?)"));
    auto insHLia = prepared(db, QStringLiteral("insert into H_LIAIEL values (?,?)"));
    auto insHImc = prepared(db, QStringLiteral("insert into H_IMC values (?,?,?,?)"));
    // Each earlier year back draws visits / 4 pupils. A draw that fails the checks below is
    // skipped rather than redrawn, so fewer rows than that can result; 400 visits give at most 100
    // history visits per year.
    for (int back = 1; back <= o.historyYears; ++back) {
        const int hy = year - back;
        const std::vector<QDate> hdays = schoolDays(QDate(hy, 9, 2), QDate(hy + 1, 6, 30));
        const int n = o.visits / 4;
        for (int v = 0; v < n; ++v) {
            // pupils of the higher levels were already here
            const Pupil &p = pupils[rng.below(int(pupils.size()))];
            // Only pupils who were already at the school that year qualify. For back = 1, digits
            // above 5 are skipped, leaving levels 5, 4 and 3; for back = 2, only 4 and 3 remain.
            // Pupils not present are skipped too.
            if (p.division.at(0).digitValue() > 6 - back || !p.present)
                continue;
            // History numbers come from their own counter, which continues across the earlier
            // years.
            const int hnum = ++nextHist;
            const int arrive = rng.between(8 * 60, 17 * 60);
            insH->execute({hnum, p.id, str("E"), hdays[rng.below(int(hdays.size()))], hhmm(arrive),
                           hhmm(arrive + rng.between(5, 25)), str("P"), str("N"), str(rng.pick(kSymptoms)),
                           str(rng.pick(kCare)), nul(), nul(), nul(), rne, QString::number(hy)});
            insHMot->execute({hnum, rng.pick(kNeeds)});
            if (rng.chance(0.15))
                insHLia->execute({hnum, 1});
            if (rng.chance(0.03))
                insHImc->execute({hnum, p.id, str("38,5"), str("1,45")});
            ++counts.historyVisits;
        }
    }

    // ------------------------------------------------------ generators
    // Numbers were given here; each generator is moved to the last one used
    // (a fresh image starts them at 0), so the program continues after them.
    auto advance = [&db](const QString &sqlReadAndAdd, int last) { db.selectValue(sqlReadAndAdd, {last}); };
    // GEN_ID adds the difference between the target and the current value, so the generator ends
    // at the target: from 0 with last = 1234, it adds 1234 and lands on 1234; from 10, it adds
    // 1224.
    advance(QStringLiteral("select GEN_ID(GENERAL_ID, cast(? as integer) - GEN_ID(GENERAL_ID, 0)) from RDB$DATABASE"),
            nextGeneral);
    advance(QStringLiteral("select GEN_ID(PERSON_ID, cast(? as integer) - GEN_ID(PERSON_ID, 0)) from RDB$DATABASE"),
            nextPerson);
    advance(QStringLiteral("select GEN_ID(PASSAGE_ID, cast(? as integer) - GEN_ID(PASSAGE_ID, 0)) from RDB$DATABASE"),
            nextVisit);
    advance(QStringLiteral("select GEN_ID(PASSHIST_ID, cast(? as integer) - GEN_ID(PASSHIST_ID, 0)) from RDB$DATABASE"),
            nextHist);
    advance(QStringLiteral("select GEN_ID(ACTIVITE_ID, cast(? as integer) - GEN_ID(ACTIVITE_ID, 0)) from RDB$DATABASE"),
            nextAct);
    advance(QStringLiteral("select GEN_ID(PROJET_ID, cast(? as integer) - GEN_ID(PROJET_ID, 0)) from RDB$DATABASE"),
            nextProj);
    // This commit is the only one the function issues; an exception from any earlier statement
    // leaves the function before it is reached.
    db.defaultTransaction()->commit();
    return counts;
}

} // namespace tlm::demo
