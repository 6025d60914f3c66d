/*
 * Holds the page rules as plain functions over small structs, free of widgets and database. The
 * accident part maps a MOTID to a kind, then decides what a click on "Bénin" or "Déclaré", or a
 * type choice, does to the boxes and the declaration dates. The checks return the first refusal
 * found, with the field to focus. The number helpers read and write decimal commas regardless of
 * locale, and bodyMassIndex combines them. screeningItems is a fixed table built once on first
 * call.
 */
#include "visits/PageRules.h"

#include "visits/Passage_dmd.h"

#include <cmath>

namespace tlm::visits {

// ------------------------------------------------------------ accident

AccidentKind accidentKind(int motid)
{
    // MOTID 8 is tested first. Any value outside the listed ones, such as 0 or 9, gives None.
    if (motid == 8)
        return AccidentKind::NonSchool;
    if (motid >= 1 && motid <= 3)
        return AccidentKind::School;
    if ((motid >= 4 && motid <= 7) || motid == 32)
        return AccidentKind::Work;
    return AccidentKind::None;
}

NatureClick natureClicked(AccidentKind kind, NatureBoxes before, bool benin, bool checked)
{
    NatureClick r;
    r.boxes = before;
    // By default the declaration group follows the "Déclaré" box as it was before the click.
    r.showDates = before.declare;
    if (checked) {
        // A refused click returns the boxes unchanged, which undoes the tick on screen.
        if (kind == AccidentKind::NonSchool) {
            r.refusal = QStringLiteral("Un accident non scolaire ne peut être ni bénin ni déclaré");
            return r;
        }
        if (benin) {
            r.boxes = {true, false};
            r.showDates = false;
            r.clearDates = true;
        } else {
            r.boxes = {false, true};
            r.showDates = true;
        }
        return r;
    }
    // Unticking is refused when the kind needs a nature and the other box is off. For example,
    // School with {benin, not declare} and "Bénin" unticked gives a refusal.
    const bool other = benin ? before.declare : before.benin;
    if (needsNature(kind) && !other) {
        r.refusal = QStringLiteral("Le type d'accident sélectionné implique qu'il doit être bénin ou déclaré");
        return r;
    }
    if (benin) {
        r.boxes.benin = false;
    } else {
        // Unticking "Déclaré" hides the declaration group and clears its dates.
        r.boxes.declare = false;
        r.showDates = false;
        r.clearDates = true;
    }
    return r;
}

TypeChoice typeSelected(AccidentKind kind, NatureBoxes before)
{
    TypeChoice c;
    c.boxes = before;
    switch (kind) {
    case AccidentKind::NonSchool:
        c.boxes = {};
        c.clearCircumstances = true;
        c.clearDates = true;
        break;
    case AccidentKind::School:
    case AccidentKind::Work:
        // A School or Work type with neither box ticked gets "Bénin" by default; an existing
        // choice is kept.
        if (!before.benin && !before.declare)
            c.boxes.benin = true;
        c.showCircumstances = kind == AccidentKind::Work;
        break;
    case AccidentKind::None:
        break;
    }
    return c;
}

TypeChoice typeUnselected()
{
    TypeChoice c;
    c.clearCircumstances = true;
    c.clearDates = true;
    return c;
}

AccidentCheck checkAccident(const AccidentEntries &e, const QDate &today)
{
    const auto refuse = [](const QString &m, AccidentField f) { return AccidentCheck{false, m, f}; };
    // The checks run in display order, and the first failure returns together with its field. The
    // time is checked only once the date has passed.
    if (e.dateBlank)
        return refuse(QStringLiteral("Date accident obligatoire"), AccidentField::Date);
    if (!e.date.isValid())
        return refuse(QStringLiteral("Date accident incorrecte"), AccidentField::Date);
    if (e.date > today)
        return refuse(QStringLiteral("La date de l'accident doit être inférieure ou égale à la date du jour"),
                      AccidentField::Date);
    if (TdmdPassage::isBlankTime(e.time))
        return refuse(QStringLiteral("Heure accident obligatoire"), AccidentField::Time);
    if (!TdmdPassage::isValidTime(e.time))
        return refuse(QStringLiteral("Heure accident incorrecte"), AccidentField::Time);
    // The three later dates are compared only when an initial certificate date is set. Equal dates
    // pass, because the comparison is strictly "before".
    if (e.initialCertificate.isValid()) {
        const QDate &dci = e.initialCertificate;
        if (e.finalCertificate.isValid() && e.finalCertificate < dci)
            return refuse(
                QStringLiteral("La date du certificat final doit être postérieure à la date du certificat initial"),
                AccidentField::FinalCertificate);
        if (e.endOfCare.isValid() && e.endOfCare < dci)
            return refuse(
                QStringLiteral("La date de la fin des soins doit être postérieure à la date du certificat initial"),
                AccidentField::EndOfCare);
        if (e.presumedEnd.isValid() && e.presumedEnd < dci)
            return refuse(
                QStringLiteral("La date de la fin présumée des soins doit être postérieure à la date du certificat "
                               "initial"),
                AccidentField::PresumedEnd);
    }
    return {};
}

// ------------------------------------------------------------ exemptions

QString checkExemption(const ExemptionEntries &e)
{
    if (!e.start.isValid())
        return QStringLiteral("Date de début incorrecte");
    if (!e.end.isValid())
        return QStringLiteral("Date de fin incorrecte");
    if (e.end < e.start)
        return QStringLiteral("La date de fin doit être supérieure ou égale à la date de début");
    if (e.typesChosen == 0)
        return QStringLiteral("Indiquer au moins un type de dispense");
    if (!e.authorChosen)
        return QStringLiteral("Indiquer un auteur");
    return {};
}

ExemptionForm exemptionForm(const QList<ExemptionRow> &rows, const QDate &start)
{
    ExemptionForm f;
    for (const ExemptionRow &r : rows) {
        // A row counts only with the exact start date and the nurse's code after trimming.
        if (r.start != start || r.author.trimmed() != QLatin1String(kNurseAuthor))
            continue;
        if (r.dispi == 1)
            f.atelier = true;
        if (r.dispi == 3 || r.dispi == 4)
            f.eps = true;
    }
    return f;
}

// ------------------------------------------------------------ numbers

QString formatDecimal(double value, int intDigits, int decimals)
{
    // Example: 18.935 with (2, 2) gives scale 100 and scaled 1893.5, which rounds to 1894, so the
    // output is "18" + "," + "94". 5.25 with (2, 1) gives 53, so "05,3".
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const double scaled = std::abs(value) * double(scale);
    double whole = std::floor(scaled);
    // Halves go away from zero; the tolerance absorbs the binary error of
    // values typed in decimal (0,125 * 100 may land just under 12,5).
    if (scaled - whole >= 0.5 - 1e-9)
        whole += 1;
    const qint64 n = qint64(whole);
    QString out = QString::number(n / scale).rightJustified(intDigits, QLatin1Char('0'));
    if (decimals > 0)
        out += QLatin1Char(',') + QString::number(n % scale).rightJustified(decimals, QLatin1Char('0'));
    // The sign is added only when something nonzero remains, so -0.004 with (1, 2) gives "0,00",
    // not "-0,00".
    if (value < 0 && n != 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

std::optional<double> parseDecimal(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    // At most one leading sign is accepted; a second one falls through to the loop and is refused.
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        negative = t.at(i++) == QLatin1Char('-');
    double whole = 0, fraction = 0, weight = 1;
    bool digits = false, comma = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // Only ASCII digits count; other Unicode digits make the text invalid.
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
            const int d = c.unicode() - '0';
            if (comma) {
                weight /= 10;
                fraction += d * weight;
            } else {
                whole = whole * 10 + d;
            }
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && !comma) {
            comma = true;
        } else {
            return std::nullopt;
        }
    }
    // Text made only of a sign, or empty after trimming, has no digits and gives nullopt.
    if (!digits)
        return std::nullopt;
    const double v = whole + fraction;
    return negative ? -v : v;
}

QString weightDigits(const QString &text)
{
    QString out;
    for (QChar c : text)
        if ((c.isDigit() && c.unicode() < 128) || c == QLatin1Char(','))
            out += c;
    return out;
}

bool isBlankOrZero(const QString &field)
{
    const QString digits = weightDigits(field);
    // Letters are dropped first, so "abc", "" and "," are all blank; "0,0" parses to zero.
    if (digits.isEmpty() || digits == QLatin1String(","))
        return true;
    const auto v = parseDecimal(digits);
    return v && *v == 0;
}

BodyMassIndex bodyMassIndex(const QString &weightField, const QString &heightField)
{
    BodyMassIndex r;
    const QString w = weightDigits(weightField);
    // The weight keeps only its digits and commas, so stray letters are ignored; a lone "," gives
    // "Poids incorrect". The height is parsed as typed.
    if (!w.isEmpty()) {
        const auto v = parseDecimal(w);
        if (!v) {
            r.message = QStringLiteral("Poids incorrect");
            r.focus = MeasureField::Weight;
            return r;
        }
        r.weight = *v;
    }
    if (!heightField.trimmed().isEmpty()) {
        const auto v = parseDecimal(heightField);
        if (!v) {
            r.message = QStringLiteral("Taille incorrecte");
            r.focus = MeasureField::Height;
            return r;
        }
        r.height = *v;
    }
    if (r.height == 0) {
        r.message = QStringLiteral("Taille nulle");
        r.focus = MeasureField::Height;
        return r;
    }
    // Example: "45,5" and "1,55" give 45.5 / 2.4025, about 18.9386, labelled "I.M.C. = 18,94".
    const double index = r.weight / (r.height * r.height);
    // A height of 0,001 with a weight of 45 gives 45 000 000, which is at or above the limit and
    // therefore refused.
    if (!std::isfinite(index) || index >= 1e6) {
        r.message = QStringLiteral("Impossible de calculer l'IMC'");
        return r;
    }
    r.ok = true;
    r.label = QStringLiteral("I.M.C. = ") + formatDecimal(index, 2, 2);
    return r;
}

// ------------------------------------------------------------ screening

const QList<ScreeningItem> &screeningItems()
{
    // The static list is built once, on the first call, and every call returns the same list.
    static const QList<ScreeningItem> items{{"Audition", "DEPOUIE", 1},
                                            {"Vue", "DEPVUE", 2},
                                            {"Poids", "DEPPOIDS", 3},
                                            {"Taille", "DEPT", 4},
                                            {"Statique vertébrale", "DEPSQUEL", 5},
                                            {"Bucco-dentaire", "DEPDENT", 6},
                                            {"Vaccination", "DEPVACC", 7},
                                            {"Etat cutané", "DEPEC", 10},
                                            {"Comportement", "DEPCOMP", 12},
                                            {"Hygiène de vie", "DEPHYG", 13},
                                            {"Non codifié", "DEPNC", 0}};
    return items;
}

} // namespace tlm::visits
