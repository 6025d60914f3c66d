#pragma once
// The KDM import without a window: the archive found on its drive and
// unpacked below the work folder, the establishments it holds, and the copy of
// one establishment's dBase tables into the main database in one transaction.
// Progress and cancel go through KdmObserver.

#include "platform/db/FbDatabase.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::imports {

// One establishment of the archive, from its F_UAA.DBF.
struct KdmEtab
{
    QString folder; // the entry's name, as unpacked
    QString name;   // UAADNP
    QString sigle;  // UAASIG
    // "0999001A - COLLEGE LES TILLEULS (CLG TIL)"
    QString item() const
    {
        return folder + QStringLiteral(" - ") + name + QStringLiteral(" (") + sigle + QLatin1Char(')');
    }
};

// What the window follows while the import runs; every member may be empty.
struct KdmObserver
{
    // Step `step` (0..9, see TdmdKDM::stepNames) starts over that many records.
    std::function<void(int step, int maximum)> stepStarted;
    // One record done; answering true cancels the whole import.
    std::function<bool(int position)> recordDone;
    // The step's item is checked (done) or unchecked (failed).
    std::function<void(int step, bool done)> stepChecked;
};

enum class KdmResult {
    Done,
    Cancelled, // stopped by the observer: everything rolled back
};

class TdmdKDM
{
public:
    // tmpDir: the native work folder (the context's TmpDir).
    TdmdKDM(core::TdmdMain *main, const QString &tmpDir);
    // Deletes the unpacked archive.
    ~TdmdKDM();
    TdmdKDM(const TdmdKDM &) = delete;
    TdmdKDM &operator=(const TdmdKDM &) = delete;

    // The two last digits of the first calendar year of the school year of
    // that day (the year changes on 1 September).
    static QString defaultYear(const QDate &today);
    // "F_UAA", "F_ETO", "F_IND", "A_IND", "F_ELE", "F_DIV", "F_EAP", "F_ERE", "F_MEF", "F_TABN".
    static QStringList stepNames();

    // The native folder the archive is unpacked into.
    QString kdmDir() const { return m_kdmDir; }

    // Finds KDM.zip in the folder typed (a drive letter, a Windows or native
    // path) and unpacks it into kdmDir(), emptied first. ETelmora with the
    // message to show when the drive, folder or archive is wrong.
    void unpack(const QString &folderText);
    // The establishments of the unpacked archive, sorted by item. ETelmora
    // "Le fichier descriptif de l'établissement X est inaccessible".
    QList<KdmEtab> establishments() const;
    // The establishment of that code (its folder found whatever its case).
    KdmEtab readEtab(const QString &code) const;
    // Whether the year folder "AS" + year of that establishment exists.
    bool yearFolderExists(const QString &code, const QString &year) const;

    // The establishment's last import was VERLIS (the marker is read without
    // writing a default).
    static bool lastImportWasVerlis(const QString &code);

    // Imports the establishment: the ten steps in one transaction, then the
    // marker "KDM <date> <time>". ETelmora "Impossible de récupérer les données
    // KDM : <step message>" with everything rolled back on a failure.
    KdmResult execute(const QString &code, const QString &year, const KdmObserver &observer = {});

    // The file naming the records that could not be imported on the last run
    // ("RecupKDM_<code>.log" in the work folder; absent when every record went in).
    QString logPath(const QString &code) const;

    db::FbTransaction IBtrnKDM;

private:
    struct Cancelled
    {};
    struct Step;
    void tableCopy(const Step &step);
    void peopleCopy(const Step &step);
    void otherStaffCopy(const Step &step);
    void record(const Step &step, int position);
    QString etabDir(const QString &code) const;

    core::TdmdMain *m_main;
    db::FbDatabase *m_db;
    QString m_tmpDir;
    QString m_kdmDir;
    KdmObserver m_observer;
    QString m_code;
    QStringList m_failures;
};

// The entry of that name in the folder, compared without case (an exact match
// first); empty when none.
QString findEntry(const QString &folder, const QString &name, bool wantDir);

} // namespace tlm::imports
