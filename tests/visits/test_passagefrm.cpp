// The visit window driven as a nurse uses it, on a stand-in host: opening
// modes, the save steps and their refusals, the pages' rules, the notice and
// the confidential notes printed on a folder printer.

#include "PassageScene.h"

#include "platform/base/Clock.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/MaskedTimeEdit.h"
#include "platform/ui/MessageService.h"
#include "support/FakeHost.h"
#include "visits/Passage_frm.h"
#include "visits/VisitWindows.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tlm;
using ui::MessageService;
using visits::TfrmPassage;
using visitstest::Scene;

namespace {

// Selects one row of the needs list, the first by default. Most tests call this so the visit
// passes the "need or follow-up" check at Ok. Selecting through the item fires the list's
// selection handling as a user's pick would.
void pickNeed(TfrmPassage *w, int row = 0)
{
    w->tbsBesoin->lbxBesoins->item(row)->setSelected(true);
}

// Clicks the nature radio button whose group id is the character code, such as 'S', 'H' or 'P'
// below. QButtonGroup::button returns null for an id the group lacks.
void clickNature(TfrmPassage *w, char code)
{
    w->tbsPassag->rgpNature->button(code)->click();
}

} // namespace

// Each slot builds its own Scene, so rows, host calls and windows stay within one test. The
// message transcript and the queued answers live on MessageService and outlast a slot.
class TestPassageFrm : public QObject
{
    Q_OBJECT
private slots:
    // Recording makes MessageService log every message into a transcript and take answers from the
    // queue filled by pushAnswer. Dialogs are checked, not shown. QtTest runs init before each
    // slot.
    void init() { MessageService::setRecording(true); }

    // A new visit opens with arrival set to the scene clock's 10:20. Moving arrival back to 10:00
    // with departure also 10:00 makes the visit more than 15 minutes old at Ok, so the window asks
    // about a temporary stay. Yes stores nature S with the departure replaced by the opening time,
    // 10:20, which is the time quoted in the question.
    void newVisitOpenTooLongBecomesATemporaryStay()
    {
        Scene s;
        TfrmPassage *w = s.open();
        QCOMPARE(w->windowTitle(), QStringLiteral("DURAND Léa - Nouveau passage"));
        QCOMPARE(w->tbsPassag->medHA->timeText(), QStringLiteral("10:20"));
        w->tbsPassag->medHA->setTimeText(QStringLiteral("10:00"));
        w->tbsPassag->medHD->setTimeText(QStringLiteral("10:00"));
        pickNeed(w);
        // Answers are consumed in order: the first goes to the temporary-stay question, the second
        // to the notice question.
        MessageService::pushAnswer(ui::mbYes); // a temporary stay
        MessageService::pushAnswer(ui::mbNo);  // no notice
        w->bbtOk->click();
        const auto t = MessageService::transcript();
        // Exactly two prompts. Any extra question or error raised during the save would change
        // this count.
        QCOMPARE(t.size(), 2);
        QCOMPARE(t[0].text, QStringLiteral("Ce passage est ouvert depuis plus de 15 minutes. S'agit-il d'un séjour "
                                           "temporaire ?\rSi oui, l'heure de départ sera : 10:20"));
        QCOMPARE(t[0].defaultButton, ui::mbNo);
        QCOMPARE(t[0].buttons, ui::mbYes | ui::mbNo | ui::mbCancel);
        QCOMPARE(t[1].text, QStringLiteral("Voulez-vous imprimer un avis de passage ?"));
        // One row: nature S, arrival 10:00 as typed, departure rewritten from 10:00 to 10:20.
        const auto rows = s.v.tdb().db().selectRows(QStringLiteral("select PNAT, PHA, PHD from F_PASSAG"));
        QCOMPARE(rows, (QList<QVariantList>{{QStringLiteral("S"), QStringLiteral("10:00"), QStringLiteral("10:20")}}));
        // After a save the host is asked to refresh its list windows. The toolbar returns to state
        // 0 once the window has gone.
        QVERIFY(s.host.calls.contains(QStringLiteral("RefreshListWindows")));
        QCOMPARE(s.host.context().ToolbarState(), 0);
    }

