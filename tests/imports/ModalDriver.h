#pragma once
// Plays a script on the modal windows as they come up: each step waits for
// the window of its name to be the active modal one, then acts on it (real
// mouse clicks). Windows not named (the progress window) are left to run.

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>

namespace tlm::importtest {

class ModalDriver : public QObject
{
public:
    struct Step
    {
        QString window;
        std::function<void(QWidget *)> act;
    };
    std::deque<Step> steps;
    QStringList seen;

    ModalDriver()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }
    void on(const QString &window, std::function<void(QWidget *)> act) { steps.push_back({window, std::move(act)}); }
    void click(const QString &window, const QString &button)
    {
        on(window, [button](QWidget *w) { clickIn(w, button); });
    }
    static void clickIn(QWidget *w, const QString &button)
    {
        auto *b = w->findChild<QPushButton *>(button);
        QVERIFY2(b && b->isVisible(), qPrintable(button));
        QTest::mouseClick(b, Qt::LeftButton);
    }

private:
    void tick()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible() && !m_busy && steps.empty() && qobject_cast<QDialog *>(w) &&
            w->objectName().startsWith(QLatin1String("frm"))) {
            // The script is over but a window is still up: close it so the
            // test fails on its checks instead of hanging.
            if (++m_idle > 300) {
                seen << QStringLiteral("left open: ") + w->objectName();
                static_cast<QDialog *>(w)->reject();
                m_idle = 0;
            }
            return;
        }
        m_idle = 0;
        if (!w || !w->isVisible() || m_busy || steps.empty() || w->objectName() != steps.front().window)
            return;
        m_busy = true;
        QPointer<QWidget> target(w);
        QTimer::singleShot(0, this, [this, target] {
            // Free before acting: the action may open the next modal window,
            // whose own loop runs inside it.
            m_busy = false;
            if (target && !steps.empty() && target->objectName() == steps.front().window) {
                Step s = steps.front();
                steps.pop_front();
                seen << s.window;
                s.act(target.data());
            }
        });
    }
    QTimer m_timer;
    bool m_busy = false;
    int m_idle = 0;
};

} // namespace tlm::importtest
