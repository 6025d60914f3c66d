#pragma once
// One import run as its window shows it: the progress window with its
// "Annuler", the window's buttons hidden meanwhile, and, where the import has
// them, the check list of its steps and the window's own bar following the
// records of the current step. The data module's observer is wired to
// ImportRun's ends; the window keeps what is its own (step names, texts, what
// comes after a run).

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QListWidget;
class QProgressBar;
class QStatusBar;
class QWidget;

namespace tlm::ui {
class ProgressWindow;
}

namespace tlm::imports {

// The check list of an import's steps, every item unchecked; flags say how
// the items answer the user.
QListWidget *makeStepList(QWidget *parent, const char *name, const QStringList &steps, Qt::ItemFlags flags);

// What of its window a run drives; every member but window may be left empty.
struct ImportRunView
{
    QWidget *window = nullptr;         // the progress window's parent, whose title it takes
    QList<QWidget *> buttons;          // hidden while the import runs
    QWidget *busy = nullptr;           // shown while it runs (the window's bar or label)
    QListWidget *steps = nullptr;      // the steps' check list: the current one selected, ticked when done
    QProgressBar *bar = nullptr;       // the records of the current step
    QStatusBar *status = nullptr;      // cleared when the run ends
    bool uncheckWhenCancelled = false; // a cancelled run leaves no step ticked
};

enum class ImportRunEnd {
    Done,      // the buttons still hidden: the window says what comes next
    Cancelled, // rolled back, kCancelledText shown, the buttons back
    Failed,    // the data module's error shown, the buttons back
};

class ImportRun
{
public:
    explicit ImportRun(ImportRunView view);
    ~ImportRun();
    ImportRun(const ImportRun &) = delete;
    ImportRun &operator=(const ImportRun &) = delete;

    // The ends of the data module's observer.
    // Step `step` starts over that many records; its item's text is the progress message.
    const std::function<void(int step, int maximum)> stepStarted;
    // One record done; answers true once the user asked to cancel.
    const std::function<bool(int position)> recordDone;
    // The step's item ticked (done) or unticked (failed).
    const std::function<void(int step, bool done)> stepChecked;
    // The commit begins: it can no longer be cancelled.
    const std::function<void()> committing;

    // For an import without steps: the progress message (painted at once) and
    // the bar's length.
    void setMessage(const QString &text);
    void setMaximum(int maximum);

    // Runs work under the progress window. work answers the data module's
    // result (an enum with Done and Cancelled); the ETelmora it throws is
    // shown as an error.
    template <class Work>
    ImportRunEnd exec(Work work)
    {
        return run([&] { return work() == decltype(work())::Cancelled; });
    }

    // The window's buttons hidden and the busy widget shown, or back.
    void setRunning(bool running);

private:
    ImportRunEnd run(const std::function<bool()> &cancelledWork);
    void startStep(int step, int maximum);
    bool advance(int position);
    void check(int step, bool done);
    void uncheckAll();

    ImportRunView m_view;
    std::unique_ptr<ui::ProgressWindow> m_progress;
};

} // namespace tlm::imports
