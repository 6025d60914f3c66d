#pragma once
// What tells the kinds of activities apart, as data: the texts of each group
// of kinds (captions, failure messages, delete noun, validation messages),
// the kinds a window lists, and the columns of each list.

#include <QList>
#include <QString>

namespace tlm::activities {

// Kinds of activities (TYPACTID).
enum ActKind : int {
    kEducative = 1,
    kResearchAlone = 2,
    kResearchPartner = 3,
    kMeetingInternal = 5,
    kMeetingExternal = 6,
    kTrainingReceived = 7,
    kTrainingGiven = 8,
    kVaccination = 9,
    kMisc = 10,
    kArrangement = 11,
};

// The groups of kinds, one per list window.
enum class ActGroup {
    AE,
    RE,
    MPDA,
    Reunion,
    Formation,
    Divers
};

struct ActColumn
{
    QString field; // F_ACT column, or "PROJLIB" for the project's label
    QString title;
};

struct ActList
{
    int kind;
    QString frameTitle; // empty for a single-list window
    QList<ActColumn> columns;
};

struct ActGroupSpec
{
    ActGroup group;
    QString windowCaption;
    QString objectName;    // "frmActAE"...
    QList<ActList> lists;  // in the window's order; the first is current at creation
    QString createCaption; // "Enregistrer - ..."
    QString changeCaption; // "Modifier - ..."
    QString createFailed, changeFailed, deleteFailed, openFailed;
    QString deleteNoun;   // "l'action éducative '" (empty: a fixed question)
    QString deleteFixed;  // the question when there is no noun
    QString themeMissing; // empty: the window has no theme
    QString dateMissing;
    QStringList kindCaptions; // radio captions of a two-kind window, in list order
};

const ActGroupSpec &groupSpec(ActGroup group);
// The group a kind belongs to.
ActGroup groupOfKind(int kind);
bool isTwoKindGroup(ActGroup group);

// Texts shared by every activity window.
extern const QString kAdminNoActivity; // "L'utilisateur \"admin\" ne peut pas créer d'activité"
extern const QString kAdminNoProject;
extern const QString kNoArrangement; // "Au moins un dispositif doit être coché"
extern const QString kProjectLabelMissing;
extern const QString kProjectInUse;
// Warnings of a count typed for an unticked population, in population order.
extern const QStringList kPopulationUnticked;

} // namespace tlm::activities
