// The visit history: its summary columns read from real child rows, the
// window on a stand-in host (codes by column, the confidential grid, the
// toolbar state, staff columns, printing refusal) and on the real frame (one
// window per person, refreshed after a visit is saved).

#include "VisitFixture.h"

#include "mainwin/Main_frm.h"
#include "platform/base/Clock.h"
#include "platform/db/ETelmora.h"
#include "platform/db/FbTableModel.h"
#include "platform/ui/MessageService.h"
#include "support/FakeHost.h"
#include "reports/ImpHisto_frm.h"
#include "visits/PassHisto_frm.h"
#include "visits/Passage_frm.h"
#include "visits/VisitWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QTimer>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace tlm;
using frame::ChildKind;
using test::TestDatabase;
using ui::MessageService;
using visits::TdmdPassHisto;
using visits::TfrmPassHisto;

namespace {

// Data fixture plus a FakeHost that records calls. v is declared first because host is built from
// &v.dmd. The constructor selects the establishment and the nurse as user, and registers the visit
// windows so host.open can create a history window.
struct Scene
{
    visitstest::Visits v;
    testsupport::FakeHost host{&v.dmd};

    Scene()
    {
        host.context().setCurrentEtab(v.rne, 1);
        host.context().setUser(QStringLiteral("anne"), v.nurse);
        visits::registerVisitWindows(host);
    }
    // Adds a visit with fixed defaults: departure 10:05, motif 20, the scene's nurse, and the
    // scene's establishment unless rne is given. person 0 means the pupil.
    int visit(const QDate &date, const QString &arrival, const QString &nature = QStringLiteral("P"), int person = 0,
              const QString &rne = {})
    {
        TestDatabase::Visit t;
        t.persnum = person ? person : v.pupilId;
        // The non-zero test keeps a zero staffId from turning the default pupil visit into a staff
        // visit; only a visit for staffId gets category P.
        t.perscat = person == v.staffId && person ? QStringLiteral("P") : QStringLiteral("E");
        t.rne = rne.isEmpty() ? v.rne : rne;
        t.nurse = v.nurse;
        t.date = date;
        t.arrivee = arrival;
        t.depart = QStringLiteral("10:05");
        t.nature = nature;
        t.motifs = {20};
        return v.tdb().addVisit(t);
    }
    TfrmPassHisto *open(int person = 0, QChar kind = QLatin1Char('E'))
    {
        // The current person is set before opening, so the history window reads it. qobject_cast
        // yields null if the host opens another kind of window.
        host.context().setCurrentPerson(person ? person : v.pupilId, kind);
        return qobject_cast<TfrmPassHisto *>(host.open(ChildKind::History));
    }
};

// Text of a column of the history's current row.
QString cell(TdmdPassHisto &d, const char *field)
{
    // Reads the displayed text of the field in the query's current row, so callers locate the
    // visit first.
    return d.IBqryPassag.text(QLatin1String(field));
}

QModelIndex indexOf(QTableView *g, const QString &field, int row)
{
    // The grid's model is assumed to be an FbTableModel, which maps a field name to its column.
    auto *m = static_cast<db::FbTableModel *>(g->model());
    return m->index(row, m->columnOfField(field));
}

} // namespace

