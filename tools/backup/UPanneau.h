// Pieces shared by the backup tool's windows.
#pragma once

#include <QString>

class QGroupBox;
class QWidget;

namespace svg {

// A framed panel headed by its title in bold; its layout is a QVBoxLayout.
QGroupBox *Panneau(const QString &title, QWidget *parent);

} // namespace svg
