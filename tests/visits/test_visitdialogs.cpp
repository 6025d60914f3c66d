// The dialogs around the visit window: the accident list opened from the
// pupils list, the family's answer to a notice and the screening
// observations, each on the rows its caller hands it.

#include "VisitFixture.h"

#include "people/PeopleWindows.h"
#include "people/PersonList_frm.h"
#include "platform/db/FbDataSet.h"
#include "platform/ui/MaskedDateEdit.h"
#include "support/FakeHost.h"
#include "visits/Dialogs_frm.h"
#include "visits/VisitWindows.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace tlm;

namespace {

// Runs `act` on the next modal dialog once it shows.
void onNextDialog(std::function<void(QDialog *)> act)
{
    // A zero-delay timer fires once an event loop runs, which is inside the dialog's exec(), so
    // the active modal widget is that dialog. If no modal widget is up, act is not run.
    QTimer::singleShot(0, [act] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            act(d);
    });
}

// Adds a visit with an accident row for the fixture's pupil. An empty nature is what the list
// shows as "Non précisée".
int accidentVisit(visitstest::Visits &v, const QDate &date, const QString &nature)
{
    test::TestDatabase::Visit t;
    t.persnum = v.pupilId;
    t.rne = v.rne;
    t.nurse = v.nurse;
    t.date = date;
    test::TestDatabase::Accident a;
    a.nature = nature;
    t.accident = a;
    return v.tdb().addVisit(t);
}

// Opens the screening rows of one visit through its own transaction. The modify SQL writes back
// only DEPOBS. tr is declared before ds because ds is built with its address.
struct Screening
{
    db::FbTransaction tr;
    db::FbDataSet ds;
    explicit Screening(visitstest::Visits &v, int pnum) : tr(&v.dmd.IBTelmora), ds(&v.dmd.IBTelmora, &tr)
    {
        ds.setSelectSql(QStringLiteral("select * from F_DEPINF where PNUM=:PNUM"));
        ds.setInsertSql(QStringLiteral("insert into F_DEPINF (PNUM,DEPSM,DEPCS,DEPI,DEPVM,DEPOBS) values "
                                       "(:PNUM,:DEPSM,:DEPCS,:DEPI,:DEPVM,:DEPOBS)"));
        ds.setModifySql(QStringLiteral("update F_DEPINF set DEPOBS=:DEPOBS where PNUM=:OLD_PNUM"));
        ds.setParam(QStringLiteral("PNUM"), pnum);
        ds.open();
    }
    void save()
    {
        ds.applyUpdates();
        // commitRetaining keeps the transaction open, so ds stays usable after save.
        tr.commitRetaining();
    }
};

} // namespace

