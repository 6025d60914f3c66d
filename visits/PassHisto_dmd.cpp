/*
 * Reads one person's visit history through two queries that share one transaction: the person row,
 * taken from the pupil or the staff table by kind, and all of that person's visits with their
 * summary columns. open and refresh fill both queries and place the cursor. currentVisit,
 * locateVisit and isErroneous then read the visit query for the window that shows it. closeAll
 * closes both queries and commits the transaction, and the destructor calls it. Database errors
 * come out as ETelmora with the kFailed message.
 */
#include "visits/PassHisto_dmd.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/db/FbError.h"

namespace tlm::visits {

namespace {

// One statement: the nature label and the orientation by joins, the screening
// row by its key, the other child families as existence tests on their keys.
// A visit "Hors présence" has neither departure nor orientation.
const char *const kVisits = R"(select P.PNUM, P.PNAT, P.PDA, P.PHA, P.PHD, P.DESTID, P.PSY, P.PSD, P.POBS, P.PERSNUM,
  N.TABLIL as NATURE,
  case when N.TABLIC = 'H' then null else P.PHD end as DEPART,
  case when N.TABLIC = 'H' then null else D.DESTL end as ORIENTATION,
  case when exists (select 1 from F_PASAR A where A.PNUM = P.PNUM) then '*' end as AREVOIR,
  case when exists (select 1 from F_DISPEL S where S.PNUM = P.PNUM) then '*' end as DISPENSE,
  case
    when 'E' in (I.DEPOUIE, I.DEPVUE, I.DEPPOIDS, I.DEPT, I.DEPSQUEL, I.DEPDENT, I.DEPVACC, I.DEPNC, I.DEPEC,
                 I.DEPCOMP, I.DEPHYG)
      then case when exists (select 1 from F_IMC W where W.PNUM = P.PNUM) then 'E - IMC' else 'E' end
    when exists (select 1 from F_IMC W where W.PNUM = P.PNUM) then 'IMC'
  end as DEPISTAGE,
  case when exists (select 1 from F_PASAVI V where V.PNUM = P.PNUM) then '*' end as AVIS
from F_PASSAG P
  left join F_TABNI N on N.TABNAT = 'NS' and N.TABLIC = P.PNAT
  left join F_DEST D on D.DESTID = P.DESTID
  left join F_DEPINF I on I.PNUM = P.PNUM
where P.PERSNUM = :PERSNUM
order by P.PDA, P.PHA, P.PNUM)";

const QString kFailed = QStringLiteral("Impossible d'ouvrir l'historique");

} // namespace

TdmdPassHisto::TdmdPassHisto(core::TdmdMain *main, int personId, QChar kind, QObject *parent)
    : QObject(parent), IBtrnHisto(&main->IBTelmora), IBqryPerson(&main->IBTelmora, &IBtrnHisto),
      IBqryPassag(&main->IBTelmora, &IBtrnHisto), m_personId(personId), m_kind(kind)
{
    // The kind given at construction fixes the person table: 'E' selects F_ELE, and any other kind
    // selects F_IND.
    IBqryPerson.setSql(isPupil() ? QStringLiteral("select * from F_ELE where ELEID=:ID")
                                 : QStringLiteral("select * from F_IND where INDID=:ID"));
    IBqryPassag.setSql(QString::fromLatin1(kVisits));
}

TdmdPassHisto::~TdmdPassHisto()
{
    closeAll();
}

QString TdmdPassHisto::personName() const
{
    if (!IBqryPerson.isOpen() || IBqryPerson.isEmpty())
        return {};
    // The field names follow the table chosen in the constructor.
    const QString nom = IBqryPerson.text(isPupil() ? QStringLiteral("ELENOM") : QStringLiteral("AINOMU"));
    const QString pre = IBqryPerson.text(isPupil() ? QStringLiteral("ELEPRE") : QStringLiteral("AIPREN"));
    // The outer trim removes the joining blank when one part is empty, so a surname with no first
    // names gives the surname alone.
    return (nom.trimmed() + QLatin1Char(' ') + pre.trimmed()).trimmed();
}

void TdmdPassHisto::open()
{
    try {
        // Closing first lets a repeated open() bind the parameter again.
        IBqryPerson.close();
        IBqryPerson.setParam(QStringLiteral("ID"), m_personId);
        IBqryPerson.open();
        openVisits();
        // The list is ordered by date, arrival and number, so the last row is the newest visit.
        IBqryPassag.last();
    } catch (const ETelmora &) {
        throw;
    } catch (const db::FbError &) {
        throw ETelmora::fromCurrent(kFailed);
    }
}

void TdmdPassHisto::openVisits()
{
    IBqryPassag.close();
    // The visits are the person's whatever the person row says: a visit
    // keeps its person number after the person is gone.
    IBqryPassag.setParam(QStringLiteral("PERSNUM"), m_personId);
    IBqryPassag.open();
}

void TdmdPassHisto::refresh()
{
    // The current visit is taken before the queries reopen, so it can be found again afterwards.
    const int pnum = currentVisit();
    try {
        // Another window may have written since: read what is committed now.
        if (IBtrnHisto.inTransaction())
            IBtrnHisto.commit();
        IBqryPerson.setParam(QStringLiteral("ID"), m_personId);
        IBqryPerson.open();
        openVisits();
    } catch (const db::FbError &) {
        throw ETelmora::fromCurrent(kFailed);
    }
    // Zero means there was no visit, and a visit deleted in the meantime fails the locate; in both
    // cases the cursor goes to the last row.
    if (!pnum || !locateVisit(pnum))
        IBqryPassag.last();
}

int TdmdPassHisto::currentVisit() const
{
    if (!IBqryPassag.isOpen() || IBqryPassag.isEmpty())
        return 0;
    return IBqryPassag.value(QStringLiteral("PNUM")).toInt();
}

bool TdmdPassHisto::locateVisit(int pnum)
{
    // Gives false without touching the query when it is closed.
    return IBqryPassag.isOpen() && IBqryPassag.locate(QStringLiteral("PNUM"), pnum);
}

bool TdmdPassHisto::isErroneous(int row) const
{
    const int f = IBqryPassag.fieldIndex(QStringLiteral("PNAT"));
    // A missing PNAT field gives false. The code is trimmed before it is compared, so a padded "E
    // " still counts.
    return f >= 0 && IBqryPassag.valueAt(row, f).toString().trimmed() == QLatin1String("E");
}

void TdmdPassHisto::closeAll()
{
    // The visits close before the person row, then the shared transaction is committed if one is
    // open.
    IBqryPassag.close();
    IBqryPerson.close();
    if (IBtrnHisto.inTransaction())
        IBtrnHisto.commit();
}

} // namespace tlm::visits
