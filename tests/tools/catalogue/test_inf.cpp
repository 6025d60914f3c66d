// Reading one application INF: variables, the application's values, the
// applications it replaces, components and the detail of each kind.
#include "tools/catalogue/UListAppliOrvand.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace catalogue;

// Reads a single INF straight through TAppliOrvand::LoadInf, with no catalogue and no fixture
// machine; files go to a temporary folder.
class TestInf : public QObject
{
    Q_OBJECT

    static QString writeInf(const QTemporaryDir &dir, const QByteArray &text)
    {
        // Always named APPLI.inf inside dir; f is closed when it goes out of scope, before LoadInf
        // reads the file.
        const QString path = dir.filePath("APPLI.inf");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }

private slots:
    void readsEveryPart()
    {
        QTemporaryDir dir;
        // {Ver} and {Rep} from [Variables] are expanded in later values, while {Unite} is kept as
        // written; only Rep carries Register: O.
        const QString path = writeInf(dir, "; application de test\r\n"
                                           "[Variables]\r\n"
                                           "Nom: Rep; Valeur: C:\\WinAppli\\Appli; Register: O\r\n"
                                           "Nom: Ver; Valeur: 2.1.0\r\n"
                                           "[Application]\r\n"
                                           "Nom=APPLI\r\n"
                                           "NomLong=Application d'essai\r\n"
                                           "Version={Ver}\r\n"
                                           "CtrlVer=O\r\n"
                                           "Desc=Première ligne<CRLF>Seconde ligne\r\n"
                                           "Signature={Rep}\\appli.exe\r\n"
                                           "PourVersion=\"2.0.0\"; 2.0.5 ;\r\n"
                                           "ZipUnst=Appli générale\r\n"
                                           "SupprLibre=O\r\n"
                                           "[Suppressions]\r\n"
                                           "Nom: VIEILLE; Signature: {Unite}:\\Vieille\\v.exe\r\n"
                                           "[InstallObligatoire]\r\n"
                                           "Signature={Rep}\\ancien.exe\r\n"
                                           "PourVersion=1.0\r\n"
                                           "[Composants]\r\n"
                                           "Nom: BASE; NomLong: Base; Action: {Rep}\\setup.exe /UNST; Unique: O\r\n"
                                           "Nom: BASEHISTO; NomLong: Historique\r\n"
                                           "Nom: POSTE; NomLong: Poste\r\n"
                                           "[Dependances]\r\n"
                                           "Composant: BASEHISTO; Requiert: BASE\r\n"
                                           "[Monoposte]\r\n"
                                           "Desc=Sur ce poste\r\n"
                                           "Taille=12,5 MO\r\n"
                                           "ZipUnst=Appli locale\r\n"
                                           "AvantUnst= C:\\a.exe -x , ,C:\\b.exe\r\n"
                                           "ApresUnst=C:\\c.exe\r\n"
                                           "Composants=BASEHISTO POSTE\r\n"
                                           "Requiert=ClientIB\r\n"
                                           "[Client]\r\n"
                                           "Taille=3 To\r\n"
                                           "Composants=POSTE\r\n");
        TAppliOrvand app;
        QVERIFY2(app.LoadInf(path), qPrintable(app.Message));
        QCOMPARE(app.Code, QString("APPLI"));
        QCOMPARE(app.Caption(), QString("Application d'essai"));
        // Version={Ver} gives the variable's value.
        QCOMPARE(app.Version, QString("2.1.0"));
        QVERIFY(app.CtrlVer);
        QVERIFY(app.SupprLibre);
        QCOMPARE(app.Description(), QString("Première ligne\r\nSeconde ligne"));
        QCOMPARE(app.Signature, QString("C:\\WinAppli\\Appli\\appli.exe"));
        // "\"2.0.0\"; 2.0.5 ;" loses its quotes, its spaces and the trailing empty entry.
        QCOMPARE(app.PourVersion, QStringList({"2.0.0", "2.0.5"}));
        QCOMPARE(app.ZipUnst, QString("Appli générale"));
        // Only variables marked Register: O go into RegVars.
        QCOMPARE(app.RegVars.Count(), 1);
        QCOMPARE(app.RegVars[0]->Nom, QString("Rep"));
        QCOMPARE(app.Suppressions.Count(), 1);
        QCOMPARE(app.Suppressions[0]->Nom, QString("VIEILLE"));
        QCOMPARE(app.Suppressions[0]->Condition, QString("{Unite}:\\Vieille\\v.exe"));
        QVERIFY(app.InstallObligatoire);
        // The [InstallObligatoire] section fills InstallObligatoire and leaves InstallConseillee
        // unset.
        QVERIFY(!app.InstallConseillee);
        QCOMPARE(app.InstallObligatoire->Versions, QStringList({"1.0"}));

        QCOMPARE(app.Composants.Count(), 3);
        // {Rep} expanded inside the action.
        QCOMPARE(app.Composants[0]->Action, QString("C:\\WinAppli\\Appli\\setup.exe /UNST"));
        QVERIFY(app.Composants[0]->Unique);
        QCOMPARE(app.Composants[1]->Requis.size(), 1);
        // Requis holds the BASE object itself, from [Dependances].
        QCOMPARE(app.Composants[1]->Requis[0], app.Composants[0]);

        const TInstallDetail &mono = app.Details[maint::ikMonoposte];
        // A comma decimal: 12.5 × 1024 × 1024 = 13107200 bytes.
        QCOMPARE(mono.Taille, qint64(12.5 * 1024 * 1024));
        QCOMPARE(mono.ZipUnst, QString("Appli locale"));
        // Split on commas, each part trimmed and empty parts dropped: " C:\a.exe -x , ,C:\b.exe"
        // gives two commands.
        QCOMPARE(mono.AvantUnst, QStringList({"C:\\a.exe -x", "C:\\b.exe"}));
        QCOMPARE(mono.ApresUnst, QStringList({"C:\\c.exe"}));
        // "BASE" occurs inside "BASEHISTO": the kind has it too.
        QCOMPARE(mono.Composants.size(), 3);
        // "3 To" reads as 0 bytes.
        QCOMPARE(app.Details[maint::ikClient].Taille, qint64(0));
        QCOMPARE(app.Details[maint::ikClient].Composants.size(), 1);
        // CurrentDetail follows the global install kind, so the kind is set back to Monoposte
        // afterwards.
        maint::SetInstallKind(maint::ikClient);
        QCOMPARE(&app.CurrentDetail(), &app.Details[maint::ikClient]);
        maint::SetInstallKind(maint::ikMonoposte);
    }

    // KO, MO and GO in any case are multiples of 1024, with a point or comma decimal: "1.5GO" is
    // 1.5 × 1024³ = 1610612736. No unit, no number or a blank text give 0.
    void sizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("ko") << "100 KO" << qint64(102400);
        QTest::newRow("point") << "1.5GO" << qint64(1610612736);
        QTest::newRow("lower case") << "2 mo" << qint64(2097152);
        QTest::newRow("no unit") << "100" << qint64(0);
        QTest::newRow("not a number") << "beaucoup MO" << qint64(0);
        QTest::newRow("blank") << "" << qint64(0);
    }
    void sizes()
    {
        QFETCH(QString, text);
        QFETCH(qint64, bytes);
        QCOMPARE(TInstallDetail::ParseSize(text), bytes);
    }

    void missingFileFails()
    {
        TAppliOrvand app;
        // An absent path returns false and leaves a text in Message.
        QVERIFY(!app.LoadInf("/nonexistent/APPLI.inf"));
        QVERIFY(!app.Message.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestInf)
#include "test_inf.moc"
