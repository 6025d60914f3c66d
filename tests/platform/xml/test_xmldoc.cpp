// XML documents: encodings, absent parts, integers, broken and hostile files.

#include "platform/xml/XmlDoc.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tlm::xml;

namespace {

// Builds an XML file body with a declaration naming the given encoding. UTF-8 is encoded properly.
// For the two single-byte encodings, each character is written as its low byte, which is right
// only below 256, and Œ (U+0152) is given its byte in each table.
QByteArray declared(const char *encoding, const QString &body)
{
    QByteArray head = QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n";
    const QByteArray enc(encoding);
    if (enc == "UTF-8")
        return head + body.toUtf8();
    // ISO-8859-15 and windows-1252 share these letters except Œ (0xBC / 0x8C).
    QByteArray out = head;
    for (QChar c : body) {
        if (c == QChar(0x152))
            out.append(char(enc == "ISO-8859-15" ? 0xBC : 0x8C));
        else
            out.append(char(c.unicode()));
    }
    return out;
}

// Returns the XmlError message, or an empty string when the bytes were accepted; a refusal with an
// empty message would therefore look like acceptance.
QString reasonOf(const QByteArray &bytes)
{
    try {
        XmlDocument::parse(bytes);
    } catch (const XmlError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestXmlDoc : public QObject
{
    Q_OBJECT
private slots:
    void textInEveryDeclaredEncoding_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("utf-8") << QByteArray("UTF-8");
        QTest::newRow("iso-8859-15") << QByteArray("ISO-8859-15");
        QTest::newRow("windows-1252") << QByteArray("windows-1252");
    }
    void textInEveryDeclaredEncoding()
    {
        QFETCH(QByteArray, encoding);
        // Œ goes through declared's special mapping, while ç and è are single Latin-1 bytes in
        // both single-byte encodings.
        const QString body =
            QStringLiteral("<R><N a=\"Françoise\">%1 Hélène</N></R>").arg(QChar(0x152) + QStringLiteral("UVRE"));
        QTemporaryDir dir;
        QFile f(dir.filePath("doc.xml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(declared(encoding.constData(), body));
        f.close();
        // load reads the file, so the text has to be decoded with the encoding named in the
        // declaration.
        auto doc = XmlDocument::load(f.fileName());
        const XmlElement n = doc->root().child("N");
        QCOMPARE(n.text(), QStringLiteral("ŒUVRE Hélène"));
        QCOMPARE(n.attribute("a"), QStringLiteral("Françoise"));
    }

    void absentPartsReadEmptyAndCollectionsKeepOrder()
    {
        auto doc = XmlDocument::parse("<R><L><I k=\"1\"/><X/><I k=\"2\">b</I><I k=\"3\"/></L><E></E></R>");
        const XmlElement root = doc->root();
        QCOMPARE(root.name(), QStringLiteral("R"));
        QVERIFY(root.child("MISSING").isNull());
        // Calls chained on a missing element return empty values instead of failing.
        QCOMPARE(root.child("MISSING").child("DEEPER").text(), QString());
        QCOMPARE(root.child("MISSING").attribute("a"), QString());
        QCOMPARE(root.child("E").text(), QString());
        QCOMPARE(root.child("E").attribute("nope"), QString());
        const auto items = root.child("L").children("I");
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(1).attribute("k"), QStringLiteral("2"));
        QCOMPARE(items.at(1).text(), QStringLiteral("b"));
        QCOMPARE(root.child("MISSING").children("I").size(), 0);
    }

    void integers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "42" << true << 42;
        // Surrounding blanks, newline included, are trimmed, while a blank inside the number is
        // refused.
        QTest::newRow("blanks") << "  7 \n" << true << 7;
        QTest::newRow("sign") << "-3" << true << -3;
        QTest::newRow("plus") << "+12" << true << 12;
        QTest::newRow("leading zeros") << "00007" << true << 7;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blank") << "  " << false << 0;
        QTest::newRow("sign alone") << "-" << false << 0;
        QTest::newRow("letters") << "12a" << false << 0;
        QTest::newRow("decimal") << "1.5" << false << 0;
        QTest::newRow("inner blank") << "1 2" << false << 0;
        // 99999999999 exceeds the int maximum of 2147483647, so it is refused, not wrapped.
        QTest::newRow("too big") << "99999999999" << false << 0;
    }
    void integers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        // A valid row must return without throwing; a refused row must throw XmlConvertError whose
        // message quotes the text as given.
        try {
            QCOMPARE(toInteger(text), value);
            QVERIFY(ok);
        } catch (const XmlConvertError &e) {
            QVERIFY(!ok);
            QCOMPARE(e.message(), QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
        }
    }

    void brokenAndHostileDocumentsAreRefused_data()
    {
        // Heap-allocated so the file still exists when the test function runs after this data
        // function has returned.
        QTemporaryDir *dir = new QTemporaryDir; // kept for the whole test
        dir->setAutoRemove(true);
        QFile secret(dir->filePath("secret.txt"));
        secret.open(QIODevice::WriteOnly);
        secret.write("SECRET");
        secret.close();
        // The entity points at a real local file, and the refusal message must not reveal its
        // contents.
        const QByteArray url = QUrl::fromLocalFile(secret.fileName()).toEncoded();

        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reasonStart");
        QTest::newRow("unclosed") << QByteArray("<?xml version=\"1.0\"?>\n<R>\n<A>\n</R>") << "ligne 4 : ";
        // Empty input must be refused, and any reason is accepted.
        QTest::newRow("empty") << QByteArray("") << "";
        QTest::newRow("external entity") << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE R [<!ENTITY x SYSTEM \"" +
                                                       url + "\">]>\n<R>&x;</R>")
                                         << "ligne 3 : entité externe x refusée";
        QTest::newRow("external subset") << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE R SYSTEM \"" + url +
                                                       "\">\n<R>&y;</R>")
                                         << "ligne ";
        QTest::newRow("billion laughs")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                          "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                          "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
                          "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">"
                          "]><R>&i;</R>")
            << "ligne 1 : ";
    }
    void brokenAndHostileDocumentsAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reasonStart);
        const QString reason = reasonOf(bytes);
        QVERIFY2(!reason.isEmpty(), "the document was accepted");
        QVERIFY2(reason.startsWith(reasonStart), qPrintable(reason));
        QVERIFY(!reason.contains(QStringLiteral("SECRET")));
    }

    void internalEntitiesExpand()
    {
        // Internal entities are allowed and expanded together with &amp; and the character
        // reference &#233;.
        auto doc = XmlDocument::parse(
            "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY n \"Hélène\">]><R><N>&n; &amp; &#233;</N></R>");
        QCOMPARE(doc->root().child("N").text(), QStringLiteral("Hélène & é"));
    }

    void missingFile()
    {
        try {
            // A missing file must throw XmlError; returning normally fails the test.
            XmlDocument::load(QStringLiteral("/nonexistent/x.xml"));
            QFAIL("loaded");
        } catch (const XmlError &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("lecture impossible")));
        }
    }
};

QTEST_MAIN(TestXmlDoc)
#include "test_xmldoc.moc"
