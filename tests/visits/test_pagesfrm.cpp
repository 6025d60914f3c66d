// The visit window's accident, exemption, screening and notice pages driven
// as a nurse uses them: the type and nature boxes on the delivered types, the
// checks, what "Ok" stores, the rows written at once and undone by
// "Annuler", and the three printed documents.

#include "PassageScene.h"
#include "reports/PagePrints.h"

#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/MaskedTimeEdit.h"
#include "visits/Dialogs_frm.h"
#include "visits/PageAccident.h"
#include "visits/PageAvis.h"
#include "visits/PageDepist.h"
#include "visits/PageDispense.h"
#include "visits/PageWidgets.h"
#include "visits/PassagePages_dmd.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace tlm;
using ui::MessageService;
using visits::TfrmPassage;
using visitstest::Scene;

namespace {

// These refusal texts are shared by the click-table rows and must match the page's messages word
// for word.
const QString kNonScolaire = QStringLiteral("Un accident non scolaire ne peut être ni bénin ni déclaré");
const QString kImplique = QStringLiteral("Le type d'accident sélectionné implique qu'il doit être bénin ou déclaré");

// Selects the first entry of the needs list; every test that presses Ok on a new visit calls this
// first.
void pickNeed(TfrmPassage *w)
{
    w->tbsBesoin->lbxBesoins->item(0)->setSelected(true);
}

void clickType(TfrmPassage *w, const QString &label)
{
    // Exactly one item has to carry the label. itemClicked is then emitted directly, as a mouse
    // click on that item would do.
    const auto found = w->tbsAcc->lbxType->findItems(label, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(label));
    emit w->tbsAcc->lbxType->itemClicked(found.first());
}

// Types a text as the nurse does (the page hears the edit).
void typeText(QLineEdit *e, const QString &text)
{
    // setText emits textChanged but not textEdited, so the page's textEdited handler only runs
    // because of the emit below.
    e->setText(text);
    emit e->textEdited(text);
}

QString lastMessage()
{
    const auto t = MessageService::transcript();
    // Returns an empty string when nothing was shown, so a row expecting no message compares
    // equal.
    return t.isEmpty() ? QString() : t.last().text;
}

// "Ok" answering No to the notice question.
void pressOk(TfrmPassage *w)
{
    // The answer is queued before the click, because the question is asked while Ok runs.
    MessageService::pushAnswer(ui::mbNo);
    w->bbtOk->click();
}

QList<int> accidentTypes(Scene &s)
{
    QList<int> out;
    // Reads the accident motifs stored for any visit. Ids up to 8 and id 32 are the ones the rules
    // table maps to accident kinds.
    for (const QVariantList &r : s.v.tdb().db().selectRows(
             QStringLiteral("select MOTID from F_PASMOT where MOTID<=8 or MOTID=32 order by MOTID")))
        out << r.value(0).toInt();
    return out;
}

// TELMORA_KEEP_PRINTS=<folder> keeps the last document printed, for a look.
void keepLastPrint(Scene &s, const QString &name)
{
    // The copy is made only when the variable is set and at least one PDF exists; the last file in
    // name order is taken.
    const QString keep = qEnvironmentVariable("TELMORA_KEEP_PRINTS");
    const QStringList pdfs = s.jobs(QStringLiteral("pdf"));
    if (!keep.isEmpty() && !pdfs.isEmpty())
        QFile::copy(s.out.filePath(pdfs.last()), keep + QLatin1Char('/') + name + QStringLiteral(".pdf"));
}

// Dates of a dialect-1 database come back as timestamps.
QList<QVariantList> withDates(QList<QVariantList> rows)
{
    // QDateTime values are turned into QDate so that rows read back compare with expectations
    // written as QDate.
    for (QVariantList &r : rows)
        for (QVariant &v : r)
            if (v.typeId() == QMetaType::QDateTime)
                v = v.toDateTime().date();
    return rows;
}

} // namespace

class TestPagesFrm : public QObject
{
    Q_OBJECT
private slots:
    // Recording is switched on for every test function, because lastMessage and the transcript
    // checks read from it.
    void init() { MessageService::setRecording(true); }

