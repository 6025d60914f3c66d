/*
 * Routes every message box through messageDlg, which normalises the buttons and default and then
 * either records the box with a scripted or default answer, prints it to standard error, or shows
 * a QMessageBox with French labels. One mutex-guarded State holds the recording switch, the answer
 * queue, the in-memory transcript and the optional JSON-lines file. The environment variables are
 * read into it once, by the first call that needs them. The kButtons table drives display order,
 * labels, roles and object names, and it holds the names used for scripting and the transcript.
 */
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>
#include <QThread>

#include <cstdio>
#include <mutex>

namespace tlm::ui {

namespace {

// name serves TELMORA_ANSWERS, the JSON transcript and the object name "btn" + name; label is
// converted from UTF-8 when the box is built.
struct ButtonInfo
{
    MsgButton button;
    const char *name;
    const char *label; // UTF-8
    QMessageBox::ButtonRole role;
};

// In the order of MsgButton: this is also the order of the buttons on screen.
const ButtonInfo kButtons[] = {
    {mbYes, "Yes", "&Oui", QMessageBox::YesRole},
    {mbNo, "No", "&Non", QMessageBox::NoRole},
    {mbOK, "OK", "OK", QMessageBox::AcceptRole},
    {mbCancel, "Cancel", "Annuler", QMessageBox::RejectRole},
    {mbAbort, "Abort", "&Abandonner", QMessageBox::RejectRole},
    {mbRetry, "Retry", "&Réessayer", QMessageBox::AcceptRole},
    {mbIgnore, "Ignore", "&Ignorer", QMessageBox::AcceptRole},
    {mbAll, "All", "&Tous", QMessageBox::YesRole},
    {mbNoToAll, "NoToAll", "Non à tout", QMessageBox::NoRole},
    {mbYesToAll, "YesToAll", "Oui à tout", QMessageBox::YesRole},
    {mbHelp, "Help", "Aide", QMessageBox::HelpRole},
};

// Every field is read and written only with mutex held; envRead makes the environment read happen
// once per process.
struct State
{
    std::mutex mutex;
    bool envRead = false;
    bool recording = false;
    bool environmentScripting = false;
    bool environmentIgnored = false;
    QString transcriptFile; // TELMORA_MESSAGES
    QQueue<MsgButton> answers;
    QList<MessageRecord> transcript;
};

State &state()
{
    // A function-local static, built on first use with thread-safe initialisation.
    static State s;
    return s;
}

// Reads the environment switches once; called with the mutex held.
void readEnvironment(State &s)
{
    if (s.envRead)
        return;
    s.envRead = true;
    const QString file = qEnvironmentVariable("TELMORA_MESSAGES");
    const QString answers = qEnvironmentVariable("TELMORA_ANSWERS");
    // Neither variable set: nothing changes and no warning is printed.
    if (file.isEmpty() && answers.isEmpty())
        return;
    // Only the exact value "1" enables them; "true" or "yes" leave them ignored.
    if (qEnvironmentVariable("TELMORA_SCRIPTED") != QLatin1String("1")) {
        s.environmentIgnored = true;
        std::fprintf(stderr, "TELMORA_MESSAGES / TELMORA_ANSWERS ignored: TELMORA_SCRIPTED=1 is not set\n");
        return;
    }
    // Scripting is in force with answers alone, but recording starts only when a transcript file
    // is named; queued answers are used only while recording.
    s.environmentScripting = true;
    if (!file.isEmpty()) {
        s.transcriptFile = file;
        s.recording = true;
    }
    // "Yes, no,,Bogus" queues Yes then No: parts are trimmed, empty ones skipped and unknown names
    // dropped.
    for (const QString &name : answers.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const MsgButton b = MessageService::buttonFromName(name.trimmed());
        if (b != mbNone)
            s.answers.enqueue(b);
    }
}

// Writes one compact JSON object per box, with the button set as an array of names; the file is
// opened per call, and if it cannot be opened the line is lost silently.
void appendJsonLine(const QString &fileName, const MessageRecord &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("type"), MessageService::typeName(r.type));
    o.insert(QStringLiteral("caption"), r.caption);
    o.insert(QStringLiteral("text"), r.text);
    o.insert(QStringLiteral("buttons"), QJsonArray::fromStringList(MessageService::buttonNames(r.buttons)));
    o.insert(QStringLiteral("default"), MessageService::buttonName(r.defaultButton));
    o.insert(QStringLiteral("answer"), MessageService::buttonName(r.answer));
    QFile f(fileName);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // One write per line so that lines of several processes never interleave.
        f.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    }
}

