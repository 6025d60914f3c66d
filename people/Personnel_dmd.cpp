/*
 * Staff list data module. listConfig fits the shared person list to F_IND: its three name sorts
 * come first, then the count sorts, and the work table T_IND receives each person's counts through
 * bindWorkRow. fillCalculated puts those counts, and an address line of at most 30 characters,
 * into the calculated fields of each row. The constructor gives the dataset its insert, update,
 * delete and refresh statements and the defaults of a new row. Hand entry runs beginInsert or
 * beginEdit, then saveEntry, which applies checkEntry first. Both compare the typed address with
 * m_shownAddress, which is set when the entry begins, so an entry must be begun before it is
 * checked or saved.
 */
#include "people/Personnel_dmd.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/base/Clock.h"
#include "platform/ui/TwoDigitYear.h"

namespace tlm::people {

using db::FbStatement;

// Sort indices count from 0 in the order listed: 0 by name, 1 by first name, 2 by birth name, then
// those from countSorts. canAdd requires sort 0, and the staff window's columns use these indices.
PersonListConfig TdmdPersonnel::listConfig()
{
    PersonListConfig c;
    c.table = QStringLiteral("F_IND");
    c.alias = QStringLiteral("I");
    c.idField = QStringLiteral("INDID");
    c.category = QLatin1Char('P');
    c.nameField = QStringLiteral("AINOMU");
    c.firstNameField = QStringLiteral("AIPREN");
    c.searchLength = 20;
    c.upperFirstNames = true;
    c.workTable = QStringLiteral("T_IND");
    c.workTableDdl = {
        QStringLiteral(
            "create table T_IND ( INDID INTEGER, HISTO INTEGER, ACCIDENT INTEGER, ANNPREC INTEGER, UAARNE CHAR(8) )"),
        QStringLiteral("CREATE DESCENDING INDEX T_INDID ON T_IND (INDID)"),
        QStringLiteral("CREATE DESCENDING INDEX T_HISTO_I ON T_IND (HISTO)"),
        QStringLiteral("CREATE DESCENDING INDEX T_ACCIDENT_I ON T_IND (ACCIDENT)"),
        QStringLiteral("CREATE DESCENDING INDEX T_ANNPREC_I ON T_IND (ANNPREC)"),
        QStringLiteral("CREATE DESCENDING INDEX T_UAARNE_I ON T_IND (UAARNE)"),
    };
    c.workInsert = QStringLiteral("insert into T_IND (INDID,HISTO,ACCIDENT,ANNPREC,UAARNE)\n"
                                  "values (:INDID,:HISTO,:ACCIDENT,:ANNPREC,:UAARNE)");
    const QString byName = QStringLiteral("I.AINOMU,I.AIPREN");
    const QString nom = QStringLiteral("I.AINOMU");
    c.sorts = {
        {false, byName, nom, QStringLiteral("Liste triée par nom"), QStringLiteral("Echec du tri par nom")},
        {false, QStringLiteral("I.AIPREN,I.AINOMU"), QStringLiteral("I.AIPREN"),
         QStringLiteral("Liste triée par prénom"), QStringLiteral("Echec du tri par prénom")},
        {false, QStringLiteral("I.AINOMN,I.AINOMU,I.AIPREN"), QStringLiteral("I.AINOMN"),
         QStringLiteral("Liste triée par patronyme"), QStringLiteral("Echec du tri par patronyme")},
    };
    // The count sorts are built from the by-name order and key and appended after the three name
    // sorts, so they take indices 3 onward.
    c.sorts += countSorts(byName, nom);
    c.openFailure = QStringLiteral("Impossible d'accéder aux informations  des personnels");
    c.fillFailure = QStringLiteral("Erreur pendant le remplissage de la table temporaire");
    c.emptyFailure = QStringLiteral("Erreur pendant le vidage de la table temporaire");
    c.displayFailure = QStringLiteral("Problème à l'affichage de la liste des personnels");
    c.leftFailure = c.displayFailure;
    return c;
}

TdmdPersonnel::TdmdPersonnel(core::TdmdMain *main, const QString &etab, QObject *parent)
    : TdmdPersonList(main, etab, listConfig(), parent)
{
    // ACCIDENT, HISTO and ANNPREC receive the counts that fillCalculated copies in through
    // fillCounts. ADRESSE is capped at 30 characters, which is why fillCalculated cuts the line
    // with left(30).
    for (const char *f : {"ACCIDENT", "HISTO", "ANNPREC"})
        IBdtsList.addCalculatedField(QString::fromLatin1(f), db::FbFieldType::Integer);
    IBdtsList.addCalculatedField(QStringLiteral("ADRESSE"), db::FbFieldType::VarChar, 30);
    // The insert has no street columns (AIADNO, AIADBI, AIADNV, AIADDV) because a new person's
    // address always goes whole into AIADCO. The update does write them, leaves INDID and UAARNE
    // unchanged and finds the row by the old id.
    IBdtsList.setInsertSql(QStringLiteral(
        "insert into F_IND "
        "(INDID,AINOMU,AIPREN,AINOMN,AINADD,AITELE,AISEXE,AIADCO,AIADBD,AIADCP,AIADES,UAARNE,PRESENT) "
        "values "
        "(:INDID,:AINOMU,:AIPREN,:AINOMN,:AINADD,:AITELE,:AISEXE,:AIADCO,:AIADBD,:AIADCP,:AIADES,:UAARNE,:PRESENT)"));
    IBdtsList.setModifySql(QStringLiteral(
        "update F_IND set AINOMU=:AINOMU,AIPREN=:AIPREN,AINOMN=:AINOMN,AINADD=:AINADD,AITELE=:AITELE,AISEXE=:AISEXE,"
        "AIADNO=:AIADNO,AIADBI=:AIADBI,AIADNV=:AIADNV,AIADDV=:AIADDV,AIADCO=:AIADCO,AIADBD=:AIADBD,AIADCP=:AIADCP,"
        "AIADES=:AIADES,PRESENT=:PRESENT where INDID=:OLD_INDID"));
    IBdtsList.setDeleteSql(QStringLiteral("delete from F_IND where INDID=:OLD_INDID"));
    IBdtsList.setRefreshSql(QStringLiteral("select * from F_IND where INDID=:INDID"));
    IBdtsList.setCachedUpdates(true);
    // A new row gets its id from the main module, sex "1" (shown as M by the entry dialog, where
    // "2" is F), this module's establishment, and PRESENT "A", which saveEntry replaces with "E"
    // when the person is marked external.
    IBdtsList.onNewRecord = [this](db::FbDataSet &d) {
        d.setValue(QStringLiteral("INDID"), m_main->NewPersonId());
        d.setValue(QStringLiteral("AISEXE"), QStringLiteral("1"));
        d.setValue(QStringLiteral("UAARNE"), m_etab);
        d.setValue(QStringLiteral("PRESENT"), QStringLiteral("A"));
    };
}

// Each non-blank part is added after trimming the text so far on the right and adding one blank;
// the number also gets a blank after it, which the next part's trim removes. Example: "RESIDENCE
// ", "12", "", "RUE", "DES LILAS" gives "RESIDENCE 12 RUE DES LILAS". With only "12" after the
// complement, the result ends in "12 ". With a blank complement, it starts with a blank: " 12 ".
QString TdmdPersonnel::addressLine(const QString &aiadco, const QString &no, const QString &bis, const QString &kind,
                                   const QString &street)
{
    QString s = core::TrimRight(aiadco);
    if (!core::IsBlank(no))
        s = core::TrimRight(s) + QLatin1Char(' ') + no + QLatin1Char(' ');
    for (const QString &part : {bis, kind, street})
        if (!core::IsBlank(part))
            s = core::TrimRight(s) + QLatin1Char(' ') + part;
    return s;
}

QString TdmdPersonnel::currentAddress() const
{
    // With no current person (an empty list), the result is an empty address and the dataset is
    // not read.
    if (currentId() == 0)
        return QString();
    const auto t = [this](const char *f) { return IBdtsList.text(QString::fromLatin1(f)); };
    return addressLine(t("AIADCO"), t("AIADNO"), t("AIADBI"), t("AIADNV"), t("AIADDV"));
}

// Only INDID is bound here; the person's indicators go through bindCounts.
void TdmdPersonnel::bindWorkRow(FbStatement &st, int id, const PersonIndicators &ind)
{
    st.setParam(QStringLiteral("INDID"), id);
    bindCounts(st, ind);
}

void TdmdPersonnel::fillCalculated(db::FbRecord &rec, const PersonIndicators &ind)
{
    fillCounts(rec, ind);
    // The address is built from the record being filled, not from the dataset's current row, so
    // each row shown gets its own line.
    const auto t = [&rec](const char *f) { return rec.value(QString::fromLatin1(f)).toString(); };
    rec.setValue(QStringLiteral("ADRESSE"),
                 addressLine(t("AIADCO"), t("AIADNO"), t("AIADBI"), t("AIADNV"), t("AIADDV")).left(30));
}

void TdmdPersonnel::beginInsert()
{
    // Adding needs the list sorted by name (sort 0); otherwise ETelmora is thrown before any row
    // is begun.
    if (!canAdd())
        throw ETelmora(QStringLiteral("La liste doit être triée par nom pour pouvoir ajouter un personnel"));
    // A new person has no shown address, so any typed address is checked and stored as a new one.
    m_shownAddress.clear();
    beginEntry(true);
}

void TdmdPersonnel::beginEdit()
{
    if (currentId() == 0)
        throw ETelmora(QStringLiteral("Impossible de mettre à jour la personne"));
    // The address shown when editing begins is kept, so that checkEntry and saveEntry can tell
    // whether the user changed it.
    m_shownAddress = currentAddress();
    beginEntry(false);
}

TdmdPersonnel::Entry TdmdPersonnel::currentEntry() const
{
    Entry e;
    // With no current person the result is a default Entry: blank texts, a null date, sex "1", not
    // external.
    if (currentId() == 0)
        return e;
    // Texts are trimmed, so the dialog and the Informations tab get them without surrounding
    // blanks.
    const auto t = [this](const char *f) { return IBdtsList.text(QString::fromLatin1(f)).trimmed(); };
    e.nom = t("AINOMU");
    e.prenom = t("AIPREN");
    e.patronyme = t("AINOMN");
    e.naissance = IBdtsList.value(QStringLiteral("AINADD")).toDate();
    e.telephone = t("AITELE");
    e.sexe = t("AISEXE");
    e.adresse = currentAddress();
    e.commune = t("AIADBD");
    e.codePostal = t("AIADCP");
    e.residence = t("AIADES");
    e.exterieur = t("PRESENT") == QLatin1String("E");
    return e;
}

std::optional<PersonRefusal> TdmdPersonnel::checkEntry(const Entry &e) const
{
    // Rules are tried in order and the first failure is returned: names, then birth date, then
    // widths. Each refusal names the field key that the entry dialog maps to its widget.
    if (core::IsBlank(e.nom) || core::IsBlank(e.prenom))
        return PersonRefusal{QStringLiteral("Nom et prénom doivent être obligatoirement saisis"),
                             QStringLiteral("nom")};
    // A date field typed without any digit counts as no date. Text with digits that does not make
    // a date, or a date after today, is refused.
    if ((!e.naissance.isValid() && ui::hasDateDigit(e.naissanceTyped)) ||
        (e.naissance.isValid() && e.naissance > ui::Clock::today()))
        return PersonRefusal{QStringLiteral("Date de naissance incorrecte"), QStringLiteral("naissance")};
    QList<EntryText> texts = {
        {QStringLiteral("nom"), QStringLiteral("Nom"), QStringLiteral("AINOMU"), e.nom},
        {QStringLiteral("prenom"), QStringLiteral("Prénom"), QStringLiteral("AIPREN"), e.prenom},
        {QStringLiteral("patronyme"), QStringLiteral("Nom de naissance"), QStringLiteral("AINOMN"), e.patronyme},
        {QStringLiteral("telephone"), QStringLiteral("Téléphone"), QStringLiteral("AITELE"), e.telephone},
        {QStringLiteral("commune"), QStringLiteral("Commune"), QStringLiteral("AIADBD"), e.commune},
        {QStringLiteral("codePostal"), QStringLiteral("Code postal"), QStringLiteral("AIADCP"), e.codePostal},
        {QStringLiteral("residence"), QStringLiteral("Résidence administrative"), QStringLiteral("AIADES"),
         e.residence},
    };
    // An address left as shown keeps its imported columns; a changed one is
    // stored whole in AIADCO and must fit there.
    if (m_inserting || core::TrimRight(e.adresse) != core::TrimRight(m_shownAddress))
        texts.append({QStringLiteral("adresse"), QStringLiteral("Adresse"), QStringLiteral("AIADCO"), e.adresse});
    return checkWidths(IBdtsList, texts);
}

void TdmdPersonnel::saveEntry(const Entry &e)
{
    // The check's result is passed along with the writer. The failure message depends on whether a
    // row is being added or edited.
    saveEntryRows(
        checkEntry(e),
        [&] {
            // Name, first name and birth name are stored in capitals whatever was typed; the other
            // texts are stored as typed.
            IBdtsList.setValue(QStringLiteral("AINOMU"), core::UpperCopy(e.nom));
            IBdtsList.setValue(QStringLiteral("AIPREN"), core::UpperCopy(e.prenom));
            IBdtsList.setValue(QStringLiteral("AINOMN"), core::UpperCopy(e.patronyme));
            // A blank or unreadable date, which is invalid here, is stored as null.
            IBdtsList.setValue(QStringLiteral("AINADD"), e.naissance.isValid() ? QVariant(e.naissance) : QVariant());
            IBdtsList.setValue(QStringLiteral("AITELE"), e.telephone);
            IBdtsList.setValue(QStringLiteral("AISEXE"), e.sexe);
            // An address kept as shown stays as imported (street columns and a
            // complement that may be longer than the line); a changed one is
            // stored whole in AIADCO.
            if (m_inserting || core::TrimRight(e.adresse) != core::TrimRight(m_shownAddress)) {
                IBdtsList.setValue(QStringLiteral("AIADCO"), e.adresse);
                for (const char *f : {"AIADNO", "AIADBI", "AIADNV", "AIADDV"})
                    IBdtsList.setValue(QString::fromLatin1(f), QVariant());
            }
            IBdtsList.setValue(QStringLiteral("AIADBD"), e.commune);
            IBdtsList.setValue(QStringLiteral("AIADCP"), e.codePostal);
            IBdtsList.setValue(QStringLiteral("AIADES"), e.residence);
            if (e.exterieur)
                IBdtsList.setValue(QStringLiteral("PRESENT"), QStringLiteral("E"));
        },
        m_inserting ? QStringLiteral("Impossible de créer la personne")
                    : QStringLiteral("Impossible de mettre à jour la personne"));
}

void TdmdPersonnel::deleteCurrent()
{
    // With no current person, nothing is deleted and no error is raised.
    if (currentId() == 0)
        return;
    deleteCurrentRow(QStringLiteral("Impossible de supprimer la personne"));
}

} // namespace tlm::people
