// The pupils' files: sheets and lists read through their page models.

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "platform/base/Clock.h"
#include "reports/ImpDossier_frm.h"

#include "ReportsSite.h"

using namespace tlm;
using namespace tlm::reports;
using namespace tlm::reportstest;
using tlm::coretest::transcriptTexts;

// Tests for the pupils' dossier print window. They seed one shared school of five pupils in three
// divisions, with infirmary and pathology sheets and visits that carry revisit codes, weights and
// heights. Each test then clicks preview or OK buttons and compares the tagged texts of the page
// models that Previews collects, or the messages in the transcript. initTestCase writes and
// commits all rows before site->connect(), so every test reads the same data. init fixes the clock
// at 15/03/2026 so printed dates are stable, and clears the transcript so each test sees only its
// own messages.
class TestDossier : public QObject
{
    Q_OBJECT

    Site *site = nullptr;
    core::TdmdMain *dmd = nullptr;
    // Pupil ids returned by site->pupil in initTestCase; the tests use them only to attach sheets
    // and visits.
    int albert = 0, bernard = 0, parti = 0, emile = 0, guillemet = 0;

    // Starts from Site::visitOn for the pupil and date, then sets the revisit codes and the weight
    // and height exactly as typed, with a decimal comma. An empty weight or height means none was
    // recorded. Returns the number that addVisit assigns; among visits on the same day, the one
    // added later has the higher number.
    int visit(int who, const QDate &date, const QStringList &aRevoir, const QString &poids = QString(),
              const QString &taille = QString())
    {
        Visit v = Site::visitOn(who, date);
        v.aRevoir = aRevoir;
        v.poids = poids;
        v.taille = taille;
        return site->inst.tdb.addVisit(v);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        // The division "3'A" holds an apostrophe so that divisionWithQuote can check it survives
        // the division filter, the titles and the messages.
        site = new Site({"3A", "3B", "3'A"});
        test::TestDatabase &t = site->inst.tdb;
        albert = site->pupil(QStringLiteral("ALBERT"), QStringLiteral("3B"));
        bernard = site->pupil(QStringLiteral("BERNARD"), QStringLiteral("3B"));
        // parti is created with an extra "N" argument and never appears in any list, even though
        // it has an infirmary sheet and a visit with a revisit code.
        parti = site->pupil(QStringLiteral("PARTI"), QStringLiteral("3A"), QStringLiteral("N"));
        emile = site->pupil(QStringLiteral("EMILE"), QStringLiteral("3A"));
        guillemet = site->pupil(QStringLiteral("GUILLEMET"), QStringLiteral("3'A"));
        // From the lists test, the three flags are in turn urgency protocol, PAI and PPS. The
        // first flag is also ELFIPU (O, O, N for albert, bernard, guillemet) and the third is
        // ELFIHAND (N, O, N). emile has no infirmary sheet.
        t.addInfirmarySheet(albert, true, true, false);
        t.addInfirmarySheet(bernard, true, false, true);
        t.addInfirmarySheet(parti, false, true, true);
        t.addInfirmarySheet(guillemet, false, false, false);
        // Only albert's infirmary sheet gets observations, so the sheets test expects exactly one
        // "Observations :" label.
        t.db().execute(QStringLiteral("update F_ELFI set ELFIOBS=?, QUALID='01' where ELEID=?"),
                       {QStringLiteral("Asthme d'effort : ventoline en cas de crise, prévenir la famille."), albert});
        // albert's pathology sheet has an allergy and, through the update below, PATHASTH 'O'.
        // bernard's has neither and only gets an observation.
        t.addPathologySheet(albert, QStringLiteral("Arachides"), QString());
        t.addPathologySheet(bernard, QString(), QString());
        t.db().execute(QStringLiteral("update F_PATH set PATHOBSE=?, PATHASTH='O' where ELEID=?"),
                       {QStringLiteral("Suivi par le médecin scolaire"), albert});
        t.db().execute(QStringLiteral("update F_PATH set PATHOBSE=? where ELEID=?"),
                       {QStringLiteral("Rien à signaler"), bernard});
        // To see again at two visits: the later one counts.
        visit(albert, QDate(2025, 10, 1), {QStringLiteral("01")});
        // This later visit replaces the first: the revisit list shows 15/01/2026 and one TABLIL
        // line for each of its two codes.
        visit(albert, QDate(2026, 1, 15), {QStringLiteral("02"), QStringLiteral("06")});
        // This visit belongs to the pupil who left, so the revisit list still holds only albert.
        visit(parti, QDate(2026, 1, 15), {QStringLiteral("01")});
        // Weights and heights.
        visit(albert, QDate(2025, 11, 2), {}, QStringLiteral("40"), QStringLiteral("1,50"));
        // albert's last record wins: 45,5 / (1,55 × 1,55) = 45,5 / 2,4025 ≈ 18,94.
        visit(albert, QDate(2026, 2, 1), {}, QStringLiteral("45,5"), QStringLiteral("1,55"));
        // No height, so TAILLE and IMC print empty for bernard.
        visit(bernard, QDate(2025, 9, 20), {}, QStringLiteral("52"));
        visit(emile, QDate(2026, 1, 5), {}, QStringLiteral("38,2"), QStringLiteral("1,4"));
        // Two records on the same day: the later visit (higher number) counts.
        visit(emile, QDate(2026, 1, 5), {}, QStringLiteral("39"), QStringLiteral("1,41"));
        // Every row is committed before site->connect(), so the connected module reads the
        // complete data set.
        t.commit();
        site->connect();
        dmd = &site->dmd;
    }
    void cleanupTestCase() { delete site; }
    void init()
    {
        // Gives the sheets' subtitle "Le : 15/03/2026".
        ui::Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        ui::MessageService::clearTranscript();
    }
    void cleanup() { ui::Clock::reset(); }