QMessageBox::Icon iconFor(MsgType t)
{
    switch (t) {
    case MsgType::Warning:
        return QMessageBox::Warning;
    case MsgType::Error:
        return QMessageBox::Critical;
    case MsgType::Information:
        return QMessageBox::Information;
    case MsgType::Confirmation:
        return QMessageBox::Question;
    case MsgType::Custom:
        break;
    }
    // Custom boxes get no icon.
    return QMessageBox::NoIcon;
}

QString displayText(const QString &text)
{
    QString t = text;
    // "\r\n" is replaced first so it becomes one line break, not two; "a\r\nb\rc" gives "a\nb\nc".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

MsgButton showBox(const QString &caption, const QString &text, MsgType type, MsgButtons buttons,
                  MsgButton defaultButton)
{
    // Parented to the active window, which may be null when none has focus.
    QMessageBox box(iconFor(type), caption, displayText(text), QMessageBox::NoButton, QApplication::activeWindow());
    // Plain text, so markup in a message is shown literally.
    box.setTextFormat(Qt::PlainText);
    QHash<QAbstractButton *, MsgButton> map;
    // Buttons are added in table order whatever order the caller thinks of, so Yes always comes
    // before No.
    for (const ButtonInfo &info : kButtons) {
        if (!(buttons & info.button))
            continue;
        QPushButton *pb = box.addButton(QString::fromUtf8(info.label), info.role);
        pb->setObjectName(QLatin1String("btn") + QLatin1String(info.name));
        map.insert(pb, info.button);
        if (info.button == defaultButton) {
            box.setDefaultButton(pb);
            pb->setFocus();
        }
        // The escape button is set only when the closing answer is among the buttons shown.
        if (info.button == MessageService::closeAnswer(buttons))
            box.setEscapeButton(pb);
    }
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    // A box closed without a mapped button, such as by the title bar, answers like a close.
    if (clicked && map.contains(clicked))
        return map.value(clicked);
    return MessageService::closeAnswer(buttons);
}

} // namespace

// The table is in ascending bit order, so this is the lowest bit: mbNo | mbCancel gives mbNo.
MsgButton MessageService::firstButton(MsgButtons buttons)
{
    for (const ButtonInfo &info : kButtons)
        if (buttons & info.button)
            return info.button;
    return mbNone;
}

// Falls back to mbOK even when OK is not among the buttons: Yes | Retry closes as mbOK.
MsgButton MessageService::closeAnswer(MsgButtons buttons)
{
    if (buttons & mbCancel)
        return mbCancel;
    if (buttons & mbNo)
        return mbNo;
    return mbOK;
}

QString MessageService::buttonName(MsgButton b)
{
    for (const ButtonInfo &info : kButtons)
        if (info.button == b)
            return QLatin1String(info.name);
    // Also "None" for any combined or unknown value.
    return QStringLiteral("None");
}

MsgButton MessageService::buttonFromName(const QString &name)
{
    for (const ButtonInfo &info : kButtons)
        if (name.compare(QLatin1String(info.name), Qt::CaseInsensitive) == 0)
            return info.button;
    return mbNone;
}

