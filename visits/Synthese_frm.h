#pragma once
// "Synthèse journée(s)": the visits of the establishment between two dates,
// leading to the person in the list windows or to the visit.

#include "frame/ChildWindow.h"
#include "visits/Synthese_dmd.h"

#include <memory>

class QPushButton;
class QTableView;

namespace tlm::db {
class FbTableModel;
}
namespace tlm::ui {
class MaskedDateEdit;
}

namespace tlm::visits {

class TfrmSynthese : public frame::TChildWindow
{
    Q_OBJECT
public:
    // Throws ETelmora when the visits cannot be read.
    TfrmSynthese(core::TdmdMain *main, const QString &etab, QWidget *parent = nullptr);
    ~TfrmSynthese() override;

    TdmdSynthese &dmd() { return *m_dmd; }

    ui::MaskedDateEdit *medDu = nullptr, *medAu = nullptr;
    QPushButton *bbtRafraichir = nullptr, *bbtOk = nullptr, *bbtAide = nullptr;
    QTableView *grdSynthese = nullptr;

    // "Rafraîchir": the visits of the typed dates.
    void Rafraichir();
    // Double-click, Enter or "OK" on a column of the current row.
    void activateColumn(int column);

    // TChildWindow
    int rowCount() const override;
    void refreshData() override;
    int helpTopic() const override { return 144; }

protected:
    void activated() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCurrentRow();

    std::unique_ptr<TdmdSynthese> m_dmd;
    std::unique_ptr<db::FbTableModel> m_model;
};

} // namespace tlm::visits
