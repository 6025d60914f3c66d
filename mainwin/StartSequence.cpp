/*
 * Drives the start of the program without its window. run() reads the folders, loops on login
 * until a user is accepted or the person gives up, runs the plugged-in backup reminder, fixes the
 * school year, then lets the screen choose an establishment. Every failure in these steps is
 * turned into one error message and Outcome::Failed. Opening the container sets m_unsecured, and
 * secureAgain() later puts the files back and narrows their permissions.
 */
#include "mainwin/StartSequence.h"

#include "core/Main_dmd.h"
#include "core/ProgramLog.h"
#include "core/RegistryVariable.h"
#include "frame/WorkContext.h"
#include "platform/base/Clock.h"
#include "platform/db/ETelmora.h"
#include "platform/db/FbError.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace tlm::mainwin {

using tlm::ETelmora;
using core::ProgramLog;
using core::TSecure;
using ui::MessageService;

namespace {
const QString kDefault = QStringLiteral("Default");
}

TStartSequence::TStartSequence(core::TdmdMain &dmd, TSecure &secure, frame::TWorkContext &context, TStartScreen &screen)
    : m_dmd(dmd), m_secure(secure), m_context(context), m_screen(screen)
{}

void TStartSequence::setStep(Step step, std::function<void()> run)
{
    // Only the backup reminder can be plugged in; a function given for any other step is dropped.
    if (step == Step::BackupReminder)
        m_backupReminder = std::move(run);
}

TStartSequence::Outcome TStartSequence::run()
{
    try {
        readFolders();
        if (!login())
            return Outcome::GaveUp;
        m_screen.loggedIn(m_context.UserName());
        runStep(Step::BackupReminder);
        // Today's date is read here and passed in, so checkSchoolYear can be driven with any date.
        const bool changeDue = checkSchoolYear(ui::Clock::today());
        m_screen.schoolYearKnown(m_context.SchoolYear(), changeDue);
        m_dmd.IBqryEtab.close();
        m_dmd.IBqryEtab.open();
        m_dmd.IBqryEtab.first();
        // The choice is asked only when at least one establishment exists and the first row has a
        // non-blank UAARNE; otherwise the sequence goes straight to ready().
        if (!m_dmd.IBqryEtab.isEmpty() && !core::IsBlank(m_dmd.IBqryEtab.value(QStringLiteral("UAARNE")).toString())) {
            if (!m_screen.chooseEtab())
                return Outcome::Cancelled;
        }
        m_screen.ready();
        return Outcome::Started;
    } catch (const ETelmora &e) {
        MessageService::showError(e.message());
    } catch (const EAbort &) {
        MessageService::showError(EAbort::text());
    } catch (const db::FbError &e) {
        MessageService::showError(e.text());
    } catch (const std::exception &e) {
        MessageService::showError(QString::fromUtf8(e.what()));
    }
    return Outcome::Failed;
}

void TStartSequence::runStep(Step step)
{
    // With no reminder plugged in, this step does nothing.
    if (step == Step::BackupReminder && m_backupReminder)
        m_backupReminder();
}

void TStartSequence::readFolders()
{
    m_context.setPrinterName(core::AppRegistry::read(QStringLiteral("Imprimante")));
    m_context.setAppDir(core::AppRegistry::read(QStringLiteral("RepAppli")));
    // Windows-form folders are compared without case (the data folder is
    // lowered and found again component by component); native folders are
    // taken as they are, their case mattering here.
    m_context.setDataDir(core::AppRegistry::folder(QStringLiteral("RepData"), true));
    m_context.setTmpDir(core::AppRegistry::folder(QStringLiteral("RepTmp")));
    // Health data stay private on a shared machine: what this program
    // creates is its user's only.
    ::umask(S_IRWXG | S_IRWXO);
    // Permissions are narrowed on the folders as they already exist, before the container is
    // touched.
    for (const QString &dir : {m_context.DataDir(), m_context.TmpDir()})
        ownerOnly(dir);
    m_secure.setBaseDirectory(m_context.DataDir());
    QString day = core::AppRegistry::read(QStringLiteral("JourChangAnn")).trimmed();
    // A missing, "Default" or impossible value such as "31/02" falls back to 1 September.
    if (day.isEmpty() || day == kDefault || !validDayMonth(day))
        day = QStringLiteral("01/09");
    m_context.setYearChangeDay(day);
}

bool TStartSequence::login()
{
    // Any earlier connection is dropped, so each pass of the loop connects anew.
    if (m_dmd.isConnected())
        m_dmd.Disconnect();
    m_dmd.setDatabaseName(QDir(m_context.DataDir()).filePath(TSecure::DatabaseName));
    for (;;) {
        QString user, password;
        if (!m_screen.askLogin(&user, &password))
            return false;
        // Blanks typed after the name or the password do not count.
        user = core::TrimRight(user);
        password = core::TrimRight(password);
        // Failing to open the container ends the login without a message, which run() reports as
        // GaveUp.
        if (!m_secure.Ouvrir())
            return false;
        // The flag is set before connecting, so a throw from Connect or from the version check
        // still leaves the container for secureAgain() to secure.
        m_unsecured = true;
        ProgramLog::write(QStringLiteral("Conteneur ouvert"));
        protectDataFiles(true);
        try {
            m_dmd.Connect();
        } catch (const std::exception &) {
            throw ETelmora(QStringLiteral("Connexion à la base TELMORA impossible"));
        }
        checkDatabaseVersion();
        // An empty optional means the name or password was refused; a value is kept with the user
        // name in the context.
        const std::optional<int> mif = m_dmd.checkLogin(user, password);
        if (mif) {
            m_context.setUser(user, *mif);
            return true;
        }
        m_dmd.Disconnect();
        // After a refused login the container is secured again before the next attempt, and the
        // flag is cleared only when that succeeds.
        if (m_secure.Fermer()) {
            m_unsecured = false;
            ProgramLog::write(QStringLiteral("Conteneur sécurisé (échec de la connexion)"));
        }
        MessageService::showError(QStringLiteral("Echec de la connexion"));
        m_dmd.IBqryUsers.close();
    }
}

