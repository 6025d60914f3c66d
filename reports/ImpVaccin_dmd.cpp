/*
 * Builds the vaccination lists by division. prepare reads the present pupils of the establishment
 * for a division choice, then every act of the chosen vaccine in the period (for B.C.G., of the
 * tuberculin test too). It keeps each pupil's latest act per vaccine id and fills the last-act and
 * second-column fields on the pupil rows. nextDose derives the following dose from an act's nature
 * and date, and widenedPeriod with periodThreshold chooses how the period filter is written.
 * definition lays out one group per division under a two-level column header.
 */
#include "reports/ImpVaccin_dmd.h"

#include "core/ETelmora.h"
#include "platform/db/FbError.h"
#include "reports/ReportConventions.h"

#include <map>

namespace tlm::reports {

using namespace tlm::report;

namespace {

// VACCID whose acts fill the second column of the B.C.G. list.
constexpr int kTuberculinTest = 2;

int vaccineId(Vaccine v)
{
    switch (v) {
    case Vaccine::DTP:
        return 10;
    case Vaccine::HepatitisB:
        return 19;
    case Vaccine::BCG:
        return 1;
    }
    // Reached only for a value outside the three enumerators.
    return 0;
}

QString vaccineTitle(Vaccine v)
{
    switch (v) {
    case Vaccine::DTP:
        return QStringLiteral("Vaccination(s) - D.T.P.");
    case Vaccine::HepatitisB:
        return QStringLiteral("Vaccination(s) - Hépatite B");
    case Vaccine::BCG:
        return QStringLiteral("Vaccination(s) - B.C.G.");
    }
    return QString();
}

ReportDefinition definition(Vaccine v, const HeadingBlock &heading, const QString &typedStart, const QString &typedEnd)
{
    ReportDefinition d;
    d.name = vaccineTitle(v);
    const double width = 197;
    const FontSpec headFont{QStringLiteral("Arial"), 9, true};
    const FontSpec cellFont{QStringLiteral("Arial"), 9};
    addHeading(d.pageHeader, heading, width,
               {vaccineTitle(v),
                QStringLiteral("effectuées entre le : ") + typedStart + QStringLiteral(" et le : ") + typedEnd});

    // Each division on its own pages, numbered again from 1.
    Group g;
    // Pupil rows are ordered by DIVCOD first, so each division's pupils arrive together for this
    // group.
    g.keyField = QStringLiteral("DIVCOD");
    g.newPage = true;
    g.restartPageNumbers = true;
    g.reprintHeader = true;
    Band &h = g.header;
    h.add(textElement(QStringLiteral("division"), QRectF(0, 1, 30, 6), QStringLiteral("Division:"), headFont));
    h.add(fieldElement(QStringLiteral("DIVCOD"), QRectF(30, 1, 40, 6), QStringLiteral("DIVCOD"), headFont));
    // The header is a 9-mm division line followed by two 6-mm rows. The name heading spans both
    // rows, each 60-mm caption takes the first, and the four sub-headings take the second.
    const double top = 9, row = 6;
    const QList<ListColumn> columns = {{QStringLiteral("Nom - Prénoms"), QStringLiteral("NOMPRE"), 77},
                                       {QStringLiteral("Date"), QStringLiteral("DATE1"), 22, Qt::AlignCenter},
                                       {QStringLiteral("Nature"), QStringLiteral("NATURE1"), 38},
                                       {QStringLiteral("Date"), QStringLiteral("DATE2"), 22, Qt::AlignCenter},
                                       {QStringLiteral("Nature"), QStringLiteral("NATURE2"), 38}};
    // Adds a bordered, centred caption on the first heading row at x with width w.
    auto over = [&](const QString &tag, double x, double w, const QString &text) {
        Element e = textElement(tag, QRectF(x, top, w, row), text, headFont, Qt::AlignCenter);
        e.border = BorderAll;
        h.add(e);
    };
    // Twice a row high (12 mm), so its box lines up with a caption plus the sub-headings under it.
    Element name = textElement(QStringLiteral("col_NOMPRE"), QRectF(0, top, 77, 2 * row), columns[0].title, headFont,
                               Qt::AlignCenter);
    name.border = BorderAll;
    h.add(name);
    // The captions sit side by side: 77 + 60 = 137 and 137 + 60 = 197, the full width.
    over(QStringLiteral("derniere"), 77, 60, QStringLiteral("Dernière vaccination"));
    over(QStringLiteral("suivante"), 137, 60,
         v == Vaccine::BCG ? QStringLiteral("Dernier test tuberculinique") : QStringLiteral("Prochaine vaccination"));
    // The four sub-headings are laid out from x 0. The loop below then moves each col_ element
    // other than the name 77 mm right, so the first Date starts at 77 and the second at 77 + 22 +
    // 38 = 137, under their captions.
    addColumnHeadings(h, columns.mid(1), top + row, row, headFont);
    // The sub-columns start after the name.
    for (Element &e : h.elements)
        if (e.tag.startsWith(QLatin1String("col_")) && e.tag != QLatin1String("col_NOMPRE"))
            e.rectMm.translate(77, 0);
    // 9 + 12 = 21 mm.
    h.heightMm = top + 2 * row;
    d.groups.push_back(g);
    addColumnCells(d.detail, columns, 5, cellFont);
    d.pageFooter.heightMm = 6;
    d.pageFooter.add(systemElement(QStringLiteral("page"), QRectF(0, 1, width, 5),
                                   QStringLiteral("{page}/{grouppages}"), cellFont, Qt::AlignRight | Qt::AlignVCenter));
    return d;
}

} // namespace

NextDose nextDose(const QString &nature, const QDate &date)
{
    struct Step
    {
        const char *nature;
        int days;
        const char *label;
    };
    // The nature is matched after trimming, first match wins. For example, "I1" gives the date 30
    // days later labelled "Injection - Deuxième", and both "R1" and "R5" give the same 5-year
    // reminder.
    static const Step steps[] = {{"I1", 30, "Injection - Deuxième"}, {"I2", 30, "Injection - Troisième"},
                                 {"I3", 365, "Rappel - 1 an"},       {"R1", 1826, "Rappel - 5 ans"},
                                 {"R5", 1826, "Rappel - 5 ans"},     {"RD", 3652, "Rappel - 10 ans"}};
    // An invalid date gives an empty result before the nature is looked at.
    if (!date.isValid())
        return {};
    for (const Step &s : steps)
        if (nature.trimmed() == QLatin1String(s.nature))
            return {date.addDays(s.days), QString::fromUtf8(s.label)};
    return {};
}

bool widenedPeriod(const QDate &start, const QDate &end, const QDate &threshold)
{
    // For example, with a start after the threshold and an end on or before it, the result is true
    // and the query becomes VACCDAT > start or VACCDAT < end. Every other case keeps the strict
    // "between" form.
    return start > threshold && !(end > threshold);
}

QDate periodThreshold()
{
    return readDateField(QStringLiteral("01/01/50"));
}

PreparedList TdmdImpVaccin::prepare(Vaccine vaccine, const DivisionChoice &choice, const QDate &start, const QDate &end,
                                    const QString &typedStart, const QString &typedEnd)
{
    PreparedList out; // printed even without pupils
    HeadingBlock h;
    const int id = vaccineId(vaccine);
    // For D.T.P. and hepatitis B, second equals id, so the IN list names one vaccine twice.
    const int second = vaccine == Vaccine::BCG ? kTuberculinTest : id;
    // Both forms are strict, so acts dated exactly on the start or end date are left out.
    const QString period = widenedPeriod(start, end, periodThreshold())
                               ? QStringLiteral(" and (V.VACCDAT > :DateDeb or V.VACCDAT < :DateFin)")
                               : QStringLiteral(" and V.VACCDAT > :DateDeb and V.VACCDAT < :DateFin");
    try {
        out.rows = select(QStringLiteral("select E.DIVCOD, E.ELEID, E.ELENOM, E.ELEPRE from F_ELE E "
                                         "where E.UAARNE=:NoEtab and E.PRESENT <> 'N'") +
                              choice.condition(QStringLiteral("E.DIVCOD")) +
                              QStringLiteral(" order by E.DIVCOD nulls last, E.ELENOM, E.ELEPRE"),
                          {}, &choice);
        // Every act of the period for the establishment's pupils, in date
        // order: the last one of a pupil and vaccine is its latest act.
        const Rows acts = select(QStringLiteral("select V.ELEID, V.VACCID, V.VACCDAT, V.VACCNAT, N.TABLIL "
                                                "from F_VACCEL V join F_ELE E on E.ELEID=V.ELEID "
                                                "join F_TABNI N on N.TABCOD=V.VACCNAT and N.TABNAT='VA' "
                                                "where E.UAARNE=:NoEtab and V.VACCID in (:IDVaccin, :IDSecond)") +
                                     period + QStringLiteral(" order by V.VACCDAT"),
                                 {{QStringLiteral("IDVaccin"), id},
                                  {QStringLiteral("IDSecond"), second},
                                  {QStringLiteral("DateDeb"), start},
                                  {QStringLiteral("DateFin"), end}});
        // Acts come sorted by VACCDAT and each later one overwrites the entry, so the map ends
        // with the last-dated act per (pupil, vaccine id). The pointers point into acts, which
        // stays in scope until the pupil loop ends.
        std::map<std::pair<int, int>, const Record *> latest;
        for (const Record &a : acts)
            latest[{a.value(QStringLiteral("ELEID")).toInt(), a.value(QStringLiteral("VACCID")).toInt()}] = &a;
        auto find = [&](int eleid, int vaccid) -> const Record * {
            auto it = latest.find({eleid, vaccid});
            return it == latest.end() ? nullptr : it->second;
        };
        for (Record &r : out.rows) {
            const int eleid = r.value(QStringLiteral("ELEID")).toInt();
            r.set(QStringLiteral("NOMPRE"),
                  joinName(r.value(QStringLiteral("ELENOM")), r.value(QStringLiteral("ELEPRE"))));
            // A pupil with no act in the period keeps DATE1, NATURE1 and the next-dose fields
            // unset, and is still listed.
            if (const Record *a = find(eleid, id)) {
                const QDate when = dateOf(a->value(QStringLiteral("VACCDAT")));
                r.set(QStringLiteral("DATE1"), when);
                r.set(QStringLiteral("NATURE1"), a->value(QStringLiteral("TABLIL")));
                if (vaccine != Vaccine::BCG) {
                    const NextDose next = nextDose(a->value(QStringLiteral("VACCNAT")).toString(), when);
                    // A nature that calls for no next dose leaves DATE2 null and NATURE2 empty.
                    r.set(QStringLiteral("DATE2"), next.date.isValid() ? QVariant(next.date) : QVariant());
                    r.set(QStringLiteral("NATURE2"), next.label);
                }
            }
            // For B.C.G., the second column shows the latest tuberculin test instead of a next
            // dose, whether or not a B.C.G. act exists.
            if (vaccine == Vaccine::BCG) {
                if (const Record *t = find(eleid, kTuberculinTest)) {
                    r.set(QStringLiteral("DATE2"), dateOf(t->value(QStringLiteral("VACCDAT"))));
                    const QString nature = t->value(QStringLiteral("VACCNAT")).toString().trimmed();
                    // Only the natures "C+" and "C-" print their label; any other test shows its
                    // date with an empty nature.
                    if (nature == QLatin1String("C+") || nature == QLatin1String("C-"))
                        r.set(QStringLiteral("NATURE2"), t->value(QStringLiteral("TABLIL")));
                }
            }
        }
        h = heading();
    } catch (const db::FbError &) {
        throw ETelmora(QStringLiteral("Impossible d'établir la liste demandée"));
    }
    // Built after the try, so the layout exists even when no pupil matched.
    out.definition = definition(vaccine, h, typedStart, typedEnd);
    return out;
}

} // namespace tlm::reports
