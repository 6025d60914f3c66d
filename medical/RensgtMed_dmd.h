#pragma once
// A pupil's standing medical information: the infirmary sheet (F_ELFI), the
// pathology sheet (F_PATH) and the vaccinations (F_VACCEL), each written in
// its own transaction. The module holds the rules (dates, the emergency
// protocol / care plan exclusion, duplicate vaccinations) so that the window
// only shows what it refuses.

#include "platform/db/FbDatabase.h"
#include "platform/db/FbQuery.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::medical {

// The vaccines that have an up-to-date statement (nature AJ, no date).
inline const QList<int> kUpToDateVaccines = {1, 10, 19};

// One nature of vaccination act: its entry label and stored code.
struct VaccNature
{
    QString label, code;
};
// The eleven natures in the order of the entry list.
const QList<VaccNature> &vaccNatures();

class TdmdRensgtMed : public QObject
{
    Q_OBJECT
public:
    TdmdRensgtMed(core::TdmdMain *main, int eleid, QObject *parent = nullptr);
    ~TdmdRensgtMed() override;

    db::FbTransaction IBtrnElfi, IBtrnPath, IBtrnVacc;
    db::FbQuery IBqryEleve;   // the pupil
    db::FbQuery IBqryQualite; // F_TABNI family RE
    db::FbQuery IBqryVacc;    // selectable vaccines
    db::FbQuery IBqryVaccins; // the acts of the pupil (no AJ rows)

    // Reads the pupil and the nomenclatures. ETelmora "Impossible
    // d'initialiser les renseignements médicaux".
    void open();
    // Rolls the three transactions back and closes the queries.
    void close();

    int eleid() const { return m_eleid; }
    QString pupilName() const; // "DURAND Léa"
    QString division() const;
    QDate birthDate() const;

    // ---------------------------------------------------------- infirmary sheet
    struct Elfi
    {
        bool exists = false;
        // ELFIFM, ELFIPU, ELFIPAI, ELFIACCO, ELFIHAND, ELFICMU, ELFIAS
        QHash<QString, bool> flags;
        QString cmun, cmum, qualid, obs;
        QDate cmud, cmuf, das;
        int mifid = 0; // 0: no family doctor
        QString doctorName, doctorProfession;
        QString aiu; // carried, not shown
        QDate daiu;
        bool flag(const QString &column) const { return flags.value(column); }
    };
    static const QStringList &elfiFlags();
    // The sheet as stored, or a new one with every flag "N".
    Elfi loadElfi();
    // Ticking "Protocole d'Urgence" (ELFIPU) or "P.A.I." (ELFIPAI) while the
    // other one is ticked: the refusal.
    static std::optional<QString> exclusionRefusal(const QString &column, const Elfi &sheet);
    // The date rules of a save (today from the suite's clock).
    static std::optional<QString> checkElfi(const Elfi &sheet);
    // Rules, then insert or update and commit. ETelmora with the rule's text,
    // or "Impossible de mettre à jour la fiche infirmerie" (nothing written).
    void saveElfi(const Elfi &sheet);
    // ETelmora "Impossible de supprimer la fiche infirmerie".
    void deleteElfi();

    // ---------------------------------------------------------- pathology sheet
    struct Path
    {
        bool exists = false;
        QHash<QString, bool> flags; // every flag column, hidden ones included
        QString medi, amal, alle, ic, obse;
        QDate dmaj;
        bool flag(const QString &column) const { return flags.value(column); }
    };
    // The flags shown, with their labels, in the order of the sheet.
    static const QList<std::pair<QString, QString>> &pathologyBoxes();
    Path loadPath();
    // Writes the sheet with PATHDMAJ today. ETelmora "Impossible de mettre à
    // jour la fiche pathologie". Returns the date written.
    QDate savePath(const Path &sheet);
    // ETelmora "Impossible de supprimer la fiche pathologie".
    void deletePath();

    // ---------------------------------------------------------- vaccinations
    struct Act
    {
        int vaccid = 0;
        QString nature; // code
        QDate date;
        bool outside = false;
    };
    // VACCID of the pupil's up-to-date rows. ETelmora "Impossible d'afficher
    // les vaccins à jour".
    QSet<int> loadUpToDate();
    // Inserts the AJ rows of the ticked vaccines that are missing and deletes
    // those of the unticked ones; true when something changed. ETelmora
    // "Impossible de mettre à jour la fiche vaccin".
    bool saveUpToDate(const QSet<int> &ticked);
    // The acts, by vaccine label then date (byDate: by date then label).
    void openActs(bool byDate);
    bool byDate() const { return m_byDate; }
    Act currentAct() const;
    // Whether the pupil has vaccinations (acts or up-to-date rows).
    bool hasVaccinations();

    // Why an act cannot be saved; duplicate tells that the entry is reset.
    struct ActRefusal
    {
        QString message;
        bool duplicate = false;
    };
    std::optional<ActRefusal> checkAct(const Act &act);
    // Checks, then inserts the act (or, with original, changes that act).
    // The refusal comes back; a failed write raises ETelmora "Impossible
    // d'enregistrer le vaccin" with nothing written.
    std::optional<ActRefusal> saveAct(const Act &act, const std::optional<Act> &original = std::nullopt);
    // ETelmora "Impossible de supprimer le vaccin".
    void deleteAct(const Act &act);

private:
    void readDoctor(Elfi &sheet);
    core::TdmdMain *m_main;
    db::FbDatabase *m_db;
    int m_eleid;
    bool m_byDate = false;
};

} // namespace tlm::medical
