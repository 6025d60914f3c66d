// The visit print window and its documents: the visit, its screening, its
// exemptions and its accident, the person's visit and exemption lists, read
// through their page models and the jobs of a folder printer.

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "core/CoreFixture.h"
#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/base/Clock.h"
#include "platform/report/Render.h"
#include "platform/ui/MaskedDateEdit.h"
#include "reports/ImpHisto_frm.h"

using namespace tlm;
using namespace tlm::reports;
using tlm::coretest::Installation;
using tlm::coretest::transcriptTexts;
using Visit = tlm::test::TestDatabase::Visit;

namespace {

// Establishment code shared by the establishment, the pupil and every visit.
const QString kEtab = QStringLiteral("0691234A");

// Collects the text of every item with this tag, in the order find returns them.
QStringList texts(const report::PageModel &m, const QString &tag)
{
    QStringList out;
    for (const report::PageItem *i : m.find(tag))
        out << i->text;
    return out;
}

// Per-test fixture with its own installation and data module connected to it. It has a folder
// printer in a temporary folder and a preview hook that keeps copies of the models. The clock is
// fixed at 10/03/2025 until the destructor.
struct Site
{
    Installation inst;
    core::TdmdMain dmd;
    QTemporaryDir out;
    // out is declared before printer, so the folder exists when this initializer reads its path.
    report::ReportPrinter printer{report::ReportPrinter::folderPrefix() + out.path()};
    int pupil = 0;
    std::vector<report::PageModel> previews;

