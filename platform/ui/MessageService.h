#pragma once
// Modal message boxes of the suite, with a transcript and scripted answers.
//
// Every box a user sees goes through MessageService. Tests (and a program run
// from outside with TELMORA_MESSAGES / TELMORA_ANSWERS) switch recording on:
// boxes are then recorded and never shown, and each is answered by the next
// scripted answer or, with none queued, by its default button.

#include <QList>
#include <QString>

namespace tlm::ui {

enum class MsgType {
    Warning,
    Error,
    Information,
    Confirmation,
    Custom
};

enum MsgButton : int {
    mbNone = 0,
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbAll = 0x80,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400
};
using MsgButtons = int; // OR of MsgButton

struct MessageRecord
{
    MsgType type;
    QString caption;
    QString text; // exactly as given (a "\r" stays a "\r")
    MsgButtons buttons;
    MsgButton defaultButton; // the button that had the focus (never mbNone)
    MsgButton answer;
};

class MessageService
{
public:
    // Shows a modal box with French buttons ("&Oui", "&Non", "OK", "Annuler",
    // "&Abandonner", "&Réessayer", "&Ignorer", "&Tous", "Non à tout",
    // "Oui à tout", "Aide"); the default button is chosen per call (mbNone: the
    // first button in the order of MsgButton); "\r" in text is a line break.
    // Returns the button pressed; closing the box answers mbCancel if present,
    // else mbNo if present, else mbOK. An empty caption means the application's
    // display name.
    static MsgButton messageDlg(const QString &text, MsgType type, MsgButtons buttons, MsgButton defaultButton = mbNone,
                                const QString &caption = {});
    static void showError(const QString &text);       // Error + OK
    static void showWarning(const QString &text);     // Warning + OK
    static void showInformation(const QString &text); // Information + OK
    // Confirmation with Yes/No; "No" has the focus unless defaultYes.
    static bool askYesNo(const QString &text, bool defaultYes = false);

    // Transcript and scripted answers.
    static void setRecording(bool on); // on: boxes are recorded and never shown
    static bool isRecording();
    static void pushAnswer(MsgButton answer); // FIFO; none queued: the default button answers
    static void clearAnswers();
    static QList<MessageRecord> transcript();
    static void clearTranscript();

    // The switches of a run from outside: TELMORA_MESSAGES=<file> (boxes
    // recorded there and never shown) and TELMORA_ANSWERS=Yes,No,... (their
    // answers) take effect only together with TELMORA_SCRIPTED=1, so that a
    // variable left in a nurse's environment never answers her questions.
    static bool environmentScripting();        // the switches are in force
    static bool environmentScriptingIgnored(); // set without TELMORA_SCRIPTED=1: ignored

    // Names used by TELMORA_ANSWERS and the JSON transcript: "Yes", "No", "OK",
    // "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help"
    // ("None" for mbNone); types "Warning", "Error", "Information",
    // "Confirmation", "Custom".
    static QString buttonName(MsgButton b);
    static MsgButton buttonFromName(const QString &name); // case-insensitive; mbNone if unknown
    static QString typeName(MsgType t);
    static QStringList buttonNames(MsgButtons buttons);
    static MsgButton firstButton(MsgButtons buttons); // lowest bit set, mbNone when empty
    static MsgButton closeAnswer(MsgButtons buttons); // what closing the box answers
};

} // namespace tlm::ui