    // The boxes of the exemption form and of the notice to the parents hold
    // their captions and contents clear of their rules.
    void boxesHoldTheirCaptions_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("inside");
        QTest::newRow("exemption stamp") << "exemption" << "Cachet" << QStringList{"lblCachet"};
        QTest::newRow("notice stamp") << "notice" << "Cachet"
                                      << QStringList{"lblCachet", "lblEcole", "UAADNP", "UAASIG", "UAAADR", "UAALDS"};
        QTest::newRow("notice reply") << "notice" << "BoiteReponse" << QStringList{"lblBoiteReponse"};
    }
    void boxesHoldTheirCaptions()
    {
        QFETCH(QString, document);
        QFETCH(QString, box);
        QFETCH(QStringList, inside);
        // Both definitions come from the report builders without printing anything; only the
        // detail band's elements are inspected.
        const report::ReportDefinition def = document == QLatin1String("exemption")
                                                 ? reports::exemptionFormDefinition()
                                                 : reports::parentNoticeDefinition(reports::NoticeSettings::current());
        // Elements are indexed by tag; if a tag appeared twice, insert would keep the later
        // rectangle.
        QHash<QString, QRectF> rects;
        for (const report::Element &e : def.detail.elements)
            rects.insert(e.tag, e.rectMm);
        QVERIFY(rects.contains(box));
        const QRectF frame = rects.value(box);
        for (const QString &tag : inside) {
            QVERIFY2(rects.contains(tag), qPrintable(tag));
            // Each inner element must start 1 mm inside the frame's top, left and right, and its
            // first 4 mm must end above the frame's bottom. For example, a frame from 10 to 30 mm
            // allows a top from 11 to 26 mm.
            const QRectF r = rects.value(tag);
            // A text line is 5 mm high, its letters about 3.5 mm from its top.
            QVERIFY2(r.top() >= frame.top() + 1 && r.top() + 4 <= frame.bottom() && r.left() >= frame.left() + 1 &&
                         r.right() <= frame.right() - 1,
                     qPrintable(tag));
        }
    }

    // Clicks on the delivered types and the two boxes: the boxes, the groups
    // shown and the refusal.
    void typeAndNatureClicks_data()
    {
        // clicks lists type labels, or a box name prefixed with '+' to tick it or '-' to untick
        // it. The remaining columns are the states expected after all the clicks.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<bool>("benin");
        QTest::addColumn<bool>("declare");
        QTest::addColumn<bool>("circumstances");
        QTest::addColumn<bool>("dates");
        QTest::addColumn<QString>("message");
        QTest::newRow("non-school then Bénin") << QStringList{QStringLiteral("Non scolaire"), QStringLiteral("+Bénin")}
                                               << false << false << false << false << kNonScolaire;
        QTest::newRow("work on an empty accident")
            << QStringList{QStringLiteral("Travail : atelier")} << true << false << true << false << QString();
        QTest::newRow("work then Déclaré")
            << QStringList{QStringLiteral("Travail : atelier"), QStringLiteral("+Déclaré")} << false << true << true
            << true << QString();
        QTest::newRow("school, Déclaré alone unticked")
            << QStringList{QStringLiteral("Scolaire : vie scolaire"), QStringLiteral("+Déclaré"),
                           QStringLiteral("-Déclaré")}
            << false << true << false << true << kImplique;
        // Clicking the selected type a second time unselects it, and the checks at the end of the
        // test show the page is then empty.
        QTest::newRow("the selected type clicked again")
            << QStringList{QStringLiteral("Travail : atelier"), QStringLiteral("+Déclaré"),
                           QStringLiteral("Travail : atelier")}
            << false << false << false << false << QString();
    }
    void typeAndNatureClicks()
    {
        QFETCH(QStringList, clicks);
        Scene s;
        TfrmPassage *w = s.open();
        visits::TPageAccident *p = w->tbsAcc;
        // The delivered labels sort as the kinds expect.
        QStringList labels;
        for (int r = 0; r < p->lbxType->count(); ++r)
            labels << p->lbxType->item(r)->text();
        // The eight delivered types in this order; clickType relies on each label appearing
        // exactly once.
        QCOMPARE(labels, (QStringList{"Non scolaire", "Scolaire : E.P.S.", "Scolaire : vie scolaire",
                                      "Travail : E.P.S.", "Travail : atelier", "Travail : personnel",
                                      "Travail : trajet", "Travail : vie scolaire"}));
        bool circumstanceChosen = false;
        for (const QString &c : clicks) {
            if (c.startsWith(QLatin1Char('+')) || c.startsWith(QLatin1Char('-'))) {
                QCheckBox *box = c.mid(1) == QStringLiteral("Bénin") ? p->chkBenin : p->chkDeclare;
                // The prefix also states the box's state before the click: '+' expects it unticked
                // and '-' expects it ticked. A click that was refused earlier therefore shows up
                // at the next step.
                QCOMPARE(box->isChecked(), c.startsWith(QLatin1Char('-')));
                box->click();
            } else {
                clickType(w, c);
                // A main circumstance is picked only on the first choice of the work type, so the
                // page holds more than a type. Later clicks on the same type are left alone.
                if (c == QLatin1String("Travail : atelier") && !circumstanceChosen) {
                    p->cbxPrincipale->setCurrentIndex(1);
                    circumstanceChosen = true;
                }
            }
        }
        QTEST(p->chkBenin->isChecked(), "benin");
        QTEST(p->chkDeclare->isChecked(), "declare");
        // isHidden is used rather than isVisible because the window is never shown, and isVisible
        // would then be false for every group.
        QTEST(!p->grpCirconstances->isHidden(), "circumstances");
        QTEST(!p->grpDeclaration->isHidden(), "dates");
        QTEST(lastMessage(), "message");
        // Only the reselect row checks these: the type and main circumstance are reset, the page
        // reports empty, and the accident tab loses its icon.
        if (QTest::currentDataTag() == QByteArray("the selected type clicked again")) {
            QCOMPARE(p->selectedType(), 0);
            QCOMPARE(p->cbxPrincipale->currentIndex(), 0);
            QVERIFY(p->isEmpty());
            QCOMPARE(w->pgcPassage->tabIcon(TfrmPassage::PageAcc).isNull(), true);
        }
        w->close();
    }

    // A failed check keeps the page and commits nothing.
    void accidentChecks_data()
    {
        // field is the object name of the QLineEdit to change. An empty value clears that field,
        // and an empty message means the change passes.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("final certificate the same day") << "medDCF"
                                                        << "01/03/25" << QString();
        QTest::newRow("final certificate a day earlier")
            << "medDCF"
            << "28/02/25"
            << "La date du certificat final doit être postérieure à la date du certificat initial";
        QTest::newRow("tomorrow") << "medDateAcc"
                                  << "11/03/25"
                                  << "La date de l'accident doit être inférieure ou égale à la date du jour";
        QTest::newRow("blank time") << "medHeureAcc"
                                    << ""
                                    << "Heure accident obligatoire";
        QTest::newRow("25:10") << "medHeureAcc"
                               << "25:10"
                               << "Heure accident incorrecte";
    }
    void accidentChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Scene s;
        TfrmPassage *w = s.open();
        pickNeed(w);
        visits::TPageAccident *p = w->tbsAcc;
        w->showPage(p);
        // A declared school accident with an initial certificate on 1 March gives the
        // final-certificate rows a date to compare with.
        clickType(w, QStringLiteral("Scolaire : E.P.S."));
        p->chkDeclare->click();
        typeText(p->medDCI, QStringLiteral("01/03/25"));
        auto *edit = p->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        if (value.isEmpty())
            edit->clear();
        else
            typeText(edit, value);
        // Emitted again with the field's final text so that a cleared field is also heard, since
        // clear() emits no textEdited.
        emit edit->textEdited(edit->text());
        // Emptied so that lastMessage only sees what leaving the page produces.
        MessageService::clearTranscript();
        // Leaving the page runs the checks.
        w->pgcPassage->setCurrentWidget(w->tbsPassag);
        // Only the 01/03/25 final certificate passes. The tab switch then sticks, and after Ok one
        // accident row with that date is found.
        if (message.isEmpty()) {
            QCOMPARE(w->pgcPassage->currentWidget(), w->tbsPassag);
            pressOk(w);
            QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_ACC where ACCDCF=?"), {QDate(2025, 3, 1)}), 1);
            return;
        }
        // A refusal brings the accident page back, and Ok repeats the same check and message
        // without writing any visit row.
        QCOMPARE(lastMessage(), message);
        QCOMPARE(w->pgcPassage->currentWidget(), p);
        w->bbtOk->click();
        QCOMPARE(lastMessage(), message);
        QCOMPARE(w->pgcPassage->currentWidget(), p);
        QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_PASSAG")), 0);
        w->close();
    }

    void deleteThenOk()
    {
        Scene s;
        test::TestDatabase::Visit v = s.visitRow();
        // A default accident is attached so the window opens with one to delete.
        v.accident = test::TestDatabase::Accident{};
        const int pnum = s.v.tdb().addVisit(v);
        TfrmPassage *w = s.open(QLatin1Char('C'), pnum);
        // Code C: the accident page, the date focused.
        QCOMPARE(w->pgcPassage->currentWidget(), w->tbsAcc);
        QCOMPARE(w->tbsAcc->selectedType(), 1);
        QVERIFY(w->tbsAcc->chkBenin->isChecked());
        QCOMPARE(w->tbsAcc->toolbarState(), 6);
        // Yes is queued for the delete question, whose default button is checked below to be No.
        MessageService::pushAnswer(ui::mbYes);
        w->Supprimer();
        const auto t = MessageService::transcript();
        QCOMPARE(t.first().text, QStringLiteral("Etes-vous sûr de vouloir supprimer l'accident ?"));
        QCOMPARE(t.first().defaultButton, ui::mbNo);
        QVERIFY(w->tbsAcc->isEmpty());
        QCOMPARE(w->tbsAcc->toolbarState(), 0);
        // The deletion becomes final only on Ok: the accident row and its accident motifs go,
        // while motif 20 from visitRow stays.
        pressOk(w);
        QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_ACC")), 0);
        QCOMPARE(accidentTypes(s), QList<int>{});
        QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_PASMOT where MOTID=20")), 1);
    }

    void emptiedAccidentGoesAtOnceAndAnnulerBringsItBack()
    {
        Scene s;
        test::TestDatabase::Visit v = s.visitRow();
        v.accident = test::TestDatabase::Accident{};
        const int pnum = s.v.tdb().addVisit(v);
        TfrmPassage *w = s.open(QLatin1Char('M'), pnum);
        visits::TPageAccident *p = w->tbsAcc;
        auto &data = visits::TdmdPassagePages::of(w->dmd());
        // Clicking the already selected type unselects it; setting the three combos back to index
        // 0 then leaves nothing on the page.
        clickType(w, QStringLiteral("Scolaire : E.P.S.")); // unselected: boxes cleared
        for (QComboBox *c : {p->cbxLieu, p->cbxSiege, p->cbxNature})
            c->setCurrentIndex(0);
        QVERIFY(p->isEmpty());
        // The page data already holds no accident. The next read calls selectValue directly,
        // because count() commits first and would make the pending delete final.
        QVERIFY(!data.hasAccident());
        // The delete waits in the accident transaction.
        QCOMPARE(s.v.tdb().db().selectValue(QStringLiteral("select count(*) from F_ACC")).toInt(), 1);
        MessageService::pushAnswer(ui::mbYes);
        // Annuler, confirmed with Yes, brings back both the accident row and its type 1 motif.
        w->bbtAnnuler->click();
        QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_ACC where PNUM=?"), {pnum}), 1);
        QCOMPARE(accidentTypes(s), QList<int>{1});
    }

    void storedTypeAndClearedEntries()
    {
        Scene s;
        // A visit typed with the retired type 3 becomes "Scolaire : E.P.S.".
        test::TestDatabase::Visit v = s.visitRow();
        test::TestDatabase::Accident a;
        a.type = 3;
        v.accident = a;
        int pnum = s.v.tdb().addVisit(v);
        TfrmPassage *w = s.open(QLatin1Char('C'), pnum);
        QCOMPARE(w->tbsAcc->selectedType(), 0);
        QVERIFY(w->tbsAcc->kind() == visits::AccidentKind::School);
        // Choosing the delivered E.P.S. label stores motif 1 in place of the retired 3.
        clickType(w, QStringLiteral("Scolaire : E.P.S."));
        pressOk(w);
        QCOMPARE(accidentTypes(s), QList<int>{1});

        // A work accident with circumstances and a person involved...
        w = s.open();
        pickNeed(w);
        visits::TPageAccident *p = w->tbsAcc;
        clickType(w, QStringLiteral("Travail : atelier"));
        p->cbxPrincipale->setCurrentIndex(1);
        p->cbxSecondaire->setCurrentIndex(1);
        typeText(p->edtNom, QStringLiteral("DUPONT"));
        pressOk(w);
        // The latest accident is the one just stored, so the largest PNUM in F_ACC is its visit.
        pnum = s.v.value(QStringLiteral("select max(PNUM) from F_ACC")).toInt();
        // Both circumstances are stored as 1, matching the combo index chosen, along with the
        // typed name and an ACCNAT of "01".
        QCOMPARE(s.v.tdb().db().selectRows(QStringLiteral("select ACCCDIDP, ACCCDIDS, ACCNTI, ACCNAT from F_ACC "
                                                          "where PNUM=?"),
                                           {pnum}),
                 (QList<QVariantList>{{1, 1, QStringLiteral("DUPONT"), QStringLiteral("01")}}));
        // ... turned into a school accident with the name cleared.
        w = s.open(QLatin1Char('C'), pnum);
        p = w->tbsAcc;
        // Reopened, the stored work accident shows its circumstances group again.
        QVERIFY(!p->grpCirconstances->isHidden());
        clickType(w, QStringLiteral("Scolaire : E.P.S."));
        typeText(p->edtNom, QString());
        pressOk(w);
        // Switching to a school type turns both circumstances and the emptied name into NULL, and
        // exactly one accident motif remains for the visit.
        QCOMPARE(s.v.tdb().db().selectRows(QStringLiteral("select ACCCDIDP, ACCCDIDS, ACCNTI from F_ACC where PNUM=?"),
                                           {pnum}),
                 (QList<QVariantList>{{QVariant(), QVariant(), QVariant()}}));
        QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_PASMOT where PNUM=? and MOTID<=8"), {pnum}), 1);
    }

    void accidentSheet()
    {
        Scene s;
        TfrmPassage *w = s.open();
        visits::TPageAccident *p = w->tbsAcc;
        w->showPage(p);
        clickType(w, QStringLiteral("Travail : atelier"));
        p->cbxPrincipale->setCurrentIndex(1);
        p->cbxLieu->setCurrentIndex(1);
        // The sheet goes to the folder printer; lastJson reads the job file it leaves.
        w->Imprimer();
        const QString json = s.lastJson();
        for (const char *t : {"DURAND Léa", "Accident du travail du :", "10/03/2025", "Circonstances détaillées",
                              "Principale : ", "bénin", "Division : "})
            QVERIFY2(json.contains(QString::fromUtf8(t)), t);
        // No certificate date was entered, and no certificate line appears.
        QVERIFY(!json.contains(QStringLiteral("Certificat initial : ")));
        keepLastPrint(s, QStringLiteral("accident"));
        w->close();
    }

    void exemptions()
    {
        Scene s;
        // Another visit here and one in another establishment, both with exemptions.
        s.v.tdb().addEtab(QStringLiteral("0330002B"), QStringLiteral("Lycée Autre"));
        for (const QString &rne : {s.v.rne, QStringLiteral("0330002B")}) {
            test::TestDatabase::Visit o;
            o.persnum = s.v.pupilId;
            o.rne = rne;
            o.nurse = s.v.nurse;
            o.date = QDate(2025, 3, 1);
            o.dispenses = {test::TestDatabase::Dispense{}};
            s.v.tdb().addVisit(o);
        }
        // "Atelier" retired: "E.P.S. totale" is the third entry, still DISPI 4.
        s.v.tdb().db().execute(QStringLiteral("update F_IDISP set FSELEC='F' where DISPI=1"));
        // Committed before the window opens, so the window reads the type list without type 1.
        s.v.tdb().commit();
        TfrmPassage *w = s.open(QLatin1Char('N'));
        pickNeed(w);
        visits::TPageDispense *p = w->tbsDisp;
        w->showPage(p);
        QCOMPARE(p->grdHisto->model()->rowCount(), 1);
        // With nothing selected the save is refused for the missing type; with types but no
        // author, it is refused for the missing author.
        p->bbtEnregistrer->click();
        QCOMPARE(lastMessage(), QStringLiteral("Indiquer au moins un type de dispense"));
        p->lbxTypes->item(1)->setSelected(true); // E.P.S. partielle (3)
        p->lbxTypes->item(2)->setSelected(true); // E.P.S. totale (4)
        QCOMPARE(p->lbxTypes->item(2)->text(), QStringLiteral("E.P.S. totale"));
        p->bbtEnregistrer->click();
        QCOMPARE(lastMessage(), QStringLiteral("Indiquer un auteur"));
        visits::setComboValue(p->cbxAuteur, QStringLiteral("02"));
        p->medFin->setDate(QDate(2025, 3, 12));
        // With author "02" and an end on 12 March, the save adds one row per selected type (two
        // here), sets the toolbar state and clears the selection.
        p->bbtEnregistrer->click();
        QCOMPARE(p->grdDispenses->model()->rowCount(), 2);
        QCOMPARE(p->toolbarState(), 7);
        QVERIFY(!p->lbxTypes->item(1)->isSelected());

        // The same type again: refused, nothing half-written.
        p->lbxTypes->item(0)->setSelected(true);
        p->lbxTypes->item(1)->setSelected(true);
        visits::setComboValue(p->cbxAuteur, QStringLiteral("02"));
        // Item 1 is already saved, so saving items 0 and 1 is refused as a whole and the grid
        // keeps its two rows.
        p->bbtEnregistrer->click();
        QCOMPARE(lastMessage(), QStringLiteral("Impossible de mettre à jour les dispenses"));
        QCOMPARE(p->grdDispenses->model()->rowCount(), 2);

        // Editing keeps the type and updates the row.
        p->Effacer();
        p->grdDispenses->selectRow(0);
        w->Modifier();
        QVERIFY(p->isEditing() && !p->lbxTypes->isEnabled());
        QCOMPARE(p->toolbarState(), 0);
        p->memObservations->setPlainText(QStringLiteral("Entorse\nseconde ligne"));
        p->bbtEnregistrer->click();
        // Column 4 of the grid shows only the first line of the observations.
        QCOMPARE(p->grdDispenses->model()->index(0, 4).data().toString(), QStringLiteral("Entorse"));
        pressOk(w);
        const QString sql = QStringLiteral("select D.DISPI, D.DISPDD, D.DISPDF, D.DISPMF, D.MIFID from F_DISPEL D "
                                           "join F_PASSAG P on P.PNUM=D.PNUM where P.PDA=? order by D.DISPI");
        // Both rows share the start and end days, the author and the user's MIFID, which is the
        // nurse given to setUser; they differ only by DISPI 3 and 4.
        const QVariantList tail{QDate(2025, 3, 10), QDate(2025, 3, 12), QStringLiteral("02"), s.v.nurse};
        QCOMPARE(withDates(s.v.tdb().db().selectRows(sql, {QDate(2025, 3, 10)})),
                 (QList<QVariantList>{QVariantList{3} + tail, QVariantList{4} + tail}));
    }

    void exemptionForm()
    {
        Scene s;
        test::TestDatabase::Visit v = s.visitRow();
        // Three visits are opened in turn: one with no exemption, one with only a type 2, and one
        // with a type 1 on 10 and 11 March. Only the last prints.
        const QList<std::pair<QList<test::TestDatabase::Dispense>, QString>> cases{
            {{}, QStringLiteral("Aucune dispense à imprimer")},
            {{{2, QDate(2025, 3, 10), QDate(2025, 3, 10), QStringLiteral("02"), QString()}},
             QStringLiteral("Aucune dispense ponctuelle (Ateliers ou EPS) établie par l'infirmière à imprimer")},
            {{{1, QDate(2025, 3, 10), QDate(2025, 3, 11), QStringLiteral("02"), QString()}}, QString()}};
        for (const auto &[dispenses, message] : cases) {
            v.dispenses = dispenses;
            TfrmPassage *w = s.open(QLatin1Char('I'), s.v.tdb().addVisit(v));
            QCOMPARE(w->pgcPassage->currentWidget(), w->tbsDisp);
            MessageService::clearTranscript();
            w->Imprimer();
            QCOMPARE(lastMessage(), message);
            w->close();
        }
        // Only the third visit produced a job, so lastJson reads its form.
        QCOMPARE(s.jobs(QStringLiteral("json")).size(), 1);
        const QString json = s.lastJson();
        for (const char *t : {"DISPENSE PONCTUELLE ETABLIE PAR L'INFIRMIER(ERE)", "\"ATELIER\"", "OUI", "NON",
                              "LE :", "10/03/2025", "DURAND Léa", "Classe :", "BLANC Anne"})
            QVERIFY2(json.contains(QString::fromUtf8(t)), t);
        keepLastPrint(s, QStringLiteral("dispense"));
    }

    void screening()
    {
        Scene s;
        TfrmPassage *w = s.open(QLatin1Char('N'));
        pickNeed(w);
        visits::TDepistView *d = w->tbsDepist->view;
        w->showPage(w->tbsDepist);
        d->chkDI->click();
        // "Non effectué" unticks the row's other box.
        d->items[0][0]->click();
        // Ticking item [0][2] unticks [0][0] in the same row, and a second click leaves the row
        // with nothing ticked.
        d->items[0][2]->click();
        QVERIFY(!d->items[0][0]->isChecked());
        d->items[0][2]->click(); // and off again: no item left
        typeText(d->edtPoids, QStringLiteral("45,5"));
        // editingFinished is emitted by hand so the page handles the end of the weight entry;
        // "45,5" stays as typed.
        emit d->edtPoids->editingFinished();
        QCOMPARE(d->edtPoids->text(), QStringLiteral("45,5"));
        // With no height the index is refused, yet Ok still stores the weight on its own.
        d->bbtIMC->click();
        QCOMPARE(lastMessage(), QStringLiteral("Taille nulle"));
        pressOk(w);
        const int pnum = s.v.value(QStringLiteral("select max(PNUM) from F_PASSAG")).toInt();
        QCOMPARE(s.v.tdb().db().selectRows(QStringLiteral("select DEPI, DEPSM, DEPCS, DEPVM, DEPOUIE, DEPTYP from "
                                                          "F_DEPINF")),
                 (QList<QVariantList>{{"O", "N", "N", "N", QVariant(), QVariant()}}));
        // The weight is kept as typed text and the height, never entered, is NULL.
        QCOMPARE(s.v.tdb().db().selectRows(QStringLiteral("select IMCPOIDS, IMCTAILLE from F_IMC")),
                 (QList<QVariantList>{{"45,5", QVariant()}}));

        // Mode E reopens the stored visit straight on the screening page.
        w = s.open(QLatin1Char('E'), pnum);
        d = w->tbsDepist->view;
        QCOMPARE(w->pgcPassage->currentWidget(), w->tbsDepist);
        QVERIFY(d->chkDI->isChecked());
        typeText(d->edtTaille, QStringLiteral("1,55"));
        emit d->edtTaille->editingFinished();
        d->bbtIMC->click();
        // 45.5 kg over 1.55 m squared is 45.5 / 2.4025 ≈ 18.94.
        QCOMPARE(d->lblIMC->text(), QStringLiteral("I.M.C. = 18,94"));
        typeText(d->edtTaille, QStringLiteral("1,5x"));
        MessageService::clearTranscript();
        // Ok runs the same height check, shows its message and keeps the screening page.
        w->bbtOk->click();
        QCOMPARE(lastMessage(), QStringLiteral("Taille incorrecte"));
        QCOMPARE(w->pgcPassage->currentWidget(), w->tbsDepist);
        // Everything cleared: both rows go.
        d->chkDI->click();
        typeText(d->edtPoids, QString());
        typeText(d->edtTaille, QString());
        // Once every item and both measures are cleared, the page reports no data, and Ok deletes
        // both the F_DEPINF and F_IMC rows.
        QVERIFY(!w->tbsDepist->hasData());
        pressOk(w);
        QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_DEPINF")), 0);
        QCOMPARE(s.v.count(QStringLiteral("select count(*) from F_IMC")), 0);
    }

    void familyNotices()
    {
        Scene s;
        TfrmPassage *w = s.open(QLatin1Char('N'));
        pickNeed(w);
        visits::TDepistView *d = w->tbsDepist->view;
        auto &data = visits::TdmdPassagePages::of(w->dmd());
        // In these calls, column 1 of item rows 1 and 4 asks for notices 2 and 5, and the notices
        // tab gains an icon.
        d->items[1][1]->click(); // "Vue", "Avis famille": notice 2
        QVERIFY(data.hasNotice(2));
        QVERIFY(!w->pgcPassage->tabIcon(TfrmPassage::PageAvis).isNull());
        // Column 0 of the same row withdraws the notice, and the tab icon goes with it.
        d->items[1][0]->click(); // "Effectué": the notice goes
        QVERIFY(!data.hasNotice(2));
        QVERIFY(w->pgcPassage->tabIcon(TfrmPassage::PageAvis).isNull());
        d->items[4][1]->click(); // "Statique vertébrale": notice 5
        pressOk(w);
        const int pnum = s.v.value(QStringLiteral("select max(PNUM) from F_PASSAG")).toInt();
        // Only notice 5 is stored, with RETOUR "N"; after the family's answer below it becomes
        // "O".
        QCOMPARE(s.v.tdb().db().selectRows(QStringLiteral("select AVISID, RETOUR from F_PASAVI")),
                 (QList<QVariantList>{{5, "N"}}));

        // The family's answer, from the "Avis" page.
        w = s.open(QLatin1Char('V'), pnum);
        QCOMPARE(w->pgcPassage->currentWidget(), w->tbsAvis);
        QCOMPARE(w->tbsAvis->toolbarState(), 5);
        // The dialog opened by Modifier is modal, so its steps are queued on the event loop before
        // the call and run once the dialog is active.
        QTimer::singleShot(0, [] {
            auto *dlg = qobject_cast<visits::TfrmAvisRet *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Mise à jour avis - Statique vertébrale"));
            dlg->chkRetour->click();
            dlg->edtQualite->setText(QStringLiteral("Bonne"));
            dlg->bbtOk->click();
        });
        w->Modifier();
        // Recording the answer marks the screening page as changed and shows "Oui" in column 1 of
        // the notices grid.
        QVERIFY(w->tbsDepist->isChanged());
        QCOMPARE(w->tbsAvis->grdAvis->model()->index(0, 1).data().toString(), QStringLiteral("Oui"));
        // Printing happens before Ok, so the notice is printed from the edited, unsaved state.
        w->Imprimer();
        pressOk(w);
        QCOMPARE(s.v.tdb().db().selectRows(QStringLiteral("select RETOUR, QUAINF from F_PASAVI")),
                 (QList<QVariantList>{{"O", "Bonne"}}));
        const QString json = s.lastJson();
        for (const char *t : {"FICHE CONFIDENTIELLE AUX PARENTS", "Collège Test", "DURAND Léa", "Classe :", "6A",
                              "CACHET DE L'ETABLISSEMENT", "REPONSE DE LA FAMILLE OU DU MEDECIN", "BLANC Anne"})
            QVERIFY2(json.contains(QString::fromUtf8(t)), t);
        keepLastPrint(s, QStringLiteral("avis-parents"));
    }

    void staffHasNoPupilPages()
    {
        Scene s;
        TfrmPassage *w = s.open(QLatin1Char('N'), 0, s.v.staffId, QLatin1Char('P'));
        // A staff member (kind 'P') gets four pages, and the exemption, screening and notice page
        // pointers stay null.
        QCOMPARE(w->pgcPassage->count(), 4);
        QVERIFY(!w->tbsDisp && !w->tbsDepist && !w->tbsAvis);
        w->close();
    }

    // Each page at 1280x1024 for a look (written into the build folder).
    void screenshots()
    {
        Scene s;
        TfrmPassage *w = s.open();
        // The host area is sized and shown so that grab renders each page at 1280x1024.
        s.host.area().resize(1280, 1024);
        s.host.area().show();
        pickNeed(w);
        clickType(w, QStringLiteral("Travail : atelier"));
        w->tbsAcc->chkDeclare->click();
        const QString dir = qEnvironmentVariable("TELMORA_BINARY_DIR");
        // From the accident page to the last one, each grab is saved as a PNG named by its page
        // index in the TELMORA_BINARY_DIR folder.
        for (int i = TfrmPassage::PageAcc; i < w->pgcPassage->count(); ++i) {
            w->pgcPassage->setCurrentIndex(i);
            QVERIFY(w->grab().save(QStringLiteral("%1/pages-page%2.png").arg(dir).arg(i)));
        }
        w->close();
    }
};

// QTEST_MAIN creates a QApplication, which these widget tests need.
QTEST_MAIN(TestPagesFrm)
#include "test_pagesfrm.moc"
