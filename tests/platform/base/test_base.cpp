// The Windows-1252 codec, the reading of text files and the suite's clock.
#include "platform/base/Clock.h"
#include "platform/base/TextFile.h"
#include "platform/base/Win1252.h"

#include <QProcess>
#include <QtTest>

#include <cstring>

using namespace tlm::base;

class TestBase : public QObject
{
    Q_OBJECT
private slots:
    void codecRoundTrips();
    void decodeText_data();
    void decodeText();
    void encodingKept_data();
    void encodingKept();
    void clockFromEnvironment_data();
    void clockFromEnvironment();
    void clockPinnedAndReset();
};

// Encodes a string whose characters each have a one-byte Windows-1252 form. It then decodes every
// byte value and encodes the result again, so the codec must map bytes to characters one to one,
// including the unassigned positions.
void TestBase::codecRoundTrips()
{
    const QString text = QString::fromUtf8("Élève – “été” € œ Ÿ ½");
    const QByteArray bytes = win1252::encode(text);
    // Equal sizes mean no character was expanded or dropped: the curly quotes, the euro sign, œ, Ÿ
    // and ½ each take exactly one byte.
    QCOMPARE(bytes.size(), text.size());
    // É is character 0, so byte 0 is its code; the en dash is character 6 after "Élève" and a
    // space.
    QCOMPARE(uchar(bytes.at(0)), uchar(0xC9));
    QCOMPARE(uchar(bytes.at(6)), uchar(0x96)); // en dash
    QCOMPARE(win1252::decode(bytes), text);
    QByteArray all;
    // Bytes 0 to 255 in order, so decoded.at(i) is the character for byte i.
    for (int i = 0; i < 256; ++i)
        all += char(i);
    const QString decoded = win1252::decode(all);
    QCOMPARE(decoded.size(), 256);
    // Encoding the decoded text must give back all 256 bytes, so the unassigned ones also survive
    // through their own control characters.
    QCOMPARE(win1252::encode(decoded), all);
    QCOMPARE(decoded.at(0x80), QChar(0x20AC));
    QCOMPARE(decoded.at(0x81), QChar(0x0081)); // unassigned: its own C1 control
    QCOMPARE(decoded.at(0x9F), QChar(0x0178));
    // No WIN1252 form: '?', one per character (a surrogate pair is one).
    QCOMPARE(win1252::encode(QString::fromUtf8("aΩ😀b")), QByteArray("a??b"));
}

// Each row gives raw file bytes, the text expected and the encoding decodeText must report. Pure
// ASCII and empty input are reported as Windows-1252, so in these rows plain UTF-8 is reported
// only when the bytes hold multi-byte sequences.
void TestBase::decodeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    const QString general = QString::fromUtf8("[Général]\r\nNom=Élève €");
    const int ansi = int(TextEncoding::Windows1252);
    QTest::newRow("utf-8 with mark") << "\xEF\xBB\xBF" + general.toUtf8() << general << int(TextEncoding::Utf8WithBom);
    QTest::newRow("utf-8 without mark") << general.toUtf8() << general << int(TextEncoding::Utf8);
    QTest::newRow("windows-1252") << win1252::encode(general) << general << ansi;
    QTest::newRow("ascii") << QByteArray("[General]\r\n") << QString("[General]\r\n") << ansi;
    // Only the three-byte mark: the text is empty, but the reported encoding still records the
    // mark.
    QTest::newRow("mark alone") << QByteArray("\xEF\xBB\xBF") << QString() << int(TextEncoding::Utf8WithBom);
    QTest::newRow("empty") << QByteArray() << QString() << ansi;
    // "Ã©" is valid in both: a file that reads as UTF-8 is taken as UTF-8.
    QTest::newRow("valid utf-8 wins") << QByteArray("\xC3\xA9") << QString::fromUtf8("é") << int(TextEncoding::Utf8);
    // A truncated sequence is not UTF-8: every byte is a Windows character.
    QTest::newRow("broken utf-8") << QByteArray("caf\xC3") << QString::fromUtf8("cafÃ") << ansi;
    // 0x93 and 0x94 are continuation bytes with no lead byte, so they are not UTF-8 and decode as
    // Windows curly quotes.
    QTest::newRow("windows quotes") << QByteArray("\x93oui\x94") << QString::fromUtf8("“oui”") << ansi;
}

