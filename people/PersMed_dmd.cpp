/*
 * Holds the health staff records of F_MIF with each person's profession from F_PRO, for listing,
 * adding, changing and deleting. The profession query, the editable data set and every extra
 * statement run in the one transaction IBtrnPersMed. Each change is checked first and runs inside
 * saveOrRollBack. Afterwards both queries are reopened on a person: the new one, the same one, or
 * the first one after a delete.
 */
#include "people/PersMed_dmd.h"

#include "platform/db/SaveOrRollBack.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/db/FbStatement.h"

namespace tlm::people {

using db::FbStatement;

TdmdPersMed::TdmdPersMed(core::TdmdMain *main, QObject *parent)
    : QObject(parent), IBtrnPersMed(&main->IBTelmora), IBqryPro(&main->IBTelmora, &IBtrnPersMed),
      IBdtsPersMed(&main->IBTelmora, &IBtrnPersMed), m_main(main)
{
    IBqryPro.setSql(QStringLiteral("select * from F_PRO order by PROLI"));
    IBdtsPersMed.setSelectSql(QStringLiteral("select * from F_MIF order by MIFNOM,MIFPRE"));
    IBdtsPersMed.setInsertSql(
        QStringLiteral("insert into F_MIF (MIFID,MIFNOM,MIFPRE,PROID,MIFADR,MIFVILLE,MIFCP,MIFTEL) "
                       "values (:MIFID,:MIFNOM,:MIFPRE,:PROID,:MIFADR,:MIFVILLE,:MIFCP,:MIFTEL)"));
    IBdtsPersMed.setModifySql(QStringLiteral(
        "update F_MIF set MIFNOM=:MIFNOM,MIFPRE=:MIFPRE,PROID=:PROID,MIFADR=:MIFADR,MIFVILLE=:MIFVILLE,MIFCP=:MIFCP,"
        "MIFTEL=:MIFTEL where MIFID=:OLD_MIFID"));
    IBdtsPersMed.setDeleteSql(QStringLiteral("delete from F_MIF where MIFID = :OLD_MIFID"));
    IBdtsPersMed.setCachedUpdates(true);
    IBdtsPersMed.addCalculatedField(QStringLiteral("PROFESSION"), db::FbFieldType::VarChar, 30);
    // PROFESSION is looked up in IBqryPro from the row's PROID, so IBqryPro must be open before
    // the data set; open and reopenAt keep that order.
    IBdtsPersMed.setCalcFieldsHandler([this](db::FbRecord &rec) {
        rec.setValue(
            QStringLiteral("PROFESSION"),
            IBqryPro.lookup(QStringLiteral("PROID"), rec.value(QStringLiteral("PROID")), QStringLiteral("PROLI")));
    });
    // Each new row gets its MIFID from NewPersonId when it is inserted, before any field is
    // written.
    IBdtsPersMed.onNewRecord = [this](db::FbDataSet &d) { d.setValue(QStringLiteral("MIFID"), m_main->NewPersonId()); };
}

TdmdPersMed::~TdmdPersMed()
{
    // Errors while closing are dropped so that destruction never throws.
    try {
        close();
    } catch (...) {
    }
}

void TdmdPersMed::open()
{
    try {
        IBqryPro.close();
        IBqryPro.open();
        IBdtsPersMed.close();
        IBdtsPersMed.open();
    } catch (...) {
        // Any failure while opening is replaced by this one message.
        throw ETelmora(QStringLiteral("Impossible d'accéder aux informations des personnels de santé"));
    }
}

void TdmdPersMed::close()
{
    IBdtsPersMed.close();
    IBqryPro.close();
    // Commits only when a transaction is open, ending the one the queries used.
    if (IBtrnPersMed.inTransaction())
        IBtrnPersMed.commit();
}

int TdmdPersMed::currentId() const
{
    // 0 stands for no current person, when the data set is closed or empty.
    return IBdtsPersMed.isOpen() && !IBdtsPersMed.isEmpty() ? IBdtsPersMed.value(QStringLiteral("MIFID")).toInt() : 0;
}

bool TdmdPersMed::locate(int mifid)
{
    return IBdtsPersMed.locate(QStringLiteral("MIFID"), mifid);
}

TdmdPersMed::Entry TdmdPersMed::currentEntry() const
{
    Entry e;
    if (currentId() == 0)
        return e;
    const auto t = [this](const char *f) { return IBdtsPersMed.text(QString::fromLatin1(f)).trimmed(); };
    e.nom = t("MIFNOM");
    e.prenom = t("MIFPRE");
    e.adresse = t("MIFADR");
    e.ville = t("MIFVILLE");
    e.cp = t("MIFCP");
    e.tel = t("MIFTEL");
    e.proid = IBdtsPersMed.value(QStringLiteral("PROID")).toInt();
    return e;
}

void TdmdPersMed::reopenAt(int id)
{
    IBqryPro.close();
    IBqryPro.open();
    IBdtsPersMed.close();
    IBdtsPersMed.open();
    // An id of 0, or one no longer found, falls back to the first row; e.g. after a delete
    // reopenAt(0) lands on the first person.
    if (id == 0 || !locate(id))
        IBdtsPersMed.first();
}

static void writeEntry(db::FbDataSet &d, const TdmdPersMed::Entry &e)
{
    // The surname is stored through UpperCopy; a profession id of 0 is written as null.
    d.setValue(QStringLiteral("MIFNOM"), core::UpperCopy(e.nom));
    d.setValue(QStringLiteral("MIFPRE"), e.prenom);
    d.setValue(QStringLiteral("PROID"), e.proid ? QVariant(e.proid) : QVariant());
    d.setValue(QStringLiteral("MIFADR"), e.adresse);
    d.setValue(QStringLiteral("MIFVILLE"), e.ville);
    d.setValue(QStringLiteral("MIFCP"), e.cp);
    d.setValue(QStringLiteral("MIFTEL"), e.tel);
}

std::optional<PersonRefusal> TdmdPersMed::checkEntry(const Entry &e) const
{
    // Any of the three missing gives one refusal, reported on the "nom" field; a profession id of
    // 0 or below means none was chosen.
    if (core::IsBlank(e.nom) || core::IsBlank(e.prenom) || e.proid <= 0)
        return PersonRefusal{QStringLiteral("Nom, Prénom et Profession doivent être obligatoirement saisis"),
                             QStringLiteral("nom")};
    // The texts are then checked against their columns' widths, each refusal naming its own field.
    return checkWidths(IBdtsPersMed,
                       {{QStringLiteral("nom"), QStringLiteral("Nom"), QStringLiteral("MIFNOM"), e.nom},
                        {QStringLiteral("prenom"), QStringLiteral("Prénom"), QStringLiteral("MIFPRE"), e.prenom},
                        {QStringLiteral("adresse"), QStringLiteral("Adresse"), QStringLiteral("MIFADR"), e.adresse},
                        {QStringLiteral("ville"), QStringLiteral("Ville"), QStringLiteral("MIFVILLE"), e.ville},
                        {QStringLiteral("cp"), QStringLiteral("Code postal"), QStringLiteral("MIFCP"), e.cp},
                        {QStringLiteral("tel"), QStringLiteral("Téléphone"), QStringLiteral("MIFTEL"), e.tel}});
}

int TdmdPersMed::addMember(const Entry &e, const QString &login, const QString &passwordHash)
{
    if (const auto refusal = checkEntry(e))
        throw ETelmora(refusal->message);
    // The previous id lets a failed insert return the list to where it was.
    const int previous = currentId();
    int id = 0;
    db::saveOrRollBack(
        IBtrnPersMed, {&IBdtsPersMed},
        [&] {
            IBdtsPersMed.insert();
            // The id is read right after insert, once onNewRecord has set it, and it is also used
            // for the login row.
            id = IBdtsPersMed.value(QStringLiteral("MIFID")).toInt();
            writeEntry(IBdtsPersMed, e);
            IBdtsPersMed.post();
            IBdtsPersMed.applyUpdates();
            // An empty login adds no F_INFIRM row; otherwise the login row is written in the same
            // transaction as the person.
            if (!login.isEmpty()) {
                FbStatement st(&m_main->IBTelmora, &IBtrnPersMed);
                st.setSql(
                    QStringLiteral("insert into F_INFIRM (MIFID,PASSLOG,PASSMOT) values (:MIFID,:PASSLOG,:PASSMOT)"));
                st.setParam(QStringLiteral("MIFID"), id);
                st.setParam(QStringLiteral("PASSLOG"), login);
                st.setParam(QStringLiteral("PASSMOT"), passwordHash);
                st.execute();
            }
        },
        [&] { reopenAt(previous); }, QStringLiteral("Impossible de créer la personne"));
    reopenAt(id);
    return id;
}

void TdmdPersMed::modifyCurrent(const Entry &e)
{
    if (const auto refusal = checkEntry(e))
        throw ETelmora(refusal->message);
    // On success and on failure alike, the list is reopened on the same person.
    const int id = currentId();
    db::saveOrRollBack(
        IBtrnPersMed, {&IBdtsPersMed},
        [&] {
            IBdtsPersMed.edit();
            writeEntry(IBdtsPersMed, e);
        },
        [&] { reopenAt(id); }, QStringLiteral("Impossible de mettre à jour la personne"));
    reopenAt(id);
}

int TdmdPersMed::visitCount(int mifid)
{
    FbStatement st(&m_main->IBTelmora, &IBtrnPersMed);
    // Counts the F_PASSAG rows recorded with this person in IMIFIF.
    st.setSql(QStringLiteral("select COUNT(*) from F_PASSAG where IMIFIF=:mifid"));
    st.setParam(QStringLiteral("mifid"), mifid);
    return st.executeScalar().toInt();
}

void TdmdPersMed::deleteCurrent(int userMifId)
{
    const int id = currentId();
    // With no current person there is nothing to delete.
    if (id == 0)
        return;
    // Both refusals are checked before anything is written, so a refused delete changes nothing.
    if (visitCount(id) > 0)
        throw ETelmora(QStringLiteral(
            "Impossible de supprimer la personne : des passages ont été enregistrés avec cet utilisateur"));
    if (id == userMifId)
        throw ETelmora(QStringLiteral("Impossible de supprimer la personne : utilisateur actuellement connecté"));
    db::saveOrRollBack(
        IBtrnPersMed, {&IBdtsPersMed},
        [&] {
            FbStatement st(&m_main->IBTelmora, &IBtrnPersMed);
            // The F_INFIRM login row goes first, then the F_MIF record, both in the same
            // transaction.
            st.setSql(QStringLiteral("delete from F_INFIRM where MIFID=:MIFID"));
            st.setParam(QStringLiteral("MIFID"), id);
            st.execute();
            IBdtsPersMed.deleteRecord();
        },
        [&] { reopenAt(id); }, QStringLiteral("Impossible de supprimer la personne"));
    reopenAt(0);
}

} // namespace tlm::people
