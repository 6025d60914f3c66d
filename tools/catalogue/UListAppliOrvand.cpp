#include "tools/catalogue/UListAppliOrvand.h"

#include "maintlib/UFileINF.h"

using namespace maint;

namespace catalogue {

QString KindSection(int installKind)
{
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
    QStringList out;
    for (QString v : text.split(';')) {
        v = TrimText(v.remove('"'));
        if (!v.isEmpty())
            out << v;
    }
    return out;
}

static bool IsYes(const QString &text)
{
    return TrimText(text).compare("O", Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------

void TBasicItem::SetDescription(const QString &text)
{
    m_description = RestoreLineBreaks(text);
}

QString TComposant::UnitLetter() const
{
    return Owner ? Owner->UnitLetter() : QString();
}

TComposant *TListComposant::Find(const QString &code) const
{
    for (TComposant *c : *this)
        if (c->Code.compare(TrimText(code), Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

qint64 TInstallDetail::ParseSize(const QString &text)
{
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
    delete InstallObligatoire;
    delete InstallConseillee;
}

TInstallDetail &TAppliOrvand::CurrentDetail()
{
    const int kind = InstallKind();
    return Details[kind >= ikServeur && kind <= ikAdmin ? kind : ikMonoposte];
}

const TInstallDetail &TAppliOrvand::CurrentDetail() const
{
    return const_cast<TAppliOrvand *>(this)->CurrentDetail();
}

QString TAppliOrvand::UnitLetter() const
{
    if (!Groupe || !Groupe->Unite)
        return {};
    return Groupe->Unite->Lettre.left(1);
}

void TAppliOrvand::Reset()
{
    Composants.Clear();
    for (TInstallDetail &d : Details)
        d = TInstallDetail();
    Suppressions.Clear();
    RegVars.Clear();
    PourVersion.clear();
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
    Reset();
    InfPath = path;
    for (const QString &line : inf.Lines("Variables")) {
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
    Code = inf.ReadValue(s, "Nom", Code);
    NomLong = inf.ReadValue(s, "NomLong");
    Version = inf.ReadValue(s, "Version");
    CtrlVer = IsYes(inf.ReadValue(s, "CtrlVer"));
    SetDescription(inf.ReadValue(s, "Desc"));
    Signature = inf.ReadValue(s, "Signature");
    PourVersion = SplitVersions(inf.ReadValue(s, "PourVersion"));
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
        for (TComposant *c : Composants)
            if (!c->Code.isEmpty() && named.contains(c->Code))
                d.Composants << c;
    }
}

} // namespace catalogue
