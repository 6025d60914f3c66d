#pragma once
// The health staff (F_MIF) with their professions and the logins of the
// nurses (F_INFIRM). A member and their login are written together in one
// transaction; deleting a member removes every login of theirs.

#include "platform/db/FbDataSet.h"
#include "platform/db/FbDatabase.h"
#include "platform/db/FbQuery.h"
#include "people/PersonList_dmd.h"

#include <QObject>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::people {

class TdmdPersMed : public QObject
{
    Q_OBJECT
public:
    explicit TdmdPersMed(core::TdmdMain *main, QObject *parent = nullptr);
    ~TdmdPersMed() override;

    static constexpr int NurseProfession = 5;

    db::FbTransaction IBtrnPersMed; // F_MIF and F_INFIRM together
    db::FbQuery IBqryPro;           // "select * from F_PRO order by PROLI"
    db::FbDataSet IBdtsPersMed;     // F_MIF, calculated PROFESSION

    // ETelmora "Impossible d'accéder aux informations des personnels de santé".
    void open();
    void close();
    int currentId() const;
    bool locate(int mifid);

    struct Entry
    {
        QString nom, prenom, adresse, ville, cp, tel;
        int proid = 0;
    };
    Entry currentEntry() const;
    // The rules of an entry (name, first name and profession filled, every
    // text within its column); nothing when it may be saved.
    std::optional<PersonRefusal> checkEntry(const Entry &e) const;
    // Refused as checkEntry says (ETelmora with its message). Adds a member (MIFID from NewPersonId) with, when login is given, their
    // login and stored password (hash). One transaction; on failure nothing
    // is written and ETelmora "Impossible de créer la personne". Returns MIFID.
    int addMember(const Entry &e, const QString &login = QString(), const QString &passwordHash = QString());
    // ETelmora "Impossible de mettre à jour la personne".
    void modifyCurrent(const Entry &e);
    // The refusals (visits recorded by them, the logged user) and then the
    // deletion of the member and of all their logins. ETelmora with the text.
    void deleteCurrent(int userMifId);
    int visitCount(int mifid);

private:
    void reopenAt(int id);
    core::TdmdMain *m_main;
};

} // namespace tlm::people