void TestBase::decodeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    // found starts as Utf8, so a decodeText that never wrote it would still fail every row that
    // expects another encoding.
    TextEncoding found = TextEncoding::Utf8;
    QCOMPARE(tlm::base::decodeText(bytes, &found), text);
    QCOMPARE(int(found), encoding);
}

void TestBase::encodingKept_data()
{
    QTest::addColumn<int>("encoding");
    QTest::newRow("windows-1252") << int(TextEncoding::Windows1252);
    QTest::newRow("utf-8") << int(TextEncoding::Utf8);
    QTest::newRow("utf-8 with mark") << int(TextEncoding::Utf8WithBom);
}

// Encodes one text in each encoding and checks that decodeText returns both the text and the
// encoding it was written in. Every character of the text, including the dash and guillemets, has
// a Windows-1252 form, so no '?' is substituted.
void TestBase::encodingKept()
{
    QFETCH(int, encoding);
    const QString text = QString::fromUtf8("Collège Saint-Exupéry — « été »");
    const QByteArray bytes = encodeText(text, TextEncoding(encoding));
    // Left uninitialised: the comparison below depends on decodeText writing it.
    TextEncoding found;
    QCOMPARE(tlm::base::decodeText(bytes, &found), text);
    QCOMPARE(int(found), encoding);
}

// A child run of this program prints the clock it started with.
void TestBase::clockFromEnvironment_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("printed");
    QTest::newRow("date and time") << "2024-08-31T10:20:00"
                                   << "2024-08-31T10:20:00 fixed";
    QTest::newRow("date alone") << "2024-09-02"
                                << "2024-09-02T00:00:00 fixed";
    QTest::newRow("not a date") << "demain"
                                << "system";
}

// Runs this executable again with --print-clock and TELMORA_NOW set to the row's value. main then
// prints either the ISO date-time followed by "fixed", or "system". A date alone comes back at
// midnight, and text that is not a date leaves the system clock in use.
void TestBase::clockFromEnvironment()
{
    QFETCH(QString, value);
    QFETCH(QString, printed);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // insert replaces any value inherited from the system environment.
    env.insert("TELMORA_NOW", value);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--print-clock"});
    // The 30-second limit turns a hung child into a failure instead of a blocked run.
    QVERIFY(child.waitForFinished(30000));
    // A non-zero exit means reset did not return to the time the child started with (see main).
    QCOMPARE(child.exitCode(), 0);
    // trimmed drops the line end written by fputs.
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), printed);
}

// setFixed makes now() return exactly the pinned time, which is also seen through the ui alias.
// reset returns to the system clock, accepted within 5 seconds of the current time.
void TestBase::clockPinnedAndReset()
{
    QVERIFY(!Clock::isFixed()); // the tests run without TELMORA_NOW
    const QDateTime pinned(QDate(2025, 3, 4), QTime(9, 0));
    Clock::setFixed(pinned);
    QCOMPARE(Clock::now(), pinned);
    QCOMPARE(tlm::ui::Clock::today(), QDate(2025, 3, 4)); // the name the windows use
    Clock::reset();
    QVERIFY(!Clock::isFixed());
    QVERIFY(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())) < 5);
}

int main(int argc, char **argv)
{
    // Handled before QCoreApplication exists, so the clock is read in a bare process.
    if (argc == 2 && std::strcmp(argv[1], "--print-clock") == 0) {
        // The clock is read before anything else, as a program started from outside would.
        const QByteArray line = Clock::now().toString(Qt::ISODate).toUtf8() + " ";
        const bool fixed = Clock::isFixed();
        fputs(fixed ? (line + "fixed\n").constData() : "system\n", stdout);
        // Pins an unrelated time and resets, so the return line can check that reset goes back to
        // the environment's time rather than to the system clock.
        Clock::setFixed(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        Clock::reset();
        // Exits with 1 only if a clock fixed from the environment shows a different time after the
        // setFixed/reset pair. A system clock exits with 0.
        return fixed && Clock::now().toString(Qt::ISODate).toUtf8() + " " != line ? 1 : 0;
    }
    // Without the flag this is a normal test run.
    QCoreApplication app(argc, argv);
    TestBase test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_base.moc"
