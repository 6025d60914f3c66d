/*
 * Shows progress and failure windows for database tool runs. TFormIbMessage keeps the last
 * kMaxLogLines output lines, shows the newest one in the description label, and lays out the whole
 * list in the log only while "Détail" is open; repaints are limited to one per 100 ms.
 * TFCopyProgressIB adds a timer-driven bar and a button that SetFinished() turns into "OK". Until
 * SetFinished(), the window refuses to close and ignores Escape. TFormIbErrorMessage replaces the
 * kept lines with the failing command and its whole output.
 */
#include "maintlib/FIbMessage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace maint {

TFormIbMessage::TFormIbMessage(QWidget *parent) : QDialog(parent)
{
    setObjectName("FormIbMessage");
    setWindowTitle("Interbase Manager");
    setCursor(Qt::WaitCursor);
    setMinimumWidth(460);

    m_title = new QLabel("Action en cours", this);
    m_title->setObjectName("lblTitre");
    QFont big = m_title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    m_title->setFont(big);
    m_file = new QLabel(this);
    m_file->setObjectName("lblFichier");
    m_description = new QLabel("Attente de la fin du processus", this);
    m_description->setObjectName("lblDescription");
    m_description->setWordWrap(false);
    m_wait = new QLabel("Veuillez patienter...", this);
    m_wait->setObjectName("lblPatienter");
    m_log = new QTextEdit(this);
    m_log->setObjectName("reLog");
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QTextEdit::NoWrap);
    // The text document also drops its oldest lines beyond kMaxLogLines.
    m_log->document()->setMaximumBlockCount(kMaxLogLines);
    m_detail = new QPushButton("Détail >>", this);
    m_detail->setObjectName("btnDetail");
    m_detail->setToolTip("Afficher le détail");
    connect(m_detail, &QPushButton::clicked, this, [this] { SetExpanded(!m_expanded); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_file);
    layout->addWidget(m_description);
    layout->addWidget(m_wait);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName("buttons");
    buttons->addStretch();
    buttons->addWidget(m_detail);
    layout->addLayout(buttons);
    layout->addWidget(m_log, 1);
    // Starts collapsed, at a fixed height.
    SetExpanded(false);
}

void TFormIbMessage::SetTitle(const QString &title)
{
    m_title->setText(title);
}
void TFormIbMessage::SetFileName(const QString &name)
{
    m_file->setText(name);
}
void TFormIbMessage::SetDescription(const QString &text)
{
    m_description->setText(text);
}

void TFormIbMessage::AddLine(const QString &line)
{
    m_lines << line;
    // Drops the oldest lines, so at most kMaxLogLines are kept.
    while (m_lines.size() > kMaxLogLines)
        m_lines.removeFirst();
    m_unshown = true;
    // Redrawing the window for every line of a verbose tool made a backup
    // several times slower than the tool itself.
    if (!m_shown.isValid() || m_shown.elapsed() >= 100) {
        ShowPendingLines();
    } else if (!m_refreshQueued) {
        m_refreshQueued = true;
        QTimer::singleShot(100, this, [this] {
            m_refreshQueued = false;
            ShowPendingLines();
        });
    }
}

void TFormIbMessage::ShowPendingLines()
{
    // Nothing to do when a direct call already showed the lines the timer was queued for.
    if (!m_unshown)
        return;
    m_unshown = false;
    m_description->setText(m_lines.isEmpty() ? QString() : m_lines.last());
    // The log is laid out only while it can be seen; opening it shows the
    // kept lines.
    if (m_expanded)
        FillLog();
    // Starts the next 100 ms window of the limit.
    m_shown.restart();
}

void TFormIbMessage::FillLog()
{
    // The whole text is replaced on each call. The cursor moves to the end so the newest line is
    // in view.
    m_log->setPlainText(m_lines.join(QLatin1Char('\n')));
    m_log->moveCursor(QTextCursor::End);
}

