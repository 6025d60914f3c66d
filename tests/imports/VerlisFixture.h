/*
 * Prepares the VERLIS import tests. Seed installs a machine into a test database and connects a
 * main data module to it. exportFile runs a Python generator to write an export zip under
 * <root>/in. The query helpers commit before reading, the dump covers only kImportTables, and
 * marker reads the registry variable for kRne. readLog returns a whole file as UTF-8.
 */
#pragma once
// A main database with its emulated machine, the program's own attachment
// (TdmdMain) and fictional VERLIS exports written by the generator script.

#include "core/Main_dmd.h"
#include "core/RegistryVariable.h"
#include "support/TableDump.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

namespace tlm::verlistest {

inline const QString kRne = QStringLiteral("0999001A");
// The tables an import may change.
inline const QStringList kImportTables = {"F_UAA", "F_ETO", "F_DIV", "F_MEF", "F_TABN", "F_ELE", "F_EAP", "F_ERE"};

struct Seed
{
    test::TestDatabase tdb;
    core::TdmdMain dmd;

    Seed()
    {
        // If installation fails, QVERIFY marks the test failed and returns from the constructor
        // early, leaving dmd unconnected.
        QVERIFY(tdb.installMachine());
        dmd.setDatabaseName(tdb.databasePath());
        dmd.Connect();
    }

    // Writes an export into <root>/in/<name> with the generator's options.
    QString exportFile(const QStringList &options = {},
                       const QString &name = QStringLiteral("ExportXML_TELMORA_0999001A.zip"))
    {
        QDir().mkpath(tdb.rootDir() + QStringLiteral("/in"));
        const QString out = tdb.rootDir() + QStringLiteral("/in/") + name;
        QProcess p;
        // The generator's path comes from TELMORA_SOURCE_DIR, and the output path is passed before
        // any extra options.
        p.start(QStringLiteral("python3"),
                QStringList{qEnvironmentVariable("TELMORA_SOURCE_DIR") + "/tests/fixtures/make_verlis_export.py", out} +
                    options);
        // On a timeout after 120 s or a non-zero exit, only stderr is logged and the path is
        // returned anyway.
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            qWarning() << p.readAllStandardError();
        return out;
    }

    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {})
    {
        tdb.commit();
        return tdb.db().selectRows(sql, values);
    }
    QVariant value(const QString &sql, const QVariantList &values = {})
    {
        tdb.commit();
        return tdb.db().selectValue(sql, values);
    }
    bool tableExists(const QString &name)
    {
        tdb.commit();
        return tdb.db().relationExists(name);
    }
    QString dump() { return test::dumpTables(tdb.db(), kImportTables); }
    QString marker() { return core::AppRegistry::read(kRne, false); }
};

// Returns an empty string when the file cannot be opened.
inline QString readLog(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace tlm::verlistest
