#pragma once
// Base of the register, notice, vaccination and pupils' file windows: the
// print window with its data module, an optional division choice, the
// document or its empty message, and the menu command that opens it.

#include "reports/DivisionChooser.h"
#include "reports/ImpBase_frm.h"

#include <functional>
#include <memory>

namespace tlm::frame {
class TFrameRegistry;
struct CommandRequest;
} // namespace tlm::frame

namespace tlm::reports {

class TfrmImpList : public TfrmImpBase
{
    Q_OBJECT
public:
    TfrmImpList(report::ReportPrinter *printer, QWidget *parent = nullptr);

    TDivisionChooser *rgDivision = nullptr; // null in windows without a division choice

protected:
    enum class EmptyBox {
        Warning,
        Plain // box without icon
    };
    // Adds the division choice below the documents, filled with `codes`.
    TDivisionChooser *addDivisionChoice(const QString &caption, bool withFilter, const QStringList &codes);
    // The document laid out, or its empty message shown and nothing.
    std::optional<report::PageModel> present(const PreparedList &list, EmptyBox box = EmptyBox::Warning);
};

// Gives a menu command a handler that makes the window (`make` may throw
// ETelmora: shown in an error box), shows it modally and frees it.
using ListWindowMaker = std::function<std::unique_ptr<TfrmImpBase>(const frame::CommandRequest &)>;
void registerListWindow(frame::TFrameRegistry &frame, const QString &action, ListWindowMaker make);

} // namespace tlm::reports

namespace tlm::reports {
// The exemption, notice, accident, vaccination and pupils' file windows on
// their commands of the menu "E&tats Imprimés".
void registerRegisters(frame::TFrameRegistry &frame);
} // namespace tlm::reports
