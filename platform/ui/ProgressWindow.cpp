/*
 * A modal progress dialog with a message, a bar and an Annuler button, whose setters may be called
 * from any thread: onGuiThread runs them directly on the window's thread and queues them from any
 * other. A task calls start() and finish() around its work, or hands the work to runWorker, which
 * runs it on a new thread while a local event loop keeps the window live. Cancel clicks, Escape
 * and close attempts emit cancelRequested once per start instead of closing the window.
 */
#include "platform/ui/ProgressWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace tlm::ui {

namespace {
// Runs f on the window's thread (at once when already there).
template <typename F>
void onGuiThread(QObject *target, F f)
{
    // When queued, the lambda runs later on the window's thread, so its captured values must still
    // be valid then.
    if (QThread::currentThread() == target->thread())
        f();
    else
        QMetaObject::invokeMethod(target, f, Qt::QueuedConnection);
}
} // namespace

ProgressWindow::ProgressWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setWordWrap(true);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pgbProgress"));
    // Until setMaximum is called, positions are percent-like, 0 to 100.
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_cancel = new QPushButton(QStringLiteral("Annuler"), this);
    m_cancel->setObjectName(QStringLiteral("bbtAnnuler"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    setMinimumWidth(380);
    connect(m_cancel, &QPushButton::clicked, this, &ProgressWindow::cancel);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::setTitle(const QString &title)
{
    onGuiThread(this, [this, title] { setWindowTitle(title); });
}

void ProgressWindow::setMessage(const QString &message)
{
    onGuiThread(this, [this, message] { m_message->setText(message); });
}

QString ProgressWindow::message() const
{
    // Read directly: after setMessage from another thread this may still return the old text until
    // the queued call runs.
    return m_message->text();
}

void ProgressWindow::setMaximum(int maximum)
{
    onGuiThread(this, [this, maximum] { m_bar->setRange(0, maximum); });
}

int ProgressWindow::maximum() const
{
    return m_bar->maximum();
}

void ProgressWindow::setPosition(int position)
{
    onGuiThread(this, [this, position] {
        // Clamped to the range: with maximum 100, 130 shows 100 and -5 shows 0; events are then
        // pumped so a task running on the GUI thread still repaints.
        m_bar->setValue(qBound(m_bar->minimum(), position, m_bar->maximum()));
        if (QThread::currentThread() == thread() && isVisible())
            processEvents();
    });
}

int ProgressWindow::position() const
{
    return m_bar->value();
}

void ProgressWindow::step(int by)
{
    // The current value is read on the window's thread, so three queued step(1) calls from a
    // worker add 3.
    onGuiThread(this, [this, by] { setPosition(m_bar->value() + by); });
}

void ProgressWindow::setCancellable(bool on)
{
    onGuiThread(this, [this, on] { m_cancel->setVisible(on); });
}

void ProgressWindow::cancel()
{
    // The flag makes cancelRequested fire at most once until start() resets it.
    if (!m_cancelled.exchange(true))
        emit cancelRequested();
}

void ProgressWindow::start()
{
    // Resets both flags, so a window can be reused for another task; show() makes this a
    // GUI-thread call.
    m_cancelled = false;
    m_finishing = false;
    show();
    raise();
    processEvents();
}

void ProgressWindow::finish()
{
    // Set before hide so a later close() is accepted by closeEvent.
    m_finishing = true;
    hide();
}

void ProgressWindow::processEvents()
{
    // Pumps pending events for at most 50 milliseconds.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void ProgressWindow::runWorker(const std::function<void()> &work)
{
    // Opens the window if the caller has not; runWorker does not hide it afterwards, so finish()
    // is still up to the caller.
    if (!isVisible())
        start();
    QEventLoop loop;
    QThread *thread = QThread::create(work);
    // Connected before the thread starts so a very short task cannot finish before the quit is
    // wired.
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // The loop quits on finished, and wait makes sure the thread has fully ended before it is
    // deleted.
    thread->wait();
    delete thread;
}

void ProgressWindow::closeEvent(QCloseEvent *event)
{
    // Closing the window asks the task to stop; the task closes it.
    if (m_finishing) {
        event->accept();
        return;
    }
    // The window stays open; a close only asks for cancellation when the cancel button is shown.
    event->ignore();
    if (m_cancel->isVisible())
        cancel();
}

void ProgressWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape is always consumed, so QDialog's own Escape handling never rejects the window.
        if (m_cancel->isVisible())
            cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tlm::ui
