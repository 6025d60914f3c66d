#pragma once
// Data module of the logins: the password change of the logged user and the
// checks of a new login.

#include "platform/db/FbDataSet.h"

#include <QObject>

namespace tlm::core {

class TdmdMain;

class TdmdMDP : public QObject
{
    Q_OBJECT
public:
    explicit TdmdMDP(TdmdMain *main, QObject *parent = nullptr);
    ~TdmdMDP() override;

    db::FbTransaction IBtrnMDP;
    db::FbDataSet IBdtsLogins; // "select * from F_INFIRM"

    // Opens the logins (closing them first when open).
    void Open();
    void Close();

    enum class Result {
        Ok,
        LoginIncorrect,
        CurrentWrong,
        ConfirmMismatch,
        NewBlank
    };
    // The rules of the password change, then the change itself (hashed
    // PASSMOT, applied and committed). ETelmora "Mise à jour du mot de passe
    // non prise en compte" when the update fails (nothing changed).
    Result changePassword(const QString &userName, const QString &current, const QString &newPassword,
                          const QString &confirmation);
    // A row of F_INFIRM has exactly this PASSLOG.
    bool loginExists(const QString &login);

    static QString message(Result r);

private:
    TdmdMain *m_main;
};

} // namespace tlm::core
