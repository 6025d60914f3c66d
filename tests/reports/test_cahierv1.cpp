// The nurse's log book, volume 1: its window, its marks, its totals carried
// from one printing to the next, its printing order, read through the page
// model and the jobs of a folder printer.

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

#include "core/CoreFixture.h"
#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/report/Measure.h"
#include "platform/base/Clock.h"
#include "reports/ImpCahierV1_frm.h"
#include "support/FakeHost.h"

using namespace tlm;
using namespace tlm::reports;
using tlm::coretest::Installation;
using Visit = tlm::test::TestDatabase::Visit;

namespace {

// The establishment whose log book is printed. kOther gets F_MEF rows of its own in carryChain, so
// a training code can mean one thing here and another there.
const QString kRne = QStringLiteral("0330001A");
const QString kOther = QStringLiteral("0330002B");

// Collects the text of every item with this tag in the order find returns them. The tests index
// the result by a visit's position, and QStringList::value gives an empty string past the end, so
// a missing item reads as "".
QStringList texts(const report::PageModel &m, const QString &tag)
{
    QStringList out;
    for (const report::PageItem *i : m.find(tag))
        out << i->text;
    return out;
}

// An installation with the establishment, a pupil and the main data module.
struct Fixture
{
    // Holds the test database that every row below is written into.
    Installation inst;
    // The main data module. It opens the database only when connect is called.
    core::TdmdMain main;
    // The INDID addPupil returned for DURAND Léa. visit uses it as the default person.
    int pupil = 0;

    // Writes both establishments and the one pupil before anything connects. Each test then adds
    // its visits and only afterwards calls connect.
    Fixture()
    {
        inst.tdb.addEtab(kRne, QStringLiteral("COLLEGE JEAN MOULIN"));
        inst.tdb.addEtab(kOther, QStringLiteral("LYCEE VOISIN"));
        test::TestDatabase::Pupil p;
        p.rne = kRne;
        p.nom = QStringLiteral("DURAND");
        p.prenom = QStringLiteral("Léa");
        pupil = inst.tdb.addPupil(p);
    }
    // Points the main data module at the installation's database file. Every test calls this after
    // writing its rows, so the window reads them all.
    void connect()
    {
        main.setDatabaseName(inst.tdb.databasePath());
        main.Connect();
    }
    // Builds a visit of the fixture's pupil with division 6A and regime 2, then lets the callback
    // override any field before adding it. The returned id is what urgent, training and screening
    // match as PNUM.
    int visit(const QDate &day, const QString &time, std::function<void(Visit &)> more = {})
    {
        Visit v;
        v.persnum = pupil;
        v.rne = kRne;
        v.date = day;
        v.arrivee = time;
        v.division = QStringLiteral("6A");
        v.regime = QStringLiteral("2");
        if (more)
            more(v);
        return inst.tdb.addVisit(v);
    }
    // Sets the visit's fields the fixture does not write.
    void urgent(int pnum) { exec("update F_PASSAG set PAU='O' where PNUM=?", {pnum}); }
    // Stores the training code on the visit row. The report reads it together with the F_MEF rows
    // that mef writes for an establishment.
    void training(int pnum, const QString &meflcf)
    {
        exec("update F_PASSAG set MEFLCF=? where PNUM=?", {meflcf, pnum});
    }
    // Adds one F_DEPINF row for the visit: a type code and the two O/N flags for DEPI and DEPVM.
    void screening(int pnum, const QString &type, const QString &depi, const QString &depvm)
    {
        exec("insert into F_DEPINF (PNUM,DEPTYP,DEPI,DEPVM) values (?,?,?,?)", {pnum, type, depi, depvm});
    }
    // Maps an establishment's MEFLCF to a MEFCOD. The same MEFLCF may be written for several
    // establishments with different codes.
    void mef(const QString &rne, const QString &meflcf, const QString &mefcod)
    {
        exec("insert into F_MEF (UAARNE,MEFLCF,MEFCOD) values (?,?,?)", {rne, meflcf, mefcod});
    }
    // Runs the statement on the installation's connection and commits at once, so the rows exist
    // when connect opens the database afterwards.
    void exec(const char *sql, const QVariantList &values)
    {
        inst.db().execute(QString::fromLatin1(sql), values);
        inst.tdb.commit();
    }
};

// Lists matching files by name, as full paths. printingOrderAndCancel relies on this name order
// following print order when it takes jobs[2] and jobs[3] as the copy.
QStringList jobFiles(const QString &folder, const QString &pattern)
{
    QStringList out;
    for (const QString &f : QDir(folder).entryList({pattern}, QDir::Files, QDir::Name))
        out << QDir(folder).filePath(f);
    return out;
}

// Returns the file's top-level JSON object. An unreadable file or invalid JSON gives an empty
// object, which jobTexts turns into an empty list.
QJsonObject readJson(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Texts of the items of a job with this tag.
QStringList jobTexts(const QJsonObject &job, const QString &tag)
{
    // Walks pages, then items, and keeps the text of each item whose tag matches exactly. A job is
    // read as {"pages":[{"items":[{"tag":…,"text":…}]}]}.
    QStringList out;
    for (const QJsonValue &p : job.value(QStringLiteral("pages")).toArray())
        for (const QJsonValue &i : p.toObject().value(QStringLiteral("items")).toArray())
            if (i.toObject().value(QStringLiteral("tag")).toString() == tag)
                out << i.toObject().value(QStringLiteral("text")).toString();
    return out;
}

// Every total printed in the block of a document: key -> value for one section.
std::map<QString, int> printedTotals(const report::PageModel &m, const QString &section)
{
    // For section "feuillet", an item tagged "feuillet.16J" with text "2" becomes key "16J" → 2.
    // Text that is not a number counts as 0 through toInt. A key printed twice keeps the value
    // seen last.
    std::map<QString, int> out;
    const QString prefix = section + QLatin1Char('.');
    for (const report::Page &p : m.pages)
        for (const report::PageItem &i : p.items)
            if (i.tag.startsWith(prefix))
                out[i.tag.mid(prefix.size())] = i.text.toInt();
    return out;
}

} // namespace

// Each slot builds its own Fixture and window, while init and cleanup install and remove the clock
// and the two hooks around it.
class TestCahierV1 : public QObject
{
    Q_OBJECT
    QStringList captions_;
    // Every page model sent to the preview hook, in the order the preview buttons were clicked.
    std::vector<report::PageModel> previews_;

private slots:
    // Fixes the clock at 03/03/25 10:00, which is why the windows open with both dates on
    // 03/03/25. The dialog hook records each caption and answers true. printingOrderAndCancel
    // replaces it to refuse some prints.
    void init()
    {
        ui::Clock::setFixed(QDateTime(QDate(2025, 3, 3), QTime(10, 0)));
        captions_.clear();
        previews_.clear();
        report::ReportPrinter::setDialogHook([this](QPrinter &, const QString &caption, QWidget *) {
            captions_ << caption;
            return true;
        });
        TfrmImpBase::setPreviewHook([this](const report::PageModel &m, int) { previews_.push_back(m); });
    }
    // Clears both hooks and the fixed clock so the next test starts without this one's lambdas.
    void cleanup()
    {
        ui::Clock::reset();
        report::ReportPrinter::setDialogHook({});
        TfrmImpBase::setPreviewHook({});
    }

