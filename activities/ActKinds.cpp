/*
 * Builds, once, the table of texts, lists and columns for each of the six groups of activity
 * kinds, and looks it up by group. named() fills the texts every group shares from two nouns.
 * makeSpecs() then overrides the per-group messages, captions and layouts. groupOfKind() maps a
 * kind number to its group, and isTwoKindGroup() tells windows with two lists apart. The list
 * order inside each spec sets which kind is current when a window opens, and in which order
 * kindCaptions are shown.
 */
#include "activities/ActKinds.h"

#include <QHash>

namespace tlm::activities {

const QString kAdminNoActivity = QStringLiteral("L'utilisateur \"admin\" ne peut pas créer d'activité");
const QString kAdminNoProject = QStringLiteral("L'utilisateur \"admin\" ne peut pas créer de projet");
const QString kNoArrangement = QStringLiteral("Au moins un dispositif doit être coché");
const QString kProjectLabelMissing = QStringLiteral("Saisir obligatoirement le libellé du projet");
const QString kProjectInUse = QStringLiteral("Suppression impossible - Activités associées à ce projet");
// The order matches the population columns ACTFOR, ACTPERS, ACTEE and ACTTUT; validateEntry()
// picks the text by that index.
const QStringList kPopulationUnticked = {
    QStringLiteral("\"Elèves et étudiants\" non coché"), QStringLiteral("\"Personnels\" non coché"),
    QStringLiteral("\"Edutiants infirmiers\" non coché"), QStringLiteral("\"Tutorats\" non coché")};

namespace {

// Field names are ASCII, while titles are decoded as UTF-8 because they contain accented letters.
ActColumn col(const char *field, const char *title)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title)};
}

// The default three-column list; only the first column's title changes between groups, such as
// "Nature" or "Objet".
QList<ActColumn> plain(const char *first)
{
    return {col("ACTTHE", first), col("ACTRDAT", "Date"), col("ACTOBS", "Observations")};
}

// A group's texts named after what its windows hold: `entry` follows
// "Enregistrer - " and "Modifier - " in the entry dialog's captions, `object`
// the failures ("Impossible de créer ...") and the delete question.
ActGroupSpec named(ActGroup group, const QString &windowCaption, const QString &objectName, const QList<ActList> &lists,
                   const QString &entry, const QString &object)
{
    // deleteNoun keeps a trailing " '" so that deleteQuestion() can append the theme and close the
    // quote; for example "la formation" gives "la formation '". The texts left empty here
    // (openFailed, themeMissing, dateMissing, deleteFixed, kindCaptions) are filled per group
    // afterwards.
    ActGroupSpec g;
    g.group = group;
    g.windowCaption = windowCaption;
    g.objectName = objectName;
    g.lists = lists;
    g.createCaption = QStringLiteral("Enregistrer - ") + entry;
    g.changeCaption = QStringLiteral("Modifier - ") + entry;
    g.createFailed = QStringLiteral("Impossible de créer ") + object;
    g.changeFailed = QStringLiteral("Impossible de modifier ") + object;
    g.deleteFailed = QStringLiteral("Impossible de supprimer ") + object;
    g.deleteNoun = object + QStringLiteral(" '");
    return g;
}

