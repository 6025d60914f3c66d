/*
 * Builds the yes/no dialog shown just before a restore overwrites the current database contents: a
 * warning icon beside the message, then Oui and Non buttons that end the dialog with accept and
 * reject. The caller checks exec() for Accepted, so any way of closing other than Oui counts as a
 * refusal.
 */
#include "tools/backup/FConfirmRestaure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace svg {

TFormConfirmRestaure::TFormConfirmRestaure(QWidget *parent) : QDialog(parent)
{
    setObjectName("FormConfirmRestaure");
    setWindowTitle("Confirmation");
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    auto *text = new QLabel(QStringList{"Attention,", "", "cette opération va écraser les informations",
                                        "actuelles de la base de données", "", "Confirmez-vous cette opération ?"}
                                .join('\n'),
                            this);
    text->setObjectName("lblTexte");
    row->addWidget(icon);
    row->addWidget(text, 1);
    layout->addLayout(row);
    bbtOui = new QPushButton("Oui", this);
    bbtOui->setObjectName("bbtOui");
    // Oui cannot become the default button when it gets focus, so Enter always lands on Non and a
    // stray key press never starts the restore.
    bbtOui->setAutoDefault(false);
    bbtNon = new QPushButton("Non", this);
    bbtNon->setObjectName("bbtNon");
    bbtNon->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtOui);
    buttons->addWidget(bbtNon);
    layout->addLayout(buttons);
    connect(bbtOui, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtNon, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects as well
    bbtNon->setFocus();
}

} // namespace svg
