/*
 * Keeps one process-wide log path in a mutex-guarded static. open chooses and creates the folder
 * with owner-only access, and close clears the path so that writes stop. write appends one line
 * tagged with the time and process id, rotating the file first once it has reached its size limit.
 * withoutValues masks the values quoted in server texts. showFailure builds a message and a cause
 * from the exception's type, logs both with the values masked, and shows the message in an error
 * box.
 */
#include "core/ProgramLog.h"

#include "platform/db/ETelmora.h"
#include "platform/db/FbError.h"
#include "platform/ui/MessageService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QRegularExpression>

#include <mutex>

namespace tlm::core {

namespace {

// Rotation threshold: 512 * 1024 = 524288 bytes. kKept older files are kept as .1 to .3.
constexpr qint64 kMaxSize = 512 * 1024;
constexpr int kKept = 3;

struct LogState
{
    std::mutex mutex;
    QString path;
};

// A function-local static, created on first use and shared by every call.
LogState &logState()
{
    static LogState s;
    return s;
}

// With XDG_STATE_HOME unset and a home of /home/u, the result is /home/u/.local/state/telmora.
QString stateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(base).filePath(QStringLiteral("telmora"));
}

// Called before each write. At or past the limit, .3 is removed, .2 becomes .3, .1 becomes .2 and
// the current file becomes .1, so the next open creates a fresh file. A missing file has size 0
// and is left alone.
void rotate(const QString &path)
{
    if (QFileInfo(path).size() < kMaxSize)
        return;
    QFile::remove(path + QLatin1Char('.') + QString::number(kKept));
    for (int i = kKept - 1; i >= 1; --i)
        QFile::rename(path + QLatin1Char('.') + QString::number(i), path + QLatin1Char('.') + QString::number(i + 1));
    QFile::rename(path, path + QStringLiteral(".1"));
}

} // namespace

void ProgramLog::open(const QString &program, const QString &folder)
{
    const QString dir = folder.isEmpty() ? stateFolder() : folder;
    QDir().mkpath(dir);
    // Owner read, write and search only, on the log folder.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    std::lock_guard lock(logState().mutex);
    logState().path = QDir(dir).filePath(program + QStringLiteral(".log"));
}

void ProgramLog::close()
{
    std::lock_guard lock(logState().mutex);
    logState().path.clear();
}

bool ProgramLog::isOpen()
{
    std::lock_guard lock(logState().mutex);
    return !logState().path.isEmpty();
}

QString ProgramLog::path()
{
    std::lock_guard lock(logState().mutex);
    return logState().path;
}

// The mutex is held through rotation and append, so concurrent writers cannot interleave. When the
// log is closed or the file cannot be opened, the line is dropped silently.
void ProgramLog::write(const QString &line)
{
    std::lock_guard lock(logState().mutex);
    const QString path = logState().path;
    if (path.isEmpty())
        return;
    rotate(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // Set on every write, so a file just created here is also restricted to owner read and write.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Newlines in the text become spaces, so each entry stays on one line in the form "stamp [pid]
    // text".
    f.write((stamp + QStringLiteral(" [") + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("] ") +
             QString(line).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QLatin1Char('\n'))
                .toUtf8());
}

QString ProgramLog::withoutValues(const QString &serverText)
{
    QString t = serverText;
    // "Problematic key value is ("ELENOM" = 'DURAND')": the key's value.
    const int key = t.indexOf(QStringLiteral("Problematic key value"), 0, Qt::CaseInsensitive);
    if (key >= 0)
        t = t.left(key) + QStringLiteral("Problematic key value (...)");
    // Quoted strings and values: "conversion error from string "xyz"", 'abc'.
    static const QRegularExpression fromString(QStringLiteral("(from string )\"[^\"]*\""));
    t.replace(fromString, QStringLiteral("\\1\"...\""));
    static const QRegularExpression single(QStringLiteral("'[^']*'"));
    t.replace(single, QStringLiteral("'...'"));
    // Keeps the label up to its colon and drops the rest of the line: "pour le champ ELENOM : abc"
    // becomes "pour le champ ELENOM : ...".
    static const QRegularExpression field(QStringLiteral("(pour le champ \\S+ :).*$"));
    t.replace(field, QStringLiteral("\\1 ..."));
    // An equals sign and the value after it, up to a comma, parenthesis or blank, are masked: "ID
    // = 42)" becomes "ID = ...)".
    static const QRegularExpression equals(QStringLiteral("= *[^,)\\s]+"));
    t.replace(equals, QStringLiteral("= ..."));
    // Runs of whitespace are collapsed and the ends trimmed, giving a single line.
    return t.simplified();
}

void showFailure(const std::exception &failure)
{
    QString shown, cause;
    // For ETelmora the cause is filled only when it has one. The code prefix is added only when
    // either code is nonzero.
    if (auto *t = dynamic_cast<const ETelmora *>(&failure)) {
        shown = t->message();
        if (t->hasCause()) {
            cause = (t->sqlCode() != 0 || t->gdsCode() != 0)
                        ? QStringLiteral("SQLCODE %1, GDS %2: ").arg(t->sqlCode()).arg(t->gdsCode())
                        : QString();
            cause += ProgramLog::withoutValues(t->serverText());
        }
    } else if (auto *f = dynamic_cast<const db::FbError *>(&failure)) {
        shown = f->text();
        cause = QStringLiteral("SQLCODE %1, GDS %2: ").arg(f->sqlCode()).arg(f->gdsCode()) +
                ProgramLog::withoutValues(f->text());
        shown = f->text();
    } else {
        shown = QString::fromUtf8(failure.what());
    }
    // The logged copy of the shown text is masked, while the error box shows it in full.
    ProgramLog::write(QStringLiteral("Erreur affichée : ") + ProgramLog::withoutValues(shown) +
                      (cause.isEmpty() ? QString() : QStringLiteral(" ; cause : ") + cause));
    ui::MessageService::showError(shown);
}

// Rethrowing recovers the exception's type. Anything not derived from std::exception gets a fixed
// message.
void showFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        showFailure(e);
    } catch (...) {
        ProgramLog::write(QStringLiteral("Erreur affichée : Erreur inattendue"));
        ui::MessageService::showError(QStringLiteral("Erreur inattendue"));
    }
}

} // namespace tlm::core
