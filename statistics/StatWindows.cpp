/*
 * Wires the "Statistiques" menu commands to their windows. Each command has a maker that builds
 * its window from the request's data module and context; runWindow builds it, shows any ETelmora
 * message instead of opening, forwards help requests to the frame host, then runs the window
 * modally through the runner or exec(). The window is owned by a unique_ptr and freed when
 * runWindow returns.
 */
#include "statistics/StatWindows.h"

#include "core/ETelmora.h"
#include "frame/Commands.h"
#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "platform/ui/MessageService.h"
#include "statistics/StatAcc_frm.h"
#include "statistics/StatAct_frm.h"
#include "statistics/StatCahier_frm.h"

#include <memory>

namespace tlm::statistics {

namespace {

std::function<void(QDialog &)> &runner()
{
    // Function-local static shared by every command; while empty, windows run with exec().
    static std::function<void(QDialog &)> r;
    return r;
}

using Maker = std::function<std::unique_ptr<TfrmStatBase>(const frame::CommandRequest &)>;

void runWindow(const frame::CommandRequest &r, const Maker &make)
{
    std::unique_ptr<TfrmStatBase> window;
    try {
        // Constructing a window can throw ETelmora, for instance when its divisions cannot be
        // read.
        window = make(r);
    } catch (const ETelmora &e) {
        ui::MessageService::showError(e.message());
        return;
    }
    frame::TFrameHost *host = &r.host;
    QObject::connect(window.get(), &reports::TfrmImpBase::helpRequested, window.get(),
                     [host](int topic) { host->showHelp(topic); });
    // Set through setWindowRunner, replacing exec() for every later command.
    if (runner())
        runner()(*window);
    else
        window->exec();
}

} // namespace

void setWindowRunner(std::function<void(QDialog &)> r)
{
    runner() = std::move(r);
}

void registerStatistics(frame::TFrameRegistry &frame)
{
    const QList<std::pair<QString, Maker>> commands = {
        {QStringLiteral("mniStatCahier"),
         [](const frame::CommandRequest &r) {
             return std::make_unique<TfrmStatCahier>(&r.dmd, r.context.CurrentEtab(), &r.context.ReportPrinter(),
                                                     r.parent);
         }},
        {QStringLiteral("mniStatAccBenins"),
         [](const frame::CommandRequest &r) {
             // The two accident commands differ only by the code passed here.
             return std::make_unique<TfrmStatAcc>(&r.dmd, r.context.CurrentEtab(), QStringLiteral("01"),
                                                  &r.context.ReportPrinter(), r.parent);
         }},
        {QStringLiteral("mniStatAccDeclares"),
         [](const frame::CommandRequest &r) {
             return std::make_unique<TfrmStatAcc>(&r.dmd, r.context.CurrentEtab(), QStringLiteral("02"),
                                                  &r.context.ReportPrinter(), r.parent);
         }},
        {QStringLiteral("mniStatAE"),
         [](const frame::CommandRequest &r) {
             // The activities window is the only one also given the logged user's id.
             return std::make_unique<TfrmStatAct>(&r.dmd, r.context.UserMifId(), r.context.CurrentEtab(),
                                                  &r.context.ReportPrinter(), r.parent);
         }},
    };
    for (const auto &[action, make] : commands)
        frame.addCommand(frame::menuCommand(action), [make](const frame::CommandRequest &r) { runWindow(r, make); });
}

} // namespace tlm::statistics
