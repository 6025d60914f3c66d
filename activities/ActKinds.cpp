#include "activities/ActKinds.h"

#include <QHash>

namespace tlm::activities {

const QString kAdminNoActivity = QStringLiteral("L'utilisateur \"admin\" ne peut pas créer d'activité");
const QString kAdminNoProject = QStringLiteral("L'utilisateur \"admin\" ne peut pas créer de projet");
const QString kNoArrangement = QStringLiteral("Au moins un dispositif doit être coché");
const QString kProjectLabelMissing = QStringLiteral("Saisir obligatoirement le libellé du projet");
const QString kProjectInUse = QStringLiteral("Suppression impossible - Activités associées à ce projet");
const QStringList kPopulationUnticked = {
    QStringLiteral("\"Elèves et étudiants\" non coché"), QStringLiteral("\"Personnels\" non coché"),
    QStringLiteral("\"Edutiants infirmiers\" non coché"), QStringLiteral("\"Tutorats\" non coché")};

namespace {

ActColumn col(const char *field, const char *title)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title)};
}

QList<ActColumn> plain(const char *first)
{
    return {col("ACTTHE", first), col("ACTRDAT", "Date"), col("ACTOBS", "Observations")};
}

QList<ActGroupSpec> makeSpecs()
{
    QList<ActGroupSpec> s;
    {
        ActGroupSpec g;
        g.group = ActGroup::AE;
        g.windowCaption = QStringLiteral("Actions éducatives");
        g.objectName = QStringLiteral("frmActAE");
        g.lists = {{kEducative,
                    QString(),
                    {col("ACTTHE", "Thème"), col("ACTRDAT", "Date"), col("PROJLIB", "Projet"),
                     col("ACTOBS", "Observations")}}};
        g.createCaption = QStringLiteral("Enregistrer - Action Educative");
        g.changeCaption = QStringLiteral("Modifier - Action Educative");
        g.createFailed = QStringLiteral("Impossible de créer l'action éducative");
        g.changeFailed = QStringLiteral("Impossible de modifier l'action éducative");
        g.deleteFailed = QStringLiteral("Impossible de supprimer l'action éducative");
        g.openFailed = QStringLiteral("Impossible d'accéder aux actions éducatives");
        g.deleteNoun = QStringLiteral("l'action éducative '");
        g.themeMissing = QStringLiteral("Le thème de l'action éducative doit être obligatoirement renseigné");
        g.dateMissing = QStringLiteral("La date pour cette action éducative doit être obligatoirement renseignée");
        s << g;
    }
    {
        ActGroupSpec g;
        g.group = ActGroup::RE;
        g.windowCaption = QStringLiteral("Actions de recherches épidémiologiques");
        g.objectName = QStringLiteral("frmActRE");
        g.lists = {
            {kResearchAlone, QStringLiteral(" Actions de recherches épidémiologiques - Seul(e) "), plain("Nature")},
            {kResearchPartner, QStringLiteral(" Actions de recherches épidémiologiques - En Partenariat "),
             plain("Nature")}};
        g.kindCaptions = {QStringLiteral("Activité seul(e) "), QStringLiteral("Activité en partenariat")};
        g.createCaption = QStringLiteral("Enregistrer - Action de recherche épidémiologique");
        g.changeCaption = QStringLiteral("Modifier - Action de recherche épidémiologique ");
        g.createFailed = QStringLiteral("Impossible de créer l'action de recherche épidémiologique");
        g.changeFailed = QStringLiteral("Impossible de modifier l'action de recherche épidémiologique");
        g.deleteFailed = QStringLiteral("Impossible de supprimer l'action de recherche épidémiologique");
        g.openFailed = QStringLiteral("Impossible d'accéder aux actions de recherches épidémiologiques");
        g.deleteNoun = QStringLiteral("l'action de recherche épidémiologique '");
        g.themeMissing = QStringLiteral("Le thème de cette action doit être obligatoirement renseignée");
        g.dateMissing = QStringLiteral("La date pour cette action doit être obligatoirement renseignée");
        s << g;
    }
    {
        ActGroupSpec g;
        g.group = ActGroup::MPDA;
        g.windowCaption = QStringLiteral("Mise en place de dispositifs adaptés");
        g.objectName = QStringLiteral("frmActMPDA");
        g.lists = {{kArrangement,
                    QString(),
                    {col("ACTRDAT", "Date"), col("ACTDAEG", "Ev. grave"), col("ACTDAMT", "Mal. trans."),
                     col("ACTDAM", "Maltrait."), col("ACTDAVS", "Viol. sex."), col("ACTDAHSE", "Hyg.,séc."),
                     col("ACTOBS", "Observations")}}};
        g.createCaption = QStringLiteral("Enregistrer - Mise en place de dispositifs adaptés");
        g.changeCaption = QStringLiteral("Modifier - Mise en place de dispositifs adaptés");
        g.createFailed = QStringLiteral("Impossible de créer l'activité");
        g.changeFailed = QStringLiteral("Impossible de modifier l'activité");
        g.deleteFailed = QStringLiteral("Impossible de supprimer l'activité");
        g.openFailed = QStringLiteral("Impossible d'accéder aux mises en place de dispositifs adaptés");
        g.deleteFixed = QStringLiteral("Etes-vous sûr(e) de vouloir supprimer cette activité ?");
        g.dateMissing = QStringLiteral("La date doit être obligatoirement renseignée");
        s << g;
    }
    {
        ActGroupSpec g;
        g.group = ActGroup::Reunion;
        g.windowCaption = QStringLiteral("Réunions");
        g.objectName = QStringLiteral("frmActReunion");
        g.lists = {{kMeetingInternal, QStringLiteral(" Interne "), plain("Objet")},
                   {kMeetingExternal, QStringLiteral(" Externe "), plain("Objet")}};
        g.kindCaptions = {QStringLiteral("Réunion Interne"), QStringLiteral("Réunion Externe")};
        g.createCaption = QStringLiteral("Enregistrer - Réunion");
        g.changeCaption = QStringLiteral("Modifier - Réunion");
        g.createFailed = QStringLiteral("Impossible de créer la réunion");
        g.changeFailed = QStringLiteral("Impossible de modifier la réunion");
        g.deleteFailed = QStringLiteral("Impossible de supprimer la réunion");
        g.openFailed = QStringLiteral("Impossible d'accéder aux réunions");
        g.deleteNoun = QStringLiteral("la réunion '");
        g.themeMissing = QStringLiteral("L' objet de cette réunion doit être obligatoirement renseignée");
        g.dateMissing = QStringLiteral("La date pour cette réunion doit être obligatoirement renseignée");
        s << g;
    }
    {
        ActGroupSpec g;
        g.group = ActGroup::Formation;
        g.windowCaption = QStringLiteral("Formations");
        g.objectName = QStringLiteral("frmActFormation");
        g.lists = {{kTrainingGiven,
                    QStringLiteral(" Formations Dispensées "),
                    {col("ACTTHE", "Thème"), col("ACTRDAT", "Date"), col("ACTFOR", "Elèves"), col("ACTPERS", "Pers."),
                     col("ACTEE", "Etudiant"), col("ACTTUT", "Tutorat"), col("ACTOBS", "Observations")}},
                   {kTrainingReceived, QStringLiteral(" Formations Reçues "), plain("Thème")}};
        g.kindCaptions = {QStringLiteral("Dispensée"), QStringLiteral("Reçue")};
        g.createCaption = QStringLiteral("Enregistrer - Formations");
        g.changeCaption = QStringLiteral("Modifier - Formations");
        g.createFailed = QStringLiteral("Impossible de créer la formation");
        g.changeFailed = QStringLiteral("Impossible de modifier la formation");
        g.deleteFailed = QStringLiteral("Impossible de supprimer la formation");
        g.openFailed = QStringLiteral("Impossible d'accéder aux formations");
        g.deleteNoun = QStringLiteral("la formation '");
        g.themeMissing = QStringLiteral("Le thème de cette formation doit être obligatoirement renseigné");
        g.dateMissing = QStringLiteral("La date pour cette formation doit être obligatoirement renseignée");
        s << g;
    }
    {
        ActGroupSpec g;
        g.group = ActGroup::Divers;
        g.windowCaption = QStringLiteral("Autres Activités");
        g.objectName = QStringLiteral("frmActDivers");
        g.lists = {{kMisc, QStringLiteral(" Divers "), plain("Thème")},
                   {kVaccination, QStringLiteral(" Participation Vaccination "), plain("Thème")}};
        g.kindCaptions = {QStringLiteral("Divers"), QStringLiteral("Participation Vaccination")};
        g.createCaption = QStringLiteral("Enregistrer - Autres Activités");
        g.changeCaption = QStringLiteral("Modifier - Autres Activités");
        g.createFailed = QStringLiteral("Impossible de créer l'activité");
        g.changeFailed = QStringLiteral("Impossible de modifier l'activité");
        g.deleteFailed = QStringLiteral("Impossible de supprimer l'activité");
        g.openFailed = QStringLiteral("Impossible d'accéder aux autres activités");
        g.deleteNoun = QStringLiteral("l'activité '");
        g.themeMissing = QStringLiteral("Le thème de cette activité doit être obligatoirement renseigné");
        g.dateMissing = QStringLiteral("La date pour cette activité doit être obligatoirement renseignée");
        s << g;
    }
    return s;
}

} // namespace

const ActGroupSpec &groupSpec(ActGroup group)
{
    static const QList<ActGroupSpec> specs = makeSpecs();
    for (const ActGroupSpec &g : specs)
        if (g.group == group)
            return g;
    return specs.first();
}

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

bool isTwoKindGroup(ActGroup group)
{
    return groupSpec(group).lists.size() == 2;
}

} // namespace tlm::activities
