// Pieces shared by the backup tool's windows.
#pragma once

#include <QString>

class QGroupBox;
class QTreeWidget;
class QWidget;

namespace svg {

// A framed panel headed by its title in bold; its layout is a QVBoxLayout.
QGroupBox *Panneau(const QString &title, QWidget *parent);
// The same for a panel of a class of its own.
void InitPanneau(QGroupBox *box, const QString &title);
// The panel holding the application tree of a window ("tvApplis", no header,
// at least width x height).
QGroupBox *PanneauArbre(const QString &title, QTreeWidget *tree, int width, int height, QWidget *parent);

} // namespace svg