    Site()
    {
        base::Clock::setFixed(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        inst.tdb.addEtab(kEtab, QStringLiteral("COLLEGE LES TILLEULS"));
        test::TestDatabase::Pupil p;
        p.rne = kEtab;
        pupil = inst.tdb.addPupil(p); // DURAND Léa
        dmd.setDatabaseName(inst.tdb.databasePath());
        dmd.Connect();
        // The hook captures this and is cleared in the destructor, so no later test calls into a
        // destroyed Site.
        TfrmImpBase::setPreviewHook([this](const report::PageModel &m, int) { previews.push_back(m); });
    }
    ~Site()
    {
        TfrmImpBase::setPreviewHook({});
        base::Clock::reset();
    }
    // Builds a visit with departure 10:30 and nature "P" by default. It is stored only when passed
    // to add.
    Visit visit(const QDate &date, const QString &arrival, const QString &nature = QStringLiteral("P"))
    {
        Visit v;
        v.persnum = pupil;
        v.rne = kEtab;
        v.date = date;
        v.arrivee = arrival;
        v.depart = QStringLiteral("10:30");
        v.nature = nature;
        return v;
    }
    int add(const Visit &v) { return inst.tdb.addVisit(v); }
    // Commits right after the update, so a window opened afterwards reads the changed rows.
    void sql(const QString &text, const QVariantList &params)
    {
        inst.db().execute(text, params);
        inst.tdb.commit();
    }
    // The document names of the jobs printed, in order.
    QStringList jobs() const
    {
        QStringList names;
        for (const QString &f : QDir(out.path()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            QFile file(out.filePath(f));
            file.open(QIODevice::ReadOnly);
            names << QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("name")).toString();
        }
        return names;
    }
    // Returns an empty model when the click produced no preview, for instance when a message was
    // shown instead. The PDF name includes the orientation, so portrait and landscape pages of one
    // document are kept apart.
    report::PageModel preview(TfrmImpHisto &w, int doc)
    {
        previews.clear();
        w.previewButton(doc)->click();
        if (previews.empty())
            return {};
        // Pages for looking at, in the build folder.
        const QString dir = qEnvironmentVariable("TELMORA_BINARY_DIR") + QStringLiteral("/pages");
        if (!qEnvironmentVariableIsEmpty("TELMORA_BINARY_DIR") && QDir().mkpath(dir))
            report::exportPdf(previews.front(), dir + QStringLiteral("/histo-") + previews.front().name +
                                                    QString::number(int(previews.front().setup.orientation)) +
                                                    QStringLiteral(".pdf"));
        return previews.front();
    }
};

} // namespace

class TestImpHisto : public QObject
{
    Q_OBJECT
private slots:
    void visitFrameAndPrinting()
    {
        Site s;
        Visit v = s.visit(QDate(2025, 3, 3), QStringLiteral("10:15"));
        // One dispense enables the dispense documents. There is no screening or accident, so those
        // two lines are disabled.
        v.dispenses = {test::TestDatabase::Dispense{}};
        v.liaisons = {1};
        v.motifs = {20};
        const int pnum = s.add(v);
        TfrmImpHisto w(&s.dmd, pnum, &s.printer);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Impression passage(s)"));
        // The screenshot is saved only when the build folder is known.
        if (!qEnvironmentVariableIsEmpty("TELMORA_BINARY_DIR") &&
            QDir().mkpath(qEnvironmentVariable("TELMORA_BINARY_DIR") + QStringLiteral("/pages")))
            w.grab().save(qEnvironmentVariable("TELMORA_BINARY_DIR") + QStringLiteral("/pages/window-imphisto.png"));
        QCOMPARE(w.gbxPassage->title(), QStringLiteral(" Passage du 03/03/2025 à 10:15 "));
        QCOMPARE(w.gbxAutres->title(), QStringLiteral(" Autres passages "));
        // No screening, no accident: their lines are disabled.
        const std::pair<int, bool> enabled[] = {{TfrmImpHisto::DocPassage, true},
                                                {TfrmImpHisto::DocDepistage, false},
                                                {TfrmImpHisto::DocDispense, true},
                                                {TfrmImpHisto::DocAccident, false}};
        for (const auto &[doc, on] : enabled) {
            QCOMPARE(w.documentBox(doc)->isEnabled(), on);
            QCOMPARE(w.previewButton(doc)->isEnabled(), on);
        }
        QVERIFY(w.rbAnneeEnCours->isChecked());
        QVERIFY(w.chkConfid->isChecked());

        w.okButton()->click();
        QCOMPARE(transcriptTexts(), QStringList{QStringLiteral("Veuillez cocher au moins un feuillet à imprimer")});
        QVERIFY(s.jobs().isEmpty());

        // The jobs come out as Passage, Dispenses, ListeDispenses, not in the order the boxes were
        // ticked, and the window stays open.
        for (int doc : {TfrmImpHisto::DocToutesDispenses, TfrmImpHisto::DocPassage, TfrmImpHisto::DocDispense})
            w.documentBox(doc)->setChecked(true);
        w.okButton()->click();
        QCOMPARE(s.jobs(), (QStringList{"Passage", "Dispenses", "ListeDispenses"}));
        QVERIFY(w.isVisible());

        // The visit document: identity, detail part and confidential footer.
        const report::PageModel p = s.preview(w, TfrmImpHisto::DocPassage);
        QCOMPARE(texts(p, QStringLiteral("NOM")), QStringList{QStringLiteral("DURAND")});
        QCOMPARE(texts(p, QStringLiteral("LIAISONS_L")).size(), 1);
        QCOMPARE(texts(p, QStringLiteral("BESOINS_L")),
                 QStringList{QStringLiteral("Traitement médical au long cours")});
        QCOMPARE(texts(p, QStringLiteral("lblPSD")), QStringList{QStringLiteral("Soins donnés :")});

        // The same visit is not read again; closing ends the module's transaction.
        const int loads = w.dmd().loadCount();
        w.setVisit(pnum);
        QCOMPARE(w.dmd().loadCount(), loads);
        // reject ends the IBtrnImp transaction.
        w.reject();
        QVERIFY(!w.dmd().IBtrnImp.inTransaction());

        // An unknown visit number throws at construction.
        QVERIFY_THROWS_EXCEPTION(ETelmora, TfrmImpHisto(&s.dmd, 999999, &s.printer));
    }

    void screeningDocument()
    {
        Site s;
        Visit v = s.visit(QDate(2025, 3, 3), QStringLiteral("10:15"));
        v.depistage = true;
        const int pnum = s.add(v);
        // These values are written after add and before the window is built, so the window reads
        // them.
        s.sql(QStringLiteral("update F_DEPINF set DEPOUIE='A', DEPSM='O', DEPCS='N', DEPAV='03', "
                             "DEPOBS='Revoir en juin' where PNUM=?"),
              {pnum});
        TfrmImpHisto w(&s.dmd, pnum, &s.printer);
        QVERIFY(w.documentBox(TfrmImpHisto::DocDepistage)->isEnabled());
        const report::PageModel m = s.preview(w, TfrmImpHisto::DocDepistage);
        QCOMPARE(texts(m, QStringLiteral("lig_DEPOUIE")), QStringList{QStringLiteral("Ouie")});
        QCOMPARE(texts(m, QStringLiteral("col_A")), QStringList{QStringLiteral("Avis")});
        // 'A' puts the star in the A column only. The vision line, left as added, carries its star
        // in the E column.
        QCOMPARE(texts(m, QStringLiteral("DEPOUIE_A")), QStringList{QStringLiteral("*")});
        QCOMPARE(texts(m, QStringLiteral("DEPOUIE_E")), QStringList{QString()});
        QCOMPARE(texts(m, QStringLiteral("DEPVUE_E")), QStringList{QStringLiteral("*")});
        QCOMPARE(texts(m, QStringLiteral("DEPSM")), QStringList{QStringLiteral("Oui")});
        QCOMPARE(texts(m, QStringLiteral("DEPCS")), QStringList{QStringLiteral("Non")});
        QCOMPARE(texts(m, QStringLiteral("DEMANDE")), QStringList{QStringLiteral("Infirmier(ère)")});
        QCOMPARE(texts(m, QStringLiteral("AVISPAR")), QStringList{QStringLiteral("Médecin traitant")});
        QCOMPARE(texts(m, QStringLiteral("DEPOBS")), QStringList{QStringLiteral("Revoir en juin")});
    }

