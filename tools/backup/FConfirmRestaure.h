// The last question before a restore overwrites the databases.
#pragma once

#include <QDialog>

class QPushButton;

namespace svg {

class TFormConfirmRestaure : public QDialog
{
    Q_OBJECT
public:
    explicit TFormConfirmRestaure(QWidget *parent = nullptr);
    QPushButton *bbtOui;
    QPushButton *bbtNon; // default and cancel button
};

} // namespace svg