class TestPassHisto : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The transcript and the answer queue are static, so each slot starts with both emptied.
        MessageService::setRecording(true);
        MessageService::clearTranscript();
        MessageService::clearAnswers();
    }

    // Every visit of the person, whatever its nature or establishment, by
    // date then arrival; the summaries read from the child rows.
    void listsEveryVisitWithItsSummaries()
    {
        Scene s;
        s.v.tdb().addEtab(QStringLiteral("0330002B"), QStringLiteral("Lycée Voisin"));
        TestDatabase::Visit full;
        full.persnum = s.v.pupilId;
        full.rne = s.v.rne;
        full.date = QDate(2025, 3, 3);
        full.arrivee = QStringLiteral("10:15");
        full.aRevoir = {QStringLiteral("01")};
        full.avis = {1};
        full.dispenses = {TestDatabase::Dispense{}};
        const int withAll = s.v.tdb().addVisit(full);
        // Visits by date: earlier on 1 March in another establishment, withAll on 3 March at
        // 10:15, later the same day at 14:00 with nature E, outside on 4 March with nature H. The
        // staff visit of 2 March belongs to another person and must not appear.
        const int later = s.visit(QDate(2025, 3, 3), QStringLiteral("14:00"), QStringLiteral("E"));
        const int earlier =
            s.visit(QDate(2025, 3, 1), QStringLiteral("16:00"), QStringLiteral("P"), 0, QStringLiteral("0330002B"));
        const int outside = s.visit(QDate(2025, 3, 4), QStringLiteral("08:00"), QStringLiteral("H"));
        // A retired orientation keeps its label.
        s.v.tdb().db().execute(QStringLiteral("update F_DEST set FSELEC='F' where DESTID=1"));
        s.v.tdb().commit();
        s.visit(QDate(2025, 3, 2), QStringLiteral("09:00"), QStringLiteral("P"), s.v.staffId);

        TdmdPassHisto d(&s.v.dmd, s.v.pupilId, QLatin1Char('E'));
        d.open();
        QCOMPARE(d.personName(), QStringLiteral("DURAND Léa"));
        QList<int> order;
        for (d.IBqryPassag.first(); !d.IBqryPassag.eof(); d.IBqryPassag.next())
            order << d.IBqryPassag.value(QStringLiteral("PNUM")).toInt();
        // Ordered by date then arrival, across establishments and natures.
        QCOMPARE(order, (QList<int>{earlier, withAll, later, outside}));
        // Opening leaves the cursor on the last row.
        QCOMPARE(d.currentVisit(), outside); // the cursor on the last visit

        d.locateVisit(withAll);
        QCOMPARE(cell(d, "NATURE"), QStringLiteral("Passage"));
        QCOMPARE(cell(d, "DEPART"), QStringLiteral("10:15"));
        QCOMPARE(cell(d, "ORIENTATION"), QStringLiteral("Retour en activité scolaire"));
        // A visit with a "to review" item, an opinion and an exemption shows one star in each of
        // the three columns. later has only a motif, so the three columns are empty.
        QCOMPARE(cell(d, "AREVOIR") + cell(d, "DISPENSE") + cell(d, "AVIS"), QStringLiteral("***"));
        QVERIFY(!d.isErroneous(d.IBqryPassag.rowIndex()));
        d.locateVisit(later);
        // Nature E reads "Passage erroné" and counts as erroneous.
        QCOMPARE(cell(d, "NATURE"), QStringLiteral("Passage erroné"));
        QVERIFY(d.isErroneous(d.IBqryPassag.rowIndex()));
        QCOMPARE(cell(d, "AREVOIR") + cell(d, "DISPENSE") + cell(d, "AVIS"), QString());
        d.locateVisit(outside);
        QCOMPARE(cell(d, "NATURE"), QStringLiteral("Hors présence"));
        QCOMPARE(cell(d, "DEPART"), QString());
        QCOMPARE(cell(d, "ORIENTATION"), QString());
        // Its departure and orientation stay blank even when stored.
        s.v.tdb().db().execute(QStringLiteral("update F_PASSAG set PHD='09:00', DESTID=2 where PNUM=?"), {outside});
        s.v.tdb().commit();
        // refresh keeps the cursor on the visit it was on.
        d.refresh();
        QCOMPARE(d.currentVisit(), outside);
        QCOMPARE(cell(d, "DEPART") + cell(d, "ORIENTATION"), QString());

        // A pupil without visits gives no rows and a current visit of 0.
        TdmdPassHisto none(&s.v.dmd, s.v.tdb().addPupil({}), QLatin1Char('E'));
        none.open();
        QCOMPARE(none.IBqryPassag.recordCount(), 0);
        QCOMPARE(none.currentVisit(), 0);
    }

    void screeningSummary_data()
    {
        // Two characters: the first goes to DEPOUIE, the second to DEPVUE. Per the rows, "E" shows
        // when either is 'E'. A and N give nothing. A weight adds "IMC", joined with " - ".
        QTest::addColumn<QString>("items"); // DEPOUIE, DEPVUE; empty: no screening
        QTest::addColumn<bool>("weight");
        QTest::addColumn<QString>("expected");
        QTest::newRow("done and weighed") << "EA" << true << "E - IMC";
        QTest::newRow("done") << "AE" << false << "E";
        QTest::newRow("weighed only") << "" << true << "IMC";
        QTest::newRow("opinion only") << "AA" << false << "";
        QTest::newRow("opinion and weighed") << "AN" << true << "IMC";
        QTest::newRow("nothing") << "" << false << "";
    }
    void screeningSummary()
    {
        QFETCH(QString, items);
        QFETCH(bool, weight);
        QFETCH(QString, expected);
        Scene s;
        TestDatabase::Visit t;
        t.persnum = s.v.pupilId;
        t.rne = s.v.rne;
        // A screening row exists only when items are given; the update then sets its two fields.
        // Weight "40" stands for a weighed visit.
        t.depistage = !items.isEmpty();
        t.poids = weight ? QStringLiteral("40") : QString();
        const int pnum = s.v.tdb().addVisit(t);
        if (!items.isEmpty()) {
            s.v.tdb().db().execute(QStringLiteral("update F_DEPINF set DEPOUIE=?, DEPVUE=? where PNUM=?"),
                                   {items.left(1), items.mid(1, 1), pnum});
            s.v.tdb().commit();
        }
        TdmdPassHisto d(&s.v.dmd, s.v.pupilId, QLatin1Char('E'));
        d.open();
        QCOMPARE(cell(d, "DEPISTAGE"), expected);
    }

    void windowOpensTheVisitOnTheColumnsCode()
    {
        Scene s;
        const int first = s.visit(QDate(2025, 3, 1), QStringLiteral("10:00"));
        const int last = s.visit(QDate(2025, 3, 2), QStringLiteral("10:00"), QStringLiteral("E"));
        TfrmPassHisto *w = s.open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("DURAND Léa - Historique des passages"));
        // The window opens on the last visit, row 1. The toolbar state becomes 5, and the window
        // handles the modify command.
        QCOMPARE(w->grdPassag->currentIndex().row(), 1);
        QCOMPARE(w->dmd().currentVisit(), last);
        QCOMPARE(s.host.context().ToolbarState(), 5);
        QVERIFY(w->handles(frame::TChildWindow::EditCommand::Modifier));
        // The erroneous visit in red, by its nature code.
        const QModelIndex red = indexOf(w->grdPassag, QStringLiteral("NATURE"), 1);
        // The erroneous visit's nature cell is red through the foreground role. Other rows return
        // no foreground value.
        QCOMPARE(red.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!indexOf(w->grdPassag, QStringLiteral("NATURE"), 0).data(Qt::ForegroundRole).isValid());

        // Each column of each grid opens the visit with its code.
        const QList<std::pair<QString, char>> visitCols = {{"PDA", 'M'},      {"PHA", 'A'},         {"DEPART", 'D'},
                                                           {"NATURE", 'T'},   {"ORIENTATION", 'O'}, {"AREVOIR", 'R'},
                                                           {"DISPENSE", 'I'}, {"DEPISTAGE", 'E'},   {"AVIS", 'V'}};
        const QList<std::pair<QString, char>> confidCols = {{"PSY", 'Y'}, {"PSD", 'S'}, {"POBS", 'B'}};
        w->grdPassag->setCurrentIndex(indexOf(w->grdPassag, QStringLiteral("PDA"), 0));
        // Each field maps to a one-letter code, sent as OpenVisitWindow(code, PNUM). Row 0 of both
        // grids is the first visit.
        for (const auto &[grid, cols] : {std::pair{w->grdPassag, visitCols}, {w->grdConfid, confidCols}})
            for (const auto &[field, code] : cols) {
                s.host.calls.clear();
                w->openVisit(grid, indexOf(grid, field, 0).column());
                QCOMPARE(s.host.calls, QStringList{QStringLiteral("OpenVisitWindow(%1,%2)").arg(code).arg(first)});
            }
        // Opening a visit leaves the current person unchanged.
        QCOMPARE(s.host.context().CurrentPersonId(), s.v.pupilId);

        // A double-click on a cell.
        s.host.calls.clear();
        const QModelIndex avis = indexOf(w->grdPassag, QStringLiteral("AREVOIR"), 0);
        s.host.area().resize(1000, 700);
        s.host.area().show();
        // Waiting for exposure lets visualRect and the mouse events hit a laid-out grid. The click
        // makes the cell current; the double-click opens it. Only OpenVisit calls are compared.
        QVERIFY(QTest::qWaitForWindowExposed(&s.host.area()));
        w->grdPassag->scrollTo(avis);
        const QPoint at = w->grdPassag->visualRect(avis).center();
        QTest::mouseClick(w->grdPassag->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->grdPassag->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(s.host.calls.filter(QStringLiteral("OpenVisit")),
                 QStringList{QStringLiteral("OpenVisitWindow(R,%1)").arg(first)});

        // "OK" uses the confidential grid only while it is shown and focused.
        QVERIFY(w->grdConfid->isHidden());
        w->grdConfid->setCurrentIndex(indexOf(w->grdConfid, QStringLiteral("PSD"), 0));
        s.host.calls.clear();
        w->bbtOk->click();
        QCOMPARE(s.host.calls, QStringList{QStringLiteral("OpenVisitWindow(R,%1)").arg(first)});
        w->chkConfid->click();
        QVERIFY(w->grdConfid->isVisible());
        // The capture is saved only when the directory variable is set and the folder can be made.
        if (!qEnvironmentVariableIsEmpty("TELMORA_BINARY_DIR") &&
            QDir().mkpath(qEnvironmentVariable("TELMORA_BINARY_DIR") + QStringLiteral("/pages")))
            w->grab().save(qEnvironmentVariable("TELMORA_BINARY_DIR") + QStringLiteral("/pages/window-passhisto.png"));
        w->grdConfid->setFocus();
        s.host.calls.clear();
        // Shown and focused, the confidential grid's PSD cell gives S. Focus back on the visit
        // grid gives R again, through the modify command too.
        w->bbtOk->click();
        QCOMPARE(s.host.calls, QStringList{QStringLiteral("OpenVisitWindow(S,%1)").arg(first)});
        w->grdPassag->setFocus();
        s.host.calls.clear();
        w->Modifier();
        QCOMPARE(s.host.calls, QStringList{QStringLiteral("OpenVisitWindow(R,%1)").arg(first)});

        // Closing gives the toolbar back to state 0.
        s.host.calls.clear();
        w->close();
        // Closing sends only SetToolbarState(0).
        QCOMPARE(s.host.calls, QStringList{QStringLiteral("SetToolbarState(0)")});
    }

    void staffAndEmptyHistories()
    {
        Scene s;
        s.visit(QDate(2025, 3, 1), QStringLiteral("10:00"), QStringLiteral("P"), s.v.staffId);
        TfrmPassHisto *w = s.open(s.v.staffId, QLatin1Char('P'));
        QCOMPARE(w->windowTitle(), QStringLiteral("MARTIN PAUL - Historique des passages"));
        auto *m = static_cast<db::FbTableModel *>(w->grdPassag->model());
        QStringList titles;
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        // A staff history has only these six columns, without the exemption, screening and opinion
        // columns.
        QCOMPARE(titles, (QStringList{"Date", "Arrivée", "Départ", "Nature", "Orientation", "A revoir"}));

        const int nobody = s.v.pupil(QStringLiteral("NEUF"), QStringLiteral("Zoé"));
        TfrmPassHisto *e = s.open(nobody);
        // An empty history leaves the toolbar at 0, refuses the modify command, and Ok opens no
        // visit.
        QCOMPARE(e->rowCount(), 0);
        QCOMPARE(s.host.context().ToolbarState(), 0);
        QVERIFY(!e->handles(frame::TChildWindow::EditCommand::Modifier));
        s.host.calls.clear();
        e->bbtOk->click();
        QVERIFY(s.host.calls.filter(QStringLiteral("OpenVisit")).isEmpty());
    }

    void printingNeedsAnEstablishment()
    {
        Scene s;
        s.visit(QDate(2025, 3, 1), QStringLiteral("10:00"));
        TfrmPassHisto *w = s.open();
        // With no establishment, printing shows one message and nothing else.
        s.host.context().setCurrentEtab(QString(), 0);
        w->Imprimer();
        QCOMPARE(MessageService::transcript().size(), 1);
        QCOMPARE(MessageService::transcript().first().text, QStringLiteral("Veuillez sélectionner un établissement"));

        // With one, the print window opens on the selected visit.
        s.host.context().setCurrentEtab(s.v.rne, 1);
        QString frame;
        // The timer runs inside the print dialog's modal loop. It reads the visit frame's title
        // and rejects the dialog, so Imprimer returns.
        QTimer::singleShot(0, [&frame] {
            if (auto *p = qobject_cast<reports::TfrmImpHisto *>(QApplication::activeModalWidget())) {
                frame = p->gbxPassage->title();
                p->reject();
            }
        });
        w->Imprimer();
        // The title is padded with a space on each side and shows the selected visit's date and
        // arrival.
        QCOMPARE(frame, QStringLiteral(" Passage du 01/03/2025 à 10:00 "));
    }

    // On the real frame: a second open brings the same window forward; a
    // visit saved in its window refreshes the history on the same row.
    void onTheFrame()
    {
        // The fixed clock is reset at the end, because every slot runs in the same process.
        base::Clock::setFixed(QDateTime(QDate(2025, 3, 10), QTime(10, 20)));
        Scene s;
        const int first = s.visit(QDate(2025, 3, 1), QStringLiteral("10:00"));
        s.visit(QDate(2025, 3, 2), QStringLiteral("10:00"));
        QTemporaryDir out;
        mainwin::TfrmMain frm(&s.v.dmd);
        // The frame's terminate hook is replaced with a no-op for the test. The "dir:" printer
        // points at the temporary folder.
        frm.terminate = [](int) {};
        visits::registerVisitWindows(frm);
        frm.context().setCurrentEtab(s.v.rne, 0);
        frm.context().setUser(QStringLiteral("anne"), s.v.nurse);
        frm.context().setPrinterName(QStringLiteral("dir:") + out.path());
        frm.setTag(1);
        frm.show();
        frm.context().setCurrentPerson(s.v.pupilId, QLatin1Char('E'));
        frm.OpenVisitHistory();
        // A second call brings the existing history forward, so only one window exists.
        frm.OpenVisitHistory();
        const auto histories = frm.findChildren<TfrmPassHisto *>();
        QCOMPARE(histories.size(), 1);
        TfrmPassHisto *w = histories.first();
        w->grdPassag->setCurrentIndex(indexOf(w->grdPassag, QStringLiteral("PHA"), 0));
        QCOMPARE(w->dmd().currentVisit(), first);

        // The current cell is in the arrival column, so Ok opens the visit on the arrival time.
        w->bbtOk->click(); // "Arrivée": the visit window on the arrival time
        auto *visit = frm.findChild<visits::TfrmPassage *>();
        QVERIFY(visit);
        visit->tbsConfid->edtSymptomes->clear();
        QTest::keyClicks(visit->tbsConfid->edtSymptomes, QStringLiteral("Toux"));
        MessageService::pushAnswer(ui::mbNo); // no notice
        visit->bbtOk->click();
        // After the save, the history is refreshed and stays on the same visit, showing the new
        // symptoms.
        QCOMPARE(s.v.value(QStringLiteral("select PSY from F_PASSAG where PNUM=?"), {first}).toString().trimmed(),
                 QStringLiteral("Toux"));
        QCOMPARE(w->dmd().currentVisit(), first);
        QCOMPARE(w->dmd().IBqryPassag.text(QStringLiteral("PSY")), QStringLiteral("Toux"));

        // The page columns reach the visit window's pages: "Dispense" its
        // exemption page, "Soins donnés" the confidential page on the care field.
        const auto openedOn = [&](QTableView *grid, const QString &field) {
            // Deleting the visit windows at once makes findChild return only the window opened
            // next, not one closed earlier.
            qDeleteAll(frm.findChildren<visits::TfrmPassage *>()); // closed windows wait for the event loop
            w->openVisit(grid, indexOf(grid, field, 0).column());
            auto *opened = frm.findChild<visits::TfrmPassage *>();
            const QString page = opened ? opened->pgcPassage->tabText(opened->pgcPassage->currentIndex()) : QString();
            QWidget *focus = opened ? opened->focusWidget() : nullptr;
            if (opened)
                opened->close();
            return std::pair{page, focus};
        };
        // The exemption column opens the "Dispense(s)" page. The care column of the confidential
        // grid opens "Confidentiel" with focus on the care field.
        QCOMPARE(openedOn(w->grdPassag, QStringLiteral("DISPENSE")).first, QStringLiteral("Dispense(s)"));
        w->chkConfid->click();
        auto [page, focus] = openedOn(w->grdConfid, QStringLiteral("PSD"));
        QCOMPARE(page, QStringLiteral("Confidentiel"));
        QVERIFY(focus && focus->objectName() == QStringLiteral("edtSoins"));
        base::Clock::reset();
    }

    // When their queries fail, the history and the synthesis say so in
    // their own words, not in the frame's generic opening failure.
    void queryFailuresKeepTheirOwnText()
    {
        Scene s;
        s.visit(QDate(2025, 3, 1), QStringLiteral("10:00"));
        // The data module is disconnected while a table and a column are dropped, and reconnected
        // afterwards, so its queries run against the changed schema.
        s.v.dmd.Disconnect();
        s.v.tdb().db().executeImmediate(QStringLiteral("drop table F_DISPEL"));
        s.v.tdb().db().executeImmediate(QStringLiteral("alter table F_IND drop AIPREN"));
        s.v.tdb().commit();
        s.v.dmd.Connect();
        mainwin::TfrmMain frm(&s.v.dmd);
        frm.terminate = [](int) {};
        visits::registerVisitWindows(frm);
        frm.context().setCurrentEtab(s.v.rne, 0);
        frm.context().setUser(QStringLiteral("anne"), s.v.nurse);
        frm.setTag(1);
        frm.context().setCurrentPerson(s.v.pupilId, QLatin1Char('E'));
        // Returns the ETelmora message thrown by the call, or an empty string when nothing is
        // thrown.
        const auto failure = [](const std::function<void()> &open) {
            try {
                open();
            } catch (const ETelmora &e) {
                return e.message();
            }
            return QString();
        };
        QCOMPARE(failure([&] { frm.OpenVisitHistory(); }), QStringLiteral("Impossible d'ouvrir l'historique"));
        QCOMPARE(failure([&] { frm.action(QStringLiteral("mniSynthese"))->trigger(); }),
                 QStringLiteral("Impossible d'ouvrir le fichier des passages"));
        // Neither failure leaves a child window behind.
        QVERIFY(frm.findChildren<frame::TChildWindow *>().isEmpty());
    }
};

// QTEST_MAIN runs every private slot; the moc include serves the Q_OBJECT class declared in this
// .cpp.
QTEST_MAIN(TestPassHisto)
#include "test_passhisto.moc"
