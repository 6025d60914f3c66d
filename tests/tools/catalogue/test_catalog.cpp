// The catalogue of an installation medium: reading catalog.inf, presence
// conditions, installed versions and the ticking rules of an installation.
#include "maintlib/UParamInstall.h"
#include "platform/machine/VersionInfo.h"
#include "tools/catalogue/UListAppliOrvand.h"

#include "maintlib/MachineFixture.h"

using namespace catalogue;
using tlm::ui::MessageService;

namespace {

// The medium folder in Windows form; load writes catalog.inf and every INF named by an Info: entry
// beside it, so each one resolves from the catalogue's own folder.
const char kMedia[] = "C:\\Media\\Catalogue\\";

// Groups SANTE (Ordre 2) and OUTILS (Ordre 1), the tool ORV_SVG, the application APPLI and a
// catalogue dependency of APPLI on ORV_SVG. Lines in extraApps land at the end of [Applications],
// before [Dependances], so an extra application joins the same section.
QByteArray catalog(const QString &extraApps = {})
{
    return ("[Groupes]\r\n"
            "Nom: SANTE; NomLong: Santé scolaire; Ordre: 2\r\n"
            "Nom: OUTILS; NomLong: Outils; Ordre: 1\r\n"
            "[Outils]\r\n"
            "Nom: ORV_SVG; Groupe: OUTILS; Info: ORV_SVG.inf\r\n"
            "[Applications]\r\n"
            "Nom: APPLI; Groupe: SANTE; Info: APPLI.inf\r\n" +
            extraApps + "[Dependances]\r\nApplication: APPLI; Requiert: ORV_SVG\r\n")
        .toUtf8();
}

const QByteArray kTool = "[Application]\r\nNom=ORV_SVG\r\nNomLong=Outil de sauvegarde\r\nVersion=1.2.0\r\nCtrlVer=O\r\n"
                         "Signature=C:\\WinAppli\\ORV_Svg\\ORV_Svg.exe\r\n"
                         "[Composants]\r\nNom: PROG; Action: setup_svg.exe\r\n"
                         "[Monoposte]\r\nComposants=PROG\r\nTaille=1 MO\r\n";

// APPLI's signature uses {Unite}, so it depends on the SANTE group's unit; BASE has its own
// signature file and PROG requires BASE. The Monoposte detail lists "BASE_TEST PROG", takes 12,5
// MO and requires ORV_SVG. applicationExtra goes at the end of [Application]; sections are
// appended after [Monoposte].
QByteArray appli(const QString &applicationExtra = {}, const QString &sections = {})
{
    return ("[Application]\r\nNom=APPLI\r\nNomLong=Application d'essai\r\nVersion=2.2.0\r\n"
            "Signature={Unite}:\\WinAppli\\Appli\\appli.exe\r\n" +
            applicationExtra +
            "[Composants]\r\n"
            "Nom: BASE; NomLong: Base; Action: setup.exe BASE; Signature: {Unite}:\\Appli\\base.ok\r\n"
            "Nom: PROG; NomLong: Programmes; Action: setup.exe PROG\r\n"
            "[Dependances]\r\nComposant: PROG; Requiert: BASE\r\n"
            "[Monoposte]\r\nComposants=BASE_TEST PROG\r\nTaille=12,5 MO\r\nRequiert=ORV_SVG\r\n" +
            sections)
        .toUtf8();
}

} // namespace

// Each test starts from a fresh MachineFixture, a new TParamInstall and a new TListAppliOrvand
// under the Monoposte install kind; the list reads its groups and units through the params it is
// given in load.
class TestCatalog : public QObject
{
    Q_OBJECT

    MachineFixture m;
    std::unique_ptr<maint::TParamInstall> params;
    // Reset before params in cleanup, since load stores raw pointers to params in it.
    std::unique_ptr<TListAppliOrvand> list;