    // The window with no visits at all. This checks its title, its default dates, and the two
    // refusals before anything is printed.
    void requestChecks()
    {
        Fixture f;
        f.connect();
        QTemporaryDir out;
        report::ReportPrinter printer(report::ReportPrinter::folderPrefix() + out.path());
        TfrmImpCahierV1 frm(&f.main, kRne, &printer);
        QCOMPARE(frm.windowTitle(), QStringLiteral("Volet 1 du cahier infirmier"));
        QCOMPARE(frm.medDebut->text(), QStringLiteral("03/03/25"));
        QCOMPARE(frm.medFin->text(), QStringLiteral("03/03/25"));
        // All four sheet boxes start unchecked, including the copy box cbxDouble.
        for (const char *box : {"cbxPartie1", "cbxPartie2", "cbxPartie3", "cbxDouble"})
            QVERIFY(!frm.findChild<QCheckBox *>(QLatin1String(box))->isChecked());
        // Counts finished. It must stay 0 here because each refusal leaves the window open.
        QSignalSpy closed(&frm, &QDialog::finished);

        // Empties the message log, so only the messages caused by the next click are compared.
        ui::MessageService::clearTranscript();
        frm.findChild<QPushButton *>(QStringLiteral("bbtOk"))->click();
        QCOMPARE(coretest::transcriptTexts(),
                 QStringList{QStringLiteral("Veuillez cocher au moins un feuillet à imprimer")});

        ui::MessageService::clearTranscript();
        // End date before start date. Part 1 is then checked so the date check is the only one
        // that can fail.
        frm.medDebut->setDate(QDate(2025, 3, 10));
        frm.medFin->setDate(QDate(2025, 3, 9));
        frm.findChild<QCheckBox *>(QStringLiteral("cbxPartie1"))->setChecked(true);
        frm.findChild<QPushButton *>(QStringLiteral("bbtOk"))->click();
        // Focus is put on the start date on purpose. The check then moves it to the end date, as
        // verified below.
        frm.medDebut->setFocus();
        frm.findChild<QPushButton *>(QStringLiteral("btnApercu2"))->click();
        // Two identical messages: one from OK and one from the preview button. Both buttons apply
        // the date check.
        QCOMPARE(coretest::transcriptTexts(),
                 QStringList(2, QStringLiteral("La date de fin doit être supérieure ou égale à la date de début")));
        QCOMPARE(frm.focusWidget(), frm.medFin);
        // The refused requests produced no preview and no PDF in the folder.
        QVERIFY(previews_.empty());
        QVERIFY(jobFiles(out.path(), QStringLiteral("*.pdf")).isEmpty());
        QCOMPARE(closed.count(), 0);
        // Setting CAHIERV1_PNG to a folder saves a picture of the window there. Otherwise nothing
        // is written.
        const QString keep = qEnvironmentVariable("CAHIERV1_PNG");
        if (!keep.isEmpty()) {
            frm.show();
            frm.grab().save(QDir(keep).filePath(QStringLiteral("window.png")));
        }
    }

