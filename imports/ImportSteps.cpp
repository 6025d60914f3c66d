/*
 * Drives one import run and shows it in the window. The callbacks built in the constructor pass
 * the data module's events to the progress window: step starts, records done, step results and the
 * start of the commit. When the window has them, the step list and its own bar are updated too.
 * run() prepares the window, calls the work, and turns an ETelmora into a shown error. It puts the
 * buttons back unless the run ended Done. Cancellation travels back to the data module as the
 * return value of recordDone.
 */
#include "imports/ImportSteps.h"

#include "core/ETelmora.h"
#include "imports/ImportCommon.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProgressWindow.h"

#include <QListWidget>
#include <QProgressBar>
#include <QStatusBar>

#include <optional>

namespace tlm::imports {

using ui::MessageService;

QListWidget *makeStepList(QWidget *parent, const char *name, const QStringList &steps, Qt::ItemFlags flags)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    for (const QString &step : steps) {
        auto *item = new QListWidgetItem(step, list);
        item->setFlags(flags);
        // Setting a check state, even Unchecked, makes each item show a check box.
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

ImportRun::ImportRun(ImportRunView view)
    : stepStarted([this](int step, int maximum) { startStep(step, maximum); }),
      recordDone([this](int position) { return advance(position); }),
      stepChecked([this](int step, bool done) { check(step, done); }), committing([this] {
          // Once the commit starts, the progress window no longer offers to cancel. Events are
          // processed so the change is painted before the commit blocks.
          m_progress->setCancellable(false);
          m_progress->processEvents();
      }),
      m_view(std::move(view)), m_progress(std::make_unique<ui::ProgressWindow>(m_view.window))
{}

ImportRun::~ImportRun() = default;

void ImportRun::setMessage(const QString &text)
{
    m_progress->setMessage(text);
    m_progress->processEvents();
}

void ImportRun::setMaximum(int maximum)
{
    m_progress->setMaximum(maximum);
}

void ImportRun::setRunning(bool running)
{
    for (QWidget *b : m_view.buttons)
        b->setVisible(!running);
    if (m_view.busy)
        m_view.busy->setVisible(running);
    if (m_view.bar)
        m_view.bar->setValue(0);
}

void ImportRun::startStep(int step, int maximum)
{
    QString message;
    if (m_view.steps) {
        m_view.steps->setCurrentRow(step);
        if (const QListWidgetItem *item = m_view.steps->item(step))
            message = item->text();
    }
    m_progress->setMessage(message);
    m_progress->setMaximum(maximum);
    m_progress->setPosition(0);
    if (m_view.bar) {
        // A range of 0 to 0 would turn QProgressBar into a busy indicator. The floor of 1 keeps a
        // plain empty bar when a step is announced with 0 records.
        m_view.bar->setRange(0, qMax(maximum, 1));
        m_view.bar->setValue(0);
    }
    m_progress->processEvents();
}

bool ImportRun::advance(int position)
{
    m_progress->setPosition(position);
    if (m_view.bar)
        m_view.bar->setValue(position);
    m_progress->processEvents();
    // Events are processed before cancelled() is read, so a pending click on "Annuler" is handled
    // and counted in this answer.
    return m_progress->cancelled();
}

void ImportRun::check(int step, bool done)
{
    if (m_view.steps)
        if (QListWidgetItem *item = m_view.steps->item(step))
            item->setCheckState(done ? Qt::Checked : Qt::Unchecked);
    if (m_view.bar)
        m_view.bar->setValue(0);
}

void ImportRun::uncheckAll()
{
    if (m_view.steps)
        for (int i = 0; i < m_view.steps->count(); ++i)
            m_view.steps->item(i)->setCheckState(Qt::Unchecked);
}

ImportRunEnd ImportRun::run(const std::function<bool()> &cancelledWork)
{
    if (m_view.steps)
        m_view.steps->setCurrentRow(0);
    uncheckAll();
    setRunning(true);
    m_progress->setTitle(m_view.window->windowTitle());
    m_progress->setCancellable(true);
    m_progress->start();

    bool cancelled = false;
    std::optional<QString> failure;
    // Only ETelmora is turned into Failed; any other exception propagates to the caller of run().
    try {
        cancelled = cancelledWork();
    } catch (const ETelmora &e) {
        failure = e.message();
    }
    m_progress->finish();
    if (m_view.status)
        m_view.status->clearMessage();
    if (failure) {
        setRunning(false);
        MessageService::showError(*failure);
        return ImportRunEnd::Failed;
    }
    // Done leaves the buttons hidden and the steps ticked; the window decides what comes next.
    if (!cancelled)
        return ImportRunEnd::Done;
    setRunning(false);
    // Without this flag, a cancelled run keeps the ticks of the steps that finished before the
    // cancel.
    if (m_view.uncheckWhenCancelled)
        uncheckAll();
    MessageService::showInformation(kCancelledText);
    return ImportRunEnd::Cancelled;
}

} // namespace tlm::imports
