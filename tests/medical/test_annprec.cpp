// The previous-years window on a stand-in host: the year dialog, the visits
// of the person at this establishment only, the details that follow the
// selection, the read-only notes and screening, the weight group, and staff.

#include "MedicalFixture.h"

#include "medical/AnnPrec_frm.h"
#include "medical/RensgtMed_frm.h"
#include "visits/Dialogs_frm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace tlm;
using medical::TdmdAnnPrec;
using medical::TfrmAnnPrec;
using medical::TfrmChoixAnnee;
using medicaltest::Scene;

namespace {

// Opens the window choosing the year's row of the dialog (0: all years);
// years receives what the dialog listed.
TfrmAnnPrec *openYears(Scene &s, int person, int row, QStringList *years = nullptr, QChar kind = QLatin1Char('E'))
{
    // The window calls this chooser instead of running the year dialog modally. It copies what the
    // dialog lists into years when a pointer is given. A negative row rejects the dialog, and
    // otherwise it accepts with that row selected. The lambda captures by value and stays
    // installed after this helper returns, which is why cleanup puts back the exec chooser.
    TfrmAnnPrec::setYearChooser([=](TfrmChoixAnnee &d) {
        if (years)
            for (int i = 0; i < d.lbxAnnees->count(); ++i)
                *years << d.lbxAnnees->item(i)->text();
        if (row < 0)
            return int(QDialog::Rejected);
        d.lbxAnnees->setCurrentRow(row);
        return int(QDialog::Accepted);
    });
    // When the chooser rejects, the window is not opened and the result is null, as the first test
    // case expects.
    return s.open<TfrmAnnPrec>(frame::ChildKind::PreviousYears, person, kind);
}

// Returns the display text of one column for every model row in order. For example, the dates of
// the visits grid come back as "03/03/2024", "06/05/2024".
QStringList column(QTableView *g, int col = 0)
{
    QStringList out;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        out << g->model()->index(r, col).data().toString();
    return out;
}

} // namespace

class TestAnnPrec : public QObject
{
    Q_OBJECT
private slots:
    void init() { ui::MessageService::setRecording(true); }
    void cleanup()
    {
        // The default chooser, which runs the dialog modally, is restored after each test case.
        // Otherwise a lambda holding a finished test's years pointer would serve the next test.
        TfrmAnnPrec::setYearChooser([](TfrmChoixAnnee &d) { return d.exec(); });
    }

    // The rows trace the formatting. "32,5" kg and "1,40" m give 32.5 / 1.96 = 16.581…, shown as
    // "16,58". A weight of "5" is padded to two integer digits and one decimal, "05,0". "1,5" m
    // becomes "1,50". No height, or a zero weight, leaves the I.M.C. text empty while the other
    // texts stay filled.
    void weightTexts_data()
    {
        QTest::addColumn<QString>("poids");
        QTest::addColumn<QString>("taille");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("both") << "32,5"
                              << "1,40" << QStringList{"Poids = 32,5 KG", "Taille = 1,40 M", "I.M.C. = 16,58"};
        QTest::newRow("small weight, no height") << "5"
                                                 << "" << QStringList{"Poids = 05,0 KG", "", ""};
        QTest::newRow("height only") << ""
                                     << "1,5" << QStringList{"", "Taille = 1,50 M", ""};
        QTest::newRow("zero weight") << "0"
                                     << "1,40" << QStringList{"Poids = 00,0 KG", "Taille = 1,40 M", ""};
    }
    void weightTexts()
    {
        QFETCH(QString, poids);
        QFETCH(QString, taille);
        QFETCH(QStringList, texts);
        const auto w = TdmdAnnPrec::weightTexts(poids, taille);
        // The three texts are compared as one list, in the order weight, height, I.M.C., so a
        // value in the wrong field also fails.
        QCOMPARE((QStringList{w.poids, w.taille, w.imc}), texts);
    }

    // With no history only "Toutes les années" is listed. Rejecting the dialog returns null,
    // records "cancelled" on the host and shows no message.
    void withoutHistoryOnlyAllYears()
    {
        Scene s;
        QStringList years;
        QVERIFY(!openYears(s, s.v.pupilId, -1, &years));
        QCOMPARE(years, QStringList{QStringLiteral("Toutes les années")});
        QVERIFY(s.host.calls.contains(QStringLiteral("cancelled")));
        QVERIFY(ui::MessageService::transcript().isEmpty());
    }

