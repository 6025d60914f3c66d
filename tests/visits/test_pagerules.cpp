// The rules of the accident, exemption and screening pages without any
// window: accident kinds, the nature boxes, the accident and exemption
// checks, the exemption form's answers, decimal-comma numbers and the index.

#include "visits/PageRules.h"

#include <QTest>

using namespace tlm::visits;

// Registers AccidentKind with the meta-type system so that QTest::addColumn and QFETCH can carry
// it in the natureBoxes table.
Q_DECLARE_METATYPE(AccidentKind)

class TestPageRules : public QObject
{
    Q_OBJECT
private slots:
    void accidentKinds()
    {
        // One table: 8 non-school, 1-3 school, 4-7 and 32 work, others none.
        const QList<std::pair<int, AccidentKind>> cases{
            {8, AccidentKind::NonSchool}, {1, AccidentKind::School}, {3, AccidentKind::School},
            {4, AccidentKind::Work},      {7, AccidentKind::Work},   {32, AccidentKind::Work},
            {9, AccidentKind::None},      {0, AccidentKind::None},   {33, AccidentKind::None}};
        // Each motif id goes into the failure text, so a mismatch names the entry that broke.
        for (const auto &[motid, kind] : cases)
            QVERIFY2(accidentKind(motid) == kind, qPrintable(QString::number(motid)));
    }

    // Each row gives the accident kind and the two boxes before the click (Bénin, Déclaré), then
    // which box is clicked and its new state. It then gives the expected boxes, whether the
    // declaration dates show, and the refusal text.
    void natureBoxes_data()
    {
        QTest::addColumn<AccidentKind>("kind");
        QTest::addColumn<bool>("benin0");
        QTest::addColumn<bool>("declare0");
        QTest::addColumn<bool>("clickBenin");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("benin");
        QTest::addColumn<bool>("declare");
        QTest::addColumn<bool>("dates");
        QTest::addColumn<QString>("refusal");
        const QString nonScolaire = QStringLiteral("Un accident non scolaire ne peut être ni bénin ni déclaré");
        const QString implique =
            QStringLiteral("Le type d'accident sélectionné implique qu'il doit être bénin ou déclaré");
        // On a non-school accident, whichever box is clicked, both end unticked, the dates stay
        // hidden and the non-school refusal is given.
        QTest::newRow("non-school, Bénin refused")
            << AccidentKind::NonSchool << false << false << true << true << false << false << false << nonScolaire;
        QTest::newRow("non-school, Déclaré refused")
            << AccidentKind::NonSchool << false << false << false << true << false << false << false << nonScolaire;
        // The two boxes exclude each other. Ticking Déclaré on a work accident clears Bénin and
        // shows the dates; ticking Bénin on a school one clears Déclaré and hides them.
        QTest::newRow("Déclaré clears Bénin, dates shown")
            << AccidentKind::Work << true << false << false << true << false << true << true << QString();
        QTest::newRow("Bénin clears Déclaré, dates hidden")
            << AccidentKind::School << false << true << true << true << true << false << false << QString();
        // On a school or work kind, the only ticked box cannot be unticked: it stays checked and
        // the refusal says one of the two is required. The work row below shows the same for
        // Bénin.
        QTest::newRow("school, Déclaré unticked alone: refused")
            << AccidentKind::School << false << true << false << false << false << true << true << implique;
        QTest::newRow("work, Bénin unticked alone: refused")
            << AccidentKind::Work << true << false << true << false << true << false << false << implique;
        // With no kind, the same unticking of Déclaré is accepted without a refusal.
        QTest::newRow("no type, Déclaré unticked")
            << AccidentKind::None << false << true << false << false << false << false << false << QString();
    }
    void natureBoxes()
    {
        QFETCH(AccidentKind, kind);
        QFETCH(bool, benin0);
        QFETCH(bool, declare0);
        QFETCH(bool, clickBenin);
        QFETCH(bool, checked);
        // natureClicked takes the kind, the boxes as they were, which box was clicked and its new
        // state. It returns the resulting boxes, the date visibility and any refusal.
        const NatureClick r = natureClicked(kind, {benin0, declare0}, clickBenin, checked);
        QFETCH(bool, benin);
        QCOMPARE(r.boxes.benin, benin);
        QFETCH(bool, declare);
        QFETCH(bool, dates);
        QFETCH(QString, refusal);
        QCOMPARE(r.boxes.declare, declare);
        QCOMPARE(r.showDates, dates);
        QCOMPARE(r.refusal, refusal);
    }

