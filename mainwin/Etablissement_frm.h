#pragma once
// "Liste des établissements": switches the current establishment.

#include "frame/ChildWindow.h"

class QTableView;

namespace tlm::mainwin {

using frame::ChildKind;
using frame::TChildWindow;

class TfrmMain;

class TfrmEtablissement : public TChildWindow
{
    Q_OBJECT
public:
    explicit TfrmEtablissement(TfrmMain *main, QWidget *parent = nullptr);

    int helpTopic() const override { return 93; }
    QTableView *grdEtab = nullptr;
    // OK or a double click: the selected row becomes the current establishment.
    void choose();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TfrmMain *m_main;
};

} // namespace tlm::mainwin
