#pragma once
// The main program's application object, with its application-wide
// exception handler: ETelmora is shown and work goes on; any other exception
// is shown, then the database is closed, the container secured again, the
// keyboard repeat speed restored and the program ends.

#include <QApplication>

#include <functional>

namespace tlm::mainwin {

class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // What the handler does with an exception in flight (tests call it).
    static void handleException(std::exception_ptr error);

    // What ends the program after an unexpected exception or a termination
    // signal: the main window's fatal exit while there is one (it secures the
    // container first), else the event loop's exit.
    static void setFatalExit(std::function<void(int)> exit);
    static void fatalExit(int code);
};

} // namespace tlm::mainwin