    // Order numbers count the visits before the period. Feb 10 (two), Feb 12 and Feb 28 are 1–4,
    // and the nature E visit of Feb 11 is skipped. So 03/03 starts at 5, numbered by arrival time
    // rather than insertion order.
    void numbersAndPeriodLabels()
    {
        Fixture f;
        // Four earlier visits and an erroneous one, then three on 03/03/25.
        f.visit(QDate(2025, 2, 10), QStringLiteral("09:00"));
        f.visit(QDate(2025, 2, 10), QStringLiteral("08:00"));
        f.visit(QDate(2025, 2, 11), QStringLiteral("10:00"), [](Visit &v) { v.nature = QStringLiteral("E"); });
        f.visit(QDate(2025, 2, 12), QStringLiteral("10:00"));
        f.visit(QDate(2025, 2, 28), QStringLiteral("10:00"));
        const int late = f.visit(QDate(2025, 3, 3), QStringLiteral("15:00"));
        const int early = f.visit(QDate(2025, 3, 3), QStringLiteral("08:30"));
        f.visit(QDate(2025, 3, 3), QStringLiteral("11:00"));
        f.visit(QDate(2025, 3, 4), QStringLiteral("11:00"));
        f.connect();
        report::ReportPrinter printer(QStringLiteral("dir:") + f.inst.tdb.rootDir());
        TfrmImpCahierV1 frm(&f.main, kRne, &printer);
        // The 08:30 visit is added after the 15:00 one yet gets 5, since 08:30 < 11:00 < 15:00
        // gives 5, 6 and 7.
        QCOMPARE(frm.dmd()->orderOf(early), 5);
        QCOMPARE(frm.dmd()->orderOf(late), 7);

        // With the default single day 03/03/25, the header says "Journée du :" and has no "au",
        // end date or day label.
        frm.previewButton(TfrmImpCahierV1::Part1)->click();
        QCOMPARE(previews_.size(), size_t(1));
        const report::PageModel &day = previews_.back();
        QCOMPARE(texts(day, QStringLiteral("titreCahier")),
                 QStringList{QStringLiteral("CAHIER DE L'INFIRMIER(E)   -   COLLEGE JEAN MOULIN")});
        QCOMPARE(texts(day, QStringLiteral("titreVolet")),
                 QStringList{QStringLiteral("Volet N°1 : Actes et suivi infirmiers (1° partie)")});
        QCOMPARE(texts(day, QStringLiteral("periode")), QStringList{QStringLiteral("Journée du :")});
        QCOMPARE(texts(day, QStringLiteral("debut")), QStringList{QStringLiteral("03/03/25")});
        QVERIFY(texts(day, QStringLiteral("au")).isEmpty());
        QVERIFY(texts(day, QStringLiteral("fin")).isEmpty());
        QVERIFY(texts(day, QStringLiteral("jourLibelle")).isEmpty());
        QCOMPARE(texts(day, QStringLiteral("c1")), (QStringList{"5", "6", "7"}));
        QCOMPARE(texts(day, QStringLiteral("c2")), (QStringList{"DURAND", "DURAND", "DURAND"}));
        QCOMPARE(texts(day, QStringLiteral("c11")), (QStringList{"08:30", "11:00", "15:00"}));
        QCOMPARE(frm.focusWidget(), frm.medDebut);

        // A four-day period on part 3 changes the header to "Période du :". It prints one day
        // heading per day that has visits: 03/03 and 04/03, but not 01/03 or 02/03.
        frm.medDebut->setDate(QDate(2025, 3, 1));
        frm.medFin->setDate(QDate(2025, 3, 4));
        frm.previewButton(TfrmImpCahierV1::Part3)->click();
        const report::PageModel &period = previews_.back();
        QCOMPARE(texts(period, QStringLiteral("periode")), QStringList{QStringLiteral("Période du :")});
        QCOMPARE(texts(period, QStringLiteral("debut")), QStringList{QStringLiteral("01/03/25")});
        QCOMPARE(texts(period, QStringLiteral("au")), QStringList{QStringLiteral("au")});
        QCOMPARE(texts(period, QStringLiteral("fin")), QStringList{QStringLiteral("04/03/25")});
        QCOMPARE(texts(period, QStringLiteral("jour")), (QStringList{"03/03/25", "04/03/25"}));
        QCOMPARE(texts(period, QStringLiteral("jourLibelle")).size(), 2);
        QCOMPARE(texts(period, QStringLiteral("c1")), (QStringList{"5", "6", "7", "8"}));
        QCOMPARE(texts(period, QStringLiteral("c203")).value(0), QStringLiteral("DURAND Léa"));
    }