    void aYearWithoutVisitsOpensEmpty()
    {
        Scene s;
        const int other = s.v.pupil(QStringLiteral("MARTIN"), QStringLiteral("Paul"));
        // The same record is added twice. The second add changes only persnum and annee, so both
        // visits share the establishment.
        test::TestDatabase::HistoryVisit h;
        h.persnum = other;
        h.rne = s.v.rne;
        h.annee = QStringLiteral("2005");
        s.v.tdb().addHistoryVisit(h);
        h.persnum = s.v.pupilId;
        h.annee = QStringLiteral("2006");
        s.v.tdb().addHistoryVisit(h);
        QStringList years;
        TfrmAnnPrec *w = openYears(s, s.v.pupilId, 1, &years);
        QVERIFY(w);
        // The list also shows 2005, a year in which only the other pupil has a visit. Choosing row
        // 1 therefore opens a year in which Léa has none.
        QCOMPARE(years,
                 (QStringList{QStringLiteral("Toutes les années"), QStringLiteral("2005"), QStringLiteral("2006")}));
        QCOMPARE(w->windowTitle(), QStringLiteral("DURAND Léa - Historique: année 2005"));
        QCOMPARE(w->grdPassages->model()->rowCount(), 0);
        QVERIFY(!w->chkNotes->isChecked() && !w->bbtNotes->isEnabled());
        QVERIFY(!w->grpPoids->isVisibleTo(w));
        // The empty year leaves the notes unticked with their button off, hides the weight group
        // and sends toolbar state 0 to the host.
        QVERIFY(s.host.calls.contains(QStringLiteral("SetToolbarState(0)")));
    }

    // Visit a carries notes, a retired reason, a liaison, a dispensation, an opinion, a weight and
    // a screening. Visit b is stored twice, once at this establishment and once at another. Row 0
    // of the dialog, all years, must list only the two visits made here.
    void visitsAndTheirDetails()
    {
        Scene s;
        test::TestDatabase::HistoryVisit a;
        a.persnum = s.v.pupilId;
        a.rne = s.v.rne;
        a.date = QDate(2024, 3, 3);
        a.notes = QStringLiteral("Notes confidentielles");
        a.motifs = {{QStringLiteral("T"), 3}}; // a retired reason
        a.liaisons = {1};
        a.dispenses = {{3, QDate(2024, 3, 3), QDate(2024, 3, 17), QStringLiteral("02")}};
        a.avis = {1};
        a.poidsRow = true;
        a.poids = QStringLiteral("32,5");
        a.depistage = true;
        a.depistageObs = QStringLiteral("Vue à contrôler");
        s.v.tdb().addHistoryVisit(a);
        test::TestDatabase::HistoryVisit b;
        b.persnum = s.v.pupilId;
        b.rne = s.v.rne;
        b.date = QDate(2024, 5, 6);
        b.motifs = {{QStringLiteral("T"), 1}};
        s.v.tdb().addHistoryVisit(b);
        b.rne = QStringLiteral("0330999Z"); // another establishment
        s.v.tdb().addHistoryVisit(b);

        TfrmAnnPrec *w = openYears(s, s.v.pupilId, 0);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("DURAND Léa - Historique des années précédentes"));
        QCOMPARE(column(w->grdPassages), (QStringList{QStringLiteral("03/03/2024"), QStringLiteral("06/05/2024")}));
        // The first visit is current on opening, so the detail grids show visit a.
        QCOMPARE(column(w->grdBesoins), QStringList{QStringLiteral("Scolaire : trajet (ancienne codification)")});
        QCOMPARE(column(w->grdLiaisons), QStringList{QStringLiteral("Famille avisée")});
        QCOMPARE(column(w->grdDispenses, 3), QStringList{QStringLiteral("Infirmier(ère)")});
        QCOMPARE(column(w->grdDispenses, 2), QStringList{QStringLiteral("17/03/2024")});
        QCOMPARE(w->grdAvis->model()->rowCount(), 1);
        QVERIFY(w->chkNotes->isChecked() && w->chkDepistage->isChecked());
        QVERIFY(w->grpPoids->isVisibleTo(w));
        QCOMPARE(w->lblPoids->text(), QStringLiteral("Poids = 32,5 KG"));
        // Visit a has a weight but no height, so no I.M.C. is shown.
        QVERIFY(w->lblImc->text().isEmpty());

