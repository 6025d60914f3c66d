/*
 * Provides the establishment-code widgets. The first is a frame with a line edit that upper-cases
 * what is typed and reports validity through changed. The second is a dialog asking for one code,
 * whose OK button follows that signal. The third is a dialog that picks one code from a list. Both
 * dialogs run through ExecDialog, which lets a hook set with SetDialogHook act on the dialog once
 * its modal loop runs. Ask and Choose return an empty string when cancelled or when no valid
 * choice remains.
 */
#include "tools/installer/FCodeEtab.h"

#include "maintlib/UCryptage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace installer {

namespace {

// A function-local static exists before its first use. It stays empty until SetDialogHook fills
// it, and while it is empty ExecDialog only calls exec.
std::function<void(QDialog *)> &dialogHook()
{
    static std::function<void(QDialog *)> hook;
    return hook;
}

QLabel *WrappedLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

void SetDialogHook(std::function<void(QDialog *)> hook)
{
    dialogHook() = std::move(hook);
}

int ExecDialog(QDialog *dialog)
{
    if (dialogHook()) {
        // The hook is copied, so a SetDialogHook call made while the dialog is open does not
        // change the call already queued.
        auto hook = dialogHook();
        // A zero-delay single shot fires only once exec's event loop is running, so the hook sees
        // the dialog shown. Because the dialog is the context object, the call is dropped if the
        // dialog is destroyed first.
        QTimer::singleShot(0, dialog, [hook, dialog] { hook(dialog); });
    }
    return dialog->exec();
}

TFrameCodeEtab::TFrameCodeEtab(QWidget *parent) : QFrame(parent)
{
    setObjectName("frmCode");
    edtCode = new QLineEdit(this);
    edtCode->setObjectName("edtCode");
    edtCode->setMaxLength(8);
    // While typing, up to seven digits are accepted, or exactly seven digits followed by one
    // letter. For example "1234567a" passes and is then upper-cased, while "12a" is refused.
    edtCode->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,7}|[0-9]{7}[A-Za-z]"), edtCode));
    // The width fits eight zeros plus a W, with 16 pixels of margin.
    edtCode->setFixedWidth(edtCode->fontMetrics().horizontalAdvance("00000000W") + 16);
    lblInvalide = new QLabel("Code invalide", this);
    lblInvalide->setObjectName("lblInvalide");
    lblInvalide->setStyleSheet("color: red; font-weight: bold;");
    lblInvalide->setVisible(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edtCode);
    layout->addWidget(lblInvalide);
    layout->addStretch();
    // textEdited fires only on user edits and not on setText. The upper-casing inside therefore
    // does not re-enter this lambda.
    connect(edtCode, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text != text.toUpper()) {
            // setText moves the cursor to the end, so the typing position is restored.
            const int pos = edtCode->cursorPosition();
            edtCode->setText(text.toUpper());
            edtCode->setCursorPosition(pos);
        }
        Check();
    });
}

QString TFrameCodeEtab::Code() const
{
    // Upper-cased again because text set by code bypasses the upper-casing done on edits.
    return edtCode->text().toUpper();
}

bool TFrameCodeEtab::IsValid() const
{
    return maint::IsEtabCode(Code());
}

void TFrameCodeEtab::Clear()
{
    edtCode->clear();
    // clear() emits no textEdited, so Check is called here to hide the label and disable OK.
    Check();
}

void TFrameCodeEtab::Check()
{
    // The red label appears only for a full eight-character code that fails. Shorter entries just
    // keep OK disabled.
    lblInvalide->setVisible(Code().size() == 8 && !IsValid());
    // Emitted on every edit, even when validity has not changed.
    emit changed(IsValid());
}

TFormCodeEtab::TFormCodeEtab(QWidget *parent) : QDialog(parent)
{
    setObjectName("FormCodeEtab");
    setWindowTitle("Code de votre établissement");
    frmCode = new TFrameCodeEtab(this);
    bbtOk = new QPushButton("OK", this);
    bbtOk->setObjectName("bbtOk");
    // OK starts disabled until the frame reports a valid code. Being the default button, it takes
    // Enter once enabled.
    bbtOk->setEnabled(false);
    bbtOk->setDefault(true);
    bbtAnnuler = new QPushButton("Annuler", this);
    bbtAnnuler->setObjectName("bbtAnnuler");
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel("Code de votre établissement :", this));
    row->addWidget(frmCode, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtOk);
    buttons->addWidget(bbtAnnuler);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(WrappedLabel("Veuillez saisir le code de votre établissement. Ce code est nécessaire à "
                                   "l'installation de certaines applications du Ministère de l'Orvandie :",
                                   this));
    layout->addLayout(row);
    layout->addWidget(WrappedLabel("(Dans le cas de plusieurs établissements, choisissez un code \"principal\". Vous "
                                   "pourrez définir les autres établissements en cliquant sur le bouton "
                                   "\"Paramètres\" de l'écran suivant).",
                                   this));
    layout->addLayout(buttons);
    setMinimumWidth(460);
    connect(frmCode, &TFrameCodeEtab::changed, bbtOk, &QPushButton::setEnabled);
    connect(bbtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFormCodeEtab::Ask(QWidget *parent)
{
    TFormCodeEtab form(parent);
    // Validity is checked again after accept, so the result is either a valid code or empty.
    if (ExecDialog(&form) != QDialog::Accepted || !form.frmCode->IsValid())
        return {};
    return form.frmCode->Code();
}

TFormSelectEtab::TFormSelectEtab(const QStringList &codes, QWidget *parent) : QDialog(parent)
{
    setObjectName("FormSelectEtab");
    setWindowTitle("Sélection d'un établissement");
    lstCodes = new QListWidget(this);
    lstCodes->setObjectName("lstCodes");
    lstCodes->addItems(codes);
    bbtOk = new QPushButton("OK", this);
    bbtOk->setObjectName("bbtOk");
    bbtOk->setEnabled(false);
    auto *cancel = new QPushButton("Annuler", this);
    cancel->setObjectName("bbtAnnuler");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtOk);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(WrappedLabel("Quel établissement est concerné par cette session d'installations ?", this));
    layout->addWidget(lstCodes);
    auto *warning = WrappedLabel("ATTENTION : ce choix sera appliqué à tous les programmes installés pendant cette "
                                 "session.",
                                 this);
    warning->setStyleSheet("font-weight: bold;");
    layout->addWidget(warning);
    layout->addLayout(buttons);
    setMinimumWidth(380);
    // currentRowChanged gives -1 when no row is current, which disables OK again.
    connect(lstCodes, &QListWidget::currentRowChanged, this, [this](int row) { bbtOk->setEnabled(row >= 0); });
    connect(lstCodes, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(bbtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFormSelectEtab::Choose(const QStringList &codes, QWidget *parent)
{
    TFormSelectEtab form(codes, parent);
    // A null current item returns empty, even after an accept.
    if (ExecDialog(&form) != QDialog::Accepted || !form.lstCodes->currentItem())
        return {};
    return form.lstCodes->currentItem()->text();
}

} // namespace installer