    void numbers()
    {
        // Weights print with at least two integer digits and one decimal. The unit in "5 kg" is
        // dropped, giving "05,0".
        QCOMPARE(printedWeight(QStringLiteral("45,5")), QStringLiteral("45,5"));
        QCOMPARE(printedWeight(QStringLiteral("5 kg")), QStringLiteral("05,0"));
        QCOMPARE(printedWeight(QVariant()), QString());
        QCOMPARE(printedHeight(QStringLiteral("1,55")), QStringLiteral("1,55"));
        // The BMI is weight over height squared, with two decimals. It is empty when either value
        // is missing, zero or not a number.
        QCOMPARE(bodyMassIndex(QStringLiteral("45,5"), QStringLiteral("1,55")), QStringLiteral("18,94"));
        QCOMPARE(bodyMassIndex(QStringLiteral("45,5"), QVariant()), QString());
        QCOMPARE(bodyMassIndex(QStringLiteral("0"), QStringLiteral("1,55")), QString());
        QCOMPARE(bodyMassIndex(QStringLiteral("abc"), QStringLiteral("1,55")), QString());
        // 20 / 2,25 ≈ 8,888, padded to "08,89".
        QCOMPARE(bodyMassIndex(QStringLiteral("20"), QStringLiteral("1,5")), QStringLiteral("08,89"));
    }

