// The statistics windows as a user drives them: period and population
// controls, checks, preview and printing, and their opening.

#include "StatFixture.h"
#include "platform/report/ReportPreview.h"
#include "platform/base/Clock.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/MessageService.h"
#include "statistics/StatAcc_frm.h"
#include "statistics/StatAct_frm.h"
#include "statistics/StatAct_dmd.h"
#include "statistics/StatCahier_frm.h"
#include "statistics/StatWindows.h"
#include "frame/Commands.h"
#include "support/FakeHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>

using namespace tlm;
using namespace tlm::statistics;
using namespace tlm::stattest;

namespace {

// Uses the same fixed date as the data-module tests. Every refusal about "today" depends on it.
const QDate kToday(2025, 6, 30);

// Returns the texts of the messages recorded by ui::MessageService, in order. Tests clear the
// transcript before each step they check.
QStringList messages()
{
    QStringList out;
    for (const ui::MessageRecord &r : ui::MessageService::transcript())
        out << r.text;
    return out;
}

// Names of the jobs written by a folder printer, in order.
QStringList jobNames(const QString &folder)
{
    QStringList names;
    // Reads the files sorted by name, so the result follows file-name order. Each file's JSON
    // object supplies its "name".
    for (const QString &f : QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(QDir(folder).filePath(f));
        file.open(QIODevice::ReadOnly);
        names << QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("name")).toString();
    }
    return names;
}

// On the radio's mark (its middle may lie past its caption).
void clickRadio(QRadioButton *r)
{
    // Clicks 6 px from the left edge, at half the radio's height.
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
}

// Clicks into the field, then types each character as a key press. For example, "300625" gives
// 30/06/2025 in day-month-year order.
void typeDate(ui::MaskedDateEdit *field, const QString &digits)
{
    QTest::mouseClick(field, Qt::LeftButton);
    for (QChar c : digits)
        QTest::keyClick(field, c.toLatin1());
}

} // namespace

class TestStatWindows : public QObject
{
    Q_OBJECT

private slots:
    void init() { ui::Clock::setFixed(QDateTime(kToday, QTime(10, 0))); }
    // Also removes the preview hook so that the one installed in accidentWindow does not stay in
    // place for later tests.
    void cleanup()
    {
        ui::Clock::reset();
        reports::TfrmImpBase::setPreviewHook({});
    }

    void controls()
    {
        StatInstallation inst;
        QTemporaryDir out;
        report::ReportPrinter printer(report::ReportPrinter::folderPrefix() + out.path());
        TfrmStatCahier frm(&inst.main, kEtab, &printer);
        frm.show();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        QCOMPARE(frm.windowTitle(), QStringLiteral("Statistiques - Cahier infirmier"));
        // The defaults are the current year, both dates on today, every population and no division
        // chosen.
        QVERIFY(frm.rbAnneeEnCours->isChecked());
        QCOMPARE(frm.medDu->date(), kToday);
        QCOMPARE(frm.medAu->date(), kToday);
        QVERIFY(frm.rbTous->isChecked());
        QCOMPARE(frm.cbxDivision->count(), 2);
        // "3A" is listed first although "4B" was added before it.
        QCOMPARE(frm.cbxDivision->itemText(0), QStringLiteral("3A"));
        QCOMPARE(frm.cbxDivision->currentIndex(), -1);

        // A click in a date chooses "Date à date"; choosing a period goes to the start date.
        QTest::mouseClick(frm.medAu, Qt::LeftButton);
        QVERIFY(frm.rbDateADate->isChecked());
        clickRadio(frm.rbAnneeEnCours);
        QVERIFY(frm.rbAnneeEnCours->isChecked());
        QVERIFY(frm.medDu->hasFocus());

        // A division chooses "par division"; Delete or another population clears it.
        frm.cbxDivision->setFocus();
        // Key_Down picks the first division and checks rbDivision along with it.
        QTest::keyClick(frm.cbxDivision, Qt::Key_Down);
        QCOMPARE(frm.cbxDivision->currentText(), QStringLiteral("3A"));
        QVERIFY(frm.rbDivision->isChecked());
        QCOMPARE(frm.criteria().division, QStringLiteral("3A"));
        // Delete empties the combo but leaves the population on Division with an empty division,
        // the case whose title reads " (division )" and whose counts are 0.
        QTest::keyClick(frm.cbxDivision, Qt::Key_Delete);
        QCOMPARE(frm.cbxDivision->currentIndex(), -1);
        QCOMPARE(frm.criteria().population, StatPopulation::Division);
        QCOMPARE(frm.criteria().division, QString());
        QTest::keyClick(frm.cbxDivision, Qt::Key_Down);
        QCOMPARE(frm.cbxDivision->currentIndex(), 0);
        // Choosing another population clears the division that was selected.
        clickRadio(frm.rbPersonnels);
        QVERIFY(frm.rbPersonnels->isChecked());
        QCOMPARE(frm.cbxDivision->currentIndex(), -1);
        QCOMPARE(frm.criteria().population, StatPopulation::Staff);

        // The window screenshot is saved only when TELMORA_BINARY_DIR is set.
        const QString dir = QString::fromLocal8Bit(qgetenv("TELMORA_BINARY_DIR"));
        if (!dir.isEmpty())
            frm.grab().save(dir + QStringLiteral("/statistics_cahier_window.png"));
    }

