/*
 * Reads an installation catalogue and each application's INF file into TAppliOrvand objects, and
 * keeps the ticks of their components consistent. LoadCatalog reads the groups, then tools and
 * applications in catalogue order; each INF goes through LoadInf, and dependencies are linked
 * before the list is sorted. Ticking goes through SetState, which first calls PrepareTick (update
 * check, removal of previous products, required tools), then TickWithRequired. Consistency then
 * unticks whatever can no longer be installed. The establishment code used in path expansion is
 * held by the list and asked for through callbacks.
 */
#include "tools/catalogue/UListAppliOrvand.h"

#include "maintlib/UFileINF.h"
#include "platform/machine/VersionInfo.h"
#include "platform/ui/MessageService.h"

#include <QFileInfo>

using namespace maint;
using tlm::ui::MessageService;

namespace catalogue {

QString KindSection(int installKind)
{
    // The array is indexed by the kind itself, so this relies on ikServeur being 0 and the kinds
    // following this order; an out-of-range kind gives an empty section name.
    static const char *const kSections[] = {"Serveur", "Client", "Monoposte", "Administrateur"};
    if (installKind < ikServeur || installKind > ikAdmin)
        return {};
    return QString::fromLatin1(kSections[installKind]);
}

QString RestoreLineBreaks(const QString &text)
{
    return ReplaceAllText(text, "<CRLF>", "\r\n");
}

QStringList SplitVersions(const QString &text)
{
    // Example: "\"2.0\"; 2.1 ;;" gives "2.0" and "2.1"; quotes are removed and empty entries
    // dropped.
    QStringList out;
    for (QString v : text.split(';')) {
        v = TrimText(v.remove('"'));
        if (!v.isEmpty())
            out << v;
    }
    return out;
}

QStringList SplitVersionsKeepEmpty(const QString &text)
{
    // Example: "2.0;;2.1" gives "2.0", "" and "2.1", and ";2.0" gives "" and "2.0". An empty entry
    // is how PourVersion admits a station with no version installed.
    QStringList out;
    QStringList parts = text.split(';');
    // "2.0;" is a list of one version: a single trailing separator adds no entry.
    if (parts.size() > 1 && TrimText(parts.last()).isEmpty())
        parts.removeLast();
    for (QString v : parts)
        out << TrimText(v.remove('"'));
    return out;
}

static bool IsYes(const QString &text)
{
    // Only "O", in either case and trimmed, counts as yes; anything else, empty included, is no.
    return TrimText(text).compare("O", Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------

void TBasicItem::SetDescription(const QString &text)
{
    // The INF writes line breaks as <CRLF>.
    m_description = RestoreLineBreaks(text);
}

QString TComposant::UnitLetter() const
{
    return Owner ? Owner->UnitLetter() : QString();
}

QString TComposant::EtabCode() const
{
    return Owner ? Owner->EtabCode() : QString();
}

QString TComposant::ExpandedAction() const
{
    // Action is expanded with environment macros as well; Signature is expanded without them.
    return Owner ? Owner->Expand(Action, true) : Action;
}

bool TComposant::IsInstalled() const
{
    const QString sig = Owner ? Owner->Expand(Signature) : Signature;
    return !IsBlank(sig) && FileExists(sig);
}

// A component can be installed when it is not a Unique one already present and each requirement is
// either installed or ticked and itself installable. The first failing requirement's caption goes
// to Message. The depth counter is per thread and shared by all components, so a requirement loop
// returns false once 33 calls are nested.
bool TComposant::CanInstall()
{
    // Requirements may loop in a faulty INF: a bounded depth ends the walk.
    static thread_local int depth = 0;
    if (depth > 32)
        return false;
    Message.clear();
    if (Unique && IsInstalled()) {
        Message = "Ce composant est déjà installé et il ne peut pas être installé deux fois";
        return false;
    }
    ++depth;
    bool ok = true;
    for (TBasicItem *item : Requis) {
        auto *needed = static_cast<TComposant *>(item);
        // An installed requirement is met even when it may not be installed
        // a second time (Unique).
        if (!(needed->IsInstalled() || (needed->Etat == 1 && needed->CanInstall()))) {
            Message = "(nécessite l'installation de \"" + needed->Caption() + "\")";
            ok = false;
            break;
        }
    }
    // The early return for an installed Unique component happens before the increment, so depth is
    // balanced on every path.
    --depth;
    return ok;
}

// Ticks each unticked, not installed requirement first, then this component only if CanInstall
// holds; a failing requirement leaves it unticked with Message set. An already ticked component
// returns at once, which also ends most loops.
void TComposant::TickWithRequired()
{
    static thread_local int depth = 0;
    if (depth > 32 || Etat == 1)
        return;
    ++depth;
    for (TBasicItem *item : Requis) {
        auto *needed = static_cast<TComposant *>(item);
        if (needed->Etat == 0 && !needed->IsInstalled())
            needed->TickWithRequired();
    }
    --depth;
    if (CanInstall())
        Etat = 1;
}

void TComposant::SetState(int state)
{
    // Any non-zero state means tick. Unticking clears only this component; components that needed
    // it are unticked later by Consistency.
    if (state == 0 || !Owner) {
        Etat = 0;
        return;
    }
    if (Etat == 1 || IsBlank(ExpandedAction()) || (Unique && IsInstalled()))
        return;
    // Taken before ticking, so the application's warning is shown only when this tick is its
    // first.
    const bool wasEmpty = Owner->State() == 0;
    // PrepareTick may question the user and start an uninstall; any refusal leaves the component
    // unticked.
    if (!Owner->PrepareTick())
        return;
    TickWithRequired();
    if (wasEmpty && Etat == 1 && !IsBlank(Owner->Avertissement))
        MessageService::showWarning(Owner->Avertissement);
}

TComposant *TListComposant::Find(const QString &code) const
{
    // The code is trimmed and compared without case; with duplicate codes the first wins.
    for (TComposant *c : *this)
        if (c->Code.compare(TrimText(code), Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

bool TAppliTemoin::Holds() const
{
    // Evaluates Condition left to right with no precedence; each term is a path that must exist,
    // and a leading "<>" negates it. Example: "A AND <>B OR C" gives ((A and not B) or C).
    // Operators must be upper case with a space on each side; without a unit letter the condition
    // never holds.
    if (!Owner || Owner->UnitLetter().isEmpty() || IsBlank(Condition))
        return false;
    auto term = [this](QString t) {
        t = TrimText(t);
        const bool negated = t.startsWith("<>");
        if (negated)
            t = TrimText(t.mid(2));
        const QString path = Owner->Expand(t);
        const bool exists = !IsBlank(path) && FileExists(path);
        return negated ? !exists : exists;
    };
    bool value = true;
    bool withAnd = true;
    int pos = 0;
    while (true) {
        const int a = int(Condition.indexOf(" AND ", pos));
        const int o = int(Condition.indexOf(" OR ", pos));
        // next is the nearer of the two operators, or -1 when neither remains, which makes this
        // the last term.
        const int next = a < 0 ? o : (o < 0 ? a : std::min(a, o));
        const bool last = next < 0;
        const bool t = term(last ? Condition.mid(pos) : Condition.mid(pos, next - pos));
        value = withAnd ? (value && t) : (value || t);
        if (last)
            break;
        withAnd = next == a;
        // Skips the operator: 5 characters for " AND ", 4 for " OR ".
        pos = next + (withAnd ? 5 : 4);
    }
    return value;
}

QString FileVersion3(const QString &path, const QStringList &prefixes)
{
    const auto info = tlm::machine::VersionInfo::read(path);
    QString v = info ? TrimText(info->value("FileVersion")) : QString();
    // An unreadable file or an empty FileVersion gives "?.?.?". Otherwise the first matching
    // prefix is removed and only major, minor and release are kept.
    if (v.isEmpty())
        return "?.?.?";
    for (const QString &prefix : prefixes)
        if (v.startsWith(prefix, Qt::CaseInsensitive)) {
            v = TrimText(v.mid(prefix.size()));
            break;
        }
    const TNumVersion n(v);
    return QString("%1.%2.%3").arg(n.Major).arg(n.Minor).arg(n.Release);
}

int CompareVersions(const QString &a, const QString &b)
{
    return CompareVersion(a, b, false);
}

qint64 TInstallDetail::ParseSize(const QString &text)
{
    // Example: "1,5 Mo" gives unit "MO" and number "1.5", so 1.5 × 1048576 = 1572864 bytes. The
    // unit must be the last two characters; shorter text, another unit, an unreadable number or a
    // negative one gives 0. Adding 0.5 rounds to the nearest byte.
    const QString t = TrimText(text).toUpper();
    if (t.size() < 3)
        return 0;
    const QString unit = t.right(2);
    qint64 factor = 0;
    if (unit == "KO")
        factor = 1024;
    else if (unit == "MO")
        factor = 1024LL * 1024;
    else if (unit == "GO")
        factor = 1024LL * 1024 * 1024;
    else
        return 0;
    QString number = TrimText(t.left(t.size() - 2));
    number.replace(',', '.');
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || value < 0)
        return 0;
    return qint64(value * double(factor) + 0.5);
}

QStringList TInstallDetail::SplitCommands(const QString &text)
{
    QStringList out;
    // Commands are comma separated; blanks around them and empty entries are dropped.
    for (const QString &part : text.split(',')) {
        const QString c = TrimText(part);
        if (!c.isEmpty())
            out << c;
    }
    return out;
}

// ---------------------------------------------------------------------------

TAppliOrvand::~TAppliOrvand()
{
    // The application owns its mandatory and advised condition objects.
    delete InstallObligatoire;
    delete InstallConseillee;
}

TInstallDetail &TAppliOrvand::CurrentDetail()
{
    const int kind = InstallKind();
    // An out-of-range install kind falls back to the Monoposte detail.
    return Details[kind >= ikServeur && kind <= ikAdmin ? kind : ikMonoposte];
}

const TInstallDetail &TAppliOrvand::CurrentDetail() const
{
    // The const overload reuses the other one, which only selects an element and changes nothing.
    return const_cast<TAppliOrvand *>(this)->CurrentDetail();
}

QString TAppliOrvand::UnitLetter() const
{
    if (!Groupe || !Groupe->Unite)
        return {};
    // Only the first letter of the unit is used; no group or no unit gives "".
    return Groupe->Unite->Lettre.left(1);
}

QString TAppliOrvand::EtabCode() const
{
    return Owner ? Owner->CurrentEtab() : QString();
}

QString TAppliOrvand::Expand(const QString &text, bool env) const
{
    // Replacement order: {Unite}, {Code}, registry macros, then environment macros only when env
    // is set. {Code} becomes "" while no establishment is chosen.
    QString out = ReplaceAllText(text, "{Unite}", UnitLetter());
    out = ReplaceAllText(out, "{Code}", EtabCode());
    out = ExpandRegMacros(out);
    return env ? ExpandEnvMacros(out) : out;
}

QString TAppliOrvand::InstalledVersion() const
{
    return FileVersion3(Expand(Signature));
}

bool TAppliOrvand::IsInstalled() const
{
    const QString sig = Expand(Signature);
    if (IsBlank(sig) || !FileExists(sig))
        return false;
    // With CtrlVer and a Version, an installed file older than Version counts as not installed.
    if (CtrlVer && !IsBlank(Version))
        return CompareVersions(InstalledVersion(), Version) >= 0;
    return true;
}

bool TAppliOrvand::CanInstall()
{
    // An application with a mandatory condition is never installable freely: Consistency unticks
    // it unless that condition holds.
    return !(InstallObligatoire && !IsBlank(InstallObligatoire->Condition));
}

int TAppliOrvand::State() const
{
    // State is 0 when none of the current kind's components is ticked, 1 when all are and 2
    // otherwise; a kind without components gives 0.
    const QList<TComposant *> &mine = CurrentDetail().Composants;
    int ticked = 0;
    for (const TComposant *c : mine)
        ticked += c->Etat == 1 ? 1 : 0;
    if (ticked == 0)
        return 0;
    return ticked == mine.size() ? 1 : 2;
}

void TAppliOrvand::SetState(int state)
{
    if (state == 0) {
        for (TComposant *c : CurrentDetail().Composants)
            c->Etat = 0;
        return;
    }
    // Only 0 and 1 are acted on; a request for 2 changes nothing.
    if (state != 1)
        return;
    const bool wasEmpty = State() == 0;
    if (!PrepareTick())
        return;
    // Each component of the current kind is ticked with its requirements; some may fail, leaving
    // the state at 2.
    for (TComposant *c : CurrentDetail().Composants)
        c->TickWithRequired();
    if (wasEmpty && State() != 0 && !IsBlank(Avertissement))
        MessageService::showWarning(Avertissement);
}

QList<TAppliOrvand *> TAppliOrvand::RequiredTools() const
{
    QList<TAppliOrvand *> out;
    if (!Owner)
        return out;
    // Matching is by substring without case, so a tool is also picked when its code appears inside
    // a longer name.
    const QString named = UpperCase(CurrentDetail().Requiert);
    for (TAppliOrvand *tool : *Owner)
        if (tool->Outil && tool != this && !tool->Code.isEmpty() && named.contains(UpperCase(tool->Code)))
            out << tool;
    return out;
}

bool TAppliOrvand::PrepareTick()
{
    // The update check runs before any uninstall is proposed, and required tools are ticked only
    // when both pass.
    if (!CheckUpdate() || !RemovePrevious())
        return false;
    CheckRequiredTools();
    return true;
}

bool TAppliOrvand::CheckUpdate()
{
    // Without PourVersion any station qualifies.
    if (PourVersion.isEmpty())
        return true;
    const QString sig = Expand(Signature);
    if (IsBlank(sig) || !FileExists(sig)) {
        // An empty entry in PourVersion lets a station without the product pass.
        if (PourVersionAllowsNone)
            return true;
        Message = "Ce programme d'installation est destiné\r\nà la mise à jour d'une précédente version.\r\n"
                  "Or, aucune version n'a été détectée sur ce poste.";
        MessageService::showInformation(Message);
        return false;
    }
    const QString found = InstalledVersion();
    // The installed version must equal one of the listed versions; a newer one is refused as well.
    for (const QString &v : PourVersion)
        if (CompareVersions(found, v) == 0)
            return true;
    Message = "La version actuellement installée sur ce poste\r\nne peut pas être mise à jour :\r\n\r\n"
              "  - Version(s) attendue(s) : " +
              PourVersion.join(", ") + "\r\n" + "  - Version trouvée : " + found;
    MessageService::showInformation(Message);
    return false;
}

bool TAppliOrvand::RemovePrevious()
{
    for (TAppliTemoin *previous : Suppressions) {
        if (!previous->Holds())
            continue;
        if (!MessageService::askYesNo("Avant d'installer \"" + Caption() + "\"," + "\r\n" +
                                      "vous devez d'abord désinstaller \"" + previous->Nom + "\"." + "\r\n\r\n" +
                                      "Voulez-vous lancer la désinstallation maintenant ?"))
            return false;
        // The callback result drives the flow: negative, or no callback, means the uninstall could
        // not start, 0 stops the tick and a positive value goes on to the next product.
        const int done = Owner && Owner->Uninstall ? Owner->Uninstall(previous->Nom) : -1;
        if (done < 0) {
            MessageService::showWarning("La désinstallation automatique de \"" + previous->Nom + "\"" + "\r\n" +
                                        "n'a pas pu être lancée..." + "\r\n\r\n" +
                                        "Veuillez procéder à une désinstallation manuelle.");
            return false;
        }
        if (done == 0)
            return false;
    }
    return true;
}

void TAppliOrvand::CheckRequiredTools()
{
    for (TAppliOrvand *tool : RequiredTools()) {
        // Tools already ticked are left as they are.
        if (tool->State() != 0)
            continue;
        const QString sig = tool->Expand(tool->Signature);
        QString reason;
        // A {reg:...} still present after expansion means a registry value is missing; the reason
        // quotes the macro up to its closing brace.
        const int reg = int(sig.indexOf("{reg:", 0, Qt::CaseInsensitive));
        if (reg >= 0) {
            const int end = int(sig.indexOf('}', reg));
            reason = "Information manquante dans la base de registre :\r\n" +
                     (end < 0 ? sig.mid(reg) : sig.mid(reg, end - reg + 1));
        } else if (!IsBlank(sig) && FileExists(sig)) {
            const QString found = tool->InstalledVersion();
            if (tool->CtrlVer && !IsBlank(tool->Version) && CompareVersions(found, tool->Version) < 0)
                reason = "Mauvaise version de fichier\r\nFichier : " + sig + "\r\n" +
                         "Version attendue : " + tool->Version + "\r\n" + "Version trouvée : " + found;
        } else {
            reason = "Fichier manquant :\r\n" + sig + "\r\n\r\n";
        }
        // A present tool at an acceptable version needs nothing; any other tool gets its
        // components ticked with their requirements.
        if (reason.isEmpty())
            continue;
        for (TComposant *c : tool->CurrentDetail().Composants)
            c->TickWithRequired();
        if (Owner && Owner->ExpertMode)
            MessageService::showInformation("L'outil \"" + tool->Code + "\" va être installé :" + "\r\n\r\n" + reason);
    }
}

void TAppliOrvand::Reset()
{
    // Clears everything an INF supplies, so a reload does not add to earlier content; Code, Owner,
    // Groupe, Outil and Position are kept.
    Composants.Clear();
    for (TInstallDetail &d : Details)
        d = TInstallDetail();
    Suppressions.Clear();
    RegVars.Clear();
    PourVersion.clear();
    PourVersionAllowsNone = false;
    delete InstallObligatoire;
    InstallObligatoire = nullptr;
    delete InstallConseillee;
    InstallConseillee = nullptr;
    Requis.clear();
    Message.clear();
}

bool TAppliOrvand::LoadInf(const QString &path)
{
    TFileINF inf;
    if (!inf.LoadFromFile(path)) {
        Message = inf.Message();
        return false;
    }
    // Reset comes only after the file has loaded, so a failed load leaves the previous content and
    // sets Message.
    Reset();
    InfPath = path;
    for (const QString &line : inf.Lines("Variables")) {
        // Only variables flagged Register=O are kept.
        if (!IsYes(TFileINF::ReadField(line, "Register")))
            continue;
        auto *var = new TAppliRegVar;
        var->Nom = TFileINF::ReadField(line, "Nom");
        var->Valeur = TFileINF::ReadField(line, "Valeur");
        RegVars.Add(var);
    }
    ReadApplication(inf);
    ReadComponents(inf);
    ReadDetails(inf);
    return true;
}

void TAppliOrvand::ReadApplication(const TFileINF &inf)
{
    const QString s = "Application";
    // The INF's Nom replaces the catalogue code only when it is given.
    Code = inf.ReadValue(s, "Nom", Code);
    NomLong = inf.ReadValue(s, "NomLong");
    Version = inf.ReadValue(s, "Version");
    CtrlVer = IsYes(inf.ReadValue(s, "CtrlVer"));
    SetDescription(inf.ReadValue(s, "Desc"));
    Signature = inf.ReadValue(s, "Signature");
    const QString pour = inf.ReadValue(s, "PourVersion");
    PourVersion = SplitVersions(pour);
    // Example: "2.0;;" gives PourVersion ["2.0"] and admits no version installed, whereas "2.0;"
    // and "" do not.
    PourVersionAllowsNone = !pour.isEmpty() && SplitVersionsKeepEmpty(pour).contains(QString());
    ZipUnst = inf.ReadValue(s, "ZipUnst");
    SupprLibre = IsYes(inf.ReadValue(s, "SupprLibre"));
    Avertissement = RestoreLineBreaks(inf.ReadValue(s, "Avertissement"));

    for (const QString &line : inf.Lines("Suppressions"))
        Suppressions.Add(
            new TAppliTemoin(this, TFileINF::ReadField(line, "Nom"), TFileINF::ReadField(line, "Signature")));
    if (inf.SectionExists("InstallObligatoire"))
        InstallObligatoire = new TAppliTemoin(this, Code, inf.ReadValue("InstallObligatoire", "Signature"),
                                              SplitVersions(inf.ReadValue("InstallObligatoire", "PourVersion")));
    if (inf.SectionExists("InstallConseillee"))
        InstallConseillee = new TAppliTemoin(this, Code, inf.ReadValue("InstallConseillee", "Signature"),
                                             SplitVersions(inf.ReadValue("InstallConseillee", "PourVersion")));
}

void TAppliOrvand::ReadComponents(const TFileINF &inf)
{
    for (const QString &line : inf.Lines("Composants")) {
        auto *c = new TComposant(this);
        c->Code = TFileINF::ReadField(line, "Nom");
        c->NomLong = TFileINF::ReadField(line, "NomLong");
        c->Action = TFileINF::ReadField(line, "Action");
        c->SetDescription(TFileINF::ReadField(line, "Desc"));
        c->Signature = TFileINF::ReadField(line, "Signature");
        c->Unique = IsYes(TFileINF::ReadField(line, "Unique"));
        Composants.Add(c);
    }
    // Dependencies are linked after every component is read, so their order in the INF does not
    // matter; unknown codes are ignored and a repeated pair is linked once.
    for (const QString &line : inf.Lines("Dependances")) {
        TComposant *c = Composants.Find(TFileINF::ReadField(line, "Composant"));
        TComposant *needed = Composants.Find(TFileINF::ReadField(line, "Requiert"));
        if (c && needed && !c->Requis.contains(needed))
            c->Requis << needed;
    }
}

void TAppliOrvand::ReadDetails(const TFileINF &inf)
{
    for (int kind = ikServeur; kind <= ikAdmin; ++kind) {
        const QString s = KindSection(kind);
        TInstallDetail &d = Details[kind];
        d.Desc = RestoreLineBreaks(inf.ReadValue(s, "Desc"));
        d.Taille = TInstallDetail::ParseSize(inf.ReadValue(s, "Taille"));
        d.ZipUnst = inf.ReadValue(s, "ZipUnst");
        d.AvantUnst = TInstallDetail::SplitCommands(inf.ReadValue(s, "AvantUnst"));
        d.ApresUnst = TInstallDetail::SplitCommands(inf.ReadValue(s, "ApresUnst"));
        d.Requiert = inf.ReadValue(s, "Requiert");
        // A component belongs to the kind when its code occurs in the text,
        // even inside a longer code.
        const QString named = inf.ReadValue(s, "Composants");
        // A component may thus belong to several kinds.
        for (TComposant *c : Composants)
            if (!c->Code.isEmpty() && named.contains(c->Code))
                d.Composants << c;
    }
}

// ---------------------------------------------------------------------------

TListAppliOrvand::TListAppliOrvand() = default;
TListAppliOrvand::~TListAppliOrvand() = default;

TAppliOrvand *TListAppliOrvand::Find(const QString &code) const
{
    for (TAppliOrvand *a : *this)
        if (a->Code.compare(TrimText(code), Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

bool TListAppliOrvand::LoadCatalog(const QString &path)
{
    // The list is cleared first, so a catalogue that fails to load leaves it empty.
    Clear();
    Message.clear();
    CatalogPath = path;
    TFileINF inf;
    if (!inf.LoadFromFile(path)) {
        Message = inf.Message();
        return false;
    }
    const QString folder = ExtractFilePath(path);
    if (MainParams)
        for (const QString &line : inf.Lines("Groupes")) {
            TGroupeAppli *g = MainParams->Groupes.Add(TFileINF::ReadField(line, "Nom"));
            // A line the group list declines to add is skipped; a missing NomLong keeps the
            // current one.
            if (!g)
                continue;
            g->NomLong = TFileINF::ReadField(line, "NomLong", g->NomLong);
            g->Ordre = TFileINF::ReadField(line, "Ordre").toInt();
        }
    int position = 0;
    QStringList failures;
    for (const char *section : {"Outils", "Applications"}) {
        for (const QString &line : inf.Lines(section)) {
            auto *app = new TAppliOrvand;
            app->Owner = this;
            app->Outil = QLatin1String(section) == QLatin1String("Outils");
            // Position counts across tools and applications together, so the sort keeps catalogue
            // order within a group.
            app->Position = position++;
            app->Code = TFileINF::ReadField(line, "Nom");
            const QString group = TFileINF::ReadField(line, "Groupe");
            if (MainParams && !IsBlank(group))
                app->Groupe =
                    MainParams->Groupes.Find(group) ? MainParams->Groupes.Find(group) : MainParams->Groupes.Add(group);
            QString info = TFileINF::ReadField(line, "Info");
            // Relative to the catalogue's folder unless it names a drive or a root.
            if (ExtractFileDrive(info).isEmpty() && !info.startsWith('\\') && !info.startsWith('/'))
                info = folder + info;
            // A failing INF drops that application only; loading goes on, its message is collected
            // and the call returns false at the end.
            if (!app->LoadInf(info)) {
                failures << app->Message;
                delete app;
                continue;
            }
            Add(app);
        }
    }
    for (const QString &line : inf.Lines("Dependances")) {
        TAppliOrvand *app = Find(TFileINF::ReadField(line, "Application"));
        TAppliOrvand *needed = Find(TFileINF::ReadField(line, "Requiert"));
        if (app && needed && !app->Requis.contains(needed))
            app->Requis << needed;
    }
    // Ordered by group order (0 without a group), then by position in the catalogue.
    Sort([](const TAppliOrvand *a, const TAppliOrvand *b) {
        const int oa = a->Groupe ? a->Groupe->Ordre : 0, ob = b->Groupe ? b->Groupe->Ordre : 0;
        return oa != ob ? oa < ob : a->Position < b->Position;
    });
    if (!failures.isEmpty()) {
        Message = failures.join("\r\n");
        return false;
    }
    return true;
}

void TListAppliOrvand::Consistency()
{
    // Repeats until nothing changes, since unticking one component can make another one's
    // requirements fail.
    for (bool changed = true; changed;) {
        changed = false;
        for (TAppliOrvand *app : *this)
            for (TComposant *c : app->CurrentDetail().Composants)
                if (c->Etat == 1 && !c->CanInstall()) {
                    c->Etat = 0;
                    changed = true;
                }
    }
    // Then whole applications that cannot be installed are unticked, unless their mandatory
    // condition holds.
    for (bool changed = true; changed;) {
        changed = false;
        for (TAppliOrvand *app : *this)
            if (!app->CanInstall() && app->State() != 0 &&
                !(app->InstallObligatoire && app->InstallObligatoire->Holds())) {
                app->SetState(0);
                changed = true;
            }
    }
}

void TListAppliOrvand::Preselect()
{
    for (TAppliOrvand *app : *this) {
        // Tools, applications without components in the current kind and applications already
        // ticked are skipped.
        if (app->Outil || !app->HasComponentsInKind() || app->State() != 0)
            continue;
        // A holding mandatory or advised condition ticks the application, which may question the
        // user.
        if ((app->InstallObligatoire && app->InstallObligatoire->Holds()) ||
            (app->InstallConseillee && app->InstallConseillee->Holds()))
            app->SetState(1);
    }
    Consistency();
}

qint64 TListAppliOrvand::SelectedBytes() const
{
    qint64 total = 0;
    for (const TAppliOrvand *app : *this)
        if (app->State() != 0)
            total += app->CurrentDetail().Taille;
    return total;
}

QString TListAppliOrvand::SelectedSize() const
{
    return SizeText(SelectedBytes());
}

void TListAppliOrvand::ClearTicks()
{
    // Clears every component's tick, not only those of the current kind.
    for (TAppliOrvand *app : *this)
        for (TComposant *c : app->Composants)
            c->Etat = 0;
}

QString TListAppliOrvand::RunEtab()
{
    // The chosen code is cached. With no registered establishment the user is asked and the answer
    // saved, with one it is taken, and with several the user chooses. An empty answer caches
    // nothing, so the next call asks again.
    if (!m_etab.isEmpty())
        return m_etab;
    if (!MainParams)
        return {};
    QString code;
    const int count = MainParams->Etablissements.Count();
    if (count == 0) {
        code = AskEtabCode ? TrimText(AskEtabCode()) : QString();
        if (code.isEmpty())
            return {};
        MainParams->Etablissements.Add(code);
        MainParams->Save();
    } else if (count == 1) {
        code = MainParams->Etablissements[0];
    } else {
        code = ChooseEtab ? TrimText(ChooseEtab(MainParams->Etablissements.List())) : QString();
        if (code.isEmpty())
            return {};
    }
    SetEtab(code);
    return m_etab;
}

void TListAppliOrvand::SetEtab(const QString &code)
{
    // Trimmed before it is stored and passed to the listener.
    m_etab = TrimText(code);
    if (OnEtabChanged)
        OnEtabChanged(m_etab);
}

void TListAppliOrvand::ForgetEtab()
{
    m_etab.clear();
    if (OnEtabChanged)
        OnEtabChanged(QString());
}

void TListAppliOrvand::AddLog(const QString &line)
{
    // The line is stored before the listener is told.
    Log << line;
    if (OnLog)
        OnLog(line);
}

} // namespace catalogue
