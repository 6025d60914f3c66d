// Every window of the main program as a nurse sees it on a 1280x1024 screen:
// the demonstration installation, logged in as a nurse, each command of the
// menus that opens a window. Each window is photographed into
// <build>/screenshots/tour (kept for a person to look at) and checked for
// what a person would see at once: a caption, button or label cut short, a
// column narrower than its title.
//
// The test runs itself again as a child process on a private X server, the
// windows then having the real screen, fonts and window frames.

#include "app/Subsystems.h"
#include "core/Main_dmd.h"
#include "mainwin/Application.h"
#include "mainwin/Main_frm.h"
#include "platform/db/FbRuntime.h"
#include "platform/machine/Machine.h"
#include "platform/ui/French.h"
#include "platform/ui/MessageService.h"
#include "visits/Passage_frm.h"
#include "core/CoreFixture.h"
#include "support/XvfbServer.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

using namespace tlm;
using tlm::coretest::ModalDriver;

namespace {

// Called for each photograph; mkpath succeeds when the folder already exists, so repeated calls
// are harmless.
QString shotFolder()
{
    const QString dir = qEnvironmentVariable("TELMORA_BINARY_DIR") + QStringLiteral("/screenshots/tour");
    QDir().mkpath(dir);
    return dir;
}

// What a person sees cut short in a window: texts wider than their widget,
// column titles wider than their column.
QStringList clipped(QWidget *window)
{
    QStringList found;
    const QString where = window->objectName() + QStringLiteral(": ");
    for (QLabel *l : window->findChildren<QLabel *>()) {
        // Wrapping labels can grow in height instead of width, and pixmap or empty labels have no
        // text to cut, so they are left out.
        if (!l->isVisibleTo(window) || l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull())
            continue;
        // One pixel of slack: a width of 99 against a hint of 100 passes, 98 is reported.
        if (l->width() + 1 < l->minimumSizeHint().width())
            found << where + QStringLiteral("label \"%1\" %2 < %3")
                                 .arg(l->text())
                                 .arg(l->width())
                                 .arg(l->minimumSizeHint().width());
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        // Tool buttons are skipped and so never checked; the check uses the hint, which covers the
        // text plus the button's own margins.
        if (!b->isVisibleTo(window) || b->text().isEmpty() || b->inherits("QToolButton"))
            continue;
        const int needed = b->sizeHint().width();
        if (b->width() + 1 < needed)
            found << where + QStringLiteral("button \"%1\" %2 < %3").arg(b->text()).arg(b->width()).arg(needed);
    }
    for (QGroupBox *g : window->findChildren<QGroupBox *>()) {
        if (!g->isVisibleTo(window) || g->title().isEmpty())
            continue;
        // Sixteen pixels are added to the title for the frame and its margins: a title 84 px wide
        // needs a group of 100.
        const int needed = g->fontMetrics().horizontalAdvance(g->title()) + 16;
        if (g->width() < needed)
            found << where + QStringLiteral("group \"%1\" %2 < %3").arg(g->title()).arg(g->width()).arg(needed);
    }
    for (QTableView *t : window->findChildren<QTableView *>()) {
        if (!t->isVisibleTo(window) || !t->model())
            continue;
        QHeaderView *h = t->horizontalHeader();
        for (int c = 0; c < t->model()->columnCount(); ++c) {
            // A hidden or zero-width column is nothing a person sees, so it is not measured.
            if (h->isSectionHidden(c) || h->sectionSize(c) == 0)
                continue;
            const QString title = t->model()->headerData(c, Qt::Horizontal).toString();
            const int needed = h->fontMetrics().horizontalAdvance(title) + 8;
            // A stretched last column takes whatever width is left over, so neither its title nor
            // its data is checked.
            if (c == t->model()->columnCount() - 1 && h->stretchLastSection())
                continue;
            if (!title.isEmpty() && h->sectionSize(c) < needed)
                found << where + QStringLiteral("column \"%1\" %2 < %3").arg(title).arg(h->sectionSize(c)).arg(needed);
            // Its data, up to a reasonable width: longer texts may end in "...".
            int data = 0;
            // Only the first 50 rows are measured, which bounds the cost on long tables.
            for (int r = 0; r < qMin(t->model()->rowCount(), 50); ++r)
                data = qMax(data, t->fontMetrics().horizontalAdvance(t->model()->index(r, c).data().toString()) + 8);
            // Data needs are capped at 300 px: a column whose data measures 420 is reported only
            // if it is narrower than 300.
            if (h->sectionSize(c) < qMin(data, 300))
                found << where +
                             QStringLiteral("column \"%1\" data %2 < %3").arg(title).arg(h->sectionSize(c)).arg(data);
        }
    }
    // Each entry starts with the window's object name, which nothingCutShort prints when it fails.
    return found;
}

void photograph(QWidget *w, const QString &name)
{
    // A failed save records a test failure naming the shot.
    QVERIFY2(w->grab().save(QDir(shotFolder()).filePath(name + QStringLiteral(".png"))), qPrintable(name));
}

} // namespace

