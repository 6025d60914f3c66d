// The dBase reader on tables written at test time: every field type, deleted
// records, blank dates, the code page named by the language byte, and
// damaged files refused with a reason rather than read into wrong rows.

#include "fixtures/DbfWriter.h"
#include "platform/dbase/DbfTable.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tlm;
using tlm::testfixtures::DbfTableDesc;

class TestDbfTable : public QObject
{
    Q_OBJECT
private:
    // One temporary folder serves every test in the class, so each test gives its table a distinct
    // file name inside it to keep data rows from overwriting one another.
    QTemporaryDir m_dir;

    // Builds a three-record table with one field for each of the dBase type letters C, N, F, D, L
    // and M. Callers choose the file name and the language byte.
    DbfTableDesc pupils(const QString &name, int lang)
    {
        DbfTableDesc s;
        s.path = m_dir.filePath(name);
        s.lang = lang;
        s.fields = {"ELENOM:C:20", "ELENOET:N:5:0", "MOY:F:6:2", "ELEDSE:D:8", "BOURS:L:1", "OBS:M:10"};
        // The first record fills every field. The second will be marked deleted. The third leaves
        // the number, date and memo blank and stores "?" in the logical field.
        s.records = {{"HÉLÈNE", "123", "12.50", "20120305", "T", "0000000001"},
                     {"SUPPRIMÉ", "9", "", "", "F", ""},
                     {"FRANÇOIS", "4567", "", "", "?", ""}};
        // Index 1 marks the second record as deleted. After open the reader therefore reports two
        // records, and row 1 is the third record, FRANÇOIS.
        s.deleted = {1};
        return s;
    }

private slots:
    // Each row pairs a language byte with the code page the reader must report. A zero byte falls
    // back to CP850, the same as 0x02.
    void readsEveryTypeInItsCodePage_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("page");
        QTest::newRow("OEM 850 declared") << 0x02 << "CP850";
        QTest::newRow("ANSI declared") << 0x03 << "CP1252";
        QTest::newRow("no page: OEM 850") << 0x00 << "CP850";
    }
    void readsEveryTypeInItsCodePage()
    {
        QFETCH(int, lang);
        QFETCH(QString, page);
        const DbfTableDesc s = pupils(QStringLiteral("ele%1.dbf").arg(lang), lang);
        // writeDbf returns an empty string on success. Any error text fails the comparison and is
        // printed as the difference.
        QCOMPARE(testfixtures::writeDbf({s}), QString());
        dbase::DbfTable t;
        QVERIFY2(t.open(s.path), qPrintable(t.errorString()));
        QCOMPARE(t.codePage(), page);
        QCOMPARE(t.recordCount(), 2); // the deleted record is skipped
        // A lower-case field name finds ELENOM, so field lookup ignores case.
        QCOMPARE(t.text(0, "elenom"), QStringLiteral("HÉLÈNE"));
        QCOMPARE(t.text(1, "ELENOM"), QStringLiteral("FRANÇOIS"));
        QCOMPARE(t.text(0, "ELENOET"), QStringLiteral("123"));
        QCOMPARE(t.text(0, "MOY"), QStringLiteral("12.50"));
        // The stored 20120305 reads back as day/month/year text. Through value() it reads back as
        // a QDate.
        QCOMPARE(t.text(0, "ELEDSE"), QStringLiteral("05/03/2012"));
        QCOMPARE(t.value(0, t.fieldIndex("ELEDSE")), QVariant(QDate(2012, 3, 5)));
        // The blank date gives empty text and a null variant rather than an invalid date.
        QCOMPARE(t.text(1, "ELEDSE"), QString());
        QVERIFY(t.value(1, t.fieldIndex("ELEDSE")).isNull());
        QCOMPARE(t.text(0, "BOURS"), QStringLiteral("T"));
        // The "?" written to the logical field reads back as empty text.
        QCOMPARE(t.text(1, "BOURS"), QString());
        // The memo field reads as empty text, even though the record stores 0000000001 in it.
        QCOMPARE(t.text(0, "OBS"), QString());
        // An unknown field name gives empty text rather than failing. hasField is the way to tell
        // the two cases apart.
        QCOMPARE(t.text(0, "ZZINCONNU"), QString());
        QVERIFY(!t.hasField("ZZINCONNU"));
    }

    void cp437Text()
    {
        DbfTableDesc s;
        s.path = m_dir.filePath("us.dbf");
        s.lang = 0x01;
        s.fields = {"NOM:C:10"};
        // Accented text written under language byte 0x01 must read back unchanged.
        s.records = {{"Hélène"}};
        QCOMPARE(testfixtures::writeDbf({s}), QString());
        dbase::DbfTable t;
        QVERIFY(t.open(s.path));
        QCOMPARE(t.text(0, "NOM"), QStringLiteral("Hélène"));
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("reason");
        // The second column is the French wording the error message must contain for each kind of
        // damage.
        QTest::newRow("last record cut") << 5 << "fichier tronqué";
        QTest::newRow("header cut") << 100 << "en-tête incomplet";
    }
    void damagedFilesAreRefused()
    {
        QFETCH(int, cut);
        QFETCH(QString, reason);
        DbfTableDesc s = pupils(QStringLiteral("cut%1.dbf").arg(cut), 2);
        // The writer's truncate setting takes the row's cut value. The header row also shortens
        // the file further below.
        s.truncate = cut;
        QCOMPARE(testfixtures::writeDbf({s}), QString());
        if (cut == 100) { // keep only part of the descriptors
            QFile f(s.path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.resize(120);
        }
        dbase::DbfTable t;
        QVERIFY(!t.open(s.path));
        QVERIFY2(t.errorString().contains(reason), qPrintable(t.errorString()));
        // A refused file leaves no partial rows behind.
        QCOMPARE(t.recordCount(), 0);
    }

    // Both a missing file and 200 bytes of 'x' are refused. The second case must also leave an
    // error message.
    void missingAndForeignFiles()
    {
        dbase::DbfTable t;
        QVERIFY(!t.open(m_dir.filePath("absent.dbf")));
        QFile f(m_dir.filePath("text.dbf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(200, 'x'));
        f.close();
        QVERIFY(!t.open(f.fileName()));
        QVERIFY(!t.errorString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDbfTable)
#include "test_dbftable.moc"
