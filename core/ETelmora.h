#pragma once
// The main program's exception: one French message, shown to the user by the
// window that started the operation or by the application-wide handler.

#include <QString>

#include <stdexcept>

class ETelmora : public std::runtime_error
{
public:
    explicit ETelmora(const QString &msg) : std::runtime_error(msg.toStdString()), m_message(msg) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

namespace tlm {
using ::ETelmora;
}
