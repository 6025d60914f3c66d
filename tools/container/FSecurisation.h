#pragma once
// The window of TLM_Rest and TLM_Opt: lets the administrator in, opens the
// secured container, starts the backup tool on its task and stays until the
// button (or any close) puts the databases back into the container.

#include "tools/container/UConteneur.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tlm::container {

class TFormSecurisation : public QWidget
{
    Q_OBJECT
public:
    explicit TFormSecurisation(TTache task, QWidget *parent = nullptr);

    // The start: data folder, administrator check, backup tool. False when
    // the program ends there (cancelled, refused, or an error shown).
    bool start();
    // The button, a close of the window or a termination signal: secures the
    // databases and ends the program. False when refused because a program
    // still uses them (a box says so, the window stays).
    bool resecureAndEnd();
    bool ended() const { return m_ended; }

    TSessionAdmin &session() { return m_session; }
    // How the program ends (QCoreApplication::exit by default).
    std::function<void(int)> terminate;

    QLabel *lblTitre = nullptr;
    QPushButton *bbtResecuriser = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool adminCheck();
    TSessionAdmin m_session;
    bool m_ended = false;
};

// The whole program: TLM_Rest (Rst) or TLM_Opt (Opt). Needs a QApplication.
int runSecurisation(TTache task);

} // namespace tlm::container
