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
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

using namespace tlm;
using namespace tlm::people;
using tlm::peopletest::People;
using ui::MessageService;

namespace {

// Collects, in order, the text of every message MessageService recorded since the last
// clearTranscript, so a test can compare exact messages.
QStringList texts()
{
    QStringList out;
    for (const auto &r : MessageService::transcript())
        out << r.text;
    return out;
}

// Clicks the middle of a header section in viewport coordinates; sectionViewportPosition takes the
// header's scrolling into account.
void clickHeader(QTableView *grid, int section)
{
    QHeaderView *h = grid->horizontalHeader();
    const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

// Types a text key by key, accented letters included (QTest::keyClicks
// knows ASCII only).
void typeText(QWidget *w, const QString &text)
{
    // ASCII characters go through keyClicks. Any other character is sent as a press and release
    // with Key_unknown that carry the character as text, which a line edit inserts. For "léger",
    // l, g, e and r are clicked, and é is sent as the event pair.
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClicks(w, QString(c));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

class TestPeopleWindows : public QObject
{
    Q_OBJECT
private slots:
    void pupilListSortsSearchesAndStates()
    {
        People p;
        // Three pupils in divisions 5A, 6A and 4A; only MOREAU gets an accident visit, so the
        // accident sort puts him first.
        p.pupil("BERNARD", "ALICE", "O", "5A");
        const int martin = p.pupil("MARTIN", "LEA", "O", "6A");
        const int moreau = p.pupil("MOREAU", "BOB", "O", "4A");
        p.visit(moreau, "P", true);
        // The unique_ptr owns the window, so delete-on-close is turned off to avoid a second
        // deletion; showProgress is off so no progress display runs during the test.
        std::unique_ptr<TfrmEleve> w(TfrmEleve::create(&p.dmd, p.rne));
        w->dmdEleve()->showProgress = false;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->lblNombre->text(), QString::fromUtf8("3 élève(s)"));

        // Three letters typed quickly: one search, 500 ms after the last key.
        QLineEdit *search = w->cbxRecherche->lineEdit();
        search->setFocus();
        // Just after "MAR" is typed the timer is running and the current pupil is still the first
        // row; QTRY then waits for the delayed search to land on MARTIN.
        QTest::keyClicks(search, "MAR");
        QVERIFY(w->tmrRecherche.isActive());
        QCOMPARE(w->dmd()->currentId(),
                 w->dmd()->IBdtsList.valueAt(0, w->dmd()->IBdtsList.fieldIndex("ELEID")).toInt());
        QTRY_COMPARE(w->dmd()->currentId(), martin);
        // MARTIN is row 1 because BERNARD comes first in name order.
        QCOMPARE(w->grdListe->currentIndex().row(), 1);

        // Clicking "Accident" sorts on the work table, current pupil kept.
        clickHeader(w->grdListe, 7);
        QCOMPARE(w->lblTri->text(),
                 QString::fromUtf8("Liste triée par nombre décroissant d'accidents pour l'année en cours"));
        // MOREAU, the only pupil with an accident, heads the descending sort, while MARTIN stays
        // current and still fills the search box.
        QCOMPARE(w->dmd()->IBdtsList.valueAt(0, w->dmd()->IBdtsList.fieldIndex("ELEID")).toInt(), moreau);
        QCOMPARE(w->dmd()->currentId(), martin);
        QCOMPARE(w->cbxRecherche->currentText(), QString("MARTIN"));

        // Sorted by division: adding is refused with the information.
        clickHeader(w->grdListe, 2);
        QCOMPARE(w->lblTri->text(), QString::fromUtf8("Liste triée par division"));
        MessageService::clearTranscript();
        bool dialogShown = false;
        // execDialog replaces the modal exec; the flag records whether any dialog was opened.
        w->execDialog = [&](QDialog &) {
            dialogShown = true;
            return int(QDialog::Rejected);
        };
        w->Ajouter();
        QVERIFY(!dialogShown);
        QCOMPARE(texts(),
                 QStringList{QString::fromUtf8("La liste doit être triée par nom pour pouvoir ajouter un élève")});

        // Imported pupil: toolbar state 1, Modifier and Supprimer do nothing.
        QCOMPARE(w->lastToolbarState(), 1);
        // Both are called with the hook in place; the flag staying false shows that neither one
        // opened a dialog.
        w->Modifier();
        w->Supprimer();
        QVERIFY(!dialogShown);

        // The "left" box shows pupils who left.
        p.pupil("ZOLA", "EMILE", "N");
        w->chkQuitte->setChecked(true);
        QCOMPARE(w->lblNombre->text(), QString::fromUtf8("4 élève(s)"));
    }

    // Typed into the search box as a nurse types it: what the box shows and
    // who becomes current, by list and sort.
    void searchBoxTakesWhatIsTyped_data()
    {
        // staff picks the list; column is the header clicked before typing (0 keeps the default
        // name sort); shown is the box text after typing; found is the surname expected current
        // afterwards.
        QTest::addColumn<bool>("staff");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("found"); // surname, empty: nobody
        QTest::newRow("pupils, lower case") << false << 0 << "dupont"
                                            << "DUPONT"
                                            << "DUPONT";
        QTest::newRow("pupils, mixed case") << false << 0 << "Dupo"
                                            << "DUPO"
                                            << "DUPONT";
        QTest::newRow("pupils, accents") << false << 0 << "léger"
                                         << "LÉGER"
                                         << "LÉGER";
        // Pupil first names keep their case, so "éloïse" does not match "Éloïse" and the current
        // pupil is left unchanged.
        QTest::newRow("pupils, first name as typed") << false << 1 << "Éloïse"
                                                     << "Éloïse"
                                                     << "LÉGER";
        QTest::newRow("pupils, first name not upper-cased") << false << 1 << "éloïse"
                                                            << "éloïse"
                                                            << "";
        // The box length follows the list and the sort column: 30 letters typed keep 25 for pupil
        // surnames, 5 for divisions and 20 for staff surnames.
        QTest::newRow("pupils, 25 characters") << false << 0 << "dupontdupontdupontdupontdupont"
                                               << "DUPONTDUPONTDUPONTDUPONTD"
                                               << "";
        QTest::newRow("pupils, division, 5 characters") << false << 2 << "6bcdefg"
                                                        << "6BCDE"
                                                        << "";
        QTest::newRow("pupils, division") << false << 2 << "6b"
                                          << "6B"
                                          << "DUPONT";
        QTest::newRow("staff, lower case") << true << 0 << "dupont"
                                           << "DUPONT"
                                           << "DUPONT";
        // Staff first names are upper-cased, unlike pupil first names.
        QTest::newRow("staff, first name upper-cased") << true << 1 << "jean"
                                                       << "JEAN"
                                                       << "DUPONT";
        QTest::newRow("staff, 20 characters") << true << 0 << "dupontdupontdupontdupont"
                                              << "DUPONTDUPONTDUPONTDU"
                                              << "";
    }
    void searchBoxTakesWhatIsTyped()
    {
        QFETCH(bool, staff);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, found);
        People p;
        if (staff) {
            p.staff("ARNAUD", "ZOE");
            p.staff("DUPONT", "JEAN");
        } else {
            p.pupil("ARNAUD", "Zoé", "O", "6A");
            p.pupil("DUPONT", "Jean", "O", "6B");
            p.pupil("LÉGER", "Éloïse", "O", "5A");
        }
        // Both windows are used through TfrmPersonList; the static_cast gives the two branches of
        // the conditional a common type.
        std::unique_ptr<TfrmPersonList> w(staff ? static_cast<TfrmPersonList *>(TfrmPersonnel::create(&p.dmd, p.rne))
                                                : TfrmEleve::create(&p.dmd, p.rne));
        w->dmd()->showProgress = false;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        if (column != 0)
            clickHeader(w->grdListe, column);
        QLineEdit *search = w->cbxRecherche->lineEdit();
        search->setFocus();
        // The box is emptied first so typing starts from nothing whatever the list had put there;
        // before records the current id, which a search that finds nobody must leave unchanged.
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Delete);
        const int before = w->dmd()->currentId();
        typeText(search, typed);
        QCOMPARE(search->text(), shown);
        // Waits until the delayed search has fired.
        QTRY_VERIFY(!w->tmrRecherche.isActive());
        // The surname column has a different name in each list.
        const QString name = staff ? QStringLiteral("AINOMU") : QStringLiteral("ELENOM");
        if (found.isEmpty())
            QCOMPARE(w->dmd()->currentId(), before);
        else
            QCOMPARE(w->dmd()->IBdtsList.text(name).trimmed(), found);
    }

