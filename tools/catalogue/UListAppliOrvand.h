// The maker's applications as the installation catalogue describes them: one
// INF file per application (variables, the application's values, the
// applications it replaces, its components and one detail per installation
// kind). The uninstaller reads the INF an uninstall package carries; the
// installer reads the whole catalogue.
#pragma once

#include "maintlib/UParamInstall.h"
#include "maintlib/UTools.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace maint {
class TFileINF;
}

namespace catalogue {

class TAppliOrvand;
class TListAppliOrvand;

// What applications and components share.
class TBasicItem
{
public:
    virtual ~TBasicItem() = default;

    QString Code;
    QString NomLong;
    QString Signature;
    QString Message;            // reason of the last refusal
    QList<TBasicItem *> Requis; // items this one needs (not owned)

    QString Caption() const { return maint::IsBlank(NomLong) ? Code : NomLong; }
    // The description with its line breaks.
    virtual QString Description() const { return m_description; }
    void SetDescription(const QString &text);
    virtual int State() const { return 0; }
    // Ticks (1) or unticks (0) with the installation rules; 2 leaves an
    // application as it is.
    virtual void SetState(int) {}
    // Drive letter of the unit the item is installed on ("X"), empty when unknown.
    virtual QString UnitLetter() const { return {}; }
    // The run's establishment code.
    virtual QString EtabCode() const { return {}; }
    virtual bool IsInstalled() const { return false; }
    // Whether the item may be ticked; a refusal leaves its reason in Message.
    virtual bool CanInstall() { return true; }

private:
    QString m_description;
};

class TComposant : public TBasicItem
{
public:
    explicit TComposant(TAppliOrvand *owner) : Owner(owner) {}
    TAppliOrvand *Owner;
    QString Action;
    bool Unique = false;
    int Etat = 0; // 0 unticked, 1 ticked

    int State() const override { return Etat; }
    void SetState(int state) override;
    QString UnitLetter() const override;
    QString EtabCode() const override;
    bool IsInstalled() const override;
    bool CanInstall() override;
    // Ticks this component and, recursively, the components it needs, each
    // only when installable.
    void TickWithRequired();
    // The action with its macros expanded.
    QString ExpandedAction() const;
};

class TListComposant : public maint::TXList<TComposant>
{
public:
    // The component of that code (case ignored), null if none.
    TComposant *Find(const QString &code) const;
};

// What an application is for one installation kind.
class TInstallDetail
{
public:
    QString Desc;
    qint64 Taille = 0; // bytes
    QString ZipUnst;
    QStringList AvantUnst;          // command lines run before an uninstallation
    QStringList ApresUnst;          // and after it
    QList<TComposant *> Composants; // the components of this kind (not owned)
    QString Requiert;               // text naming the tools this kind needs

    // "12,5 MO" and the like: a number with "," or "." then "KO", "MO" or
    // "GO"; anything else is 0.
    static qint64 ParseSize(const QString &text);
    // Comma-separated command lines, trimmed, blanks dropped.
    static QStringList SplitCommands(const QString &text);
};

// A presence condition: a text of file names joined by " AND " / " OR ".
class TAppliTemoin
{
public:
    TAppliTemoin(TAppliOrvand *owner, const QString &nom, const QString &condition, const QStringList &versions = {})
        : Owner(owner), Nom(nom), Condition(condition), Versions(versions)
    {}
    TAppliOrvand *Owner;
    QString Nom;
    QString Condition;
    QStringList Versions;

    // Whether the condition holds: its terms, split left to right at " AND "
    // and " OR " without precedence, are file names that must exist ("<>"
    // first: must not). False when the application's group has no unit.
    bool Holds() const;
};

// Applications that must be removed before this one is installed.
class TListAppliUnst : public maint::TXList<TAppliTemoin>
{};

// A variable the installation writes to the registry.
class TAppliRegVar
{
public:
    QString Nom;
    QString Valeur;
};

class TAppliOrvand : public TBasicItem
{
public:
    TAppliOrvand() = default;
    TAppliOrvand(const TAppliOrvand &) = delete;
    TAppliOrvand &operator=(const TAppliOrvand &) = delete;

    TListAppliOrvand *Owner = nullptr; // the catalogue (not owned); may be null
    int Position = 0;                  // reading order in the catalogue
    bool Outil = false;
    QString Version;
    bool CtrlVer = false;
    bool SupprLibre = false;
    maint::TGroupeAppli *Groupe = nullptr; // not owned
    TListComposant Composants;
    TInstallDetail Details[4]; // by installation kind (maint::ikServeur ...)
    TListAppliUnst Suppressions;
    maint::TXList<TAppliRegVar> RegVars;
    QStringList PourVersion;                    // the non-empty entries
    bool PourVersionAllowsNone = false;         // an empty entry: also when nothing is installed
    TAppliTemoin *InstallObligatoire = nullptr; // owned, null when the INF has none
    TAppliTemoin *InstallConseillee = nullptr;  // owned
    QString InfPath;
    QString Avertissement;
    QString TmpFolder;
    QString ZipUnst;

