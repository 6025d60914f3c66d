#pragma once
// The data modules of the activity windows: one read-committed transaction
// and one editing dataset per kind, holding the current nurse's activities of
// that kind in date order. Every module of a group of kinds is this class;
// the differences between kinds live in ActKinds.cpp and in writeEntry().
//
// The entry dialog hands its fields over as an ActEntry; create() and
// modify() check them (the dialog shows the refusal and stays open), write
// them into the row of the chosen kind and save.

#include "activities/ActKinds.h"
#include "platform/db/FbDataSet.h"
#include "platform/db/FbDatabase.h"
#include "platform/db/FbQuery.h"

#include <QDate>
#include <QObject>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::activities {

// The fields of the entry dialog.
struct ActEntry
{
    int kind = 0;                               // the chosen kind (the kind radio)
    QString theme;                              // ACTTHE (theme, nature, object)
    int themeId = 0;                            // ACTTHEID (educational action), 0: none
    int projectId = 0;                          // PROJID (educational action), 0: none
    QString observations;                       // ACTOBS
    QDate date;                                 // null: blank, or not a real date
    QString dateTyped;                          // the date field's text as typed ("31/02/26")
    QChar groupType;                            // ACTEDUTY "D" "E" "G" "M", null: none chosen
    QString groupCode;                          // ACTEDUCO
    std::optional<int> pupils;                  // ACTEDUNB
    QChar evaluation;                           // ACTOA "A" "P" "N"
    bool alone = false;                         // ACTEDUS "V" (educational action, arrangement)
    QChar origin;                               // ACTREOR "N" "A" "D" "E"
    std::array<bool, 5> arrangements{};         // ACTDAEG ACTDAMT ACTDAM ACTDAVS ACTDAHSE
    std::array<bool, 4> populations{};          // ACTFOR ACTPERS ACTEE ACTTUT
    std::array<std::optional<int>, 4> counts{}; // ACTEDUNB ACTPERSNB ACTEENB ACTTUTNB
    std::optional<int> days;                    // ACTNBJFR
};

// Why the dialog refuses its fields: the message, the field to focus
// ("theme", "date", "arrangements", "population0".."population3", "label")
// and whether it is shown as a warning rather than an error.
struct ActRefusal
{
    QString message;
    QString field;
    bool warning = false;
};

// Checks the fields of a group's dialog (nothing when they may be saved).
std::optional<ActRefusal> validateEntry(ActGroup group, const ActEntry &entry);

class TdmdActBase : public QObject
{
    Q_OBJECT
public:
    // mifId: the current nurse (0 for the administrator, who sees nothing of
    // anyone and cannot create). Opens the lists; ETelmora with the group's
    // "Impossible d'accéder aux ..." when they cannot be read.
    TdmdActBase(ActGroup group, core::TdmdMain *main, int mifId, QObject *parent = nullptr);
    ~TdmdActBase() override;

    ActGroup group() const { return m_group; }
    const ActGroupSpec &spec() const { return groupSpec(m_group); }
    int mifId() const { return m_mifId; }
    QList<int> kinds() const;
    db::FbDataSet &dataSet(int kind);
    db::FbTransaction &transaction() { return m_tr; }

    // Projects and themes for the educational action's lookups (empty
    // queries for the other groups).
    db::FbQuery IBqryProjet; // "select * from F_PROJ order by PROJLIB"
    db::FbQuery IBqryTheme;  // "select * from F_THEME order by THEMELIB"
    // Label of a project (empty when none).
    QString projectLabel(const QVariant &projId) const;

    // The fields of the current row of a list, as the dialog shows them.
    ActEntry currentEntry(int kind) const;

    // New activity. ETelmora for the administrator and on a failed save
    // (the group's "Impossible de créer ..."); a refusal leaves everything as it was.
    // Returns the new ACTNO, or the refusal.
    std::variant<int, ActRefusal> create(const ActEntry &entry);
    // Changes the current row of the list `kind`; a different entry.kind
    // moves the row to that kind. ETelmora "Impossible de modifier ..." on failure.
    std::optional<ActRefusal> modify(int kind, const ActEntry &entry);
    // The delete question of the current row of a list (empty list: empty).
    QString deleteQuestion(int kind) const;
    // Deletes the current row of a list and saves. ETelmora on failure.
    void remove(int kind);

    // Closes and opens every list again (the admin's lists are empty).
    void reopen();
    // Positions a list on an activity.
    bool locate(int kind, int actNo);
    void closeAll();

private:
    void writeEntry(db::FbDataSet &ds, const ActEntry &entry, bool isNew);
    // Runs the work on the lists and saves it; on failure nothing of it
    // stays, the lists are read again and ETelmora(failure) is raised. Then
    // `after` (reading the lists again, positioning) with the same message on
    // failure.
    void save(const std::function<void()> &work, const std::function<void()> &after, const QString &failure);

    ActGroup m_group;
    core::TdmdMain *m_main;
    int m_mifId;
    db::FbTransaction m_tr;
    std::map<int, std::unique_ptr<db::FbDataSet>> m_sets;
};

// The module of each window: the base bound to its group of kinds.
template <ActGroup Group>
class TdmdActOf : public TdmdActBase
{
public:
    TdmdActOf(core::TdmdMain *main, int mifId, QObject *parent = nullptr) : TdmdActBase(Group, main, mifId, parent) {}
};
using TdmdActAE = TdmdActOf<ActGroup::AE>;
using TdmdActRE = TdmdActOf<ActGroup::RE>;
using TdmdActMPDA = TdmdActOf<ActGroup::MPDA>;
using TdmdActReunion = TdmdActOf<ActGroup::Reunion>;
using TdmdActFormation = TdmdActOf<ActGroup::Formation>;
using TdmdActDivers = TdmdActOf<ActGroup::Divers>;

// Tells open windows that the projects changed (a project window saved).
class ActNotifier : public QObject
{
    Q_OBJECT
public:
    static ActNotifier *instance();
signals:
    void projectsChanged();
};

} // namespace tlm::activities
