#pragma once
// A small stand-in for the main window: an MDI area, a working context and a
// record of what the child windows asked of their host. A list or record
// window opens on it in a test without the main window.

#include "frame/FrameHost.h"
#include "frame/WorkContext.h"

#include <QHash>
#include <QList>
#include <QMdiArea>
#include <QStringList>

namespace tlm::testsupport {

class FakeHost : public frame::TFrameHost, public frame::TFrameRegistry
{
public:
    explicit FakeHost(core::TdmdMain *dmd);
    ~FakeHost() override;

    // TFrameHost
    frame::TWorkContext &context() override { return m_context; }
    core::TdmdMain &database() override { return *m_dmd; }
    QWidget *dialogParent() override { return &m_area; }
    void SetToolbarState(int state) override;
    void setCurrentPerson(int id, QChar kind) override;
    void SetCurrentEtab(const QString &uaarne) override;
    frame::TChildWindow *activeChild() const override;
    void OpenVisitWindow(QChar mode, int visitNumber) override;
    void OpenVisitHistory() override;
    void OpenPreviousYears() override;
    void OpenMedicalRecord(QChar page) override;
    frame::TChildWindow *OpenHealthStaffList() override;
    void OpenPersonList(QChar kind) override;
    void RefreshListWindows() override;
    void LocatePerson(int id) override;
    void BuildEtabMenu() override;
    void BuildUserMenu() override;
    void showHelp(int topic) override;
    void CheckSchoolYear() override;

    // TFrameRegistry
    void addFactory(frame::ChildKind kind, frame::ChildFactory factory) override;
    void addCommand(const frame::CommandSpec &spec, frame::CommandHandler handler) override;
    using frame::TFrameRegistry::addCommand;

    // Opens a window of that kind through its registered factory, as the
    // frame does (tagged with the current establishment), shown and active.
    // Null when there is no factory or it made nothing.
    frame::TChildWindow *open(frame::ChildKind kind);
    // Takes in a window made elsewhere, shown and active.
    void addChild(frame::TChildWindow *w);
    // Runs a registered command (its handler only: the refusals are the
    // frame's).
    bool runCommand(const QString &action);

    QMdiArea &area() { return m_area; }
    // Every call made by the windows, e.g. "SetToolbarState(1)",
    // "OpenVisitWindow(N,0)", "showHelp(40)".
    QStringList calls;
    QHash<frame::ChildKind, frame::ChildFactory> factories;
    QHash<QString, std::pair<frame::CommandSpec, frame::CommandHandler>> commands;

private:
    core::TdmdMain *m_dmd;
    frame::TWorkContext m_context;
    QMdiArea m_area;
};

} // namespace tlm::testsupport