// Slots run in declaration order, so m_clipped gathers findings from initTestCase, every row of
// windows and visitWindow before nothingCutShort judges them.
class TestTourOnScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    std::unique_ptr<core::TdmdMain> m_dmd;
    // The frame is built on the pointer to m_dmd, which is why cleanupTestCase resets it first.
    std::unique_ptr<mainwin::TfrmMain> m_frm;
    QStringList m_clipped;

    // Runs a command; a modal window it opens is photographed and closed.
    void runCommand(const QString &name, QString shot = QString())
    {
        if (shot.isEmpty())
            shot = name;
        QAction *a = m_frm->action(name);
        QVERIFY2(a, qPrintable(name));
        QVERIFY2(a->isEnabled(),
                 qPrintable(name +
                            QStringLiteral(" disabled, toolbar state %1, active child %2, active window %3")
                                .arg(m_frm->context().ToolbarState())
                                .arg(m_frm->activeChild() ? m_frm->activeChild()->objectName() : QStringLiteral("none"))
                                .arg(QApplication::activeWindow() ? QApplication::activeWindow()->objectName()
                                                                  : QStringLiteral("none"))));
        // The timer is armed before trigger: a modal dialog holds trigger in its own event loop,
        // and the timer, firing inside that loop, photographs it and closes it, letting trigger
        // return.
        bool modal = false;
        QTimer::singleShot(800, this, [&] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                modal = true;
                photograph(m, shot);
                m_clipped += clipped(m);
                m->close();
            }
        });
        a->trigger();
        // Waiting 900 ms outlasts the 800 ms timer, so modal is settled before it is read.
        QTest::qWait(900);
        // With no modal dialog the command opened an MDI child: the whole frame is photographed
        // but only the active subwindow is checked.
        if (!modal) {
            photograph(m_frm.get(), shot);
            if (auto *sub = m_frm->mdiArea()->activeSubWindow())
                m_clipped += clipped(sub);
        }
    }

