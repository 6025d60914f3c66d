// The VERLIS import without windows: step 1's checks on real zip files, the
// rows a first and a following import write, the log, phase failures rolled
// back whole, and a cancelled run.

#include "VerlisFixture.h"

#include "core/ETelmora.h"
#include "imports/Verlis_dmd.h"
#include "platform/base/Clock.h"

#include <QtTest>

using namespace tlm;
using namespace tlm::verlistest;
using imports::TdmdVERLIS;
using imports::VerlisObserver;
using imports::VerlisResult;

namespace {

// What step 1 says: its refusal, or the ETelmora's text.
QString prepareOutcome(TdmdVERLIS &v, const QString &year, const QString &file)
{
    try {
        return v.prepare(year, file);
    } catch (const ETelmora &e) {
        // The prefix separates a refusal that prepare returns from an exception it throws. A data
        // row can therefore expect either one, and the empty string still means the file was
        // accepted.
        return QStringLiteral("ETelmora: ") + e.message();
    }
}

// Returns an empty string whenever execute returns, whether its result is Done or Cancelled, and
// the message when execute throws an ETelmora.
QString runFailure(TdmdVERLIS &v, const VerlisObserver &o = {})
{
    try {
        v.execute(o);
    } catch (const ETelmora &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestVerlisDmd : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test, so a clock fixed by one test (firstImport) does not carry over into
    // the next.
    void cleanup() { base::Clock::reset(); }

    // The year changes on 1 September. On 2000-01-05 the school year began in 1999, which gives
    // "99".
    void defaultYear()
    {
        QCOMPARE(TdmdVERLIS::defaultYear(QDate(2024, 8, 31)), QStringLiteral("23"));
        QCOMPARE(TdmdVERLIS::defaultYear(QDate(2024, 9, 1)), QStringLiteral("24"));
        QCOMPARE(TdmdVERLIS::defaultYear(QDate(2000, 1, 5)), QStringLiteral("99"));
    }

    // Each row gives the year typed, the options passed to exportFile, the zip file name, the
    // expected outcome, and whether the work folder should exist afterwards. Rows with false are
    // refused on the name or the fields alone, before anything is extracted.
    void stepOneRefusals_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("workFolder");
        const QString good = QStringLiteral("ExportXML_TELMORA_0999001A.zip");
        const QString wrongName = QStringLiteral("Nom du fichier VERLIS incorrect");
        // A year made only of a space counts as no year.
        QTest::newRow("no year") << " " << QStringList{} << good << "Veuillez indiquer une année" << false;
        QTest::newRow("no file") << "24" << QStringList{} << QString()
                                 << "Veuillez indiquer un fichier pour les données en provenance de VERLIS" << false;
        QTest::newRow("name") << "24" << QStringList{} << "ExportXML_TELMOR4_0999001A.zip" << wrongName << false;
        QTest::newRow("short name") << "24" << QStringList{} << "0999001A.zip" << wrongName << false;
        // A code holding ';' or "..", though it has the right length, is refused with the same
        // message as a wrong prefix.
        QTest::newRow("code with ;") << "24" << QStringList{} << "ExportXML_TELMORA_0999;01A.zip" << wrongName << false;
        QTest::newRow("code with ..") << "24" << QStringList{} << "ExportXML_TELMORA_..999001.zip" << wrongName
                                      << false;
        // With the pupils file missing, the error names Eleves. With everything moved into a
        // sub-folder, it names Reference. So only the top level of the zip is searched, and
        // Reference is checked before Eleves.
        QTest::newRow("no pupils file") << "24" << QStringList{"layout=noeleves"} << good
                                        << "Fichier 0999001A_Eleves.xml introuvable" << true;
        QTest::newRow("sub-folder") << "24" << QStringList{"layout=subfolder"} << good
                                    << "Fichier 0999001A_Reference.xml introuvable" << true;
        // Year "23" is checked against the ANNEE_SCOLAIRE of the Reference file, and this fails
        // before Eleves is read.
        QTest::newRow("year of reference")
            << "23" << QStringList{} << good
            << "L'année scolaire '23' ne correspond pas au paramètre ANNEE_SCOLAIRE du fichier 0999001A_Reference.xml"
            << true;
        QTest::newRow("year of pupils")
            << "24" << QStringList{"eleves_year=2023"} << good
            << "L'année scolaire '24' ne correspond pas au paramètre ANNEE_SCOLAIRE du fichier 0999001A_Eleves.xml"
            << true;
        QTest::newRow("code of reference")
            << "24" << QStringList{"reference_uaj=0999001B"} << good
            << "Le numéro établissement extrait du nom du fichier '0999001A_Reference.xml' ne correspond pas au "
               "paramètre UAJ de ce fichier"
            << true;
        QTest::newRow("code of pupils")
            << "24" << QStringList{"eleves_uaj=0999001B"} << good
            << "Le numéro établissement extrait du nom du fichier '0999001A_Eleves.xml' ne correspond pas au "
               "paramètre UAJ de ce fichier"
            << true;
        QTest::newRow("malformed pupils") << "24" << QStringList{"broken=eleves"} << good
                                          << "ETelmora: Fichier 0999001A_Eleves incorrect : \rligne 2 : " << true;
        QTest::newRow("wrong root") << "24" << QStringList{"root=TLM_AUTRE"} << good
                                    << "ETelmora: Fichier 0999001A_Reference incorrect : \rélément racine "
                                       "TLM_REFERENCE attendu"
                                    << true;
        // A document that declares an external entity is refused when it is parsed.
        QTest::newRow("external entity") << "24" << QStringList{"xxe=1"} << good
                                         << "ETelmora: Fichier 0999001A_Eleves incorrect : \rligne 3 : entité "
                                            "externe x refusée"
                                         << true;
        // An ISO-8859-15 export is accepted like UTF-8.
        QTest::newRow("fine") << "24" << QStringList{"encoding=ISO-8859-15"} << good << "" << true;
    }
    void stepOneRefusals()
    {
        QFETCH(QString, year);
        QFETCH(QStringList, options);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(bool, workFolder);
        Seed s;
        const QString file = name.isEmpty() ? QString() : s.exportFile(options, name);
        TdmdVERLIS v(&s.dmd, s.tdb.tmpDir());
        const QString outcome = prepareOutcome(v, year, file);
        if (expected.endsWith(QLatin1String(": ")))
            QVERIFY2(outcome.startsWith(expected), qPrintable(outcome));
        else
            QCOMPARE(outcome, expected);
        // The work folder exists exactly when prepare got as far as extracting the zip.
        QCOMPARE(QFileInfo::exists(v.workFolder()), workFolder);
        if (expected.isEmpty()) {
            // Values read by a successful prepare. The year typed, "24", gives anneeScolaire
            // "2024".
            QCOMPARE(v.ImportRne(), kRne);
            QCOMPARE(v.denomPrinc(), QStringLiteral("COLLEGE DES TROIS FONTAINES DE LA VALLEE"));
            QCOMPARE(v.anneeScolaire(), QStringLiteral("2024"));
        }
    }

    // An archive whose entry path leaves the work folder is refused as a whole file, naming the
    // zip's path. Nothing escapes into the temporary directory.
    void extractionStaysInTheWorkFolder()
    {
        Seed s;
        const QString file = s.exportFile({"layout=traversal"});
        TdmdVERLIS v(&s.dmd, s.tdb.tmpDir());
        // Something of an earlier export is removed first.
        QDir().mkpath(v.workFolder());
        QFile old(v.workFolder() + "/0999001A_Reference.xml");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QCOMPARE(prepareOutcome(v, "24", file), QStringLiteral("ETelmora: Fichier ") + file + " incorrect");
        QVERIFY(!QFileInfo::exists(s.tdb.tmpDir() + "/escaped.txt"));
        QVERIFY(QDir(v.workFolder()).isEmpty());
    }

    void firstImport()
    {
        // The fixed clock produces the marker "VERLIS 03/09/2024 14:05" and the time and date in
        // the log's header.
        base::Clock::setFixed(QDateTime(QDate(2024, 9, 3), QTime(14, 5)));
        Seed s;
        TdmdVERLIS v(&s.dmd, s.tdb.tmpDir());
        QCOMPARE(v.prepare("24", s.exportFile()), QString());
        QStringList seen;
        VerlisObserver o;
        o.itemChecked = [&](int item, bool done) { seen << QStringLiteral("%1%2").arg(item).arg(done ? "+" : "-"); };
        QCOMPARE(v.execute(o), VerlisResult::Done);
        // All nine items, 0 to 8, are reported done, and none is unticked.
        QCOMPARE(seen, QStringList({"0+", "1+", "2+", "3+", "4+", "5+", "6+", "7+", "8+"}));
        QCOMPARE(v.logEntries(), QStringList());

        // UAADNP is cut to 30 characters. The 40-character name gives "COLLEGE DES TROIS FONTAINES
        // DE".
        QCOMPARE(s.rows("select UAADNP,UAADNC,UAATEL,UAALDS,UAACPL from F_UAA where UAARNE=?", {kRne}),
                 (QList<QVariantList>{
                     {"COLLEGE DES TROIS FONTAINES DE", "Trois Fontaines", "0478123456", "GENEVE", "69000"}}));
        QCOMPARE(s.rows("select ETOCOD,ETONOM,ETOBDS from F_ETO where UAARNE=? order by ETOCOD", {kRne}),
                 (QList<QVariantList>{{"0999002B", "Ecole du Centre", "LYON"},
                                      {"0999003C", "Ecole privée Œuvre", "LAUSANNE"},
                                      {"0999009Z", "Collège Voisin", "BALE"}}));
        // Sorted by TABNAT descending, the RG codes come before the LP codes.
        QCOMPARE(s.rows("select TABNAT,TABCOD,TABLIC from F_TABN order by TABNAT desc,TABCOD"),
                 (QList<QVariantList>{{"RG", "0", "EXT"},
                                      {"RG", "2", "DP DAN"},
                                      {"LP", "1", "PERE"},
                                      {"LP", "2", "MERE"},
                                      {"LP", "3", "AUTRE"}}));
        QCOMPARE(s.value("select count(*) from F_DIV where UAARNE=?", {kRne}).toInt(), 2);

        const auto pupils =
            s.rows("select ELENOET,ELENOM,ELEPRE,ELESEXE,ELEDATNAIS,ELETRSC,ELEREG,MEFLCF,MEFLCM,"
                   "PRESENT,ETOCOD_AD,ELECNAIS,ELELNAIS,ERENO,ELELI,ELEALI from F_ELE order by ELENOET");
        QCOMPARE(pupils.size(), 3);
        const QVariantList &m = pupils.at(0);
        QCOMPARE(m.mid(0, 4), (QVariantList{"00007", "MARTIN", "Hélène Françoise", "F"}));
        QCOMPARE(m.at(4).toDate(), QDate(2011, 3, 14));
        // Columns 5 to 12 are ELETRSC, ELEREG, MEFLCF, MEFLCM, PRESENT, ETOCOD_AD, ELECNAIS and
        // ELELNAIS.
        QCOMPARE(m.mid(5, 8), (QVariantList{"O", "2", "3EME", "GEN", "O", "0999009Z", "123", "LYON 3E"}));
        // Columns 14 and 15, ELELI and ELEALI. Column 13, ERENO, is a generated number and is not
        // compared.
        QCOMPARE(m.mid(14, 2), (QVariantList{"2", "1"}));
        const QVariantList &o2 = pupils.at(2); // 00123: left, unknown MEF, born in a town without code
        QCOMPARE(o2.mid(0, 4), (QVariantList{"00123", "ŒUVRE", "Noël", "M"}));
        // Pupil 00123 has ELETRSC 'N', no ELEREG, no MEF (its MEF is unknown), PRESENT 'N', and
        // only a town name for its birthplace.
        QCOMPARE(o2.mid(5, 8),
                 (QVariantList{"N", QVariant(), QVariant(), QVariant(), "N", "0999002B", QVariant(), "GRENOBLE"}));
        QCOMPARE(pupils.at(1).at(3), QVariant()); // sex code "3": nothing written
        QCOMPARE(pupils.at(1).at(5), QVariant("O"));

        // Only one address row. EAPADRE is cut to 32 characters: "12 CHEMIN DES VIGNES DU HAUT
        // COT". In this table ELENOET comes back as the integer 7.
        QCOMPARE(s.rows("select ELENOET,EAPADRE,EAPCCOM,EAPCLD,EAPDCOM,EAPLCOM,EAPTEL from F_EAP order by ELENOET"),
                 (QList<QVariantList>{{7, "12 CHEMIN DES VIGNES DU HAUT COT", "091", "69300", "069", "CALUIRE ET CUIRE",
                                       "0612345678"}}));

        const auto guardians =
            s.rows("select E.ERENOM,E.EREPRE,E.EREADR,E.ERELCOM,E.EREPAY,E.ERENP1,E.EREPP1,E.EREEP1,E.ERELP1,E.EREMEL1,"
                   "E.EREANOM,E.EREAPRE,E.EREALCOM,E.EREAPAY,E.ERENP2,E.EREPP2,E.ERENP3,E.EREPP3,E.ERELP3 "
                   "from F_ERE E join F_ELE P on P.ERENO=E.ERENO where P.ELENOET=? ",
                   {"00007"});
        QCOMPARE(guardians.size(), 1);
        // The same address is cut to 25 characters in EREADR ("12 CHEMIN DES VIGNES DU H"). The
        // row holds the second guardian's names, town and country, and up to three contacts, each
        // with a name and a telephone.
        QCOMPARE(guardians.first(),
                 (QVariantList{"MARTIN", "Sophie", "12 CHEMIN DES VIGNES DU H", "CALUIRE ET CUIRE", "FRANCE", "MARTIN",
                               "0711223344", "0472000001", "2", QVariant(), "MARTIN", "Paul", "MONTREAL", "CANADA",
                               "MARTIN", "0472000002", "DUPONT", "0600000003", "3"}));
        // 206, main guardian of 00123 but no contact; 204, a fourth contact, is nowhere.
        QCOMPARE(s.rows("select ERENOM,EREPRE,ERENP1 from F_ERE E join F_ELE P on P.ERENO=E.ERENO where P.ELENOET=?",
                        {"00123"}),
                 (QList<QVariantList>{{"ŒUVRE", "Gérard", QVariant()}}));
        QCOMPARE(
            s.value("select count(*) from F_ERE where ERENP1='DURAND' or ERENP2='DURAND' or ERENP3='DURAND'").toInt(),
            0);

        QCOMPARE(s.marker(), QStringLiteral("VERLIS 03/09/2024 14:05"));
        // The import's work tables RESP and PERS are dropped after a successful run.
        QVERIFY(!s.tableExists("RESP"));
        QVERIFY(!s.tableExists("PERS"));
        const QString log = readLog(v.logFileName());
        // The log for a clean run: a line of 55 '=', the start line, the establishment and the
        // four-digit year, another line of 55 '=', then the no-error line.
        QCOMPARE(log, QString(55, '=') +
                          "\n\nRécupération VERLIS lancée à 14:05 le 03/09/2024\n\n"
                          "Etablissement : COLLEGE DES TROIS FONTAINES DE LA VALLEE (0999001A)\n"
                          "Année scolaire : 2024\n\n" +
                          QString(55, '=') + "\n\n--- AUCUNE ERREUR CONSTATÉE ---\n");
        QCOMPARE(QFileInfo(v.logFileName()).fileName(), QStringLiteral("RecupVERLIS_0999001A.log"));
    }

    // The same export, once in UTF-8 and once in ISO-8859-15, must produce identical dumps. "Œ"
    // exists in ISO-8859-15 and not in Latin-1.
    void isoExportGivesTheSameRows()
    {
        QString dumps[2];
        const QStringList encodings = {"encoding=UTF-8", "encoding=ISO-8859-15"};
        for (int i = 0; i < 2; ++i) {
            Seed s;
            TdmdVERLIS v(&s.dmd, s.tdb.tmpDir());
            QCOMPARE(v.prepare("24", s.exportFile({encodings[i]})), QString());
            QCOMPARE(v.execute(), VerlisResult::Done);
            dumps[i] = s.dump();
        }
        // Checks that the UTF-8 run wrote the name, so the two dumps cannot match simply by both
        // missing it.
        QVERIFY(dumps[0].contains(QStringLiteral("ŒUVRE")));
        QCOMPARE(test::firstDifference(dumps[0], dumps[1]), QString());
    }

    // With notransport=1, pupil 102 carries an empty value where an integer is expected. Its
    // conversion fails, the pupil is logged and skipped, and the run still ends Done.
    void failedPupilIsLoggedAndSkipped()
    {
        Seed s;
        TdmdVERLIS v(&s.dmd, s.tdb.tmpDir());
        QCOMPARE(v.prepare("24", s.exportFile({"notransport=1"})), QString());
        QCOMPARE(v.execute(), VerlisResult::Done);
        QCOMPARE(v.logEntries(),
                 QStringList{"====> Elève (ELEVE_ID=102) non récupéré: '' n'est pas une valeur entière correcte"});
        const QString log = readLog(v.logFileName());
        // The log ends with the failure entry, a blank line and a line of 51 '-'. It has no
        // no-error line.
        QVERIFY(log.endsWith("\n====> Elève (ELEVE_ID=102) non récupéré: '' n'est pas une valeur entière correcte\n\n" +
                             QString(51, '-') + "\n"));
        QVERIFY(!log.contains("AUCUNE ERREUR"));
        // Nothing of 102 is written, not even half: the others are there.
        QCOMPARE(s.rows("select ELENOET from F_ELE order by ELENOET"), (QList<QVariantList>{{"00007"}, {"00045"}}));
        // Its guardian finds no pupil to link to.
        QCOMPARE(s.value("select count(*) from F_ERE").toInt(), 2);
    }

    // A second export over the first. A pupil entered by hand (PRESENT 'A', no number) keeps its
    // values. Pupil 00007 of another establishment is never touched. 00007 of kRne keeps its
    // ELEID, 00010 is added, 00045 and 00123 become 'N', and 104, with 31/02/2012, is logged and
    // skipped.
    void nextExport()
    {
        Seed s;
        // A pupil entered by hand, and one of another establishment with the same number.
        test::TestDatabase::Pupil hand;
        hand.rne = kRne;
        hand.present = "A";
        hand.nom = "SAISI";
        const int handId = s.tdb.addPupil(hand);
        s.tdb.addEtab("0999005E", "Autre");
        test::TestDatabase::Pupil other;
        other.rne = "0999005E";
        other.noet = "00007";
        other.nom = "AILLEURS";
        const int otherId = s.tdb.addPupil(other);
        {
            TdmdVERLIS v(&s.dmd, s.tdb.tmpDir());
            QCOMPARE(v.prepare("24", s.exportFile()), QString());
            QCOMPARE(v.execute(), VerlisResult::Done);
        }
        const int martin = s.value("select ELEID from F_ELE where UAARNE=? and ELENOET='00007'", {kRne}).toInt();
        // Pupils are looked up within kRne only, so two other-establishment rows numbered 00007 do
        // not disturb the match.
        s.tdb.addPupil(other); // a second identical row elsewhere: still not ours
        TdmdVERLIS v(&s.dmd, s.tdb.tmpDir());
        QCOMPARE(v.prepare("24", s.exportFile({"variant=next"})), QString());
        QCOMPARE(v.execute(), VerlisResult::Done);
        QCOMPARE(v.logEntries(),
                 QStringList{"====> Elève (ELEVE_ID=104) non récupéré: '31/02/2012' n'est pas une date correcte"});
        QCOMPARE(
            s.rows("select ELEID,ELENOET,PRESENT,DIVCOD,MEFLCF from F_ELE where UAARNE=? order by ELENOET", {kRne}),
            (QList<QVariantList>{
                {handId, QVariant(), "A", "6A", QVariant()},
                {martin, "00007", "O", "6B", "3EME"},
                {s.value("select ELEID from F_ELE where ELENOET='00010'").toInt(), "00010", "O", QVariant(),
                 QVariant()},
                {s.value("select ELEID from F_ELE where ELENOET='00045'").toInt(), "00045", "N", "6B", QVariant()},
                {s.value("select ELEID from F_ELE where ELENOET='00123'").toInt(), "00123", "N", "6B", QVariant()}}));
        // The other establishment's pupil is still named AILLEURS and still present.
        QCOMPARE(s.rows("select ELENOM,PRESENT from F_ELE where ELEID=?", {otherId}),
                 (QList<QVariantList>{{"AILLEURS", "O"}}));
        // The guardians are those of the new export only.
        QCOMPARE(s.value("select count(*) from F_ERE where UAARNE=?", {kRne}).toInt(), 1);
        // Last year's establishment stays known once, shared.
        QCOMPARE(s.value("select count(*) from F_ETO where ETOCOD='0999009Z'").toInt(), 0);
    }

    // Each row names a table whose deletes are blocked, the message the run throws, and the start
    // of the last log entry.
    void failedPhaseChangesNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("entry");
        QTest::newRow("divisions") << "F_DIV"
                                   << "problème pendant la récupération des divisions"
                                   << "====> DIVISIONS: ";
        QTest::newRow("guardians") << "F_ERE"
                                   << "problème pendant la récupération des responsables"
                                   << "====> RESPONSABLES: ";
    }
    void failedPhaseChangesNothing()
    {
        QFETCH(QString, table);
        QFETCH(QString, message);
        QFETCH(QString, entry);
        Seed s;
        {
            TdmdVERLIS first(&s.dmd, s.tdb.tmpDir());
            QCOMPARE(first.prepare("24", s.exportFile()), QString());
            QCOMPARE(first.execute(), VerlisResult::Done);
        }
        core::AppRegistry::write(kRne, "avant");
        auto &db = s.tdb.db();
        // A Firebird exception raised by a "before delete" trigger makes the phase that clears
        // this table fail. The DDL is then committed so the run sees it.
        db.executeImmediate("create exception E_VERLIS_TEST 'refus de test'");
        db.executeImmediate("create trigger T_VERLIS_TEST for " + table +
                            " before delete as begin exception E_VERLIS_TEST; end");
        s.tdb.commit();
        const QString before = s.dump();

        TdmdVERLIS v(&s.dmd, s.tdb.tmpDir());
        QCOMPARE(v.prepare("24", s.exportFile({"variant=next"})), QString());
        QStringList unticked;
        VerlisObserver o;
        o.itemChecked = [&](int item, bool done) {
            if (!done)
                unticked << QString::number(item);
        };
        try {
            v.execute(o);
            QFAIL("the run succeeded");
        } catch (const ETelmora &e) {
            QCOMPARE(e.message(), "Impossible de récupérer les données VERLIS : " + message);
        }
        // A failure in the divisions unticks item 2. A failure in the guardians unticks items 7
        // and 8.
        QCOMPARE(unticked, table == "F_DIV" ? QStringList{"2"} : QStringList({"7", "8"}));
        QVERIFY(v.logEntries().last().startsWith(entry));
        QVERIFY(v.logEntries().last().contains("refus de test"));
        QVERIFY(!readLog(v.logFileName()).contains("AUCUNE ERREUR"));
        // The whole run is rolled back, and the registry marker is still "avant".
        QCOMPARE(test::firstDifference(before, s.dump()), QString());
        QCOMPARE(s.marker(), QStringLiteral("avant"));
        // The work tables (guardians' names and telephones) go with the failed run.
        QVERIFY(!s.tableExists("RESP"));
        QVERIFY(!s.tableExists("PERS"));

        // Mended, the same window runs again.
        db.executeImmediate("drop trigger T_VERLIS_TEST");
        s.tdb.commit();
        // The same object runs again without a new prepare. This time it succeeds, so a failed
        // execute leaves it able to run again.
        QCOMPARE(runFailure(v), QString());
        // The log's no-error line and an empty list of entries go together.
        QVERIFY(readLog(v.logFileName()).contains("AUCUNE ERREUR") == v.logEntries().isEmpty());
        QVERIFY(!s.tableExists("RESP"));
        QVERIFY(!s.tableExists("PERS"));
        QVERIFY(s.marker().startsWith("VERLIS "));
        // Pupil 00010 of the second export is now written, exactly once.
        QCOMPARE(s.value("select count(*) from F_ELE where ELENOET='00010'").toInt(), 1);
    }

