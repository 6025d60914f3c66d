// The exemption lists, the notices to families, the accident registers and
// the vaccination lists, read through their page models.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "core/ETelmora.h"
#include "platform/base/Clock.h"
#include "platform/ui/MaskedDateEdit.h"
#include "reports/ImpAvis_frm.h"
#include "reports/ImpDispense_frm.h"
#include "reports/ImpRegAcc_frm.h"
#include "reports/ImpVaccin_frm.h"
#include "reports/ImpDossier_frm.h"
#include "support/FakeHost.h"

#include "ReportsSite.h"

using namespace tlm;
using namespace tlm::reports;
using namespace tlm::reportstest;
using tlm::coretest::transcriptTexts;

// Each slot builds its own Site fixture and forms, so slots share no data; the only state common
// to all of them is the French default locale and the clock fixed around each slot.
class TestRegisters : public QObject
{
    Q_OBJECT

private slots:
    // The French locale makes the dates asserted below come out as "15/03/2026" and "01/09/25".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
    // Fixing the clock at 15 March 2026, 10:00 makes "today" predictable for titles such as "Au :
    // 15/03/2026" and for the default end dates; cleanup resets it so no later slot inherits the
    // fixed time.
    void init() { ui::Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 0))); }
    void cleanup() { ui::Clock::reset(); }

    // Six exemptions over three pupils, one recorded at kNeighbour, checked through the full list,
    // the per-division choices, the long-exemption list and the two dated lists.
    void exemptionLists()
    {
        Site s;
        const int a = s.pupil(QStringLiteral("ALBERT"), QStringLiteral("3A"));
        const int b = s.pupil(QStringLiteral("BERNARD"), QStringLiteral("3B"));
        // CLEMENT has no division, which exercises the "sans division" choice and the ordering
        // after every division.
        const int c = s.pupil(QStringLiteral("CLEMENT"), QString());
        // Each call adds one visit that carries a single exemption from "from" to "to"; the
        // establishment defaults to kEtab.
        auto exempt = [&](int pupil, int type, const QDate &from, const QDate &to, const QString &rne = kEtab) {
            Visit v = Site::visitOn(pupil, from, rne);
            v.dispenses = {{type, from, to, QStringLiteral("02"), QStringLiteral("genou")}};
            s.inst.tdb.addVisit(v);
        };
        exempt(a, 3, QDate(2026, 3, 1), QDate(2026, 3, 31));              // 31 days
        exempt(b, 1, QDate(2025, 10, 1), QDate(2025, 10, 1).addDays(90)); // exactly 90 after: not long
        exempt(b, 2, QDate(2025, 10, 1), QDate(2025, 10, 1).addDays(91)); // long
        exempt(c, 4, QDate(2025, 9, 1), QDate(2025, 9, 1).addDays(100));  // long
        exempt(c, 4, QDate(2026, 1, 1), QDate(2026, 1, 1).addDays(120));  // long, same type
        exempt(c, 4, QDate(2024, 9, 1), QDate(2024, 9, 1).addDays(95), kNeighbour);
        s.connect();
        // The division combo is filled when the form is constructed, so its count can be checked
        // straight away.
        TfrmImpDispense frm(&s.dmd, kEtab, &s.printer);
        QCOMPARE(frm.windowTitle(), QStringLiteral("Impression des dispenses"));
        QCOMPARE(frm.rgDivision->cbxDivision->count(), 3);

        const QDate today = ui::Clock::today();
        // An empty DivisionChoice means every division, as the subtitle "(toutes les divisions)"
        // shows.
        PreparedList all = frm.dmd()->prepareEnreg({}, today);
        report::PageModel m = all.layout();
        writePdf(m, QStringLiteral("dispenses-toutes"));
        QCOMPARE(texts(m, QStringLiteral("titre")), QStringList{"LISTE DE TOUTES LES DISPENSES ENREGISTRÉES"});
        QCOMPARE(texts(m, QStringLiteral("sousTitre1")), QStringList{"Au : 15/03/2026 (toutes les divisions)"});
        QCOMPARE(texts(m, QStringLiteral("UAADNP")), QStringList{"COLLEGE LES TILLEULS"});
        // The pupil without a division comes after every division.
        QCOMPARE(texts(m, QStringLiteral("NOMPRE")),
                 (QStringList{"ALBERT Jean", "BERNARD Jean", "BERNARD Jean", "CLEMENT Jean", "CLEMENT Jean"}));
        // Day counts are inclusive: 1 to 31 March gives 31, and start + 90 gives 91. They are
        // sorted as strings because the order of one pupil's rows is not asserted, so "101" sorts
        // before "31". The kNeighbour exemption (96 days) is absent because this list keeps only
        // kEtab.
        QStringList days = texts(m, QStringLiteral("NBJRS"));
        days.sort();
        QCOMPARE(days, (QStringList{"101", "121", "31", "91", "92"}));
        QCOMPARE(texts(m, QStringLiteral("col_NBJRS")), QStringList{"Nb jrs"});
        QCOMPARE(texts(m, QStringLiteral("TABLIL")).value(0), QStringLiteral("Infirmier(ère)"));

        // ByDivision with code "3A" keeps only ALBERT's exemption.
        DivisionChoice byDiv{DivisionChoice::ByDivision, QStringLiteral("3A"), {}};
        m = frm.dmd()->prepareEnreg(byDiv, today).layout();
        QCOMPARE(texts(m, QStringLiteral("NOMPRE")), QStringList{"ALBERT Jean"});
        QCOMPARE(texts(m, QStringLiteral("sousTitre1")), QStringList{"Au : 15/03/2026 (Division 3A)"});
        // A division code holding a quote is a value, never SQL.
        QVERIFY(frm.dmd()->prepareEnreg({DivisionChoice::ByDivision, QStringLiteral("3'A"), {}}, today).skipped());
        // ByDivision with an empty code selects the pupils that have no division.
        DivisionChoice without{DivisionChoice::ByDivision, {}, {}};
        m = frm.dmd()->prepareEnreg(without, today).layout();
        QCOMPARE(texts(m, QStringLiteral("NOMPRE")), (QStringList{"CLEMENT Jean", "CLEMENT Jean"}));
        QCOMPARE(texts(m, QStringLiteral("sousTitre1")), QStringList{"Au : 15/03/2026 (sans division)"});

        // Over three months: one line per pupil and type; the sum spans establishments.
        m = frm.dmd()->prepareLong(today).layout();
        writePdf(m, QStringLiteral("dispenses-longues"));
        // BERNARD's 91-day exemption is not long but his 92-day one is, so the cut falls between
        // 91 and 92 inclusive days. CLEMENT's count is 2, yet his sum is 101 + 121 + 96 = 318
        // because it adds the kNeighbour exemption.
        QCOMPARE(texts(m, QStringLiteral("NOMPRE")), (QStringList{"BERNARD Jean", "CLEMENT Jean"}));
        QCOMPARE(texts(m, QStringLiteral("DISPL")), (QStringList{"Autre enseignement", "E.P.S. totale"}));
        QCOMPARE(texts(m, QStringLiteral("NOMBRE")), (QStringList{"1", "2"}));
        QCOMPARE(texts(m, QStringLiteral("CUMUL")), (QStringList{"92", QString::number(101 + 121 + 96)}));

        // Running on a date: every division whatever the choice; E.P.S. only types 3 and 4.
        frm.rgDivision->rbParDivision->click();
        // Division index 0 is chosen on purpose: the dated list still shows pupils from two
        // divisions, which proves the choice is ignored.
        frm.rgDivision->cbxDivision->setCurrentIndex(0);
        // On 10/03/2026, ALBERT (1–31 March) and CLEMENT (1 January + 120 days) are under
        // exemption; BERNARD's exemptions ended in January.
        frm.medEnCours->setDate(QDate(2026, 3, 10));
        // On 05/10/2025 BERNARD's types 1 and 2 are active but are not E.P.S. types; CLEMENT's
        // type 4 from 1 September runs to 10 December, so he is the only row.
        frm.medSport->setDate(QDate(2025, 10, 5));
        Previews pv;
        // Buttons 2 and 3 preview the dated list and the E.P.S. list; Previews collects each model
        // in click order.
        frm.previewButton(2)->click();
        frm.previewButton(3)->click();
        QCOMPARE(pv.models.size(), size_t(2));
        QCOMPARE(texts(pv.models[0], QStringLiteral("NOMPRE")), (QStringList{"ALBERT Jean", "CLEMENT Jean"}));
        QCOMPARE(texts(pv.models[0], QStringLiteral("sousTitre1")), QStringList{"En cours le : 10/03/2026"});
        // Only the E.P.S. list is checked for landscape orientation.
        QCOMPARE(pv.models[1].setup.orientation, report::Orientation::Landscape);
        QCOMPARE(texts(pv.models[1], QStringLiteral("NOMPRE")), QStringList{"CLEMENT Jean"});
        QCOMPARE(texts(pv.models[1], QStringLiteral("DISPOBS")), QStringList{"genou"});
        writePdf(pv.models[1], QStringLiteral("dispenses-eps"));
    }

    // With no exemption recorded, every list must end in a message and no print job.
    void exemptionMessages()
    {
        Site s;
        s.connect();
        TfrmImpDispense frm(&s.dmd, kEtab, &s.printer);
        // The first OK, with no list ticked, yields the "cocher au moins une liste" message.
        frm.okButton()->click();
        frm.medEnCours->setDate(QDate(2026, 3, 10));
        // With all four lists ticked, each finds nothing and adds its own message, in the order of
        // the boxes.
        for (int doc = 0; doc < 4; ++doc)
            frm.documentBox(doc)->setChecked(true);
        frm.okButton()->click();
        QCOMPARE(transcriptTexts(),
                 (QStringList{"Veuillez cocher au moins une liste à imprimer", "Aucune dispense enregistrée",
                              "Aucune dispense supérieure à 3 mois", "Aucune dispense enregistrée à la date donnée",
                              "Aucune dispense E.P.S. à la date donnée"}));
        // The message at index 1, "Aucune dispense enregistrée", is raised as a Warning.
        QCOMPARE(ui::MessageService::transcript().value(1).type, ui::MsgType::Warning);
        QCOMPARE(s.jobs(), 0);
    }

    // Indexes 0 to 14 map to fixed codes, and index 14 maps to an empty code; -1 and a null
    // QVariant both give an empty string.
    void noticeCodes()
    {
        const QStringList expected = {"NC", "A", "AV", "P", "T", "S", "B", "V", "HEP", "ROR", "EC", "TT", "C", "H", ""};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(noticeCode(i), expected[i]);
        QCOMPARE(noticeCode(-1), QString());
        QCOMPARE(noticeCode(QVariant()), QString());
    }

    void noticesOfTheYear()
    {
        Site s;
        const int a = s.pupil(QStringLiteral("ALBERT"), QStringLiteral("3A"));
        const int b = s.pupil(QStringLiteral("BERNARD"), QStringLiteral("3B"));
        const int c = s.pupil(QStringLiteral("CLEMENT"), QStringLiteral("4A"));
        // The lambda returns the visit number from addVisit so that one notice can later be
        // updated by PNUM.
        auto notice = [&](int pupil, const QString &division, const QDate &date, QList<int> avis) {
            Visit v = Site::visitOn(pupil, date);
            v.division = division;
            v.avis = avis;
            return s.inst.tdb.addVisit(v);
        };
        const int pa = notice(a, QStringLiteral("3A"), QDate(2026, 1, 10), {2});
        // Codes 1 and 13 print as "A" and "H", matching the noticeCode table.
        notice(b, QStringLiteral("3B"), QDate(2025, 11, 5), {1, 13});
        // CLEMENT's visit without a division is the row that the blank filter finds.
        notice(c, QString(), QDate(2025, 12, 1), {7});
        // A division code holding a quote must come back as plain text in PDIVCOD.
        notice(c, QStringLiteral("3'A"), QDate(2025, 12, 2), {5});
        // Marking ALBERT's notice as answered moves it behind every unanswered notice, so it
        // prints last with its QUAINF text.
        s.inst.db().execute(QStringLiteral("update F_PASAVI set RETOUR='O', QUAINF='Vu le médecin' where PNUM=?"),
                            {pa});
        // Forty notices of one more pupil push the list onto a second page.
        const int d = s.pupil(QStringLiteral("DUBOIS"), QStringLiteral("4A"));
        // Forty code-0 notices dated from 01/09/2025 are the earliest visits, so 01/09/2025 is the
        // first PDA printed.
        for (int i = 0; i < 40; ++i)
            notice(d, QStringLiteral("4A"), QDate(2025, 9, 1).addDays(i), {0});
        s.inst.tdb.commit();
        s.connect();
        TfrmImpAvis frm(&s.dmd, kEtab, &s.printer);
        Previews pv;

        // Division choice through the controls: the list selects "Par division",
        // another choice or Delete clears it.
        TDivisionChooser *rg = frm.rgDivision;
        // The division combo shows up to 15 items in bold.
        QCOMPARE(rg->cbxDivision->maxVisibleItems(), 15);
        QVERIFY(rg->cbxDivision->font().bold());
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to stand for a
        // user's choice, which must check "Par division"; index 1 is 3B here.
        rg->cbxDivision->setCurrentIndex(1);
        emit rg->cbxDivision->activated(1);
        QVERIFY(rg->rbParDivision->isChecked());
        frm.previewButton(0)->click();
        QCOMPARE(texts(pv.models.back(), QStringLiteral("NOM")), (QStringList{"BERNARD", "BERNARD"}));
        QCOMPARE(texts(pv.models.back(), QStringLiteral("AVIS")), (QStringList{"A", "H"}));
        QCOMPARE(texts(pv.models.back(), QStringLiteral("sousTitre1")), QStringList{"(division 3B)"});
        // Delete empties the combo, and choosing "Toutes" also clears a selected division.
        QTest::keyClick(rg->cbxDivision, Qt::Key_Delete);
        QCOMPARE(rg->cbxDivision->currentIndex(), -1);
        rg->cbxDivision->setCurrentIndex(0);
        rg->rbToutes->click();
        QCOMPARE(rg->cbxDivision->currentIndex(), -1);

        // A blank filter: the visits without division.
        QTest::mouseClick(rg->edtFiltre, Qt::LeftButton);
        QVERIFY(rg->rbFiltre->isChecked());
        frm.previewButton(0)->click();
        QCOMPARE(texts(pv.models.back(), QStringLiteral("NOM")), QStringList{"CLEMENT"});
        QCOMPARE(texts(pv.models.back(), QStringLiteral("AVIS")), QStringList{"V"});
        QCOMPARE(texts(pv.models.back(), QStringLiteral("sousTitre1")), QStringList{"(sans division)"});
        // The filter is text, never SQL: a quote and "%" are plain characters.
        for (const QString &f : {QStringLiteral("3"), QStringLiteral("3'"), QStringLiteral("%")}) {
            rg->edtFiltre->setText(f);
            frm.previewButton(0)->click();
        }
        QCOMPARE(pv.models.size(), size_t(4));
        // The order BERNARD (5 November), BERNARD, CLEMENT (2 December), then the answered ALBERT
        // shows unanswered notices first, then by date.
        QCOMPARE(texts(pv.models[2], QStringLiteral("NOM")), (QStringList{"BERNARD", "BERNARD", "CLEMENT", "ALBERT"}));
        QCOMPARE(texts(pv.models[3], QStringLiteral("NOM")), QStringList{"CLEMENT"});
        QCOMPARE(texts(pv.models[3], QStringLiteral("PDIVCOD")), QStringList{"3'A"});
        QCOMPARE(texts(pv.models[2], QStringLiteral("sousTitre1")), QStringList{"(divisions \"3...\")"});
        QCOMPARE(transcriptTexts(), QStringList{"Aucun avis pour l'année en cours."}); // "%" finds nothing
        // The "nothing found" message uses the Custom type.
        QCOMPARE(ui::MessageService::transcript().value(0).type, ui::MsgType::Custom);

        // Every division: unanswered notices first, then by visit date; footer n/N.
        rg->rbToutes->click();
        frm.previewButton(0)->click();
        const report::PageModel &m = pv.models.back();
        writePdf(m, QStringLiteral("avis-annee"));
        QCOMPARE(m.setup.orientation, report::Orientation::Landscape);
        // 40 DUBOIS rows + 2 BERNARD + 2 CLEMENT + 1 ALBERT = 45 rows, which fills two pages,
        // numbered 1/2 and 2/2.
        QCOMPARE(m.pageCount(), 2);
        QCOMPARE(texts(m, QStringLiteral("page")), (QStringList{"1/2", "2/2"}));
        // The AVIS and RETOUR column headings are turned 90 degrees on the landscape page.
        QCOMPARE(m.pages[0].first(QStringLiteral("col_AVIS"))->angle, 90);
        QCOMPARE(m.pages[0].first(QStringLiteral("col_RETOUR"))->angle, 90);
        const QStringList noms = texts(m, QStringLiteral("NOM"));
        QCOMPARE(noms.size(), 45);
        QCOMPARE(noms.last(), QStringLiteral("ALBERT"));
        QCOMPARE(texts(m, QStringLiteral("QUAINF")).last(), QStringLiteral("Vu le médecin"));
        QCOMPARE(texts(m, QStringLiteral("PDA")).first(), QStringLiteral("01/09/2025"));
    }

    // Past-year notices are written straight into the H_PASSAG and H_PASAVI tables rather than
    // through addVisit.
    void noticesOfPreviousYears()
    {
        Site s;
        const int here = s.pupil(QStringLiteral("ICI"), QStringLiteral("3A"));
        // AILLEURS is registered with kNeighbour; although its notice 9003 is recorded under
        // kEtab, it must not appear in the list.
        const int gone = s.pupil(QStringLiteral("AILLEURS"), QStringLiteral("3A"), QStringLiteral("O"), kNeighbour);
        auto history = [&](int pnum, int pupil, const QString &rne, const QString &year, int avis,
                           const QString &retour) {
            // Each history visit is category 'E', nature 'P', dated 1 October of its year, with
            // ANNEE holding the year text.
            s.inst.db().execute(QStringLiteral("insert into H_PASSAG (PNUM,PERSNUM,PERSCAT,PDA,PNAT,UAARNE,ANNEE) "
                                               "values (?,?,'E',?,'P',?,?)"),
                                {pnum, pupil, QDate(year.toInt(), 10, 1), rne, year});
            s.inst.db().execute(QStringLiteral("insert into H_PASAVI (PNUM,AVISID,RETOUR) values (?,?,?)"),
                                {pnum, avis, retour});
        };
        // ICI's 2023 notice, recorded at kNeighbour, is still listed; codes 3 and 12 print as "P"
        // and "C", in date order with RETOUR "N" then "O".
        history(9001, here, kNeighbour, QStringLiteral("2023"), 3, QStringLiteral("N"));
        history(9002, here, kEtab, QStringLiteral("2024"), 12, QStringLiteral("O"));
        history(9003, gone, kEtab, QStringLiteral("2024"), 4, QStringLiteral("N"));
        s.inst.tdb.commit();
        s.connect();
        TfrmImpAvis frm(&s.dmd, kEtab, &s.printer);
        Previews pv;
        frm.previewButton(1)->click();
        QCOMPARE(pv.models.size(), size_t(1));
        const report::PageModel &m = pv.models[0];
        writePdf(m, QStringLiteral("avis-precedentes"));
        // Unlike the current-year list, the previous-year list is portrait.
        QCOMPARE(m.setup.orientation, report::Orientation::Portrait);
        QCOMPARE(texts(m, QStringLiteral("titre")),
                 QStringList{"LISTE DES AVIS AUX FAMILLES\n POUR L'ANNEE PRECEDENTE"});
        QCOMPARE(texts(m, QStringLiteral("sousTitre1")), QStringList{"Le : 15/03/2026"});
        QCOMPARE(texts(m, QStringLiteral("NOM")), (QStringList{"ICI", "ICI"}));
        QCOMPARE(texts(m, QStringLiteral("AVIS")), (QStringList{"P", "C"}));
        QCOMPARE(texts(m, QStringLiteral("RETOUR")), (QStringList{"N", "O"}));
    }

    void accidentRegisters()
    {
        Site s;
        const int a = s.pupil(QStringLiteral("ALBERT"), QStringLiteral("3A"));
        const int b = s.pupil(QStringLiteral("BERNARD"), QStringLiteral("3B"));
        // A staff member of kEtab, entered with category "P", shares the numbering with pupils.
        tlm::test::TestDatabase::Staff st;
        st.nom = QStringLiteral("MARTIN");
        st.prenom = QStringLiteral("Paul");
        st.rne = kEtab;
        const int staff = s.inst.tdb.addStaff(st);
        auto accident = [&](int person, const QString &cat, const QDate &date, const QString &nature) {
            Visit v = Site::visitOn(person, date);
            v.perscat = cat;
            tlm::test::TestDatabase::Accident acc;
            acc.nature = nature;
            v.accident = acc;
            return s.inst.tdb.addVisit(v);
        };
        const int pa = accident(a, QStringLiteral("E"), QDate(2025, 9, 10), QStringLiteral("01"));
        // An accident with no nature appears in neither register but still takes a number.
        accident(b, QStringLiteral("E"), QDate(2025, 9, 11), QString());
        const int pc = accident(b, QStringLiteral("E"), QDate(2025, 9, 12), QStringLiteral("02"));
        const int pd = accident(staff, QStringLiteral("P"), QDate(2025, 9, 13), QStringLiteral("01"));
        // Numbers follow the date across every accident, including the August one outside the
        // period: 20/08 = 1, 10/09 = 2, 11/09 = 3, 12/09 = 4, 13/09 = 5. Nature "01" goes to the
        // minor register (2 and 5) and "02" to the declared one (4).
        accident(a, QStringLiteral("E"), QDate(2025, 8, 20), QStringLiteral("01")); // before the period, numbered first
        s.inst.db().execute(QStringLiteral("update F_ACC set ACCCDIDP=1, ACCCDIDS=2 where PNUM=?"), {pa});
        s.inst.db().execute(QStringLiteral("update F_ACC set ACCCDIDP=1 where PNUM=?"), {pd});
        // Only the declared accident carries the four stop and care dates that the declared
        // register prints.
        s.inst.db().execute(QStringLiteral("update F_ACC set ACCCDIDP=2, ACCDCI=?, ACCDCF=?, ACCDPFS=?, ACCDFS=? "
                                           "where PNUM=?"),
                            {QDate(2025, 9, 12), QDate(2025, 9, 20), QDate(2025, 9, 13), QDate(2025, 9, 14), pc});
        s.inst.tdb.commit();
        s.connect();
        // The start is built from "01/09" and 2025 (01/09/25), and the end defaults to the fixed
        // today, 15/03/26.
        TfrmImpRegAcc frm(&s.dmd, kEtab, QStringLiteral("01/09"), 2025, &s.printer);
        QCOMPARE(frm.medDebut->text(), QStringLiteral("01/09/25"));
        QCOMPARE(frm.medFin->text(), QStringLiteral("15/03/26"));
        Previews pv;
        frm.previewButton(0)->click();
        frm.previewButton(1)->click();
        QCOMPARE(pv.models.size(), size_t(2));
        const report::PageModel &minor = pv.models[0];
        const report::PageModel &declared = pv.models[1];
        writePdf(minor, QStringLiteral("registre-benins"));
        writePdf(declared, QStringLiteral("registre-declares"));
        QCOMPARE(texts(minor, QStringLiteral("titre")), QStringList{"Registre des accidents bénins"});
        QCOMPARE(texts(minor, QStringLiteral("periode")), QStringList{"Période du : 01/09/25 au 15/03/26"});
        QCOMPARE(texts(minor, QStringLiteral("NO")), (QStringList{"2", "5"}));
        QCOMPARE(texts(minor, QStringLiteral("NOMPRE")), (QStringList{"ALBERT Jean", "MARTIN Paul"}));
        QCOMPARE(texts(minor, QStringLiteral("ACCCDLIB")),
                 (QStringList{"Machine à bois (scie, raboteuse, toupie)", "Utilisation d'une machine"}));
        // The minor register has none of the date columns; the declared one has each of the four
        // exactly once.
        QVERIFY(texts(minor, QStringLiteral("col_ACCDCI")).isEmpty());
        QCOMPARE(texts(minor, QStringLiteral("LIEULIB")).value(0), QStringLiteral("Cour de récréation"));
        QCOMPARE(texts(declared, QStringLiteral("titre")), QStringList{"Registre des accidents déclarés"});
        QCOMPARE(texts(declared, QStringLiteral("NO")), QStringList{"4"});
        QCOMPARE(texts(declared, QStringLiteral("ACCDCF")), QStringList{"20/09/2025"});
        for (const char *h : {"col_ACCDCI", "col_ACCDCF", "col_ACCDPFS", "col_ACCDFS"})
            QCOMPARE(texts(declared, QLatin1String(h)).size(), 1);
        QCOMPARE(texts(declared, QStringLiteral("col_ACCDPFS")), QStringList{"F.P.S."});
        // The start field has focus, unless no widget has focus at all.
        QVERIFY(frm.medDebut->hasFocus() || QApplication::focusWidget() == nullptr);

        // A period without declared accidents: the headings alone.
        frm.medDebut->setText(QStringLiteral("13/09/25"));
        frm.previewButton(1)->click();
        QVERIFY(texts(pv.models.back(), QStringLiteral("NO")).isEmpty());
        QCOMPARE(texts(pv.models.back(), QStringLiteral("col_NOMPRE")), QStringList{"NOM -Prénoms"});
        QVERIFY(transcriptTexts().isEmpty());

        // Nothing ticked.
        frm.okButton()->click();
        QCOMPARE(transcriptTexts(), QStringList{"Veuillez cocher au moins un registre à imprimer"});
    }

    // R1 gives the next dose five years on ("Rappel - 5 ans"), I2 adds 30 days, I3 adds 365, and
    // VA has no next dose.
    void vaccinationRules()
    {
        const QDate d(2020, 3, 10);
        QCOMPARE(nextDose(QStringLiteral("R1"), d).date, QDate(2025, 3, 10));
        QCOMPARE(nextDose(QStringLiteral("R1"), d).label, QStringLiteral("Rappel - 5 ans"));
        QCOMPARE(nextDose(QStringLiteral("I1"), d).label, QStringLiteral("Injection - Deuxième"));
        QCOMPARE(nextDose(QStringLiteral("I2"), d).date, d.addDays(30));
        QCOMPARE(nextDose(QStringLiteral("I3"), d).date, d.addDays(365));
        QCOMPARE(nextDose(QStringLiteral("RD"), d).label, QStringLiteral("Rappel - 10 ans"));
        QVERIFY(!nextDose(QStringLiteral("VA"), d).date.isValid());
        QVERIFY(nextDose(QStringLiteral("VA"), d).label.isEmpty());
        // 2026: "50" is 2050, so a start in 2051 with an end in 2049 widens the period.
        QCOMPARE(periodThreshold(), QDate(2050, 1, 1));
        // Only a start beyond the threshold with an end before it counts as widened; a normal
        // period or one wholly past the threshold does not.
        QVERIFY(widenedPeriod(QDate(2051, 1, 1), QDate(2049, 1, 1), periodThreshold()));
        QVERIFY(!widenedPeriod(QDate(1990, 1, 1), QDate(2026, 1, 1), periodThreshold()));
        QVERIFY(!widenedPeriod(QDate(2051, 1, 1), QDate(2052, 1, 1), periodThreshold()));
    }

    void vaccinationLists()
    {
        Site s;
        const int a = s.pupil(QStringLiteral("ALBERT"), QStringLiteral("3A"));
        s.pupil(QStringLiteral("BERNARD"), QStringLiteral("3A"));
        const int c = s.pupil(QStringLiteral("CLEMENT"), QStringLiteral("3B"));
        // PARTI, entered with flag "N", is absent from the lists.
        s.pupil(QStringLiteral("PARTI"), QStringLiteral("3A"), QStringLiteral("N"));
        s.pupil(QStringLiteral("GUILLEMET"), QStringLiteral("3'A"));
        const int d = s.pupil(QStringLiteral("DURAND"), QString());
        // Vaccine 10 entries fill the D.T.P. list, and vaccine 1 and 2 entries fill the B.C.G.
        // list.
        s.inst.tdb.addVaccination(d, 10, QDate(2021, 6, 1), QStringLiteral("R1"));
        s.inst.tdb.addVaccination(a, 10, QDate(2018, 5, 1), QStringLiteral("I3"));
        s.inst.tdb.addVaccination(a, 10, QDate(2020, 3, 10), QStringLiteral("R1"));
        s.inst.tdb.addVaccination(c, 10, QDate(1990, 1, 1), QStringLiteral("R5")); // on the start date: left out
        s.inst.tdb.addVaccination(c, 1, QDate(2015, 1, 1), QStringLiteral("VA"));
        s.inst.tdb.addVaccination(c, 2, QDate(2016, 1, 1), QStringLiteral("C+"));
        s.inst.tdb.addVaccination(a, 2, QDate(2016, 1, 1), QStringLiteral("CO"));
        s.connect();
        TfrmImpVaccin frm(&s.dmd, kEtab, &s.printer);
        // The start defaults to 01/01/90.
        QCOMPARE(frm.medDebut->text(), QStringLiteral("01/01/90"));
        Previews pv;
        frm.previewButton(0)->click();
        frm.previewButton(2)->click();
        const report::PageModel &dtp = pv.models[0];
        const report::PageModel &bcg = pv.models[1];
        writePdf(dtp, QStringLiteral("vaccins-dtp"));
        writePdf(bcg, QStringLiteral("vaccins-bcg"));
        QCOMPARE(texts(dtp, QStringLiteral("titre")).value(0), QStringLiteral("Vaccination(s) - D.T.P."));
        QCOMPARE(texts(dtp, QStringLiteral("UAADNP")).size(), 4); // the heading block on every page
        QCOMPARE(texts(dtp, QStringLiteral("sousTitre1")).value(0),
                 QStringLiteral("effectuées entre le : 01/01/90 et le : 15/03/26"));
        // Rows follow division order: "3'A" sorts before "3A", and DURAND without a division comes
        // last.
        QCOMPARE(texts(dtp, QStringLiteral("NOMPRE")),
                 (QStringList{"GUILLEMET Jean", "ALBERT Jean", "BERNARD Jean", "CLEMENT Jean", "DURAND Jean"}));
        // ALBERT's latest dose (R1, 10/03/2020) is shown rather than the 2018 I3 one, and its next
        // dose is R1 + 5 years = 10/03/2025; DURAND's R1 of 01/06/2021 gives 01/06/2026. CLEMENT's
        // columns stay empty.
        QCOMPARE(texts(dtp, QStringLiteral("DATE1")), (QStringList{"", "10/03/2020", "", "", "01/06/2021"}));
        QCOMPARE(texts(dtp, QStringLiteral("NATURE1")), (QStringList{"", "Rappel 1 an", "", "", "Rappel 1 an"}));
        QCOMPARE(texts(dtp, QStringLiteral("DATE2")), (QStringList{"", "10/03/2025", "", "", "01/06/2026"}));
        QCOMPARE(texts(dtp, QStringLiteral("NATURE2")), (QStringList{"", "Rappel - 5 ans", "", "", "Rappel - 5 ans"}));
        // One division per page, numbered again; the pupils without a division last.
        QCOMPARE(dtp.pageCount(), 4);
        QCOMPARE(texts(dtp, QStringLiteral("page")), (QStringList{"1/1", "1/1", "1/1", "1/1"}));
        QCOMPARE(texts(dtp, QStringLiteral("DIVCOD")), (QStringList{"3'A", "3A", "3B", ""}));
        // CLEMENT's two entries fill both nature columns; ALBERT's "CO" fills DATE2 but leaves
        // NATURE2 empty.
        QCOMPARE(texts(bcg, QStringLiteral("NATURE2")), (QStringList{"", "", "", "Contrôle Positif", ""}));
        QCOMPARE(texts(bcg, QStringLiteral("DATE2")), (QStringList{"", "01/01/2016", "", "01/01/2016", ""}));
        QCOMPARE(texts(bcg, QStringLiteral("NATURE1")), (QStringList{"", "", "", "Vaccination", ""}));

        // Dates in the wrong order: the wording of each button.
        frm.medFin->setText(QStringLiteral("01/01/89"));
        frm.previewButton(0)->click();
        frm.documentBox(0)->setChecked(true);
        frm.okButton()->click();
        QCOMPARE(transcriptTexts(), (QStringList{"La date de fin doit être supérieure ou égale à la date de début",
                                                 "La date de fin doit être supérieure ou égaleà la date de début"}));
        QCOMPARE(ui::MessageService::transcript().value(0).type, ui::MsgType::Error);
        // No new model and no print job follow the refusal.
        QCOMPARE(pv.models.size(), size_t(2));
        QCOMPARE(s.jobs(), 0);
        QVERIFY(frm.isVisible() || !frm.result());
    }

    // Each registered menu command must open its window under the expected name, caption and help
    // number.
    void openedFromTheMenu()
    {
        Site s;
        s.connect();
        testsupport::FakeHost host(&s.dmd);
        host.context().setCurrentEtab(kEtab, 1);
        registerRegisters(host);
        // Holds the menu action, the window's object name, its caption and the help number that
        // the help button must request.
        struct Command
        {
            const char *action, *window, *caption;
            int help;
        };
        const Command commands[] = {{"mniDispenses", "frmImpDispense", "Impression des dispenses", 122},
                                    {"mniAvis", "frmImpAvis", "Avis aux familles", 127},
                                    {"mniRegAcc", "frmImpRegAcc", "Registre accident(s)", 124},
                                    {"mniVaccinations", "frmImpVaccin", "Vaccination(s)", 125},
                                    {"mniDossiers", "frmImpDossier", "Dossier des élèves", 123}};
        for (const Command &c : commands) {
            // A fresh driver per command runs the callback on the modal window with the given
            // name; done() confirms that the callback ran.
            coretest::ModalDriver driver;
            QString caption;
            driver.then(QLatin1String(c.window), [&](QWidget *w) {
                caption = w->windowTitle();
                // The window as a user sees it, for looking at.
                const QString dir = qEnvironmentVariable("TELMORA_BINARY_DIR") + QStringLiteral("/pages");
                QDir().mkpath(dir);
                w->grab().save(dir + QStringLiteral("/window-") + QLatin1String(c.window) + QStringLiteral(".png"));
                // Help must reach the host as showHelp(n) before Cancel closes the window.
                w->findChild<QPushButton *>(QStringLiteral("bbtAide"))->click();
                coretest::ModalDriver::click(w, QStringLiteral("bbtAnnuler"));
            });
            QVERIFY(host.runCommand(QLatin1String(c.action)));
            QVERIFY(driver.done());
            QCOMPARE(caption, QString::fromUtf8(c.caption));
            QVERIFY(host.calls.contains(QStringLiteral("showHelp(%1)").arg(c.help)));
        }
        QVERIFY(transcriptTexts().isEmpty());

        // The division list or the accident order cannot be read: the window is not made.
        s.dmd.Disconnect();
        for (const char *action : {"mniDispenses", "mniRegAcc"})
            QVERIFY(host.runCommand(QLatin1String(action)));
        QCOMPARE(transcriptTexts(), (QStringList{"Impossible d'établir la liste des divisions",
                                                 "Impossible d'établir l'ordre des accidents"}));
        QCOMPARE(ui::MessageService::transcript().value(0).type, ui::MsgType::Error);
    }
};

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestRegisters)
#include "test_registers.moc"