private slots:
    void initTestCase()
    {
        const QString bin = qEnvironmentVariable("TELMORA_BINARY_DIR");
        const QString image = m_root.filePath(QStringLiteral("telmora.gdb"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_ROOT"), m_root.filePath(QStringLiteral("orv")));
        // The demo database is built into the image, then installed under ORV_ROOT; each step must
        // exit with 0 within 120 s, otherwise the test fails showing its error output.
        for (const QStringList &cmd :
             {QStringList{bin + QStringLiteral("/database/tlm_demo"), QStringLiteral("--out"), image},
              QStringList{bin + QStringLiteral("/app/tlm_demo_install"), image, QStringLiteral("--ready")}}) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(cmd.first(), cmd.mid(1));
            QVERIFY2(p.waitForFinished(120000) && p.exitCode() == 0,
                     qPrintable(cmd.first() + QString::fromLocal8Bit(p.readAllStandardError())));
        }
        // The same orv folder the installer was given through ORV_ROOT, so the program finds that
        // installation.
        machine::Machine::setRoot(m_root.filePath(QStringLiteral("orv")));
        db::FbRuntime::configure(m_root.filePath(QStringLiteral("orv/firebird")));
        // Recording keeps every message in the transcript.
        ui::MessageService::setRecording(true);

        m_dmd = std::make_unique<core::TdmdMain>();
        m_frm = std::make_unique<mainwin::TfrmMain>(m_dmd.get());
        // A no-op, so whatever the frame calls with an exit code does nothing during the tour.
        m_frm->terminate = [](int) {};
        app::registerSubsystems(*m_frm);
        // The steps are queued before start, which opens the login and then the establishment
        // choice.
        ModalDriver drv;
        drv.login(QStringLiteral("sleblanc"), QStringLiteral("demo"));
        drv.then(QStringLiteral("frmChoixEtab"), [](QWidget *w) {
            photograph(w, QStringLiteral("ChoixEtab"));
            ModalDriver::click(w, QStringLiteral("bbtOk"));
        });
        QVERIFY(m_frm->start());
        QVERIFY(drv.mismatches.isEmpty());
        // No window manager here: the frame takes the screen itself.
        m_frm->setGeometry(m_frm->screen()->availableGeometry());
        m_frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
        m_frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frm.get()));
        // A short pause lets the first painting finish before the photograph.
        QTest::qWait(300);
        // The private X server is expected to give exactly a 1280x1024 screen.
        QCOMPARE(m_frm->screen()->size(), QSize(1280, 1024));
        photograph(m_frm.get(), QStringLiteral("main"));
        m_clipped += clipped(m_frm.get());
    }

    void windows_data()
    {
        QTest::addColumn<QString>("command");
        // A command, or commands in turn (a list, then its entry window).
        for (const char *c : {"mniEleves",
                              "mniEleves+mniAjouter",
                              "mniPersonnels",
                              "mniPersonnels+mniAjouter",
                              "mniEtablissements",
                              "mniPersMed",
                              "mniPersMed+mniAjouter",
                              "mniActAE",
                              "mniActAE+mniAjouter",
                              "mniActRE",
                              "mniActMPDA",
                              "mniActReunion",
                              "mniActReunion+mniAjouter",
                              "mniActFormation",
                              "mniActDivers",
                              "mniActProjet",
                              "mniActProjet+mniAjouter",
                              "mniMotDePasse",
                              "mniCahier1",
                              "mniCahier2",
                              "mniStatCahier",
                              "mniStatAccBenins",
                              "mniStatAccDeclares",
                              "mniStatAE",
                              "mniDispenses",
                              "mniAvis",
                              "mniRegAcc",
                              "mniDossiers",
                              "mniVaccinations",
                              "mniAPropos"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void windows()
    {
        QFETCH(QString, command);
        // Every command of a row saves under the row's name, so the picture kept is the last
        // window's, while every window is still checked.
        for (const QString &c : command.split(QLatin1Char('+')))
            runCommand(c, command);
        // Closing all children makes the next row start from the bare frame.
        m_frm->ToutFermer();
        QTest::qWait(100);
    }

    // A new visit of the first pupil: each page of the visit window.
    void visitWindow()
    {
        runCommand(QStringLiteral("mniEleves"));
        // Emitting aboutToShow runs whatever is connected to the menu's opening, as if a person
        // had opened it, before mniNouveau is checked as enabled.
        emit m_frm->findChild<QMenu *>(QStringLiteral("mnuPassage"))->aboutToShow();
        runCommand(QStringLiteral("mniNouveau"));
        auto *w = m_frm->findChild<visits::TfrmPassage *>();
        QVERIFY(w);
        // The first need is selected, so the pages are photographed with a need chosen.
        w->tbsBesoin->lbxBesoins->item(0)->setSelected(true);
        for (int i = 0; i < w->pgcPassage->count(); ++i) {
            w->pgcPassage->setCurrentIndex(i);
            QTest::qWait(100);
            photograph(w, QStringLiteral("Passage-") + w->pages().at(i)->objectName());
            m_clipped += clipped(w);
        }
        w->close();
        m_frm->ToutFermer();
        QTest::qWait(100);
    }

    void nothingCutShort()
    {
        // The same window can be checked more than once, and a cut it shows each time should be
        // listed once.
        m_clipped.removeDuplicates();
        QVERIFY2(m_clipped.isEmpty(), qPrintable(m_clipped.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase()
    {
        // The frame is absent when initTestCase failed before creating it.
        if (m_frm) {
            m_frm->ToutFermer();
            m_frm->shutdown();
        }
        m_frm.reset();
        m_dmd.reset();
    }
};

int main(int argc, char **argv)
{
    // Child mode: the tour itself runs against the display its parent set up.
    if (argc > 1 && qstrcmp(argv[1], "--on-screen") == 0) {
        mainwin::TApplication app(argc, argv);
        ui::installFrench(&app);
        // Closing each photographed dialog must not end the application.
        app.setQuitOnLastWindowClosed(false);
        TestTourOnScreen tour;
        // argv[1], the mode flag, is dropped; the program name and the remaining options reach Qt
        // Test unchanged.
        QStringList args{QString::fromLocal8Bit(argv[0])};
        for (int i = 2; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return QTest::qExec(&tour, args);
    }
    // The parent: a private X server, the tour run on it.
    QCoreApplication app(argc, argv);
    // A missing Xvfb returns 0, so the tour counts as passed rather than failed.
    if (!test::XvfbServer::available()) {
        std::printf("SKIP: Xvfb is not installed\n");
        return 0;
    }
    test::XvfbServer server;
    if (!server.start()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    QProcess tour;
    // The child gets the server's environment, so its windows appear on that private display.
    tour.setProcessEnvironment(server.environment());
    tour.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList args{QStringLiteral("--on-screen")};
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The same executable runs again with --on-screen first, then the caller's own options.
    tour.start(QCoreApplication::applicationFilePath(), args);
    // A tour taking over 500 s is a failure.
    if (!tour.waitForFinished(500000))
        return 1;
    // A crashed child counts as failed; otherwise its own exit code is returned.
    return tour.exitStatus() == QProcess::NormalExit ? tour.exitCode() : 1;
}

#include "test_tour.moc"
