/*
 * Builds the static table of menu commands and their menus, and checks a command's refusals
 * against a RefusalState. buildTable assembles the entries with the small helpers cmd, withText
 * and afterSeparator; menuCommands builds the table once and menuCommand looks an entry up by its
 * action name. commandEnabled applies the refusals that grey an entry out without a word (Admin,
 * YearChangeDue, OwnWindowOpen). passRefusals applies those that answer with a message when the
 * command runs, in a fixed order, so only the first one that applies is shown.
 */
#include "frame/Commands.h"

#include "platform/ui/MessageService.h"

#include <QHash>

namespace tlm::frame {

using ui::MessageService;

namespace {

// Shared by every NoEtab refusal; passRefusals shows it directly instead of the entry's
// refusalText.
const QString kNoEtab = QStringLiteral("Veuillez sélectionner un établissement");
const QString kCloseAllImport =
    QStringLiteral("Avant de lancer la récupération, vous devez fermer toutes les fenêtres ouvertes, pour tous "
                   "les établissements.");
const QString kCloseAllYear =
    QStringLiteral("Avant de lancer le changement d'année, vous devez fermer toutes les fenêtres ouvertes, pour "
                   "tous les établissements.");
const QString kCloseAllBackup =
    QStringLiteral("Avant toute opération de sauvegarde / restauration, vous devez fermer toutes les fenêtres "
                   "ouvertes, pour tous les établissements.");
const QString kAdminNoLogBook = QStringLiteral("L'utilisateur \"admin\" ne peut pas éditer le cahier infirmier.");
const QString kUserVisitOpen = QStringLiteral("Impossible de changer d'utilisateur : une fenêtre Passage est ouverte");
const QString kUserActivityOpen =
    QStringLiteral("Impossible de changer d'utilisateur : une fenêtre Activité est ouverte");

// The caption is decoded as UTF-8 because it carries accented letters; action and menu are plain
// ASCII object names. By default an entry has no refusal and opens no window.
CommandSpec cmd(const char *action, const char *caption, const char *menu, Refusals refusals = Refusal::None,
                std::optional<ChildKind> opens = std::nullopt)
{
    CommandSpec s;
    s.action = QString::fromLatin1(action);
    s.caption = QString::fromUtf8(caption);
    s.menu = QString::fromLatin1(menu);
    s.refusals = refusals;
    s.opens = opens;
    return s;
}

// Takes the entry by value and returns it changed, so it can be nested inside the << chain.
CommandSpec withText(CommandSpec s, const QString &text)
{
    s.refusalText = text;
    return s;
}

// Same by-value pattern as withText: it marks the entry so that its menu shows a separator above
// it.
CommandSpec afterSeparator(CommandSpec s)
{
    s.separatorBefore = true;
    return s;
}

QList<CommandSpec> buildTable()
{
    using R = Refusal;
    const Refusals admin = R::Admin;
    QList<CommandSpec> t;
    // Fichier
    t << cmd("mniEleves", "&Elèves", "mnuFichier", admin | R::NoEtab, ChildKind::PupilList)
      << cmd("mniPersonnels", "Pers&onnels", "mnuFichier", admin | R::NoEtab, ChildKind::StaffList)
      << cmd("mniTransfert", "&Transfert de dossier", "mnuFichier", admin)
      << afterSeparator(cmd("mniEtablissements", "Eta&blissement(s)", "mnuFichier"))
      << cmd("mniPersMed", "&Personnels de santé", "mnuFichier", R::None, ChildKind::PersMed);
    // This entry needs two messages, one for the visit-window refusal (refusalText) and one for
    // the activity-window refusal (activityRefusalText); cmd sets neither, so both are filled in
    // here.
    CommandSpec user = cmd("mniUtilisateur", "&Utilisateur", "mnuFichier", R::VisitWindowOpen | R::ActivityWindowOpen);
    user.refusalText = kUserVisitOpen;
    user.activityRefusalText = kUserActivityOpen;
    t << user << cmd("mniMotDePasse", "&Mot de passe", "mnuFichier")
      << afterSeparator(
             withText(cmd("mniVerlis", "Récupération V&ERLIS", "mnuFichier", admin | R::AnyChildOpen), kCloseAllImport))
      << withText(cmd("mniKdm", "Récupération &K.D.M.", "mnuFichier", admin | R::AnyChildOpen), kCloseAllImport)
      << withText(cmd("mniEcole", "Récupération EC&OLE", "mnuFichier", admin | R::AnyChildOpen), kCloseAllImport)
      << withText(cmd("mniChangAnnee", "Changement d'&Année scolaire", "mnuFichier",
                      admin | R::AnyChildOpen | R::YearChangeDue),
                  kCloseAllYear)
      << afterSeparator(withText(cmd("mniSauvegarde", "&Sauvegarde", "mnuFichier", R::AnyChildOpen), kCloseAllBackup))
      << cmd("mniImprimante", "&Configurer l'imprimante", "mnuFichier");
    // One entry serves both menus: alsoIn lists the same action in Edition, so Imprimer appears
    // once in the table.
    CommandSpec print = cmd("mniImprimer", "&Imprimer", "mnuFichier", admin);
    print.alsoIn = QStringLiteral("mnuEdition");
    t << print << afterSeparator(cmd("mniQuitter", "&Quitter", "mnuFichier"));
    // Edition (and "&Imprimer" of Fichier)
    t << cmd("mniAjouter", "&Ajouter", "mnuEdition", admin) << cmd("mniModifier", "&Modifier", "mnuEdition", admin)
      << cmd("mniSupprimer", "&Supprimer", "mnuEdition", admin);
    // Passage
    t << cmd("mniNouveau", "&Nouveau", "mnuPassage", admin, ChildKind::Visit)
      << cmd("mniHistorique", "&Historique", "mnuPassage", admin, ChildKind::History)
      << cmd("mniAccidents", "&Accident(s)", "mnuPassage", admin, ChildKind::PupilList)
      << cmd("mniAnneesPrec", "Année(s) &précédente(s)", "mnuPassage", admin, ChildKind::PreviousYears)
      << cmd("mniSynthese", "&Synthèse journée(s)", "mnuPassage", admin, ChildKind::Synthesis);
    // Rens. médicaux
    t << cmd("mniInfirmerie", "&Infirmerie", "mnuMedical", admin, ChildKind::Medical)
      << cmd("mniPathologie", "&Pathologie", "mnuMedical", admin, ChildKind::Medical)
      << cmd("mniVaccins", "&Vaccin(s)", "mnuMedical", admin, ChildKind::Medical);
    // Activités
    const Refusals act = admin | R::OwnWindowOpen;
    // Every entry carries its own kind in opens, so OwnWindowOpen disables each one only while a
    // window of that same kind is open. Nomenclature projet is included, although isActivityKind
    // leaves it out.
    t << cmd("mniActAE", "&Actions éducatives", "mnuActivites", act, ChildKind::ActAE)
      << cmd("mniActRE", "&Recherches épidémiologiques", "mnuActivites", act, ChildKind::ActRE)
      << cmd("mniActMPDA", "&Mise en place de dispositifs adaptés", "mnuActivites", act, ChildKind::ActMPDA)
      << cmd("mniActReunion", "Ré&unions", "mnuActivites", act, ChildKind::ActReunion)
      << cmd("mniActFormation", "&Formations", "mnuActivites", act, ChildKind::ActFormation)
      << cmd("mniActDivers", "Autres a&ctivités", "mnuActivites", act, ChildKind::ActDivers)
      << cmd("mniActProjet", "Nomenclature &projet", "mnuActivites", act, ChildKind::ActProjet);
    // Etats Imprimés
    t << withText(cmd("mniCahier1", "Cahier infirmier - Volet &1", "mnuEtats", admin | R::NoMifId | R::NoEtab),
                  kAdminNoLogBook)
      << withText(cmd("mniCahier2", "Cahier infirmier - Volet &2", "mnuEtats", admin | R::NoMifId), kAdminNoLogBook)
      << cmd("mniDispenses", "&Dispenses", "mnuEtats", admin | R::NoEtab)
      << cmd("mniAvis", "&Avis aux familles", "mnuEtats", admin | R::NoEtab)
      << cmd("mniRegAcc", "&Registre accidents", "mnuEtats", admin | R::NoEtab)
      << cmd("mniDossiers", "Dossiers des &Elèves", "mnuEtats", admin | R::NoEtab)
      << cmd("mniVaccinations", "&Vaccinations", "mnuEtats", admin | R::NoEtab);
    // Statistiques
    t << cmd("mniStatCahier", "&Cahier infirmier", "mnuStats", admin | R::NoEtab)
      << cmd("mniStatAccBenins", "Accidents &bénins", "mnuStats", admin | R::NoEtab)
      << cmd("mniStatAccDeclares", "Accidents &déclarés", "mnuStats", admin | R::NoEtab)
      << cmd("mniStatAE", "&Actions éducatives", "mnuStats", admin);
    // Fenêtre (the windows are listed after a separator when it drops down)
    t << cmd("mniToutFermer", "&Tout fermer", "mnuFenetre");
    // Aide
    t << cmd("mniRecherche", "&Recherche", "mnuAide") << cmd("mniEnLigne", "&EnLigne", "mnuAide")
      << cmd("mniAPropos", "A propos de ...", "mnuAide");
    return t;
}

// Takes a plain function pointer; the captureless lambda in passRefusals converts to it. It looks
// at the children of every establishment.
bool anyChild(const RefusalState &state, bool (*test)(ChildKind))
{
    for (const TChildWindow *w : state.children)
        if (test(w->kind()))
            return true;
    return false;
}

// True for an empty string and for a string made only of spaces; any other character, a tab
// included, makes it non-blank.
bool isBlank(const QString &s)
{
    for (QChar c : s)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

} // namespace

// The function-local static is built on the first call only, and the language makes that
// initialisation run once even across threads.
const QList<CommandSpec> &menuCommands()
{
    static const QList<CommandSpec> table = buildTable();
    return table;
}

// A linear search by action name. An unknown name returns a default entry: empty action, no
// refusal, no window.
CommandSpec menuCommand(const QString &action)
{
    for (const CommandSpec &s : menuCommands())
        if (s.action == action)
            return s;
    return {};
}

// Listed in the same order as the groups of the command table, which is the order the frame builds
// its menus in.
const QList<std::pair<QString, QString>> &menus()
{
    static const QList<std::pair<QString, QString>> list = {
        {QStringLiteral("mnuFichier"), QStringLiteral("&Fichier")},
        {QStringLiteral("mnuEdition"), QStringLiteral("&Edition")},
        {QStringLiteral("mnuPassage"), QStringLiteral("&Passage")},
        {QStringLiteral("mnuMedical"), QStringLiteral("&Rens. médicaux")},
        {QStringLiteral("mnuActivites"), QStringLiteral("A&ctivités")},
        {QStringLiteral("mnuEtats"), QStringLiteral("E&tats Imprimés")},
        {QStringLiteral("mnuStats"), QStringLiteral("&Statistiques")},
        {QStringLiteral("mnuFenetre"), QStringLiteral("Fe&nêtre")},
        {QStringLiteral("mnuAide"), QStringLiteral("&Aide")}};
    return list;
}

// Admin disables only while admin is logged in, and YearChangeDue works the other way round,
// disabling until the change is due. OwnWindowOpen is checked only for an entry that opens a
// window. Example: with an ActAE window open for any establishment, mniActAE returns false.
bool commandEnabled(const CommandSpec &spec, const RefusalState &state)
{
    if (spec.refusals.testFlag(Refusal::Admin) && state.admin)
        return false;
    if (spec.refusals.testFlag(Refusal::YearChangeDue) && !state.yearChangeDue)
        return false;
    if (spec.refusals.testFlag(Refusal::OwnWindowOpen) && spec.opens) {
        for (const TChildWindow *w : state.children)
            if (w->kind() == *spec.opens)
                return false;
    }
    return true;
}

// The order of the checks decides which message is shown. Example: mniCahier1 run by a user with
// MIFID 0 and no current establishment shows only the log-book message, not kNoEtab. Admin is not
// checked here, because commandEnabled already disables those entries.
bool passRefusals(const CommandSpec &spec, const RefusalState &state)
{
    const Refusals r = spec.refusals;
    if (r.testFlag(Refusal::VisitWindowOpen) && anyChild(state, [](ChildKind k) { return k == ChildKind::Visit; })) {
        MessageService::showError(spec.refusalText);
        return false;
    }
    if (r.testFlag(Refusal::ActivityWindowOpen) && anyChild(state, isActivityKind)) {
        MessageService::showError(spec.activityRefusalText);
        return false;
    }
    // A plain OK box of custom type, unlike the error and warning boxes of the other refusals.
    if (r.testFlag(Refusal::NoMifId) && state.userMifId == 0) {
        MessageService::messageDlg(spec.refusalText, ui::MsgType::Custom, ui::mbOK);
        return false;
    }
    if (r.testFlag(Refusal::NoEtab) && isBlank(state.currentEtab)) {
        MessageService::showError(kNoEtab);
        return false;
    }
    // Any child at all, for any establishment, refuses the command, and it is answered with a
    // warning rather than an error.
    if (r.testFlag(Refusal::AnyChildOpen) && !state.children.isEmpty()) {
        MessageService::showWarning(spec.refusalText);
        return false;
    }
    return true;
}

} // namespace tlm::frame
