// "Transfert de dossier" run from the active pupils or staff list on a
// stand-in host: the dialog's texts and search, the confirmation, every
// record moved in one transaction, the medical records and vaccinations
// merged, and the refusals that leave everything in place.

#include "PeopleFixture.h"

#include "people/Eleve_frm.h"
#include "people/PeopleWindows.h"
#include "people/Personnel_frm.h"
#include "people/Transfert_frm.h"
#include "platform/ui/MessageService.h"
#include "support/FakeHost.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace tlm;
using people::TfrmTransfert;
using ui::MessageService;

namespace {

// One People fixture with a FakeHost over its data module. The constructor turns on message
// recording and clears the transcript and queued answers. It then sets the fixture's establishment
// as current and registers the people windows, so the host can open the lists and run the transfer
// command.
struct Scene
{
    peopletest::People p;
    testsupport::FakeHost host{&p.dmd};

    Scene()
    {
        MessageService::setRecording(true);
        MessageService::clearTranscript();
        MessageService::clearAnswers();
        host.context().setCurrentEtab(p.rne, 1);
        people::registerPeopleWindows(host);
    }
    ~Scene()
    {
        // The default runner, which just calls exec, is put back so a runner set by transfer()
        // does not outlive the scene whose values it captured.
        people::setTransferRunner([](TfrmTransfert &d) { return d.exec(); });
    }

    // Adds a pupil in the fixture's establishment with the given birth date and returns its id.
    int pupil(const QString &nom, const QString &prenom, const QDate &born)
    {
        test::TestDatabase::Pupil e;
        e.nom = nom;
        e.prenom = prenom;
        e.naissance = born;
        e.rne = p.rne;
        return p.tdb().addPupil(e);
    }
    // The person made current here is the one the transfer moves records into. Returns null when
    // the host's window is not a person list.
    people::TfrmPersonList *list(frame::ChildKind kind, int current)
    {
        auto *w = qobject_cast<people::TfrmPersonList *>(host.open(kind));
        if (w)
            w->locatePerson(current);
        return w;
    }
    // Runs the command; the dialog picks the source and answers as told.
    void transfer(int source, ui::MsgButton answer = ui::mbYes, std::function<void(TfrmTransfert &)> look = {})
    {
        // The runner replaces exec. If the source is missing from the candidate query, it returns
        // Rejected without touching the dialog. Otherwise it selects the source's row and queues
        // the answer the confirmation will take. It then clicks OK and returns whatever result the
        // dialog was left with.
        people::setTransferRunner([=](TfrmTransfert &d) {
            if (look)
                look(d);
            auto *q = &d.dmd()->IBqryCandidats;
            if (!q->locate(d.dmd()->idField(), source))
                return int(QDialog::Rejected);
            d.grdCandidats->setCurrentIndex(d.grdCandidats->model()->index(q->rowIndex(), 0));
            MessageService::pushAnswer(answer);
            d.bbtOk->click();
            return d.result();
        });
        // The command must be one the host handles.
        QVERIFY(host.runCommand(QStringLiteral("mniTransfert")));
    }
    int count(const QString &sql, const QVariantList &params = {})
    {
        // The fixture's transaction is committed before each read, so the query does not run in a
        // transaction opened before the transfer.
        p.tdb().commit();
        return p.tdb().db().selectValue(sql, params).toInt();
    }
    QList<QVariantList> rows(const QString &sql, const QVariantList &params = {})
    {
        p.tdb().commit();
        return p.tdb().db().selectRows(sql, params);
    }
};

} // namespace

