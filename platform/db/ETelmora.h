#pragma once
// The programs' exception: one French message, shown by the window that
// started the operation or by the application-wide handler, after which work
// goes on. It keeps the database failure that caused it (SQLCODE, GDS code,
// server text) for the program log; the nurse sees the message only.

#include <QString>

#include <exception>
#include <stdexcept>

namespace tlm {

class ETelmora : public std::runtime_error
{
public:
    explicit ETelmora(const QString &message);
    // The message, with the cause taken from `cause` (a database failure or
    // another ETelmora; anything else gives its text only).
    ETelmora(const QString &message, std::exception_ptr cause);
    // The message with the exception in flight as its cause (inside a catch).
    static ETelmora fromCurrent(const QString &message) { return ETelmora(message, std::current_exception()); }

    QString message() const { return m_message; }
    bool hasCause() const { return m_hasCause; }
    int sqlCode() const { return m_sqlCode; }
    long gdsCode() const { return m_gdsCode; }
    QString serverText() const { return m_serverText; }
    bool isLockConflict() const { return m_lockConflict; }
    // The cause in one line, for the log: "SQLCODE -913, GDS 335544336: ...".
    QString causeText() const;

private:
    QString m_message;
    bool m_hasCause = false;
    int m_sqlCode = 0;
    long m_gdsCode = 0;
    QString m_serverText;
    bool m_lockConflict = false;
};

} // namespace tlm