    // PERS cannot be made ready (here a view of that name): RESP is, and the
    // persons phase reports the failure; nothing is kept.
    void personsTableFailure()
    {
        Seed s;
        auto &db = s.tdb.db();
        // A view named PERS occupies the name of the work table, so that table cannot be created.
        // RDB$DATABASE is Firebird's one-row system table.
        db.executeImmediate("create view PERS (PERSONNE_ID) as select 1 from RDB$DATABASE");
        s.tdb.commit();
        const QString before = s.dump();
        TdmdVERLIS v(&s.dmd, s.tdb.tmpDir());
        QCOMPARE(v.prepare("24", s.exportFile()), QString());
        QStringList unticked;
        VerlisObserver o;
        o.itemChecked = [&](int item, bool done) {
            if (!done)
                unticked << QString::number(item);
        };
        QCOMPARE(runFailure(v, o), QStringLiteral("Impossible de récupérer les données VERLIS : Impossible de créer "
                                                  "la table temporaire pour les personnes"));
        // Item 6 may be reported unticked more than once, so duplicates are removed before
        // comparing.
        unticked.removeDuplicates();
        QCOMPARE(unticked, QStringList{"6"});
        // Two entries: the persons phase failure, then a problem while removing the work tables.
        QCOMPARE(v.logEntries().size(), 2);
        QVERIFY(v.logEntries().at(0).startsWith("====> PERSONNES: "));
        QCOMPARE(v.logEntries().at(1), QStringLiteral("Problème lors de la destruction des tables temporaires"));
        QCOMPARE(test::firstDifference(before, s.dump()), QString());
        // RESP, which was created, is still removed, and the database matches its state before the
        // run.
        QVERIFY(!s.tableExists("RESP"));
    }