    void titlesAndMessages()
    {
        // Default choice: all divisions.
        const DivisionChoice all;
        // ByDivision with an empty division gives the "sans division" wording.
        const DivisionChoice without{DivisionChoice::ByDivision, {}, {}};
        const DivisionChoice one{DivisionChoice::ByDivision, QStringLiteral("3A"), {}};
        // Only the PAI title breaks the line before the parenthesis.
        QCOMPARE(dossierTitle(DossierDoc::PAI, all),
                 QStringLiteral("LISTE DES ELEVES AYANT UN P.A.I.\n(toutes les divisions)"));
        QCOMPARE(dossierTitle(DossierDoc::PPS, one), QStringLiteral("LISTE DES ELEVES AYANT UN P.P.S. (division 3A)"));
        QCOMPARE(dossierTitle(DossierDoc::FichInf, without), QStringLiteral("FICHE(S) INFIRMERIE (sans division)"));
        QCOMPARE(dossierTitle(DossierDoc::Urgence, all),
                 QStringLiteral("LISTE DES ELEVES AYANT UN PROTOCOLE D'URGENCE (toutes les divisions)"));
        // Each document has its own phrasing for the empty message, and the division name is
        // quoted.
        QCOMPARE(dossierEmptyMessage(DossierDoc::FichPath, one),
                 QStringLiteral("Aucun élève de la division \"3A\" ne possède de fiche pathologie"));
        QCOMPARE(dossierEmptyMessage(DossierDoc::Urgence, one),
                 QStringLiteral("Aucun élève n'a un protocole d'urgence pour la division \"3A\""));
        QCOMPARE(dossierEmptyMessage(DossierDoc::ARevoir, without),
                 QStringLiteral("Aucun élève sans division à revoir"));
        QCOMPARE(dossierEmptyMessage(DossierDoc::IMC, all),
                 QStringLiteral("Aucun élève n'a un IMC pour cet établissement"));
    }

    void sheets()
    {
        // No printer is given; this test only uses previews.
        TfrmImpDossier frm(dmd, kEtab, nullptr);
        QCOMPARE(frm.windowTitle(), QStringLiteral("Dossier des élèves"));
        // Collects each previewed model in click order.
        Previews pv;
        frm.previewButton(int(DossierDoc::FichInf))->click();
        frm.previewButton(int(DossierDoc::FichPath))->click();
        QCOMPARE(pv.models.size(), size_t(2));
        const report::PageModel &inf = pv.models[0];
        const report::PageModel &path = pv.models[1];
        // Writes the pages as PDF so they can be looked at; the checks do not depend on it.
        writePdf(inf, QStringLiteral("dossier-infirmerie"));
        writePdf(path, QStringLiteral("dossier-pathologie"));
        QCOMPARE(inf.setup.orientation, report::Orientation::Landscape);
        QCOMPARE(texts(inf, QStringLiteral("titre")), QStringList{"FICHE(S) INFIRMERIE (toutes les divisions)"});
        QCOMPARE(texts(inf, QStringLiteral("sousTitre1")), QStringList{"Le : 15/03/2026"});
        // The pupil who left is never printed.
        QCOMPARE(texts(inf, QStringLiteral("NOMPRE")), (QStringList{"ALBERT Jean", "BERNARD Jean", "GUILLEMET Jean"}));
        QCOMPARE(texts(inf, QStringLiteral("ELFIPU")), (QStringList{"O", "O", "N"}));
        QCOMPARE(texts(inf, QStringLiteral("ELFIHAND")), (QStringList{"N", "O", "N"}));
        QCOMPARE(texts(inf, QStringLiteral("TABLIL")).value(0).isEmpty(), false);
        // Only the sheet with observations has them, under its line.
        QCOMPARE(texts(inf, QStringLiteral("obsLabel")), QStringList{"Observations :"});
        // The observation text sits between albert's line and bernard's, which proves it is placed
        // under its own row.
        const auto *obs = inf.pages[0].first(QStringLiteral("ELFIOBS_text"));
        QVERIFY(obs);
        QVERIFY(obs->rect.top() >= inf.pages[0].first(QStringLiteral("NOMPRE"))->rect.bottom());
        QVERIFY(inf.pages[0].find(QStringLiteral("NOMPRE"))[1]->rect.top() >= obs->rect.bottom());

        QCOMPARE(texts(path, QStringLiteral("NOMPRE")), (QStringList{"ALBERT Jean", "BERNARD Jean"}));
        QCOMPARE(texts(path, QStringLiteral("PATH")), (QStringList{"Oui", ""}));
        // Under the allergies for the first, under the update date for the second.
        const auto labels = path.pages[0].find(QStringLiteral("obsLabel"));
        QCOMPARE(labels.size(), size_t(2));
        QVERIFY(labels[0]->rect.left() > labels[1]->rect.left());
        QVERIFY(std::abs(labels[1]->rect.left() - path.pages[0].first(QStringLiteral("col_PATHDMAJ"))->rect.left()) <
                1);
        QVERIFY(std::abs(labels[0]->rect.left() - path.pages[0].first(QStringLiteral("col_PATHALLE"))->rect.left()) <
                1);
        QCOMPARE(texts(path, QStringLiteral("PATHOBSE")),
                 (QStringList{"Suivi par le médecin scolaire", "Rien à signaler"}));
    }

