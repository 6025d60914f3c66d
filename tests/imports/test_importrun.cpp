// ImportRun on a bare window: the ends of a run (done, cancelled from the
// progress window, failed) and what each leaves of the buttons, the bar and
// the step list.

#include "core/ETelmora.h"
#include "imports/ImportCommon.h"
#include "imports/ImportSteps.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProgressWindow.h"

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace tlm;
using imports::ImportRun;
using imports::ImportRunEnd;
using ui::MessageService;

namespace {

// What the job passed to exec returns; exec reports its own ImportRunEnd.
enum class Result {
    Done,
    Cancelled
};
// How the job in ends() finishes its second step.
enum class Way {
    Done,
    Cancel,
    Fail
};

// One character per step, "x" for checked and "." otherwise.
QString checks(const QListWidget *list)
{
    QString s;
    for (int i = 0; i < list->count(); ++i)
        s += list->item(i)->checkState() == Qt::Checked ? QLatin1Char('x') : QLatin1Char('.');
    return s;
}

} // namespace

class TestImportRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { MessageService::setRecording(true); }
    void init() { MessageService::clearTranscript(); }

    void ends_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("uncheck");
        QTest::addColumn<ImportRunEnd>("end");
        QTest::addColumn<bool>("buttonsBack");
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<QStringList>("shown");
        const QStringList cancelled{imports::kCancelledText};
        // The second step fails or is stopped after its first record.
        QTest::newRow("done") << Way::Done << true << ImportRunEnd::Done << false << QString("xxx") << QStringList();
        QTest::newRow("cancelled, ticks kept")
            << Way::Cancel << false << ImportRunEnd::Cancelled << true << QString("x..") << cancelled;
        QTest::newRow("cancelled, ticks cleared")
            << Way::Cancel << true << ImportRunEnd::Cancelled << true << QString("...") << cancelled;
        // A failure keeps the first step's tick even with uncheck set, because clearing the ticks
        // applies only to a cancelled run.
        QTest::newRow("failed") << Way::Fail << true << ImportRunEnd::Failed << true << "x.."
                                << QStringList{QStringLiteral("Fichier illisible")};
    }

    void ends()
    {
        QFETCH(Way, way);
        QFETCH(bool, uncheck);
        QFETCH(ImportRunEnd, end);
        QFETCH(bool, buttonsBack);
        QFETCH(QString, ticks);
        QFETCH(QStringList, shown);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Récupération"));
        auto *execute = new QPushButton(&window);
        auto *bar = new QProgressBar(&window);
        auto *steps = imports::makeStepList(&window, "lstEtapes", {"Un", "Deux", "Trois"}, Qt::ItemIsUserCheckable);
        // Must be cleared when the run starts; the third value recorded during the run checks that
        // all ticks are off.
        steps->item(2)->setCheckState(Qt::Checked); // left by an earlier run
        bar->setVisible(false);
        window.show();

        // The same bar serves as the busy indicator and as the progress bar.
        ImportRun run({.window = &window,
                       .buttons = {execute},
                       .busy = bar,
                       .steps = steps,
                       .bar = bar,
                       .uncheckWhenCancelled = uncheck});
        QStringList messages;
        QList<bool> duringRun;
        int barAfterFirstStep = -1;
        const ImportRunEnd ended = run.exec([&] {
            // During the run, Execute is hidden, the bar is shown and no step is ticked.
            duringRun << execute->isVisible() << bar->isVisible() << (checks(steps) == "...");
            auto *progress = window.findChild<ui::ProgressWindow *>();
            for (int step = 0; step < 3; ++step) {
                // Each step announces four records, and the progress window's message becomes the
                // step's caption.
                run.stepStarted(step, 4);
                messages << progress->message();
                if (step == 1 && way == Way::Fail)
                    throw ETelmora(QStringLiteral("Fichier illisible"));
                if (step == 1 && way == Way::Cancel)
                    progress->cancel();
                for (int record = 1; record <= 4; ++record)
                    if (run.recordDone(record))
                        return Result::Cancelled;
                if (step == 0)
                    barAfterFirstStep = bar->value();
                run.stepChecked(step, true);
            }
            return Result::Done;
        });

        QCOMPARE(ended, end);
        QCOMPARE(barAfterFirstStep, 4);
        QCOMPARE(duringRun, (QList<bool>{false, true, true}));
        QCOMPARE(messages.first(), QStringLiteral("Un"));
        // After a completed run the buttons stay hidden and the bar stays shown; after a cancel or
        // a failure the buttons return and the bar is hidden.
        QCOMPARE(execute->isVisible(), buttonsBack);
        QCOMPARE(bar->isVisible(), !buttonsBack);
        QCOMPARE(checks(steps), ticks);
        QStringList texts;
        for (const auto &r : MessageService::transcript())
            texts << r.text;
        QCOMPARE(texts, shown);
        // Whatever the end, the progress window is hidden.
        QVERIFY(!window.findChild<ui::ProgressWindow *>()->isVisible());
    }
};

QTEST_MAIN(TestImportRun)
#include "test_importrun.moc"