        // The notes, read-only.
        w->execDialog = [](QDialog &d) {
            // The cast relies on the notes button passing a TfrmMemo. The checks run inside the
            // callback while the dialog exists.
            auto &memo = static_cast<medical::TfrmMemo &>(d);
            QCOMPARE(memo.windowTitle(), QStringLiteral("Notes pour le passage du 03/03/2024"));
            QCOMPARE(memo.text(), QStringLiteral("Notes confidentielles"));
            QVERIFY(memo.memTexte->isReadOnly());
        };
        w->bbtNotes->click();

        // The archived screening: its observations cannot be changed.
        bool shown = false;
        // shown is captured by reference. A failing check inside the lambda only leaves the
        // lambda, so the flag proves that the nested observations dialog was reached.
        w->execDialog = [&](QDialog &d) {
            auto &dep = static_cast<medical::TfrmDepistageHisto &>(d);
            QCOMPARE(dep.windowTitle(), QStringLiteral("Dépistage pour le passage du 03/03/2024 à 10:00"));
            // the visit window's screening view, every box shown as stored and none changeable
            int ticked = 0;
            for (const auto &row : dep.view->items)
                for (QCheckBox *box : row) {
                    QVERIFY(!box->isEnabled());
                    ticked += box->isChecked() ? 1 : 0;
                }
            // Only two boxes of the stored screening are ticked, and every box was checked as
            // disabled in the loop above.
            QCOMPARE(ticked, 2); // hearing and sight done
            QVERIFY(!dep.view->chkSM->isEnabled() && !dep.view->cbxDemande->isEnabled());
            QCOMPARE(dep.view->edtPoids->text(), QStringLiteral("32,5"));
            QVERIFY(!dep.view->edtPoids->isEnabled());
            dep.execObservations = [&](QDialog &o) {
                auto &obs = static_cast<visits::TfrmDepistObs &>(o);
                QCOMPARE(obs.memObservations->toPlainText(), QStringLiteral("Vue à contrôler"));
                QVERIFY(obs.memObservations->isReadOnly());
                shown = true;
            };
            dep.bbtObservations->click();
        };
        w->bbtDepistage->click();
        QVERIFY(shown);
        // The stored observation text is read back unchanged after the read-only dialog closes.
        QCOMPARE(s.v.value(QStringLiteral("select DEPOBS from H_DEPINF")).toString(),
                 QStringLiteral("Vue à contrôler"));

        // The details follow the selection.
        w->grdPassages->setCurrentIndex(w->grdPassages->model()->index(1, 0));
        // Selecting row 1, visit b, reloads the details: only b's reason is listed, and b has no
        // notes, screening or weight.
        QCOMPARE(column(w->grdBesoins), QStringList{QStringLiteral("Scolaire : E.P.S.")});
        QVERIFY(!w->chkNotes->isChecked() && !w->chkDepistage->isChecked() && !w->bbtDepistage->isEnabled());
        QVERIFY(!w->grpPoids->isVisibleTo(w));
        // The whole walk through visits and dialogs raised no message box.
        QVERIFY(ui::MessageService::transcript().isEmpty());
    }

    // The staff member's visit stores a weight and a screening. Opening with person kind 'P' must
    // still hide both the screening controls and the weight group.
    void staffHaveNoScreeningNorWeight()
    {
        Scene s;
        test::TestDatabase::HistoryVisit h;
        h.persnum = s.v.staffId;
        h.perscat = QStringLiteral("P");
        h.rne = s.v.rne;
        h.poidsRow = true;
        h.poids = QStringLiteral("70");
        h.depistage = true;
        s.v.tdb().addHistoryVisit(h);
        TfrmAnnPrec *w = openYears(s, s.v.staffId, 0, nullptr, QLatin1Char('P'));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("MARTIN PAUL - Historique des années précédentes"));
        QCOMPARE(w->grdPassages->model()->rowCount(), 1);
        QVERIFY(!w->bbtDepistage->isVisibleTo(w) && !w->chkDepistage->isVisibleTo(w));
        QVERIFY(!w->grpPoids->isVisibleTo(w));
    }
};

// QTEST_MAIN runs every private slot, and the moc include serves the Q_OBJECT class declared in
// this file.
QTEST_MAIN(TestAnnPrec)
#include "test_annprec.moc"