    void lists()
    {
        TfrmImpDossier frm(dmd, kEtab, nullptr);
        Previews pv;
        // Five previews in this order, then IMC again sorted by date, give models 0 to 5.
        for (DossierDoc d :
             {DossierDoc::PAI, DossierDoc::Urgence, DossierDoc::PPS, DossierDoc::ARevoir, DossierDoc::IMC})
            frm.previewButton(int(d))->click();
        // The date sort lists oldest first: BERNARD 20/09/2025, EMILE 05/01/2026, ALBERT
        // 01/02/2026. Without it, the expected order follows division (3A before 3B) and then
        // name.
        frm.cbxTriDate->setChecked(true);
        frm.previewButton(int(DossierDoc::IMC))->click();
        QCOMPARE(pv.models.size(), size_t(6));
        const auto &pai = pv.models[0], &urg = pv.models[1], &pps = pv.models[2], &rev = pv.models[3],
                   &imc = pv.models[4], &imcDate = pv.models[5];
        writePdf(urg, QStringLiteral("dossier-urgence"));
        writePdf(rev, QStringLiteral("dossier-arevoir"));
        writePdf(imc, QStringLiteral("dossier-imc"));
        QCOMPARE(texts(pai, QStringLiteral("titre")),
                 QStringList{"LISTE DES ELEVES AYANT UN P.A.I.\n(toutes les divisions)"});
        QCOMPARE(texts(pai, QStringLiteral("ELENOM")), QStringList{"ALBERT"});
        QCOMPARE(texts(urg, QStringLiteral("ELENOM")), (QStringList{"ALBERT", "BERNARD"}));
        QCOMPARE(texts(urg, QStringLiteral("TYPE")), (QStringList{"P.U.", "P.U."}));
        // The PAI list has no TYPE column; the urgency list shows "P.U." per row.
        QCOMPARE(texts(pai, QStringLiteral("col_TYPE")), QStringList{});
        QCOMPARE(texts(pps, QStringLiteral("ELENOM")), QStringList{"BERNARD"});
        // Seen again: one line, the later visit's date and people.
        QCOMPARE(texts(rev, QStringLiteral("ELENOM")), QStringList{"ALBERT"});
        QCOMPARE(texts(rev, QStringLiteral("DATE")), QStringList{"15/01/2026"});
        QCOMPARE(texts(rev, QStringLiteral("TABLIL")),
                 (QStringList{"Médecin de l'Education nationale", "Médecin traitant"}));
        // Body-mass index: the last record of each pupil.
        QCOMPARE(texts(imc, QStringLiteral("ELENOM")), (QStringList{"EMILE", "ALBERT", "BERNARD"}));
        QCOMPARE(texts(imc, QStringLiteral("DATE")), (QStringList{"05/01/2026", "01/02/2026", "20/09/2025"}));
        // 39 and 52 are padded to one decimal.
        QCOMPARE(texts(imc, QStringLiteral("POIDS")), (QStringList{"39,0", "45,5", "52,0"}));
        QCOMPARE(texts(imc, QStringLiteral("TAILLE")), (QStringList{"1,41", "1,55", ""}));
        QCOMPARE(texts(imc, QStringLiteral("IMC")), (QStringList{"19,62", "18,94", ""}));
        QCOMPARE(texts(imcDate, QStringLiteral("ELENOM")), (QStringList{"BERNARD", "EMILE", "ALBERT"}));
        // Every list had rows, so no empty message was raised.
        QVERIFY(transcriptTexts().isEmpty());
    }

