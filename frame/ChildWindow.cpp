#include "frame/ChildWindow.h"

#include "frame/FrameHost.h"
#include "frame/WorkContext.h"

#include <QEvent>

namespace tlm::frame {

bool isActivityKind(ChildKind kind)
{
    switch (kind) {
    case ChildKind::ActAE:
    case ChildKind::ActRE:
    case ChildKind::ActMPDA:
    case ChildKind::ActReunion:
    case ChildKind::ActFormation:
    case ChildKind::ActDivers:
        return true;
    default:
        return false;
    }
}

TChildWindow::TChildWindow(ChildKind kind, QWidget *parent) : QMdiSubWindow(parent), m_kind(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Made the frame's active child (the frame being active already, no
    // window activation reaches the new child): the same hook.
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] { activated(); });
}

bool TChildWindow::event(QEvent *e)
{
    // The frame's window activated again with this child active.
    if (e->type() == QEvent::WindowActivate)
        activated();
    return QMdiSubWindow::event(e);
}

void TChildWindow::attach(TFrameHost *host, TWorkContext *context)
{
    m_host = host;
    m_context = context;
}

TFrameHost *TChildWindow::host() const
{
    return m_host;
}

TWorkContext *TChildWindow::context() const
{
    return m_context.data();
}

bool TChildWindow::isActiveChild() const
{
    return m_host && m_host->activeChild() == this;
}

void TChildWindow::tellToolbarState(int state) const
{
    if (m_host)
        m_host->SetToolbarState(state);
}

void TChildWindow::askHelp(int topic) const
{
    if (m_host)
        m_host->showHelp(topic);
}

} // namespace tlm::frame