    // The clock is fixed at 10:10, so the visit is not yet 15 minutes old. The stay is chosen as S
    // explicitly, and 10:00 to 10:05 lasts five minutes. It is refused, the window stays open and
    // F_PASSAG gets no row.
    void temporaryStayTooShortCommitsNothing()
    {
        Scene s;
        base::Clock::setFixed(QDateTime(QDate(2025, 3, 10), QTime(10, 10)));
        TfrmPassage *w = s.open();
        clickNature(w, 'S');
        w->tbsPassag->medHA->setTimeText(QStringLiteral("10:00"));
        w->tbsPassag->medHD->setTimeText(QStringLiteral("10:05"));
        pickNeed(w);
        MessageService::pushAnswer(ui::mbYes);
        w->bbtOk->click();
        QCOMPARE(Scene::texts().last(), QStringLiteral("Durée du passage trop courte pour un séjour temporaire"));
        QVERIFY(w->isVisible());
        QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_PASSAG")), 0);
        // The refusal leaves the window open, so it is closed by hand.
        w->close();
    }

    // Ticking, unticking and ticking again the certificate box before the first save. The single
    // F_PASMOT row counted later shows the toggles do not pile up rows.
    void certificateNeedsADoctorLiaisonAndIsWrittenOnce()
    {
        Scene s;
        TfrmPassage *w = s.open();
        auto *pp = w->tbsPassag;
        pickNeed(w);
        pp->chkCertif->setChecked(true);
        pp->chkCertif->setChecked(false);
        pp->chkCertif->setChecked(true);
        w->bbtOk->click();
        QCOMPARE(Scene::texts().last(),
                 QStringLiteral("\"Certificat médical\" a été coché : au moins un médecin ou \"Vie scolaire\" doit "
                                "être sélectionné dans les liaisons engagées"));
        // The refusal happens before anything is written.
        QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_PASSAG")), 0);
        // A doctor liaison (3) and the save goes through.
        for (int r = 0; r < pp->lbxLiaisons->count(); ++r)
            if (pp->lbxLiaisons->item(r)->data(Qt::UserRole).toInt() == 3)
                pp->lbxLiaisons->item(r)->setSelected(true);
        // Once the save succeeds, only the notice question follows; No skips printing.
        MessageService::pushAnswer(ui::mbNo);
        w->bbtOk->click();
        // One certificate row in F_PASMOT and one F_LIAIEL row for liaison 3, though the box was
        // toggled three times.
        QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_PASMOT where MOTID=33 and MOTTY='*'")), 1);
        QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_LIAIEL where LIAIID=3")), 1);

        // Opened again and unticked: the certificate row goes.
        const int pnum = s.v.value(QStringLiteral("select PNUM from F_PASSAG")).toInt();
        // Mode 'M' reopens the stored visit by its PNUM. The box comes back ticked from the stored
        // certificate row, and unticking it deletes that row at save.
        w = s.open(QLatin1Char('M'), pnum);
        QVERIFY(w->tbsPassag->chkCertif->isChecked());
        w->tbsPassag->chkCertif->setChecked(false);
        MessageService::pushAnswer(ui::mbNo);
        w->bbtOk->click();
        QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_PASMOT where MOTID=33")), 0);
    }

