/*
 * Sets up and runs the pupil list of the person-list data module. listConfig describes the F_ELE
 * table, the T_ELE work table with its indexes and insert, and the sorts; the sorts flagged true
 * order by indicator columns of that work table. computeOwnIndicators runs grouped queries over
 * the infirmary, pathology, vaccination and to-see-again tables to build one indicator set per
 * pupil, which bindWorkRow writes into work rows and fillCalculated writes into the list's
 * calculated fields. openAll opens the list and its lookups, and updateDetails reopens the detail
 * queries keyed by the current pupil. Editing and deleting are only allowed on hand-entered rows,
 * and entries are checked by checkEntry before saveEntry writes them.
 */
#include "people/Eleve_dmd.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/base/Clock.h"
#include "platform/ui/TwoDigitYear.h"

namespace tlm::people {

using db::FbStatement;

// Each flag counts only when its trimmed value is exactly "O", and the parts keep the order PU,
// PAI, PPS. For example pu "O ", pai "N" and hand "O" give "PU-PPS". When no flag is set the
// result is "*".
QString infirmaryIndicator(const QString &pu, const QString &pai, const QString &hand)
{
    QStringList parts;
    if (pu.trimmed() == QLatin1String("O"))
        parts << QStringLiteral("PU");
    if (pai.trimmed() == QLatin1String("O"))
        parts << QStringLiteral("PAI");
    if (hand.trimmed() == QLatin1String("O"))
        parts << QStringLiteral("PPS");
    return parts.isEmpty() ? QStringLiteral("*") : parts.join(QLatin1Char('-'));
}

// Gives "A" when allergies are not blank, "M" when medicines are not blank, "A-M" when both are
// set, and "*" when neither is. A pupil with a pathology row whose two fields are blank therefore
// still gets "*".
QString pathologyIndicator(const QString &allergies, const QString &medicines)
{
    const bool a = !core::IsBlank(allergies), m = !core::IsBlank(medicines);
    if (a && m)
        return QStringLiteral("A-M");
    if (a)
        return QStringLiteral("A");
    if (m)
        return QStringLiteral("M");
    return QStringLiteral("*");
}

PersonListConfig TdmdEleve::listConfig()
{
    PersonListConfig c;
    c.table = QStringLiteral("F_ELE");
    c.alias = QStringLiteral("E");
    c.idField = QStringLiteral("ELEID");
    c.category = QLatin1Char('E');
    c.nameField = QStringLiteral("ELENOM");
    c.firstNameField = QStringLiteral("ELEPRE");
    c.searchLength = 25;
    c.shortSearchField = QStringLiteral("E.DIVCOD");
    c.shortSearchLength = 5;
    c.workTable = QStringLiteral("T_ELE");
    // The work table has one column per indicator and per count that bindWorkRow binds. Each
    // indicator column has a descending index, which the "desc" sorts below order by.
    c.workTableDdl = {
        QStringLiteral("create table T_ELE ( ELEID INTEGER, FICHPAT CHAR(3), FICHINF CHAR(7),\n"
                       "VACCIN CHAR(1), HISTO INTEGER, ACCIDENT INTEGER, ANNPREC INTEGER,\n"
                       "AREVOIR CHAR(1), UAARNE CHAR(8) )"),
        QStringLiteral("CREATE DESCENDING INDEX T_ELEID ON T_ELE (ELEID)"),
        QStringLiteral("CREATE DESCENDING INDEX T_FICHINF ON T_ELE (FICHINF)"),
        QStringLiteral("CREATE DESCENDING INDEX T_FICHPAT ON T_ELE (FICHPAT)"),
        QStringLiteral("CREATE DESCENDING INDEX T_VACCIN ON T_ELE (VACCIN)"),
        QStringLiteral("CREATE DESCENDING INDEX T_HISTO_E ON T_ELE (HISTO)"),
        QStringLiteral("CREATE DESCENDING INDEX T_ACCIDENT_E ON T_ELE (ACCIDENT)"),
        QStringLiteral("CREATE DESCENDING INDEX T_ANNPREC_E ON T_ELE (ANNPREC)"),
        QStringLiteral("CREATE DESCENDING INDEX T_AREVOIR_E ON T_ELE (AREVOIR)"),
        QStringLiteral("CREATE DESCENDING INDEX T_UAARNE_E ON T_ELE (UAARNE)"),
    };
    c.workInsert =
        QStringLiteral("insert into T_ELE (ELEID,FICHPAT,FICHINF,VACCIN,HISTO,ACCIDENT,ANNPREC,AREVOIR,UAARNE)\n"
                       "values (:ELEID,:FICHPAT,:FICHINF,:VACCIN,:HISTO,:ACCIDENT,:ANNPREC,:AREVOIR,:UAARNE)");
    const QString byName = QStringLiteral("E.ELENOM,E.ELEPRE");
    const QString nom = QStringLiteral("E.ELENOM");
    // The first value is true exactly for the sorts whose order-by starts with a column of the
    // work table T. The name order is always the tiebreak, so pupils with the same indicator stay
    // alphabetical.
    c.sorts = {
        {false, byName, nom, QStringLiteral("Liste triée par nom"), QStringLiteral("Echec du tri par nom")},
        {false, QStringLiteral("E.ELEPRE,E.ELENOM"), QStringLiteral("E.ELEPRE"),
         QStringLiteral("Liste triée par prénom"), QStringLiteral("Echec du tri par prénoms")},
        {false, QStringLiteral("E.DIVCOD,E.ELENOM,E.ELEPRE"), QStringLiteral("E.DIVCOD"),
         QStringLiteral("Liste triée par division"), QStringLiteral("Echec du tri par division")},
        {true, QStringLiteral("T.AREVOIR desc,") + byName, nom, QStringLiteral("Liste triée par élève à revoir"),
         QStringLiteral("Echec du tri par  élève à revoir")},
        {true, QStringLiteral("T.FICHINF desc,") + byName, nom, QStringLiteral("Liste triée par fiche infirmerie"),
         QStringLiteral("Echec du tri par fiche infirmerie")},
        {true, QStringLiteral("T.FICHPAT desc,") + byName, nom, QStringLiteral("Liste triée par fiche pathologie"),
         QStringLiteral("Echec du tri par fiche pathologie")},
        {true, QStringLiteral("T.VACCIN desc,") + byName, nom, QStringLiteral("Liste triée par fiche vaccin"),
         QStringLiteral("Echec du tri par fiche vaccin")},
    };
    // The count sorts from countSorts are given the name order and column. They come after the
    // seven fixed sorts, so those keep their positions.
    c.sorts += countSorts(byName, nom);
    c.openFailure = QStringLiteral("Impossible d'accéder aux informations des élèves");
    c.fillFailure = QStringLiteral("Erreur pendant le remplissage la table temporaire");
    c.emptyFailure = QStringLiteral("Erreur pendant le vidage de la table temporaire");
    c.displayFailure = QStringLiteral("Problème à l'affichage de la liste des élèves");
    c.leftFailure = QStringLiteral("Problème lors de l'affichage des élèves");
    return c;
}

// All the detail and lookup queries use the main database and the list transaction IBtrnList.
TdmdEleve::TdmdEleve(core::TdmdMain *main, const QString &etab, QObject *parent)
    : TdmdPersonList(main, etab, listConfig(), parent), IBqryResp(&main->IBTelmora, &IBtrnList),
      IBqryEtabPrec(&main->IBTelmora, &IBtrnList), IBqryEtabAD(&main->IBTelmora, &IBtrnList),
      IBqryAdresse(&main->IBTelmora, &IBtrnList), IBqryRegimes(&main->IBTelmora, &IBtrnList),
      IBqryLiens(&main->IBTelmora, &IBtrnList), IBqryDivisions(&main->IBTelmora, &IBtrnList),
      IBqryMef(&main->IBTelmora, &IBtrnList), IBqryFicheEtab(&main->IBTelmora, &IBtrnList)
{
    // These are calculated fields, not F_ELE columns. Indicators are text of up to 7 characters
    // and counts are integers, and fillCalculated fills both.
    for (const char *f : {"AREVOIR", "FICHINF", "FICHPAT", "VACCIN"})
        IBdtsList.addCalculatedField(QString::fromLatin1(f), db::FbFieldType::VarChar, 7);
    for (const char *f : {"ACCIDENT", "HISTO", "ANNPREC"})
        IBdtsList.addCalculatedField(QString::fromLatin1(f), db::FbFieldType::Integer);

    IBdtsList.setInsertSql(QStringLiteral(
        "insert into F_ELE (ELEID,ELENOM,ELEPRE,ELEDATNAIS,ELESEXE,ELEREG,DIVCOD,DIVERS,UAARNE,PRESENT) "
        "values (:ELEID,:ELENOM,:ELEPRE,:ELEDATNAIS,:ELESEXE,:ELEREG,:DIVCOD,:DIVERS,:UAARNE,:PRESENT)"));
    // The update never touches UAARNE or PRESENT. It finds the row by OLD_ELEID, the key as it was
    // before the edit.
    IBdtsList.setModifySql(QStringLiteral(
        "update F_ELE set ELENOM=:ELENOM,ELEPRE=:ELEPRE,ELEDATNAIS=:ELEDATNAIS,ELESEXE=:ELESEXE,ELEREG=:ELEREG,"
        "DIVCOD=:DIVCOD,DIVERS=:DIVERS where ELEID=:OLD_ELEID"));
    IBdtsList.setDeleteSql(QStringLiteral("delete from F_ELE where ELEID = :OLD_ELEID"));
    IBdtsList.setRefreshSql(QStringLiteral("select * from F_ELE where ELEID=:ELEID"));
    IBdtsList.setCachedUpdates(true);
    // A new pupil gets a fresh id from the main module, sex "M", regime "0" and the current
    // establishment. It also gets PRESENT "A", which is what later lets currentIsHandEntered
    // accept it for editing or deleting.
    IBdtsList.onNewRecord = [this](db::FbDataSet &d) {
        d.setValue(QStringLiteral("ELEID"), m_main->NewPersonId());
        d.setValue(QStringLiteral("ELESEXE"), QStringLiteral("M"));
        d.setValue(QStringLiteral("ELEREG"), QStringLiteral("0"));
        d.setValue(QStringLiteral("UAARNE"), m_etab);
        d.setValue(QStringLiteral("PRESENT"), QStringLiteral("A"));
    };
}

void TdmdEleve::computeOwnIndicators(QHash<int, PersonIndicators> &ind)
{
    // Each query is limited to the current members by membersJoin, and only the pupils it returns
    // get an indicator. Indicators of pupils with no infirmary, pathology, vaccination or
    // to-see-again row are left as they were in ind.
    runGrouped(QStringLiteral("select F.ELEID, F.ELFIPU, F.ELFIPAI, F.ELFIHAND from F_ELFI F") +
                   membersJoin(QStringLiteral("F"), QStringLiteral("ELEID")),
               [&](FbStatement &st) {
                   ind[st.value(0).toInt()].fichinf =
                       infirmaryIndicator(st.value(1).toString(), st.value(2).toString(), st.value(3).toString());
               });
    runGrouped(QStringLiteral("select F.ELEID, F.PATHALLE, F.PATHMEDI from F_PATH F") +
                   membersJoin(QStringLiteral("F"), QStringLiteral("ELEID")),
               [&](FbStatement &st) {
                   ind[st.value(0).toInt()].fichpat =
                       pathologyIndicator(st.value(1).toString(), st.value(2).toString());
               });
    // One or more vaccination rows give "*". The distinct keeps each pupil to one callback.
    runGrouped(QStringLiteral("select distinct V.ELEID from F_VACCEL V") +
                   membersJoin(QStringLiteral("V"), QStringLiteral("ELEID")),
               [&](FbStatement &st) { ind[st.value(0).toInt()].vaccin = QStringLiteral("*"); });
    // A pupil is to see again when some passage of theirs in this establishment has an F_PASAR row
    // and is not of nature 'E'. Pupils are matched through the passage's PERSNUM.
    runGrouped(QStringLiteral("select distinct P.PERSNUM from F_PASAR R join F_PASSAG P on R.PNUM=P.PNUM") +
                   membersJoin(QStringLiteral("P"), QStringLiteral("PERSNUM")) +
                   QStringLiteral(" and P.UAARNE=:NoEtab and P.PNAT<>'E'"),
               [&](FbStatement &st) { ind[st.value(0).toInt()].arevoir = QStringLiteral("*"); });
}

// Binds one row for the workInsert statement. The counts HISTO, ACCIDENT and ANNPREC are bound by
// bindCounts.
void TdmdEleve::bindWorkRow(FbStatement &st, int id, const PersonIndicators &ind)
{
    st.setParam(QStringLiteral("ELEID"), id);
    st.setParam(QStringLiteral("FICHPAT"), ind.fichpat);
    st.setParam(QStringLiteral("FICHINF"), ind.fichinf);
    st.setParam(QStringLiteral("VACCIN"), ind.vaccin);
    st.setParam(QStringLiteral("AREVOIR"), ind.arevoir);
    bindCounts(st, ind);
}

void TdmdEleve::fillCalculated(db::FbRecord &rec, const PersonIndicators &ind)
{
    rec.setValue(QStringLiteral("AREVOIR"), ind.arevoir);
    rec.setValue(QStringLiteral("FICHINF"), ind.fichinf);
    rec.setValue(QStringLiteral("FICHPAT"), ind.fichpat);
    rec.setValue(QStringLiteral("VACCIN"), ind.vaccin);
    fillCounts(rec, ind);
}

// The query is closed first so that a query already open can take new SQL and parameters. Errors
// from open go back to the caller.
void TdmdEleve::openQuery(db::FbQuery &q, const QString &sql, const QList<QPair<QString, QVariant>> &params)
{
    q.close();
    q.setSql(sql);
    for (const auto &p : params)
        q.setParam(p.first, p.second);
    q.open();
}

// open runs outside the try, so its own errors pass through unchanged. Any failure while opening
// the lookups or details becomes ETelmora with the openFailure message, and the original error is
// lost.
void TdmdEleve::openAll()
{
    open();
    try {
        openQuery(IBqryRegimes, QStringLiteral("select * from F_TABN where TABNAT='RG' order by TABLIL"), {});
        openQuery(IBqryLiens, QStringLiteral("select * from F_TABN where TABNAT='LP'"), {});
        openQuery(IBqryDivisions, QStringLiteral("select * from F_DIV where UAARNE=:NoEtab order by DIVCOD"),
                  {{QStringLiteral("NoEtab"), m_etab}});
        updateDetails();
    } catch (...) {
        throw ETelmora(m_cfg.openFailure);
    }
}

void TdmdEleve::updateDetails()
{
    // Each detail row is found by columns of the current pupil, in this establishment.
    const auto openDetail = [this](db::FbQuery &q, const QString &sql, std::initializer_list<const char *> keys) {
        // When the list is closed or empty, each key is bound to null. A comparison with null
        // never matches in SQL, so every detail query comes back empty instead of showing another
        // pupil's row.
        QList<QPair<QString, QVariant>> params;
        for (const char *k : keys) {
            const QString key = QString::fromLatin1(k);
            params.append({key, IBdtsList.isOpen() && !IBdtsList.isEmpty() ? IBdtsList.value(key) : QVariant()});
        }
        params.append({QStringLiteral("UAARNE"), m_etab});
        openQuery(q, sql, params);
    };
    openDetail(IBqryResp, QStringLiteral("select * from F_ERE where ERENO=:ERENO and UAARNE=:UAARNE"), {"ERENO"});
    openDetail(IBqryEtabPrec, QStringLiteral("select * from F_ETO where ETOCOD=:ETOCOD_EP and UAARNE=:UAARNE"),
               {"ETOCOD_EP"});
    openDetail(IBqryEtabAD, QStringLiteral("select * from F_ETO where ETOCOD=:ETOCOD_AD and UAARNE=:UAARNE"),
               {"ETOCOD_AD"});
    openDetail(IBqryAdresse, QStringLiteral("select * from F_EAP where ELENOET=:ELENOET and UAARNE=:UAARNE"),
               {"ELENOET"});
    // The MEF row needs both keys of the current pupil as well as the establishment.
    openDetail(IBqryMef,
               QStringLiteral("select * from F_MEF where MEFLCF=:MEFLCF and MEFLCM=:MEFLCM and UAARNE=:UAARNE"),
               {"MEFLCF", "MEFLCM"});
}

bool TdmdEleve::currentIsHandEntered() const
{
    // Only rows with a nonzero id and a trimmed PRESENT of "A" count as hand-entered; "A" is the
    // value onNewRecord sets. Rows with any other PRESENT value are refused by beginEdit and
    // deleteCurrent.
    return currentId() != 0 && IBdtsList.text(QStringLiteral("PRESENT")).trimmed() == QLatin1String("A");
}

bool TdmdEleve::hasAddress() const
{
    // True only when the address row exists and its EAPADRE is not blank.
    return IBqryAdresse.isOpen() && !IBqryAdresse.isEmpty() &&
           !core::IsBlank(IBqryAdresse.text(QStringLiteral("EAPADRE")));
}

QString TdmdEleve::regimeLabel(const QString &code) const
{
    // The code is trimmed so that trailing padding does not stop the TABCOD match.
    return IBqryRegimes.lookup(QStringLiteral("TABCOD"), code.trimmed(), QStringLiteral("TABLIL")).toString();
}

QString TdmdEleve::linkLabel(const QString &code) const
{
    return IBqryLiens.lookup(QStringLiteral("TABCOD"), code.trimmed(), QStringLiteral("TABLIL")).toString();
}

QString TdmdEleve::mefLabel() const
{
    // Returns an empty string when there is no MEF row for the pupil.
    if (!IBqryMef.isOpen() || IBqryMef.isEmpty())
        return QString();
    return IBqryMef.text(QStringLiteral("MEFLLF")).trimmed();
}

void TdmdEleve::beginInsert()
{
    // canAdd decides; the message tells the user the list must be sorted by name.
    if (!canAdd())
        throw ETelmora(QStringLiteral("La liste doit être triée par nom pour pouvoir ajouter un élève"));
    beginEntry(true);
}

void TdmdEleve::beginEdit()
{
    if (!currentIsHandEntered())
        throw ETelmora(QStringLiteral("Impossible de mettre à jour l'élève"));
    beginEntry(false);
}

TdmdEleve::Entry TdmdEleve::currentEntry() const
{
    Entry e;
    // When the list is empty, a default Entry comes back. Otherwise every text field is trimmed.
    if (IBdtsList.isEmpty())
        return e;
    e.nom = IBdtsList.text(QStringLiteral("ELENOM")).trimmed();
    e.prenom = IBdtsList.text(QStringLiteral("ELEPRE")).trimmed();
    e.naissance = IBdtsList.value(QStringLiteral("ELEDATNAIS")).toDate();
    e.sexe = IBdtsList.text(QStringLiteral("ELESEXE")).trimmed();
    e.regime = IBdtsList.text(QStringLiteral("ELEREG")).trimmed();
    e.division = IBdtsList.text(QStringLiteral("DIVCOD")).trimmed();
    e.divers = IBdtsList.text(QStringLiteral("DIVERS")).trimmed();
    return e;
}

std::optional<PersonRefusal> TdmdEleve::checkEntry(const Entry &e) const
{
    // The checks run in order. First, missing required fields are refused with focus on "nom",
    // even when only the date is missing. A typed date that contains digits but does not parse
    // passes this check, and the next one refuses it. For example, "31/02/2010" gives an invalid
    // date, so the result is "Date de naissance incorrecte" on "naissance". A date later than
    // today is refused the same way.
    const bool dateTyped = e.naissance.isValid() || ui::hasDateDigit(e.naissanceTyped);
    if (core::IsBlank(e.nom) || core::IsBlank(e.prenom) || !dateTyped)
        return PersonRefusal{QStringLiteral("Nom,prénom et date de naissance doivent être obligatoirement saisis"),
                             QStringLiteral("nom")};
    if (!e.naissance.isValid() || e.naissance > ui::Clock::today())
        return PersonRefusal{QStringLiteral("Date de naissance incorrecte"), QStringLiteral("naissance")};
    // Last, each of the four values is checked against the width of its column.
    return checkWidths(
        IBdtsList,
        {{QStringLiteral("nom"), QStringLiteral("Nom"), QStringLiteral("ELENOM"), e.nom},
         {QStringLiteral("prenom"), QStringLiteral("Prénoms"), QStringLiteral("ELEPRE"), e.prenom},
         {QStringLiteral("division"), QStringLiteral("Division"), QStringLiteral("DIVCOD"), e.division},
         {QStringLiteral("divers"), QStringLiteral("Données diverses"), QStringLiteral("DIVERS"), e.divers}});
}

void TdmdEleve::saveEntry(const Entry &e)
{
    // The refusal from checkEntry, if any, goes to saveEntryRows along with the writes. Name,
    // first names and division are stored in upper case, and an invalid date is stored as null.
    // m_inserting picks the error message for a creation or an update.
    saveEntryRows(
        checkEntry(e),
        [&] {
            IBdtsList.setValue(QStringLiteral("ELENOM"), core::UpperCopy(e.nom));
            IBdtsList.setValue(QStringLiteral("ELEPRE"), core::UpperCopy(e.prenom));
            IBdtsList.setValue(QStringLiteral("ELEDATNAIS"),
                               e.naissance.isValid() ? QVariant(e.naissance) : QVariant());
            IBdtsList.setValue(QStringLiteral("ELESEXE"), e.sexe);
            IBdtsList.setValue(QStringLiteral("ELEREG"), e.regime);
            IBdtsList.setValue(QStringLiteral("DIVCOD"), core::UpperCopy(e.division));
            IBdtsList.setValue(QStringLiteral("DIVERS"), e.divers);
        },
        m_inserting ? QStringLiteral("Erreur lors de la création de l'élève")
                    : QStringLiteral("Impossible de mettre à jour l'élève"));
}

void TdmdEleve::deleteCurrent()
{
    // Deleting is refused for rows that were not hand-entered, just as editing is.
    if (!currentIsHandEntered())
        throw ETelmora(QStringLiteral("Impossible de supprimer l'élève"));
    deleteCurrentRow(QStringLiteral("Impossible de supprimer l'élève"));
}

void TdmdEleve::clearToSeeAgain()
{
    // The id is read before saveRows runs. The statement removes the F_PASAR rows of every passage
    // of this pupil in this establishment, and that is what clears the "à revoir" indicator.
    const int id = currentId();
    saveRows(
        [&] {
            FbStatement st(&m_main->IBTelmora, &IBtrnList);
            st.setSql(QStringLiteral("delete from F_PASAR where PNUM in\n"
                                     "(select PNUM from F_PASSAG where PERSNUM=:NoElev and UAARNE=:NoEtab)"));
            st.setParam(QStringLiteral("NoElev"), id);
            st.setParam(QStringLiteral("NoEtab"), m_etab);
            st.execute();
        },
        id, QStringLiteral("Impossible de supprimer cette information pour l'élève"));
    // The work table is emptied and, under an indicator sort, filled again
    // ("Mise à jour du tri ..."): the order stays the one the caption names.
    refresh();
}

// Unlike the detail queries, the establishment sheet is found by ETOCOD alone, with no UAARNE
// condition. Any failure becomes ETelmora with its own message.
void TdmdEleve::openFicheEtab(const QString &code)
{
    try {
        openQuery(IBqryFicheEtab, QStringLiteral("select * from F_ETO where ETOCOD=:NoEtab"),
                  {{QStringLiteral("NoEtab"), code}});
    } catch (...) {
        throw ETelmora(QStringLiteral("Impossible d'ouvrir la fiche établissement"));
    }
}

} // namespace tlm::people