    // Ten visits on one day, each chosen to set one mark. The case table below names the column
    // and the text each visit must show.
    void marks()
    {
        Fixture f;
        const QDate d(2025, 3, 3);
        std::vector<int> v;
        // 06:59 and 07:00 here, with 20:59 and 21:00 later, bracket the day/night limit for urgent
        // calls. J runs from 07:00 to 20:59, and N applies outside that.
        v.push_back(f.visit(d, QStringLiteral("06:59")));
        v.push_back(f.visit(d, QStringLiteral("07:00")));
        // Nature H gives HP in column 12 and leaves the reception and orientation columns empty.
        v.push_back(f.visit(d, QStringLiteral("08:00"), [](Visit &x) { x.nature = QStringLiteral("H"); }));
        // The cases expect CM and DP in column 25 of part 1 and EPS in column 34 of part 2 for
        // this visit's liaisons and motifs.
        v.push_back(f.visit(d, QStringLiteral("09:00"), [](Visit &x) {
            x.liaisons = {11};
            x.motifs = {33, 10};
        }));
        v.push_back(f.visit(d, QStringLiteral("10:00")));
        v.push_back(f.visit(d, QStringLiteral("11:00")));
        v.push_back(f.visit(d, QStringLiteral("12:00"), [](Visit &x) { x.motifs = {14}; }));
        // A staff member marked present E. Their visit has category P, with no regime and no
        // division, and the cases expect it under column 10 and not column 9.
        test::TestDatabase::Staff staff;
        staff.rne = kRne;
        staff.present = QStringLiteral("E");
        const int other = f.inst.tdb.addStaff(staff);
        v.push_back(f.visit(d, QStringLiteral("13:00"), [&](Visit &x) {
            x.persnum = other;
            x.perscat = QStringLiteral("P");
            x.regime.clear();
            x.division.clear();
        }));
        v.push_back(f.visit(d, QStringLiteral("20:59")));
        v.push_back(f.visit(d, QStringLiteral("21:00")));
        // Only the four boundary visits are urgent. Visit 2 is left without an urgent call so its
        // c16 stays empty.
        for (int i : {0, 1, 8, 9})
            f.urgent(v[size_t(i)]);
        // Visit 4's training code maps to a MEFCOD that the cases expect to print as student U,
        // with the mark in column 8 and none in columns 5–7.
        f.mef(kRne, QStringLiteral("310001"), QStringLiteral("31100001110"));
        f.training(v[4], QStringLiteral("310001"));
        // Screening type 09 on visit 5 is expected as CE in column 47. Type 02 with DEPVM=O on
        // visit 6 is expected as I, with P and VM in column 46.
        f.screening(v[5], QStringLiteral("09"), QStringLiteral("N"), QStringLiteral("N"));
        f.screening(v[6], QStringLiteral("02"), QStringLiteral("N"), QStringLiteral("O"));
        f.connect();
        // Only previews are taken here, so no printing goes through this printer.
        report::ReportPrinter printer(QStringLiteral("Default"));
        TfrmImpCahierV1 frm(&f.main, kRne, &printer);
        frm.previewButton(TfrmImpCahierV1::Part1)->click();
        frm.previewButton(TfrmImpCahierV1::Part2)->click();
        QCOMPARE(previews_.size(), size_t(2));
        const report::PageModel &p1 = previews_[0];
        const report::PageModel &p2 = previews_[1];

        // what is the failure message. part is the preview to read. visit is the index in v, which
        // is also the row position used with texts().value. tag is the item tag, and text is the
        // expected text.
        struct Case
        {
            const char *what;
            const report::PageModel *part;
            int visit;
            const char *tag;
            const char *text;
        };
        const Case cases[] = {
            {"06:59 is a night call", &p1, 0, "c16", "N"},
            {"07:00 is a day call", &p1, 1, "c16", "J"},
            {"20:59 is a day call", &p1, 8, "c16", "J"},
            {"21:00 is a night call", &p1, 9, "c16", "N"},
            {"no urgent call", &p1, 2, "c16", ""},
            {"out of presence", &p1, 2, "c12", "HP"},
            {"out of presence: no reception mark", &p1, 2, "c13", ""},
            {"out of presence: no orientation", &p1, 2, "c17", ""},
            {"out of presence: no orientation (18)", &p1, 2, "c18", ""},
            {"out of presence: no orientation (19)", &p1, 2, "c19", ""},
            {"a passage goes back to class", &p1, 1, "c17", "*"},
            {"a passage", &p1, 1, "c13", "*"},
            {"school life with a certificate", &p1, 3, "c25.top", "CM"},
            {"school life with an exemption", &p1, 3, "c25.bottom", "DP"},
            {"exemption from physical education", &p2, 3, "c34.EPS", "EPS"},
            {"no exemption A", &p2, 3, "c34.A", ""},
            {"student", &p1, 4, "c4", "U"},
            {"student mark", &p1, 4, "c8", "*"},
            {"student: not external", &p1, 4, "c5", ""},
            {"student: not half-board", &p1, 4, "c6", ""},
            {"student: not boarder", &p1, 4, "c7", ""},
            {"a half-board pupil", &p1, 5, "c6", "*"},
            {"a half-board pupil's class", &p1, 5, "c4", "6A"},
            {"examination by the head of the establishment", &p2, 5, "c47", "CE"},
            {"follow-up", &p2, 6, "c46.P", "P"},
            {"medical visit", &p2, 6, "c46.VM", "VM"},
            {"no nurse screening", &p2, 6, "c46.D", ""},
            {"nurse examination", &p2, 6, "c47", "I"},
            {"other person", &p1, 7, "c10", "*"},
            {"other person is not staff", &p1, 7, "c9", ""},
            {"staff name", &p1, 7, "c2", "MARTIN"},
        };
        // An expected "" passes whether the item is missing or printed empty.
        for (const Case &c : cases)
            QVERIFY2(texts(*c.part, QLatin1String(c.tag)).value(c.visit) == QLatin1String(c.text), c.what);

        // Sheet totals of the day. 16J counts visits 1 and 8, and 16N counts 0 and 9. Column 6 has
        // 8: all ten have regime 2 except the staff visit and the student.
        const auto sheet1 = printedTotals(p1, QStringLiteral("feuillet"));
        const auto sheet2 = printedTotals(p2, QStringLiteral("feuillet"));
        QCOMPARE(sheet1.at(QStringLiteral("16J")), 2);
        QCOMPARE(sheet1.at(QStringLiteral("16N")), 2);
        QCOMPARE(sheet1.at(QStringLiteral("12HP")), 1);
        QCOMPARE(sheet1.at(QStringLiteral("25")), 1);
        QCOMPARE(sheet1.at(QStringLiteral("8")), 1);
        QCOMPARE(sheet1.at(QStringLiteral("6")), 8);
        QCOMPARE(sheet1.at(QStringLiteral("10")), 1);
        QCOMPARE(sheet2.at(QStringLiteral("34EPS")), 1);
        QCOMPARE(sheet2.at(QStringLiteral("46VM")), 1);
        QCOMPARE(sheet2.at(QStringLiteral("47CE")), 1);
        // Labels are compared with their exact padding, such as the spaces before the colon in "A
        // :".
        QCOMPARE(texts(p1, QStringLiteral("libelle.12HP")).value(0), QStringLiteral("HP:"));
        QCOMPARE(texts(p2, QStringLiteral("libelle.34A")).value(0), QStringLiteral("A   :"));
        QCOMPARE(texts(p2, QStringLiteral("libelle.35T")).value(0), QStringLiteral("T: "));
        // Part 1 prints the three total rows in this order: this sheet, previous, carried. Only
        // part 1 has the nurses' line.
        QCOMPARE(texts(p1, QStringLiteral("total")),
                 (QStringList{"Total du feuillet", "Total précédent", "Total à reporter"}));
        QCOMPARE(texts(p1, QStringLiteral("infirmiers")), QStringList{QStringLiteral("Infirmiers(ères):")});
        QVERIFY(texts(p2, QStringLiteral("infirmiers")).isEmpty());
    }

