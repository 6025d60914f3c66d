#pragma once
// Drives and network shares of the emulated machine, kept in
// Machine::drivesFile() (JSON, readable and editable by tests and technicians):
//   drive letter -> native folder and kind (fixed, removable, network, CD, none);
//   UNC share "\\SERVER\share" -> native folder (the "network");
//   network connections: a letter connected to a UNC name (its folder is the share's);
//   removable drives may be "not ready" and may have a simulated capacity and free space.
// Drive C: exists by default as a fixed drive on ORV_ROOT/C.

#include <QChar>
#include <QList>
#include <QString>

#include <optional>

namespace tlm::machine {

// The Windows drive types, with their numbers (3 fixed, 4 network, ...).
enum class DriveType {
    Unknown = 0,
    NoRootDir = 1, // no such drive ("none")
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CDRom = 5,
    RamDisk = 6,
};

struct DriveInfo
{
    QChar letter; // upper-case 'A'..'Z'
    DriveType type = DriveType::Unknown;
    QString folder;        // native absolute folder of the drive's root (empty: none)
    QString remote;        // network drives: the UNC name connected ("\\SERVER\share")
    bool remember = false; // network drives: kept in the user's profile
    bool ready = true;     // removable drives: a disk is in the drive
    qint64 capacity = -1;  // simulated size in bytes (-1: the folder's file system)
    qint64 freeSpace = -1; // simulated free space in bytes (-1: idem)
    QString label;         // volume label

    QString root() const { return QString(letter) + QStringLiteral(":\\"); }
    QString name() const { return QString(letter) + QLatin1Char(':'); }
};

struct ShareInfo
{
    QString unc;    // "\\SERVER\share", case as registered
    QString folder; // native absolute folder
};

// Windows network error numbers answered by the connection calls.
namespace NetError {
constexpr int Ok = 0;
constexpr int BadNetName = 67;      // the share does not exist
constexpr int AlreadyAssigned = 85; // the letter is in use
constexpr int BadDevice = 1200;     // not a drive letter
constexpr int NotConnected = 2250;  // no such connection
constexpr int CannotWrite = 1392;   // the machine's files could not be written
} // namespace NetError

class Drives
{
public:
    // Drive letter of "X:", "x:\path", "X"; nullopt for anything else (UNC, relative, native).
    static std::optional<QChar> letterOf(const QString &path);

    static QList<DriveInfo> list(); // sorted by letter
    static std::optional<DriveInfo> drive(QChar letter);
    static DriveType type(QChar letter); // NoRootDir when absent

    // Adds or replaces a drive. A relative folder is taken below ORV_ROOT; the
    // folder is created for fixed drives. Not for network drives (see addConnection).
    static bool setDrive(QChar letter, const QString &folder, DriveType type, const QString &label = QString());
    static bool removeDrive(QChar letter);
    static bool setReady(QChar letter, bool ready);
    // Simulated capacity and free space in bytes (-1, -1 returns to the real values).
    static bool setSpace(QChar letter, qint64 capacity, qint64 freeSpace);
    // Capacity and free space (simulated, or of the folder's file system); nullopt
    // when the drive is absent or not ready.
    static std::optional<std::pair<qint64, qint64>> space(QChar letter);
    static bool isReady(QChar letter);

    // Shares of the network. A relative folder is taken below ORV_ROOT and created.
    static bool addShare(const QString &unc, const QString &folder);
    static bool removeShare(const QString &unc);
    static QList<ShareInfo> shares();
    // Native folder of "\\SERVER\share" (any case); empty when unknown.
    static QString shareFolder(const QString &unc);

    // Network connections, answering NetError numbers. localName is "F:" (or "F");
    // remoteName a registered share "\\SERVER\share" (optionally a folder below it).
    static int addConnection(const QString &localName, const QString &remoteName, bool remember);
    // name is a local name ("F:") or a remote name; every connection to that remote ends.
    static int cancelConnection(const QString &name, bool updateProfile = true, bool force = false);
    // The remote name connected to a local name; nullopt when none.
    static std::optional<QString> connection(const QString &localName);

    static QString lastError();
};

} // namespace tlm::machine
