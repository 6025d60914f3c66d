/*
 * Checks the password codec in two layers: the raw PBKDF2-HMAC-SHA256 output against fixed key
 * vectors, and the stored string that hash builds and that isHash and verify parse. The stored
 * string is a scheme name, an iteration count, a base64 salt and a base64 key, joined by '$'. Some
 * stored strings come from hash, which draws a new salt on each call. Others are written by hand,
 * so parsing is tested apart from salting.
 */
#include "core/PasswordCodec.h"

#include <QtTest>

class TestPasswordCodec : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs an iteration count with the expected 32-byte key written as lowercase hex,
    // which is why knownVectors compares against toHex().
    void knownVectors_data()
    {
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("1") << 1 << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
        QTest::newRow("4096") << 4096 << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    }
    void knownVectors()
    {
        QFETCH(int, iterations);
        QFETCH(QByteArray, expected);
        // The password, salt and output length stay the same in every row, so only the round count
        // changes the key.
        QCOMPARE(PasswordCodec::pbkdf2Sha256("password", "salt", iterations, 32).toHex(), expected);
    }

    void hashAndVerify()
    {
        // The round count passed here becomes the second '$' field, which the prefix check below
        // relies on.
        const QString stored = PasswordCodec::hash(QStringLiteral("Infirmière1"), 2000);
        QVERIFY(stored.startsWith(QLatin1String("pbkdf2-sha256$2000$")));
        QVERIFY(stored.size() <= 120); // F_INFIRM.PASSMOT
        QVERIFY(PasswordCodec::isHash(stored));
        QVERIFY(PasswordCodec::verify(QStringLiteral("Infirmière1"), stored));
        // trailing blanks never count, leading ones and case do
        QVERIFY(PasswordCodec::verify(QStringLiteral("Infirmière1   "), stored));
        QVERIFY(!PasswordCodec::verify(QStringLiteral(" Infirmière1"), stored));
        QVERIFY(!PasswordCodec::verify(QStringLiteral("infirmière1"), stored));
        // An empty candidate is refused outright, even though there are no trailing blanks to
        // strip from it.
        QVERIFY(!PasswordCodec::verify(QString(), stored));
        // a fresh salt every time
        QVERIFY(PasswordCodec::hash(QStringLiteral("x"), 10) != PasswordCodec::hash(QStringLiteral("x"), 10));
    }

    // Each row is malformed in a single way: no scheme, a foreign scheme, a non-numeric or zero
    // count, a salt that is not base64, or a key field far shorter than a 32-byte key.
    void malformedStoredValuesNeverMatch_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString();
        QTest::newRow("clear text") << QStringLiteral("secret");
        QTest::newRow("other scheme") << QStringLiteral("md5$1$c2FsdA==$AAAA");
        QTest::newRow("bad count") << QStringLiteral("pbkdf2-sha256$abc$c2FsdA==$AAAA");
        // Salt and key are the same as in the valid value of storedFormOfKnownKeyVerifies, so the
        // zero count alone has to make it fail.
        QTest::newRow("zero count") << QStringLiteral(
            "pbkdf2-sha256$0$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=");
        // This row differs from a valid value only in its salt field, and asterisks are not in the
        // base64 alphabet.
        QTest::newRow("bad base64") << QStringLiteral(
            "pbkdf2-sha256$1$***$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=");
        QTest::newRow("short key") << QStringLiteral("pbkdf2-sha256$1$c2FsdA==$AAAA");
    }
    void malformedStoredValuesNeverMatch()
    {
        QFETCH(QString, stored);
        QVERIFY(!PasswordCodec::isHash(stored));
        // Both a real-looking password and an empty one must fail, so a malformed value can never
        // match by accident.
        QVERIFY(!PasswordCodec::verify(QStringLiteral("secret"), stored));
        QVERIFY(!PasswordCodec::verify(QString(), stored));
    }

    void storedFormOfKnownKeyVerifies()
    {
        // password "password", salt "salt", one round (first vector above)
        const QString stored = QStringLiteral("pbkdf2-sha256$1$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=");
        QVERIFY(PasswordCodec::verify(QStringLiteral("password"), stored));
        // Only the last letter is changed, so a pass here shows that verify compares the derived
        // key and does not just check the format.
        QVERIFY(!PasswordCodec::verify(QStringLiteral("passwore"), stored));
    }
};

QTEST_GUILESS_MAIN(TestPasswordCodec)
#include "test_PasswordCodec.moc"
