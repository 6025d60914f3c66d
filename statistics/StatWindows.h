#pragma once
// Opening the statistics windows from the main window's commands: the log
// book and the accidents need a current establishment ("Veuillez
// sélectionner un établissement"), the educational actions do not; each
// window is modal and freed with its data module when it closes. An error
// while opening is shown and nothing opens.

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace tlm::core {
class TdmdMain;
}
namespace tlm::report {
class ReportPrinter;
}

namespace tlm::statistics {

enum class StatCommand { Cahier, AccBenins, AccDeclares, ActionsEducatives };

struct StatContext
{
    core::TdmdMain *main = nullptr;
    QString etab;  // UAARNE of the current establishment, empty: none
    int mifId = 0; // the logged user's nurse identity
    report::ReportPrinter *printer = nullptr;
    QWidget *parent = nullptr;
    // Runs the window (exec() when empty; tests drive it).
    std::function<void(QDialog &)> run;
};

// Returns false when the window did not open (its message shown).
bool openStatistics(StatCommand command, const StatContext &context);

} // namespace tlm::statistics
