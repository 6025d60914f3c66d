/*
 * Builds the visit window on the fixture database and captures what it shows and prints. The
 * constructor switches message recording on, empties the transcript and queued answers, fixes the
 * clock, and sets the host context's establishment, user and printer. open() reads the user id
 * back from that context, so a Scene has to exist before any window is opened. storedVisit()
 * writes rows built from visitRow(). texts(), jobs() and lastJson() read back the recorded
 * messages and the files left in the temporary folder.
 */
#pragma once
// The visit window on a stand-in host, as the window tests drive it: a fixed
// clock (10/03/2025 10:20), the nurse logged in, a folder printer, the
// message transcript recorded.

#include "VisitFixture.h"

#include "platform/base/Clock.h"
#include "platform/ui/MessageService.h"
#include "support/FakeHost.h"
#include "visits/Passage_frm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tlm::visitstest {

using ui::MessageService;
using visits::TfrmPassage;

struct Scene
{
    visitstest::Visits v;
    // The host is built from the fixture's data module, so v has to be declared before it: members
    // are initialised in declaration order.
    testsupport::FakeHost host{&v.dmd};
    QTemporaryDir out;

    Scene()
    {
        MessageService::setRecording(true);
        MessageService::clearTranscript();
        MessageService::clearAnswers();
        base::Clock::setFixed(QDateTime(QDate(2025, 3, 10), QTime(10, 20)));
        host.context().setCurrentEtab(v.rne, 1);
        host.context().setUser(QStringLiteral("anne"), v.nurse);
        // The "dir:" prefix followed by the temporary folder's path is where jobs() and lastJson()
        // later look for printed files.
        host.context().setPrinterName(QStringLiteral("dir:") + out.path());
    }
    // Only the clock is reset here; recording and the host context are left as the constructor set
    // them.
    ~Scene() { base::Clock::reset(); }

    TfrmPassage *open(QChar mode = QLatin1Char('N'), int pnum = 0, int person = 0, QChar kind = QLatin1Char('E'))
    {
        TfrmPassage::Opening o;
        o.etab = v.rne;
        o.userMifId = host.context().UserMifId();
        // A person of 0 falls back to the fixture's pupil, so a staff window has to pass both
        // staffId and kind 'P'.
        o.personId = person ? person : v.pupilId;
        o.personKind = kind;
        o.mode = mode;
        o.visitNumber = pnum;
        auto *w = new TfrmPassage(&v.dmd, o);
        host.addChild(w);
        return w;
    }
    // A visit of the pupil on 10/03/2025 for one reason, to complete before
    // it is stored.
    test::TestDatabase::Visit visitRow() const
    {
        test::TestDatabase::Visit t;
        t.persnum = v.pupilId;
        t.rne = v.rne;
        t.nurse = v.nurse;
        t.date = QDate(2025, 3, 10);
        t.motifs = {20};
        return t;
    }
    int storedVisit(const QString &nature = QStringLiteral("P"), int nurse = -1, int person = 0)
    {
        test::TestDatabase::Visit t = visitRow();
        if (person)
            t.persnum = person;
        // The default of -1 keeps the fixture nurse, which leaves 0 free to be stored as a nurse
        // id.
        if (nurse >= 0)
            t.nurse = nurse;
        t.nature = nature;
        return v.tdb().addVisit(t);
    }
    static QStringList texts()
    {
        QStringList out;
        for (const auto &r : MessageService::transcript())
            out << r.text;
        return out;
    }
    QStringList jobs(const QString &ext) const
    {
        return QDir(out.path()).entryList({QStringLiteral("*.") + ext}, QDir::Files, QDir::Name);
    }
    QString lastJson() const
    {
        // The first .json job in name order is read; with no job, value(0) gives an empty file
        // name.
        QFile f(out.filePath(jobs(QStringLiteral("json")).value(0)));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
};

} // namespace tlm::visitstest
