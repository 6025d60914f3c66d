// The INF-like text files of the suite.
#include "maintlib/UFileINF.h"
#include "maintlib/UTools.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace maint;

class TestInf : public QObject {
  Q_OBJECT
private slots:
  void sectionsValuesAndRecords();
  void variablesAreSubstituted();
  void contentBeforeFirstSectionIsCorrupt();
  void readsCp1252File();
};

void TestInf::sectionsValuesAndRecords() {
  TFileINF inf;
  QVERIFY(inf.LoadFromLines({"; comment", "", "[Général]", "NomLong= Suivi infirmerie ", "Version=7.0.1",
                             "Vide=   ", "[Composants]",
                             "Nom: BASE; NomLong: Base de données ;Action:restore", "nom:EXE ; Unique: O",
                             "[GENERAL]", "  Version=9.9", "Desc=Continues the first one"},
                            "x.inf"));
  // Section names fold case and accents; the repeated section continues the first.
  QCOMPARE(inf.SectionNames(), QStringList({"Général", "Composants"}));
  QVERIFY(inf.SectionExists("general"));
  QCOMPARE(inf.ReadValue("GENERAL", "nomlong"), QString("Suivi infirmerie"));
  QCOMPARE(inf.ReadValue("général", "Version"), QString("7.0.1"));  // the first line wins
  QCOMPARE(inf.ReadValue("General", "Desc"), QString("Continues the first one"));
  QCOMPARE(inf.ReadValue("General", "Vide", "def"), QString("def"));
  QCOMPARE(inf.ReadValue("General", "Absent", "def"), QString("def"));
  QCOMPARE(inf.ReadValue("Nowhere", "Version", "def"), QString("def"));
  const QStringList records = inf.Lines("composants");
  QCOMPARE(records.size(), 2);
  QCOMPARE(TFileINF::ReadField(records[0], "NomLong"), QString("Base de données"));
  QCOMPARE(TFileINF::ReadField(records[0], "Action"), QString("restore"));
  QCOMPARE(TFileINF::ReadField(records[1], "Nom"), QString("EXE"));
  QCOMPARE(TFileINF::ReadField(records[1], "Unique"), QString("O"));
  QCOMPARE(TFileINF::ReadField(records[1], "Desc", "none"), QString("none"));
  // "Nom:" is not taken for the start of "NomLong:".
  QCOMPARE(TFileINF::ReadField("NomLong: X; Nom: Y", "Nom"), QString("Y"));
}

void TestInf::variablesAreSubstituted() {
  TFileINF inf;
  QVERIFY(inf.LoadFromLines({"[Application]", "Signature={unite}\\WinAppli\\{Appli}\\{APPLI}.exe",
                             "[Variables]", "Nom: Unite; Valeur: F:", "Nom: Appli; Valeur: Telmora",
                             "[Composants]", "Nom: {Appli}; Action: {Inconnue}"}));
  QCOMPARE(inf.ReadValue("Application", "Signature"), QString("F:\\WinAppli\\Telmora\\Telmora.exe"));
  QCOMPARE(TFileINF::ReadField(inf.Lines("Composants")[0], "Nom"), QString("Telmora"));
  QCOMPARE(TFileINF::ReadField(inf.Lines("Composants")[0], "Action"), QString("{Inconnue}"));
}

void TestInf::contentBeforeFirstSectionIsCorrupt() {
  TFileINF inf;
  QVERIFY(!inf.LoadFromLines({"; fine", "Cle=valeur", "[General]"}, "C:\\x\\y.inf"));
  QCOMPARE(inf.Message(), QString("Fichier C:\\x\\y.inf corrompu"));
  QVERIFY(inf.SectionNames().isEmpty());
}

void TestInf::readsCp1252File() {
  QTemporaryDir dir;
  const QString path = dir.filePath("app.inf");
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("[Application]\r\nNomLong=Suivi des \xE9l\xE8ves \x80\r\n");
  f.close();
  TFileINF inf;
  QVERIFY(inf.LoadFromFile(path));
  QCOMPARE(inf.ReadValue("Application", "NomLong"), QString::fromUtf8("Suivi des élèves €"));
  QVERIFY(!inf.LoadFromFile(dir.filePath("missing.inf")));
}

QTEST_MAIN(TestInf)
#include "test_inf.moc"
