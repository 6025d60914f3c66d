#include "statistics/StatWindows.h"

#include "core/ETelmora.h"
#include "platform/ui/MessageService.h"
#include "statistics/StatAcc_frm.h"
#include "statistics/StatAct_frm.h"
#include "statistics/StatCahier_frm.h"

#include <memory>

namespace tlm::statistics {

bool openStatistics(StatCommand command, const StatContext &context)
{
    const bool needsEtab = command != StatCommand::ActionsEducatives;
    if (needsEtab && context.etab.trimmed().isEmpty()) {
        ui::MessageService::showWarning(QStringLiteral("Veuillez sélectionner un établissement"));
        return false;
    }
    std::unique_ptr<QDialog> window;
    try {
        switch (command) {
        case StatCommand::Cahier:
            window = std::make_unique<TfrmStatCahier>(context.main, context.etab, context.printer, context.parent);
            break;
        case StatCommand::AccBenins:
        case StatCommand::AccDeclares:
            window = std::make_unique<TfrmStatAcc>(
                context.main, context.etab,
                command == StatCommand::AccBenins ? QStringLiteral("01") : QStringLiteral("02"), context.printer,
                context.parent);
            break;
        case StatCommand::ActionsEducatives:
            window = std::make_unique<TfrmStatAct>(context.main, context.mifId, context.etab, context.printer,
                                                   context.parent);
            break;
        }
    } catch (const ETelmora &e) {
        ui::MessageService::showError(e.message());
        return false;
    }
    if (context.run)
        context.run(*window);
    else
        window->exec();
    return true;
}

} // namespace tlm::statistics
