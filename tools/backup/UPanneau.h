// Pieces shared by the backup tool's windows.
#pragma once

#include <QString>

#include <functional>

class QDialog;
class QGroupBox;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace svg {

// A framed panel headed by its title in bold; its layout is a QVBoxLayout.
QGroupBox *Panneau(const QString &title, QWidget *parent);
// The same for a panel of a class of its own.
void InitPanneau(QGroupBox *box, const QString &title);
// The panel holding the application tree of a window ("tvApplis", no header,
// at least width x height).
QGroupBox *PanneauArbre(const QString &title, QTreeWidget *tree, int width, int height, QWidget *parent);
// The column of a window headed by its application tree: the window's object
// name and title set, the tree's panel (as PanneauArbre) first in the column.
QVBoxLayout *FenetreArbre(QDialog *window, const QString &name, const QString &title, const QString &treeTitle,
                          QTreeWidget *tree, int width, int height);
// The row closing such a column: "Exécuter" ("bbtExecuter") runs `executer`,
// "Fermer" ("bbtFermer") accepts the window.
void PiedExecuterFermer(QDialog *window, QVBoxLayout *column, QPushButton *&bbtExecuter, QPushButton *&bbtFermer,
                        std::function<void()> executer);

} // namespace svg
