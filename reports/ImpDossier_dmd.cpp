/*
 * Builds the lists of pupil records of an establishment: nurse sheets, pathology sheets, the PAI,
 * emergency protocol and PPS lists, the pupils to see again and the latest body-mass index.
 * prepare picks the reading method by DossierDoc, then lays out the report: heading, column
 * headings and cells, with extra observation elements for both sheet kinds and a sub-list for the
 * people of the last visit. Every query keeps only present pupils of the establishment within the
 * division choice. The to-see-again and body-mass readers reduce per-visit rows to one line per
 * pupil, which depends on their ordering by pupil, then date, then visit.
 */
#include "reports/ImpDossier_dmd.h"

#include "core/ETelmora.h"
#include "platform/db/FbError.h"

#include <QLocale>

#include <algorithm>
#include <map>

namespace tlm::reports {

using namespace tlm::report;

namespace {

// Appended to every query; by SQL rules a null PRESENT also fails the test, so only pupils with a
// non-null value other than 'N' are listed.
const QString kPresent = QStringLiteral(" and E.PRESENT<>'N'");

// The 28 condition flags of a pathology sheet.
const QStringList &pathologyFlags()
{
    // Seven lines of four names, 28 flags in all; pathologies() selects each with a "P." prefix
    // and tests it for "O".
    static const QStringList flags = {
        QStringLiteral("PATHRUBE"), QStringLiteral("PATHVARI"), QStringLiteral("PATHOREI"),  QStringLiteral("PATHCOQU"),
        QStringLiteral("PATHDIPH"), QStringLiteral("PATHPOLI"), QStringLiteral("PATHSCAR"),  QStringLiteral("PATHASTH"),
        QStringLiteral("PATHBRON"), QStringLiteral("PATHHEMO"), QStringLiteral("PATHH"),     QStringLiteral("PATHCREP"),
        QStringLiteral("PATHMACA"), QStringLiteral("PATHDIAB"), QStringLiteral("PATHPV"),    QStringLiteral("PATHPA"),
        QStringLiteral("PATHMYO"),  QStringLiteral("PATHMC"),   QStringLiteral("PATHAUTRE"), QStringLiteral("PATHEXE"),
        QStringLiteral("PATHRAA"),  QStringLiteral("PATHPIT"),  QStringLiteral("PATHLEPT"),  QStringLiteral("PATHDENG"),
        QStringLiteral("PATHCIGU"), QStringLiteral("PATHHA"),   QStringLiteral("PATHCD"),    QStringLiteral("PATHMUC")};
    return flags;
}

// The texts of a pathology sheet under which its observation goes: the first
// that holds text, otherwise the update date.
const QStringList kPathTexts = {QStringLiteral("PATHAMAL"), QStringLiteral("PATHALLE"), QStringLiteral("PATHIC"),
                                QStringLiteral("PATHMEDI")};

// The texts of a document: its title, and its empty messages for all divisions, for pupils without
// a division, and for one division, which goes in quotes between onePrefix and oneSuffix.
struct DocTexts
{
    const char *title;
    bool twoLines; // "(toutes les divisions)" on a line of its own
    const char *all, *without, *onePrefix, *oneSuffix;
};

const DocTexts &texts(DossierDoc doc)
{
    // Indexed by int(doc), so the seven entries must stay in the order of the DossierDoc values.
    static const DocTexts t[] = {
        {"FICHE(S) INFIRMERIE", false, "Aucun élève de cet établissement ne possède de fiche infirmerie",
         "Aucun élève sans division ne possède de fiche infirmerie", "Aucun élève de la division ",
         " ne possède de fiche infirmerie"},
        {"FICHE(S) PATHOLOGIE", false, "Aucun élève de cet établissement ne possède de fiche pathologie",
         "Aucun élève sans division ne possède de fiche pathologie", "Aucun élève de la division ",
         " ne possède de fiche pathologie"},
        {"LISTE DES ELEVES AYANT UN P.A.I.", true, "Aucun élève n'a un PAI pour cet établissement",
         "Aucun élève sans division n'a un PAI", "Aucun élève n'a un PAI pour la division ", ""},
        {"LISTE DES ELEVES AYANT UN PROTOCOLE D'URGENCE", false,
         "Aucun élève n'a un protocole d'urgence pour cet établissement",
         "Aucun élève sans division n'a un protocole d'urgence",
         "Aucun élève n'a un protocole d'urgence pour la division ", ""},
        {"LISTE DES ELEVES AYANT UN P.P.S.", true, "Aucun élève n'a un PPS pour cet établissement",
         "Aucun élève sans division n'a un PPS", "Aucun élève n'a un PPS pour la division ", ""},
        {"LISTE DES ELEVES A REVOIR", false, "Aucun élève à revoir pour cet établissement",
         "Aucun élève sans division à revoir", "Aucun élève à revoir pour la division ", ""},
        {"LISTE DES ELEVES AYANT UN I.M.C.", false, "Aucun élève n'a un IMC pour cet établissement",
         "Aucun élève sans division n'a un IMC", "Aucun élève n'a un IMC pour la division ", ""}};
    return t[int(doc)];
}

const char *failureOf(DossierDoc doc)
{
    switch (doc) {
    case DossierDoc::ARevoir:
        return "Problème à l'affichage de la liste des élèves à revoir";
    case DossierDoc::IMC:
        return "Problème à l'affichage de la liste des élèves ayant un IMC";
    default:
        return "Impossible d'établir le document demandé";
    }
}

// A number of the body-mass list: `decimals` decimals, at least `minInt`
// integer digits.
QString formatNumber(double v, int minInt, int decimals)
{
    // Uses the default locale's decimal separator; for example in a locale with a comma, 8.5 with
    // minInt 2 and one decimal gives "8,5", whose integer part has length 1, so one zero is added:
    // "08,5".
    const QLocale loc;
    QString s = loc.toString(v, 'f', decimals);
    const QChar sep = loc.decimalPoint().at(0);
    qsizetype intLen = s.indexOf(sep);
    if (intLen < 0)
        intLen = s.size();
    if (intLen < minInt)
        s.prepend(QString(minInt - intLen, QLatin1Char('0')));
    return s;
}

// Stored weights and heights use a decimal comma.
bool readNumber(const QString &text, double *v)
{
    // Trims and turns commas into dots before parsing, so " 1,65" reads as 1.65; empty or
    // non-numeric text leaves ok false.
    bool ok = false;
    *v = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}

QString fieldText(const Record &r, const char *f)
{
    return r.value(QLatin1String(f)).toString();
}

} // namespace

QString dossierTitle(DossierDoc doc, const DivisionChoice &choice)
{
    const DocTexts &t = texts(doc);
    // Only documents with twoLines (the PAI and PPS lists) put the division parenthesis on a new
    // line, and only for all divisions.
    const QString sep = t.twoLines && choice.mode == DivisionChoice::All ? QStringLiteral("\n") : QStringLiteral(" ");
    return QString::fromUtf8(t.title) + sep + choice.parenthesis();
}

QString dossierEmptyMessage(DossierDoc doc, const DivisionChoice &choice)
{
    const DocTexts &t = texts(doc);
    // All divisions, then without a division, then one named division: the three cases of the
    // texts table.
    if (choice.mode == DivisionChoice::All)
        return QString::fromUtf8(t.all);
    if (choice.withoutDivision())
        return QString::fromUtf8(t.without);
    return QString::fromUtf8(t.onePrefix) + QLatin1Char('"') + choice.division + QLatin1Char('"') +
           QString::fromUtf8(t.oneSuffix);
}

// Keeps only digits and commas before reading, so "45,5 kg" reads as 45.5 and prints with at least
// two integer digits and one decimal ("45,5"); a null value or nothing readable prints empty.
QString printedWeight(const QVariant &poids)
{
    if (poids.isNull())
        return QString();
    QString kept;
    for (const QChar c : poids.toString())
        if (c.isDigit() || c == QLatin1Char(','))
            kept += c;
    double v = 0;
    if (!readNumber(kept, &v))
        return QString();
    return formatNumber(v, 2, 1);
}

// One integer digit at least and two decimals, so "1,6" prints "1,60"; text that does not read as
// a number prints as stored, right-trimmed.
QString printedHeight(const QVariant &taille)
{
    if (taille.isNull())
        return QString();
    double v = 0;
    if (!readNumber(taille.toString(), &v))
        return rtrim(taille);
    return formatNumber(v, 1, 2);
}

// Weight over height squared, both read as stored, with two decimals: 45,5 and 1,60 give 45.5 /
// 2.56 = 17.77…, printed "17,77"; a null, unreadable or zero value on either side prints empty.
QString bodyMassIndex(const QVariant &poids, const QVariant &taille)
{
    double w = 0, h = 0;
    if (poids.isNull() || taille.isNull() || !readNumber(poids.toString(), &w) || w == 0 ||
        !readNumber(taille.toString(), &h) || h == 0)
        return QString();
    return formatNumber(w / (h * h), 2, 2);
}

Rows TdmdImpDossier::sheets(const DivisionChoice &choice)
{
    // The inner join keeps only pupils who have a sheet; the left join adds the label of the
    // responsible person's quality (F_TABNI nature 'RE'), null when there is none.
    Rows rows = select(QStringLiteral("select E.ELENOM, E.ELEPRE, E.DIVCOD, E.ELEID, F.ELFIFM, F.ELFIPU, F.ELFIPAI, "
                                      "F.ELFICMU, F.ELFIAS, F.ELFIAIU, F.ELFIHAND, F.ELFIACCO, F.ELFIOBS, T.TABLIL "
                                      "from F_ELE E join F_ELFI F on (E.ELEID=F.ELEID) "
                                      "left join F_TABNI T on (T.TABNAT='RE' and T.TABCOD=F.QUALID) "
                                      "where E.UAARNE=:NoEtab") +
                           kPresent + choice.condition(QStringLiteral("E.DIVCOD")) +
                           QStringLiteral(" order by E.ELENOM, E.ELEPRE"),
                       {}, &choice);
    for (Record &r : rows)
        r.set(QStringLiteral("NOMPRE"), joinName(r.value(QStringLiteral("ELENOM")), r.value(QStringLiteral("ELEPRE"))));
    return rows;
}

Rows TdmdImpDossier::pathologies(const DivisionChoice &choice)
{
    // The join after the leading "P." gives "P.PATHRUBE, P.PATHVARI, …" for the 28 flags.
    Rows rows = select(QStringLiteral("select E.ELENOM, E.ELEPRE, E.DIVCOD, E.ELEID, P.PATHDMAJ, P.PATHAMAL, "
                                      "P.PATHALLE, P.PATHIC, P.PATHMEDI, P.PATHOBSE, P.") +
                           pathologyFlags().join(QStringLiteral(", P.")) +
                           QStringLiteral(" from F_ELE E join F_PATH P on (E.ELEID=P.ELEID) where E.UAARNE=:NoEtab") +
                           kPresent + choice.condition(QStringLiteral("E.DIVCOD")) +
                           QStringLiteral(" order by E.ELENOM, E.ELEPRE"),
                       {}, &choice);
    for (Record &r : rows) {
        r.set(QStringLiteral("NOMPRE"), joinName(r.value(QStringLiteral("ELENOM")), r.value(QStringLiteral("ELEPRE"))));
        bool any = false;
        // "Oui" in the Path. column when any one flag, trimmed, is "O".
        for (const QString &f : pathologyFlags())
            any = any || r.value(f).toString().trimmed() == QLatin1String("O");
        r.set(QStringLiteral("PATH"), any ? QStringLiteral("Oui") : QString());
        // When there is an observation, exactly one flag OBS_<field> is set: the first of the four
        // texts holding something, otherwise PATHDMAJ; prepare shows the observation elements
        // tagged with that flag.
        if (!rtrim(r.value(QStringLiteral("PATHOBSE"))).isEmpty()) {
            QString under = QStringLiteral("PATHDMAJ");
            for (const QString &f : kPathTexts)
                if (!rtrim(r.value(f)).isEmpty()) {
                    under = f;
                    break;
                }
            r.set(QStringLiteral("OBS_") + under, true);
        }
    }
    return rows;
}

Rows TdmdImpDossier::plans(DossierDoc doc, const DivisionChoice &choice)
{
    // The PAI list tests ELFIPAI, the emergency list ELFIPAI or ELFIPU, and every other document
    // (the PPS list) ELFIHAND.
    const QString plan = doc == DossierDoc::PAI       ? QStringLiteral("F.ELFIPAI='O'")
                         : doc == DossierDoc::Urgence ? QStringLiteral("(F.ELFIPAI='O' or F.ELFIPU='O')")
                                                      : QStringLiteral("F.ELFIHAND='O'");
    Rows rows = select(QStringLiteral("select E.DIVCOD, E.ELENOM, E.ELEPRE, F.ELFIPU, E.UAARNE from F_ELE E "
                                      "join F_ELFI F on (E.ELEID=F.ELEID) where E.UAARNE=:NoEtab and ") +
                           plan + kPresent + choice.condition(QStringLiteral("E.DIVCOD")) +
                           QStringLiteral(" order by E.DIVCOD nulls last, E.ELENOM, E.ELEPRE"),
                       {}, &choice);
    // The type is "P.U." when ELFIPU is "O", otherwise "P.A.I."; only the emergency list has a
    // column for it.
    for (Record &r : rows)
        r.set(QStringLiteral("TYPE"), r.value(QStringLiteral("ELFIPU")).toString().trimmed() == QLatin1String("O")
                                          ? QStringLiteral("P.U.")
                                          : QStringLiteral("P.A.I."));
    return rows;
}

Rows TdmdImpDossier::toSeeAgain(const DivisionChoice &choice)
{
    // Every visit to see again of the listed pupils with its people, in
    // pupil order and then by visit: the last visit of a pupil is kept.
    const Rows all = select(
        QStringLiteral("select E.ELEID, E.DIVCOD, E.ELENOM, E.ELEPRE, P.PNUM, P.PDA, R.ARID, T.TABLIL from F_ELE E "
                       "join F_PASSAG P on (E.ELEID=P.PERSNUM) join F_PASAR R on (P.PNUM=R.PNUM) "
                       "left join F_TABNI T on (T.TABNAT='AR' and T.TABCOD=R.ARID) "
                       "where E.UAARNE=:NoEtab and P.UAARNE=:NoEtab and P.PNAT<>'E'") +
            kPresent + choice.condition(QStringLiteral("E.DIVCOD")) +
            QStringLiteral(" order by E.DIVCOD nulls last, E.ELENOM, E.ELEPRE, E.ELEID, P.PDA, P.PNUM, R.ARID"),
        {}, &choice);
    Rows rows;
    // Each pass takes the run of consecutive rows of one pupil, [i, end), and makes one line from
    // it.
    for (size_t i = 0; i < all.size();) {
        const int eleid = all[i].value(QStringLiteral("ELEID")).toInt();
        size_t end = i;
        while (end < all.size() && all[end].value(QStringLiteral("ELEID")).toInt() == eleid)
            ++end;
        // The last visit of the pupil: the latest date, then the higher number.
        const int pnum = all[end - 1].value(QStringLiteral("PNUM")).toInt();
        Record r;
        for (const char *f : {"DIVCOD", "ELENOM", "ELEPRE"})
            r.set(QLatin1String(f), all[i].value(QLatin1String(f)));
        r.set(QStringLiteral("DATE"), dateOf(all[end - 1].value(QStringLiteral("PDA"))));
        // The child set "AR" holds the labels of the last visit's people, read by the sub-list
        // that prepare puts in the last column.
        std::vector<Record> &people = r.addChildSet(QStringLiteral("AR"));
        for (size_t k = i; k < end; ++k)
            if (all[k].value(QStringLiteral("PNUM")).toInt() == pnum)
                people.push_back(Record{{QStringLiteral("TABLIL"), all[k].value(QStringLiteral("TABLIL"))}});
        rows.push_back(std::move(r));
        i = end;
    }
    return rows;
}

Rows TdmdImpDossier::bodyMass(const DivisionChoice &choice, bool byDate)
{
    // Only visits carrying a body-mass record of the same pupil are read, ordered as in toSeeAgain
    // so each pupil's rows are together and the last is the latest.
    const Rows all =
        select(QStringLiteral("select E.ELEID, E.DIVCOD, E.ELENOM, E.ELEPRE, P.PNUM, P.PDA, "
                              "I.IMCPOIDS, I.IMCTAILLE from F_ELE E join F_IMC I on (E.ELEID=I.ELEID) "
                              "join F_PASSAG P on (I.PNUM=P.PNUM and I.ELEID=P.PERSNUM) "
                              "where E.UAARNE=:NoEtab and P.UAARNE=:NoEtab and P.PNAT<>'E'") +
                   kPresent + choice.condition(QStringLiteral("E.DIVCOD")) +
                   QStringLiteral(" order by E.DIVCOD nulls last, E.ELENOM, E.ELEPRE, E.ELEID, P.PDA, P.PNUM"),
               {}, &choice);
    Rows rows;
    for (size_t i = 0; i < all.size(); ++i) {
        // A row is kept only when the next row belongs to another pupil or there is none, that is
        // the pupil's latest visit.
        const bool lastOfPupil = i + 1 == all.size() || all[i + 1].value(QStringLiteral("ELEID")).toInt() !=
                                                            all[i].value(QStringLiteral("ELEID")).toInt();
        if (!lastOfPupil)
            continue;
        const Record &v = all[i];
        Record r;
        for (const char *f : {"DIVCOD", "ELENOM", "ELEPRE"})
            r.set(QLatin1String(f), v.value(QLatin1String(f)));
        r.set(QStringLiteral("DATE"), dateOf(v.value(QStringLiteral("PDA"))));
        r.set(QStringLiteral("POIDS"), printedWeight(v.value(QStringLiteral("IMCPOIDS"))));
        r.set(QStringLiteral("TAILLE"), printedHeight(v.value(QStringLiteral("IMCTAILLE"))));
        r.set(QStringLiteral("IMC"),
              bodyMassIndex(v.value(QStringLiteral("IMCPOIDS")), v.value(QStringLiteral("IMCTAILLE"))));
        rows.push_back(std::move(r));
    }
    // Resorting by date, then name, then first name; stable_sort keeps the division order among
    // rows that compare equal.
    if (byDate)
        std::stable_sort(rows.begin(), rows.end(), [](const Record &a, const Record &b) {
            const QDate da = a.value(QStringLiteral("DATE")).toDate(), db = b.value(QStringLiteral("DATE")).toDate();
            if (da != db)
                return da < db;
            const QString na = fieldText(a, "ELENOM"), nb = fieldText(b, "ELENOM");
            if (na != nb)
                return na < nb;
            return fieldText(a, "ELEPRE") < fieldText(b, "ELEPRE");
        });
    return rows;
}

PreparedList TdmdImpDossier::prepare(DossierDoc doc, const DivisionChoice &choice, const QDate &today, bool byDate)
{
    PreparedList out;
    // Set before reading, so it stays in place even when the rows come back empty.
    out.emptyMessage = dossierEmptyMessage(doc, choice);
    HeadingBlock h;
    try {
        switch (doc) {
        case DossierDoc::FichInf:
            out.rows = sheets(choice);
            break;
        case DossierDoc::FichPath:
            out.rows = pathologies(choice);
            break;
        case DossierDoc::PAI:
        case DossierDoc::Urgence:
        case DossierDoc::PPS:
            out.rows = plans(doc, choice);
            break;
        case DossierDoc::ARevoir:
            out.rows = toSeeAgain(choice);
            break;
        case DossierDoc::IMC:
            out.rows = bodyMass(choice, byDate);
            break;
        }
        // The heading is read inside the try, so its database errors also get the document's
        // failure message.
        h = heading();
    } catch (const db::FbError &) {
        throw ETelmora(QString::fromUtf8(failureOf(doc)));
    }

    ReportDefinition &d = out.definition;
    // Both sheet kinds print landscape, 284 wide, and their column widths add up to exactly 284;
    // the other lists are portrait, 197 wide.
    const bool sheet = doc == DossierDoc::FichInf || doc == DossierDoc::FichPath;
    d.name = dossierTitle(doc, choice);
    d.page.orientation = sheet ? Orientation::Landscape : Orientation::Portrait;
    const double width = sheet ? 284 : 197;
    addHeading(d.pageHeader, h, width,
               {dossierTitle(doc, choice), QStringLiteral("Le : ") + today.toString(QStringLiteral("dd/MM/yyyy"))});
    const FontSpec headFont{QStringLiteral("Arial"), 9, true};
    const FontSpec cellFont{QStringLiteral("Arial"), 9};
    const Qt::Alignment centre = Qt::AlignCenter;
    QList<ListColumn> columns;
    // 8 for one-line headings; 14 for the sheets, whose headings run on three lines, and 10 for
    // the two-line headings of the to-see-again list.
    double headHeight = 8;
    switch (doc) {
    case DossierDoc::FichInf:
        headHeight = 14;
        columns = {{QStringLiteral("Nom - Prénoms"), QStringLiteral("NOMPRE"), 60},
                   {QStringLiteral("Division"), QStringLiteral("DIVCOD"), 18, centre},
                   {QStringLiteral("Fiche\nde\nrenseignement"), QStringLiteral("ELFIFM"), 25, centre},
                   {QStringLiteral("Couverture\nmédicale\nuniverselle"), QStringLiteral("ELFICMU"), 25, centre},
                   {QStringLiteral("P.U."), QStringLiteral("ELFIPU"), 14, centre},
                   {QStringLiteral("P.A.I."), QStringLiteral("ELFIPAI"), 14, centre},
                   {QStringLiteral("P.P.S."), QStringLiteral("ELFIHAND"), 14, centre},
                   {QStringLiteral("Accompagn."), QStringLiteral("ELFIACCO"), 22, centre},
                   {QStringLiteral("Autorisation\nSortie"), QStringLiteral("ELFIAS"), 22, centre},
                   {QStringLiteral("Qualité responsable"), QStringLiteral("TABLIL"), 70}};
        break;
    case DossierDoc::FichPath:
        headHeight = 14;
        columns = {{QStringLiteral("Nom - Prénoms"), QStringLiteral("NOMPRE"), 55},
                   {QStringLiteral("Division"), QStringLiteral("DIVCOD"), 16, centre},
                   {QStringLiteral("date\nmise à\njour"), QStringLiteral("PATHDMAJ"), 20, centre},
                   {QStringLiteral("Autres maladies"), QStringLiteral("PATHAMAL"), 40},
                   {QStringLiteral("Allergies"), QStringLiteral("PATHALLE"), 40},
                   {QStringLiteral("Interventions\nchirurgicales"), QStringLiteral("PATHIC"), 40},
                   {QStringLiteral("Prise\nde médicaments"), QStringLiteral("PATHMEDI"), 55},
                   {QStringLiteral("Path."), QStringLiteral("PATH"), 18, centre}};
        break;
    case DossierDoc::PAI:
    case DossierDoc::PPS:
    case DossierDoc::Urgence:
        columns = {{QStringLiteral("Division"), QStringLiteral("DIVCOD"), 25, centre},
                   {QStringLiteral("Nom"), QStringLiteral("ELENOM"), 70},
                   {QStringLiteral("Prénoms"), QStringLiteral("ELEPRE"), 70}};
        if (doc == DossierDoc::Urgence)
            columns << ListColumn{QStringLiteral("Type"), QStringLiteral("TYPE"), 25, centre};
        break;
    case DossierDoc::ARevoir:
        headHeight = 10;
        columns = {{QStringLiteral("Division"), QStringLiteral("DIVCOD"), 20, centre},
                   {QStringLiteral("Nom"), QStringLiteral("ELENOM"), 45},
                   {QStringLiteral("Prénoms"), QStringLiteral("ELEPRE"), 45},
                   {QStringLiteral("Dernière\ndemande"), QStringLiteral("DATE"), 22, centre},
                   {QStringLiteral("A revoir par"), QStringLiteral("AR"), 65}};
        break;
    case DossierDoc::IMC:
        columns = {{QStringLiteral("Division"), QStringLiteral("DIVCOD"), 20, centre},
                   {QStringLiteral("Nom"), QStringLiteral("ELENOM"), 45},
                   {QStringLiteral("Prénoms"), QStringLiteral("ELEPRE"), 45},
                   {QStringLiteral("Dernier IMC"), QStringLiteral("DATE"), 25, centre},
                   {QStringLiteral("Poids"), QStringLiteral("POIDS"), 20, centre},
                   {QStringLiteral("Taille"), QStringLiteral("TAILLE"), 20, centre},
                   {QStringLiteral("I.M.C."), QStringLiteral("IMC"), 20, centre}};
        break;
    }
    addColumnHeadings(d.columnHeader, columns, 2, headHeight, headFont);
    addColumnCells(d.detail, columns, 5, cellFont, !sheet);

    // Replaces the last cell, the "A revoir par" column, with a sub-list over the same rectangle
    // that prints one 4.5 high line per person of the child set "AR"; only the middle of its three
    // bands has content.
    if (doc == DossierDoc::ARevoir) {
        // One line per person of the last visit, in the last column.
        Element &cell = d.detail.elements.back();
        Element list;
        list.tag = QStringLiteral("AR");
        list.kind = ElementKind::SubList;
        list.rectMm = cell.rectMm;
        list.childSet = QStringLiteral("AR");
        Band line;
        line.heightMm = 4.5;
        line.add(fieldElement(QStringLiteral("TABLIL"), QRectF(0, 0.25, cell.rectMm.width(), 4.5),
                              QStringLiteral("TABLIL"), cellFont));
        list.subBands = {Band(), line, Band()};
        cell = list;
    }
    // The observation label and text sit at 5, below the cells; their height of 0 grows with
    // stretch, and the text runs from 25 to the page edge (259 wide), both tied to ELFIOBS by
    // visibleField.
    if (doc == DossierDoc::FichInf) {
        Element label =
            textElement(QStringLiteral("obsLabel"), QRectF(0, 5, 25, 0), QStringLiteral("Observations :"), headFont);
        label.stretch = true;
        label.visibleField = QStringLiteral("ELFIOBS");
        d.detail.add(label);
        Element text = fieldElement(QStringLiteral("ELFIOBS_text"), QRectF(25, 5, width - 25, 0),
                                    QStringLiteral("ELFIOBS"), cellFont);
        text.wordWrap = text.stretch = true;
        text.visibleField = QStringLiteral("ELFIOBS");
        d.detail.add(text);
    }
    if (doc == DossierDoc::FichPath) {
        // Under the first text that holds something, pushed down as far as it runs.
        double x = 0;
        for (const ListColumn &c : columns) {
            // A label and text pair is added under each of the five columns, each tagged with its
            // own OBS_ flag, and pathologies() sets at most one of these flags per row.
            if (c.field == QLatin1String("PATHDMAJ") || kPathTexts.contains(c.field)) {
                const QString flag = QStringLiteral("OBS_") + c.field;
                Element label = textElement(QStringLiteral("obsLabel"), QRectF(x, 5, 25, 0),
                                            QStringLiteral("Observations :"), headFont);
                label.stretch = true;
                label.visibleField = flag;
                label.shiftRelativeTo = c.field;
                d.detail.add(label);
                Element text = fieldElement(QStringLiteral("PATHOBSE"), QRectF(x + 25, 5, width - x - 25, 0),
                                            QStringLiteral("PATHOBSE"), cellFont);
                text.wordWrap = text.stretch = true;
                text.visibleField = flag;
                text.shiftRelativeTo = c.field;
                d.detail.add(text);
            }
            x += c.widthMm;
        }
    }
    // Set after the cells of height 5 were added.
    d.detail.heightMm = 5.5;
    // Only the two sheet kinds get a page number at the right of the footer.
    if (sheet) {
        d.pageFooter.heightMm = 6;
        d.pageFooter.add(systemElement(QStringLiteral("page"), QRectF(0, 1, width, 5), QStringLiteral("{page}"),
                                       cellFont, Qt::AlignRight | Qt::AlignVCenter));
    }
    return out;
}

} // namespace tlm::reports
