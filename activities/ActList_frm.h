/*
 * Declares the activity list windows and the project window, each owning its data module through a
 * unique_ptr and answering the frame's edit commands. TfrmActList keeps parallel lists of table
 * views and models, one pair per list, and records the kind of the current one in m_currentKind.
 * Its six subclasses add only a constructor taking the main data module and mifId. TfrmActProjet
 * stands apart from TfrmActList: a single grid and model over TdmdActProjet, with a private edit
 * step. Both report their row count and refuse only Imprimer.
 */
#pragma once
// The list windows of the activities: one grid per kind (two for the
// two-kind windows), the current list being the one that last had the focus.
// The main window's Ajouter / Modifier / Supprimer act on it.

#include "activities/ActBase_dmd.h"
#include "activities/ActProjet_dmd.h"
#include "frame/ChildWindow.h"

#include <QList>

#include <memory>

class QTableView;

namespace tlm::db {
class FbTableModel;
}

namespace tlm::activities {

class TfrmActList : public frame::TChildWindow
{
    Q_OBJECT
public:
    // Takes ownership of the data module, so the window and its dmd are destroyed together.
    TfrmActList(frame::ChildKind kind, std::unique_ptr<TdmdActBase> dmd, QWidget *parent = nullptr);
    ~TfrmActList() override;

    TdmdActBase *dmd() const { return m_dmd.get(); }
    // QList::value returns nullptr for an index outside the list, e.g. grid(1) on a one-list
    // window.
    QTableView *grid(int index) const { return m_grids.value(index); }
    int currentKind() const { return m_currentKind; }
    void setCurrentList(int index);

    // Every edit command except Imprimer is accepted, so printing stays unavailable here.
    bool handles(EditCommand c) const override { return c != EditCommand::Imprimer; }
    void Ajouter() override;
    void Modifier() override;
    void Supprimer() override;
    int rowCount() const override;
    void refreshData() override;

    // Tells the main window which commands apply.
    void updateToolbar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<TdmdActBase> m_dmd;
    QList<QTableView *> m_grids;
    QList<db::FbTableModel *> m_models;
    // Kind of the current list; 0 until setCurrentList chooses one.
    int m_currentKind = 0;
};

// The seven windows.
class TfrmActAE : public TfrmActList
{
    Q_OBJECT
public:
    TfrmActAE(core::TdmdMain *main, int mifId, QWidget *parent = nullptr);
};
class TfrmActRE : public TfrmActList
{
    Q_OBJECT
public:
    TfrmActRE(core::TdmdMain *main, int mifId, QWidget *parent = nullptr);
};
class TfrmActMPDA : public TfrmActList
{
    Q_OBJECT
public:
    TfrmActMPDA(core::TdmdMain *main, int mifId, QWidget *parent = nullptr);
};
class TfrmActReunion : public TfrmActList
{
    Q_OBJECT
public:
    TfrmActReunion(core::TdmdMain *main, int mifId, QWidget *parent = nullptr);
};
class TfrmActFormation : public TfrmActList
{
    Q_OBJECT
public:
    TfrmActFormation(core::TdmdMain *main, int mifId, QWidget *parent = nullptr);
};
class TfrmActDivers : public TfrmActList
{
    Q_OBJECT
public:
    TfrmActDivers(core::TdmdMain *main, int mifId, QWidget *parent = nullptr);
};

// Not derived from TfrmActList: projects have no kinds, so there is one grid and no current-list
// switching.
class TfrmActProjet : public frame::TChildWindow
{
    Q_OBJECT
public:
    TfrmActProjet(core::TdmdMain *main, int mifId, QWidget *parent = nullptr);
    ~TfrmActProjet() override;

    TdmdActProjet *dmd() const { return m_dmd.get(); }
    QTableView *grid() const { return m_grid; }
    bool handles(EditCommand c) const override { return c != EditCommand::Imprimer; }
    void Ajouter() override;
    void Modifier() override;
    void Supprimer() override;
    int rowCount() const override;
    void updateToolbar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool edit(bool isNew);
    std::unique_ptr<TdmdActProjet> m_dmd;
    QTableView *m_grid = nullptr;
    // Model pointer only; both it and m_grid stay null until the constructor creates them.
    db::FbTableModel *m_model = nullptr;
};

} // namespace tlm::activities

namespace tlm::frame {
class TFrameRegistry;
}
namespace tlm::activities {
// Gives the frame its factories for the seven activity windows.
void registerActivityWindows(frame::TFrameRegistry &frame);
} // namespace tlm::activities
