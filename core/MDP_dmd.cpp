/*
 * Changes the logged user's password in F_INFIRM through a dataset on the main database, which has
 * its own transaction. changePassword opens the logins on demand, finds the row by PASSLOG,
 * applies the rules in turn and writes the hash through saveOrRollBack. loginExists scans F_INFIRM
 * with a plain statement on the same transaction.
 */
#include "core/MDP_dmd.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "core/PasswordCodec.h"
#include "platform/db/SaveOrRollBack.h"

namespace tlm::core {

TdmdMDP::TdmdMDP(TdmdMain *main, QObject *parent) : QObject(parent), m_main(main)
{
    setObjectName(QStringLiteral("dmdMDP"));
    IBtrnMDP.setDatabase(&main->IBTelmora);
    IBdtsLogins.setDatabase(&main->IBTelmora);
    IBdtsLogins.setTransaction(&IBtrnMDP);
    IBdtsLogins.setSelectSql(QStringLiteral("select * from F_INFIRM"));
    // The update keys on OLD_PASSLOG, the login as it was read.
    IBdtsLogins.setModifySql(QStringLiteral("update F_INFIRM set PASSMOT=:PASSMOT where PASSLOG=:OLD_PASSLOG"));
    IBdtsLogins.setRefreshSql(QStringLiteral("select MIFID, PASSLOG, PASSMOT from F_INFIRM where PASSLOG=:PASSLOG"));
}

TdmdMDP::~TdmdMDP()
{
    Close();
    // Whatever the transaction still holds uncommitted is rolled back.
    if (IBtrnMDP.inTransaction())
        IBtrnMDP.rollback();
}

void TdmdMDP::Open()
{
    if (IBdtsLogins.isOpen())
        IBdtsLogins.close();
    IBdtsLogins.open();
}

void TdmdMDP::Close()
{
    if (IBdtsLogins.isOpen())
        IBdtsLogins.close();
}

QString TdmdMDP::message(Result r)
{
    switch (r) {
    case Result::LoginIncorrect:
        return QStringLiteral("Login incorrect");
    case Result::CurrentWrong:
        return QStringLiteral("Mot de passe actuel incorrect");
    case Result::ConfirmMismatch:
        return QStringLiteral("Erreur lors de la confirmation du mot de passe");
    case Result::NewBlank:
        return QStringLiteral("Vous devez entrer un nouveau mot de passe");
    case Result::Ok:
        break;
    }
    // Ok has no message, so the result is empty.
    return QString();
}

TdmdMDP::Result TdmdMDP::changePassword(const QString &userName, const QString &current, const QString &newPassword,
                                        const QString &confirmation)
{
    if (!IBdtsLogins.isOpen())
        Open();
    if (!IBdtsLogins.locate(QStringLiteral("PASSLOG"), userName))
        return Result::LoginIncorrect;
    // The typed password loses its trailing spaces before it is checked against the stored
    // PASSMOT; the new one is trimmed the same way before hashing.
    if (!PasswordCodec::verify(TrimRight(current), IBdtsLogins.value(QStringLiteral("PASSMOT")).toString()))
        return Result::CurrentWrong;
    // The checks come in this order, so a mismatch is reported even when the new password is
    // blank, and a blank password with a blank confirmation gives NewBlank.
    if (newPassword != confirmation)
        return Result::ConfirmMismatch;
    if (IsBlank(newPassword))
        return Result::NewBlank;
    // The edit and the new value run inside saveOrRollBack. The second lambda closes the logins,
    // and a failure raises the given message.
    db::saveOrRollBack(
        IBtrnMDP, {&IBdtsLogins},
        [&] {
            IBdtsLogins.edit();
            IBdtsLogins.setValue(QStringLiteral("PASSMOT"), PasswordCodec::hash(TrimRight(newPassword)));
        },
        [this] { Close(); }, QStringLiteral("Mise à jour du mot de passe non prise en compte"));
    return Result::Ok;
}

bool TdmdMDP::loginExists(const QString &login)
{
    db::FbStatement st(&m_main->IBTelmora, &IBtrnMDP);
    st.setSql(QStringLiteral("select PASSLOG from F_INFIRM"));
    st.execute();
    bool found = false;
    // Every row is read, and trailing spaces are ignored on both sides, so "abc  " matches "abc".
    while (st.next())
        if (TrimRight(st.value(0).toString()) == TrimRight(login))
            found = true;
    return found;
}

} // namespace tlm::core