    // Work tables left by a run that died are emptied before use: their rows
    // would otherwise link pupil 101 to nobody and name guardian 201 "FANTOME".
    void leftoverWorkTablesAreEmptied()
    {
        // The dump of a run on a fresh seed, with no leftover tables, is the reference result.
        QString expected;
        {
            Seed fresh;
            TdmdVERLIS v(&fresh.dmd, fresh.tdb.tmpDir());
            QCOMPARE(v.prepare("24", fresh.exportFile()), QString());
            QCOMPARE(v.execute(), VerlisResult::Done);
            expected = fresh.dump();
        }
        Seed s;
        // Through the program's own attachment: a table another attachment
        // has used cannot be dropped while that attachment lives.
        auto &db = s.dmd.IBTelmora;
        // The tables are made through the program's own attachment, so that the run can drop them
        // afterwards.
        db::FbTransaction tr(&db);
        db.executeImmediate("create table RESP (ELEVE_ID integer, TELMORA_ID integer, PERSONNE_ID integer, "
                            "ERENO integer)",
                            &tr);
        db.executeImmediate("create table PERS (PERSONNE_ID integer, NOM char(25), PRENOM char(25), "
                            "TEL_PERSONNEL char(15), TEL_PORTABLE char(15), TEL_PROFESSIONNEL char(15), "
                            "LIGNE1_ADRESSE char(32), LIGNE2_ADRESSE char(32), BOITE_POSTALE char(7), "
                            "COMMUNE_ETRANGERE char(32), CODE_POSTAL char(5), CODE_COMMUNE_INSEE char(5), "
                            "LL_PAYS char(40), CODE_DEPARTEMENT char(3), LIBELLE_POSTAL char(32), MEL char(60))",
                            &tr);
        // The DDL is committed before the inserts, so the tables exist when the rows are added.
        tr.commit();
        // Leftover rows link pupil 101 to person 201. If they were kept, the run would give
        // different links and a guardian named FANTOME.
        db.execute("insert into RESP (ELEVE_ID,TELMORA_ID,PERSONNE_ID,ERENO) values (101,999999,201,999999)", {}, &tr);
        db.execute("insert into PERS (PERSONNE_ID,NOM) values (201,'FANTOME')", {}, &tr);
        tr.commit();

        TdmdVERLIS v(&s.dmd, s.tdb.tmpDir());
        QCOMPARE(v.prepare("24", s.exportFile()), QString());
        QCOMPARE(v.execute(), VerlisResult::Done);
        // The result matches the fresh run, so the leftover rows were emptied and then the tables
        // removed.
        QCOMPARE(test::firstDifference(expected, s.dump()), QString());
        QVERIFY(!s.tableExists("RESP"));
        QVERIFY(!s.tableExists("PERS"));
    }

