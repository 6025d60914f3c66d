// The INF-like text files of the suite.
#include "maintlib/UFileINF.h"
#include "maintlib/UTools.h"
#include "platform/base/Win1252.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace maint;

// Qt Test cases for TFileINF. Each private slot runs as a test, and a slot ending in _data
// supplies the rows that the slot of the same name fetches with QFETCH.
class TestInf : public QObject
{
    Q_OBJECT
private slots:
    void sectionsValuesAndRecords();
    void variablesAreSubstituted();
    void contentBeforeFirstSectionIsCorrupt();
    void substitutionIsBounded_data();
    void substitutionIsBounded();
    void readsEveryEncoding_data();
    void readsEveryEncoding();
};

void TestInf::sectionsValuesAndRecords()
{
    TFileINF inf;
    // Only a comment and a blank line come before the first section, so the load must succeed. A
    // key line there would fail it, as contentBeforeFirstSectionIsCorrupt shows.
    QVERIFY(inf.LoadFromLines({"; comment", "", "[Général]", "NomLong= Suivi infirmerie ", "Version=7.0.1",
                               "Vide=   ", "[Composants]", "Nom: BASE; NomLong: Base de données ;Action:restore",
                               "nom:EXE ; Unique: O", "[GENERAL]", "  Version=9.9", "Desc=Continues the first one"},
                              "x.inf"));
    // Section names fold case and accents; the repeated section continues the first.
    QCOMPARE(inf.SectionNames(), QStringList({"Général", "Composants"}));
    // "general" finds "Général", so section lookups fold accents as well as case.
    QVERIFY(inf.SectionExists("general"));
    // The stored value " Suivi infirmerie " comes back trimmed at both ends.
    QCOMPARE(inf.ReadValue("GENERAL", "nomlong"), QString("Suivi infirmerie"));
    QCOMPARE(inf.ReadValue("général", "Version"), QString("7.0.1")); // the first line wins
    // Desc appears only in the second [GENERAL] block, yet it is read under the first section's
    // name, which proves the two blocks were merged.
    QCOMPARE(inf.ReadValue("General", "Desc"), QString("Continues the first one"));
    // "Vide=   " trims to nothing. An empty value yields the default, just as a missing key or a
    // missing section does on the next two lines.
    QCOMPARE(inf.ReadValue("General", "Vide", "def"), QString("def"));
    QCOMPARE(inf.ReadValue("General", "Absent", "def"), QString("def"));
    QCOMPARE(inf.ReadValue("Nowhere", "Version", "def"), QString("def"));
    // Lines returns the record lines of the section, and [Composants] holds two of them.
    const QStringList records = inf.Lines("composants");
    QCOMPARE(records.size(), 2);
    // A record is a list of "Name: value" fields separated by ';'. The value " Base de données "
    // is trimmed.
    QCOMPARE(TFileINF::ReadField(records[0], "NomLong"), QString("Base de données"));
    QCOMPARE(TFileINF::ReadField(records[0], "Action"), QString("restore"));
    // The record spells "nom:EXE", so field names ignore case.
    QCOMPARE(TFileINF::ReadField(records[1], "Nom"), QString("EXE"));
    QCOMPARE(TFileINF::ReadField(records[1], "Unique"), QString("O"));
    QCOMPARE(TFileINF::ReadField(records[1], "Desc", "none"), QString("none"));
    // "Nom:" is not taken for the start of "NomLong:".
    QCOMPARE(TFileINF::ReadField("NomLong: X; Nom: Y", "Nom"), QString("Y"));
}

// Records of [Variables] define names, and each {Name} reference to them is replaced, ignoring
// case, in the values and records of other sections. This includes [Application], which comes
// before [Variables].
void TestInf::variablesAreSubstituted()
{
    TFileINF inf;
    QVERIFY(inf.LoadFromLines({"[Application]", "Signature={unite}\\WinAppli\\{Appli}\\{APPLI}.exe", "[Variables]",
                               "Nom: Unite; Valeur: F:", "Nom: Appli; Valeur: Telmora", "[Composants]",
                               "Nom: {Appli}; Action: {Inconnue}"}));
    // Traced: {unite} gives F:, and {Appli} and {APPLI} both give Telmora, so the line becomes
    // F:\WinAppli\Telmora\Telmora.exe.
    QCOMPARE(inf.ReadValue("Application", "Signature"), QString("F:\\WinAppli\\Telmora\\Telmora.exe"));
    QCOMPARE(TFileINF::ReadField(inf.Lines("Composants")[0], "Nom"), QString("Telmora"));
    // An undefined name is left as written, braces included.
    QCOMPARE(TFileINF::ReadField(inf.Lines("Composants")[0], "Action"), QString("{Inconnue}"));
}

void TestInf::contentBeforeFirstSectionIsCorrupt()
{
    TFileINF inf;
    // A comment line before the first section is allowed, but "Cle=valeur" there makes the whole
    // load fail.
    QVERIFY(!inf.LoadFromLines({"; fine", "Cle=valeur", "[General]"}, "C:\\x\\y.inf"));
    // The message quotes the name passed as the second argument of LoadFromLines.
    QCOMPARE(inf.Message(), QString("Fichier C:\\x\\y.inf corrompu"));
    // A failed load keeps no section, not even the [General] that follows the bad line.
    QVERIFY(inf.SectionNames().isEmpty());
}