class TestVisitDialogs : public QObject
{
    Q_OBJECT
private slots:
    void accidentListOpensTheChosenVisit()
    {
        visitstest::Visits v;
        // The older accident has nature "01", the newer none. Listed newest first, "Non précisée"
        // comes first.
        const int older = accidentVisit(v, QDate(2025, 1, 5), QStringLiteral("01"));
        const int newer = accidentVisit(v, QDate(2025, 2, 5), QString());
        testsupport::FakeHost host(&v.dmd);
        people::registerPeopleWindows(host);
        visits::registerVisitWindows(host);
        host.context().setCurrentEtab(v.rne, 1);
        frame::TChildWindow *list = host.open(frame::ChildKind::PupilList);
        QVERIFY(list);

        // The newest first, without nature "Non précisée"; OK opens it with code C.
        QStringList natures;
        // natures is captured by reference. The lambda runs during showAccidents' modal loop,
        // before the checks below.
        onNextDialog([&natures](QDialog *d) {
            auto *grid = d->findChild<QTableView *>(QStringLiteral("grdAccidents"));
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                natures << grid->model()->index(r, 0).data().toString();
            QCOMPARE(d->windowTitle(), QStringLiteral("Fiche accident"));
            d->findChild<QPushButton *>(QStringLiteral("bbtOk"))->click();
        });
        list->showAccidents();
        QCOMPARE(natures.value(0), QStringLiteral("Non précisée"));
        QCOMPARE(natures.size(), 2);
        QVERIFY(host.calls.contains(QStringLiteral("OpenVisitWindow(C,%1)").arg(newer)));

        // "Fermer" opens nothing.
        host.calls.clear();
        onNextDialog([](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("bbtFermer"))->click(); });
        list->showAccidents();
        QVERIFY(host.calls.filter(QStringLiteral("OpenVisitWindow")).isEmpty());
        // The older visit exists only to give the list a second row.
        Q_UNUSED(older);
        list->close();
    }

    void noticeAnswer()
    {
        visitstest::Visits v;
        test::TestDatabase::Visit t;
        t.persnum = v.pupilId;
        t.rne = v.rne;
        // One notice, id 1, on the visit; F_PASAVI gets one row for it.
        t.avis = {1};
        const int pnum = v.tdb().addVisit(t);
        db::FbTransaction tr(&v.dmd.IBTelmora);
        db::FbDataSet ds(&v.dmd.IBTelmora, &tr);
        ds.setSelectSql(QStringLiteral("select * from F_PASAVI where PNUM=:PNUM"));
        ds.setModifySql(QStringLiteral("update F_PASAVI set RETOUR=:RETOUR, QUAINF=:QUAINF, RAPPEL=:RAPPEL where "
                                       "PNUM=:OLD_PNUM and AVISID=:OLD_AVISID"));
        ds.setParam(QStringLiteral("PNUM"), pnum);
        ds.open();

        // Annuler: the caller abandons the edit.
        ds.edit();
        {
            visits::TfrmAvisRet dlg(&ds, QStringLiteral("Audition"));
            dlg.chkRetour->setChecked(true);
            onNextDialog([](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("bbtAnnuler"))->click(); });
            QCOMPARE(dlg.exec(), int(QDialog::Rejected));
        }
        ds.cancel();
        QCOMPARE(ds.text(QStringLiteral("RETOUR")), QStringLiteral("N"));

        ds.edit();
        visits::TfrmAvisRet dlg(&ds, QStringLiteral("Audition"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Mise à jour avis - Audition"));
        dlg.chkRetour->setChecked(true);
        dlg.edtQualite->setText(QStringLiteral("Reçu"));
        // Setting a date and then clearing it checks that a cleared reminder is stored as null,
        // not as the last date.
        dlg.medRappel->setDate(QDate(2025, 4, 1));
        dlg.medRappel->clear();
        onNextDialog([](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("bbtOk"))->click(); });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        ds.post();
        ds.applyUpdates();
        tr.commitRetaining();
        const auto rows = v.tdb().db().selectRows(QStringLiteral("select RETOUR, QUAINF, RAPPEL from F_PASAVI"));
        // The checked box is stored as "O".
        QCOMPARE(rows.value(0).value(0).toString(), QStringLiteral("O"));
        QCOMPARE(rows.value(0).value(1).toString(), QStringLiteral("Reçu"));
        QVERIFY(rows.value(0).value(2).isNull());
    }

    void screeningObservations()
    {
        visitstest::Visits v;
        test::TestDatabase::Visit t;
        t.persnum = v.pupilId;
        t.rne = v.rne;
        const int pnum = v.tdb().addVisit(t);

        // Typing with no screening row starts one with its four flags at "N".
        {
            Screening s(v, pnum);
            visits::TfrmDepistObs dlg(&s.ds, pnum, QStringLiteral("DURAND Léa"), nullptr);
            QTest::keyClicks(dlg.memObservations, QStringLiteral("Vue basse"));
            onNextDialog([](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("bbtFermer"))->click(); });
            QCOMPARE(dlg.exec(), int(QDialog::Accepted));
            QVERIFY(dlg.edited());
            s.save();
            const auto rows =
                v.tdb().db().selectRows(QStringLiteral("select DEPSM,DEPCS,DEPI,DEPVM,DEPOBS from F_DEPINF"));
            QCOMPARE(rows, (QList<QVariantList>{{QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"),
                                                 QStringLiteral("N"), QStringLiteral("Vue basse")}}));
        }
        // Result and edited flag: untouched with text; emptied; untouched empty.
        struct Case
        {
            QString start;
            bool clear;
            int result;
            bool edited;
        };
        for (const Case &c : {Case{QStringLiteral("Vue basse"), false, QDialog::Accepted, false},
                              Case{QStringLiteral("Vue basse"), true, QDialog::Rejected, true},
                              Case{QString(), false, QDialog::Rejected, false}}) {
            Screening s(v, pnum);
            visits::TfrmDepistObs dlg(&s.ds, pnum, QStringLiteral("DURAND Léa"), nullptr);
            QCOMPARE(dlg.memObservations->toPlainText(), c.start);
            if (c.clear)
                dlg.memObservations->clear();
            onNextDialog([](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("bbtFermer"))->click(); });
            QCOMPARE(dlg.exec(), c.result);
            QCOMPARE(dlg.edited(), c.edited);
            s.save();
        }
        // At most 1000 characters.
        {
            Screening s(v, pnum);
            visits::TfrmDepistObs dlg(&s.ds, pnum, QString(), nullptr);
            // 1200 characters go in, but only 1000 are kept.
            dlg.memObservations->setPlainText(QString(1200, QLatin1Char('a')));
            QCOMPARE(dlg.memObservations->toPlainText().size(), 1000);
            // done() closes the dialog, which was never exec'd.
            dlg.done(QDialog::Rejected);
        }
        // Read-only: typing changes nothing.
        {
            Screening s(v, pnum);
            // The trailing true opens the dialog read-only, so the keystrokes neither reach the
            // text nor set edited.
            visits::TfrmDepistObs dlg(&s.ds, pnum, QString(), nullptr, true);
            QTest::keyClicks(dlg.memObservations, QStringLiteral("xyz"));
            QVERIFY(!dlg.edited());
            QVERIFY(dlg.memObservations->toPlainText().isEmpty());
        }
    }
};

QTEST_MAIN(TestVisitDialogs)
#include "test_visitdialogs.moc"