    // What one printing carries is what the next one finds before it, for
    // every total row, whatever the visit holds.
    void carryChain()
    {
        // SAISI has no birth date, and JEUNE is born 2010-05-01. The staff member's PRESENT is
        // nulled after addStaff writes it.
        Fixture f;
        test::TestDatabase::Pupil hand;
        hand.rne = kRne;
        hand.nom = QStringLiteral("SAISI");
        hand.naissance = QDate();
        const int handPupil = f.inst.tdb.addPupil(hand);
        test::TestDatabase::Pupil young;
        young.rne = kRne;
        young.nom = QStringLiteral("JEUNE");
        young.naissance = QDate(2010, 5, 1);
        const int youngPupil = f.inst.tdb.addPupil(young);
        test::TestDatabase::Staff staff;
        staff.rne = kRne;
        const int staffMember = f.inst.tdb.addStaff(staff);
        f.exec("update F_IND set PRESENT=null where INDID=?", {staffMember});
        // Training 200000 is a student's only in the other establishment.
        f.mef(kOther, QStringLiteral("200000"), QStringLiteral("31100001110"));
        f.mef(kRne, QStringLiteral("200000"), QStringLiteral("10010012110"));
        f.mef(kRne, QStringLiteral("400000"), QStringLiteral("40000000000"));

        // The same mixture of visits in February, in each half of March, none in April.
        auto mixture = [&](const QDate &day) {
            f.visit(day, QStringLiteral("08:00"), [](Visit &v) {
                v.liaisons = {12, 1};
                v.motifs = {3, 10};
                v.regime = QStringLiteral("0");
            });
            f.visit(day, QStringLiteral("09:00"), [](Visit &v) {
                v.liaisons = {13, 15, 20};
                v.motifs = {6, 20, 29};
            });
            f.visit(day, QStringLiteral("10:00"), [&](Visit &v) { // no training code, no birth date
                v.persnum = handPupil;
                v.motifs = {30, 9};
                v.regime = QStringLiteral("4");
            });
            const int elsewhere =
                f.visit(day, QStringLiteral("11:00"), [](Visit &v) { v.regime = QStringLiteral("1"); });
            f.training(elsewhere, QStringLiteral("200000"));
            const int student = f.visit(day, QStringLiteral("12:00"), [](Visit &v) { v.motifs = {2}; });
            f.training(student, QStringLiteral("400000"));
            f.visit(day, QStringLiteral("13:00"), [&](Visit &v) {
                v.persnum = staffMember;
                v.perscat = QStringLiteral("P");
                v.regime.clear();
                v.motifs = {5, 19};
                v.destid = 2;
            });
            const int minor = f.visit(day, QStringLiteral("22:00"), [&](Visit &v) {
                v.persnum = youngPupil;
                v.motifs = {29, 30};
                v.destid = 3;
            });
            f.urgent(minor);
            f.screening(minor, QStringLiteral("01"), QStringLiteral("O"), QStringLiteral("N"));
            f.visit(day, QStringLiteral("14:00"), [](Visit &v) {
                v.nature = QStringLiteral("E");
                v.motifs = {2};
            });
        };
        // February falls before every printing. The 5 March and 20 March copies land in the first
        // and second printings, and nothing falls in the third.
        mixture(QDate(2025, 2, 20));
        mixture(QDate(2025, 3, 5));
        mixture(QDate(2025, 3, 20));
        f.connect();
        report::ReportPrinter printer(QStringLiteral("Default"));
        TfrmImpCahierV1 frm(&f.main, kRne, &printer);

        // Three consecutive periods, each printed on parts 1 and 2, so each printing's totals can
        // be chained to the next.
        const std::pair<QDate, QDate> printings[] = {{QDate(2025, 3, 1), QDate(2025, 3, 15)},
                                                     {QDate(2025, 3, 16), QDate(2025, 3, 31)},
                                                     {QDate(2025, 4, 1), QDate(2025, 4, 30)}};
        // One map per printing for each total row kind: previous, this sheet, and carried.
        std::vector<std::map<QString, int>> previous, sheet, carried;
        for (const auto &[from, to] : printings) {
            frm.medDebut->setDate(from);
            frm.medFin->setDate(to);
            // Cleared so previews_ holds exactly this printing's two parts.
            previews_.clear();
            frm.previewButton(TfrmImpCahierV1::Part1)->click();
            frm.previewButton(TfrmImpCahierV1::Part2)->click();
            QCOMPARE(previews_.size(), size_t(2));
            std::map<QString, int> p, s, c;
            // std::map::merge keeps the existing entry on duplicate keys. A total printed on both
            // parts therefore keeps part 1's value.
            for (const report::PageModel &m : previews_) {
                p.merge(printedTotals(m, QStringLiteral("precedent")));
                s.merge(printedTotals(m, QStringLiteral("feuillet")));
                c.merge(printedTotals(m, QStringLiteral("report")));
            }
            previous.push_back(p);
            sheet.push_back(s);
            carried.push_back(c);
        }
        // Every total row of parts 1 and 2 is printed.
        QCOMPARE(previous[0].size(), allTotalRows().size());
        // For every key, carried equals previous plus sheet, and a printing's carried equals the
        // next one's previous. at() throws std::out_of_range if a key is missing from the other
        // map.
        for (size_t k = 0; k < 3; ++k)
            for (const auto &[key, n] : previous[k]) {
                QVERIFY2(carried[k].at(key) == n + sheet[k].at(key), qPrintable(key));
                if (k + 1 < 3)
                    QVERIFY2(carried[k].at(key) == previous[k + 1].at(key), qPrintable(key));
            }
        // April has no visits, so every sheet total of the third printing is 0.
        for (const auto &[key, n] : sheet[2])
            QCOMPARE(n, 0);
        // February's seven visits, counted by hand.
        const std::map<QString, int> february = {{"5", 2},   {"6", 2},     {"7", 1},     {"8", 1},   {"9", 1},
                                                 {"13", 7},  {"16N", 1},   {"17", 5},    {"18", 1},  {"19", 1},
                                                 {"20", 1},  {"25", 2},    {"26", 1},    {"28", 2},  {"30", 2},
                                                 {"34A", 1}, {"34EPS", 1}, {"35", 1},    {"35T", 1}, {"43", 2},
                                                 {"44", 2},  {"45MIN", 2}, {"45MAJ", 1}, {"46D", 1}, {"47ME", 1}};
        // previous[0] holds the totals before 1 March, which means February alone. Any key absent
        // from the hand-counted table must be 0.
        for (const auto &[key, n] : previous[0]) {
            const auto it = february.find(key);
            QVERIFY2(n == (it == february.end() ? 0 : it->second), qPrintable(key));
        }
    }

