// The ECOLE import's data module: the file's rules (lines and encodings,
// fields, dates, codings) and the import into a real database: pupils
// created then updated without duplicates, failures and cancel leaving
// every table as it was.

#include "core/ETelmora.h"
#include "imports/Ecole_dmd.h"
#include "imports/ImportFixture.h"

#include <QtTest>

using namespace tlm;
using namespace tlm::importtest;
using imports::EcoleCodings;
using imports::EcoleItem;
using imports::EcoleResult;
using imports::TdmdECOLE;

namespace {

// The school code used in every line; imports are checked through the F_UAA, F_ELE and F_DIV rows
// stored under it.
const QString kSchool = QStringLiteral("0999101Z");

// Turns a thrown ETelmora into its message and a normal return into "<no failure>", so a missing
// failure shows up in QCOMPARE as a text mismatch. Exceptions of other types propagate.
QString failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ETelmora &e) {
        return e.message();
    }
    return QStringLiteral("<no failure>");
}

// The i-th field of a line maps to the i-th item here. A line with fewer than nine fields leaves
// the trailing items missing.
const QList<EcoleItem> kColumns{EcoleItem::Code,     EcoleItem::Nom,        EcoleItem::Prenom,
                                EcoleItem::DateNais, EcoleItem::Sexe,       EcoleItem::Division,
                                EcoleItem::RespNom,  EcoleItem::RespPrenom, EcoleItem::EtabNom};

// Writes raw bytes so a test controls the encoding and the line endings exactly.
QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

