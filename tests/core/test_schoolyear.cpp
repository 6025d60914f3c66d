// The school year of a date and the change day read from the registry.

#include "core/SchoolYear.h"

#include <QtTest>

class TestSchoolYear : public QObject
{
    Q_OBJECT

private slots:
    // The year returned is the one in which the last change day on or before the date falls. A
    // date before the change day of its own calendar year belongs to the previous year.
    void schoolYearOf_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("year");
        QTest::newRow("day before") << QDate(2007, 8, 15) << "01/09" << 2006;
        QTest::newRow("on the day") << QDate(2007, 9, 1) << "01/09" << 2007;
        QTest::newRow("one-digit day and month") << QDate(2007, 9, 1) << "1/9" << 2007;
        // When the registry holds "Default", 31 August still counts as the previous year, so the
        // default change day comes later than 31 August.
        QTest::newRow("registry default") << QDate(2007, 8, 31) << "Default" << 2006;
        // In a common year a 29/02 change day acts no later than 28 February, so 28 February 2007
        // is already in 2007. In a leap year 28 February is the day before, so it still counts as
        // 2007.
        QTest::newRow("29/02 in a common year") << QDate(2007, 2, 28) << "29/02" << 2007;
        QTest::newRow("29/02 in a leap year, day before") << QDate(2008, 2, 28) << "29/02" << 2007;
    }
    void schoolYearOf()
    {
        QFETCH(QDate, today);
        QFETCH(QString, day);
        QFETCH(int, year);
        QCOMPARE(tlm::core::SchoolYearOf(today, day), year);
    }
    void validDayMonth()
    {
        QVERIFY(tlm::core::ValidDayMonth("29/02"));
        // Blanks around the text and one-digit parts are accepted. Days are checked against their
        // month, and "Default" is not a day.
        QVERIFY(tlm::core::ValidDayMonth(" 1/9 "));
        QVERIFY(!tlm::core::ValidDayMonth("31/04"));
        QVERIFY(!tlm::core::ValidDayMonth("Default"));
    }
};

QTEST_MAIN(TestSchoolYear)
#include "test_schoolyear.moc"
