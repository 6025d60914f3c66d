/*
 * Gives the import tests a ready database and the archives they read. Installation builds a test
 * database with an installed machine and connects a main data module to it. Its query helpers
 * commit the pending work before they read, so results include what the module wrote. KdmEtabFiles
 * lays out one establishment's dBase tables. writeKdmArchive writes a list of those tables through
 * a private staging folder and zips them into one archive. The registry marker helpers and shown()
 * let a test inspect what an import left in the registry and in the message transcript.
 */
#pragma once
// A fresh installation (machine, registry, database) with a main data module
// connected to it, and the KDM archives the import tests read: dBase tables
// written by dbf.py for fictional establishments, zipped onto a drive.

#include "core/Main_dmd.h"
#include "fixtures/DbfWriter.h"
#include "platform/machine/Drives.h"
#include "platform/machine/Registry.h"
#include "platform/ui/MessageService.h"
#include "support/TableDump.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QtTest>

namespace tlm::importtest {

using testfixtures::DbfTableDesc;

// Two establishment codes; kCode is the default code of KdmEtabFiles.
inline const QString kCode = QStringLiteral("0999001A");
inline const QString kOther = QStringLiteral("0999002B");

// tdb is declared before dmd, so it is built first and the constructor can install the machine
// before dmd connects; dmd is destroyed before tdb.
struct Installation
{
    test::TestDatabase tdb;
    core::TdmdMain dmd;

    Installation()
    {
        // qFatal ends the whole test process, because every later check would run against a module
        // with no database.
        if (!tdb.installMachine())
            qFatal("machine");
        dmd.setDatabaseName(tdb.databasePath());
        dmd.Connect();
    }
    QString root() const { return tdb.rootDir(); }
    // Each reader commits first, so rows written through the module's connection are visible to
    // the test database's own connection.
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        tdb.commit();
        return tdb.db().selectValue(sql, values);
    }
    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {})
    {
        tdb.commit();
        return tdb.db().selectRows(sql, values);
    }
    QString dump()
    {
        tdb.commit();
        return test::dumpTables(tdb.db());
    }
    // Returns "<absent>" when the key cannot be opened or the value does not exist, so a test can
    // tell a missing marker from an empty one.
    static QString marker(const QString &code)
    {
        machine::Registry reg(machine::RootKey::LocalMachine);
        if (!reg.openKey(QStringLiteral("Software\\ORVANDIE\\TELMORA"), false) || !reg.valueExists(code))
            return QStringLiteral("<absent>");
        return reg.readString(code);
    }
    // Writes under the same key that marker() reads, so a test can plant a marker before an import
    // runs.
    static void setMarker(const QString &code, const QString &value)
    {
        machine::Registry reg(machine::RootKey::LocalMachine);
        reg.openKey(QStringLiteral("Software\\ORVANDIE\\TELMORA"), true);
        reg.writeString(code, value);
    }
};

// The tables of one establishment of an archive, with room for changes.
struct KdmEtabFiles
{
    QString code = kCode;
    QString year = QStringLiteral("AS24");
    QString name = QStringLiteral("COLLEGE LES TILLEULS");
    QString sigle = QStringLiteral("CLG TIL");
    // Lowercases the file names and the year folder, but never the code folder.
    bool lowerCase = false; // "f_uaa.dbf", "as24"
    // When set, an A_IND.DBF table with the F_IND layout and the otherStaff rows is added.
    bool withAInd = false;
    // When cleared, the F_MEF table is left out of the archive.
    bool withMef = true;
    QList<QStringList> pupils{
        // ELENOET, ELENOM, ELEPRE, ELEDATNAIS, ELEDSE, DIVCOD, ZZINCONNU
        {"101", "HÉLÈNE", "MARIE", "20110305", "", "3A", "x"},
        {"102", "FRANÇOIS", "LUC", "20110406", "20241015", "3A", "y"},
        {"", "SANSNUMERO", "PAUL", "20110101", "", "3B", "z"},
        {"104", "EFFACE", "JEAN", "20110101", "", "3B", "z"},
    };
    // Positions in pupils that are handed to the writer as deleted records of F_ELE.
    QList<int> deletedPupils{3};
    QList<QStringList> staff{{"I001", "MARTIN", "PAUL", ""}, {"I002", "DURAND", "ANNE", ""}};
    QList<QStringList> otherStaff{{"A001", "LEROY", "ZOE", "X"}};
    // Holds "3A" twice with different labels, so imports meet a duplicated division code.
    QList<QStringList> divisions{{"3A", "TROISIEME A"}, {"3B", "TROISIEME B"}, {"3A", "DOUBLON"}};

