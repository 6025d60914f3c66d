// The optimisation window: an application's databases backed up and at
// once restored, which rebuilds their files.
#pragma once

#include "tools/backup/UArbreAppli.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace svg {

class TFormOptimiser : public QDialog
{
    Q_OBJECT
public:
    TFormOptimiser(maint::TDMSvg &svg, maint::TListParamInstall &sets, const QString &filter,
                   QWidget *parent = nullptr);
    QTreeWidget *tvApplis;
    QPushButton *bbtExecuter;
    QPushButton *bbtFermer;

public slots:
    void Executer();

private:
    TArbreAppli m_arbre;
};

} // namespace svg