QList<ActGroupSpec> makeSpecs()
{
    QList<ActGroupSpec> s;
    {
        // The only group whose list has a PROJLIB column; the window turns that column into the
        // project's label.
        ActGroupSpec g = named(ActGroup::AE, QStringLiteral("Actions éducatives"), QStringLiteral("frmActAE"),
                               {{kEducative,
                                 QString(),
                                 {col("ACTTHE", "Thème"), col("ACTRDAT", "Date"), col("PROJLIB", "Projet"),
                                  col("ACTOBS", "Observations")}}},
                               QStringLiteral("Action Educative"), QStringLiteral("l'action éducative"));
        g.openFailed = QStringLiteral("Impossible d'accéder aux actions éducatives");
        g.themeMissing = QStringLiteral("Le thème de l'action éducative doit être obligatoirement renseigné");
        g.dateMissing = QStringLiteral("La date pour cette action éducative doit être obligatoirement renseignée");
        s << g;
    }
    {
        ActGroupSpec g = named(
            ActGroup::RE, QStringLiteral("Actions de recherches épidémiologiques"), QStringLiteral("frmActRE"),
            {{kResearchAlone, QStringLiteral(" Actions de recherches épidémiologiques - Seul(e) "), plain("Nature")},
             {kResearchPartner, QStringLiteral(" Actions de recherches épidémiologiques - En Partenariat "),
              plain("Nature")}},
            QStringLiteral("Action de recherche épidémiologique"),
            QStringLiteral("l'action de recherche épidémiologique"));
        // Overrides the caption built by named().
        g.changeCaption = QStringLiteral("Modifier - Action de recherche épidémiologique ");
        // kindCaptions follow the order of the two lists: alone first, then partnership.
        g.kindCaptions = {QStringLiteral("Activité seul(e) "), QStringLiteral("Activité en partenariat")};
        g.openFailed = QStringLiteral("Impossible d'accéder aux actions de recherches épidémiologiques");
        g.themeMissing = QStringLiteral("Le thème de cette action doit être obligatoirement renseignée");
        g.dateMissing = QStringLiteral("La date pour cette action doit être obligatoirement renseignée");
        s << g;
    }
    {
        ActGroupSpec g =
            named(ActGroup::MPDA, QStringLiteral("Mise en place de dispositifs adaptés"), QStringLiteral("frmActMPDA"),
                  {{kArrangement,
                    QString(),
                    {col("ACTRDAT", "Date"), col("ACTDAEG", "Ev. grave"), col("ACTDAMT", "Mal. trans."),
                     col("ACTDAM", "Maltrait."), col("ACTDAVS", "Viol. sex."), col("ACTDAHSE", "Hyg.,séc."),
                     col("ACTOBS", "Observations")}}},
                  QStringLiteral("Mise en place de dispositifs adaptés"), QStringLiteral("l'activité"));
        // With no noun and a fixed question, deleteQuestion() never reads the row's theme. The
        // group sets no themeMissing, so its theme is never required.
        g.deleteNoun.clear();
        g.openFailed = QStringLiteral("Impossible d'accéder aux mises en place de dispositifs adaptés");
        g.deleteFixed = QStringLiteral("Etes-vous sûr(e) de vouloir supprimer cette activité ?");
        g.dateMissing = QStringLiteral("La date doit être obligatoirement renseignée");
        s << g;
    }
    {
        ActGroupSpec g = named(ActGroup::Reunion, QStringLiteral("Réunions"), QStringLiteral("frmActReunion"),
                               {{kMeetingInternal, QStringLiteral(" Interne "), plain("Objet")},
                                {kMeetingExternal, QStringLiteral(" Externe "), plain("Objet")}},
                               QStringLiteral("Réunion"), QStringLiteral("la réunion"));
        g.kindCaptions = {QStringLiteral("Réunion Interne"), QStringLiteral("Réunion Externe")};
        g.openFailed = QStringLiteral("Impossible d'accéder aux réunions");
        g.themeMissing = QStringLiteral("L' objet de cette réunion doit être obligatoirement renseignée");
        g.dateMissing = QStringLiteral("La date pour cette réunion doit être obligatoirement renseignée");
        s << g;
    }
    {
        // The given-training list comes first, so it is current when the window opens. It alone
        // shows the population columns that validateEntry() and writeEntry() handle.
        ActGroupSpec g =
            named(ActGroup::Formation, QStringLiteral("Formations"), QStringLiteral("frmActFormation"),
                  {{kTrainingGiven,
                    QStringLiteral(" Formations Dispensées "),
                    {col("ACTTHE", "Thème"), col("ACTRDAT", "Date"), col("ACTFOR", "Elèves"), col("ACTPERS", "Pers."),
                     col("ACTEE", "Etudiant"), col("ACTTUT", "Tutorat"), col("ACTOBS", "Observations")}},
                   {kTrainingReceived, QStringLiteral(" Formations Reçues "), plain("Thème")}},
                  QStringLiteral("Formations"), QStringLiteral("la formation"));
        g.kindCaptions = {QStringLiteral("Dispensée"), QStringLiteral("Reçue")};
        g.openFailed = QStringLiteral("Impossible d'accéder aux formations");
        g.themeMissing = QStringLiteral("Le thème de cette formation doit être obligatoirement renseigné");
        g.dateMissing = QStringLiteral("La date pour cette formation doit être obligatoirement renseignée");
        s << g;
    }
    {
        // Misc is listed before vaccination, so misc is the current kind when the window opens.
        ActGroupSpec g = named(ActGroup::Divers, QStringLiteral("Autres Activités"), QStringLiteral("frmActDivers"),
                               {{kMisc, QStringLiteral(" Divers "), plain("Thème")},
                                {kVaccination, QStringLiteral(" Participation Vaccination "), plain("Thème")}},
                               QStringLiteral("Autres Activités"), QStringLiteral("l'activité"));
        g.kindCaptions = {QStringLiteral("Divers"), QStringLiteral("Participation Vaccination")};
        g.openFailed = QStringLiteral("Impossible d'accéder aux autres activités");
        g.themeMissing = QStringLiteral("Le thème de cette activité doit être obligatoirement renseigné");
        g.dateMissing = QStringLiteral("La date pour cette activité doit être obligatoirement renseignée");
        s << g;
    }
    return s;
}

} // namespace

// The table is built on the first call and kept for the rest of the run. An unmatched group falls
// back to the first spec, which is AE.
const ActGroupSpec &groupSpec(ActGroup group)
{
    static const QList<ActGroupSpec> specs = makeSpecs();
    for (const ActGroupSpec &g : specs)
        if (g.group == group)
            return g;
    return specs.first();
}

// Every number not listed, kEducative among them, maps to AE.
ActGroup groupOfKind(int kind)
{
    switch (kind) {
    case kResearchAlone:
    case kResearchPartner:
        return ActGroup::RE;
    case kArrangement:
        return ActGroup::MPDA;
    case kMeetingInternal:
    case kMeetingExternal:
        return ActGroup::Reunion;
    case kTrainingReceived:
    case kTrainingGiven:
        return ActGroup::Formation;
    case kVaccination:
    case kMisc:
        return ActGroup::Divers;
    default:
        return ActGroup::AE;
    }
}

// True for RE, Reunion, Formation and Divers, whose specs each hold two lists.
bool isTwoKindGroup(ActGroup group)
{
    return groupSpec(group).lists.size() == 2;
}

} // namespace tlm::activities
