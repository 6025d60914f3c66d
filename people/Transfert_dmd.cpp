/*
 * Moves the records of one person (the source) onto another person of the same kind (the
 * destination): pupils from F_ELE or staff from F_IND, according to isPupil. The constructor
 * chooses the SQL for that kind. open binds the establishment and the destination, lists the other
 * persons of the establishment as candidates, and fails when the destination is not found. The
 * caller positions on a candidate with search, shows question, then passes the chosen id to
 * transfer, which runs every move in the module's transaction, all or none. The destructor closes
 * the queries and rolls back anything pending.
 */
#include "people/Transfert_dmd.h"

#include "core/Main_dmd.h"
#include "platform/db/ETelmora.h"
#include "platform/db/FbStatement.h"

namespace tlm::people {

namespace {

// Every failure, whatever its cause, reports this one message.
const QString kFailure = QStringLiteral("Fusion impossible");

// One step of the move: a statement with the source and destination ids.
struct Move
{
    const char *sql;
};

// Pupils, in this order: visits, medical file, pathologies, vaccinations,
// accidents, body-mass records, history visits, history body-mass records.
// A medical file or pathology sheet of the source replaces the destination's;
// a destination whose source has none keeps its own. Vaccinations are moved,
// a source act the destination already has (same vaccine, nature and date, two
// missing dates being equal) is dropped rather than doubled.
const Move kPupilMoves[] = {
    {"update F_PASSAG set PERSNUM=:DEST where PERSNUM=:SRC and PERSCAT='E'"},
    {"delete from F_ELFI where ELEID=:DEST and exists (select 1 from F_ELFI S where S.ELEID=:SRC)"},
    {"update F_ELFI set ELEID=:DEST where ELEID=:SRC"},
    {"delete from F_PATH where ELEID=:DEST and exists (select 1 from F_PATH S where S.ELEID=:SRC)"},
    {"update F_PATH set ELEID=:DEST where ELEID=:SRC"},
    {"delete from F_VACCEL S where S.ELEID=:SRC and exists (select 1 from F_VACCEL D where D.ELEID=:DEST "
     "and D.VACCID=S.VACCID and D.VACCNAT=S.VACCNAT and D.VACCDAT is not distinct from S.VACCDAT)"},
    {"update F_VACCEL set ELEID=:DEST where ELEID=:SRC"},
    {"update F_ACC set PERSNUM=:DEST where PERSNUM=:SRC and PERSCAT='E'"},
    {"update F_IMC set ELEID=:DEST where ELEID=:SRC"},
    {"update H_PASSAG set PERSNUM=:DEST where PERSNUM=:SRC and PERSCAT='E'"},
    {"update H_IMC set ELEID=:DEST where ELEID=:SRC"},
};

// Staff: visits, history visits, accidents.
const Move kStaffMoves[] = {
    {"update F_PASSAG set PERSNUM=:DEST where PERSNUM=:SRC and PERSCAT='P'"},
    {"update H_PASSAG set PERSNUM=:DEST where PERSNUM=:SRC and PERSCAT='P'"},
    {"update F_ACC set PERSNUM=:DEST where PERSNUM=:SRC and PERSCAT='P'"},
};

// Trailing blanks of both names are dropped before the two are joined by one blank.
QString fullName(const QString &nom, const QString &prenom)
{
    return core::TrimRight(nom) + QLatin1Char(' ') + core::TrimRight(prenom);
}

// A null date gives an empty text.
QString shown(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Both queries run in IBtrnTransfert, the transaction that transfer commits or rolls back.
TdmdTransfert::TdmdTransfert(core::TdmdMain *main, const QString &etab, QChar kind, int destination, QObject *parent)
    : QObject(parent), IBtrnTransfert(&main->IBTelmora), IBqryCandidats(&main->IBTelmora, &IBtrnTransfert),
      IBqryDestination(&main->IBTelmora, &IBtrnTransfert), m_main(main), m_etab(etab), m_kind(kind), m_dest(destination)
{
    if (isPupil()) {
        // The destination itself is left out of the candidates; pupils with the same name are
        // further ordered by division.
        IBqryCandidats.setSql(QStringLiteral("select ELEID,ELENOM, ELEPRE, DIVCOD, ELEDATNAIS,PRESENT\n"
                                             "from F_ELE\n"
                                             "where UAARNE=:UAARNE and ELEID<>:ELEID\n"
                                             "order by ELENOM, ELEPRE, DIVCOD"));
        IBqryDestination.setSql(
            QStringLiteral("select ELEID, ELENOM, ELEPRE, DIVCOD, ELEDATNAIS from F_ELE where ELEID=:ELEID"));
    } else {
        IBqryCandidats.setSql(QStringLiteral("select INDID,AINOMU, AIPREN, AINADD,PRESENT\n"
                                             "from F_IND\n"
                                             "where UAARNE=:UAARNE and INDID<>:INDID\n"
                                             "order by AINOMU, AIPREN"));
        // The destination is read by id alone, without regard to the establishment.
        IBqryDestination.setSql(QStringLiteral("select INDID, AINOMU, AIPREN, AINADD from F_IND where INDID=:INDID"));
    }
}

TdmdTransfert::~TdmdTransfert()
{
    IBqryCandidats.close();
    IBqryDestination.close();
    // A failing rollback is swallowed so that the destructor does not throw.
    try {
        if (IBtrnTransfert.inTransaction())
            IBtrnTransfert.rollback();
    } catch (...) {
    }
}

QString TdmdTransfert::idField() const
{
    return isPupil() ? QStringLiteral("ELEID") : QStringLiteral("INDID");
}
QString TdmdTransfert::nameField() const
{
    return isPupil() ? QStringLiteral("ELENOM") : QStringLiteral("AINOMU");
}
QString TdmdTransfert::firstNameField() const
{
    return isPupil() ? QStringLiteral("ELEPRE") : QStringLiteral("AIPREN");
}
QString TdmdTransfert::birthField() const
{
    return isPupil() ? QStringLiteral("ELEDATNAIS") : QStringLiteral("AINADD");
}

void TdmdTransfert::open()
{
    try {
        IBqryCandidats.close();
        IBqryCandidats.setParam(QStringLiteral("UAARNE"), m_etab);
        // idField() also names the parameter, since each query's id parameter has the same name as
        // the id column.
        IBqryCandidats.setParam(idField(), m_dest);
        IBqryCandidats.open();
        IBqryDestination.close();
        IBqryDestination.setParam(idField(), m_dest);
        IBqryDestination.open();
    } catch (...) {
        // Any failure while opening becomes an ETelmora with kFailure, built from the exception in
        // flight.
        throw ETelmora::fromCurrent(kFailure);
    }
    // A destination id that matches no person fails here.
    if (IBqryDestination.isEmpty())
        throw ETelmora(kFailure);
}

QString TdmdTransfert::destinationName() const
{
    return fullName(IBqryDestination.text(nameField()), IBqryDestination.text(firstNameField()));
}

QDate TdmdTransfert::destinationBirth() const
{
    return IBqryDestination.value(birthField()).toDate();
}

QString TdmdTransfert::destinationDivision() const
{
    return isPupil() ? IBqryDestination.text(QStringLiteral("DIVCOD")) : QString();
}

QString TdmdTransfert::candidateName() const
{
    return fullName(IBqryCandidats.text(nameField()), IBqryCandidats.text(firstNameField()));
}

int TdmdTransfert::candidateId() const
{
    // With no candidates the result is 0, which transfer refuses.
    return IBqryCandidats.isEmpty() ? 0 : IBqryCandidats.value(idField()).toInt();
}

bool TdmdTransfert::search(const QString &text)
{
    // An empty text returns false without moving the candidate query.
    if (text.isEmpty())
        return false;
    // The text is turned to capitals and matched against the start of the name.
    return IBqryCandidats.locate(nameField(), text.toUpper(), db::FbLocateOption::PartialKey);
}

QString TdmdTransfert::question() const
{
    const QString verb = isPupil() ? QStringLiteral("tranférer") : QStringLiteral("transférer");
    // Each "\r" starts a new line in the question.
    return QStringLiteral("Etes-vous sûr de vouloir ") + verb + QStringLiteral(" le dossier de \r") + candidateName() +
           QStringLiteral(" né(e) le ") + shown(IBqryCandidats.value(birthField()).toDate()) +
           QStringLiteral(" vers celui de ") + QStringLiteral("\r") + destinationName() + QStringLiteral(" né(e) le ") +
           shown(destinationBirth());
}

void TdmdTransfert::transfer(int source)
{
    db::FbDatabase &db = m_main->IBTelmora;
    try {
        // A source of 0 (no candidate), or the destination itself, is refused before any statement
        // runs.
        if (source == 0 || source == m_dest)
            throw ETelmora(kFailure);
        // Each move is a new statement on the transfer transaction, bound with both ids.
        const auto run = [&](const Move *begin, const Move *end) {
            for (const Move *m = begin; m != end; ++m) {
                db::FbStatement st(&db, &IBtrnTransfert);
                st.setSql(QString::fromLatin1(m->sql));
                st.setParam(QStringLiteral("DEST"), m_dest);
                st.setParam(QStringLiteral("SRC"), source);
                st.execute();
            }
        };
        // Moves run in array order, and the pupil deletes depend on it. A destination's medical
        // file or pathology sheet is deleted while the source's is still under the source id.
        // Duplicate vaccinations are dropped from the source while its rows can still be told
        // apart by ELEID.
        if (isPupil())
            run(std::begin(kPupilMoves), std::end(kPupilMoves));
        else
            run(std::begin(kStaffMoves), std::end(kStaffMoves));
        // commitRetaining keeps the transaction open, so the two queries that use it stay usable.
        IBtrnTransfert.commitRetaining();
    } catch (...) {
        try {
            // On any failure, the moves already run are rolled back. An error in the rollback
            // itself is swallowed, so the first exception is the one reported.
            if (IBtrnTransfert.inTransaction())
                IBtrnTransfert.rollbackRetaining();
        } catch (...) {
        }
        throw ETelmora::fromCurrent(kFailure);
    }
}

} // namespace tlm::people
