// The backup catalogue ORV_Svg.gdb: installed applications, their
// databases with the credentials to reach them, and the history of every
// backup and restore. The catalogue upgrades itself on connection.
#pragma once

#include "maintlib/UParamInstall.h"
#include "maintlib/UTools.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace tlm::db {
class FbDatabase;
class FbTransaction;
} // namespace tlm::db

namespace maint {

// One database of an application.
class TDMSvgBase : public TObject
{
public:
    TDMSvgBase(const QString &chemin, const QString &rootPath, const QString &user, const QString &password,
               const QString &useWinTmp)
        : Chemin(chemin), RootPath(rootPath), IbUser(user), IbPassword(password), UseWinTmp(useWinTmp)
    {}
    QString Chemin;
    QString RootPath; // server-side root of the group's installation unit
    QString IbUser;
    QString IbPassword;
    QString UseWinTmp;
};

class TDMSvgModule : public TXList<TDMSvgBase>
{
public:
    QString Appli;
    QString NomLong;
    QString RootPath;
    QString Caption() const { return IsBlank(NomLong) ? Appli : NomLong; }
};

class TDMSvgGroupe : public TXList<TDMSvgModule>
{
public:
    QString Groupe;
    QString NomLong;
    QString RootPath;
    QString Caption() const { return IsBlank(NomLong) ? Groupe : NomLong; }
};

class TDMSvgOperation
{
public:
    int OpId = 0;
    QString Kind; // "B" or "R"
    QString GroupCaption;
    QString ModuleName;
    QString Comment;
    QDateTime When;
    bool DefaultPlace = false;
    QString Zip;
    QString Machine;
    QString User;
    QString ServerName;
};

// Trace of the current catalogue operation, saved to
// "<unit>\WinTmp\ORV_Svg\<prefix><yyyymmddhhnnsszzz>.log"; the folder keeps
// the 10 newest traces of that prefix.
class TDMSvgLog
{
public:
    QStringList Lines;
    QString Folder; // Windows form, with trailing backslash; blank: not saved
    QString Prefix = "DMSvg";
    void Clear() { Lines.clear(); }
    void Add(const QString &line) { Lines << line; }
    // The path written, or blank.
    QString Save();
};

// An application as the installer registers it.
struct TSvgApplication
{
    QString Code;
    QString NomLong;
    QString Groupe;
    QString GroupeNomLong;
};

class TDMSvg
{
public:
    TDMSvg();
    ~TDMSvg();
    TDMSvg(const TDMSvg &) = delete;
    TDMSvg &operator=(const TDMSvg &) = delete;

    bool Silent = false;
    QString PathGDB; // connection path in force
    QString Version; // catalogue version read at connection
    TDMSvgLog Log;
    TXList<TDMSvgGroupe> Groupes;
    TXList<TDMSvgOperation> Backups;
    TXList<TDMSvgOperation> Restores;
    TXList<TDMSvgOperation> Optimisations;

    // Patches: the list index + 1 is the version each one brings.
    static const QStringList &Patches();
    static QString RequiredVersion();
    // The catalogue's connection path for a parameter set.
    static QString CataloguePath(const TParamInstall &params);

    void Connect(const TParamInstall &params);
    void Disconnect();
    bool Connected() const;
    void LoadCatalogue(const TParamInstall &params);
    TDMSvgModule *FindModule(const QString &code) const;
    void RecordOperation(const TParamInstall &params, const QString &code, const QString &kind, bool defaultPlace,
                         const QString &comment, const QString &zip);
    void RegisterApplication(const TParamInstall &params, const TSvgApplication &app, const QString &useWinTmp,
                             const QString &password, const QString &user, const QString &path, const QString &etab);
    void DeactivateBase(const TParamInstall &params, const QString &path);
    void LoadHistory(const TParamInstall &params);
    bool PurgeHistory(const TParamInstall &params);
    QString LastBackupDate(const TParamInstall &params, const QString &code);

    // Statements with positional parameters :param0, :param1 ...; a single
    // value "Aucun paramètre" means none. Values at the positions of secret
    // are masked in the trace. Rows come back as name -> value maps.
    QList<QVariantMap> OpenQuery(const QString &sql, const QVariantList &values, const QList<int> &secret = {});
    void ExecSQL(const QString &sql, const QVariantList &values, const QList<int> &secret = {});
    void Commit();

    // Deletes a history row's zip when it is an image of this naming
    // ("YYMMDDNN.zip") and a regular file; true when deleted.
    static bool DeleteImageFile(const QString &zip);

private:
    void CheckVersion();
    void RegisterSourceMDP(const TParamInstall &params);
    void Handle(const EOrvand &e); // shown, or raised when silent
    // A failed operation: rolled back, disconnected, trace saved, then Handle.
    void Abandon(const EOrvand &e);
    std::unique_ptr<tlm::db::FbDatabase> m_db;
    std::unique_ptr<tlm::db::FbTransaction> m_tr;
};

} // namespace maint