    // typeSelected maps the chosen kind and the current boxes to new boxes, and says which of the
    // circumstance and date groups to show or clear.
    void typeChoice()
    {
        // An empty accident given a work type: "Bénin" ticked, circumstances shown.
        TypeChoice c = typeSelected(AccidentKind::Work, {});
        QCOMPARE(c.boxes, (NatureBoxes{true, false}));
        QVERIFY(c.showCircumstances);
        // A declared accident keeps its box on a school type; circumstances hidden.
        c = typeSelected(AccidentKind::School, {false, true});
        QCOMPARE(c.boxes, (NatureBoxes{false, true}));
        QVERIFY(!c.showCircumstances);
        // Non-school: both boxes and circumstances cleared.
        c = typeSelected(AccidentKind::NonSchool, {true, false});
        QCOMPARE(c.boxes, NatureBoxes{});
        QVERIFY(c.clearCircumstances && c.clearDates);
    }

    void accidentChecks()
    {
        // The reference day is passed to checkAccident, so these checks do not depend on the
        // clock.
        const QDate today(2025, 3, 10);
        // Starts from entries that pass: an accident today at 10:05 with an initial certificate on
        // 1 March. Each case then changes one field through change before the check runs.
        const auto check = [&](auto change) {
            AccidentEntries e;
            e.date = today;
            e.time = QStringLiteral("10:05");
            e.initialCertificate = QDate(2025, 3, 1);
            change(e);
            return checkAccident(e, today);
        };
        // A final certificate on the same day as the initial one passes, so only an earlier day is
        // refused, as the refusal list shows.
        QVERIFY(check([](AccidentEntries &e) { e.finalCertificate = e.initialCertificate; }).ok);
        // Each pair changes one entry and names the exact message expected, so the wording is
        // checked too. The blank time is given as the mask's "  :  " text rather than an empty
        // string, and 25:10 has an hour out of range.
        const QList<std::pair<std::function<void(AccidentEntries &)>, QString>> refusals{
            {[](AccidentEntries &e) { e.dateBlank = true, e.date = {}; }, QStringLiteral("Date accident obligatoire")},
            {[&](AccidentEntries &e) { e.date = today.addDays(1); },
             QStringLiteral("La date de l'accident doit être inférieure ou égale à la date du jour")},
            {[](AccidentEntries &e) { e.time = QStringLiteral("  :  "); },
             QStringLiteral("Heure accident obligatoire")},
            {[](AccidentEntries &e) { e.time = QStringLiteral("25:10"); }, QStringLiteral("Heure accident incorrecte")},
            {[](AccidentEntries &e) { e.finalCertificate = e.initialCertificate.addDays(-1); },
             QStringLiteral("La date du certificat final doit être postérieure à la date du certificat initial")},
            {[](AccidentEntries &e) { e.endOfCare = e.initialCertificate.addDays(-1); },
             QStringLiteral("La date de la fin des soins doit être postérieure à la date du certificat initial")},
            {[](AccidentEntries &e) { e.presumedEnd = e.initialCertificate.addDays(-1); },
             QStringLiteral("La date de la fin présumée des soins doit être postérieure à la date du certificat "
                            "initial")},
        };
        // Every refusal starts from fresh passing entries, so one change never hides another.
        for (const auto &[change, message] : refusals) {
            const AccidentCheck c = check(change);
            QVERIFY(!c.ok);
            QCOMPARE(c.message, message);
        }
    }

    void exemptionChecksAndForm()
    {
        const QDate d(2025, 3, 10);
        // The four cases break one rule at a time: an end a day before the start, a type count of
        // 0, and no author. The last case passes and returns an empty string.
        QCOMPARE(checkExemption({d, d.addDays(-1), 1, true}),
                 QStringLiteral("La date de fin doit être supérieure ou égale à la date de début"));
        QCOMPARE(checkExemption({d, d, 0, true}), QStringLiteral("Indiquer au moins un type de dispense"));
        QCOMPARE(checkExemption({d, d, 2, false}), QStringLiteral("Indiquer un auteur"));
        QCOMPARE(checkExemption({d, d, 2, true}), QString());

        // Nurse's atelier on that day; E.P.S. by a doctor or another day does not count.
        const QList<ExemptionRow> rows{{1, d, QStringLiteral("02")},
                                       {4, d, QStringLiteral("01")},
                                       {3, d.addDays(1), QStringLiteral("02")},
                                       {2, d, QStringLiteral("02")}};
        // On 10 March the type 1 row by "02" ticks atelier. The type 4 row by "01" leaves eps off,
        // and so does the type 2 row.
        ExemptionForm f = exemptionForm(rows, d);
        QVERIFY(f.atelier && !f.eps);
        // On 11 March only the type 3 row falls on the day, so eps is ticked and atelier is not.
        f = exemptionForm(rows, d.addDays(1));
        QVERIFY(!f.atelier && f.eps);
        // A type 2 row alone, by the same author on the same day, ticks neither box.
        f = exemptionForm({{2, d, QStringLiteral("02")}}, d);
        QVERIFY(!f.atelier && !f.eps);
    }

