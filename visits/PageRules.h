#pragma once
// The rules of the accident, exemption and screening pages, without widgets
// nor database: the accident kinds and the "Bénin"/"Déclaré" boxes, the
// accident and exemption checks, the exemption form's answers, numbers with a
// decimal comma and the body-mass index, the screening items.

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace tlm::visits {

// ------------------------------------------------------------ accident

// What an accident type means for the page and the sheet. One table, by
// MOTID, for entry, loading, the box rules and the sheet.
enum class AccidentKind {
    None,
    NonSchool,
    School,
    Work
};
AccidentKind accidentKind(int motid);
// A selected kind that requires "Bénin" or "Déclaré".
inline bool needsNature(AccidentKind k)
{
    return k == AccidentKind::School || k == AccidentKind::Work;
}

// The two exclusive nature boxes and what a click on one of them gives.
struct NatureBoxes
{
    bool benin = false;
    bool declare = false;
    bool operator==(const NatureBoxes &) const = default;
};
struct NatureClick
{
    NatureBoxes boxes;       // after the click (the click undone when refused)
    QString refusal;         // shown in an error box when the click is undone
    bool showDates = false;  // the declaration group shows
    bool clearDates = false; // its four dates are cleared
};
// `kind` is the selected type's kind (None when no type is selected);
// `before` the boxes before the click; `benin` which box; `checked` its new
// state.
NatureClick natureClicked(AccidentKind kind, NatureBoxes before, bool benin, bool checked);

// What selecting a type does to the boxes and the circumstances.
struct TypeChoice
{
    NatureBoxes boxes;
    bool showCircumstances = false;
    bool clearCircumstances = false;
    bool clearDates = false; // "Déclaré" unticked: the declaration group goes
};
TypeChoice typeSelected(AccidentKind kind, NatureBoxes before);
// Unselecting the type: both boxes and circumstances cleared.
TypeChoice typeUnselected();

// The entries checked before the accident is written.
struct AccidentEntries
{
    bool dateBlank = false;
    QDate date; // invalid when not a date
    QString time;
    QDate initialCertificate, finalCertificate, presumedEnd, endOfCare; // invalid: blank
};
enum class AccidentField {
    None,
    Date,
    Time,
    FinalCertificate,
    EndOfCare,
    PresumedEnd
};
struct AccidentCheck
{
    bool ok = true;
    QString message;
    AccidentField focus = AccidentField::None;
};
AccidentCheck checkAccident(const AccidentEntries &e, const QDate &today);

// ------------------------------------------------------------ exemptions

struct ExemptionEntries
{
    QDate start, end; // invalid when blank or not a date
    int typesChosen = 0;
    bool authorChosen = false;
};
// Empty when the exemption may be recorded, else the refusal.
QString checkExemption(const ExemptionEntries &e);

// An exemption of the visit as the exemption form reads it.
struct ExemptionRow
{
    int dispi = 0;
    QDate start;
    QString author;
};
struct ExemptionForm
{
    bool atelier = false; // type 1 by the nurse on that start date
    bool eps = false;     // type 3 or 4 by the nurse on that start date
};
// The author code of the nurse.
inline constexpr const char *kNurseAuthor = "02";
ExemptionForm exemptionForm(const QList<ExemptionRow> &rows, const QDate &start);

// ------------------------------------------------------------ numbers

// Numbers written with a decimal comma, read and written here whatever the
// locale. Patterns of the pages: "#00.0" (weight), "0.00" (height), "00.00"
// (index): `intDigits` digits at least before the comma, `decimals` after,
// halves rounded away from zero.
QString formatDecimal(double value, int intDigits, int decimals);
// A number typed with a comma (a point is taken too); blanks around are
// ignored; nullopt when it is not a number. A blank text is nullopt too.
std::optional<double> parseDecimal(const QString &text);
// The digits and the comma of a weight field ("  45,5" gives "45,5").
QString weightDigits(const QString &text);

inline QString formatWeight(double v)
{
    return formatDecimal(v, 2, 1);
}
inline QString formatHeight(double v)
{
    return formatDecimal(v, 1, 2);
}

enum class MeasureField {
    None,
    Weight,
    Height
};
struct BodyMassIndex
{
    bool ok = false;
    QString message; // refusal when not ok
    MeasureField focus = MeasureField::None;
    double weight = 0, height = 0;
    QString label; // "I.M.C. = 18,94"
};
// The index from the two fields: weight digits and comma (nothing gives 0),
// height as a number (blank gives 0).
BodyMassIndex bodyMassIndex(const QString &weightField, const QString &heightField);
// Blank, or a number equal to zero.
bool isBlankOrZero(const QString &field);

// ------------------------------------------------------------ screening

struct ScreeningItem
{
    const char *label;
    const char *field; // column of F_DEPINF (and H_DEPINF)
    int avisid;        // the family notice of the item
};
// The eleven items in their order on the page.
const QList<ScreeningItem> &screeningItems();
// The item columns hold E (done), A (family notified) or N (not done).
inline constexpr char kItemCodes[3] = {'E', 'A', 'N'};

} // namespace tlm::visits