QString MessageService::typeName(MsgType t)
{
    switch (t) {
    case MsgType::Warning:
        return QStringLiteral("Warning");
    case MsgType::Error:
        return QStringLiteral("Error");
    case MsgType::Information:
        return QStringLiteral("Information");
    case MsgType::Confirmation:
        return QStringLiteral("Confirmation");
    case MsgType::Custom:
        break;
    }
    return QStringLiteral("Custom");
}

QStringList MessageService::buttonNames(MsgButtons buttons)
{
    QStringList names;
    for (const ButtonInfo &info : kButtons)
        if (buttons & info.button)
            names << QLatin1String(info.name);
    return names;
}

bool MessageService::environmentScripting()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    readEnvironment(s);
    return s.environmentScripting;
}

bool MessageService::environmentScriptingIgnored()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    readEnvironment(s);
    return s.environmentIgnored;
}

MsgButton MessageService::messageDlg(const QString &text, MsgType type, MsgButtons buttons, MsgButton defaultButton,
                                     const QString &caption)
{
    // A set with no known button, such as 0, becomes OK alone.
    if (firstButton(buttons) == mbNone)
        buttons = mbOK;
    // A default outside the set is replaced: Yes | No with mbCancel as default gets mbYes.
    if (defaultButton == mbNone || !(buttons & defaultButton))
        defaultButton = firstButton(buttons);
    QString title = caption;
    if (title.isEmpty())
        title = QCoreApplication::instance() ? QGuiApplication::applicationDisplayName() : QString();

    // The answer starts as the default, so a recorded box with no queued answer answers its
    // default.
    MessageRecord record{type, title, text, buttons, defaultButton, defaultButton};
    State &s = state();
    {
        std::lock_guard lock(s.mutex);
        readEnvironment(s);
        if (s.recording) {
            // A queued answer is returned as it stands, even when it is not one of the box's
            // buttons.
            if (!s.answers.isEmpty())
                record.answer = s.answers.dequeue();
            s.transcript.append(record);
            if (!s.transcriptFile.isEmpty())
                appendJsonLine(s.transcriptFile, record);
            return record.answer;
        }
    }

    // A box can only be shown by a widget application on its own thread;
    // anywhere else the message goes to the error output and the default
    // button answers.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        // Printed as "Error: text" with line breaks normalised; such a message is not added to the
        // transcript.
        std::fprintf(stderr, "%s: %s\n", qPrintable(typeName(type)), qPrintable(displayText(text)));
        return defaultButton;
    }
    return showBox(title, text, type, buttons, defaultButton);
}

void MessageService::showError(const QString &text)
{
    messageDlg(text, MsgType::Error, mbOK);
}

void MessageService::showWarning(const QString &text)
{
    messageDlg(text, MsgType::Warning, mbOK);
}

void MessageService::showInformation(const QString &text)
{
    messageDlg(text, MsgType::Information, mbOK);
}

bool MessageService::askYesNo(const QString &text, bool defaultYes)
{
    // Closing the box answers mbNo, so it reads as false.
    return messageDlg(text, MsgType::Confirmation, mbYes | mbNo, defaultYes ? mbYes : mbNo) == mbYes;
}

void MessageService::setRecording(bool on)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    // The environment is read first so its one-time read cannot later overwrite the switch set
    // here.
    readEnvironment(s);
    s.recording = on;
}

bool MessageService::isRecording()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    readEnvironment(s);
    return s.recording;
}

void MessageService::pushAnswer(MsgButton answer)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    // Reading the environment first puts TELMORA_ANSWERS ahead of answers pushed by code.
    readEnvironment(s);
    s.answers.enqueue(answer);
}

void MessageService::clearAnswers()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    readEnvironment(s);
    s.answers.clear();
}

QList<MessageRecord> MessageService::transcript()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    // Returns a copy taken under the lock.
    return s.transcript;
}

void MessageService::clearTranscript()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    // Only the in-memory list is cleared; lines already written to the transcript file stay.
    s.transcript.clear();
}

} // namespace tlm::ui
