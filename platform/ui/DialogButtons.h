#pragma once
// The "OK" / "Annuler" pair at the foot of the suite's dialogs.

#include <functional>

class QDialog;
class QDialogButtonBox;
class QPushButton;

namespace tlm::ui {

struct OkCancelButtons
{
    QDialogButtonBox *box = nullptr;
    QPushButton *ok = nullptr;     // "OK", object name bbtOk
    QPushButton *cancel = nullptr; // "Annuler", object name bbtAnnuler
};

// A button box owned by `dialog`, not yet in a layout: "Annuler" rejects the
// dialog, "OK" runs `onOk` (the dialog's accept() when empty). Further
// buttons ("Aide", ...) may be added to the box.
OkCancelButtons makeOkCancel(QDialog *dialog, std::function<void()> onOk = {});

} // namespace tlm::ui