    // Loads a medium; the SANTE group on C: when unit.
    bool load(const QByteArray &app, bool unit = true, const QByteArray &cat = catalog())
    {
        MachineFixture::write(QString(kMedia) + "catalog.inf", cat);
        MachineFixture::write(QString(kMedia) + "ORV_SVG.inf", kTool);
        MachineFixture::write(QString(kMedia) + "APPLI.inf", app);
        // Both pointers go to the same params, set before LoadCatalog reads the medium.
        list->MainParams = params.get();
        list->EffectiveParams = params.get();
        // setUnit runs only after this call, because it looks the SANTE group up in
        // params->Groupes, which the catalogue fills; a failing load still returns its result
        // after the unit is set.
        const bool ok = list->LoadCatalog(QString(kMedia) + "catalog.inf");
        if (unit)
            setUnit();
        return ok;
    }
    // Gives SANTE the unit "C:", so {Unite} in APPLI's paths expands to C; runEtab shows
    // "{Code}-{Unite}" turning into "0750001A-C".
    void setUnit() { params->Groupes.Find("SANTE")->Unite = params->Unites.Add("C:"); }
    TAppliOrvand *app() { return list->Find("APPLI"); }
    // Creates the file on the fixture machine and, when a version is given, a sidecar whose
    // FileVersion the version checks read; without a version the file exists but carries no
    // version.
    static void installed(const QString &path, const QString &version = {})
    {
        MachineFixture::write(path);
        if (!version.isEmpty())
            QVERIFY(tlm::machine::VersionInfo::writeSidecar(maint::NativePath(path), {{"FileVersion", version}}));
    }
    // Texts of every message MessageService has recorded, in order; tests compare it with the
    // exact messages expected, CRLFs included.
    static QStringList texts()
    {
        QStringList out;
        for (const auto &r : MessageService::transcript())
            out << r.text;
        return out;
    }

private slots:
    void init()
    {
        m.setUp();
        MessageService::clearAnswers();
        // CurrentDetail picks the detail of the current install kind, so each test starts again on
        // [Monoposte].
        maint::SetInstallKind(maint::ikMonoposte);
        params = std::make_unique<maint::TParamInstall>();
        list = std::make_unique<TListAppliOrvand>();
    }
    void cleanup()
    {
        list.reset();
        params.reset();
        // Queued answers are dropped so one a test left unused cannot answer a question in the
        // next test.
        MessageService::clearAnswers();
        m.tearDown();
    }

    void readsTheCatalogue()
    {
        QVERIFY2(load(appli()), qPrintable(list->Message));
        // ORV_SVG and APPLI.
        QCOMPARE(list->Count(), 2);
        // Sorted by the groups' order: the tools' group comes first.
        QCOMPARE(list->Items(0)->Code, QString("ORV_SVG"));
        QVERIFY(list->Items(0)->Outil);
        QCOMPARE(app()->Groupe->Caption(), QString("Santé scolaire"));
        // The single requirement comes from the [Dependances] line of catalog.inf.
        QCOMPARE(app()->Requis.size(), 1);
        // "BASE_TEST" names BASE too.
        QCOMPARE(app()->CurrentDetail().Composants.size(), 2);
        QCOMPARE(app()->RequiredTools(), QList<TAppliOrvand *>{list->Find("ORV_SVG")});
    }

