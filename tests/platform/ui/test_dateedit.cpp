/*
 * Tests the two-digit-year reading and the masked date field. parseShortDate maps a two-digit year
 * into a hundred-year window around a given current year. MaskedDateEdit takes that year from
 * Clock, which the tests pin with setFixed; cleanup resets it so that no fixed time leaks into the
 * next test function. A click also puts the caret at the first digit, so typing replaces the date
 * from its start.
 */
#include "platform/base/Clock.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TwoDigitYear.h"

#include <QApplication>
#include <QTest>

using namespace tlm::ui;

class TestDateEdit : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, including failed ones, so each test starts from the real
    // clock.
    void cleanup() { Clock::reset(); }

    void twoDigitYearWindow_data()
    {
        QTest::addColumn<int>("currentYear");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        // [current - 70, current + 29]
        QTest::newRow("2025: 50 ahead") << 2025 << "01/01/50" << QDate(2050, 1, 1);
        // With 2025 the window is 1955 to 2054, so 55 cannot be 2055 and falls back to 1955.
        QTest::newRow("2025: 55 back") << 2025 << "01/01/55" << QDate(1955, 1, 1);
        // Upper edge of the window: 2025 + 29 = 2054, which is still read as ahead.
        QTest::newRow("2025: 54 last ahead") << 2025 << "31/12/54" << QDate(2054, 12, 31);
        QTest::newRow("2025: 12") << 2025 << "01/01/12" << QDate(2012, 1, 1);
        QTest::newRow("2025: 30") << 2025 << "01/01/30" << QDate(2030, 1, 1);
        QTest::newRow("2020: 50 back") << 2020 << "01/01/50" << QDate(1950, 1, 1);
        QTest::newRow("2020: 49 ahead") << 2020 << "01/01/49" << QDate(2049, 1, 1);
        // With 2070 the window is 2000 to 2099, so 00 is 2000; 29 February is valid because 2000
        // is a leap year.
        QTest::newRow("2070: 00 in the century") << 2070 << "29/02/00" << QDate(2000, 2, 29);
        // With 2075 the window starts at 2005, so 00 moves to 2100; 1 March is used because 2100
        // is not a leap year.
        QTest::newRow("2075: 00 next century") << 2075 << "01/03/00" << QDate(2100, 3, 1);
        QTest::newRow("four digits kept") << 2025 << "01/01/1940" << QDate(1940, 1, 1);
        QTest::newRow("blanks around parts") << 2025 << " 1/ 2/24" << QDate(2024, 2, 1);
        // Each refused text expects a null QDate, which is what an unreadable or impossible date
        // compares equal to.
        QTest::newRow("31 February") << 2025 << "31/02/24" << QDate();
        QTest::newRow("month 13") << 2025 << "12/13/24" << QDate();
        QTest::newRow("29/02 not leap") << 2025 << "29/02/23" << QDate();
        QTest::newRow("day missing") << 2025 << "  /02/24" << QDate();
        QTest::newRow("year missing") << 2025 << "01/02/  " << QDate();
        QTest::newRow("letters") << 2025 << "0a/02/24" << QDate();
    }
    void twoDigitYearWindow()
    {
        QFETCH(int, currentYear);
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        // The current year is passed in, so this data-driven test never touches Clock.
        QCOMPARE(parseShortDate(text, currentYear), expected);
    }

    void typedDatesFollowTheClock()
    {
        Clock::setFixed(QDateTime(QDate(2025, 6, 15), QTime(9, 0)));
        MaskedDateEdit edit;
        QVERIFY(edit.isBlank());
        QCOMPARE(edit.displayText(), QStringLiteral("  /  /  "));
        QVERIFY(!edit.date().isValid());

        // Only digits are typed; the mask supplies the slashes.
        QTest::keyClicks(&edit, "010150");
        QCOMPARE(edit.displayText(), QStringLiteral("01/01/50"));
        QCOMPARE(edit.date(), QDate(2050, 1, 1));
        edit.clear();
        QTest::keyClicks(&edit, "010155");
        QCOMPARE(edit.date(), QDate(1955, 1, 1));

        Clock::setFixed(QDateTime(QDate(2020, 1, 1), QTime(9, 0)));
        QCOMPARE(edit.date(), QDate(1955, 1, 1));
        // setText reads the text again under the 2020 window (1950 to 2049), so 50 becomes 1950
        // where it was 2050 under 2025.
        edit.setText("01/01/50");
        QCOMPARE(edit.date(), QDate(1950, 1, 1));

        // Invalid stays invalid; partly typed is neither blank nor valid.
        edit.clear();
        // An impossible day stays in the display as typed, but isValidDate refuses it.
        QTest::keyClicks(&edit, "310224");
        QVERIFY(!edit.isBlank());
        QVERIFY(!edit.isValidDate());
        QCOMPARE(edit.displayText(), QStringLiteral("31/02/24"));
        edit.clear();
        // With four of six digits typed, the field is neither blank nor a valid date.
        QTest::keyClicks(&edit, "0102");
        QVERIFY(!edit.isBlank());
        QVERIFY(!edit.isValidDate());
        edit.clear();
        QVERIFY(edit.isBlank());
    }

    void setDateShowsShortYearAndKeepsTheDate()
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        MaskedDateEdit edit;
        // The full date is kept even though 50 read back under 2026 would give 2050.
        edit.setDate(QDate(1950, 7, 14)); // outside the window of 2026
        QCOMPARE(edit.displayText(), QStringLiteral("14/07/50"));
        QCOMPARE(edit.date(), QDate(1950, 7, 14));
        // Once retyped, the text is read with the window.
        edit.selectAll();
        // Under 2026 the window is 1956 to 2055, so the retyped 50 becomes 2050.
        QTest::keyClicks(&edit, "140750");
        QCOMPARE(edit.date(), QDate(2050, 7, 14));
        edit.setDate(QDate());
        QVERIFY(edit.isBlank());
    }

    void clickPutsCaretAtStart()
    {
        QWidget window;
        auto *other = new QLineEdit(&window);
        auto *edit = new MaskedDateEdit(&window);
        edit->move(0, 40);
        edit->resize(120, 24);
        edit->setDate(QDate(2024, 5, 6));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        other->setFocus();
        // The caret is placed inside the text first, so the click has to move it back to 0.
        edit->setCursorPosition(6);
        // The click lands near the right end while another widget has focus: focus moves in and
        // the caret still goes to 0.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 5, edit->height() / 2));
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->cursorPosition(), 0);
        // A second click, the field already focused.
        edit->setCursorPosition(5);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 5, edit->height() / 2));
        QCOMPARE(edit->cursorPosition(), 0);
        // Typing from there replaces the date from its first digit.
        QTest::keyClicks(edit, "07");
        QCOMPARE(edit->displayText(), QStringLiteral("07/05/24"));
    }
};

QTEST_MAIN(TestDateEdit)
#include "test_dateedit.moc"
