/*
 * Builds, for each test, a visits data set, a host bound to its data module and a temporary folder
 * that receives prints. Message boxes are recorded, and queued answers are cleared. The clock is
 * pinned to 10 March 2025 at 10:20, and the destructor releases it. The constructor also sets the
 * establishment, the user and a "dir:" printer aimed at that folder, and it registers the people
 * and medical factories. After that, open() only has to make a person current before asking the
 * host for a window kind.
 */
#pragma once
// A fresh installation on a stand-in host with the people and medical windows
// registered, the clock pinned to 10/03/2025 and the message boxes recorded.

#include "visits/VisitFixture.h"

#include "medical/MedicalWindows.h"
#include "people/PeopleWindows.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageService.h"
#include "support/FakeHost.h"

#include <QTemporaryDir>

namespace tlm::medicaltest {

struct Scene
{
    visitstest::Visits v;
    // Members are built in declaration order, so v exists before host takes the address of its
    // dmd.
    testsupport::FakeHost host{&v.dmd};
    QTemporaryDir out;

    Scene()
    {
        ui::MessageService::setRecording(true);
        ui::MessageService::clearTranscript();
        ui::MessageService::clearAnswers();
        base::Clock::setFixed(QDateTime(QDate(2025, 3, 10), QTime(10, 20)));
        host.context().setCurrentEtab(v.rne, 1);
        host.context().setUser(QStringLiteral("anne"), v.nurse);
        host.context().setPrinterName(QStringLiteral("dir:") + out.path());
        people::registerPeopleWindows(host);
        medical::registerMedicalWindows(host);
    }
    ~Scene() { base::Clock::reset(); }

    // Opens the window of a person as the frame does.
    template <typename W>
    W *open(frame::ChildKind kind, int person, QChar personKind = QLatin1Char('E'))
    {
        host.context().setCurrentPerson(person, personKind);
        return qobject_cast<W *>(host.open(kind));
    }
    static QStringList texts()
    {
        QStringList out;
        for (const auto &r : ui::MessageService::transcript())
            out << r.text;
        return out;
    }
    static QString lastText()
    {
        const auto t = ui::MessageService::transcript();
        return t.isEmpty() ? QString() : t.last().text;
    }
    QList<QVariantList> rows(const QString &sql, const QVariantList &params = {})
    {
        // The pending transaction is committed first, so rows a window has just written are
        // visible to the select.
        v.tdb().commit();
        return v.tdb().db().selectRows(sql, params);
    }
    int count(const QString &sql, const QVariantList &params = {}) { return v.count(sql, params); }
};

} // namespace tlm::medicaltest