    // One visit with motif 1. This checks the order and captions of the print requests, the copy
    // pages, and what a refused dialog stops.
    void printingOrderAndCancel()
    {
        Fixture f;
        f.visit(QDate(2025, 3, 3), QStringLiteral("10:00"), [](Visit &v) { v.motifs = {1}; });
        f.connect();
        QTemporaryDir out;
        report::ReportPrinter printer(report::ReportPrinter::folderPrefix() + out.path());
        {
            TfrmImpCahierV1 frm(&f.main, kRne, &printer);
            QSignalSpy closed(&frm, &QDialog::accepted);
            // Parts 1 and 2 with the copy give four requests: both parts, then the copy's two
            // parts, each under the same caption as the original.
            for (const char *box : {"cbxPartie1", "cbxPartie2", "cbxDouble"})
                frm.findChild<QCheckBox *>(QLatin1String(box))->setChecked(true);
            frm.okButton()->click();
            QCOMPARE(captions_, (QStringList{"Impression de la 1° partie", "Impression de la 2° partie",
                                             "Impression de la 1° partie", "Impression de la 2° partie"}));
            QCOMPARE(closed.count(), 1);
            // JSON jobs sorted by name. Only the last two carry the "double" label.
            const QStringList jobs = jobFiles(out.path(), QStringLiteral("*.json"));
            QCOMPARE(jobs.size(), 4);
            const QJsonObject copy1 = readJson(jobs[2]), copy2 = readJson(jobs[3]);
            QVERIFY(jobTexts(readJson(jobs[0]), QStringLiteral("double")).isEmpty());
            QVERIFY(jobTexts(readJson(jobs[1]), QStringLiteral("double")).isEmpty());
            QCOMPARE(jobTexts(copy1, QStringLiteral("double")),
                     QStringList{QStringLiteral("Double à remettre au chef d'établissement")});
            QCOMPARE(jobTexts(copy1, QStringLiteral("titreVolet")).value(0),
                     QStringLiteral("Volet N°1 : Actes et suivi infirmiers (1° partie)"));
            QCOMPARE(jobTexts(copy2, QStringLiteral("double")).size(), 1);
            QStringList numbers;
            // Probes headers num1 to num51 in the copy's part 2. Only columns 1–3 and 27–34 are
            // printed there.
            for (int c = 1; c <= 51; ++c)
                if (!jobTexts(copy2, QStringLiteral("num%1").arg(c)).isEmpty())
                    numbers << QString::number(c);
            QCOMPARE(numbers, (QStringList{"1", "2", "3", "27", "28", "29", "30", "31", "32", "33", "34"}));
            // Motif 1 marks column 27 once, so its sheet total is 1, and column 35's S mark stays
            // empty.
            QCOMPARE(jobTexts(copy2, QStringLiteral("c27")), QStringList{QStringLiteral("*")});
            QCOMPARE(jobTexts(copy2, QStringLiteral("feuillet.27")), QStringList{QStringLiteral("1")});
            QVERIFY(jobTexts(copy2, QStringLiteral("c35.S")).isEmpty());
        }
        // Cancelling the copy's part 2: the window stays open, and the next
        // preview of part 1 has no copy label.
        for (const QString &f2 : QDir(out.path()).entryList(QDir::Files))
            QFile::remove(QDir(out.path()).filePath(f2));
        {
            TfrmImpCahierV1 frm(&f.main, kRne, &printer);
            QSignalSpy closed(&frm, &QDialog::accepted);
            frm.findChild<QCheckBox *>(QStringLiteral("cbxDouble"))->setChecked(true);
            // Answers true to the first request and false to the second. The copy's part 1 prints,
            // its part 2 is refused, and the window is not accepted.
            int n = 0;
            report::ReportPrinter::setDialogHook([&](QPrinter &, const QString &caption, QWidget *) {
                captions_ << caption;
                return ++n < 2;
            });
            captions_.clear();
            frm.okButton()->click();
            QCOMPARE(captions_, (QStringList{"Impression de la 1° partie", "Impression de la 2° partie"}));
            QCOMPARE(jobFiles(out.path(), QStringLiteral("*.pdf")).size(), 1);
            QCOMPARE(closed.count(), 0);
            frm.previewButton(TfrmImpCahierV1::Part1)->click();
            // After the refused copy, a plain preview of part 1 no longer has the copy label.
            QVERIFY(texts(previews_.back(), QStringLiteral("double")).isEmpty());
        }
        // Cancelling part 1: nothing printed, nothing more asked.
        for (const QString &f2 : QDir(out.path()).entryList(QDir::Files))
            QFile::remove(QDir(out.path()).filePath(f2));
        {
            // Refusing part 1 stops the run. Part 3 is never requested and no file is written.
            TfrmImpCahierV1 frm(&f.main, kRne, &printer);
            QSignalSpy closed(&frm, &QDialog::accepted);
            frm.findChild<QCheckBox *>(QStringLiteral("cbxPartie1"))->setChecked(true);
            frm.findChild<QCheckBox *>(QStringLiteral("cbxPartie3"))->setChecked(true);
            report::ReportPrinter::setDialogHook([&](QPrinter &, const QString &caption, QWidget *) {
                captions_ << caption;
                return false;
            });
            captions_.clear();
            frm.okButton()->click();
            QCOMPARE(captions_, QStringList{QStringLiteral("Impression de la 1° partie")});
            QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
            QCOMPARE(closed.count(), 0);
        }
    }