    void checksAndPrinting()
    {
        StatInstallation inst;
        QTemporaryDir out;
        report::ReportPrinter printer(report::ReportPrinter::folderPrefix() + out.path());
        TfrmStatCahier frm(&inst.main, kEtab, &printer);
        frm.show();
        QVERIFY(QTest::qWaitForWindowActive(&frm));

        // With no chart checked, OK only shows a message and the dialog stays open.
        QTest::mouseClick(frm.okButton(), Qt::LeftButton);
        QCOMPARE(messages(), QStringList{QStringLiteral("Veuillez sélectionner les statistiques à imprimer")});
        QVERIFY(frm.isVisible());

        // The boxes are checked in the order Accidents, Besoins, Destinations. The printed jobs
        // below come out in a different order.
        for (const char *box : {"cbxAccidents", "cbxBesoins", "cbxDestinations"})
            frm.findChild<QCheckBox *>(QLatin1String(box))->setChecked(true);
        struct Refusal
        {
            QString du, au, message;
        };
        // The two refusals are an empty start date and an end of 01/07/2025, which lies after the
        // fixed today. Typing a date switches to "Date à date", and no job file may be written.
        const QList<Refusal> refusals = {
            {QString(), QStringLiteral("300625"), QStringLiteral("Veuillez indiquer un créneaux de dates !")},
            {QStringLiteral("010125"), QStringLiteral("010725"),
             QStringLiteral("La date de fin doit être antérieure à la date du jour !")},
        };
        for (const Refusal &r : refusals) {
            ui::MessageService::clearTranscript();
            // Both fields are cleared so that the typed digits replace the whole date.
            frm.medDu->clear();
            frm.medAu->clear();
            typeDate(frm.medDu, r.du);
            typeDate(frm.medAu, r.au);
            QVERIFY(frm.rbDateADate->isChecked());
            QTest::mouseClick(frm.okButton(), Qt::LeftButton);
            QCOMPARE(messages(), QStringList{r.message});
            QVERIFY(jobNames(out.path()).isEmpty());
        }

        ui::MessageService::clearTranscript();
        frm.medAu->clear();
        // The start keeps 01/01/2025 from the last refusal, and the end 30/06/2025 passes every
        // check.
        typeDate(frm.medAu, QStringLiteral("300625"));
        QTest::mouseClick(frm.okButton(), Qt::LeftButton);
        QCOMPARE(messages(), QStringList{});
        // One job is written per checked chart, listed here in file-name order.
        QCOMPARE(jobNames(out.path()),
                 (QStringList{QStringLiteral("Statistiques BESOINS"), QStringLiteral("Statistiques DESTINATIONS"),
                              QStringLiteral("Statistiques ACCIDENTS")}));
        QVERIFY(!frm.isVisible());
        // After printing, the dialog is hidden with an accepted result.
        QCOMPARE(frm.result(), int(QDialog::Accepted));
    }

