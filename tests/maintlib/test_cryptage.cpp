// Establishment codes and the passwords derived from them.
#include "platform/base/Settings.h"
#include "maintlib/UCryptage.h"

#include <QProcess>
#include <QtTest>

using namespace maint;

class TestCryptage : public QObject
{
    Q_OBJECT
private slots:
    void checkLetter();
    void etabCodes_data();
    void etabCodes();
    void derivation();
    void sameInAnotherProgram();
};

// CheckLetter maps a number onto 23 letters, A to Z without I, O and Q, and wraps round, so 23
// gives A again and only the remainder modulo 23 matters.
void TestCryptage::checkLetter()
{
    QCOMPARE(CheckLetter(0), QChar('A'));
    QCOMPARE(CheckLetter(8), QChar('J'));  // I is skipped
    QCOMPARE(CheckLetter(13), QChar('P')); // O is skipped
    QCOMPARE(CheckLetter(14), QChar('R')); // Q is skipped
    QCOMPARE(CheckLetter(22), QChar('Z'));
    QCOMPARE(CheckLetter(23), QChar('A'));
    QCOMPARE(CheckLetter(9999999), QChar('P')); // 9999999 = 23 * 434782 + 13
}

// Each row pairs a candidate code with whether IsEtabCode must accept it: seven digits, then the
// upper-case check letter of those digits. "0000000A" passes because CheckLetter(0) is A, and
// "9999999W" fails because the letter for 9999999 is P.
void TestCryptage::etabCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("valid");
    QTest::newRow("zeros") << "0000000A" << true;
    QTest::newRow("nines") << "9999999P" << true;
    QTest::newRow("real form") << "0750001" + QString(CheckLetter(750001)) << true;
    QTest::newRow("wrong letter") << "9999999W" << false;
    QTest::newRow("lower-case letter") << "0000000a" << false;
    QTest::newRow("7 characters") << "0000000" << false;
    QTest::newRow("9 characters") << "0000000AA" << false;
    QTest::newRow("letter among the digits") << "00A0000A" << false;
    QTest::newRow("blank") << "" << false;
}

// Validation and derivation are checked together. An invalid code must derive an empty password,
// and a valid one exactly 8 characters, each taken from the configured password alphabet.
void TestCryptage::etabCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, valid);
    QCOMPARE(IsEtabCode(code), valid);
    const QString password = DerivePassword(code);
    if (!valid) {
        QVERIFY(password.isEmpty());
        return;
    }
    QCOMPARE(password.size(), 8);
    for (const QChar c : password)
        QVERIFY(tlm::settings::PasswordAlphabet().contains(c));
}

void TestCryptage::derivation()
{
    // Key of "0750001?" : check letters of 75000 (075000), 7500 (07500), 750 (0750).
    const QString code = "0750001" + QString(CheckLetter(750001));
    // Going by the modulo-23 rule that checkLetter pins down, 75000, 7500 and 750 leave 20, 2 and
    // 14, so the key is "XCR"; 750001 leaves 17, so the code is "0750001U".
    const QString key = QString(CheckLetter(75000)) + CheckLetter(7500) + CheckLetter(750);
    const QString alphabet = QString::fromLatin1(tlm::settings::kDefaultPasswordAlphabet);
    // The modulus 15 used below reaches every character only if the default alphabet has exactly
    // that length.
    QCOMPARE(alphabet.size(), 15);
    QString expected;
    // Each of the 8 code characters is XORed with the key letter at i % 3, and the result modulo
    // 15 picks the character. For i = 0, '0' (48) XOR 'X' (88) is 104, and 104 % 15 = 14, so the
    // last alphabet character is picked.
    for (int i = 0; i < 8; ++i)
        expected += alphabet.at((code.at(i).unicode() ^ key.at(i % 3).unicode()) % 15);
    QCOMPARE(DerivePassword(code), expected);
    // Different codes give different passwords.
    QVERIFY(DerivePassword("0000000A") != DerivePassword("9999999P"));
}

void TestCryptage::sameInAnotherProgram()
{
    // "bad" is invalid, so the other program must print an empty line for it, as DerivePassword
    // returns an empty string.
    const QStringList codes = {"0000000A", "9999999P", "0750001" + QString(CheckLetter(750001)), "bad"};
    QProcess other;
    // The helper executable is looked for beside the test binary and gets the codes as arguments.
    // It must print one line per code, in the same order.
    other.start(QCoreApplication::applicationDirPath() + "/maintlib_derive", codes);
    QVERIFY(other.waitForFinished(30000));
    QCOMPARE(other.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(other.readAllStandardOutput()).split('\n');
    // lines.value(i) yields an empty string past the end, so a missing final line still matches
    // the empty password of "bad".
    for (int i = 0; i < codes.size(); ++i)
        QCOMPARE(lines.value(i), DerivePassword(codes.at(i)));
}

QTEST_MAIN(TestCryptage)
#include "test_cryptage.moc"