    // Every text field of the entry dialogs holds no more than its column;
    // the fields that can hold more (the memo, an imported address line)
    // are refused on OK with the limit named, the dialog left open.
    void entryFieldsWithinTheirColumns()
    {
        People p;
        const int id = p.staff("IMPORT", "IRENE");
        p.tdb().db().execute("update F_IND set AIADCO='RESIDENCE LES PINS', AIADNO='12', AIADNV='RUE', "
                             "AIADDV='DES LILAS' where INDID=?",
                             {id});
        p.tdb().commit();
        // Reads the declared character length of a column from the Firebird system tables; this is
        // the limit each widget's maxLength is checked against.
        auto width = [&](const char *table, const char *column) {
            return p.tdb()
                .db()
                .selectValue(
                    "select F.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS R join RDB$FIELDS F "
                    "on F.RDB$FIELD_NAME=R.RDB$FIELD_SOURCE where R.RDB$RELATION_NAME=? and R.RDB$FIELD_NAME=?",
                    {QString::fromLatin1(table), QString::fromLatin1(column)})
                .toInt();
        };
        // Each entry links a dialog and widget, both by object name, to the table column that
        // widget fills.
        struct Field
        {
            const char *dialog, *widget, *table, *column;
        };
        const Field fields[] = {
            {"frmSaisieEleve", "edtNom", "F_ELE", "ELENOM"},
            {"frmSaisieEleve", "edtPrenom", "F_ELE", "ELEPRE"},
            {"frmSaisieEleve", "cbxDivision", "F_ELE", "DIVCOD"},
            {"frmSaisiePersonnel", "edtNom", "F_IND", "AINOMU"},
            {"frmSaisiePersonnel", "edtPrenom", "F_IND", "AIPREN"},
            {"frmSaisiePersonnel", "edtPatronyme", "F_IND", "AINOMN"},
            {"frmSaisiePersonnel", "edtTelephone", "F_IND", "AITELE"},
            {"frmSaisiePersonnel", "edtCommune", "F_IND", "AIADBD"},
            {"frmSaisiePersonnel", "edtCodePostal", "F_IND", "AIADCP"},
            {"frmSaisiePersonnel", "edtResidence", "F_IND", "AIADES"},
            {"frmSaisiePersMed", "edtNom", "F_MIF", "MIFNOM"},
            {"frmSaisiePersMed", "edtPrenom", "F_MIF", "MIFPRE"},
            {"frmSaisiePersMed", "edtAdresse", "F_MIF", "MIFADR"},
            {"frmSaisiePersMed", "edtVille", "F_MIF", "MIFVILLE"},
            {"frmSaisiePersMed", "edtCP", "F_MIF", "MIFCP"},
            {"frmSaisiePersMed", "edtTel", "F_MIF", "MIFTEL"},
        };
        // The data modules are opened as the windows would open them, so the dialogs can be built
        // without their lists; the staff dialog gets the current entry and a check that goes to
        // staff.checkEntry.
        TdmdEleve eleve(&p.dmd, p.rne);
        eleve.showProgress = false;
        eleve.openAll();
        TdmdPersonnel staff(&p.dmd, p.rne);
        staff.showProgress = false;
        staff.open();
        TdmdPersMed persMed(&p.dmd);
        persMed.open();
        TfrmSaisieEleve dlgEleve(&eleve, true);
        TfrmSaisiePersonnel dlgStaff(staff.currentEntry(), false, nullptr,
                                     [&](const TdmdPersonnel::Entry &e) { return staff.checkEntry(e); });
        TfrmSaisiePersMed dlgPersMed(&persMed, true);
        const QList<QDialog *> dialogs = {&dlgEleve, &dlgStaff, &dlgPersMed};
        for (const Field &f : fields) {
            QDialog *d = nullptr;
            // Looks the dialog up by object name; a name that matches no dialog fails with that
            // name.
            for (QDialog *x : dialogs)
                if (x->objectName() == QLatin1String(f.dialog))
                    d = x;
            QVERIFY2(d, f.dialog);
            QWidget *w = d->findChild<QWidget *>(QLatin1String(f.widget));
            auto *edit = qobject_cast<QLineEdit *>(w);
            // For a combo box the limit is checked on its line edit.
            if (auto *box = qobject_cast<QComboBox *>(w))
                edit = box->lineEdit();
            const QString what = QStringLiteral("%1.%2").arg(f.dialog, f.widget);
            QVERIFY2(edit, qPrintable(what));
            const int limit = width(f.table, f.column);
            QVERIFY2(limit > 0, qPrintable(what));
            // maxLength may be below the column width but never above it; the message names the
            // field and gives both numbers.
            QVERIFY2(edit->maxLength() <= limit,
                     qPrintable(what + QStringLiteral(" %1 > %2").arg(edit->maxLength()).arg(limit)));
        }

        // The imported address line, longer than AIADCO, is shown whole; an
        // edit that does not fit is refused, the dialog stays, on the address.
        dlgStaff.show();
        // The four imported parts are joined with spaces: "RESIDENCE LES PINS", "12", "RUE" and
        // "DES LILAS", 35 characters in all.
        QCOMPARE(dlgStaff.edtAdresse->text(), QString("RESIDENCE LES PINS 12 RUE DES LILAS"));
        dlgStaff.edtAdresse->setFocus();
        dlgStaff.edtAdresse->end(false);
        // Swapping the last letter for "E" keeps 35 characters but makes the line an edit, and an
        // edit over 29 characters is refused.
        QTest::keyClick(dlgStaff.edtAdresse, Qt::Key_Backspace);
        QTest::keyClicks(dlgStaff.edtAdresse, "E");
        MessageService::clearTranscript();
        // accept() is called directly; the dialog's own check posts the message, leaves the result
        // Rejected and puts the focus on the address.
        dlgStaff.accept();
        QCOMPARE(texts(), QStringList{QString::fromUtf8("Le champ \"Adresse\" ne peut pas dépasser 29 caractères")});
        QCOMPARE(dlgStaff.result(), int(QDialog::Rejected));
        QCOMPARE(dlgStaff.focusWidget(), dlgStaff.edtAdresse);

        dlgEleve.show();
        QTest::keyClicks(dlgEleve.edtNom, "nouveau");
        QTest::keyClicks(dlgEleve.edtPrenom, "noe");
        dlgEleve.medNaissance->setFocus();
        dlgEleve.medNaissance->home(false);
        QTest::keyClicks(dlgEleve.medNaissance, "010112");
        // 101 characters, one more than the 100 allowed for "Données diverses".
        dlgEleve.memDivers->setPlainText(QString(101, 'x'));
        // Kept in the build folder to be looked at.
        dlgPersMed.show();
        for (QDialog *d : dialogs) {
            QVERIFY(QTest::qWaitForWindowExposed(d));
            // The pictures go to the current working directory, each named after its dialog's
            // object name.
            QVERIFY(d->grab().save(d->objectName() + QStringLiteral(".png")));
        }
        MessageService::clearTranscript();
        dlgEleve.accept();
        QCOMPARE(texts(),
                 QStringList{QString::fromUtf8("Le champ \"Données diverses\" ne peut pas dépasser 100 caractères")});
        QCOMPARE(dlgEleve.result(), int(QDialog::Rejected));
    }

