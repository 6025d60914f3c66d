// The medical information window driven as a nurse uses it on a stand-in
// host: the sheets saved when a page is left, their rules and deletions, the
// vaccination entry and its refusals, the up-to-date boxes and the family
// doctor picked in the health staff list.

#include "MedicalFixture.h"

#include "medical/RensgtMed_frm.h"
#include "people/PersMed_frm.h"
#include "platform/ui/MaskedDateEdit.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace tlm;
using medical::TfrmRensgtMed;
using medicaltest::Scene;
using ui::MessageService;

namespace {

// Opens the medical window for a pupil through Scene::open with person kind 'E'. A non-zero page
// is then selected with setCurrentIndex, which is the same change of page that triggers the
// leave-page saves tested below. Page 0 is left as opened, and null is passed through untouched.
TfrmRensgtMed *openMedical(Scene &s, int pupil, int page = 0)
{
    auto *w = s.open<TfrmRensgtMed>(frame::ChildKind::Medical, pupil);
    if (w && page)
        w->pgcRensgt->setCurrentIndex(page);
    return w;
}

// The cover-dates message is shared by the date test below, so the expected text is written once.
const QString kCoverDates = QStringLiteral("Dates de validité de la couverture maladie universelle : la date de fin "
                                           "doit être postérieure à la date de début");

} // namespace

class TestRensgtMed : public QObject
{
    Q_OBJECT
private slots:
    void init() { MessageService::setRecording(true); }