    void outsidePresenceClearsDepartureAndOrientation()
    {
        Scene s;
        TfrmPassage *w = s.open();
        pickNeed(w);
        // Nature H hides the departure field and disables the orientation list.
        clickNature(w, 'H');
        QVERIFY(w->tbsPassag->medHD->isHidden());
        QVERIFY(!w->tbsPassag->lbxDest->isEnabled());
        MessageService::pushAnswer(ui::mbNo);
        w->bbtOk->click();
        const auto rows = s.v.tdb().db().selectRows(QStringLiteral("select PNAT, PHD, DESTID, PNUM from F_PASSAG"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toString(), QStringLiteral("H"));
        // Both the departure and the orientation are stored as null for an outside presence.
        QVERIFY(rows[0][1].isNull() && rows[0][2].isNull());

        // The fixed clock makes the departure filled in on switching to P predictable: 11:05.
        base::Clock::setFixed(QDateTime(QDate(2025, 3, 10), QTime(11, 5)));
        w = s.open(QLatin1Char('M'), rows[0][3].toInt());
        QVERIFY(w->tbsPassag->medHD->isHidden());
        // Switching from H to P shows the departure again, filled with the clock time, and enables
        // the orientation list.
        clickNature(w, 'P');
        QVERIFY(!w->tbsPassag->medHD->isHidden());
        QCOMPARE(w->tbsPassag->medHD->timeText(), QStringLiteral("11:05"));
        QVERIFY(w->tbsPassag->lbxDest->isEnabled());
        // The nature already chosen, clicked again, keeps the departure typed.
        w->tbsPassag->medHD->setTimeText(QStringLiteral("11:30"));
        clickNature(w, 'P');
        QCOMPARE(w->tbsPassag->medHD->timeText(), QStringLiteral("11:30"));
        w->close();
    }

    void needsAndFollowUp()
    {
        Scene s;
        TfrmPassage *w = s.open();
        auto *b = w->tbsBesoin;
        // Nothing chosen: refused at Ok and when leaving the page.
        w->bbtOk->click();
        QCOMPARE(Scene::texts().last(), QStringLiteral("Sélectionner un besoin ou un suivi"));
        w->pgcPassage->setCurrentWidget(b);
        MessageService::clearTranscript();
        // Leaving the needs page is refused with the same text. The tab control stays on the needs
        // page, and its tab shows no icon while nothing is chosen.
        w->pgcPassage->setCurrentIndex(TfrmPassage::PageConfid);
        QCOMPARE(Scene::texts(), QStringList{QStringLiteral("Sélectionner un besoin ou un suivi")});
        QCOMPARE(w->pgcPassage->currentWidget(), b);
        QVERIFY(w->pgcPassage->tabIcon(TfrmPassage::PageBesoin).isNull());

        // A third need is undone.
        pickNeed(w, 0);
        // A third selected need triggers the refusal and is deselected, so at most two stay
        // selected. The needs tab gains an icon once something is chosen.
        pickNeed(w, 1);
        pickNeed(w, 2);
        QCOMPARE(Scene::texts().last(), QStringLiteral("Vous ne pouvez pas sélectionner plus de 2 besoins"));
        QCOMPARE(b->lbxBesoins->selectedItems().size(), 2);
        QVERIFY(!b->lbxBesoins->item(2)->isSelected());
        QVERIFY(!w->pgcPassage->tabIcon(TfrmPassage::PageBesoin).isNull());

        // Clicking the chosen follow-up again leaves none.
        const QRect r = b->lbxSuivi->visualItemRect(b->lbxSuivi->item(1));
        // The follow-up list is clicked through its viewport, at the centre of row 1's rectangle,
        // so the window's click handling runs. chosen() counts the two needs plus the follow-up,
        // 3; a second click on the same row removes the follow-up, leaving 2.
        QTest::mouseClick(b->lbxSuivi->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(b->chosen().size(), 3);
        QTest::mouseClick(b->lbxSuivi->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(b->chosen().size(), 2);
        w->close();
    }

    void cancellingANewVisitAsks()
    {
        Scene s;
        TfrmPassage *w = s.open();
        // Cancel on a new visit asks for confirmation. No keeps the window open; Yes closes it
        // without writing a visit.
        pickNeed(w);
        MessageService::pushAnswer(ui::mbNo);
        w->bbtAnnuler->click();
        QVERIFY(w->isVisible());
        MessageService::pushAnswer(ui::mbYes);
        w->bbtAnnuler->click();
        QCOMPARE(Scene::texts().last(), QStringLiteral("DURAND Léa - Nouveau passage : confirmez-vous l'annulation ?"));
        QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_PASSAG")), 0);

        // The close box asks nothing and keeps nothing.
        MessageService::clearTranscript();
        w = s.open();
        pickNeed(w);
        // Closing through the window itself raises no question and writes no row.
        w->close();
        QVERIFY(Scene::texts().isEmpty());
        QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_PASSAG")), 0);
    }

    void failedSaveRollsBackAndCanBeRetried()
    {
        Scene s;
        auto &db = s.v.tdb().db();
        // The exception is committed first, because the trigger created next raises it by name.
        db.executeImmediate(QStringLiteral("create exception E_TEST 'refused'"));
        s.v.tdb().commit();
        // Liaisons refused while the establishment "FAILTEST" exists (a row every
        // attachment sees once committed).
        db.executeImmediate(QStringLiteral("create trigger T_TEST for F_LIAIEL before insert as begin "
                                           "if (exists(select 1 from F_UAA where UAARNE='FAILTEST')) then "
                                           "exception E_TEST; end"));
        s.v.tdb().commit();
        // The trigger refuses F_LIAIEL inserts while an F_UAA row with UAARNE 'FAILTEST' exists.
        // Adding that establishment and committing makes the liaison insert fail partway through
        // the save.
        s.v.tdb().addEtab(QStringLiteral("FAILTEST"), QStringLiteral("Echec"));
        TfrmPassage *w = s.open();
        pickNeed(w);
        // Choosing one "to review" item and one liaison makes the save write to F_PASAR and
        // F_LIAIEL as well as F_PASSAG and F_PASMOT.
        w->tbsPassag->lbxARevoir->item(0)->setSelected(true);
        w->tbsPassag->lbxLiaisons->item(0)->setSelected(true);
        w->bbtOk->click();
        // Only the failure message appears; the notice question is not asked. The window stays
        // open, and none of the four tables keeps a row, so the whole save was rolled back.
        QCOMPARE(Scene::texts(), QStringList{QStringLiteral("Impossible d'enregistrer le passage")});
        QVERIFY(w->isVisible());
        for (const char *t : {"F_PASSAG", "F_PASAR", "F_LIAIEL", "F_PASMOT"})
            QCOMPARE(s.v.count(QStringLiteral("select count(*) from ") + QLatin1String(t)), 0);

        // With the blocking row deleted and committed, pressing Ok again on the same window saves
        // each of the four tables exactly once.
        db.execute(QStringLiteral("delete from F_UAA where UAARNE='FAILTEST'"));
        s.v.tdb().commit();
        MessageService::clearTranscript();
        MessageService::pushAnswer(ui::mbNo);
        w->bbtOk->click();
        QCOMPARE(Scene::texts(), QStringList{QStringLiteral("Voulez-vous imprimer un avis de passage ?")});
        for (const char *t : {"F_PASSAG", "F_PASAR", "F_LIAIEL", "F_PASMOT"})
            QVERIFY2(s.v.count(QStringLiteral("select count(*) from ") + QLatin1String(t)) == 1, t);
    }

    void pagesTellTheHost()
    {
        Scene s;
        TfrmPassage *w = s.open();
        // QTRY_ polls because the host learns the current person, the pupil with kind 'E',
        // possibly after the window has opened.
        QTRY_COMPARE(s.host.context().CurrentPersonId(), s.v.pupilId);
        QCOMPARE(s.host.context().CurrentPersonKind(), QChar('E'));
        const struct
        {
            int page;
            QString help;
        } pages[] = {{TfrmPassage::PagePassag, QStringLiteral("showHelp(70)")},
                     {TfrmPassage::PageBesoin, QStringLiteral("showHelp(71)")},
                     {TfrmPassage::PageConfid, QStringLiteral("showHelp(73)")}};
        // A need is picked first, so leaving the needs page in the loop is not refused.
        pickNeed(w);
        for (const auto &p : pages) {
            w->pgcPassage->setCurrentIndex(p.page);
            // Calls are cleared after the page change, so only the help button's call is compared.
            s.host.calls.clear();
            w->bbtAide->click();
            QCOMPARE(s.host.calls, QStringList{p.help});
        }
        // Changing page: state 0, then the page's own.
        w->tbsConfid->memNotes->insertPlainText(QStringLiteral("note"));
        w->pgcPassage->setCurrentIndex(TfrmPassage::PagePassag);
        s.host.calls.clear();
        w->pgcPassage->setCurrentIndex(TfrmPassage::PageConfid);
        QCOMPARE(s.host.calls,
                 (QStringList{QStringLiteral("SetToolbarState(0)"), QStringLiteral("SetToolbarState(3)")}));
        // The window takes the print command but not the delete command.
        QVERIFY(w->handles(frame::TChildWindow::EditCommand::Imprimer));
        QVERIFY(!w->handles(frame::TChildWindow::EditCommand::Supprimer));
        w->close();
        QCOMPARE(s.host.context().ToolbarState(), 0);
    }

    // A visit stored under another health staff member opens read-only. The title says
    // consultation, Ok is hidden, Cancel reads "Fermer", the validation label is hidden, each page
    // is disabled and the window is not in update mode.
    void readOnlyAndAbsentPerson()
    {
        Scene s;
        const int other = s.v.tdb().addHealthStaff(QStringLiteral("NOIR"), QStringLiteral("Eve"));
        const int pnum = s.storedVisit(QStringLiteral("P"), other);
        TfrmPassage *w = s.open(QLatin1Char('M'), pnum);
        QCOMPARE(w->windowTitle(), QStringLiteral("DURAND Léa - Consultation passage"));
        QVERIFY(w->bbtOk->isHidden());
        QCOMPARE(w->bbtAnnuler->text(), QStringLiteral("Fermer"));
        QVERIFY(w->lblValidation->isHidden());
        for (auto *p : w->pages())
            QVERIFY(!p->isEnabled());
        QVERIFY(!w->isUpdateMode());
        w->close();

        // A visit stored with the scene's defaults opens in update mode. With the pupil's F_ELE
        // row deleted, the title falls back to "Elève absent".
        const int mine = s.storedVisit();
        s.v.tdb().db().execute(QStringLiteral("delete from F_ELE where ELEID=?"), {s.v.pupilId});
        s.v.tdb().commit();
        w = s.open(QLatin1Char('M'), mine);
        QCOMPARE(w->windowTitle(), QStringLiteral("Elève absent - Mise à jour passage"));
        w->close();
    }

    void staffVisit()
    {
        Scene s;
        // A new visit ('N', no PNUM) for the staff member, with kind 'P'. The sex label reads M,
        // and no division or regime label is created at all.
        TfrmPassage *w = s.open(QLatin1Char('N'), 0, s.v.staffId, QLatin1Char('P'));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblSexe"))->text(), QStringLiteral("M"));
        QVERIFY(!w->findChild<QLabel *>(QStringLiteral("lblDivision")));
        QVERIFY(!w->findChild<QLabel *>(QStringLiteral("lblRegime")));
        pickNeed(w);
        MessageService::pushAnswer(ui::mbNo);
        w->bbtOk->click();
        const auto rows =
            s.v.tdb().db().selectRows(QStringLiteral("select PERSCAT, PELEREG, PDIVCOD, PERSNUM from F_PASSAG"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toString(), QStringLiteral("P"));
        QVERIFY(rows[0][1].isNull() && rows[0][2].isNull());
        // The saved row has category P, no regime and no division, and points at the staff member.
        QCOMPARE(rows[0][3].toInt(), s.v.staffId);
    }

    void doctor()
    {
        Scene s;
        const int pnum = s.storedVisit();
        // PVMT set with no doctor id: the doctor box comes up ticked and the profession label
        // shows the unspecified-doctor text.
        s.v.tdb().db().execute(QStringLiteral("update F_PASSAG set PVMT='01', IMIFME=null where PNUM=?"), {pnum});
        s.v.tdb().commit();
        TfrmPassage *w = s.open(QLatin1Char('M'), pnum);
        QVERIFY(w->tbsPassag->chkVM->isChecked());
        QCOMPARE(w->tbsPassag->lblProfession->text(), QStringLiteral("Médecin non préçisé"));
        w->close();

        const int doc = s.v.tdb().addHealthStaff(QStringLiteral("ROUX"), QStringLiteral("Jean"), 1);
        // With IMIFME pointing at a health staff member, the doctor label shows that person's
        // name.
        s.v.tdb().db().execute(QStringLiteral("update F_PASSAG set PVMT=null, IMIFME=? where PNUM=?"), {doc, pnum});
        s.v.tdb().commit();
        w = s.open(QLatin1Char('M'), pnum);
        QCOMPARE(w->tbsPassag->lblMedecin->text(), QStringLiteral("ROUX Jean"));
        // The picker: the list of health staff, OK on the first row.
        QTimer::singleShot(0, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                d->accept();
        });
        w->tbsPassag->bbtMedecin->click();
        const int picked = w->tbsPassag->doctor();
        QVERIFY(picked != 0);
        MessageService::pushAnswer(ui::mbNo);
        w->bbtOk->click();
        // The saved doctor id is the one the picker returned.
        QCOMPARE(s.v.value(QStringLiteral("select IMIFME from F_PASSAG where PNUM=?"), {pnum}).toInt(), picked);

        w = s.open(QLatin1Char('M'), pnum);
        // Unticking the doctor box clears IMIFME to null at save.
        w->tbsPassag->chkVM->setChecked(false);
        MessageService::pushAnswer(ui::mbNo);
        w->bbtOk->click();
        QVERIFY(s.v.value(QStringLiteral("select IMIFME from F_PASSAG where PNUM=?"), {pnum}).isNull());
    }

    void unchangedVisitWritesNothing()
    {
        Scene s;
        const int pnum = s.storedVisit();
        TfrmPassage *w = s.open(QLatin1Char('M'), pnum);
        // QPointer becomes null once the window is deleted. QTRY_VERIFY waits for that deferred
        // deletion.
        QPointer<TfrmPassage> guard(w);
        // Ok on an unchanged visit shows no message, not even the notice question, and asks no
        // list refresh, but still closes the window.
        w->bbtOk->click();
        QVERIFY(Scene::texts().isEmpty());
        QVERIFY(!s.host.calls.contains(QStringLiteral("RefreshListWindows")));
        QTRY_VERIFY(!guard);
    }

    void noticePrinted()
    {
        Scene s;
        TfrmPassage *w = s.open();
        pickNeed(w);
        w->tbsConfid->edtSymptomes->setText(QStringLiteral("Mal de tête secret"));
        for (int r = 0; r < w->tbsPassag->lbxLiaisons->count(); ++r)
            w->tbsPassag->lbxLiaisons->item(r)->setSelected(r == 0);
        const QString liaison = w->tbsPassag->lbxLiaisons->item(0)->text();
        const QString need = w->tbsBesoin->lbxBesoins->item(0)->text();
        // Yes to the notice question prints one PDF job. Its JSON carries the nature, orientation
        // and urgent-call labels, the establishment and the pupil's name, plus the UAADNP and
        // UAALDS fields.
        MessageService::pushAnswer(ui::mbYes);
        w->bbtOk->click();
        QCOMPARE(s.jobs(QStringLiteral("pdf")).size(), 1);
        const QString json = s.lastJson();
        for (const char *t : {"Nature séjour :", "Orientation :", "Appel urgent :", "Collège Test", "DURAND"})
            QVERIFY2(json.contains(QString::fromUtf8(t)), t);
        QVERIFY(json.contains(QStringLiteral("\"UAADNP\"")));
        QVERIFY(json.contains(QStringLiteral("\"UAALDS\"")));
        // The PDF is copied out only when TELMORA_KEEP_PRINTS is set; the assertions never depend
        // on it.
        if (!qEnvironmentVariableIsEmpty("TELMORA_KEEP_PRINTS"))
            QFile::copy(s.out.filePath(s.jobs(QStringLiteral("pdf")).value(0)),
                        qEnvironmentVariable("TELMORA_KEEP_PRINTS") + QStringLiteral("/notice.pdf"));
        // The confidential symptoms, the chosen liaison and the chosen need are left out of the
        // notice.
        for (const QString &t : {QStringLiteral("Mal de tête secret"), liaison, need})
            QVERIFY2(!json.contains(t), qPrintable(t));
    }

    void noticeOnAMissingPrinterStillCloses()
    {
        Scene s;
        // With the printer name "Default", printing fails. The second transcript entry, after the
        // notice question, is an error.
        s.host.context().setPrinterName(QStringLiteral("Default"));
        TfrmPassage *w = s.open();
        QPointer<TfrmPassage> guard(w);
        pickNeed(w);
        MessageService::pushAnswer(ui::mbYes);
        w->bbtOk->click();
        QCOMPARE(MessageService::transcript().size(), 2);
        QCOMPARE(MessageService::transcript().last().type, ui::MsgType::Error);
        // The window still closes, and the visit row stays, so the save is committed before
        // printing is attempted.
        QTRY_VERIFY(!guard);
        QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_PASSAG")), 1);
    }

    void confidentialNotes()
    {
        Scene s;
        TfrmPassage *w = s.open();
        w->pgcPassage->setCurrentIndex(TfrmPassage::PageConfid);
        // On an empty notes page, printing is either not handled or the state is 0.
        QVERIFY(!w->handles(frame::TChildWindow::EditCommand::Imprimer) || w->currentToolbarState() == 0);
        QCOMPARE(w->currentToolbarState(), 0);
        w->tbsConfid->memNotes->insertPlainText(QStringLiteral("Première ligne\nSeconde ligne"));
        // Typing notes moves the page to state 3 and shows an icon on its tab.
        QCOMPARE(w->currentToolbarState(), 3);
        QVERIFY(!w->pgcPassage->tabIcon(TfrmPassage::PageConfid).isNull());
        w->Imprimer();
        const QString json = s.lastJson();
        if (!qEnvironmentVariableIsEmpty("TELMORA_KEEP_PRINTS"))
            QFile::copy(s.out.filePath(s.jobs(QStringLiteral("pdf")).value(0)),
                        qEnvironmentVariable("TELMORA_KEEP_PRINTS") + QStringLiteral("/notes.pdf"));
        // The printed notes carry the title, each typed line, and a header with the visit's date
        // and the clock's 10:20.
        for (const char *t :
             {"NOTES CONFIDENTIELLES", "Première ligne", "Seconde ligne", "Passage du 10/03/2025 à 10:20"})
            QVERIFY2(json.contains(QString::fromUtf8(t)), t);
        w->close();
    }

    void symptomLabels()
    {
        // Labels are trimmed and joined with '+': "A " and "B" give "A+B". Existing text is kept
        // in front: "Toux" then "Fièvre" gives "Toux+Fièvre". The result is capped at 60
        // characters: 50 x's, the '+' and 12 characters would make 63.
        QCOMPARE(visits::TdmdPassage::appendLabels(QString(), {QStringLiteral("A "), QStringLiteral("B")}),
                 QStringLiteral("A+B"));
        QCOMPARE(visits::TdmdPassage::appendLabels(QStringLiteral("Toux"), {QStringLiteral("Fièvre")}),
                 QStringLiteral("Toux+Fièvre"));
        QCOMPARE(
            visits::TdmdPassage::appendLabels(QString(50, QLatin1Char('x')), {QStringLiteral("0123456789AB")}).size(),
            60);
    }

    void screenshot()
    {
        Scene s;
        TfrmPassage *w = s.open();
        // The host area is sized and shown, so each grab renders a laid-out window.
        s.host.area().resize(1280, 900);
        s.host.area().show();
        for (int i = 0; i < w->pgcPassage->count(); ++i) {
            w->pgcPassage->setCurrentIndex(i);
            w->grab().save(
                QStringLiteral("%1/visit-page%2.png").arg(qEnvironmentVariable("TELMORA_BINARY_DIR")).arg(i));
            // A need is picked while on the needs page, so moving on to the next page is not
            // refused.
            if (i == TfrmPassage::PageBesoin)
                pickNeed(w);
            if (i == TfrmPassage::PagePassag) {
                // With the seen-by list and the doctor shown.
                w->tbsPassag->chkVM->setChecked(true);
                w->tbsPassag->setDoctor(s.v.nurse);
                w->grab().save(
                    QStringLiteral("%1/visit-page0-doctor.png").arg(qEnvironmentVariable("TELMORA_BINARY_DIR")));
            }
        }
        w->close();
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPassageFrm)
#include "test_passagefrm.moc"