    void aBrokenInfKeepsTheRest_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing") << true;
        QTest::newRow("corrupt") << false;
    }
    // A missing AUTRE.inf and one with a line outside any section both make LoadCatalog return
    // false with the file named in Message, while ORV_SVG and APPLI are still loaded and AUTRE is
    // left out.
    void aBrokenInfKeepsTheRest()
    {
        QFETCH(bool, missing);
        const QByteArray cat = catalog("Nom: AUTRE; Groupe: SANTE; Info: AUTRE.inf\r\n");
        // Only the corrupt row writes AUTRE.inf; the missing row leaves it absent.
        if (!missing)
            MachineFixture::write(QString(kMedia) + "AUTRE.inf", "ligne hors section\r\n[Application]\r\n");
        QVERIFY(!load(appli(), true, cat));
        QVERIFY2(list->Message.contains("AUTRE.inf"), qPrintable(list->Message));
        QCOMPARE(list->Count(), 2);
        QVERIFY(!list->Find("AUTRE"));
    }

    void conditions_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("present"); // letters of the files present
        QTest::addColumn<bool>("holds");
        // The terms are a.txt, NOT b.txt (<> negates, {Unite} expands to C) and C.TXT. "only C"
        // holds, which rules out grouping it as A AND (NOT B OR C): that would give false AND
        // true. It also holds although the file is written c.txt, so the name is matched
        // regardless of case.
        const QString abc = "C:\\c\\a.txt AND <>{Unite}:\\c\\b.txt OR C:\\c\\C.TXT";
        QTest::newRow("A, not B") << abc << "a" << true;
        QTest::newRow("A and B") << abc << "ab" << false;
        QTest::newRow("A and B, C") << abc << "abc" << true;
        QTest::newRow("only C") << abc << "c" << true;
        QTest::newRow("nothing") << abc << "" << false;
        QTest::newRow("one term") << "C:\\c\\a.txt"
                                  << "a" << true;
        // A blank condition never holds, even with all three files present.
        QTest::newRow("blank") << ""
                               << "abc" << false;
    }
    void conditions()
    {
        QFETCH(QString, condition);
        QFETCH(QString, present);
        QFETCH(bool, holds);
        QVERIFY(load(appli()));
        // Each letter in present writes C:\c\<letter>.txt in lower case.
        for (QChar c : present)
            MachineFixture::write(QString("C:\\c\\") + c + ".txt");
        const TAppliTemoin t(app(), "X", condition);
        QCOMPARE(t.Holds(), holds);
        // No unit for the group: never holds.
        app()->Groupe->Unite = nullptr;
        QVERIFY(!t.Holds());
    }

    void installedVersionsCompareAsNumbers()
    {
        QVERIFY(load(appli("CtrlVer=O\r\n")));
        // No file at the signature yet, so it is not installed.
        QVERIFY(!app()->IsInstalled());
        app()->Version = "7.0.10";
        installed("C:\\WinAppli\\Appli\\appli.exe", "7.0.9.0");
        QVERIFY(!app()->IsInstalled());
        installed("C:\\WinAppli\\Appli\\appli.exe", "7.0.10.3");
        QVERIFY(app()->IsInstalled());
        QCOMPARE(FileVersion3(maint::NativePath("C:\\WinAppli\\Appli\\appli.exe")), QString("7.0.10"));
    }

    void updateCheck_data()
    {
        QTest::addColumn<QString>("pourVersion");
        QTest::addColumn<QString>("found"); // empty: not installed
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong version")
            << "2.1;\"2.2\""
            << "2.0.0.0"
            << "La version actuellement installée sur ce poste\r\nne peut pas être mise à jour :\r\n\r\n"
               "  - Version(s) attendue(s) : 2.1, 2.2\r\n  - Version trouvée : 2.0.0";
        QTest::newRow("not installed") << "2.1;2.2"
                                       << ""
                                       << "Ce programme d'installation est destiné\r\nà la mise à jour d'une "
                                          "précédente version.\r\nOr, aucune version n'a été détectée sur ce poste.";
        QTest::newRow("expected version") << "2.1;2.2"
                                          << "2.2.0.7"
                                          << "";
        // With an empty entry in the list, finding no installed version is accepted and nothing is
        // shown.
        QTest::newRow("empty entry, not installed") << ";2.1"
                                                    << ""
                                                    << "";
    }
    // Ticking APPLI runs the PourVersion check; a failure leaves it unticked and shows a single
    // Information message.
    void updateCheck()
    {
        QFETCH(QString, pourVersion);
        QFETCH(QString, found);
        QFETCH(QString, message);
        // The tool is installed first so that only APPLI's own check decides the tick.
        installed("C:\\WinAppli\\ORV_Svg\\ORV_Svg.exe", "1.2.0.0");
        QVERIFY(load(appli("PourVersion=" + pourVersion + "\r\n")));
        // An empty found leaves appli.exe absent.
        if (!found.isEmpty())
            installed("C:\\WinAppli\\Appli\\appli.exe", found);
        app()->SetState(1);
        if (message.isEmpty()) {
            QCOMPARE(app()->State(), 1);
            QVERIFY(texts().isEmpty());
        } else {
            QCOMPARE(app()->State(), 0);
            QCOMPARE(texts(), QStringList{message});
            QCOMPARE(MessageService::transcript().at(0).type, tlm::ui::MsgType::Information);
        }
    }

    // [Suppressions] names VIEILLE, detected by its signature file; while that file exists,
    // ticking APPLI first asks to uninstall it.
    void previousApplicationMustGoFirst()
    {
        installed("C:\\WinAppli\\ORV_Svg\\ORV_Svg.exe", "1.2.0.0");
        QVERIFY(load(appli({}, "[Suppressions]\r\nNom: VIEILLE; Signature: {Unite}:\\Vieille\\v.exe\r\n")));
        QStringList asked;
        int answer = -1;
        // Records each name asked for and returns answer: -1 is reported as a launch failure, and
        // the 1 set later lets the tick stand.
        list->Uninstall = [&](const QString &name) {
            asked << name;
            return answer;
        };
        // Not present: nothing asked.
        app()->SetState(1);
        QCOMPARE(app()->State(), 1);
        app()->SetState(0);
        MachineFixture::write("C:\\Vieille\\v.exe");
        const QString question = "Avant d'installer \"Application d'essai\",\r\nvous devez d'abord désinstaller "
                                 "\"VIEILLE\".\r\n\r\nVoulez-vous lancer la désinstallation maintenant ?";
        // No: Uninstall is never called and APPLI stays unticked.
        MessageService::pushAnswer(tlm::ui::mbNo);
        app()->SetState(1);
        QCOMPARE(app()->State(), 0);
        QCOMPARE(texts(), QStringList{question});
        QVERIFY(asked.isEmpty());

        MessageService::clearTranscript();
        // Yes with -1 returned: Uninstall runs once for VIEILLE and its failure message follows
        // the question, still unticked.
        MessageService::pushAnswer(tlm::ui::mbYes);
        app()->SetState(1);
        QCOMPARE(app()->State(), 0);
        QCOMPARE(asked, QStringList{"VIEILLE"});
        QCOMPARE(texts(),
                 QStringList({question, "La désinstallation automatique de \"VIEILLE\"\r\nn'a pas pu être "
                                        "lancée...\r\n\r\nVeuillez procéder à une désinstallation manuelle."}));

        // With 1 returned the tick is kept, though C:\Vieille\v.exe still exists.
        answer = 1;
        MessageService::pushAnswer(tlm::ui::mbYes);
        app()->SetState(1);
        QCOMPARE(app()->State(), 1);
    }

    void missingToolIsTicked_data()
    {
        QTest::addColumn<bool>("expert");
        QTest::newRow("expert") << true;
        QTest::newRow("normal") << false;
    }
    void missingToolIsTicked()
    {
        QFETCH(bool, expert);
        // The <CRLF> in Avertissement becomes a real CRLF in the message shown.
        QVERIFY(load(appli("Avertissement=Attention<CRLF>lisez ceci\r\n")));
        list->ExpertMode = expert;
        // Ticking one component asks for the one it needs as well.
        app()->Composants.Find("PROG")->SetState(1);
        // Ticking PROG ticks APPLI, and its Requiert=ORV_SVG ticks the tool.
        QCOMPARE(app()->State(), 1);
        QCOMPARE(list->Find("ORV_SVG")->State(), 1);
        QStringList expected;
        // Only expert mode shows the tool's missing file; the Avertissement comes in both modes,
        // after it.
        if (expert)
            expected << "L'outil \"ORV_SVG\" va être installé :\r\n\r\nFichier manquant :\r\n"
                        "C:\\WinAppli\\ORV_Svg\\ORV_Svg.exe\r\n\r\n";
        expected << "Attention\r\nlisez ceci";
        QCOMPARE(texts(), expected);
        // An older tool is ticked as well; a good one is not.
        list->ClearTicks();
        installed("C:\\WinAppli\\ORV_Svg\\ORV_Svg.exe", "1.1.9.0");
        app()->SetState(1);
        QCOMPARE(list->Find("ORV_SVG")->State(), 1);
        list->ClearTicks();
        installed("C:\\WinAppli\\ORV_Svg\\ORV_Svg.exe", "1.10.0.0");
        app()->SetState(1);
        QCOMPARE(list->Find("ORV_SVG")->State(), 0);
    }

    void componentRules()
    {
        installed("C:\\WinAppli\\ORV_Svg\\ORV_Svg.exe", "1.2.0.0");
        QVERIFY(load(appli()));
        TComposant *base = app()->Composants.Find("BASE");
        TComposant *prog = app()->Composants.Find("PROG");
        // Set by hand, as "Unique: O" in the INF would set it.
        base->Unique = true;
        app()->SetState(1);
        QCOMPARE(app()->State(), 1);
        // Once BASE is there it cannot be installed twice, but PROG may go on it.
        MachineFixture::write("C:\\Appli\\base.ok");
        // Consistency rechecks the ticks against the files now present: BASE, unique and found by
        // base.ok, is unticked with a message while PROG keeps its tick, and APPLI then reports 2.
        list->Consistency();
        QCOMPARE(base->Etat, 0);
        QCOMPARE(prog->Etat, 1);
        QCOMPARE(app()->State(), 2);
        QCOMPARE(base->Message, QString("Ce composant est déjà installé et il ne peut pas être installé deux fois"));
        // Without BASE, PROG cannot stay.
        QFile::remove(maint::NativePath("C:\\Appli\\base.ok"));
        // With base.ok gone and BASE unticked, PROG loses its tick; the message names BASE by its
        // NomLong.
        list->Consistency();
        QCOMPARE(prog->Etat, 0);
        QCOMPARE(prog->Message, QString("(nécessite l'installation de \"Base\")"));
        // An empty action cannot be ticked.
        prog->Action.clear();
        // BASE is ticked first, so PROG staying at 0 comes only from its empty action.
        base->SetState(1);
        prog->SetState(1);
        QCOMPARE(prog->Etat, 0);
    }

    void mandatoryApplicationWaitsForItsUnit()
    {
        installed("C:\\WinAppli\\ORV_Svg\\ORV_Svg.exe", "1.2.0.0");
        // The mandatory condition "<>{Unite}:\..." holds while appli.exe is absent. Loaded without
        // a unit, {Unite} has no value, so CanInstall is false and Preselect leaves APPLI
        // unticked; once SANTE has C:, Preselect ticks it.
        QVERIFY(load(appli({}, "[InstallObligatoire]\r\nSignature=<>{Unite}:\\WinAppli\\Appli\\appli.exe\r\n"), false));
        QVERIFY(!app()->CanInstall());
        list->Preselect();
        QCOMPARE(app()->State(), 0);
        setUnit();
        list->Preselect();
        QCOMPARE(app()->State(), 1);
        // Ticked by hand while its condition does not hold: unticked.
        MachineFixture::write("C:\\WinAppli\\Appli\\appli.exe");
        list->Consistency();
        QCOMPARE(app()->State(), 0);
    }

    void selectedSize()
    {
        // The tool is installed first, so it is not ticked and adds nothing to the total.
        installed("C:\\WinAppli\\ORV_Svg\\ORV_Svg.exe", "1.2.0.0");
        QVERIFY(load(appli()));
        QCOMPARE(list->SelectedSize(), maint::SizeText(0));
        app()->SetState(1);
        // APPLI's Monoposte Taille of 12,5 MO, shown as "12,5 Mo".
        QCOMPARE(list->SelectedSize(), QString("12,5 Mo"));
    }

    void runEtab()
    {
        QVERIFY(load(appli()));
        // The parameter file and its folder exist so the code entered can be saved there and read
        // back through LoadFrom.
        params->FileName = "C:\\WinAppli\\ORV_Inst\\Param\\Orv_Inst.ini";
        maint::ForceDirectories("C:\\WinAppli\\ORV_Inst\\Param");
        QStringList reported;
        list->OnEtabChanged = [&](const QString &c) { reported << c; };
        // Asked when the set has none, then kept in the set.
        list->AskEtabCode = [] { return QString("0691234S"); };
        QCOMPARE(list->RunEtab(), QString("0691234S"));
        QCOMPARE(params->Etablissements.List(), QStringList{"0691234S"});
        maint::TParamInstall saved;
        QVERIFY(saved.LoadFrom(params->FileName));
        QCOMPARE(saved.Etablissements.List(), QStringList{"0691234S"});
        // Several: chosen.
        list->ForgetEtab();
        params->Etablissements.Add("0750001A");
        QStringList offered;
        list->ChooseEtab = [&](const QStringList &codes) {
            offered = codes;
            return codes.at(1);
        };
        QCOMPARE(list->RunEtab(), QString("0750001A"));
        QCOMPARE(offered.size(), 2);
        // The first code, the empty one from ForgetEtab, then the chosen code.
        QCOMPARE(reported, QStringList({"0691234S", "", "0750001A"}));
        // {Code} is the run's code.
        QCOMPARE(app()->Expand("{Code}-{Unite}"), QString("0750001A-C"));
    }
};

QTEST_GUILESS_MAIN(TestCatalog)
#include "test_catalog.moc"