class TestTransfert : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test, so messages are recorded even before a Scene is built.
    void init() { MessageService::setRecording(true); }

    void everyRecordOfThePupilMoves()
    {
        Scene s;
        // The two pupils share a name, apart from case, and a birth date.
        const int src = s.pupil(QStringLiteral("MARTIN"), QStringLiteral("Léa"), QDate(2012, 3, 12));
        const int dst = s.pupil(QStringLiteral("MARTIN"), QStringLiteral("LEA"), QDate(2012, 3, 12));
        s.p.visit(src);
        test::TestDatabase::Visit v;
        v.persnum = src;
        v.rne = s.p.rne;
        v.accident = test::TestDatabase::Accident{};
        v.poids = QStringLiteral("32,5");
        v.taille = QStringLiteral("1,40");
        s.p.tdb().addVisit(v);
        test::TestDatabase::HistoryVisit h;
        h.persnum = src;
        h.rne = s.p.rne;
        h.poidsRow = true;
        h.poids = QStringLiteral("30,0");
        s.p.tdb().addHistoryVisit(h);
        s.p.tdb().addInfirmarySheet(src, true, false, false);
        s.p.tdb().addInfirmarySheet(dst, false, true, false);
        // The destination has a pathology sheet and the source has none, so a sheet is kept even
        // when it exists on one side only.
        s.p.tdb().addPathologySheet(dst, QStringLiteral("Pollen"), QString()); // the source has none

        people::TfrmPersonList *list = s.list(frame::ChildKind::PupilList, dst);
        QVERIFY(list);
        s.transfer(src, ui::mbYes, [&](TfrmTransfert &d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Transfert de dossier vers MARTIN LEA"));
            QCOMPARE(d.lblTitre->text(), QStringLiteral("Transfert de dossier d'un élève"));
            QCOMPARE(d.lblNaissance->text(), QStringLiteral("12/03/2012"));
            QCOMPARE(d.lblDivision->text(), QStringLiteral("6A"));
        });
        const auto t = MessageService::transcript();
        QCOMPARE(t.size(), 1);
        QCOMPARE(t[0].text, QStringLiteral("Etes-vous sûr de vouloir tranférer le dossier de \rMARTIN Léa né(e) le "
                                           "12/03/2012 vers celui de \rMARTIN LEA né(e) le 12/03/2012"));
        // The confirmation defaults to No.
        QCOMPARE(t[0].defaultButton, ui::mbNo);

        // Each pair is a query and the number of rows that must now belong to the destination. The
        // source must keep none. The single F_IMC row and the single H_IMC row come from the
        // weighed visit and the weighed history row.
        const QList<std::pair<const char *, int>> expected = {
            {"select count(*) from F_PASSAG where PERSNUM=?", 2}, {"select count(*) from F_ACC where PERSNUM=?", 1},
            {"select count(*) from H_PASSAG where PERSNUM=?", 1}, {"select count(*) from F_IMC where ELEID=?", 1},
            {"select count(*) from H_IMC where ELEID=?", 1},      {"select count(*) from F_ELFI where ELEID=?", 1},
            {"select count(*) from F_PATH where ELEID=?", 1},
        };
        for (const auto &[sql, n] : expected) {
            QCOMPARE(s.count(QString::fromLatin1(sql), {dst}), n);
            QCOMPARE(s.count(QString::fromLatin1(sql), {src}), 0);
        }
        // The source's sheet replaced the destination's; the destination kept
        // its pathology sheet, the source having none.
        QCOMPARE(s.rows(QStringLiteral("select ELFIPU, ELFIPAI from F_ELFI")),
                 (QList<QVariantList>{{QStringLiteral("O"), QStringLiteral("N")}}));
        QCOMPARE(s.rows(QStringLiteral("select PATHALLE from F_PATH where ELEID=?"), {dst}).value(0).value(0),
                 QVariant(QStringLiteral("Pollen")));

        // After the move, the host is asked to refresh the list windows. The destination's
        // indicators then count the two visits, the accident and the history row.
        QVERIFY(s.host.calls.contains(QStringLiteral("RefreshListWindows")));
        const auto ind = list->dmd()->indicators(dst);
        QCOMPARE(ind.histo, 2);
        QCOMPARE(ind.accident, 1);
        QCOMPARE(ind.annprec, 1);
        QCOMPARE(list->dmd()->indicators(src).histo, 0);
        QCOMPARE(list->dmd()->indicators(src).accident, 0);
    }

    void vaccinationsAreMergedNotDoubled()
    {
        Scene s;
        const int src = s.pupil(QStringLiteral("MARTIN"), QStringLiteral("Léa"), QDate(2012, 3, 12));
        const int dst = s.pupil(QStringLiteral("MARTIN"), QStringLiteral("LEA"), QDate(2012, 3, 12));
        // Both pupils get the same two vaccinations: I1 with a date and AJ without one.
        for (int id : {src, dst}) {
            s.p.tdb().addVaccination(id, 10, QDate(2015, 1, 5), QStringLiteral("I1"));
            s.p.tdb().addVaccination(id, 1, QDate(), QStringLiteral("AJ"));
        }
        s.p.tdb().addVaccination(src, 10, QDate(2016, 1, 5), QStringLiteral("R1"));
        s.p.tdb().addVaccination(dst, 19, QDate(2014, 6, 1), QStringLiteral("VA"));
        s.list(frame::ChildKind::PupilList, dst);
        s.transfer(src);
        // The shared I1 and AJ rows appear once each. The source's R1 and the destination's VA are
        // both kept, which gives four rows.
        QCOMPARE(s.rows(QStringLiteral("select VACCID, VACCNAT, VACCDAT from F_VACCEL where ELEID=? "
                                       "order by VACCID, VACCNAT"),
                        {dst}),
                 (QList<QVariantList>{{1, QStringLiteral("AJ"), QVariant()},
                                      {10, QStringLiteral("I1"), QDateTime(QDate(2015, 1, 5), QTime(0, 0))},
                                      {10, QStringLiteral("R1"), QDateTime(QDate(2016, 1, 5), QTime(0, 0))},
                                      {19, QStringLiteral("VA"), QDateTime(QDate(2014, 6, 1), QTime(0, 0))}}));
        QCOMPARE(s.count(QStringLiteral("select count(*) from F_VACCEL where ELEID=?"), {src}), 0);
        // Only the confirmation question was recorded, so the merge raised no error.
        QCOMPARE(MessageService::transcript().size(), 1); // the question only, no error
    }

    void staffRecordsMoveAndSearchIsUpperCase()
    {
        Scene s;
        const int dst = s.p.staff(QStringLiteral("DUPONT"), QStringLiteral("JEAN"));
        s.p.staff(QStringLiteral("BERNARD"), QStringLiteral("LUC"));
        const int src = s.p.staff(QStringLiteral("DURAND"), QStringLiteral("PAUL"));
        s.p.staff(QStringLiteral("DUVAL"), QStringLiteral("ANNE"));
        s.p.visit(src, QStringLiteral("P"), true, {}, QStringLiteral("P"));
        test::TestDatabase::HistoryVisit h;
        h.persnum = src;
        h.perscat = QStringLiteral("P");
        h.rne = s.p.rne;
        s.p.tdb().addHistoryVisit(h);
        s.list(frame::ChildKind::StaffList, dst);
        // The title names the current staff member, DUPONT, as the destination. Typed search text
        // is upper-cased. With "DU", the candidate found is DURAND, not DUPONT, and it comes ahead
        // of DUVAL. The division label is hidden for staff.
        s.transfer(src, ui::mbYes, [](TfrmTransfert &d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Transfert de dossier vers DUPONT JEAN"));
            QCOMPARE(d.lblTitre->text(), QStringLiteral("Transfert de dossier d'un personnel"));
            QVERIFY(!d.lblDivision->isVisibleTo(&d));
            QTest::keyClicks(d.edtRechercher, QStringLiteral("du"));
            QCOMPARE(d.edtRechercher->text(), QStringLiteral("DU"));
            QCOMPARE(d.dmd()->candidateName(), QStringLiteral("DURAND PAUL"));
        });
        QVERIFY(MessageService::transcript().value(0).text.startsWith(
            QStringLiteral("Etes-vous sûr de vouloir transférer le dossier de \rDURAND PAUL né(e) le ")));
        // The source's visit, accident and history visit now each belong to DUPONT.
        for (const char *sql : {"select count(*) from F_PASSAG where PERSNUM=?",
                                "select count(*) from F_ACC where "
                                "PERSNUM=?",
                                "select count(*) from H_PASSAG where PERSNUM=?"})
            QCOMPARE(s.count(QString::fromLatin1(sql), {dst}), 1);
    }

    void refusalsLeaveEverythingInPlace()
    {
        Scene s;
        const int src = s.pupil(QStringLiteral("MARTIN"), QStringLiteral("Léa"), QDate(2012, 3, 12));
        const int dst = s.pupil(QStringLiteral("MARTIN"), QStringLiteral("LEA"), QDate(2012, 3, 12));
        // pnum is the source's visit, used below to make a weight row clash.
        const int pnum = s.p.visit(src);
        s.list(frame::ChildKind::PupilList, dst);

        // No keeps the dialog open with the same choice.
        s.transfer(src, ui::mbNo, {});
        QCOMPARE(s.count(QStringLiteral("select count(*) from F_PASSAG where PERSNUM=?"), {src}), 1);
        // Nothing moved and no list refresh was asked for.
        QVERIFY(!s.host.calls.contains(QStringLiteral("RefreshListWindows")));

        // A window open on the source.
        auto *visit = new frame::TChildWindow(frame::ChildKind::Visit);
        visit->setTag(1);
        visit->setPersonId(src);
        s.host.addChild(visit);
        // The first sub-window is made active before the command runs.
        s.host.area().setActiveSubWindow(s.host.area().subWindowList().first());
        MessageService::clearTranscript();
        s.transfer(src);
        QCOMPARE(MessageService::transcript().last().text,
                 QStringLiteral("Impossible de transférer le dossier : une fenêtre est ouverte pour cette personne"));
        QCOMPARE(s.count(QStringLiteral("select count(*) from F_PASSAG where PERSNUM=?"), {src}), 1);
        visit->close();
        delete visit;

        // A failure late in the move (a weight row both would hold) undoes
        // the visits moved before it.
        s.p.tdb().db().execute(QStringLiteral("insert into F_IMC (PNUM,ELEID,IMCPOIDS) values (?,?,'30')"),
                               {pnum, src});
        s.p.tdb().db().execute(QStringLiteral("insert into F_IMC (PNUM,ELEID,IMCPOIDS) values (?,?,'31')"),
                               {pnum, dst});
        s.p.tdb().commit();
        MessageService::clearTranscript();
        s.transfer(src);
        QCOMPARE(MessageService::transcript().last().text, QStringLiteral("Fusion impossible"));
        QCOMPARE(s.count(QStringLiteral("select count(*) from F_PASSAG where PERSNUM=?"), {src}), 1);
        // The source's own weight row is also still in place after the rollback.
        QCOMPARE(s.count(QStringLiteral("select count(*) from F_IMC where ELEID=?"), {src}), 1);
    }
};

QTEST_MAIN(TestTransfert)
#include "test_transfert.moc"
