#pragma once
// The visit history of one person: every visit of the current year with a
// summary column per kind of data, a second grid of the confidential texts
// shown on demand, and the visit opened on the column the nurse chooses.

#include "frame/ChildWindow.h"
#include "visits/PassHisto_dmd.h"

#include <memory>

class QCheckBox;
class QPushButton;
class QTableView;

namespace tlm::db {
class FbTableModel;
}

namespace tlm::visits {

class TfrmPassHisto : public frame::TChildWindow
{
    Q_OBJECT
public:
    // Throws ETelmora when the history cannot be read.
    TfrmPassHisto(core::TdmdMain *main, int personId, QChar kind, QWidget *parent = nullptr);
    ~TfrmPassHisto() override;

    TdmdPassHisto &dmd() { return *m_dmd; }

    QTableView *grdPassag = nullptr;
    QTableView *grdConfid = nullptr;
    QCheckBox *chkConfid = nullptr;
    QPushButton *bbtOk = nullptr, *bbtAide = nullptr;

    // The opening code of a column of the visit grid or of the confidential
    // grid (by field name); null when the column opens nothing.
    static QChar openingCode(const QString &field, bool confidential);
    // Opens the selected visit with the code of the column given (grid
    // column index), or of the current column of the grid in use.
    void openVisit(QTableView *grid, int column);
    void Ok();
    // The toolbar state: 5 with a visit, 0 without.
    int toolbarState() const;

    // TChildWindow
    bool handles(EditCommand c) const override;
    void Modifier() override;
    void Imprimer() override;
    int rowCount() const override;
    void refreshData() override;
    void locatePerson(int id) override;
    int helpTopic() const override { return 80; }

protected:
    void activated() override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *gridInUse() const;
    void showCurrentRow();

    std::unique_ptr<TdmdPassHisto> m_dmd;
    std::unique_ptr<db::FbTableModel> m_visits, m_confid;
    QTableView *m_lastGrid = nullptr;
    core::TdmdMain *m_main;
};

} // namespace tlm::visits
