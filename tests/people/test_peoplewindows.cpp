// The people windows used as a nurse uses them: typing, clicking column
// titles, the entry dialogs and their messages.

#include "PeopleFixture.h"

#include "core/PasswordCodec.h"
#include "people/Eleve_frm.h"
#include "people/PersMed_frm.h"
#include "people/Personnel_frm.h"
#include "platform/base/Clock.h"
#include "platform/ui/MaskedDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

using namespace tlm;
using namespace tlm::people;
using tlm::peopletest::People;
using ui::MessageService;

namespace {

QStringList texts()
{
    QStringList out;
    for (const auto &r : MessageService::transcript())
        out << r.text;
    return out;
}

void clickHeader(QTableView *grid, int section)
{
    QHeaderView *h = grid->horizontalHeader();
    const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestPeopleWindows : public QObject
{
    Q_OBJECT
private slots:
    void pupilListSortsSearchesAndStates()
    {
        People p;
        p.pupil("BERNARD", "ALICE", "O", "5A");
        const int martin = p.pupil("MARTIN", "LEA", "O", "6A");
        const int moreau = p.pupil("MOREAU", "BOB", "O", "4A");
        p.visit(moreau, "P", true);
        std::unique_ptr<TfrmEleve> w(TfrmEleve::create(&p.dmd, p.rne));
        w->dmdEleve()->showProgress = false;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->lblNombre->text(), QString::fromUtf8("3 élève(s)"));

        // Three letters typed quickly: one search, 500 ms after the last key.
        QLineEdit *search = w->cbxRecherche->lineEdit();
        search->setFocus();
        QTest::keyClicks(search, "MAR");
        QVERIFY(w->tmrRecherche.isActive());
        QCOMPARE(w->dmd()->currentId(), w->dmd()->IBdtsList.valueAt(0, w->dmd()->IBdtsList.fieldIndex("ELEID")).toInt());
        QTRY_COMPARE(w->dmd()->currentId(), martin);
        QCOMPARE(w->grdListe->currentIndex().row(), 1);

        // Clicking "Accident" sorts on the work table, current pupil kept.
        clickHeader(w->grdListe, 7);
        QCOMPARE(w->lblTri->text(),
                 QString::fromUtf8("Liste triée par nombre décroissant d'accidents pour l'année en cours"));
        QCOMPARE(w->dmd()->IBdtsList.valueAt(0, w->dmd()->IBdtsList.fieldIndex("ELEID")).toInt(), moreau);
        QCOMPARE(w->dmd()->currentId(), martin);
        QCOMPARE(w->cbxRecherche->currentText(), QString("MARTIN"));

        // Sorted by division: adding is refused with the information.
        clickHeader(w->grdListe, 2);
        QCOMPARE(w->lblTri->text(), QString::fromUtf8("Liste triée par division"));
        MessageService::clearTranscript();
        bool dialogShown = false;
        w->execDialog = [&](QDialog &) { dialogShown = true; return int(QDialog::Rejected); };
        w->Ajouter();
        QVERIFY(!dialogShown);
        QCOMPARE(texts(), QStringList{QString::fromUtf8("La liste doit être triée par nom pour pouvoir ajouter un élève")});

        // Imported pupil: toolbar state 1, Modifier and Supprimer do nothing.
        QCOMPARE(w->lastToolbarState(), 1);
        w->Modifier();
        w->Supprimer();
        QVERIFY(!dialogShown);

        // The "left" box shows pupils who left.
        p.pupil("ZOLA", "EMILE", "N");
        w->chkQuitte->setChecked(true);
        QCOMPARE(w->lblNombre->text(), QString::fromUtf8("4 élève(s)"));
    }

    void pupilEntryDialog()
    {
        People p;
        p.pupil("ALPHA", "A");
        p.tdb().db().executeImmediate("alter table F_ELE add constraint CK_TEST_NOM check (ELENOM <> 'ECHEC')");
        p.tdb().commit();
        ui::Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
        std::unique_ptr<TfrmEleve> w(TfrmEleve::create(&p.dmd, p.rne));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();

        QString nom = "nouveau";
        QString date = "010112";
        QStringList titles, divisions;
        w->execDialog = [&](QDialog &d) -> int {
            auto &dlg = static_cast<TfrmSaisieEleve &>(d);
            titles << dlg.windowTitle();
            divisions << dlg.cbxDivision->currentText();
            dlg.edtNom->clear();
            QTest::keyClicks(dlg.edtNom, nom);
            QTest::keyClicks(dlg.edtPrenom, "noe");
            dlg.medNaissance->setFocus();
            dlg.medNaissance->home(false);
            QTest::keyClicks(dlg.medNaissance, date);
            dlg.accept();
            return dlg.result();
        };
        // A birth date after today is refused; the dialog stays.
        date = "010130";
        MessageService::clearTranscript();
        w->Ajouter();
        QCOMPARE(texts(), QStringList{"Date de naissance incorrecte"});
        QCOMPARE(w->dmd()->count(), 1);

        // 01/01/12 is 2012: accepted, the surname in capitals.
        date = "010112";
        w->Ajouter();
        QCOMPARE(w->dmd()->count(), 2);
        QCOMPARE(w->dmd()->IBdtsList.text("ELENOM").trimmed(), QString("NOUVEAU"));
        QCOMPARE(w->dmd()->IBdtsList.value("ELEDATNAIS").toDate(), QDate(2012, 1, 1));
        QCOMPARE(w->lastToolbarState(), 8);
        QCOMPARE(titles.last(), QString::fromUtf8("Nouvel élève"));
        QCOMPARE(divisions.last(), QString("AUTRE"));

        // A failing insert: the window's message, nothing kept.
        nom = "echec";
        MessageService::clearTranscript();
        w->Ajouter();
        QCOMPARE(texts(), QStringList{QString::fromUtf8("Erreur lors de la création de l'élève")});
        QCOMPARE(w->dmd()->count(), 2);
        QCOMPARE(p.tdb().db().selectValue("select COUNT(*) from F_ELE").toInt(), 2);

        // Deleting the pupil entered by hand, after Yes.
        QVERIFY(w->dmd()->search("NOUVEAU"));
        MessageService::pushAnswer(ui::mbYes);
        w->Supprimer();
        QCOMPARE(w->dmd()->count(), 1);
        ui::Clock::reset();
    }

    void staffEntryKeepsAnUnchangedAddress()
    {
        People p;
        const int id = p.staff("IMPORT", "IRENE");
        // An imported address whose whole line is longer than the entry's 29 characters.
        const QString longAddress = "RESIDENCE DES GRANDS CHENES";
        p.tdb().db().execute("update F_IND set AIADCO=?, AIADNO='12', AIADNV='RUE', AIADDV='DES LILAS' where INDID=?",
                             {longAddress, id});
        p.tdb().commit();
        std::unique_ptr<TfrmPersonnel> w(TfrmPersonnel::create(&p.dmd, p.rne));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QString title;
        w->execDialog = [&](QDialog &d) -> int {
            auto &dlg = static_cast<TfrmSaisiePersonnel &>(d);
            title = dlg.windowTitle();
            dlg.edtTelephone->setText("0556");
            dlg.chkExterieur->setChecked(true);
            dlg.accept();
            return dlg.result();
        };
        w->Modifier();
        QCOMPARE(title, QString::fromUtf8("Mise à jour d'une personne"));
        const auto row =
            p.tdb().db().selectRows("select AIADCO, AITELE, PRESENT, AIADNO, AIADDV from F_IND where INDID=?", {id});
        QCOMPARE(row.at(0).at(3).toString().trimmed(), QString("12"));
        QCOMPARE(row.at(0).at(4).toString().trimmed(), QString("DES LILAS"));
        QCOMPARE(row.at(0).at(0).toString().trimmed(), longAddress);
        QCOMPARE(row.at(0).at(1).toString().trimmed(), QString("0556"));
        QCOMPARE(row.at(0).at(2).toString(), QString("E"));
        QVERIFY(w->chkExterieur->isChecked());
    }

    void nurseWithoutLoginQuestion()
    {
        People p;
        std::unique_ptr<TfrmPersMed> w(TfrmPersMed::create(&p.dmd));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        const int before = w->rowCount();
        struct Case { ui::MsgButton answer; bool prepared; int added; int logins; };
        const Case cases[] = {
            {ui::mbNo, false, 0, 0},      // no new row
            {ui::mbCancel, false, 0, 0},  // stays on ">>" (not accepted)
            {ui::mbYes, false, 1, 0},     // added without login
            {ui::mbNone, true, 1, 1},     // login prepared: no question
        };
        int expected = before;
        int n = 0;
        for (const Case &k : cases) {
            const QString nom = QStringLiteral("INF%1").arg(++n);
            MessageService::clearTranscript();
            bool hiddenFirst = false, shownForNurse = false;
            int result = -1;
            w->execDialog = [&](TfrmSaisiePersMed &dlg) -> int {
                hiddenFirst = dlg.bbtLogin->isHidden();
                dlg.cbxProfession->setCurrentIndex(dlg.cbxProfession->findData(TdmdPersMed::NurseProfession));
                shownForNurse = !dlg.bbtLogin->isHidden();
                QTest::keyClicks(dlg.edtNom, nom);
                QTest::keyClicks(dlg.edtPrenom, "Ida");
                if (k.prepared)
                    dlg.setLogin(nom.toLower(), PasswordCodec::hash("pw", 1000));
                if (k.answer != ui::mbNone)
                    MessageService::pushAnswer(k.answer);
                dlg.accept();
                result = dlg.result();
                return result;
            };
            w->Ajouter();
            QVERIFY(hiddenFirst);
            QVERIFY(shownForNurse);
            if (k.answer != ui::mbYes && k.answer != ui::mbNone)
                QCOMPARE(result, int(QDialog::Rejected));
            expected += k.added;
            QCOMPARE(w->rowCount(), expected);
            QCOMPARE(texts().size(), k.answer == ui::mbNone ? 0 : 1);
            QCOMPARE(p.tdb().db().selectValue("select COUNT(*) from F_INFIRM I join F_MIF M on M.MIFID=I.MIFID "
                                         "where M.MIFNOM=?", {nom}).toInt(), k.logins);
        }
        // The logged user cannot be deleted (error box, row kept).
        const int mif = p.tdb().db().selectValue("select MIFID from F_MIF where MIFNOM='INF4'").toInt();
        QVERIFY(w->dmd()->locate(mif));
        w->userMifIdOverride = mif;
        MessageService::clearTranscript();
        MessageService::pushAnswer(ui::mbYes);
        w->Supprimer();
        QCOMPARE(texts().last(), QString::fromUtf8("Impossible de supprimer la personne : utilisateur actuellement connecté"));
        QCOMPARE(w->rowCount(), expected);
    }

    void pickerPositionsOnTypedLetter()
    {
        People p;
        p.tdb().addHealthStaff("ALLARD", "Anne");
        const int dupont = p.tdb().addHealthStaff("DUPONT", "Denis");
        TdmdPersMed dmd(&p.dmd);
        dmd.open();
        TfrmChoixPersMed picker(&dmd);
        picker.show();
        QTest::keyClick(&picker, Qt::Key_D);
        QCOMPARE(picker.chosenId(), dupont);
        QTest::keyClick(&picker, Qt::Key_Return);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestPeopleWindows)
#include "test_peoplewindows.moc"
