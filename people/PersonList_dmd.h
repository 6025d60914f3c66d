#pragma once
// What the pupils and the staff lists share: one establishment's people in an
// editable dataset with cached updates, its count, the sorts (on columns of
// the people table or on indicators kept in a work table so that the list
// can be ordered on them), the search by typed text, and the indicators
// themselves, computed for the whole establishment by a few grouped queries.
// The two lists differ only by their configuration (PersonListConfig).

#include "platform/db/FbDataSet.h"
#include "platform/db/FbDatabase.h"
#include "platform/db/FbQuery.h"
#include "platform/db/FbStatement.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::people {

// Why an entry cannot be saved: the French message and the entry field to
// focus ("nom", "naissance", "adresse", ...).
struct PersonRefusal
{
    QString message;
    QString field;
};

// A text of an entry and the column that stores it.
struct EntryText
{
    QString field;  // the entry field to focus
    QString label;  // as the dialog names it ("Adresse")
    QString column; // "AIADCO"
    QString text;
};
// The first text longer than its column (as the dataset reads it) refused
// with the limit: "Le champ \"Adresse\" ne peut pas dépasser 29 caractères".
// Nothing is ever cut without the user seeing it.
std::optional<PersonRefusal> checkWidths(const db::FbQuery &set, const QList<EntryText> &texts);

// One sort of a list: by columns of the people table, or by an indicator of
// the work table (joined).
struct PersonSort
{
    bool onWorkTable = false;
    QString order;       // qualified order part ("E.ELENOM,E.ELEPRE")
    QString searchField; // column searched by the typed text ("E.ELENOM")
    QString caption;     // "Liste triée par nom"
    QString failure;     // "Echec du tri par nom"
};

// Indicators of one person (pupils use them all, staff the three counts).
struct PersonIndicators
{
    QString fichinf, fichpat, vaccin, arevoir;
    int histo = 0, accident = 0, annprec = 0;
};

struct PersonListConfig
{
    QString table, alias, idField; // "F_ELE", "E", "ELEID"
    QChar category;                // 'E' pupils, 'P' staff
    QString workTable;             // "T_ELE"
    QStringList workTableDdl;      // create table + its indexes
    QString workInsert;            // insert into the work table
    QVector<PersonSort> sorts;
    QString nameField, firstNameField; // unqualified ("ELENOM", "ELEPRE")
    // The search box: its length, and a shorter one when sorted on this
    // column (the division codes); first names upper-cased or kept as typed.
    int searchLength = 25;
    QString shortSearchField;
    int shortSearchLength = 0;
    bool upperFirstNames = false;
    // French failures
    QString openFailure, fillFailure, emptyFailure, displayFailure, leftFailure;
    QString searchFailure = QStringLiteral("Echec lors la recherche");
    QString sortFailure = QStringLiteral("Echec du tri");
};

class TdmdPersonList : public QObject
{
    Q_OBJECT
public:
    TdmdPersonList(core::TdmdMain *main, const QString &etab, PersonListConfig config, QObject *parent = nullptr);
    ~TdmdPersonList() override;

    db::FbTransaction IBtrnList;
    db::FbDataSet IBdtsList; // the list (editable, cached updates)
    db::FbQuery IBqryCount;

    const PersonListConfig &config() const { return m_cfg; }
    QString etab() const { return m_etab; }
    core::TdmdMain *mainModule() const { return m_main; }

    // Prepares the work table, opens the list and the count. ETelmora
    // (openFailure) on failure.
    void open();
    void close();
    int count() const { return m_count; }
    int currentId() const;

    // Current sort; setSort rebuilds the list (filling the work table first
    // for an indicator sort) and keeps the current person. ETelmora with the
    // sort's failure text.
    int sort() const { return m_sort; }
    void setSort(int sort);
    QString sortCaption() const { return m_cfg.sorts.value(m_sort).caption; }

    // People who left (PRESENT "N") shown or not.
    bool showLeft() const { return m_showLeft; }
    void setShowLeft(bool on);

    // What the search box holds for a typed text under the current sort:
    // upper case (except first names where they are kept as typed), cut to
    // searchBoxLength().
    QString searchBoxText(const QString &typed) const;
    int searchBoxLength() const;
    // The current person's value of the searched column, as the box shows it
    // after a sort.
    QString currentSearchValue() const;