    void cancelDuringPupils()
    {
        Seed s;
        {
            TdmdVERLIS first(&s.dmd, s.tdb.tmpDir());
            QCOMPARE(first.prepare("24", s.exportFile()), QString());
            QCOMPARE(first.execute(), VerlisResult::Done);
        }
        core::AppRegistry::write(kRne, "avant");
        const QString before = s.dump();
        TdmdVERLIS v(&s.dmd, s.tdb.tmpDir());
        QCOMPARE(v.prepare("24", s.exportFile({"variant=next"})), QString());
        int current = -1;
        VerlisObserver o;
        o.phaseStarted = [&](int item, int) { current = item; };
        // phaseStarted keeps the current item. stepDone returns true, which asks for a cancel, at
        // the second record of item 5, the pupils.
        o.stepDone = [&](int position) { return current == 5 && position == 2; };
        // A cancel is a result, not an exception. The rows, the work tables and the marker are all
        // back as before.
        QCOMPARE(v.execute(o), VerlisResult::Cancelled);
        QCOMPARE(test::firstDifference(before, s.dump()), QString());
        QVERIFY(!s.tableExists("RESP"));
        QVERIFY(!s.tableExists("PERS"));
        QCOMPARE(s.marker(), QStringLiteral("avant"));
        // The last log entry records the user's cancel, and the log file has no no-error line.
        QCOMPARE(v.logEntries().last(), QStringLiteral("Récupération annulée par l'utilisateur"));
        QVERIFY(!readLog(v.logFileName()).contains("AUCUNE ERREUR"));
    }
};

QTEST_MAIN(TestVerlisDmd)
#include "test_verlisdmd.moc"
