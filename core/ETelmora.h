#pragma once
// The main program's exception: one French message, shown by the window that
// started the operation or by the application-wide handler, after which work
// goes on.

#include <QString>
#include <stdexcept>

namespace tlm {

class ETelmora : public std::runtime_error {
public:
  explicit ETelmora(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }

private:
  QString message_;
};

}  // namespace tlm