    // The first person whose searched column of the current sort starts with
    // text (as the search box holds it) becomes current; its id (0: none).
    // ETelmora searchFailure.
    int search(const QString &text);
    // Makes that person current; false when not in the list.
    bool locatePerson(int id);
    // Reloads the list keeping the current person (work table redone when an
    // indicator sort is active).
    void refresh();

    // The work table of this establishment. Emptying and filling write in the
    // list's transaction without committing: the rows are the list's own
    // (it reads them in that transaction) and are made lasting by its next
    // commit; a work table is not worth a synchronous write of each of its
    // pages at every sort.
    void emptyWorkTable();
    int workTableRows();
    // Fills the work table from the indicators of the listed people. The
    // caption is the progress window's title ("Préparation du tri ...").
    void fillWorkTable(const QString &caption);
    QString lastFillCaption() const { return m_lastFillCaption; }
    // Shows a progress window while filling (off in data-module tests).
    bool showProgress = true;

    // Indicators of a person, as computed for the whole establishment.
    PersonIndicators indicators(int id) const { return m_ind.value(id); }
    // Recomputes every indicator of the establishment (a few grouped queries).
    void computeIndicators();

    // The accidents of a person (PNUM, ACCNAT, ACCDATE, ACCHEURE, PERSNUM,
    // NATURE). ETelmora "Problème lors de l'ouverture de la fiche accident".
    db::FbQuery IBqryAccident;
    void openAccidents(int id);

    // Cancels the insert or edit under way and goes back to the person shown before.
    void cancelEntry();

protected:
    // Pupils add their own indicators; the counts are common.
    virtual void computeOwnIndicators(QHash<int, PersonIndicators> &) {}
    virtual void bindWorkRow(db::FbStatement &st, int id, const PersonIndicators &ind) = 0;
    virtual void fillCalculated(db::FbRecord &rec, const PersonIndicators &ind) = 0;
    // The grouped query text "select <id>, COUNT(*) from ..." (constants only).
    QString membersJoin(const QString &alias, const QString &column) const;
    void runGrouped(const QString &sql, const std::function<void(db::FbStatement &)> &row);

    QString condition() const;
    QString selectText(int sort) const;
    void reopenAt(int id);
    // Counts the people the list shows (condition() of the establishment).
    void recount();
    // reopenAt after a rollback of the list's transaction, the work table
    // filled again when an indicator sort is active and its rows are gone.
    void reopenAfterRollback(int id);
    void prepareWorkTable();
    // Runs the work on the list and saves it (cached changes applied, commit
    // keeping the list open). On failure nothing of it stays (cancel, cached
    // changes dropped, rollback), the list is read again on reopenId and
    // ETelmora(failure) is raised with the cause.
    void saveRows(const std::function<void()> &work, int reopenId, const QString &failure);
    // Drops an entry refused before anything was written: pending changes
    // cancelled, the transaction rolled back, the list read again at reopenId.
    void abandonChanges(int reopenId);
    // Deletes the current row; on failure everything is undone and ETelmora
    // carries the given message.
    void deleteCurrentRow(const QString &failure);

    // The hand entry of a person: a new row with its defaults (inserting) or
    // the current person in edition, the person shown before kept to go back to.
    void beginEntry(bool inserting);
    // Ends the entry under way. Refused: nothing written, the list back on
    // the person shown before, ETelmora with the refusal's message. Else
    // `write` fills the row, saved as saveRows does (failure: everything rolled
    // back, ETelmora(failure)); then the list is read again on the person and
    // the work table emptied.
    void saveEntryRows(const std::optional<PersonRefusal> &refusal, const std::function<void()> &write,
                       const QString &failure);

    // The sorts on the counts of the work table (accidents, visits, visits of
    // the previous years), each by name after the count.
    static QVector<PersonSort> countSorts(const QString &byName, const QString &nameField);
    // The counts of a person in a work table row, and in the calculated
    // fields of the list.
    static void bindCounts(db::FbStatement &st, const PersonIndicators &ind);
    static void fillCounts(db::FbRecord &rec, const PersonIndicators &ind);

    int m_previousId = 0;
    bool m_inserting = false;

    core::TdmdMain *m_main;
    QString m_etab;
    PersonListConfig m_cfg;
    int m_sort = 0;
    bool m_showLeft = false;
    int m_count = 0;
    QHash<int, PersonIndicators> m_ind;
    QString m_lastFillCaption;
};

} // namespace tlm::people