    // A 60-character symptom wraps onto several lines in part 3 without clipping. Joining the
    // lines with spaces gives the text back.
    void confidentialTextsAndPdf()
    {
        Fixture f;
        const QString symptom = QStringLiteral("Douleurs abdominales depuis le matin avec nausées et fièvres");
        QCOMPARE(symptom.size(), 60);
        f.visit(QDate(2025, 3, 3), QStringLiteral("10:00"), [&](Visit &v) { v.symptomes = symptom; });
        f.visit(QDate(2025, 3, 3), QStringLiteral("11:00"), [&](Visit &v) {
            v.soins = QStringLiteral("Repos");
            v.motifs = {3, 9, 10, 19, 20, 14, 29, 33};
            v.liaisons = {3, 4, 9, 10, 11};
        });
        f.connect();
        QTemporaryDir out;
        report::ReportPrinter printer(report::ReportPrinter::folderPrefix() + out.path());
        TfrmImpCahierV1 frm(&f.main, kRne, &printer);
        frm.previewButton(TfrmImpCahierV1::Part3)->click();
        const report::PageModel &p3 = previews_.back();
        const auto sym = p3.find(QStringLiteral("c49"));
        QCOMPARE(sym.size(), size_t(2));
        QVERIFY(sym[0]->lines().size() > 1);
        QCOMPARE(sym[0]->lines().join(QLatin1Char(' ')), symptom);
        QVERIFY(!sym[0]->clip);
        const auto numbers = p3.find(QStringLiteral("c1"));
        // The first row grows with its wrapped symptom. The second row's top lies more than 5 mm
        // plus one unit below the first row's top.
        QVERIFY(numbers[1]->rect.top() - numbers[0]->rect.top() > report::mmToUnits(5) + 1);
        // Part 3 prints no sheet totals.
        QVERIFY(p3.find(QStringLiteral("feuillet.5")).empty());
        QCOMPARE(texts(p3, QStringLiteral("titre49")),
                 QStringList{QStringLiteral("SYMPTÔMES ET DIAGNOSTIC INFIRMIER")});

        // Every box checked gives five PDFs: the three parts and the copy's two parts, as in
        // printingOrderAndCancel.
        for (QCheckBox *box : frm.findChildren<QCheckBox *>())
            box->setChecked(true);
        frm.okButton()->click();
        const QStringList pdfs = jobFiles(out.path(), QStringLiteral("*.pdf"));
        QCOMPARE(pdfs.size(), 5);
        QProcess pdftotext;
        // Reads the first PDF by name order as text. This needs the pdftotext tool on the path,
        // and the wait fails the test after 30 s.
        pdftotext.start(QStringLiteral("pdftotext"), {pdfs[0], QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY(text.contains(QStringLiteral("Demi-pensionnaires")));
        QVERIFY(text.contains(QStringLiteral("Appel 15 ou 18")));
        // Pages to look at: CAHIERV1_PNG=<folder> keeps a picture of each part.
        const QString keep = qEnvironmentVariable("CAHIERV1_PNG");
        // With CAHIERV1_PNG set, each PDF is rendered at 80 dpi as partN.png in that folder.
        if (!keep.isEmpty())
            for (int k = 0; k < pdfs.size(); ++k)
                QProcess::execute(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"), pdfs[k],
                                   QDir(keep).filePath(QStringLiteral("part%1").arg(k))});
    }

    // Runs the window through the menu command of a fake host. The modal driver previews part 1,
    // asks for help, then cancels.
    void openedFromTheMenu()
    {
        Fixture f;
        f.visit(QDate(2025, 3, 3), QStringLiteral("10:00"));
        f.connect();
        testsupport::FakeHost host(&f.main);
        // Sets the current establishment the command reads, so the title shows COLLEGE JEAN
        // MOULIN.
        host.context().setCurrentEtab(kRne, 1);
        registerCahierV1(host);
        coretest::ModalDriver driver;
        driver.then(QStringLiteral("frmImpCahierV1"), [](QWidget *w) {
            w->findChild<QPushButton *>(QStringLiteral("btnApercu1"))->click();
            w->findChild<QPushButton *>(QStringLiteral("bbtAide"))->click();
            coretest::ModalDriver::click(w, QStringLiteral("bbtAnnuler"));
        });
        // runCommand returns once the driver has cancelled the modal window. By then the driver
        // must have run its whole script with no mismatch.
        QVERIFY(host.runCommand(QStringLiteral("mniCahier1")));
        QVERIFY(driver.done());
        QVERIFY(driver.mismatches.isEmpty());
        QCOMPARE(previews_.size(), size_t(1));
        QCOMPARE(texts(previews_[0], QStringLiteral("titreCahier")),
                 QStringList{QStringLiteral("CAHIER DE L'INFIRMIER(E)   -   COLLEGE JEAN MOULIN")});
        // The only visit gets number 1, and help goes to the host exactly once.
        QCOMPARE(texts(previews_[0], QStringLiteral("c1")), QStringList{QStringLiteral("1")});
        QCOMPARE(host.calls.filter(QStringLiteral("showHelp")).size(), 1);
    }

    // The data module is built while connected, then the connection is closed. Both loadOrder and
    // prepare must then throw ETelmora with their own messages.
    void failures()
    {
        Fixture f;
        f.connect();
        TdmdImpCahierV1 dmd(&f.main, kRne);
        f.main.Disconnect();
        try {
            dmd.loadOrder();
            QFAIL("no error");
        } catch (const ETelmora &e) {
            QCOMPARE(e.message(), QStringLiteral("Impossible d'établir l'ordre des passages"));
        }
        try {
            dmd.prepare(QDate(2025, 3, 1), QDate(2025, 3, 2));
            QFAIL("no error");
        } catch (const ETelmora &e) {
            QCOMPARE(e.message(), QStringLiteral("Echec du calcul pour les passages antérieurs"));
        }
    }
};

// Runs the slots in declaration order, with init before and cleanup after each one.
QTEST_MAIN(TestCahierV1)
#include "test_cahierv1.moc"