class TestEcoleDmd : public QObject
{
    Q_OBJECT
private slots:
    // Every valid row targets 5 March 2012, including the two-digit years, where "12" is read as
    // 2012; an invalid QDate means conversion must throw.
    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDate>("date"); // invalid: refused
        const QDate d(2012, 3, 5);
        QTest::newRow("JJ/MM/AAAA") << "05/03/2012"
                                    << "JJ/MM/AAAA" << d;
        QTest::newRow("JJ-MM-AAAA") << "05-03-2012"
                                    << "JJ-MM-AAAA" << d;
        QTest::newRow("JJMMAAAA") << "05032012"
                                  << "JJMMAAAA" << d;
        QTest::newRow("JJ-MM-AA") << "05-03-12"
                                  << "JJ-MM-AA" << d;
        QTest::newRow("JJMMAA") << "050312"
                                << "JJMMAA" << d;
        QTest::newRow("AAAA-MM-JJ") << "2012-03-05"
                                    << "AAAA-MM-JJ" << d;
        QTest::newRow("AAAAMMJJ") << "20120305"
                                  << "AAAAMMJJ" << d;
        // The day does not exist, so a well-formed text is still refused.
        QTest::newRow("impossible day") << "31/02/2012"
                                        << "JJ/MM/AAAA" << QDate();
        QTest::newRow("other format") << "2012-03-05"
                                      << "JJ/MM/AAAA" << QDate();
        QTest::newRow("too short") << "0503"
                                   << "JJ-MM-AAAA" << QDate();
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QDate, date);
        if (date.isValid())
            QCOMPARE(TdmdECOLE::convertDate(text, format), date);
        else
            QCOMPARE(failureOf([&] { TdmdECOLE::convertDate(text, format); }),
                     QStringLiteral("Format de date de naissance incorrect"));
    }

    // Matching ignores ASCII case ("fille" matches "Fille"), but "FÉM" against "Fém" is expected
    // to fail, so É and é are not treated as equal. A blank value gives an empty code instead of
    // an error.
    void codings()
    {
        QCOMPARE(TdmdECOLE::codeSex(QStringLiteral("fille"), QStringLiteral("Fille"), QStringLiteral("Garçon")),
                 QStringLiteral("F"));
        QCOMPARE(TdmdECOLE::codeSex(QStringLiteral("GARçON"), QStringLiteral("Fille"), QStringLiteral("Garçon")),
                 QStringLiteral("M"));
        QCOMPARE(TdmdECOLE::codeSex(QStringLiteral("  "), QStringLiteral("F"), QStringLiteral("M")), QString());
        QCOMPARE(
            failureOf([] { TdmdECOLE::codeSex(QStringLiteral("FÉM"), QStringLiteral("Fém"), QStringLiteral("M")); }),
            QStringLiteral("Codage du sexe incorrect"));
        // The second coding maps to "0" and the third to "2"; "Interne" matches neither, so it
        // throws.
        QCOMPARE(TdmdECOLE::codeRegime(QStringLiteral("1/2 PENS"), QStringLiteral("Ext"), QStringLiteral("1/2 pens")),
                 QStringLiteral("2"));
        QCOMPARE(TdmdECOLE::codeRegime(QStringLiteral("ext"), QStringLiteral("Ext"), QStringLiteral("1/2 pens")),
                 QStringLiteral("0"));
        QCOMPARE(failureOf([] { TdmdECOLE::codeRegime("Interne", "Ext", "1/2 pens"); }),
                 QStringLiteral("Codage du régime incorrect"));
    }

    void fieldsAndLines()
    {
        // The field index counts from zero, so index 1 of "a;;c" is the empty middle field; only
        // the given separator splits, so "|" stays inside "c|d".
        QCOMPARE(TdmdECOLE::extractField("a;;c", ';', 1, "X"), QString());
        QCOMPARE(TdmdECOLE::extractField("a;b;c|d", ';', 2, "X"), QStringLiteral("c|d"));
        // An index past the last field throws a message built from the label.
        QCOMPARE(failureOf([] { TdmdECOLE::extractField("a;b", ';', 2, "Sexe de l'élève"); }),
                 QStringLiteral("La rubrique \"Sexe de l'élève\" ne sera pas prise en compte."));
        QCOMPARE(TdmdECOLE::stripQuotes("\"/tmp/a b.txt\""), QStringLiteral("/tmp/a b.txt"));
        // Only the outer quotes are removed, so the inner quote of "a"b" survives.
        QCOMPARE(TdmdECOLE::stripQuotes("\"a\"b\""), QStringLiteral("a\"b"));

        QTemporaryDir dir;
        // Mixes CRLF, LF and lone CR endings, so each kind must end a line and the trailing CRLF
        // must not add an empty one.
        const QString text = QStringLiteral("HÉLÈNE;1\r\nFRANÇOIS;2\nZOÉ;3\rLÉA;4\r\n");
        // UTF-8 with a BOM, so the reader has to drop the mark.
        const QString utf8 = writeFile(dir.path(), "u.txt", "\xEF\xBB\xBF" + text.toUtf8());
        // Builds the Windows-1252 form: É, È and Ç become their single bytes and the ASCII
        // characters pass through unchanged.
        QByteArray cp1252;
        for (QChar c : text)
            cp1252 += c == QChar(0xC9)   ? '\xC9'
                      : c == QChar(0xC8) ? '\xC8'
                      : c == QChar(0xC7) ? '\xC7'
                                         : char(c.unicode());
        const QString ansi = writeFile(dir.path(), "a.txt", cp1252);
        const QStringList expected{"HÉLÈNE;1", "FRANÇOIS;2", "ZOÉ;3", "LÉA;4"};
        QCOMPARE(TdmdECOLE::loadLines(utf8), expected);
        QCOMPARE(TdmdECOLE::loadLines(ansi), expected);
        // The message is the fixed text followed directly by the path, with no separator.
        QCOMPARE(failureOf([&] { TdmdECOLE::loadLines(dir.filePath("absent.txt")); }),
                 QStringLiteral("Impossible d'ouvrir le fichier d'export") + dir.filePath("absent.txt"));
    }

    void importThenUpdate()
    {
        Installation inst;
        TdmdECOLE dmd(&inst.dmd);
        EcoleCodings c;
        c.separator = QLatin1Char(';');
        c.female = QStringLiteral("Fille");
        c.male = QStringLiteral("Garçon");
        c.dateFormat = QStringLiteral("JJ-MM-AAAA");
        const QStringList lines{
            "0999101z;DUPONT;Léa;05-03-2012;fille;CP;DUPONT;Marc;ECOLE DU CENTRE",
            "0999101Z;MARTIN;Théo;06-04-2012;garçon;CE1;MARTIN-DE-LA-FONTAINE;Jean-Christophe;ECOLE DU CENTRE",
        };
        QStringList statuses;
        imports::EcoleObserver obs;
        // Empty statuses are skipped, so the list holds only the per-pupil statuses.
        obs.status = [&](const QString &s) {
            if (!s.isEmpty())
                statuses << s;
        };
        QCOMPARE(dmd.execute(lines, kColumns, c, obs), EcoleResult::Done);
        // One status per pupil, "NAME First name", in line order.
        QCOMPARE(statuses, (QStringList{"DUPONT Léa", "MARTIN Théo"}));
        QCOMPARE(inst.scalar("select UAADNP from F_UAA where UAARNE=?", {kSchool}).toString(),
                 QStringLiteral("ECOLE DU CENTRE"));
        auto pupils = inst.rows("select ELEID,ELENOET,ELENOM,ELESEXE,DIVCOD,PRESENT,ERENO,ELEDATNAIS from F_ELE "
                                "where UAARNE=? order by ELENOM",
                                {kSchool});
        QCOMPARE(pupils.size(), 2);
        // A line without a pupil number gets ELENOET = ELEID mod 100000; for example, ELEID 123456
        // gives 23456.
        QCOMPARE(pupils[0][1].toString(), QString::number(pupils[0][0].toInt() % 100000));
        QCOMPARE(pupils[0][3].toString(), QStringLiteral("F"));
        QCOMPARE(pupils[1][3].toString(), QStringLiteral("M"));
        QCOMPARE(pupils[0][7].toDateTime().date(), QDate(2012, 3, 5));
        // "MARTIN-DE-LA-FONTAINE" has 21 characters and comes back cut to 20.
        QCOMPARE(inst.scalar("select ERENP1 from F_ERE where ERENO=?", {pupils[1][6]}).toString(),
                 QStringLiteral("MARTIN-DE-LA-FONTAIN"));
        QCOMPARE(inst.scalar("select count(*) from F_DIV where UAARNE=?", {kSchool}).toInt(), 2);

        // Second run: Léa only, now in CE1: updated, Théo no longer present.
        const int eleid = pupils[0][0].toInt();
        // EcoleCodings is aggregate-initialised in member order: separator, date format, female
        // and male codes, then the two regime texts.
        QCOMPARE(dmd.execute({"0999101Z;DUPONT;Léa;05-03-2012;F;CE1;DUPONT;Anne;ECOLE DU CENTRE"}, kColumns,
                             EcoleCodings{QLatin1Char(';'), "JJ-MM-AAAA", "F", "M", "Externe", "Demi-pensionnaire"}),
                 EcoleResult::Done);
        pupils = inst.rows("select ELEID,DIVCOD,PRESENT,ERENO from F_ELE where UAARNE=? order by ELENOM", {kSchool});
        // Théo is not in the second file, yet his row stays, with PRESENT set to "N"; Léa's row is
        // marked "O".
        QCOMPARE(pupils.size(), 2);
        QCOMPARE(pupils[0][0].toInt(), eleid);
        QCOMPARE(pupils[0][1].toString(), QStringLiteral("CE1"));
        QCOMPARE(pupils[0][2].toString(), QStringLiteral("O"));
        QCOMPARE(pupils[1][2].toString(), QStringLiteral("N"));
        QCOMPARE(inst.scalar("select EREPRE from F_ERE where ERENO=?", {pupils[0][3]}).toString(),
                 QStringLiteral("Anne"));
        // Léa's guardian is updated in place (Marc becomes Anne) instead of being added, so F_ERE
        // still holds two rows.
        QCOMPARE(inst.scalar("select count(*) from F_ERE").toInt(), 2);
    }

    void failuresAndCancelChangeNothing()
    {
        Installation inst;
        TdmdECOLE dmd(&inst.dmd);
        EcoleCodings c;
        c.female = QStringLiteral("Fém");
        // A first import lays down earlier data, so the snapshot taken next is not empty and a
        // rollback has something to preserve.
        QVERIFY(dmd.execute({"0999101Z|ANCIEN|Paul|01/01/2012|M|CP||"}, kColumns, c) == EcoleResult::Done);
        const QString before = inst.dump();
        const QStringList good{"0999101Z|DUPONT|Léa|05/03/2012|Fém|CP|D|M|E",
                               "0999101Z|MARTIN|Théo|06/04/2012|M|CE1|M|J|E"};
        // The third line's sex does not match: nothing of the two first stays.
        QCOMPARE(
            failureOf(
                [&] { dmd.execute(good + QStringList{"0999101Z|BAD|Zoé|01/01/2012|FÉM|CP|B|Z|E"}, kColumns, c); }),
            QStringLiteral("Impossible de récupérer les données pour l'école 0999101Z\r\rCodage du sexe incorrect"));
        // An empty first difference means every table matches the snapshot: the first two pupils
        // were rolled back.
        QCOMPARE(test::firstDifference(before, inst.dump()), QString());
        // A header line.
        QCOMPARE(failureOf([&] {
                     // "Code école" is refused as an establishment code, so the header line stops
                     // the run.
                     dmd.execute(QStringList{"Code école|Nom|Prénom|Naissance|Sexe|Classe|N|P|E"} + good, kColumns, c);
                 }),
                 QStringLiteral("Le code de l'établissement est incorrect"));
        // A name made of a single space counts as missing.
        QCOMPARE(failureOf([&] { dmd.execute(good + QStringList{"0999101Z| |Zoé|01/01/2012"}, kColumns, c); }),
                 QStringLiteral("Le nom de l'élève est obligatoire"));
        QCOMPARE(failureOf([&] { dmd.execute({}, kColumns, c); }), QStringLiteral("Le fichier d'export est vide."));
        // Cancelled after the first line.
        imports::EcoleObserver obs;
        // Returning true from lineDone asks the run to stop, and the next check shows that the
        // first line's pupil is undone too.
        obs.lineDone = [](int line) { return line == 1; };
        QCOMPARE(dmd.execute(good, kColumns, c, obs), EcoleResult::Cancelled);
        QCOMPARE(test::firstDifference(before, inst.dump()), QString());
    }

    // The line has five of the nine columns, so the four missing ones each give one warning, while
    // the pupil is still created.
    void missingOptionalFieldsWarn()
    {
        Installation inst;
        TdmdECOLE dmd(&inst.dmd);
        QStringList warnings;
        imports::EcoleObserver obs;
        obs.warning = [&](const QString &w) { warnings << w; };
        // Only the required fields and the sex: division and the rest are missing.
        QCOMPARE(dmd.execute({"0999101Z|DUPONT|Léa|05/03/2012|F"}, kColumns, EcoleCodings{}, obs), EcoleResult::Done);
        // The school's name (first line), then the pupil's division and guardian names.
        QCOMPARE(warnings.size(), 4);
        QCOMPARE(
            warnings.first(),
            QStringLiteral("La rubrique \"Dénomination principale de l'établissement\" ne sera pas prise en compte."));
        QCOMPARE(inst.scalar("select count(*) from F_ELE").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestEcoleDmd)
#include "test_ecoledmd.moc"
