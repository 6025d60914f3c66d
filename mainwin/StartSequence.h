#pragma once
// The start of the main program without its window: folders from the
// registry, the login loop (unsecure the container, connect, check the
// database version, check the user), the backup reminder, the school year,
// the choice of the establishment and the menus, in that order. What needs
// the person at the screen goes through TStartScreen, so the sequence runs in
// tests with a scripted screen. It also owns the container's state: whoever
// took the files out puts them back (secureAgain).

#include "core/Secure.h"

#include <QDate>
#include <QString>

#include <functional>
#include <stdexcept>

namespace tlm::core {
class TdmdMain;
}
namespace tlm::frame {
class TWorkContext;
}

namespace tlm::mainwin {

// What the start sequence asks of the screen.
class TStartScreen
{
public:
    virtual ~TStartScreen() = default;
    // "Informations utilisateur": false when the person gives up.
    virtual bool askLogin(QString *user, QString *password) = 0;
    // The user is known (status bar).
    virtual void loggedIn(const QString &user) = 0;
    // The school year is known; changeDue: the change day of the next year is reached.
    virtual void schoolYearKnown(int year, bool changeDue) = 0;
    // The establishments exist: their menu, then the choice; false on cancel.
    virtual bool chooseEtab() = 0;
    // User menu, toolbar state 0, rights of the user.
    virtual void ready() = 0;
};

class TStartSequence
{
public:
    enum class Outcome {
        Started,   // logged in, establishment chosen
        GaveUp,    // login cancelled or the container could not be opened
        Cancelled, // establishment choice cancelled
        Failed     // error shown to the user
    };
    // The steps after the folders, in the order they run.
    enum class Step {
        Login,
        BackupReminder,
        SchoolYear,
        Establishment,
        Menus
    };

    static inline const QString ExpectedVersion = QStringLiteral("7.0");

    TStartSequence(core::TdmdMain &dmd, core::TSecure &secure, frame::TWorkContext &context, TStartScreen &screen);

    // A step built elsewhere (the backup reminder) plugs in here; it runs in
    // its place in the order and its errors end the start like the others.
    void setStep(Step step, std::function<void()> run);

    Outcome run();

    // Steps, public for the window that runs some of them again.
    void readFolders();
    bool login(); // false: the person gave up
    void checkDatabaseVersion();
    // Reads (or, when blank, computes and stores) the school year into the
    // context; returns whether the change day of the next year is reached.
    bool checkSchoolYear(const QDate &today);

    // The change date of a school-year change day "dd/mm" in a year (01/09
    // when the text is not a day; 29/02 falls on the last day of February).
    static QDate changeDate(const QString &dayMonth, int year);
    static bool validDayMonth(const QString &text);

    // Container state: true while this program holds the database outside it.
    bool unsecured() const { return m_unsecured; }
    // Closes nothing; secures the container when this program opened it, and
    // makes the data folder and its files the user's only.
    void secureAgain();
    // Folders 0700, files 0600; after unsecuring, the hidden temporaries a
    // killed securing left are removed.
    void protectDataFiles(bool afterUnsecuring);
    static void ownerOnly(const QString &path);

private:
    void runStep(Step step);

    core::TdmdMain &m_dmd;
    core::TSecure &m_secure;
    frame::TWorkContext &m_context;
    TStartScreen &m_screen;
    std::function<void()> m_backupReminder;
    bool m_unsecured = false;
};

// The run-time's silent abort ("Opération abandonnée").
class EAbort : public std::runtime_error
{
public:
    EAbort() : std::runtime_error("Opération abandonnée") {}
    static QString text() { return QStringLiteral("Opération abandonnée"); }
};

} // namespace tlm::mainwin
