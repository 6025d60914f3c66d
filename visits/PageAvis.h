#pragma once
// "Avis": the notices to the family made by the screening, the family's
// answers ("Modifier") and the notice to the parents ("Imprimer").

#include "visits/Passage_frm.h"

#include <memory>

class QTableView;

namespace tlm::db {
class FbTableModel;
}

namespace tlm::visits {

class TdmdPassagePages;

class TPageAvis : public TPassagePage
{
    Q_OBJECT
public:
    explicit TPageAvis(TfrmPassage *window);
    ~TPageAvis() override;
    void load() override;
    bool hasData() const override;
    int toolbarState() const override;
    bool handles(frame::TChildWindow::EditCommand c) const override;
    void run(frame::TChildWindow::EditCommand c) override;

    QTableView *grdAvis = nullptr;
    // The family's answer to the selected notice.
    void Modifier();
    void printNotice();

private:
    TdmdPassagePages &data() const;
    std::unique_ptr<db::FbTableModel> m_model;
};

} // namespace tlm::visits