    QString file(const QString &folder, const QString &name) const
    {
        return QDir(folder).filePath(lowerCase ? name.toLower() : name);
    }
    // Establishment tables go to <staging>/<code>/ and year tables to <staging>/<code>/<year>/.
    // With the defaults that gives staging/0999001A/AS24/F_ELE.DBF, or
    // staging/0999001A/as24/f_ele.dbf when lowerCase is set. Field specs read
    // NAME:type:length[:decimals] with the dBase types C, N and D.
    QList<DbfTableDesc> tables(const QString &staging) const
    {
        const QString etab = QDir(staging).filePath(code);
        const QString yearDir = QDir(etab).filePath(lowerCase ? year.toLower() : year);
        QList<DbfTableDesc> s;
        DbfTableDesc uaa;
        uaa.path = file(etab, "F_UAA.DBF");
        uaa.fields = {"UAARNE:C:8", "UAADNP:C:30", "UAASIG:C:8", "UAAID:N:9:0"};
        // The F_UAA row carries this establishment's own code, name and sigle, so several
        // establishments in one archive stay distinct.
        uaa.records = {{code, name, sigle, "77"}};
        s << uaa;
        DbfTableDesc eto;
        eto.path = file(etab, "F_ETO.DBF");
        eto.fields = {"ETOCOD:C:8", "ETONOM:C:30"};
        eto.records = {{"0999900X", "ECOLE DES PINS"}};
        s << eto;
        DbfTableDesc ind;
        ind.path = file(etab, "F_IND.DBF");
        ind.fields = {"NUMIND:C:10", "AINOMU:C:20", "AIPREN:C:15", "FSELEC:C:1"};
        ind.records = staff;
        s << ind;
        if (withAInd) {
            DbfTableDesc a;
            a.path = file(etab, "A_IND.DBF");
            a.fields = ind.fields;
            a.records = otherStaff;
            s << a;
        }
        DbfTableDesc ele;
        ele.path = file(yearDir, "F_ELE.DBF");
        ele.fields = {"ELENOET:N:5:0", "ELENOM:C:25", "ELEPRE:C:25",  "ELEDATNAIS:D:8",
                      "ELEDSE:D:8",    "DIVCOD:C:5",  "ZZINCONNU:C:5"};
        ele.records = pupils;
        ele.deleted = deletedPupils;
        s << ele;
        DbfTableDesc div;
        div.path = file(yearDir, "F_DIV.DBF");
        div.fields = {"DIVCOD:C:5", "DIVLIB:C:20"};
        div.records = divisions;
        s << div;
        DbfTableDesc eap;
        eap.path = file(yearDir, "F_EAP.DBF");
        eap.fields = {"ELENOET:N:5:0", "EAPLCOM:C:27"};
        eap.records = {{"101", "LYON"}};
        s << eap;
        DbfTableDesc ere;
        ere.path = file(yearDir, "F_ERE.DBF");
        ere.fields = {"ERENO:N:9:0", "ERENOM:C:25"};
        ere.records = {{"501", "HÉLÈNE"}};
        s << ere;
        if (withMef) {
            DbfTableDesc mef;
            mef.path = file(yearDir, "F_MEF.DBF");
            mef.fields = {"MEFCOD:C:11", "MEFLCF:C:6", "MEFLLF:C:40"};
            mef.records = {{"10310019110", "3EME", "TROISIEME"}};
            s << mef;
        }
        DbfTableDesc tabn;
        tabn.path = file(yearDir, "F_TABN.DBF");
        tabn.fields = {"TABNAT:C:2", "TABCOD:C:2", "TABLIL:C:35"};
        tabn.records = {{"RG", "2", "DEMI-PENSIONNAIRE"}};
        s << tabn;
        return s;
    }
};

// Writes the establishments into a staging folder and zips them as
// <folder>/<archiveName>; returns "" on success.
inline QString writeKdmArchive(const QString &folder, const QList<KdmEtabFiles> &etabs,
                               const QString &archiveName = QStringLiteral("KDM.zip"))
{
    // The static counter gives each call its own staging folder inside the target folder, so
    // successive archives never share leftover tables.
    static int n = 0;
    const QString staging = QDir(folder).filePath(QStringLiteral(".staging%1").arg(++n));
    QList<DbfTableDesc> all;
    for (const auto &e : etabs)
        all << e.tables(staging);
    QDir().mkpath(folder);
    // The staging folder is removed whether or not writeDbf reports an error.
    const QString err = testfixtures::writeDbf(all, QDir(folder).filePath(archiveName), staging);
    QDir(staging).removeRecursively();
    return err;
}

// Collects the text of every message recorded so far, in order; it only sees messages while the
// message service is recording.
inline QStringList shown()
{
    QStringList texts;
    for (const auto &r : ui::MessageService::transcript())
        texts << r.text;
    return texts;
}

} // namespace tlm::importtest
