/*
 * Stands in for the frame in tests. Each frame-host call records a text line in `calls`, and a few
 * also change the working context or bring forward or open child windows in the MDI area. A window
 * is made by the factory registered for its kind, from a request built from the current context.
 * It is then tagged with the current establishment id, attached to the host, shown and made
 * active. A command is looked up by its action, and its handler runs with the host, context,
 * database and area.
 */
#include "support/FakeHost.h"

#include <QMdiSubWindow>

namespace tlm::testsupport {

FakeHost::FakeHost(core::TdmdMain *dmd) : m_dmd(dmd)
{
    m_area.resize(1024, 700);
    m_area.show();
}

FakeHost::~FakeHost()
{
    // This body runs before any member is destroyed, so each child still in the area is detached
    // from the host and context while both exist.
    for (QMdiSubWindow *s : m_area.subWindowList())
        if (auto *w = qobject_cast<frame::TChildWindow *>(s))
            w->attach(nullptr, nullptr);
}

void FakeHost::SetToolbarState(int state)
{
    m_context.setToolbarState(state);
    calls << QStringLiteral("SetToolbarState(%1)").arg(state);
}

void FakeHost::setCurrentPerson(int id, QChar kind)
{
    m_context.setCurrentPerson(id, kind);
}

void FakeHost::SetCurrentEtab(const QString &uaarne)
{
    // The context's current establishment id is passed back unchanged alongside the new value.
    m_context.setCurrentEtab(uaarne, m_context.CurrentEtabId());
    calls << QStringLiteral("SetCurrentEtab(%1)").arg(uaarne);
}

frame::TChildWindow *FakeHost::activeChild() const
{
    return qobject_cast<frame::TChildWindow *>(m_area.activeSubWindow());
}

void FakeHost::OpenVisitWindow(QChar mode, int visitNumber)
{
    // This and the other one-line methods below only record the call; no window opens.
    calls << QStringLiteral("OpenVisitWindow(%1,%2)").arg(mode).arg(visitNumber);
}

void FakeHost::OpenVisitHistory()
{
    calls << QStringLiteral("OpenVisitHistory");
}

void FakeHost::OpenPreviousYears()
{
    calls << QStringLiteral("OpenPreviousYears");
}

void FakeHost::OpenMedicalRecord(QChar page)
{
    calls << QStringLiteral("OpenMedicalRecord(%1)").arg(page);
}

namespace {

// The window of that kind brought forward, or opened.
frame::TChildWindow *bringForwardOrOpen(FakeHost &host, frame::ChildKind kind)
{
    // The first subwindow of that kind is activated without calling any factory. Subwindows that
    // are not TChildWindow are skipped. With no match, open() runs, and it may return null.
    for (QMdiSubWindow *s : host.area().subWindowList())
        if (auto *w = qobject_cast<frame::TChildWindow *>(s); w && w->kind() == kind) {
            host.area().setActiveSubWindow(w);
            return w;
        }
    return host.open(kind);
}

} // namespace

void FakeHost::OpenPersonList(QChar kind)
{
    calls << QStringLiteral("OpenPersonList(%1)").arg(kind);
    // 'P' maps to StaffList and any other character to PupilList. The call is logged before the
    // lookup, so it is recorded even when nothing opens.
    bringForwardOrOpen(*this, kind == QLatin1Char('P') ? frame::ChildKind::StaffList : frame::ChildKind::PupilList);
}

frame::TChildWindow *FakeHost::OpenHealthStaffList()
{
    calls << QStringLiteral("OpenHealthStaffList");
    return bringForwardOrOpen(*this, frame::ChildKind::PersMed);
}

void FakeHost::RefreshListWindows()
{
    calls << QStringLiteral("RefreshListWindows");
}

void FakeHost::LocatePerson(int id)
{
    calls << QStringLiteral("LocatePerson(%1)").arg(id);
}

void FakeHost::BuildEtabMenu()
{
    calls << QStringLiteral("BuildEtabMenu");
}

void FakeHost::BuildUserMenu()
{
    calls << QStringLiteral("BuildUserMenu");
}

void FakeHost::showHelp(int topic)
{
    calls << QStringLiteral("showHelp(%1)").arg(topic);
}

void FakeHost::CheckSchoolYear()
{
    calls << QStringLiteral("CheckSchoolYear");
}

void FakeHost::addFactory(frame::ChildKind kind, frame::ChildFactory factory)
{
    // insert replaces an earlier factory of the same kind.
    factories.insert(kind, std::move(factory));
}

void FakeHost::addCommand(const frame::CommandSpec &spec, frame::CommandHandler handler)
{
    // Keyed by action, so a later spec with the same action replaces the earlier entry.
    commands.insert(spec.action, {spec, std::move(handler)});
}

frame::TChildWindow *FakeHost::open(frame::ChildKind kind)
{
    // value() gives a default-constructed, empty factory for an unregistered kind, which tests
    // false here.
    const frame::ChildFactory f = factories.value(kind);
    if (!f)
        return nullptr;
    frame::ChildRequest req;
    req.kind = kind;
    req.tag = m_context.CurrentEtabId();
    req.etab = m_context.CurrentEtab();
    req.personId = m_context.CurrentPersonId();
    req.personKind = m_context.CurrentPersonKind();
    req.host = this;
    req.context = &m_context;
    req.dmd = m_dmd;
    frame::TChildWindow *w = nullptr;
    // A factory that throws ChildCancelled is logged as "cancelled" and yields null; any other
    // exception passes to the caller.
    try {
        w = f(req);
    } catch (const frame::ChildCancelled &) {
        calls << QStringLiteral("cancelled");
        return nullptr;
    }
    if (!w)
        return nullptr;
    // The tag is set after the factory returns, so the window carries the request's establishment
    // id whatever the factory did.
    w->setTag(req.tag);
    addChild(w);
    return w;
}

void FakeHost::addChild(frame::TChildWindow *w)
{
    w->attach(this, &m_context);
    m_area.addSubWindow(w);
    w->show();
    m_area.setActiveSubWindow(w);
}

bool FakeHost::runCommand(const QString &action)
{
    const auto it = commands.constFind(action);
    // An unknown action or an empty handler gives false.
    if (it == commands.cend() || !it->second)
        return false;
    // The request is built fresh on each call and dereferences m_dmd, so a host made with a null
    // database cannot run commands.
    it->second(frame::CommandRequest{*this, m_context, *m_dmd, &m_area});
    return true;
}

} // namespace tlm::testsupport
