// The visit window opened by the main program's frame from the pupils list:
// one writable window per person, the admin refusal, Enter in the search box,
// and the lists refreshed after a save.

#include "VisitFixture.h"

#include "mainwin/Main_frm.h"
#include "people/Eleve_frm.h"
#include "people/PeopleWindows.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageService.h"
#include "visits/Passage_frm.h"
#include "visits/VisitWindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tlm;
using frame::ChildKind;
using ui::MessageService;
using visits::TfrmPassage;

class TestVisitOnMain : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        base::Clock::setFixed(QDateTime(QDate(2025, 3, 10), QTime(10, 20)));
        MessageService::setRecording(true);
        MessageService::clearTranscript();
        MessageService::clearAnswers();
    }
    void cleanup() { base::Clock::reset(); }

    void openedFromThePupilsList()
    {
        visitstest::Visits v;
        test::TestDatabase::Visit t;
        t.persnum = v.pupilId;
        t.rne = v.rne;
        t.nurse = v.nurse; // hers: read-only only because a writable window is open
        t.motifs = {20};
        const int old = v.tdb().addVisit(t);
        QTemporaryDir out;
        mainwin::TfrmMain frm(&v.dmd);
        frm.terminate = [](int) {};
        people::registerPeopleWindows(frm);
        visits::registerVisitWindows(frm);
        frm.context().setCurrentEtab(v.rne, 0);
        frm.context().setUser(QStringLiteral("anne"), v.nurse);
        frm.context().setPrinterName(QStringLiteral("dir:") + out.path());
        frm.setTag(1);
        frm.show();
        frm.openListWindow(ChildKind::PupilList);
        auto *list = frm.findChild<people::TfrmEleve *>();
        QVERIFY(list);
        QTRY_COMPARE(frm.context().CurrentPersonId(), v.pupilId);
        const int before = list->currentValue(QStringLiteral("HISTO")).toInt();

        // Enter in the search box opens a new visit.
        QTest::keyClick(list->cbxRecherche->lineEdit(), Qt::Key_Return);
        auto *w = frm.findChild<TfrmPassage *>();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("DURAND Léa - Nouveau passage"));
        QVERIFY(w->isUpdateMode());

        // A second new visit on that person is refused; an existing one opens read-only.
        frm.OpenVisitWindow(QLatin1Char('N'), 0);
        QCOMPARE(MessageService::transcript().last().text,
                 QStringLiteral("Fenêtre passage déjà ouverte en mise à jour pour cette personne"));
        QCOMPARE(frm.findChildren<TfrmPassage *>().size(), 1);
        frm.OpenVisitWindow(QLatin1Char('M'), old);
        QCOMPARE(frm.findChildren<TfrmPassage *>().size(), 2);
        TfrmPassage *second = nullptr;
        for (TfrmPassage *p : frm.findChildren<TfrmPassage *>())
            if (p != w)
                second = p;
        QCOMPARE(second->windowTitle(), QStringLiteral("DURAND Léa - Consultation passage"));
        second->close();

        // Saved with its notice: one job, and the list counts one more visit.
        w->tbsBesoin->lbxBesoins->item(0)->setSelected(true);
        MessageService::pushAnswer(ui::mbYes);
        w->bbtOk->click();
        QTRY_VERIFY(frm.findChildren<TfrmPassage *>().isEmpty());
        QCOMPARE(QDir(out.path()).entryList({QStringLiteral("*.pdf")}).size(), 1);
        QCOMPARE(list->currentValue(QStringLiteral("HISTO")).toInt(), before + 1);

        // The admin login cannot create a visit.
        MessageService::clearTranscript();
        frm.context().setUser(QStringLiteral("admin"), 0);
        frm.OpenVisitWindow(QLatin1Char('N'), 0);
        QCOMPARE(MessageService::transcript().value(0).text,
                 QStringLiteral("L'utilisateur \"admin\" ne peut pas créer de passage"));
        QVERIFY(frm.findChildren<TfrmPassage *>().isEmpty());
        frm.ToutFermer();
    }
};

QTEST_MAIN(TestVisitOnMain)
#include "test_visitonmain.moc"
