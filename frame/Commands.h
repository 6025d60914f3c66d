#pragma once
// The menu commands of the main program as a typed table: each entry names
// its action, caption, menu and shortcut, and the refusals the frame checks
// before the command's handler runs. The frame builds its menus from
// menuCommands(); a subsystem gives a command its handler by registering the
// entry (see FrameHost.h).

#include "frame/ChildWindow.h"

#include <QFlags>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <optional>

namespace tlm::frame {

enum class Refusal : unsigned {
    None = 0,
    // Disabled while "admin" is logged in.
    Admin = 1u << 0,
    // Error "Veuillez sélectionner un établissement" while no establishment
    // is current.
    NoEtab = 1u << 1,
    // Refused to a user without MIFID: the entry's refusalText in a plain box.
    NoMifId = 1u << 2,
    // Refused while a visit window, or an activity window, is open (any
    // establishment): the entry's refusalText in an error box.
    VisitWindowOpen = 1u << 3,
    ActivityWindowOpen = 1u << 4,
    // Refused while any child window is open (any establishment): the
    // entry's refusalText in a warning box.
    AnyChildOpen = 1u << 5,
    // Disabled while its window (the entry's opens) is open.
    OwnWindowOpen = 1u << 6,
    // Enabled only while the school-year change is due.
    YearChangeDue = 1u << 7,
};
Q_DECLARE_FLAGS(Refusals, Refusal)
Q_DECLARE_OPERATORS_FOR_FLAGS(Refusals)

struct CommandSpec
{
    QString action;        // object name of the action, e.g. "mniCahier2"
    QString caption;       // menu caption, with its & accelerator
    QString menu;          // object name of its menu, e.g. "mnuEtats"
    QKeySequence shortcut; // none for most
    Refusals refusals;
    QString refusalText;         // message of the NoMifId / VisitWindowOpen / AnyChildOpen refusal
    QString activityRefusalText; // message of the ActivityWindowOpen refusal
    // The child window the command opens, when it opens one (Activités).
    std::optional<ChildKind> opens;
    bool separatorBefore = false; // a separator precedes it in its menu
    QString alsoIn;               // another menu that lists the same action
};

// The commands of the menus in their order (Fichier, Edition, Passage,
// Rens. médicaux, Activités, Etats Imprimés, Statistiques, Fenêtre, Aide).
const QList<CommandSpec> &menuCommands();
// The entry of that action name (an empty entry when there is none).
CommandSpec menuCommand(const QString &action);
// The menus: object name and caption, in their order.
const QList<std::pair<QString, QString>> &menus();

// What the refusals are checked against.
struct RefusalState
{
    bool admin = false; // "admin" is logged in
    bool yearChangeDue = false;
    QString currentEtab;
    int userMifId = 0;
    QList<const TChildWindow *> children; // every child window, every establishment
};

// Whether the command may be enabled in the menu (the disabling refusals).
bool commandEnabled(const CommandSpec &spec, const RefusalState &state);
// Checks the refusals shown when the command runs; false when one applies
// (its message has been shown).
bool passRefusals(const CommandSpec &spec, const RefusalState &state);

} // namespace tlm::frame
