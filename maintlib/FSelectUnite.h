// The window that chooses a local disk or a network unit.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace maint {

class TFormSelectUnite : public QDialog
{
    Q_OBJECT
public:
    // unitKind 3 local disks, 4 network units (of one server when given).
    TFormSelectUnite(int unitKind, const QString &message, const QStringList &drives, const QString &preselect,
                     QWidget *parent = nullptr);
    QString Drive() const;

    QLabel *lblMessage;
    QComboBox *cbxUnite;
    QPushButton *bbtOk;
    QPushButton *bbtAnnuler;

private:
    void UpdateOk();
};

// The drives of that kind (and server); exactly one is returned without
// showing the window; empty when none or cancelled.
QString SelectUnite(int unitKind, const QString &message, const QString &server, const QString &preselect,
                    QWidget *parent = nullptr);

} // namespace maint