    void decimalComma()
    {
        // 0.125 with two decimals rounds half away from zero to 0,13, and the sign is kept for
        // -0.125 below.
        QCOMPARE(formatDecimal(0.125, 1, 2), QStringLiteral("0,13")); // "0.00"
        // Five with two integer digits pads to 05,0, so the integer digit count is a minimum
        // width.
        QCOMPARE(formatDecimal(5, 2, 1), QStringLiteral("05,0"));     // "#00.0"
        QCOMPARE(formatDecimal(45.55, 2, 1), QStringLiteral("45,6")); // a half away from zero
        // 123.4 keeps all three integer digits even though two were asked for, so the count does
        // not cap the width.
        QCOMPARE(formatDecimal(123.4, 2, 1), QStringLiteral("123,4"));
        QCOMPARE(formatDecimal(-0.125, 1, 2), QStringLiteral("-0,13"));
        // 1.005 is held in binary just below 1.005, yet it formats as 1,01.
        QCOMPARE(formatDecimal(1.005, 1, 2), QStringLiteral("1,01"));
        // A leading space is accepted and the comma is the decimal separator. A plain integer also
        // parses, while a second comma, an empty string or a trailing letter give no value.
        QCOMPARE(parseDecimal(QStringLiteral(" 1,55")), std::optional<double>(1.55));
        QCOMPARE(parseDecimal(QStringLiteral("45")), std::optional<double>(45));
        QVERIFY(!parseDecimal(QStringLiteral("1,5,5")));
        QVERIFY(!parseDecimal(QStringLiteral("")));
        QVERIFY(!parseDecimal(QStringLiteral("1a")));
        // Only the number part of " 45,5 kg" is kept: the leading space and the unit are dropped.
        QCOMPARE(weightDigits(QStringLiteral(" 45,5 kg")), QStringLiteral("45,5"));
    }

    void bodyMassIndexCases()
    {
        // 45.5 / (1.55 × 1.55) = 45.5 / 2.4025 ≈ 18.9386, shown with two decimals and a comma.
        QCOMPARE(bodyMassIndex(QStringLiteral("45,5"), QStringLiteral("1,55")).label, QStringLiteral("I.M.C. = 18,94"));
        // Each refusal carries a message and the field to focus. A height of 0,00 and an empty
        // height both give "Taille nulle", while text that does not parse gives the "incorrect"
        // message for its own field.
        const QList<std::tuple<QString, QString, QString, MeasureField>> refusals{
            {QStringLiteral("45,5"), QStringLiteral("0,00"), QStringLiteral("Taille nulle"), MeasureField::Height},
            {QStringLiteral("45,5"), QString(), QStringLiteral("Taille nulle"), MeasureField::Height},
            {QStringLiteral("4,5,5"), QStringLiteral("1,55"), QStringLiteral("Poids incorrect"), MeasureField::Weight},
            {QStringLiteral("45,5"), QStringLiteral("1.5x"), QStringLiteral("Taille incorrecte"), MeasureField::Height},
        };
        for (const auto &[w, h, message, field] : refusals) {
            const BodyMassIndex b = bodyMassIndex(w, h);
            QVERIFY(!b.ok);
            QCOMPARE(b.message, message);
            QVERIFY(b.focus == field);
        }
        // An empty weight gives an index of zero, not a refusal.
        QCOMPARE(bodyMassIndex(QString(), QStringLiteral("1,55")).label, QStringLiteral("I.M.C. = 00,00"));
    }
};

// The GUI-less main runs under QCoreApplication; these rules are plain functions and need no
// widgets.
QTEST_GUILESS_MAIN(TestPageRules)
#include "test_pagerules.moc"