    void accidentWindow()
    {
        StatInstallation inst;
        QTemporaryDir out;
        report::ReportPrinter printer(report::ReportPrinter::folderPrefix() + out.path());
        // The title follows the nature code: "02" gives declared accidents and "01" gives minor
        // ones.
        TfrmStatAcc declared(&inst.main, kEtab, QStringLiteral("02"), &printer);
        QCOMPARE(declared.windowTitle(), QStringLiteral("Statistiques - Accidents déclarés"));
        TfrmStatAcc frm(&inst.main, kEtab, QStringLiteral("01"), &printer);
        QCOMPARE(frm.windowTitle(), QStringLiteral("Statistiques - Accidents bénins"));
        frm.show();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        QList<int> previews;
        std::vector<report::PageModel> models;
        // The hook receives each preview's page model and document number instead of a preview
        // window being shown.
        reports::TfrmImpBase::setPreviewHook([&](const report::PageModel &m, int doc) {
            previews << doc;
            models.push_back(m);
        });

        typeDate(frm.medDu, QStringLiteral("010125"));
        frm.medAu->clear();
        typeDate(frm.medAu, QStringLiteral("010725"));
        // The seats' preview button runs the same period checks with the accidents wording.
        // Nothing reaches the hook on refusal.
        QTest::mouseClick(frm.findChild<QPushButton *>(QStringLiteral("cbxSiegesApercu")), Qt::LeftButton);
        QCOMPARE(messages(),
                 QStringList{QStringLiteral("La date de fin doit être inférieure ou égale à la date du jour !")});
        QVERIFY(previews.isEmpty());

        frm.medAu->clear();
        typeDate(frm.medAu, QStringLiteral("300625"));
        clickRadio(frm.rbEleves);
        QTest::mouseClick(frm.findChild<QPushButton *>(QStringLiteral("cbxSiegesApercu")), Qt::LeftButton);
        // The seats preview arrives as document 1 with two pages: the population on the first page
        // and the period on the second.
        QCOMPARE(previews, QList<int>{1});
        QCOMPARE(models[0].pageCount(), 2);
        QCOMPARE(texts(models[0].pages[0], QStringLiteral("titre2")), QStringList{QStringLiteral("(élèves)")});
        QCOMPARE(texts(models[0].pages[1], QStringLiteral("periode")),
                 QStringList{QStringLiteral("Période du 01/01/2025 au 30/06/2025")});
    }

