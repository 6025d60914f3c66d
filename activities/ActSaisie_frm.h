#pragma once
// The entry dialog of an activity: its fields depend on the group of kinds
// (see ActKinds.h); "OK" checks them and stays open on a refusal.

#include "activities/ActBase_dmd.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace tlm::ui {
class MaskedDateEdit;
}

namespace tlm::activities {

class TfrmActSaisie : public QDialog
{
    Q_OBJECT
public:
    // projects/themes: the lookups of the educational action (may be null).
    TfrmActSaisie(TdmdActBase *dmd, bool isNew, const ActEntry &entry, QWidget *parent = nullptr);

    ActEntry entry() const;
    void accept() override;

    // Fields (object names as in the windows).
    QButtonGroup *kindGroup = nullptr;
    QLineEdit *edtTheme = nullptr, *edtObs = nullptr, *edtCode = nullptr;
    QComboBox *cbxProjet = nullptr, *cbxTheme = nullptr, *cbxType = nullptr;
    ui::MaskedDateEdit *medDate = nullptr;
    QLineEdit *edtNombre = nullptr, *edtJours = nullptr;
    QButtonGroup *evalGroup = nullptr, *origineGroup = nullptr, *aloneGroup = nullptr;
    QCheckBox *chkSeul = nullptr;
    QList<QCheckBox *> chkDispositifs;
    QList<QCheckBox *> chkPopulations;
    QList<QLineEdit *> edtCounts;
    QGroupBox *gbxPopulation = nullptr, *gbxJours = nullptr;

private:
    void showKind(int kind);
    QWidget *fieldNamed(const QString &name) const;
    TdmdActBase *m_dmd;
    ActGroup m_group;
};

} // namespace tlm::activities