    // Opening a window and moving through the pages without touching anything must leave all three
    // tables empty and show no message. Ok is shown on the first page and Fermer on the vaccines
    // page.
    void anUntouchedSheetStoresNothing()
    {
        Scene s;
        TfrmRensgtMed *w = openMedical(s, s.v.pupilId);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("DURAND Léa - Renseignements médicaux"));
        QCOMPARE(w->lastToolbarState(), 0);
        QVERIFY(!w->indicatorShown(TfrmRensgtMed::PageInfirmerie));
        QVERIFY(w->bbtOk->isVisibleTo(w) && !w->bbtFermer->isVisibleTo(w));
        w->pgcRensgt->setCurrentIndex(TfrmRensgtMed::PagePathologie);
        w->pgcRensgt->setCurrentIndex(TfrmRensgtMed::PageVaccins);
        QVERIFY(w->bbtFermer->isVisibleTo(w) && !w->bbtOk->isVisibleTo(w));
        w->bbtFermer->click();
        QCOMPARE(s.count(QStringLiteral("select count(*) from F_ELFI")), 0);
        QCOMPARE(s.count(QStringLiteral("select count(*) from F_PATH")), 0);
        QCOMPARE(s.count(QStringLiteral("select count(*) from F_VACCEL")), 0);
        QVERIFY(MessageService::transcript().isEmpty());
        QCOMPARE(s.host.context().ToolbarState(), 0);
    }

    void protocolAndCarePlanExcludeEachOther()
    {
        Scene s;
        TfrmRensgtMed *w = openMedical(s, s.v.pupilId);
        // chkElfi maps column names to their check boxes, so each box is found by the field it
        // saves into.
        QCheckBox *pu = w->chkElfi[QStringLiteral("ELFIPU")], *pai = w->chkElfi[QStringLiteral("ELFIPAI")];
        pu->click();
        QCOMPARE(w->lastToolbarState(), 2);
        QVERIFY(w->indicatorShown(TfrmRensgtMed::PageInfirmerie));
        // With PU ticked, a click on PAI is refused: the box stays unticked and a message explains
        // why. Unticking PU then lets PAI be ticked, after which PU is refused the same way.
        pai->click();
        QVERIFY(!pai->isChecked());
        QCOMPARE(Scene::lastText(),
                 QStringLiteral("Un protocole d'urgence a déjà été saisi. Impossible de saisir un P.A.I.."));
        pu->click();
        pai->click();
        pu->click();
        QVERIFY(!pu->isChecked() && pai->isChecked());
        QCOMPARE(Scene::lastText(),
                 QStringLiteral("Un P.A.I. a déjà été saisi. Impossible de saisir un protocole d'urgence."));
        w->bbtOk->click();
        QCOMPARE(
            s.rows(QStringLiteral("select ELFIPU, ELFIPAI, ELFIFM, ELFIAS from F_ELFI where ELEID=?"), {s.v.pupilId}),
            (QList<QVariantList>{
                {QStringLiteral("N"), QStringLiteral("O"), QStringLiteral("N"), QStringLiteral("N")}}));
        // Saving with Ok writes one F_ELFI row with PAI "O" and the other three flags "N", and it
        // asks the host to refresh its list windows.
        QVERIFY(s.host.calls.contains(QStringLiteral("RefreshListWindows")));
    }

    void dateRulesKeepThePage()
    {
        Scene s;
        TfrmRensgtMed *w = openMedical(s, s.v.pupilId);
        w->medCmuDebut->setDate(QDate(2024, 9, 1));
        w->medCmuFin->setDate(QDate(2024, 8, 1));
        w->pgcRensgt->setCurrentIndex(TfrmRensgtMed::PagePathologie);
        // An end date before the start date refuses the page change, so the tab stays on the
        // infirmary page.
        QCOMPARE(w->pgcRensgt->currentIndex(), int(TfrmRensgtMed::PageInfirmerie));
        QCOMPARE(Scene::lastText(), kCoverDates);

        w->medCmuFin->setDate(QDate(2025, 8, 31));
        w->medSortie->setDate(QDate(2025, 3, 11));
        w->bbtOk->click();
        // The exit authorisation of 11/03/2025 falls after today, 10/03, so saving is refused and
        // no row is written. The same day is accepted just below.
        QCOMPARE(Scene::lastText(),
                 QStringLiteral("La date d'autorisation de sortie doit être antérieure à la date du jour"));
        QCOMPARE(s.count(QStringLiteral("select count(*) from F_ELFI")), 0);

        w->medSortie->setDate(QDate(2025, 3, 10));
        w->edtCmuNumero->setText(QStringLiteral("CMU-42"));
        w->bbtOk->click();
        // Dates are stored as midnight datetimes, and MIFID stays null because no doctor was
        // chosen.
        QCOMPARE(s.rows(QStringLiteral("select ELFICMUN, ELFICMUD, ELFICMUF, ELFIDAS, MIFID from F_ELFI")),
                 (QList<QVariantList>{{QStringLiteral("CMU-42"), QDateTime(QDate(2024, 9, 1), QTime(0, 0)),
                                       QDateTime(QDate(2025, 8, 31), QTime(0, 0)),
                                       QDateTime(QDate(2025, 3, 10), QTime(0, 0)), QVariant()}}));
    }

    void observationsTickTheBoxAndAreKept()
    {
        Scene s;
        TfrmRensgtMed *w = openMedical(s, s.v.pupilId);
        w->execMemo = [](medical::TfrmMemo &d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Observations"));
            QVERIFY(d.bbtImprimer->isVisibleTo(&d));
            // 1300 characters are typed, and the stored observation holds 1200, so the text is cut
            // to that length when saved.
            d.memTexte->setPlainText(QString(1300, QLatin1Char('x')));
        };
        w->bbtObservations->click();
        QVERIFY(w->chkObservations->isChecked());
        w->bbtOk->click();
        QCOMPARE(s.v.value(QStringLiteral("select char_length(ELFIOBS) from F_ELFI")).toInt(), 1200);
    }

    void cancellingAnEditAsksFirst()
    {
        Scene s;
        TfrmRensgtMed *w = openMedical(s, s.v.pupilId);
        w->chkElfi[QStringLiteral("ELFIACCO")]->click();
        MessageService::pushAnswer(ui::mbNo);
        w->bbtAnnuler->click();
        const auto t = MessageService::transcript();
        // Cancelling with a change asks once, and No keeps the window open. The second Cancel,
        // answered Yes, closes it without writing a row.
        QCOMPARE(t.size(), 1);
        QCOMPARE(t[0].text, QStringLiteral("Fiche Infirmerie : des modifications ont été effectuées. Confirmez-vous "
                                           "l'annulation ?"));
        QVERIFY(w->isVisible());
        MessageService::pushAnswer(ui::mbYes);
        w->bbtAnnuler->click();
        QCOMPARE(s.count(QStringLiteral("select count(*) from F_ELFI")), 0);
    }

    void sheetsAreSavedDatedAndDeleted()
    {
        Scene s;
        s.v.tdb().addInfirmarySheet(s.v.pupilId, true, false, false);
        TfrmRensgtMed *w = openMedical(s, s.v.pupilId);
        QVERIFY(w->chkElfi[QStringLiteral("ELFIPU")]->isChecked());
        QCOMPARE(w->lastToolbarState(), 2);
        QVERIFY(w->indicatorShown(TfrmRensgtMed::PageInfirmerie));

        // Pathology: saved when the page is left, dated today.
        w->pgcRensgt->setCurrentIndex(TfrmRensgtMed::PagePathologie);
        // Leaving the infirmary page for pathology sends toolbar state 0, where the stored sheet
        // had given 2.
        QCOMPARE(w->lastToolbarState(), 0);
        w->chkPath[QStringLiteral("PATHASTH")]->click();
        w->edtAllergies->setText(QStringLiteral("Arachide"));
        w->pgcRensgt->setCurrentIndex(TfrmRensgtMed::PageInfirmerie);
        // Leaving the pathology page writes its row, with unticked boxes as "N" and PATHDMAJ set
        // to today at midnight. On return, the label shows that date.
        QCOMPARE(s.rows(QStringLiteral("select PATHASTH, PATHBRON, PATHPIT, PATHALLE, PATHDMAJ from F_PATH")),
                 (QList<QVariantList>{{QStringLiteral("O"), QStringLiteral("N"), QStringLiteral("N"),
                                       QStringLiteral("Arachide"), QDateTime(QDate(2025, 3, 10), QTime(0, 0))}}));
        w->pgcRensgt->setCurrentIndex(TfrmRensgtMed::PagePathologie);
        QCOMPARE(w->lblMaj->text(), QStringLiteral("10/03/2025"));

        // Deleting the infirmary sheet: No focused, Yes deletes.
        w->pgcRensgt->setCurrentIndex(TfrmRensgtMed::PageInfirmerie);
        MessageService::clearTranscript();
        MessageService::pushAnswer(ui::mbYes);
        QVERIFY(w->handles(frame::TChildWindow::EditCommand::Supprimer));
        w->Supprimer();
        const auto t = MessageService::transcript();
        QCOMPARE(t.size(), 1);
        QCOMPARE(t[0].text, QStringLiteral("Etes-vous sûr de vouloir supprimer la fiche infirmerie ?"));
        // The deletion question is asked with No as its default button. The queued Yes deletes the
        // row, clears the boxes and hides the page's indicator.
        QCOMPARE(t[0].defaultButton, ui::mbNo);
        QCOMPARE(s.count(QStringLiteral("select count(*) from F_ELFI")), 0);
        QVERIFY(!w->chkElfi[QStringLiteral("ELFIPU")]->isChecked());
        QCOMPARE(w->lastToolbarState(), 0);
        QVERIFY(!w->indicatorShown(TfrmRensgtMed::PageInfirmerie));
    }

    void vaccinationEntries()
    {
        Scene s; // DURAND Léa, born 14/03/2012; today 10/03/2025
        TfrmRensgtMed *w = openMedical(s, s.v.pupilId, TfrmRensgtMed::PageVaccins);
        const QDate birth(2012, 3, 14);
        struct Step
        {
            int vaccid;
            const char *nature;
            QDate date;
            bool editFirst;
            const char *message;
        };
        // The steps run in order and depend on each other. The second stores the only act, and the
        // third then hits the same-day rule. A date after today, a missing type, a missing nature
        // and a missing date are each refused with their own message. The last step edits the
        // stored act and is also refused, so the row keeps VACCEE "N".
        const QList<Step> steps = {
            {10, "I1", birth.addDays(-1), false,
             "La date de vaccin doit être postérieure à la date de naissance de l'élève"},
            {10, "I1", birth, false, ""},
            {10, "I1", birth, false, "Pas deux vaccins identiques le même jour"},
            {10, "I1", QDate(2025, 3, 11), false, "La date de vaccin doit être antérieure à la date du jour"},
            {0, "I1", birth, false, "Type de vaccin obligatoire"},
            {10, "", birth, false, "Nature du vaccin obligatoire"},
            {10, "I1", QDate(), false, "Date du vaccin obligatoire"},
            // Only "Hors établissement" changed on the stored act.
            {10, "I1", birth, true, "Pas deux vaccins identiques le même jour"},
        };
        for (const Step &st : steps) {
            MessageService::clearTranscript();
            if (st.editFirst) {
                w->Modifier();
                QVERIFY(w->editingAct());
                QVERIFY(!w->grdVaccins->isEnabled());
                w->chkHorsEtab->setChecked(true);
            } else {
                // A zero id or an empty nature selects index 0 instead of searching the combo's
                // data.
                w->cbxType->setCurrentIndex(st.vaccid ? w->cbxType->findData(st.vaccid) : 0);
                w->cbxNature->setCurrentIndex(*st.nature ? w->cbxNature->findData(QString::fromLatin1(st.nature)) : 0);
                if (st.date.isValid())
                    w->medVaccin->setDate(st.date);
                else
                    w->medVaccin->clear();
            }
            w->bbtEnregistrer->click();
            // An empty message means no box at all is expected for the step.
            QCOMPARE(Scene::texts(), *st.message ? QStringList{QString::fromUtf8(st.message)} : QStringList{});
            // Effacer runs after every step, so each step starts from cleared fields and the edit
            // begun by Modifier ends.
            w->bbtEffacer->click();
        }
        QCOMPARE(s.rows(QStringLiteral("select VACCID, VACCDAT, VACCNAT, VACCEE from F_VACCEL")),
                 (QList<QVariantList>{{10, QDateTime(birth, QTime(0, 0)), QStringLiteral("I1"), QStringLiteral("N")}}));
        QCOMPARE(w->grdVaccins->model()->rowCount(), 1);
        QCOMPARE(w->grdVaccins->model()->index(0, 2).data().toString(), QStringLiteral("Injection Première"));
        QCOMPARE(w->lastToolbarState(), 7);

        // "Imprimer": the list of acts with the pupil and the division.
        QVERIFY(w->handles(frame::TChildWindow::EditCommand::Imprimer));
        w->Imprimer();
        // With the "dir:" printer, Imprimer writes its output into the scene's folder. Exactly one
        // JSON file is expected, and the listed texts are searched in it.
        const QStringList json = QDir(s.out.path()).entryList({QStringLiteral("*.json")}, QDir::Files);
        QCOMPARE(json.size(), 1);
        QFile f(s.out.filePath(json.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString printed = QString::fromUtf8(f.readAll());
        for (const char *t : {"Liste des vaccins", "DURAND Léa", "Division : 6A", "D.T.P.", "14/03/2012",
                              "Injection Première", "Hors étab."})
            QVERIFY2(printed.contains(QString::fromUtf8(t)), t);
        // When the environment variable is set, the PDF written beside the JSON is copied into
        // that folder for inspection.
        if (!qEnvironmentVariableIsEmpty("TELMORA_KEEP_PRINTS"))
            QFile::copy(s.out.filePath(json.first()).replace(QStringLiteral(".json"), QStringLiteral(".pdf")),
                        qEnvironmentVariable("TELMORA_KEEP_PRINTS") + QStringLiteral("/vaccins.pdf"));
    }

    void upToDateBoxesWrittenWhenThePageIsLeft()
    {
        Scene s;
        TfrmRensgtMed *w = openMedical(s, s.v.pupilId, TfrmRensgtMed::PageVaccins);
        w->chkBCG->click();
        w->pgcRensgt->setCurrentIndex(TfrmRensgtMed::PageInfirmerie);
        // Ticking BCG and leaving the page stores a row with VACCID 1, no date and nature "AJ".
        QCOMPARE(s.rows(QStringLiteral("select ELEID, VACCID, VACCDAT, VACCNAT from F_VACCEL")),
                 (QList<QVariantList>{{s.v.pupilId, 1, QVariant(), QStringLiteral("AJ")}}));
        w->pgcRensgt->setCurrentIndex(TfrmRensgtMed::PageVaccins);
        QVERIFY(w->chkBCG->isChecked());
        // That row is not listed in the acts grid, though the page indicator turns on.
        QCOMPARE(w->grdVaccins->model()->rowCount(), 0);
        QVERIFY(w->indicatorShown(TfrmRensgtMed::PageVaccins));
        w->chkBCG->click();
        w->bbtFermer->click();
        // Unticking BCG and closing with Fermer deletes the row again and asks the host to refresh
        // its lists.
        QCOMPARE(s.count(QStringLiteral("select count(*) from F_VACCEL")), 0);
        QVERIFY(s.host.calls.contains(QStringLiteral("RefreshListWindows")));
    }

    // Two medical windows are open. The doctor picked from the list opened by the second window
    // must reach only that window, and saving both then writes a row for the second pupil alone.
    void theDoctorGoesToTheWindowThatAsked()
    {
        Scene s;
        const int other = s.v.pupil(QStringLiteral("MARTIN"), QStringLiteral("Léa"));
        const int doctor = s.v.tdb().addHealthStaff(QStringLiteral("AUBERT"), QStringLiteral("Marc"), 1);
        TfrmRensgtMed *first = openMedical(s, s.v.pupilId);
        TfrmRensgtMed *second = openMedical(s, other);
        QVERIFY(first && second && first != second);
        second->bbtMedecin->click();
        auto *list = qobject_cast<people::TfrmPersMed *>(s.host.activeChild());
        QVERIFY(list);
        QVERIFY(list->bbtOk->isVisibleTo(list));
        // The chosen doctor is made current in the list, so Ok hands back that person.
        QVERIFY(list->dmd()->locate(doctor));
        list->bbtOk->click();
        QCOMPARE(second->lblMedecin->text(), QStringLiteral("AUBERT Marc"));
        QVERIFY(first->lblMedecin->text().isEmpty());
        QVERIFY(second->sheetChanged(TfrmRensgtMed::PageInfirmerie));
        second->bbtOk->click();
        first->bbtOk->click();
        // The first window was never changed, so its Ok writes nothing and only the second pupil's
        // row with the doctor exists.
        QCOMPARE(s.rows(QStringLiteral("select ELEID, MIFID from F_ELFI")), (QList<QVariantList>{{other, doctor}}));
    }

    // The list opened for picking shows Ok. Closing the window that asked hides that button again.
    void closingHidesTheListsOkAgain()
    {
        Scene s;
        TfrmRensgtMed *w = openMedical(s, s.v.pupilId);
        w->bbtMedecin->click();
        auto *list = qobject_cast<people::TfrmPersMed *>(s.host.activeChild());
        QVERIFY(list && list->bbtOk->isVisibleTo(list));
        w->close();
        QVERIFY(!list->bbtOk->isVisibleTo(list));
    }
};

// QTEST_MAIN runs the private slots, and the moc include is needed for the Q_OBJECT class declared
// in this file.
QTEST_MAIN(TestRensgtMed)
#include "test_rensgtmed.moc"