    void emptySelections()
    {
        QTemporaryDir out;
        // A folder printer writes one JSON job per printed document in the temporary folder.
        report::ReportPrinter printer(report::ReportPrinter::folderPrefix() + out.path());
        TfrmImpDossier frm(dmd, kEtab, &printer);
        // Nothing is ticked, so OK only warns.
        frm.okButton()->click();
        QCOMPARE(transcriptTexts(), QStringList{"Veuillez cocher au moins un document à imprimer"});
        ui::MessageService::clearTranscript();

        // "Par division" without a division: no sheet; the other ticked document prints.
        frm.rgDivision->rbParDivision->click();
        frm.box(DossierDoc::FichInf)->setChecked(true);
        frm.box(DossierDoc::IMC)->setChecked(true);
        Previews pv;
        frm.previewButton(int(DossierDoc::FichInf))->click();
        QCOMPARE(transcriptTexts(), QStringList{"Aucun élève sans division ne possède de fiche infirmerie"});
        // This empty message is shown as a Custom box.
        QCOMPARE(ui::MessageService::transcript().value(0).type, ui::MsgType::Custom);
        ui::MessageService::clearTranscript();

        const int at3A = frm.rgDivision->cbxDivision->findText(QStringLiteral("3A"));
        frm.rgDivision->cbxDivision->setCurrentIndex(at3A);
        // setCurrentIndex does not emit activated, so the signal is sent by hand to make the
        // window use 3A.
        emit frm.rgDivision->cbxDivision->activated(at3A);
        // In 3A, emile has no infirmary sheet and parti has left, so the sheet only warns. The IMC
        // list still prints one job (emile's record), and the dialog is accepted.
        frm.okButton()->click();
        QCOMPARE(transcriptTexts(), QStringList{"Aucun élève de la division \"3A\" ne possède de fiche infirmerie"});
        QCOMPARE(QDir(out.path()).entryList({QStringLiteral("*.json")}).size(), 1);
        QCOMPARE(frm.result(), int(QDialog::Accepted));
    }

    void divisionWithQuote()
    {
        TfrmImpDossier frm(dmd, kEtab, nullptr);
        Previews pv;
        // Only guillemet is in 3'A, with an infirmary sheet and nothing else, so the other four
        // documents each give their empty message in click order.
        const int at = frm.rgDivision->cbxDivision->findText(QStringLiteral("3'A"));
        QVERIFY(at >= 0);
        frm.rgDivision->cbxDivision->setCurrentIndex(at);
        emit frm.rgDivision->cbxDivision->activated(at);
        frm.previewButton(int(DossierDoc::FichInf))->click();
        QCOMPARE(pv.models.size(), size_t(1));
        QCOMPARE(texts(pv.models[0], QStringLiteral("NOMPRE")), QStringList{"GUILLEMET Jean"});
        QCOMPARE(texts(pv.models[0], QStringLiteral("titre")), QStringList{"FICHE(S) INFIRMERIE (division 3'A)"});
        for (DossierDoc d : {DossierDoc::FichPath, DossierDoc::PAI, DossierDoc::ARevoir, DossierDoc::IMC})
            frm.previewButton(int(d))->click();
        QCOMPARE(transcriptTexts(), (QStringList{"Aucun élève de la division \"3'A\" ne possède de fiche pathologie",
                                                 "Aucun élève n'a un PAI pour la division \"3'A\"",
                                                 "Aucun élève à revoir pour la division \"3'A\"",
                                                 "Aucun élève n'a un IMC pour la division \"3'A\""}));
    }
};

// Creates the application and runs each private slot in order, with init and cleanup around each
// test.
QTEST_MAIN(TestDossier)
#include "test_dossier.moc"
