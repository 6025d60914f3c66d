#pragma once
// The projects (F_PROJ), shared by every nurse: label and observations.

#include "platform/db/FbDataSet.h"
#include "platform/db/FbDatabase.h"
#include "platform/db/FbQuery.h"

#include <QObject>

#include <optional>

namespace tlm::core {
class TdmdMain;
}

#include <functional>

namespace tlm::activities {

class TdmdActProjet : public QObject
{
    Q_OBJECT
public:
    // Opens the projects in label order; ETelmora "Impossible d'accéder aux
    // projets" when they cannot be read.
    TdmdActProjet(core::TdmdMain *main, int mifId, QObject *parent = nullptr);
    ~TdmdActProjet() override;

    db::FbDataSet IBqryProjet; // "select * from F_PROJ order by PROJLIB"
    db::FbQuery IBqryAct;      // "select * from F_ACT where PROJID=:PROJID"
    db::FbTransaction &transaction() { return m_tr; }
    int mifId() const { return m_mifId; }

    // The message refusing a label (nothing when it may be saved).
    static std::optional<QString> validateLabel(const QString &label);
    // New project: ETelmora for the administrator or on failure; returns the
    // new PROJID, or 0 with *refusal set when the label is missing.
    int create(const QString &label, const QString &observations, QString *refusal = nullptr);
    // Changes the current project; false with *refusal set when refused.
    bool modify(const QString &label, const QString &observations, QString *refusal = nullptr);
    // The delete question of the current project (empty list: empty).
    QString deleteQuestion() const;
    // Deletes the current project when no activity of any nurse refers to
    // it; otherwise ETelmora "Suppression impossible - ...".
    void remove();
    void reopen();
    void closeAll();

private:
    // As the activity lists: the work saved or nothing of it, then `after`.
    void save(const std::function<void()> &work, const std::function<void()> &after, const QString &failure);
    [[noreturn]] void failWith(const QString &message);

    core::TdmdMain *m_main;
    int m_mifId;
    db::FbTransaction m_tr;
};

} // namespace tlm::activities
