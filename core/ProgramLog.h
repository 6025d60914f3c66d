#pragma once
// The program log: a text file in the user's state folder
// ($XDG_STATE_HOME/telmora, else ~/.local/state/telmora), readable by its
// owner only, rotated when it grows (three older files kept). It records the
// errors shown with their cause, the start and the end of the program, the
// container opened and secured. Never a password nor a field value of a
// pupil, a visit or a person: server texts are stripped of the values they
// quote.

#include <QString>

#include <exception>

namespace tlm::core {

class ProgramLog
{
public:
    // The log of the program named `program` (e.g. "telmora"); an empty
    // folder: the user's state folder.
    static void open(const QString &program, const QString &folder = QString());
    static void close();
    static bool isOpen();
    static QString path();
    // One timestamped line.
    static void write(const QString &line);
    // A server's text without the values it quotes (key values, converted
    // strings), on one line.
    static QString withoutValues(const QString &serverText);
};

// Shows the failure's message in an error box (ETelmora: its French text;
// another failure: its text) and writes it to the log with its cause.
void showFailure(const std::exception &failure);
void showFailure(std::exception_ptr failure);

} // namespace tlm::core
