// Helpers of the backup tool's tests: windows shown modally driven from a
// timer, files' digests, and the message transcript's texts.
#pragma once

#include "maintlib/UTools.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace backuptest {

// Runs action on the next modal window of type T once it shows (polling for
// at most 60 s); the window is closed after the action if still open.
template <class T>
void onModal(std::function<void(T *)> action)
{
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, tries, poll] {
        if (T *w = qobject_cast<T *>(QApplication::activeModalWidget()); w && w->isVisible()) {
            action(w);
            if (w->isVisible()) // a failed check inside the action left it open
                w->reject();
            *poll = nullptr; // breaks the cycle
            return;
        }
        if (++*tries < 3000)
            QTimer::singleShot(20, *poll);
        else
            *poll = nullptr;
    };
    QTimer::singleShot(0, *poll);
}

inline QByteArray digest(const QString &windowsPath)
{
    QFile f(maint::NativePath(windowsPath));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline QStringList texts()
{
    QStringList out;
    for (const auto &r : tlm::ui::MessageService::transcript())
        out << r.text;
    return out;
}

} // namespace backuptest
