#pragma once
// Modal progress window for long tasks: a title, a message, a bar and an
// "Annuler" button that raises a cancel flag the task checks between items.
//
// Two ways to use it:
//  - a task on the user-interface thread calls start(), then setPosition() /
//    step() between items (each call keeps the window painted) and checks
//    cancelled(); finish() closes the window;
//  - runWorker(fn) runs fn on a worker thread and keeps the window painted
//    until it returns; fn may read cancelFlag() and call the setters (they
//    are safe from any thread).

#include <QDialog>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tlm::ui {

class ProgressWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget *parent = nullptr);
    ~ProgressWindow() override;

    void setTitle(const QString &title);
    void setMessage(const QString &message);
    QString message() const;
    void setMaximum(int maximum); // 0: busy bar without position
    int maximum() const;
    void setPosition(int position);
    int position() const;
    void step(int by = 1);
    void setCancellable(bool on); // shows or hides "Annuler"

    bool cancelled() const { return m_cancelled.load(); }
    const std::atomic<bool> &cancelFlag() const { return m_cancelled; }
    void cancel(); // as the button does

    void start();  // shows the window, modal, and paints it
    void finish(); // closes it
    // Keeps the window painted and its button answering (user-interface thread).
    void processEvents();
    // Runs work on a worker thread while the window stays painted and modal.
    void runWorker(const std::function<void()> &work);

signals:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_message;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    std::atomic<bool> m_cancelled{false};
    bool m_finishing = false;
};

} // namespace tlm::ui
