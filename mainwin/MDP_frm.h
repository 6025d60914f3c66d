#pragma once
// "Changement du mot de passe": the logged user changes their own password.

#include "core/MDP_dmd.h"

#include <QDialog>

class QLineEdit;

namespace tlm::mainwin {

using core::TdmdMDP;

class TfrmMDP : public QDialog
{
    Q_OBJECT
public:
    TfrmMDP(TdmdMDP *dmd, const QString &userName, QWidget *parent = nullptr);
    ~TfrmMDP() override;

    QLineEdit *edtActuel = nullptr;
    QLineEdit *edtNouveau = nullptr;
    QLineEdit *edtConfirmation = nullptr;

private:
    void onOk();
    TdmdMDP *m_dmd;
    QString m_userName;
};

} // namespace tlm::mainwin
