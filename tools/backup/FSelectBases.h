// The choice of the databases of an image to restore.
#pragma once

#include "maintlib/UOrvandApp.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace svg {

class TFormSelectBases : public QDialog
{
    Q_OBJECT
public:
    // The boxes start as the list's ticks and are written back on closing.
    explicit TFormSelectBases(maint::TListBaseRestore &bases, QWidget *parent = nullptr);
    void done(int result) override;

    QListWidget *clbBases;
    QPushButton *bbtOk;

private:
    maint::TListBaseRestore &m_bases;
};

} // namespace svg
