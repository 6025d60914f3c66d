#pragma once
// The division choice of the print windows: "Toutes les divisions", "Par
// division" with the establishment's divisions and, in the notices window,
// "Filtre sur les divisions" with its text field.

#include "reports/PrintLists.h"

#include <QGroupBox>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace tlm::reports {

class TDivisionChooser : public QGroupBox
{
    Q_OBJECT
public:
    TDivisionChooser(const QString &caption, bool withFilter, QWidget *parent = nullptr);

    void setDivisions(const QStringList &codes);
    DivisionChoice choice() const;

    QRadioButton *rbToutes = nullptr;
    QRadioButton *rbParDivision = nullptr;
    QRadioButton *rbFiltre = nullptr; // null without the filter
    QComboBox *cbxDivision = nullptr;
    QLineEdit *edtFiltre = nullptr; // null without the filter

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tlm::reports
