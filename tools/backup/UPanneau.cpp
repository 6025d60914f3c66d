#include "tools/backup/UPanneau.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace svg {

QGroupBox *Panneau(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(parent);
    auto *layout = new QVBoxLayout(box);
    auto *label = new QLabel(title, box);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    return box;
}

} // namespace svg