void TStartSequence::checkDatabaseVersion()
{
    const QString version = m_dmd.databaseVersion();
    if (version != ExpectedVersion) {
        MessageService::showError(QStringLiteral("La version de la base de données (V") + version +
                                  QStringLiteral(") ne correspond pas à la version attendue par l'applicatif (V") +
                                  ExpectedVersion + QStringLiteral(")"));
        // The mismatch has already been shown, so the sequence ends with the silent abort.
        throw EAbort();
    }
}

bool TStartSequence::checkSchoolYear(const QDate &today)
{
    try {
        const QString annee = m_dmd.readSchoolYear();
        bool ok = false;
        const int stored = annee.toInt(&ok);
        if (!core::IsBlank(annee) && ok) {
            m_context.setSchoolYear(stored);
        } else if (!core::IsBlank(annee)) {
            // A stored year that is not a number lands in the catch below, so it ends with the
            // same message as a read error.
            throw ETelmora(QString());
        } else {
            const int y = today.year();
            // Example with change day 01/09: on 2024-10-15 the date is past 2024-09-01, so the
            // year is 2024; on 2024-06-10 it is not, so the year is 2023.
            m_context.setSchoolYear(today >= changeDate(m_context.YearChangeDay(), y) ? y : y - 1);
            m_dmd.writeSchoolYear(m_context.SchoolYear());
        }
        // Example: stored year 2023, today 2024-10-15 and change day 01/09; the next change date
        // is 2024-09-01, so a change is due.
        return today >= changeDate(m_context.YearChangeDay(), m_context.SchoolYear() + 1);
    } catch (...) {
        if (m_dmd.IBqryAnnee.isOpen())
            m_dmd.IBqryAnnee.close();
        throw ETelmora(QStringLiteral("Impossible d'obtenir l'année scolaire"));
    }
}

QDate TStartSequence::changeDate(const QString &dayMonth, int year)
{
    const QStringList parts = dayMonth.split(QLatin1Char('/'));
    int day = 1, month = 9;
    if (parts.size() == 2) {
        bool okd = false, okm = false;
        const int d = parts[0].trimmed().toInt(&okd), m = parts[1].trimmed().toInt(&okm);
        // Any day from 1 to 31 passes here, and the clamp below places "31/09" on 30 September.
        if (okd && okm && m >= 1 && m <= 12 && d >= 1 && d <= 31) {
            day = d;
            month = m;
        }
    }
    const int last = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, qMin(day, last));
}

bool TStartSequence::validDayMonth(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const int d = m.captured(1).toInt(), mo = m.captured(2).toInt();
    // Year 2000 is a leap year, so "29/02" is accepted and changeDate later moves it to the 28th
    // in other years.
    return mo >= 1 && mo <= 12 && d >= 1 && d <= QDate(2000, mo, 1).daysInMonth();
}

void TStartSequence::secureAgain()
{
    if (m_unsecured) {
        const bool secured = m_secure.Fermer();
        // The flag is cleared even when securing fails, so a second call does not try again; the
        // log records which case happened.
        m_unsecured = false;
        ProgramLog::write(secured ? QStringLiteral("Conteneur sécurisé")
                                  : QStringLiteral("Echec de la sécurisation du conteneur"));
    }
    // Permissions are narrowed whether or not this program opened the container.
    protectDataFiles(false);
}

void TStartSequence::ownerOnly(const QString &path)
{
    const QFileInfo info(path);
    // A symbolic link is skipped, so chmod never reaches the file the link points to.
    if (path.isEmpty() || !info.exists() || info.isSymLink())
        return;
    // Folders keep the owner's execute bit so the owner can still enter them.
    const mode_t mode = info.isDir() ? S_IRWXU : (S_IRUSR | S_IWUSR);
    ::chmod(QFile::encodeName(path).constData(), mode);
}

void TStartSequence::protectDataFiles(bool afterUnsecuring)
{
    const QDir data(m_context.DataDir());
    if (m_context.DataDir().isEmpty() || !data.exists())
        return;
    ownerOnly(data.path());
    ownerOnly(data.filePath(TSecure::ContainerName));
    for (const QString &name : TSecure::securedNames())
        ownerOnly(data.filePath(name));
    // When securing, only permissions change; stale temporaries are removed only right after
    // unsecuring.
    if (!afterUnsecuring)
        return;
    // The database was inside the container, the sign that no other program
    // of the suite runs: what a securing killed half-way left goes.
    const QStringList stale =
        data.entryList({QStringLiteral(".telmora.zip.*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : stale) {
        QFile::remove(data.filePath(name));
        ProgramLog::write(QStringLiteral("Fichier temporaire abandonné supprimé : ") + name);
    }
}

} // namespace tlm::mainwin
