#pragma once
// The main program's application object, with its application-wide
// exception handler: ETelmora is shown and work goes on; any other exception
// is shown, then the database is closed, the container secured again, the
// keyboard repeat speed restored and the program ends.

#include <QApplication>

namespace tlm::core {

class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // What the handler does with an exception in flight (tests call it).
    static void handleException(std::exception_ptr error);
};

} // namespace tlm::core
