/*
 * Builds the pieces shared by the backup tool's windows: bold-titled group boxes, the panel
 * holding the application tree and the closing button row. FenetreArbre starts a window's column
 * with the tree panel. The caller adds its own panels and then ends the column with
 * PiedExecuterFermer.
 */
#include "tools/backup/UPanneau.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
    // The box's own layout is a QVBoxLayout set here, which is what lets callers use box->layout()
    // and cast it to that type.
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

QVBoxLayout *FenetreArbre(QDialog *window, const QString &name, const QString &title, const QString &treeTitle,
                          QTreeWidget *tree, int width, int height)
{
    window->setObjectName(name);
    window->setWindowTitle(title);
    auto *column = new QVBoxLayout(window);
    // The tree's panel is always the first item of the column; the caller's panels go below it.
    column->addWidget(PanneauArbre(treeTitle, tree, width, height, window));
    return column;
}

// The buttons come back through reference parameters, so the caller's member pointers are set
// before any slot can use them.
void PiedExecuterFermer(QDialog *window, QVBoxLayout *column, QPushButton *&bbtExecuter, QPushButton *&bbtFermer,
                        std::function<void()> executer)
{
    auto *buttons = new QHBoxLayout;
    bbtExecuter = new QPushButton("Exécuter", window);
    bbtExecuter->setObjectName("bbtExecuter");
    bbtFermer = new QPushButton("Fermer", window);
    bbtFermer->setObjectName("bbtFermer");
    buttons->addStretch();
    buttons->addWidget(bbtExecuter);
    buttons->addWidget(bbtFermer);
    column->addLayout(buttons);
    // The window is the connection's context, so the callback is dropped when the window is
    // destroyed.
    QObject::connect(bbtExecuter, &QPushButton::clicked, window, std::move(executer));
    // Fermer accepts rather than rejects, so exec returns Accepted when the window is closed this
    // way.
    QObject::connect(bbtFermer, &QPushButton::clicked, window, &QDialog::accept);
}

} // namespace svg
