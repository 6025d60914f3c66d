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

namespace maint {
class TFileINF;
}

namespace catalogue {

class TAppliOrvand;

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
    virtual void SetState(int) {}
    // Drive letter of the unit the item is installed on ("X"), empty when unknown.
    virtual QString UnitLetter() const { return {}; }
    virtual QString EtabCode() const { return {}; }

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
    void SetState(int state) override { Etat = state; }
    QString UnitLetter() const override;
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

    int Position = 0; // reading order in the catalogue
    bool Outil = false;
    QString Version;
    bool CtrlVer = false;
    bool SupprLibre = false;
    maint::TGroupeAppli *Groupe = nullptr; // not owned
    TListComposant Composants;
    TInstallDetail Details[4]; // by installation kind (maint::ikServeur ...)
    TListAppliUnst Suppressions;
    maint::TXList<TAppliRegVar> RegVars;
    QStringList PourVersion;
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

private:
    void Reset();
    void ReadApplication(const maint::TFileINF &inf);
    void ReadComponents(const maint::TFileINF &inf);
    void ReadDetails(const maint::TFileINF &inf);
};

// Section names of the four kinds, by installation kind.
QString KindSection(int installKind);
// "<CRLF>" of the catalogue's texts as a line break.
QString RestoreLineBreaks(const QString &text);
// A ";" separated list of versions, quotes removed, blanks dropped.
QStringList SplitVersions(const QString &text);

} // namespace catalogue
