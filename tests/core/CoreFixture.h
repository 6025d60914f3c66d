#pragma once
// Fixtures of the main program's tests: an installation per test (ORV_ROOT,
// registry values, a data folder holding the secured container with a fresh
// main database) and a driver that answers modal dialogs with real key and
// mouse events.

#include "core/Secure.h"
#include "platform/db/FbRuntime.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"
#include "platform/ui/MessageService.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>

namespace tlm::coretest {

// One Firebird runtime per test process, shared with the fixture library.
inline void configureRuntime()
{
    static QTemporaryDir dir;
    static const bool done = [] {
        db::FbRuntime::configure(dir.filePath(QStringLiteral("fbroot")));
        return true;
    }();
    Q_UNUSED(done);
}

inline void setValue(const QString &name, const QString &value)
{
    machine::Registry reg(machine::RootKey::LocalMachine);
    QVERIFY(reg.openKey(QStringLiteral("Software\\ORVANDIE\\TELMORA"), true));
    reg.writeString(name, value);
}

inline QString readValue(const QString &name, bool *exists = nullptr)
{
    machine::Registry reg(machine::RootKey::LocalMachine);
    const bool open = reg.openKey(QStringLiteral("Software\\ORVANDIE\\TELMORA"), false);
    const bool has = open && reg.valueExists(name);
    if (exists)
        *exists = has;
    return has ? reg.readString(name) : QString();
}

// An installation: the database can be filled through db() until seal()
// puts it into the container.
struct Installation
{
    test::TestDatabase tdb{(configureRuntime(), true)};

    Installation()
    {
        machine::Machine::setRoot(tdb.orvRoot());
        ui::MessageService::setRecording(true);
        ui::MessageService::clearTranscript();
        ui::MessageService::clearAnswers();
    }
    ~Installation() { machine::Machine::setRoot(QString()); }

    QString dataDir() const { return tdb.dataDir(); }
    // The fixture's attachment; tdb.commit() makes its work visible.
    db::FbDatabase &db() { return tdb.db(); }

    // The usual registry values of an installation.
    void writeFolders()
    {
        setValue(QStringLiteral("RepData"), dataDir());
        setValue(QStringLiteral("RepTmp"), tdb.rootDir() + QStringLiteral("/tmp"));
        setValue(QStringLiteral("RepAppli"), tdb.rootDir() + QStringLiteral("/appli"));
        setValue(QStringLiteral("FreqSvg"), QStringLiteral("3"));
    }

    // Detaches the fixture and secures the database into telmora.zip.
    void seal()
    {
        tdb.detach();
        const QString target = QDir(dataDir()).filePath(QStringLiteral("telmora.gdb"));
        if (tdb.databasePath() != target)
            QVERIFY(QFile::rename(tdb.databasePath(), target));
        core::TSecure secure;
        secure.setBaseDirectory(dataDir());
        secure.setCompressionLevel(1);
        QVERIFY(secure.Fermer());
    }

    QStringList dataFiles() const { return QDir(dataDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    bool secured() const { return dataFiles() == QStringList{QStringLiteral("telmora.zip")}; }
};

inline QStringList transcriptTexts()
{
    QStringList out;
    for (const auto &r : ui::MessageService::transcript())
        out << r.text;
    return out;
}

// Answers the modal dialogs of a test, in order: each time a modal widget
// is up, the next scripted step acts on it.
class ModalDriver : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;
    ModalDriver()
    {
        m_timer.setInterval(15);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }
    void then(const QString &objectName, Step step) { m_steps.push_back({objectName, std::move(step)}); }
    bool done() const { return m_steps.empty(); }
    QStringList mismatches;

    // Types a login into the login dialog and presses OK.
    void login(const QString &user, const QString &password, std::function<void()> before = nullptr)
    {
        then(QStringLiteral("LoginDialog"), [=](QWidget *w) {
            if (before)
                before();
            auto *name = w->findChild<QLineEdit *>(QStringLiteral("edtUserName"));
            auto *pwd = w->findChild<QLineEdit *>(QStringLiteral("edtPassword"));
            name->clear();
            QTest::keyClicks(name, user);
            pwd->clear();
            QTest::keyClicks(pwd, password);
            click(w, QStringLiteral("bbtOk"));
        });
    }
    void press(const QString &dialog, const QString &button)
    {
        then(dialog, [button](QWidget *w) { click(w, button); });
    }
    static void click(QWidget *w, const QString &button)
    {
        auto *b = w->findChild<QPushButton *>(button);
        QVERIFY2(b, qPrintable(button));
        QTest::mouseClick(b, Qt::LeftButton);
    }

private:
    void tick()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || m_scheduled)
            return;
        if (m_steps.empty()) {
            // A dialog nobody expected: refuse it so that the test goes on.
            mismatches << QStringLiteral("unexpected ") + w->objectName();
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            return;
        }
        auto [name, step] = m_steps.front();
        m_steps.pop_front();
        if (w->objectName() != name) {
            mismatches << name + QStringLiteral(" expected, ") + w->objectName() + QStringLiteral(" shown");
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            return;
        }
        // Run outside this timer's slot: a step that opens a nested modal
        // dialog must leave this timer free to answer it.
        QPointer<QWidget> target(w);
        m_scheduled = true;
        QTimer::singleShot(0, this, [this, target, step = std::move(step)] {
            m_scheduled = false;
            if (target)
                step(target.data());
        });
    }
    QTimer m_timer;
    bool m_scheduled = false;
    std::deque<std::pair<QString, Step>> m_steps;
};

} // namespace tlm::coretest