    void accidentDocument_data()
    {
        QTest::addColumn<QString>("nature");
        QTest::addColumn<bool>("dates");
        QTest::newRow("minor") << "01" << false;
        // The "02" row prints "Déclaré" and the four certificate date labels; the "01" row prints
        // "Bénin" and none of them.
        QTest::newRow("declared") << "02" << true;
    }
    void accidentDocument()
    {
        QFETCH(QString, nature);
        QFETCH(bool, dates);
        Site s;
        Visit v = s.visit(QDate(2025, 3, 3), QStringLiteral("10:15"));
        test::TestDatabase::Accident a;
        a.nature = nature;
        a.type = 1;
        v.accident = a;
        v.motifs = {11}; // a need whose label sorts before the accident type's
        const int pnum = s.add(v);
        s.sql(QStringLiteral("update F_ACC set ACCDCI=?, ACCNTI='Chute', ACCPTI='escalier' where PNUM=?"),
              {QDate(2025, 3, 4), pnum});
        TfrmImpHisto w(&s.dmd, pnum, &s.printer);
        const report::PageModel m = s.preview(w, TfrmImpHisto::DocAccident);
        QCOMPARE(texts(m, QStringLiteral("TYPE")), QStringList{QStringLiteral("Scolaire : E.P.S.")});
        QCOMPARE(texts(m, QStringLiteral("NATLIB")).value(0), nature == "02" ? "Déclaré" : "Bénin");
        // The nature and the part are joined with one space.
        QCOMPARE(texts(m, QStringLiteral("TIERS")), QStringList{QStringLiteral("Chute escalier")});
        QCOMPARE(texts(m, QStringLiteral("ACCDATE")), QStringList{QStringLiteral("03/03/2025")});
        for (const char *f : {"lblACCDCI", "lblACCDCF", "lblACCDPFS", "lblACCDFS"})
            QCOMPARE(texts(m, QLatin1String(f)).size(), dates ? 1 : 0);
        if (dates) {
            QCOMPARE(texts(m, QStringLiteral("lblACCDCI")), QStringList{QStringLiteral("Date certificat initial :")});
            QCOMPARE(texts(m, QStringLiteral("ACCDCI")), QStringList{QStringLiteral("04/03/2025")});
        }
    }