// Each row writes Chemin={V1} under [Application], followed by the given [Variables] records. A
// null expected value means the load must be refused.
void TestInf::substitutionIsBounded_data()
{
    QTest::addColumn<QStringList>("variables"); // record lines of [Variables]
    QTest::addColumn<QString>("value");         // Chemin={V1} once loaded; null: refused
    QStringList doubling;                       // 24 variables, each twice the next
    for (int i = 1; i < 24; ++i)
        doubling << QString("Nom: V%1; Valeur: {V%2}{V%2}").arg(i).arg(i + 1);
    doubling << "Nom: V24; Valeur: " + QString(40, 'x');
    // Fully expanded, V1 would hold 2^23 × 40 = 335,544,320 characters, so the load has to give up
    // rather than build it.
    QTest::newRow("doubling variables") << doubling << QString();
    // "Chemin=" is 7 characters long, so a value of this length makes the substituted line exactly
    // kMaxLineLength long. The bound covers the whole line, key included.
    const int limit = int(TFileINF::kMaxLineLength) - int(QString("Chemin=").size());
    QTest::newRow("line at the limit") << QStringList{"Nom: V1; Valeur: " + QString(limit, 'a')} << QString(limit, 'a');
    QTest::newRow("one character over") << QStringList{"Nom: V1; Valeur: " + QString(limit + 1, 'a')} << QString();
    // The {V1} left inside the result shows that a value is not expanded again by its own
    // variable.
    QTest::newRow("value naming itself") << QStringList{"Nom: V1; Valeur: a{V1}b"} << QString("a{V1}b");
    // V2 is defined after V1, yet it still expands both {V2} and {v2} in V1's value, giving F:/F:.
    QTest::newRow("later variable expands an earlier value")
        << QStringList{"Nom: V1; Valeur: {V2}/{v2}", "Nom: V2; Valeur: F:"} << QString("F:/F:");
    // Here V2 comes first, so V1's value keeps {V2} as written. Substitution into values depends
    // on the order of the records.
    QTest::newRow("earlier variable does not expand a later value")
        << QStringList{"Nom: V2; Valeur: F:", "Nom: V1; Valeur: {V2}"} << QString("{V2}");
}

void TestInf::substitutionIsBounded()
{
    QFETCH(QStringList, variables);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath("grow.inf");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(("[Application]\r\nChemin={V1}\r\n[Variables]\r\n" + variables.join("\r\n") + "\r\n").toUtf8());
    f.close();
    TFileINF inf;
    // QString() is null while an empty string is not, so isNull picks out the rows that must be
    // refused.
    if (value.isNull()) {
        QVERIFY(!inf.LoadFromFile(path));
        // When loading a file, the message quotes the path given to LoadFromFile.
        QCOMPARE(inf.Message(), "Fichier " + path + " corrompu");
        QVERIFY(inf.SectionNames().isEmpty());
    } else {
        QVERIFY2(inf.LoadFromFile(path), qPrintable(inf.Message()));
        QCOMPARE(inf.ReadValue("Application", "Chemin"), value);
    }
}

// Catalogues are saved by Windows editors in either code page; both read the same.
void TestInf::readsEveryEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // é, è, É and € all exist in Windows-1252, so all four rows carry the same text.
    const QString text = QString::fromUtf8("[Général]\r\nNomLong=Suivi des élèves €\r\n"
                                           "[Variables]\r\nNom: Lieu; Valeur: Collège Émile-Zola\r\n"
                                           "[Composants]\r\nNom: BASE; Dossier: {lieu}\r\n");
    QTest::newRow("utf-8 with mark") << "\xEF\xBB\xBF" + text.toUtf8();
    QTest::newRow("utf-8 without mark") << text.toUtf8();
    QTest::newRow("windows-1252") << tlm::base::win1252::encode(text);
    // The same bytes as the previous row, but with bare LF line ends.
    QTest::newRow("windows-1252, LF ends") << tlm::base::win1252::encode(QString(text).remove('\r'));
}

void TestInf::readsEveryEncoding()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("app.inf");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    TFileINF inf;
    QVERIFY2(inf.LoadFromFile(path), qPrintable(inf.Message()));
    QCOMPARE(inf.SectionNames(), QStringList({QString::fromUtf8("Général"), "Variables", "Composants"}));
    // "General" finds "Général" once the file is decoded, in every encoding.
    QCOMPARE(inf.ReadValue("General", "NomLong"), QString::fromUtf8("Suivi des élèves €"));
    // {lieu} expands the variable Lieu. value(0) returns an empty string if the section has no
    // record, so the comparison fails instead of indexing out of range.
    QCOMPARE(TFileINF::ReadField(inf.Lines("Composants").value(0), "Dossier"), QString::fromUtf8("Collège Émile-Zola"));
    // A file that does not exist makes LoadFromFile return false.
    QVERIFY(!inf.LoadFromFile(dir.filePath("missing.inf")));
}

QTEST_MAIN(TestInf)
#include "test_inf.moc"
