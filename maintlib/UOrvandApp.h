// Backup, restore and optimisation of one application's databases: a
// backup image is one zip holding a server backup (.gbk) of each database
// and a description file "iNFO.TXT".
#pragma once

#include "maintlib/UDMSvg.h"
#include "maintlib/UParamInstall.h"
#include "maintlib/UTools.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace maint {

class TIbManager;

// Database entries of an image (zip entries ending in ".GBK"), each with a
// tick meaning "restore this one".
class TListBaseRestore
{
public:
    int Count() const { return int(m_entries.size()); }
    const QString &Strings(int i) const { return m_entries.at(i); }
    void Add(const QString &entry, bool ticked = false)
    {
        m_entries << entry;
        m_ticks << ticked;
    }
    void Clear()
    {
        m_entries.clear();
        m_ticks.clear();
    }
    void SetTicked(int i, bool on) { m_ticks[i] = on; }
    bool Ticked(int i) const { return m_ticks.at(i); }
    int TickedCount() const { return int(m_ticks.count(true)); }

private:
    QStringList m_entries;
    QList<bool> m_ticks;
};

// One image found on disk.
class TOrvandAppInfo
{
public:
    TListBaseRestore Bases;
    QString NomApp;
    QString Comment;
    QString RepBase;
    QDateTime DateSvg;
    QString ZipPath;
};

// The three disk requests and their answers (tests and windows may replace
// them; by default message boxes).
enum class DiskRequest {
    Blank,
    Last,
    Volume,
    First
};

class TOrvandApp : public TXList<TDMSvgBase>
{
public:
    // Copies the module's code and databases (module may be null: no database).
    TOrvandApp(TParamInstall *params, const TDMSvgModule *module);
    virtual ~TOrvandApp();

    TParamInstall *Params;
    QString Code;
    QString Comment;
    QString LogFolder;
    bool Silent = false;
    bool Aborted = false;   // a failure or a cancel stopped the run
    bool Cancelled = false; // the user cancelled a disk request
    bool LastDisk = false;
    int Kind = 2; // 0 backup, 1 restore, 2 optimisation
    bool DefaultPlace = false;

    QString CommonFolder();
    TDMSvgBase *FindBase(const QString &path) const;
    bool CheckShutdown();
    void Optimise();

    // Called before each disk request is shown (tests swap disks here).
    static std::function<void(DiskRequest, int volume)> &DiskHook();

protected:
    QString WorkFolder();
    void DeleteWorkFolder();
    void ClearCommonFolder()
    {
        m_common.clear();
        m_commonDone = false;
    }
    // The services for one database, with its credentials; prefix receives
    // the server-side prefix.
    void SetupServices(TIbManager &ib, const TDMSvgBase *base, QString &prefix) const;
    QString NewLogFile(const QString &prefix) const;
    void KeepLogs(const QString &prefix) const;
    // OK/Cancel; Cancel sets the flags and tells the user.
    bool AskDisk(DiskRequest request, const QString &text, int volume);
    void Record(const QString &kind, const QString &comment, const QString &zip);
    // An image on a removable disk is read volume by volume (the last one
    // first) into tempFolder and joined there; the native path of an
    // ordinary zip to read. Raises EOrvand (Cancelled set on a cancel).
    QString FetchImage(const QString &zip, const QString &tempFolder, int *volumes = nullptr);
    TDMSvg m_svg;

private:
    QString m_work;
    QString m_common;
    bool m_commonDone = false;
};

class TOrvandAppBackup : public TOrvandApp
{
public:
    TOrvandAppBackup(TParamInstall *params, const TDMSvgModule *module);
    QDateTime BackupDate;
    int Volume = 1;
    QString Drive;
    QString ZipName;
    // Blank folder: the default folder "C:\WinData\Svg\<code>".
    void RunBackup(const QString &folder);
    // The first free image name of a folder for a day (the 99th is reused).
    static QString ImageName(const QString &folder, const QDate &day);

private:
    bool AskBlankDisk(const QString &drive);
    void WriteInfo();
    // Puts the local image on the removable disk, over several disks when it
    // does not fit; false when the user cancelled.
    bool WriteVolumes(const QString &localZip);
};

class TOrvandAppRestore : public TOrvandApp
{
public:
    TOrvandAppRestore(TParamInstall *params, const TDMSvgModule *module);
    TXList<TOrvandAppInfo> Images;
    void ScanImages(const QString &folder);
    // mode 2 restore, 3 optimisation; list null: every database of the image.
    void RunRestore(int mode, const QString &zip, const TListBaseRestore *list = nullptr);
    void RestoreImage(int mode, const TOrvandAppInfo *info);
};

// kind 3: optimisation of the application; kind 1: backup after installation.
void OptimiseApp(int kind, TParamInstall &params, const QString &code, bool silent);

} // namespace maint