    ~TAppliOrvand() override;

    // Reads one application INF; false with Message on failure. Values
    // already read are replaced.
    bool LoadInf(const QString &path);
    // The detail of the current installation kind.
    TInstallDetail &CurrentDetail();
    const TInstallDetail &CurrentDetail() const;
    QString UnitLetter() const override;
    QString EtabCode() const override;

    // 0 nothing ticked, 1 every component of the kind ticked, 2 some.
    int State() const override;
    void SetState(int state) override;
    bool IsInstalled() const override;
    // An application is selectable unless an InstallObligatoire condition
    // decides for the user.
    bool CanInstall() override;
    bool HasComponentsInKind() const { return !CurrentDetail().Composants.isEmpty(); }
    // The tools the current kind needs (every tool whose code occurs in Requiert).
    QList<TAppliOrvand *> RequiredTools() const;
    // "{Unite}", "{Code}", then registry macros; with env, environment macros too.
    QString Expand(const QString &text, bool env = false) const;
    // The three-part version of the expanded signature file ("?.?.?" when unreadable).
    QString InstalledVersion() const;
    // The checks made before anything of the application is ticked (update
    // check, applications to uninstall first, required tools); false with the
    // reason already shown.
    bool PrepareTick();

private:
    bool CheckUpdate();
    bool RemovePrevious();
    void CheckRequiredTools();
    void Reset();
    void ReadApplication(const maint::TFileINF &inf);
    void ReadComponents(const maint::TFileINF &inf);
    void ReadDetails(const maint::TFileINF &inf);
};

// The catalogue of an installation medium and its installation run's state.
class TListAppliOrvand : public maint::TXList<TAppliOrvand>
{
public:
    TListAppliOrvand();
    ~TListAppliOrvand() override;

    maint::TParamInstall *MainParams = nullptr;      // not owned
    maint::TParamInstall *EffectiveParams = nullptr; // not owned; the same set except for the administration kind
    QString CatalogPath;                             // the catalog.inf read
    QString Message;                                 // text of the last failure
    QStringList Log;                                 // the run's log
    QList<TAppliOrvand *> Backups;                   // applications to back up after the run
    bool ExpertMode = false;
    bool Cancel = false;

    // Reads catalog.inf and every INF it names; false with Message when a
    // file cannot be read (what could be read is kept).
    bool LoadCatalog(const QString &path);
    TAppliOrvand *Find(const QString &code) const;
    // Unticks what can no longer be installed, until nothing changes.
    void Consistency();
    // Ticks the applications whose InstallObligatoire or InstallConseillee
    // condition holds.
    void Preselect();
    // Total size of the ticked applications in the current kind, as shown.
    QString SelectedSize() const;
    qint64 SelectedBytes() const;
    // Every component unticked, the run's establishment forgotten.
    void ClearTicks();

    // The run's establishment code, asked for when none is chosen yet; empty
    // when none could be had.
    QString RunEtab();
    const QString &CurrentEtab() const { return m_etab; }
    // Takes a code for the run (reported through OnEtabChanged).
    void SetEtab(const QString &code);
    void ForgetEtab();

    // Adds a line to the log and echoes it.
    void AddLog(const QString &line);

    // What the windows provide. AskEtabCode: the code window (empty when
    // cancelled); ChooseEtab: one of the codes (empty when cancelled).
    std::function<QString()> AskEtabCode;
    std::function<QString(const QStringList &codes)> ChooseEtab;
    std::function<void(const QString &code)> OnEtabChanged; // empty code: cleared
    std::function<void(const QString &line)> OnLog;
    // Removes an installed application through its uninstall package: 1
    // done, 0 failed, -1 no package of that name.
    std::function<int(const QString &name)> Uninstall;

private:
    QString m_etab;
};

// Section names of the four kinds, by installation kind.
QString KindSection(int installKind);
// "<CRLF>" of the catalogue's texts as a line break.
QString RestoreLineBreaks(const QString &text);
// A ";" separated list of versions, quotes removed, blanks dropped.
QStringList SplitVersions(const QString &text);
// The same list keeping empty entries (an empty entry in PourVersion allows
// an installation where nothing is installed yet).
QStringList SplitVersionsKeepEmpty(const QString &text);
// The version of a file as three numbers "a.b.c", after removing the first
// of the prefixes it starts with; "?.?.?" when the file has none.
QString FileVersion3(const QString &path, const QStringList &prefixes = {});
// Versions compared field by field as numbers (7.0.10 above 7.0.9).
int CompareVersions(const QString &a, const QString &b);

} // namespace catalogue
