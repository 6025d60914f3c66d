/*
 * Reads the visits of one establishment within a period through one query on its own transaction,
 * and fills calculated name, first name and class columns for each row from whichever person table
 * matches the visit's category. open() and refresh() both go through run(), which closes the query
 * and commits any open transaction before binding the new period; refresh() then moves back to the
 * visit that was current. The current-row accessors read the open query, and currentPersonExists()
 * checks the person table again on the same transaction. Database errors become ETelmora carrying
 * a French message.
 */
#include "visits/Synthese_dmd.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/db/FbError.h"

namespace tlm::visits {

namespace {

// Both person tables are left-joined on PERSNUM, so a visit whose person row is gone still
// appears, with null ids; rows whose PNAT is 'E' are left out, and sorting by date, arrival time
// and then PNUM keeps equal times in a fixed order.
const char *const kSynthese = R"(select P.PNUM, P.PERSNUM, P.PERSCAT, P.PDIVCOD, P.PDA, P.PHA,
  E.ELEID, E.ELENOM, E.ELEPRE, I.INDID, I.AINOMU, I.AIPREN
from F_PASSAG P
  left join F_ELE E on E.ELEID = P.PERSNUM
  left join F_IND I on I.INDID = P.PERSNUM
where P.PDA >= :DateDeb and P.PDA <= :DateFin and P.UAARNE = :NoEtab and P.PNAT <> 'E'
order by P.PDA, P.PHA, P.PNUM)";

// Only "P", after trimming spaces, marks staff; any other category, null included, is taken as a
// pupil.
bool isStaff(const QVariant &perscat)
{
    return perscat.toString().trimmed() == QLatin1String("P");
}

} // namespace

TdmdSynthese::TdmdSynthese(core::TdmdMain *main, const QString &etab, QObject *parent)
    : QObject(parent), IBtrnSynth(&main->IBTelmora), IBqrySynth(&main->IBTelmora, &IBtrnSynth), m_main(main),
      m_etab(etab)
{
    IBqrySynth.setSql(QString::fromLatin1(kSynthese));
    IBqrySynth.addCalculatedField(QStringLiteral("NOM"), db::FbFieldType::VarChar, 25);
    IBqrySynth.addCalculatedField(QStringLiteral("PRENOM"), db::FbFieldType::VarChar, 30);
    IBqrySynth.addCalculatedField(QStringLiteral("CLASSE"), db::FbFieldType::VarChar, 10);
    // For each record the id from the table matching the category decides presence: a null id puts
    // the absent marker in NOM and stars in PRENOM. Staff rows always get "Personnel" as class,
    // even when absent; pupil rows show the visit's PDIVCOD.
    IBqrySynth.setCalcFieldsHandler([](db::FbRecord &r) {
        const bool staff = isStaff(r.value(QStringLiteral("PERSCAT")));
        const bool found = !r.value(staff ? QStringLiteral("INDID") : QStringLiteral("ELEID")).isNull();
        const QString absent =
            staff ? QStringLiteral("*** Personnel absent ****") : QStringLiteral("***** Elève absent ******");
        r.setValue(QStringLiteral("NOM"),
                   found ? r.value(staff ? QStringLiteral("AINOMU") : QStringLiteral("ELENOM")) : QVariant(absent));
        r.setValue(QStringLiteral("PRENOM"), found
                                                 ? r.value(staff ? QStringLiteral("AIPREN") : QStringLiteral("ELEPRE"))
                                                 : QVariant(QStringLiteral("*************************")));
        r.setValue(QStringLiteral("CLASSE"),
                   staff ? QVariant(QStringLiteral("Personnel")) : r.value(QStringLiteral("PDIVCOD")));
    });
}

TdmdSynthese::~TdmdSynthese()
{
    closeAll();
}

void TdmdSynthese::run(const QDate &from, const QDate &to)
{
    // The query is closed and any open transaction committed before the parameters are rebound, so
    // each run starts from a closed query.
    IBqrySynth.close();
    if (IBtrnSynth.inTransaction())
        IBtrnSynth.commit();
    IBqrySynth.setParam(QStringLiteral("DateDeb"), from);
    IBqrySynth.setParam(QStringLiteral("DateFin"), to);
    IBqrySynth.setParam(QStringLiteral("NoEtab"), m_etab);
    IBqrySynth.open();
    // The period is stored only after the query opened, so after a failure refresh() with null
    // dates still uses the last period that was read.
    m_from = from;
    m_to = to;
}

void TdmdSynthese::open(const QDate &from, const QDate &to)
{
    try {
        run(from, to);
    } catch (const db::FbError &) {
        // Only database errors are wrapped; any other exception passes through unchanged.
        throw ETelmora::fromCurrent(QStringLiteral("Impossible d'ouvrir le fichier des passages"));
    }
}

void TdmdSynthese::refresh(const QDate &from, const QDate &to)
{
    // The visit number is taken before rerunning, because run() closes the query and loses its
    // current row. Example: refresh({}, d) reruns from m_from to d.
    const int pnum = currentVisit();
    try {
        run(from.isValid() ? from : m_from, to.isValid() ? to : m_to);
    } catch (const db::FbError &) {
        throw ETelmora::fromCurrent(QStringLiteral("Erreur lors du rafraîchissment"));
    }
    // Zero means no row was current, so no locate is tried.
    if (pnum)
        IBqrySynth.locate(QStringLiteral("PNUM"), pnum);
}

void TdmdSynthese::closeAll()
{
    IBqrySynth.close();
    if (IBtrnSynth.inTransaction())
        IBtrnSynth.commit();
}

int TdmdSynthese::currentVisit() const
{
    // Zero stands for no current visit, both when the query is closed and when the period holds no
    // visits.
    return IBqrySynth.isOpen() && !IBqrySynth.isEmpty() ? IBqrySynth.value(QStringLiteral("PNUM")).toInt() : 0;
}

int TdmdSynthese::currentPerson() const
{
    return IBqrySynth.isOpen() && !IBqrySynth.isEmpty() ? IBqrySynth.value(QStringLiteral("PERSNUM")).toInt() : 0;
}

QChar TdmdSynthese::currentKind() const
{
    return isStaff(IBqrySynth.value(QStringLiteral("PERSCAT"))) ? QLatin1Char('P') : QLatin1Char('E');
}

bool TdmdSynthese::currentPersonExists()
{
    // Without a current visit there is no person to look for, so false is returned without a
    // query.
    if (!currentVisit())
        return false;
    try {
        db::FbStatement st(&m_main->IBTelmora, &IBtrnSynth);
        st.setSql(currentKind() == QLatin1Char('P') ? QStringLiteral("select count(*) from F_IND where INDID=:ID")
                                                    : QStringLiteral("select count(*) from F_ELE where ELEID=:ID"));
        st.setParam(QStringLiteral("ID"), currentPerson());
        // Any count above zero means the person exists.
        return st.executeScalar().toInt() > 0;
    } catch (const db::FbError &) {
        throw ETelmora::fromCurrent(QStringLiteral("Impossible d'obtenir les informations sur la personne"));
    }
}

} // namespace tlm::visits
