#pragma once
// What a child window, a command and a subsystem see of the main program's
// frame: the host operations, the requests given to window factories and
// command handlers, and the registration interface.

#include "frame/ChildWindow.h"
#include "frame/Commands.h"

#include <QChar>
#include <QString>

#include <functional>

class QWidget;

namespace tlm::core {
class TdmdMain;
}

namespace tlm::frame {

class TWorkContext;

// The operations of the frame that windows call.
class TFrameHost
{
public:
    virtual ~TFrameHost() = default;

    // The frame's context and main data module.
    virtual TWorkContext &context() = 0;
    virtual core::TdmdMain &database() = 0;
    // The parent of the modal windows (print windows, dialogs).
    virtual QWidget *dialogParent() = 0;

    // Which of the four edit commands (A, M, S, I) are enabled: 0..8.
    virtual void SetToolbarState(int state) = 0;
    // The person of the active list or visit window.
    virtual void setCurrentPerson(int id, QChar kind) = 0;
    // Current establishment: the frame's establishment query stands on it.
    virtual void SetCurrentEtab(const QString &uaarne) = 0;
    // The active child window of the frame (null when none).
    virtual TChildWindow *activeChild() const = 0;

    // Windows opened for the current person of the current establishment.
    virtual void OpenVisitWindow(QChar mode, int visitNumber) = 0;
    virtual void OpenVisitHistory() = 0;
    virtual void OpenPreviousYears() = 0;
    virtual void OpenMedicalRecord(QChar page) = 0;
    // The health staff list (one for the program) brought forward, or opened;
    // null when it could not be opened (the frame has said why).
    virtual TChildWindow *OpenHealthStaffList() = 0;
    // The pupils ('E') or staff ('P') list of the current establishment
    // brought forward, or opened; throws ETelmora when it cannot be opened.
    virtual void OpenPersonList(QChar kind) = 0;
    // The windows of the current establishment refresh / place themselves.
    virtual void RefreshListWindows() = 0;
    virtual void LocatePerson(int id) = 0;
    // The establishment and user drop-down menus are built again.
    virtual void BuildEtabMenu() = 0;
    virtual void BuildUserMenu() = 0;
    // The help topic (0: the main topic).
    virtual void showHelp(int topic) = 0;
    // The school year is read again from the database (after the school-year
    // change): the context's SchoolYear, the status bar and whether the change
    // command is enabled. ETelmora when it cannot be read.
    virtual void CheckSchoolYear() = 0;
};

// What a window factory is given.
struct ChildRequest
{
    ChildKind kind = ChildKind::Other;
    int tag = 0;           // establishment (UAAID) of the window
    QString etab;          // its UAARNE
    int personId = 0;      // CurrentPersonId
    QChar personKind;      // CurrentPersonKind
    QChar mode;            // visit window: 'N', 'C', 'M', 'A'
    int visitNumber = 0;   // visit window
    bool readOnly = false; // visit window
    QChar page;            // medical information: 'I', 'P', 'V'
    TFrameHost *host = nullptr;
    TWorkContext *context = nullptr;
    core::TdmdMain *dmd = nullptr;
};
// Makes the window (not yet shown); null or an exception: it could not be made.
// A factory that first asks something in a modal dialog (the school year of
// the previous-years window) throws ChildCancelled when the user cancels it:
// no window, no message.
struct ChildCancelled
{};
using ChildFactory = std::function<TChildWindow *(const ChildRequest &)>;

// What a command handler is given.
struct CommandRequest
{
    TFrameHost &host;
    TWorkContext &context;
    core::TdmdMain &dmd;
    QWidget *parent; // parent of the modal window the command opens
};
using CommandHandler = std::function<void(const CommandRequest &)>;

// What a subsystem registers with the frame.
class TFrameRegistry
{
public:
    virtual ~TFrameRegistry() = default;
    // The factory of a kind of child window.
    virtual void addFactory(ChildKind kind, ChildFactory factory) = 0;
    // The handler of a command. An entry of menuCommands() (same action
    // name) takes the place of the placeholder in its menu; another entry is
    // added at the end of its menu. The frame checks the entry's refusals
    // before calling the handler.
    virtual void addCommand(const CommandSpec &spec, CommandHandler handler) = 0;
    // The same for the menu entry of that action name.
    void addCommand(const QString &action, CommandHandler handler)
    {
        addCommand(menuCommand(action), std::move(handler));
    }
};

} // namespace tlm::frame