void TFormIbMessage::SetExpanded(bool on)
{
    m_expanded = on;
    if (on)
        FillLog();
    m_log->setVisible(on);
    m_detail->setText(on ? "<< Détail" : "Détail >>");
    m_detail->setToolTip(on ? "Cacher le détail" : "Afficher le détail");
    // Collapsed, the minimum and maximum heights are equal, which fixes the height. Expanded, only
    // the minimum holds, so the user can enlarge the window.
    const int h = on ? kExpandedHeight : kCollapsedHeight;
    setMinimumHeight(h);
    setMaximumHeight(on ? QWIDGETSIZE_MAX : h);
    resize(width(), h);
}

// ---------------------------------------------------------------------------

TFCopyProgressIB::TFCopyProgressIB(QWidget *parent) : TFormIbMessage(parent)
{
    setObjectName("FCopyProgressIB");
    setModal(true);
    m_animation = new QProgressBar(this);
    m_animation->setObjectName("aniCopie");
    // A bar that moves ten times a second: the style's own busy animation
    // redraws the window sixty times a second for as long as a tool runs.
    m_animation->setRange(0, kAnimationSteps);
    m_animation->setTextVisible(false);
    m_animationTimer = new QTimer(this);
    m_animationTimer->setInterval(100);
    connect(m_animationTimer, &QTimer::timeout, this,
            [this] { m_animation->setValue((m_animation->value() + 1) % (kAnimationSteps + 1)); });
    m_animationTimer->start();
    m_cancel = new QPushButton("Annuler", this);
    m_cancel->setObjectName("btnAnnuler");
    m_cancel->hide();
    // The base constructor's QVBoxLayout. Index 1 puts the bar just below the title.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->insertWidget(1, m_animation);
    // Found by the object name the base constructor gave it, so Annuler sits left of "Détail".
    if (auto *buttons = findChild<QHBoxLayout *>("buttons"))
        buttons->insertWidget(0, m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Once finished, the button is "OK" and closes the window.
        if (m_finished)
            accept();
        else
            emit cancelRequested();
    });
}

void TFCopyProgressIB::SetFinished()
{
    // Flushes lines still held back by the 100 ms limit, so the tool's last output is shown with
    // "OK".
    ShowPendingLines();
    m_finished = true;
    m_animationTimer->stop();
    m_animation->setValue(kAnimationSteps);
    m_cancel->setText("OK");
    m_cancel->setEnabled(true);
    m_cancel->show();
    setCursor(Qt::ArrowCursor);
}

void TFCopyProgressIB::closeEvent(QCloseEvent *event)
{
    // The window cannot be closed while the tool runs.
    if (m_finished)
        event->accept();
    else
        event->ignore();
}

void TFCopyProgressIB::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !m_finished)
        return; // Escape would close the dialog behind the tool's back
    TFormIbMessage::keyPressEvent(event);
}

// ---------------------------------------------------------------------------

TFormIbErrorMessage::TFormIbErrorMessage(QWidget *parent) : TFormIbMessage(parent)
{
    setObjectName("FormIbErrorMessage");
    setCursor(Qt::ArrowCursor);
    SetTitle("Echec de l'opération");
    SetDescription("Description de l'opération");
    m_wait->hide();
    m_hint = new QLabel("Cliquez sur le bouton détail pour avoir plus d'informations...", this);
    m_hint->setObjectName("lblAide");
    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName("btnOk");
    m_ok->setDefault(true);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // Index 3 puts the hint after the description and before the hidden wait label.
    layout->insertWidget(3, m_hint);
    if (auto *buttons = findChild<QHBoxLayout *>("buttons"))
        buttons->addWidget(m_ok);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormIbErrorMessage::SetFailure(const QString &description, const QString &command, const QStringList &output)
{
    SetDescription(description);
    m_lines.clear();
    QStringList log{"La commande :", command, QString(), "a retourné le message suivant :"};
    log << output;
    m_lines = log;
    // A limit of 0 means none, so the failure's output is kept whole, beyond kMaxLogLines.
    m_log->document()->setMaximumBlockCount(0); // the whole output of a failure
    FillLog();
}

} // namespace maint
