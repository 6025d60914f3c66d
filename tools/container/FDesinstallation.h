#pragma once
// The window of TLM_Unst: shown minimised while the container is opened and
// the application, data and work folders are deleted, then closed.

#include <QWidget>

namespace tlm::container {

class TFormDesinstallation : public QWidget
{
    Q_OBJECT
public:
    explicit TFormDesinstallation(QWidget *parent = nullptr);
    // Reads the folders from the registry and removes them; false when
    // something was refused or failed (a box said what).
    bool run();
};

// The whole program TLM_Unst. Needs a QApplication.
int runDesinstallation();

} // namespace tlm::container
