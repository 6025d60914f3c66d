#pragma once
// The Firebird runtime shared by every program of the suite and every Firebird
// tool they start: a private Firebird root folder holding our firebird.conf
// (SuperClassic, so that several processes may open one file; embedded for
// plain paths, network for "host:path") and a lock folder, both used by every
// process that touches the same database files.

#include <QProcessEnvironment>
#include <QString>

namespace tlm::db {

class FbRuntime
{
public:
    // Builds (or completes) the private root below rootDir: firebird.conf,
    // links to the installed Firebird files, a real copy of the character-set
    // library, the lock and temporary folders. Does not touch this process.
    // Throws FbError when the installed Firebird cannot be found or the folder
    // cannot be written.
    static void prepare(const QString &rootDir);

    // prepare(rootDir), then applies the root to this process (FIREBIRD and
    // FIREBIRD_LOCK). Call it before the first attachment: the client library
    // reads its configuration once per process, so once a database has been
    // used a different root is refused (FbError); the same root again is fine.
    static void configure(const QString &rootDir);

    static bool isConfigured();
    // The root applied by configure() ("" before).
    static QString rootDir();
    // The lock folder of a root.
    static QString lockDir(const QString &rootDir);
    // The installed Firebird (Debian's folder holding plugins/, intl/, ...).
    // TELMORA_FIREBIRD_HOME overrides it.
    static QString installedHome();

    // Environment for a Firebird tool (gbak, gfix, gsec, isql-fb) started by
    // this process: the current environment with our root and lock folder,
    // and the credentials given here only (never set process-wide). An empty
    // user or password removes the inherited variable.
    static QProcessEnvironment childEnvironment(const QString &user = QString(), const QString &password = QString());
    // Same, for an explicit root (used before/without configure()).
    static QProcessEnvironment childEnvironment(const QString &rootDir, const QString &user, const QString &password);

    // Full path of a Firebird tool ("gbak", "isql-fb", ...), "" when absent.
    static QString toolPath(const QString &tool);

    // Marks the client library as used (called by the layer on first attach).
    static void markLibraryUsed();
};

} // namespace tlm::db
