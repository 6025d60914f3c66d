/*
 * Builds the uninstaller's access dialog, which shows a challenge code and takes a password. The
 * dialog is accepted when maint::ExpertPasswordMatches confirms the entry for that challenge, and
 * rejected when the user picks the limited local module. Ask makes the challenge from the current
 * clock time, starts the expert generator for it, then runs the dialog modally; it returns true
 * only on acceptance. ShownHook is one function slot for the whole process; when it is set, it is
 * called from the event loop once exec has started.
 */
#include "tools/uninstaller/FAcces.h"

#include "maintlib/UAccesExpert.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace uninst {

TFormAcces::TFormAcces(const QString &challenge, QWidget *parent) : QDialog(parent), m_challenge(challenge)
{
    setObjectName("FormAcces");
    setWindowTitle("Désinstallation des applications du Ministère de l'Orvandie");
    // The dialog is kept above other windows while it waits for the password.
    setWindowFlag(Qt::WindowStaysOnTopHint);

    QFont title = font();
    title.setPointSize(title.pointSize() + 6);
    title.setBold(true);
    auto *lblTitre1 = new QLabel("Accès au module", this);
    lblTitre1->setObjectName("lblTitre1");
    auto *lblTitre2 = new QLabel("de désinstallation", this);
    lblTitre2->setObjectName("lblTitre2");
    for (QLabel *l : {lblTitre1, lblTitre2}) {
        l->setFont(title);
        l->setAlignment(Qt::AlignCenter);
    }
    lblContact = new QLabel("Pour accèder au module complet, veuillez contacter un technicien du NUVRA en lui "
                            "indiquant le code suivant :",
                            this);
    lblContact->setObjectName("lblContact");
    lblContact->setWordWrap(true);
    // The challenge is shown as given and can be selected with the mouse, so it can be copied.
    lblCode = new QLabel(challenge, this);
    lblCode->setObjectName("lblCode");
    QFont code = font();
    code.setPointSize(code.pointSize() + 10);
    code.setBold(true);
    lblCode->setFont(code);
    lblCode->setAlignment(Qt::AlignCenter);
    lblCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblMdp = new QLabel("Mot de passe :", this);
    lblMdp->setObjectName("lblMdp");
    edtMdp = new QLineEdit(this);
    edtMdp->setObjectName("edtMdp");
    edtMdp->setEchoMode(QLineEdit::Password);
    // What is typed is upper-cased, as the derived passwords are.
    connect(edtMdp, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited fires only on user edits, not on setText, so rewriting the text here does not
        // recurse. The cursor is saved first because setText moves it to the end. Example: typing
        // b after A gives "Ab" with the cursor at 2; the field becomes "AB" and the cursor goes
        // back to 2.
        const int pos = edtMdp->cursorPosition();
        edtMdp->setText(text.toUpper());
        edtMdp->setCursorPosition(pos);
    });
    bbtOk = new QPushButton("OK", this);
    bbtOk->setObjectName("bbtOk");
    // Enter in the password field triggers OK; bbtLocal has autoDefault off, so focus on it does
    // not take Enter over.
    bbtOk->setDefault(true);
    lblMdp->setBuddy(edtMdp);
    lblLimite = new QLabel(
        "ou accédez au module limité pour désinstaller certaines applications locales à votre poste :", this);
    lblLimite->setObjectName("lblLimite");
    lblLimite->setWordWrap(true);
    bbtLocal = new QPushButton("Désinstallation des applications locales", this);
    bbtLocal->setObjectName("bbtLocal");
    bbtLocal->setAutoDefault(false);
    connect(bbtOk, &QPushButton::clicked, this, &TFormAcces::CheckPassword);
    // Choosing the local module rejects the dialog, so Ask returns false.
    connect(bbtLocal, &QPushButton::clicked, this, &QDialog::reject);

    auto *password = new QHBoxLayout;
    password->addWidget(lblMdp);
    password->addWidget(edtMdp, 1);
    password->addWidget(bbtOk);
    auto *local = new QHBoxLayout;
    local->addStretch();
    local->addWidget(bbtLocal);
    local->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitre1);
    layout->addWidget(lblTitre2);
    layout->addSpacing(12);
    layout->addWidget(lblContact);
    layout->addWidget(lblCode);
    layout->addLayout(password);
    layout->addSpacing(18);
    layout->addWidget(lblLimite);
    layout->addLayout(local);
    setMinimumWidth(460);
    edtMdp->setFocus();
}

void TFormAcces::CheckPassword()
{
    // On a wrong entry the dialog stays open with the text kept, and nothing limits the number of
    // retries.
    if (maint::ExpertPasswordMatches(m_challenge, edtMdp->text())) {
        accept();
        return;
    }
    tlm::ui::MessageService::showError("Mot de passe incorrect");
}

std::function<void(TFormAcces *)> &TFormAcces::ShownHook()
{
    // This is a function-local static: one hook is shared by every dialog of the process, and it
    // stays empty until someone assigns it.
    static std::function<void(TFormAcces *)> hook;
    return hook;
}

bool TFormAcces::Ask(QWidget *parent)
{
    // The challenge is fixed when Ask is called, and the dialog keeps it, so CheckPassword
    // compares against the same challenge however long the window stays open.
    TFormAcces form(maint::ExpertChallenge(tlm::base::Clock::time()), parent);
    // The generator receives the challenge before exec, while the dialog is not yet shown.
    maint::RunExpertGenerator(form.Challenge());
    if (ShownHook())
        QTimer::singleShot(0, &form, [&form] { ShownHook()(&form); });
    return form.exec() == QDialog::Accepted;
}

} // namespace uninst
