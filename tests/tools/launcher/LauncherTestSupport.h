// Helpers shared by the launcher's tests.
#pragma once

#include "tools/launcher/UFMain.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace launchertest {

// A host that records what the script asked of the window.
class RecordingHost : public tlm::launcher::TInterpreterHost
{
public:
    // Records each splash text in order and always reports success, so the script sees the splash
    // as shown.
    bool ShowSplash(const QString &text) override
    {
        splashes.append(text);
        return true;
    }
    void HideSplash() override { ++hides; }
    // Each call appends one entry built as text|type|buttons, e.g. ("Bonjour", "mtWarning",
    // {"mbYes","mbNo"}) records "Bonjour|mtWarning|mbYes,mbNo"; the reply is taken from the front
    // of answers, and once the queue is empty every further box answers MRNONE.
    QString MessageDlg(const QString &text, const QString &type, const QStringList &buttons) override
    {
        boxes.append(text + QLatin1Char('|') + type + QLatin1Char('|') + buttons.join(QLatin1Char(',')));
        return answers.isEmpty() ? QStringLiteral("MRNONE") : answers.takeFirst();
    }
    void ShowError(const QString &text) override { errors.append(text); }
    // Does nothing: the tests run without an event loop to pump.
    void ProcessMessages() override {}

    // The tests read splashes, boxes and errors after a run; answers must be filled before the
    // run, because each dialog consumes one reply.
    QStringList splashes, boxes, errors, answers;
    int hides = 0;
};

inline QString sourceDir()
{
    return qEnvironmentVariable("TELMORA_SOURCE_DIR");
}
inline QString goldenDir()
{
    return sourceDir() + QStringLiteral("/tests/tools/launcher/golden");
}

// Parent folders are created first so a path in a new folder works; if the file cannot be opened,
// QVERIFY2 records a failure naming the path and leaves this helper without writing.
inline void writeText(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// An unreadable or missing file gives an empty array, so callers must check for emptiness
// themselves.
inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs script lines through a fresh interpreter; answers the trace.
inline QStringList runLines(const QStringList &lines, RecordingHost &host,
                            const QStringList &params = {"ORV_Ctrl", "script.zvl"},
                            tlm::launcher::TInterpreterOptions options = {})
{
    // Each call builds a new interpreter, so no variables, labels or stacks leak between rows; the
    // default parameters stand for the launcher and a script name.
    tlm::launcher::TInterpreter interpreter(params, &host, options);
    interpreter.RunScriptLines(lines);
    return interpreter.TraceTexts();
}

} // namespace launchertest
