/*
 * Asks for the expert password that gates a restore. A challenge is computed once from the given
 * time, shown in large selectable text, and passed to RunExpertGenerator after the window is
 * built. Valider then checks the typed password against that same challenge and accepts the dialog
 * only on a match.
 */
#include "tools/backup/FModeExpert.h"

#include "maintlib/UAccesExpert.h"
#include "platform/ui/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace svg {

TFormModeExpert::TFormModeExpert(const QTime &time, QWidget *parent)
    : QDialog(parent), m_challenge(maint::ExpertChallenge(time))
{
    setObjectName("FormModeExpert");
    setWindowTitle("Activation du mode expert");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    lblMessage = new QLabel("Veuillez contacter un technicien du NUVRA en lui indiquant le code suivant :", this);
    lblMessage->setObjectName("lblMessage");
    lblCode = new QLabel(m_challenge, this);
    lblCode->setObjectName("lblCode");
    QFont big = lblCode->font();
    big.setBold(true);
    // The size is twice the base size, with 9 as a floor, so a pixel-sized font (pointSize -1) or
    // a tiny one still gives 18 points; a 10-point font gives 20.
    big.setPointSize(qMax(big.pointSize(), 9) * 2);
    lblCode->setFont(big);
    lblCode->setAlignment(Qt::AlignCenter);
    lblCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
    edtMotDePasse = new QLineEdit(this);
    edtMotDePasse->setObjectName("edtMotDePasse");
    bbtOk = new QPushButton("OK", this);
    bbtOk->setObjectName("bbtOk");
    bbtOk->setDefault(true);
    bbtAnnuler = new QPushButton("Annuler", this);
    bbtAnnuler->setObjectName("bbtAnnuler");
    layout->addWidget(lblMessage);
    layout->addWidget(lblCode);
    layout->addWidget(edtMotDePasse);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtOk);
    buttons->addWidget(bbtAnnuler);
    layout->addLayout(buttons);

    // What is typed reads upper-case, as the passwords are written.
    connect(edtMotDePasse, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited fires only for user edits, not for setText, so rewriting the text here does
        // not re-enter this handler; the cursor is put back because setText moves it to the end.
        const int pos = edtMotDePasse->cursorPosition();
        edtMotDePasse->setText(text.toUpper());
        edtMotDePasse->setCursorPosition(pos);
    });
    connect(bbtOk, &QPushButton::clicked, this, &TFormModeExpert::Valider);
    connect(bbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);

    maint::RunExpertGenerator(m_challenge);
}

void TFormModeExpert::Valider()
{
    if (maint::ExpertPasswordMatches(m_challenge, edtMotDePasse->text())) {
        accept();
        return;
    }
    // A wrong password leaves the dialog open with the typed text, so the user can try again or
    // cancel.
    tlm::ui::MessageService::showError("Mot de passe incorrect");
}

} // namespace svg