    void activityWindow()
    {
        StatInstallation inst;
        const int nurse = inst.tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));
        QTemporaryDir out;
        report::ReportPrinter printer(report::ReportPrinter::folderPrefix() + out.path());
        // Built with an empty establishment. This window has no rbTous, so the pointer is null.
        TfrmStatAct frm(&inst.main, nurse, QString(), &printer);
        QCOMPARE(frm.windowTitle(), QStringLiteral("Statistiques - Actions éducatives"));
        QVERIFY(!frm.rbTous);
        frm.show();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        frm.findChild<QCheckBox *>(QStringLiteral("cbxParTheme"))->setChecked(true);
        frm.medDu->clear();
        typeDate(frm.medDu, QStringLiteral("010625"));
        frm.medAu->clear();
        // An end before the start gives the activities wording, "postérieure".
        typeDate(frm.medAu, QStringLiteral("310525"));
        QTest::mouseClick(frm.okButton(), Qt::LeftButton);
        QCOMPARE(messages(), QStringList{QStringLiteral("La date de fin doit être postérieure à la date de début !")});
        QVERIFY(jobNames(out.path()).isEmpty());
        QVERIFY(frm.isVisible());

        // The current year replaces the typed dates, and the theme chart prints as one job.
        clickRadio(frm.rbAnneeEnCours);
        QTest::mouseClick(frm.okButton(), Qt::LeftButton);
        QCOMPARE(jobNames(out.path()),
                 QStringList{QStringLiteral("Statistiques des actions éducatives - Nombre d'élèves par thème")});
    }

    // The commands of the menu, run as the frame runs them.
    void commands()
    {
        StatInstallation inst;
        QTemporaryDir out;
        // FakeHost records its calls. The printer name points at a folder, so printed jobs become
        // files there.
        testsupport::FakeHost host(&inst.main);
        host.context().ReportPrinter().setPrinterName(report::ReportPrinter::folderPrefix() + out.path());
        registerStatistics(host);
        QStringList opened;
        // Records the title of each dialog the commands open. Statistics windows emit
        // helpRequested(7), which the host must turn into a showHelp(7) call.
        setWindowRunner([&](QDialog &d) {
            opened << d.windowTitle();
            if (auto *stat = qobject_cast<TfrmStatBase *>(&d))
                emit stat->helpRequested(7);
        });

        // Without establishment the frame refuses all but the educational actions.
        frame::RefusalState noEtab;
        for (const char *action : {"mniStatCahier", "mniStatAccBenins", "mniStatAccDeclares"}) {
            ui::MessageService::clearTranscript();
            QVERIFY(!frame::passRefusals(frame::menuCommand(QLatin1String(action)), noEtab));
            QCOMPARE(messages(), QStringList{QStringLiteral("Veuillez sélectionner un établissement")});
        }
        QVERIFY(frame::passRefusals(frame::menuCommand(QStringLiteral("mniStatAE")), noEtab));
        QVERIFY(host.runCommand(QStringLiteral("mniStatAE")));

        // Once an establishment is set, the three refused commands run. The titles are then
        // recorded in the order the commands ran.
        host.context().setCurrentEtab(kEtab, 1);
        for (const char *action : {"mniStatCahier", "mniStatAccBenins", "mniStatAccDeclares"})
            QVERIFY(host.runCommand(QLatin1String(action)));
        QCOMPARE(opened, (QStringList{QStringLiteral("Statistiques - Actions éducatives"),
                                      QStringLiteral("Statistiques - Cahier infirmier"),
                                      QStringLiteral("Statistiques - Accidents bénins"),
                                      QStringLiteral("Statistiques - Accidents déclarés")}));
        QVERIFY(host.calls.contains(QStringLiteral("showHelp(7)")));

        // The projects cannot be counted: the activities window does not open.
        inst.main.Disconnect();
        // Without F_PROJ the projects cannot be counted. runCommand still returns true, but no
        // window opens and only the message remains.
        inst.db().executeImmediate(QStringLiteral("drop table F_PROJ"));
        inst.tdb.commit();
        inst.main.Connect();
        opened.clear();
        ui::MessageService::clearTranscript();
        QVERIFY(host.runCommand(QStringLiteral("mniStatAE")));
        QVERIFY(opened.isEmpty());
        QCOMPARE(messages(),
                 QStringList{QStringLiteral("Impossible d'initialiser les statistiques pour les activités")});
        // Removes the runner so that later dialogs are not routed through it.
        setWindowRunner({});
    }

    // A preview as the user sees it, and the printed pages of the fullest
    // charts, written into the build folder to be looked at.
    void previewScreenshot()
    {
        const QString dir = QString::fromLocal8Bit(qgetenv("TELMORA_BINARY_DIR"));
        if (dir.isEmpty())
            QSKIP("no build folder");
        StatInstallation inst;
        // Adds two visits: one with three motifs and an accident, then the same Visit reused with
        // motif 11 only and the accident cleared.
        auto v = inst.visit(QDate(2025, 3, 10));
        v.motifs = {11, 17, 22};
        v.accident = test::TestDatabase::Accident{};
        inst.tdb.addVisit(v);
        v.motifs = {11};
        v.accident.reset();
        inst.tdb.addVisit(v);
        TdmdStatCahier dmd(&inst.main, kEtab);
        const report::PageModel m = dmd.layout(TdmdStatCahier::Besoins, StatCriteria{});
        report::ReportPreview preview(m, nullptr);
        preview.resize(1400, 1000);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // The zoom is set after the window is exposed. processEvents lets the preview lay out
        // again before grab.
        preview.setZoomMode(report::ReportPreview::Zoom::PageWidth);
        QCoreApplication::processEvents();
        QVERIFY(preview.grab().save(dir + QStringLiteral("/statistics_preview.png")));

        QDir pages(dir + QStringLiteral("/statistics_pages"));
        // The pages folder is emptied and recreated, so it holds only this run's printed pages.
        pages.removeRecursively();
        QVERIFY(pages.mkpath(QStringLiteral(".")));
        report::ReportPrinter printer(report::ReportPrinter::folderPrefix() + pages.path());
        TdmdStatAcc acc(&inst.main, kEtab, QStringLiteral("01"));
        QCOMPARE(printer.print(acc.layout(TdmdStatAcc::Sieges, StatCriteria{})), report::PrintResult::Printed);
        QCOMPARE(printer.print(m), report::PrintResult::Printed);
        const int nurse = inst.tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));
        // Adds 25 projects with 3, 6, … 75 pupils, which gives the fullest per-project chart.
        for (int i = 1; i <= 25; ++i) {
            const int proj = inst.tdb.addProject(QStringLiteral("Projet numéro %1").arg(i));
            inst.tdb.addActivity(1, nurse, QDate(2025, 3, 1), QStringLiteral("Thème"), proj, i * 3);
        }
        TdmdStatAct act(&inst.main, nurse, kEtab);
        QCOMPARE(printer.print(act.layout(TdmdStatAct::ParProjet, StatCriteria{})), report::PrintResult::Printed);
    }
};

QTEST_MAIN(TestStatWindows)
#include "test_statwindows.moc"
