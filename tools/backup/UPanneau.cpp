#include "tools/backup/UPanneau.h"

#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace svg {

QGroupBox *Panneau(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(parent);
    InitPanneau(box, title);
    return box;
}

void InitPanneau(QGroupBox *box, const QString &title)
{
    auto *layout = new QVBoxLayout(box);
    auto *label = new QLabel(title, box);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
}

QGroupBox *PanneauArbre(const QString &title, QTreeWidget *tree, int width, int height, QWidget *parent)
{
    QGroupBox *box = Panneau(title, parent);
    tree->setObjectName("tvApplis");
    tree->setHeaderHidden(true);
    tree->setMinimumSize(width, height);
    box->layout()->addWidget(tree);
    return box;
}

} // namespace svg