    void pupilEntryDialog()
    {
        People p;
        p.pupil("ALPHA", "A");
        // The check constraint makes any insert with surname ECHEC fail in the database, which
        // drives the error path.
        p.tdb().db().executeImmediate("alter table F_ELE add constraint CK_TEST_NOM check (ELENOM <> 'ECHEC')");
        p.tdb().commit();
        // The clock is fixed at 1 March 2025, so the test expects "010130" to read as 2030, after
        // today, and "010112" as 2012.
        ui::Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
        std::unique_ptr<TfrmEleve> w(TfrmEleve::create(&p.dmd, p.rne));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();

        QString nom = "nouveau";
        QString date = "010112";
        QStringList titles, divisions;
        // The hook reads nom and date by reference, so each Ajouter uses the values set just
        // before it; titles and divisions keep what each dialog showed.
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
        // The refused entry adds nothing: the count stays 1.
        QCOMPARE(w->dmd()->count(), 1);

        // 01/01/12 is 2012: accepted, the surname in capitals.
        date = "010112";
        w->Ajouter();
        QCOMPARE(w->dmd()->count(), 2);
        QCOMPARE(w->dmd()->IBdtsList.text("ELENOM").trimmed(), QString("NOUVEAU"));
        QCOMPARE(w->dmd()->IBdtsList.value("ELEDATNAIS").toDate(), QDate(2012, 1, 1));
        // A pupil entered by hand gives toolbar state 8, where the imported pupil gave 1.
        QCOMPARE(w->lastToolbarState(), 8);
        QCOMPARE(titles.last(), QString::fromUtf8("Nouvel élève"));
        // A new pupil's division box starts on AUTRE.
        QCOMPARE(divisions.last(), QString("AUTRE"));

        // A failing insert: the window's message, nothing kept.
        nom = "echec";
        MessageService::clearTranscript();
        w->Ajouter();
        QCOMPARE(texts(), QStringList{QString::fromUtf8("Erreur lors de la création de l'élève")});
        QCOMPARE(w->dmd()->count(), 2);
        // The table itself is counted too, so the failed insert has left no row behind.
        QCOMPARE(p.tdb().db().selectValue("select COUNT(*) from F_ELE").toInt(), 2);

        // Deleting the pupil entered by hand, after Yes.
        QVERIFY(w->dmd()->search("NOUVEAU"));
        // The search made NOUVEAU current; the queued Yes answers the delete confirmation.
        MessageService::pushAnswer(ui::mbYes);
        w->Supprimer();
        QCOMPARE(w->dmd()->count(), 1);
        // The clock goes back to real time for the tests that follow.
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
        // The hook changes only the phone and the outside box; the address is left as shown, and
        // since it was not edited it is saved as it was.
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
        // answer is the reply queued for the login question (mbNone: nothing queued); prepared
        // sets a login before OK; added and logins are the rows expected in the list and in
        // F_INFIRM.
        struct Case
        {
            ui::MsgButton answer;
            bool prepared;
            int added;
            int logins;
        };
        const Case cases[] = {
            {ui::mbNo, false, 0, 0},     // no new row
            {ui::mbCancel, false, 0, 0}, // stays on ">>" (not accepted)
            {ui::mbYes, false, 1, 0},    // added without login
            {ui::mbNone, true, 1, 1},    // login prepared: no question
        };
        int expected = before;
        int n = 0;
        for (const Case &k : cases) {
            // INF1 to INF4 give each pass its own surname, so the F_INFIRM count below only ever
            // sees that pass's row.
            const QString nom = QStringLiteral("INF%1").arg(++n);
            MessageService::clearTranscript();
            bool hiddenFirst = false, shownForNurse = false;
            int result = -1;
            // The login button must be hidden until the profession is set to nurse, and shown once
            // it is.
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
            // No and Cancel both leave the dialog not accepted.
            if (k.answer != ui::mbYes && k.answer != ui::mbNone)
                QCOMPARE(result, int(QDialog::Rejected));
            expected += k.added;
            QCOMPARE(w->rowCount(), expected);
            // One message (the question) unless a login was prepared.
            QCOMPARE(texts().size(), k.answer == ui::mbNone ? 0 : 1);
            QCOMPARE(p.tdb()
                         .db()
                         .selectValue("select COUNT(*) from F_INFIRM I join F_MIF M on M.MIFID=I.MIFID "
                                      "where M.MIFNOM=?",
                                      {nom})
                         .toInt(),
                     k.logins);
        }
        // The logged user cannot be deleted (error box, row kept).
        const int mif = p.tdb().db().selectValue("select MIFID from F_MIF where MIFNOM='INF4'").toInt();
        QVERIFY(w->dmd()->locate(mif));
        w->userMifIdOverride = mif;
        MessageService::clearTranscript();
        MessageService::pushAnswer(ui::mbYes);
        w->Supprimer();
        QCOMPARE(texts().last(),
                 QString::fromUtf8("Impossible de supprimer la personne : utilisateur actuellement connecté"));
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
        // Typing D moves to the first name starting with D, DUPONT rather than ALLARD; Return then
        // accepts that choice.
        QTest::keyClick(&picker, Qt::Key_D);
        QCOMPARE(picker.chosenId(), dupont);
        QTest::keyClick(&picker, Qt::Key_Return);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestPeopleWindows)
#include "test_peoplewindows.moc"
