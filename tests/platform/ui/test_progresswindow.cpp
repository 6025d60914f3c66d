/*
 * Tests ProgressWindow in two uses. In one, a task loops on the interface thread, calling step and
 * polling cancelled(). In the other, runWorker runs a function on another thread while the window
 * keeps handling events. Both are cancelled through the button named bbtAnnuler.
 */
#include "platform/ui/ProgressWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace tlm::ui;

class TestProgressWindow : public QObject
{
    Q_OBJECT

private slots:
    void taskOnTheInterfaceThreadSeesCancel()
    {
        ProgressWindow w;
        w.setTitle("Import");
        w.setMessage("Import des élèves");
        w.setMaximum(100);
        w.start();
        QVERIFY(w.isVisible());
        QVERIFY(w.isModal() || w.windowModality() == Qt::ApplicationModal);
        int done = 0;
        // The click comes after the tenth step, so the loop sees cancelled() on the next check and
        // stops with done at 10.
        for (int i = 0; i < 100 && !w.cancelled(); ++i) {
            w.step();
            ++done;
            if (i == 9)
                QTest::mouseClick(w.findChild<QPushButton *>("bbtAnnuler"), Qt::LeftButton);
        }
        QCOMPARE(done, 10);
        QCOMPARE(w.position(), 10);
        // Escape and closing ask to cancel; they do not close the window under the task.
        w.close();
        QVERIFY(w.isVisible());
        w.finish();
        QVERIFY(!w.isVisible());
    }

    void workerKeepsWindowAnswering()
    {
        ProgressWindow w;
        w.setMaximum(1000);
        QThread *gui = QThread::currentThread();
        bool workerOffGui = false;
        int reached = 0;
        // The button is pressed while the worker runs: the worker stops on the flag.
        QTimer::singleShot(50, &w,
                           [&w] { QTest::mouseClick(w.findChild<QPushButton *>("bbtAnnuler"), Qt::LeftButton); });
        w.runWorker([&] {
            workerOffGui = QThread::currentThread() != gui;
            // The worker polls cancelFlag and sets position and message from its own thread.
            for (int i = 1; i <= 1000 && !w.cancelFlag(); ++i) {
                w.setPosition(i);
                w.setMessage(QString::number(i));
                reached = i;
                QThread::msleep(2);
            }
        });
        QVERIFY(workerOffGui);
        QVERIFY(w.cancelled());
        QVERIFY(reached > 0 && reached < 1000);
        // Pending events are run before the last values the worker set are compared.
        QCoreApplication::processEvents();
        QCOMPARE(w.position(), reached);
        QCOMPARE(w.message(), QString::number(reached));
    }
};

QTEST_MAIN(TestProgressWindow)
#include "test_progresswindow.moc"