    void visitList()
    {
        Site s;
        // The visit the window is opened on; the others only feed the lists.
        const int shown = s.add(s.visit(QDate(2025, 3, 3), QStringLiteral("10:15")));
        Visit h = s.visit(QDate(2025, 3, 1), QStringLiteral("16:00"), QStringLiteral("H"));
        h.symptomes = QStringLiteral("Fièvre");
        s.add(h);
        s.add(s.visit(QDate(2025, 3, 1), QStringLiteral("08:00")));
        // Nature "E": this visit is left out of every list.
        s.add(s.visit(QDate(2025, 3, 2), QStringLiteral("08:00"), QStringLiteral("E")));
        // The H visit gets a departure and an orientation here, yet the list prints both empty for
        // it.
        s.sql(QStringLiteral("update F_PASSAG set PHD='17:00', DESTID=2 where PHA='16:00'"), {});
        TfrmImpHisto w(&s.dmd, shown, &s.printer);

        report::PageModel m = s.preview(w, TfrmImpHisto::DocTousPassages);
        QCOMPARE(m.setup.orientation, report::Orientation::Landscape);
        QCOMPARE(texts(m, QStringLiteral("Titre")),
                 QStringList{QStringLiteral("Liste des passages pour : DURAND Léa")});
        QCOMPARE(texts(m, QStringLiteral("Periode")), QStringList{QStringLiteral("Année en cours")});
        QCOMPARE(texts(m, QStringLiteral("lblEdite")), QStringList{QStringLiteral("Edité le :")});
        QCOMPARE(texts(m, QStringLiteral("col_PSY")), QStringList{QStringLiteral("Symptôme(s)")});
        QCOMPARE(texts(m, QStringLiteral("col_PSD")), QStringList{QStringLiteral("Soin(s) donné(s)")});
        QCOMPARE(texts(m, QStringLiteral("col_POBS")), QStringList{QStringLiteral("Observations")});
        // By date and arrival, the erroneous visit left out, nature H without
        // departure and orientation.
        QCOMPARE(texts(m, QStringLiteral("PHA")), (QStringList{"08:00", "16:00", "10:15"}));
        QCOMPARE(texts(m, QStringLiteral("PHD")), (QStringList{"10:30", "", "10:30"}));
        QCOMPARE(texts(m, QStringLiteral("ORIENTATION")).value(1), QString());
        QCOMPARE(texts(m, QStringLiteral("PSY")).value(1), QStringLiteral("Fièvre"));

        // Unticking confidential switches to portrait, drops the symptoms and shortens the
        // orientation header.
        w.chkConfid->setChecked(false);
        m = s.preview(w, TfrmImpHisto::DocTousPassages);
        QCOMPARE(m.setup.orientation, report::Orientation::Portrait);
        QVERIFY(texts(m, QStringLiteral("col_PSY")).isEmpty());
        QVERIFY(texts(m, QStringLiteral("PSY")).isEmpty());
        QCOMPARE(texts(m, QStringLiteral("col_ORIENTATION")), QStringList{QStringLiteral("Orientat.")});

        // A click in a date chooses "Date à date".
        QTest::mouseClick(w.medDu, Qt::LeftButton);
        QVERIFY(w.rbDateADate->isChecked());
        // Only the 10:15 visit on 03/03 is in range; the E visit on 02/03 stays out.
        w.medDu->setText(QStringLiteral("02/03/25"));
        w.medAu->setText(QStringLiteral("03/03/25"));
        m = s.preview(w, TfrmImpHisto::DocTousPassages);
        QCOMPARE(texts(m, QStringLiteral("Periode")),
                 QStringList{QStringLiteral("Période du 02/03/2025 au 03/03/2025")});
        QCOMPARE(texts(m, QStringLiteral("PHA")), QStringList{QStringLiteral("10:15")});
    }

    void exemptionList()
    {
        Site s;
        Visit v = s.visit(QDate(2025, 3, 3), QStringLiteral("10:15"));
        test::TestDatabase::Dispense one;
        // A one-day dispense counts 1 day; 10 to 16 February counts 16 - 10 + 1 = 7. Rows are
        // sorted by start date.
        one.debut = one.fin = QDate(2025, 3, 3);
        test::TestDatabase::Dispense week;
        week.type = 1;
        week.debut = QDate(2025, 2, 10);
        week.fin = QDate(2025, 2, 16);
        v.dispenses = {one, week};
        const int pnum = s.add(v);
        // The dispense on this E visit is not listed.
        Visit wrong = s.visit(QDate(2025, 3, 4), QStringLiteral("10:15"), QStringLiteral("E"));
        wrong.dispenses = {one};
        s.add(wrong);
        TfrmImpHisto w(&s.dmd, pnum, &s.printer);
        const report::PageModel m = s.preview(w, TfrmImpHisto::DocToutesDispenses);
        QCOMPARE(texts(m, QStringLiteral("Titre")),
                 QStringList{QStringLiteral("Liste des dispenses pour : DURAND Léa")});
        QCOMPARE(texts(m, QStringLiteral("DISPDD")), (QStringList{"10/02/2025", "03/03/2025"}));
        QCOMPARE(texts(m, QStringLiteral("NBJOURS")), (QStringList{"7", "1"}));
        QCOMPARE(texts(m, QStringLiteral("col_NBJOURS")), QStringList{QStringLiteral("Nb jours")});

        // Nothing in the period, or an empty date: the error, and no job.
        w.documentBox(TfrmImpHisto::DocToutesDispenses)->setChecked(true);
        // No dispense starts in January, so OK gives the empty message. Clearing the start date
        // then gives the date error with the blank mask quoted. No job is written either time.
        w.rbDateADate->setChecked(true);
        w.medDu->setText(QStringLiteral("01/01/25"));
        w.medAu->setText(QStringLiteral("31/01/25"));
        w.okButton()->click();
        w.medDu->clear();
        w.okButton()->click();
        QCOMPARE(transcriptTexts(),
                 (QStringList{QStringLiteral("Aucune dispense pour cette personne pendant cette période"),
                              QStringLiteral("'  /  /  ' n'est pas une date correcte")}));
        QVERIFY(s.jobs().isEmpty());
    }
};

QTEST_MAIN(TestImpHisto)
#include "test_imphisto.moc"
