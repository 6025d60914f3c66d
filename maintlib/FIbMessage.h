// Windows of the database services: the message window that shows a
// Firebird tool's output, the modal progress window of a run and the
// failure window naming the command and what it answered.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

class QLabel;
class QPushButton;
class QProgressBar;
class QTextEdit;
class QTimer;

namespace maint {

class TFormIbMessage : public QDialog
{
    Q_OBJECT
public:
    explicit TFormIbMessage(QWidget *parent = nullptr);

    void SetTitle(const QString &title);
    void SetFileName(const QString &name);
    void SetDescription(const QString &text);
    // Shows the line as the description and appends it to the log, which keeps
    // the 50 newest lines. A fast stream of lines reaches the widgets at most
    // every tenth of a second (LogLines() has them at once); the log widget
    // is filled only while the detail is open.
    void AddLine(const QString &line);
    // Puts the lines not shown yet into the widgets.
    void ShowPendingLines();
    QStringList LogLines() const { return m_lines; }
    bool Expanded() const { return m_expanded; }
    void SetExpanded(bool on);

    static constexpr int kMaxLogLines = 50;
    static constexpr int kCollapsedHeight = 150;
    static constexpr int kExpandedHeight = 350;

protected:
    QLabel *m_title;
    QLabel *m_file;
    QLabel *m_description;
    QLabel *m_wait;
    QTextEdit *m_log;
    QPushButton *m_detail;
    QStringList m_lines;
    bool m_expanded = false;
    void FillLog();

private:
    bool m_unshown = false;
    QElapsedTimer m_shown;
    bool m_refreshQueued = false;
};

// The window of one tool run: it cannot be closed before the run has ended
// or was cancelled. "Annuler" is shown by the runner while the tool works.
class TFCopyProgressIB : public TFormIbMessage
{
    Q_OBJECT
public:
    explicit TFCopyProgressIB(QWidget *parent = nullptr);
    QPushButton *CancelButton() const { return m_cancel; }
    // The run is over: the button reads "OK" and closes the window.
    void SetFinished();
    bool Finished() const { return m_finished; }

signals:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static constexpr int kAnimationSteps = 20;
    QProgressBar *m_animation;
    QTimer *m_animationTimer;
    QPushButton *m_cancel;
    bool m_finished = false;
};

class TFormIbErrorMessage : public TFormIbMessage
{
    Q_OBJECT
public:
    explicit TFormIbErrorMessage(QWidget *parent = nullptr);
    // The log: the command, then the tool's answer.
    void SetFailure(const QString &description, const QString &command, const QStringList &output);
    QPushButton *OkButton() const { return m_ok; }

private:
    QLabel *m_hint;
    QPushButton *m_ok;
};

} // namespace maint
