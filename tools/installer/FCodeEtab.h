// The establishment code: the shared code edit (7 digits and a check letter,
// "Code invalide" once 8 characters fail the check), the window that asks
// for a code and the one that chooses among the known codes.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace installer {

class TFrameCodeEtab : public QFrame
{
    Q_OBJECT
public:
    explicit TFrameCodeEtab(QWidget *parent = nullptr);
    QString Code() const;
    bool IsValid() const;
    void Clear();

    QLineEdit *edtCode;
    QLabel *lblInvalide;

signals:
    void changed(bool valid);

private:
    void Check();
};

// "Code de votre établissement": OK only for a valid code.
class TFormCodeEtab : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCodeEtab(QWidget *parent = nullptr);
    TFrameCodeEtab *frmCode;
    QPushButton *bbtOk;
    QPushButton *bbtAnnuler;
    // The window, modal; empty when cancelled.
    static QString Ask(QWidget *parent = nullptr);
};

// "Sélection d'un établissement".
class TFormSelectEtab : public QDialog
{
    Q_OBJECT
public:
    TFormSelectEtab(const QStringList &codes, QWidget *parent = nullptr);
    QListWidget *lstCodes;
    QPushButton *bbtOk;
    static QString Choose(const QStringList &codes, QWidget *parent = nullptr);
};

// Test hook: called with each window of this file once it is shown modally.
void SetDialogHook(std::function<void(QDialog *)> hook);
int ExecDialog(QDialog *dialog);

} // namespace installer
