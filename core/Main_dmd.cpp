/*
 * Holds the main database connection, its three transactions and the queries the program runs at
 * startup: establishments, users, version and school year. IBtrnMain is the default transaction
 * and carries the users, the establishments, the school-year update and the id statements. Version
 * and school year are read on transactions of their own. The id helpers call NEW_ID procedures and
 * turn failures into ETelmora, and the free functions at the end trim and test text.
 */
#include "core/Main_dmd.h"

#include "core/ETelmora.h"
#include "core/PasswordCodec.h"
#include "platform/base/Settings.h"

#include <QPointer>

namespace tlm::core {

using db::FbQuery;
using db::FbStatement;
using db::FbTransaction;

namespace {
// QPointer clears itself when the module is destroyed, so instance() then returns null; the last
// constructed module is the one returned.
QPointer<TdmdMain> g_instance;
const QString kNoNewId = QStringLiteral("Impossible d'obtenir un nouvel identifiant");
const QString kNoNewProjectId = QStringLiteral("Probleme pour obtenir un nouvel identifiant");
} // namespace

TdmdMain::TdmdMain(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmdMain"));
    IBtrnMain.setDatabase(&IBTelmora);
    IBtrnVersion.setDatabase(&IBTelmora);
    IBtrnHisto.setDatabase(&IBTelmora);
    IBTelmora.setDefaultTransaction(&IBtrnMain);

    IBqryEtab.setDatabase(&IBTelmora);
    IBqryEtab.setTransaction(&IBtrnMain);
    IBqryEtab.setSql(QStringLiteral("select  * from F_UAA"));
    IBqryUsers.setDatabase(&IBTelmora);
    IBqryUsers.setTransaction(&IBtrnMain);
    IBqryUsers.setSql(QStringLiteral("select * from F_INFIRM"));
    IBqryVersion.setDatabase(&IBTelmora);
    IBqryVersion.setTransaction(&IBtrnVersion);
    IBqryVersion.setSql(QStringLiteral("select NUMVERS from F_VERSION"));
    IBqryAnnee.setDatabase(&IBTelmora);
    IBqryAnnee.setTransaction(&IBtrnHisto);
    IBqryAnnee.setSql(QStringLiteral("select ANNEE from F_VERSION"));
    IBsqlAnnee.setDatabase(&IBTelmora);
    IBsqlAnnee.setTransaction(&IBtrnMain);
    IBsqlAnnee.setSql(QStringLiteral("update F_VERSION set ANNEE=:Annee"));
    // Only the statements listed here are closed by Disconnect.
    m_statements << &IBsqlAnnee;

    // Nothing is connected yet, so this call returns at once.
    Disconnect();
    g_instance = this;
}

TdmdMain::~TdmdMain()
{
    Disconnect();
}

TdmdMain *TdmdMain::instance()
{
    return g_instance.data();
}

void TdmdMain::setDatabaseName(const QString &path)
{
    IBTelmora.setDatabaseName(path);
}

void TdmdMain::Connect()
{
    // The credentials come from the settings; WIN1252 and dialect 1 are set again before each
    // open.
    IBTelmora.setUserName(settings::databaseUser());
    IBTelmora.setPassword(settings::databasePassword());
    IBTelmora.setLcCtype(QStringLiteral("WIN1252"));
    IBTelmora.setSqlDialect(1);
    IBTelmora.open();
}

void TdmdMain::Disconnect()
{
    if (!IBTelmora.isConnected())
        return;
    CloseAllQueries();
    CloseAllStatements();
    IBTelmora.close();
}

QList<FbQuery *> TdmdMain::queries() const
{
    // The const_cast lets a const method hand out writable pointers to the member queries.
    auto *self = const_cast<TdmdMain *>(this);
    return {&self->IBqryEtab, &self->IBqryUsers, &self->IBqryVersion, &self->IBqryAnnee};
}

void TdmdMain::CloseAllQueries()
{
    for (FbQuery *q : queries())
        if (q->isOpen())
            q->close();
}

void TdmdMain::CloseAllStatements()
{
    for (FbStatement *s : m_statements)
        if (s->isOpen())
            s->close();
}

// Runs "select NEW_ID from <procedure>". No row, or a value that is not an integer, raises
// failure; an ETelmora from inside passes unchanged, and any other exception becomes failure. The
// statement is closed on every path.
int TdmdMain::newId(const char *procedure, const QString &failure)
{
    FbStatement st(&IBTelmora, &IBtrnMain);
    try {
        st.setSql(QStringLiteral("select NEW_ID from %1").arg(QLatin1String(procedure)));
        st.execute();
        if (!st.next())
            throw ETelmora(failure);
        const QVariant v = st.value(QStringLiteral("NEW_ID"));
        st.close();
        bool ok = false;
        const int id = v.toInt(&ok);
        if (!ok)
            throw ETelmora(failure);
        return id;
    } catch (const ETelmora &) {
        st.close();
        throw;
    } catch (...) {
        st.close();
        throw ETelmora(failure);
    }
}

int TdmdMain::newIdAfterReset(const char *table, const char *generator, const QString &failure)
{
    try {
        // The reset runs on a transaction of its own, committed at once, so
        // that it holds whatever the caller's transaction does next.
        FbTransaction tr(&IBTelmora);
        FbStatement probe(&IBTelmora, &tr);
        probe.setSql(QStringLiteral("select * from %1").arg(QLatin1String(table)));
        probe.execute();
        // An empty table restarts its generator at 0; a table with rows keeps its numbering.
        const bool empty = !probe.next();
        probe.close();
        if (empty) {
            IBTelmora.executeImmediate(QStringLiteral("SET GENERATOR %1 TO 0").arg(QLatin1String(generator)), &tr);
        }
        tr.commit();
    } catch (...) {
        throw ETelmora(failure);
    }
    // F_PROJ takes its id from INC_PROJET_ID, and any other table from INC_ACTIVITE_ID.
    return newId(table == QLatin1String("F_PROJ") ? "INC_PROJET_ID" : "INC_ACTIVITE_ID", failure);
}

int TdmdMain::NewGeneralId()
{
    return newId("INC_GENERAL_ID", kNoNewId);
}
// Shares the general procedure with NewGeneralId.
int TdmdMain::NewEtabId()
{
    return newId("INC_GENERAL_ID", kNoNewId);
}
int TdmdMain::NewVisitId()
{
    return newId("INC_PASSAGE_ID", kNoNewId);
}
int TdmdMain::NewPersonId()
{
    return newId("INC_PERSON_ID", kNoNewId);
}
int TdmdMain::NewProjectId()
{
    return newIdAfterReset("F_PROJ", "PROJET_ID", kNoNewProjectId);
}
int TdmdMain::NewActivityId()
{
    return newIdAfterReset("F_ACT", "ACTIVITE_ID", kNoNewId);
}

QString TdmdMain::databaseVersion()
{
    try {
        if (IBqryVersion.isOpen())
            IBqryVersion.close();
        IBqryVersion.open();
        // Trailing spaces of NUMVERS are dropped; any failure is reported as one ETelmora after
        // the query is closed.
        const QString v = TrimRight(IBqryVersion.value(QStringLiteral("NUMVERS")).toString());
        IBqryVersion.close();
        return v;
    } catch (...) {
        if (IBqryVersion.isOpen())
            IBqryVersion.close();
        throw ETelmora(QStringLiteral("Impossible d'obtenir la version de la base de données"));
    }
}

std::optional<int> TdmdMain::checkLogin(const QString &userName, const QString &password)
{
    const QString login = TrimRight(userName);
    const QString typed = TrimRight(password);
    std::optional<int> found;
    try {
        if (IBqryUsers.isOpen())
            IBqryUsers.close();
        IBqryUsers.open();
        // Stops at the first row whose PASSLOG equals the trimmed login, whether or not the
        // password matches. A null MIFID counts as 0, and no match or a wrong password leaves the
        // result empty.
        for (IBqryUsers.first(); !IBqryUsers.eof(); IBqryUsers.next()) {
            if (IBqryUsers.value(QStringLiteral("PASSLOG")).toString() != login)
                continue;
            if (PasswordCodec::verify(typed, IBqryUsers.value(QStringLiteral("PASSMOT")).toString())) {
                const QVariant mif = IBqryUsers.value(QStringLiteral("MIFID"));
                found = mif.isNull() ? 0 : mif.toInt();
            }
            break;
        }
    } catch (...) {
        if (IBqryUsers.isOpen())
            IBqryUsers.close();
        throw ETelmora(QStringLiteral("Impossible d'ouvrir le fichier des utilisateurs"));
    }
    return found;
}

QString TdmdMain::readSchoolYear()
{
    if (IBqryAnnee.isOpen())
        IBqryAnnee.close();
    IBqryAnnee.open();
    const QVariant v = IBqryAnnee.value(QStringLiteral("ANNEE"));
    IBqryAnnee.close();
    // A null ANNEE gives an empty string; errors reach the caller unchanged.
    return v.isNull() ? QString() : v.toString().trimmed();
}

void TdmdMain::writeSchoolYear(int year)
{
    try {
        IBsqlAnnee.setParam(QStringLiteral("Annee"), QString::number(year));
        IBsqlAnnee.execute();
        // commitRetaining keeps the transaction context, so queries open on IBtrnMain stay usable;
        // a failure is rolled back the same way and rethrown.
        IBtrnMain.commitRetaining();
    } catch (...) {
        if (IBtrnMain.inTransaction())
            IBtrnMain.rollbackRetaining();
        throw;
    }
}

void TdmdMain::dropWorkTables()
{
    for (const char *table : {"T_ELE", "T_IND"}) {
        const QString name = QLatin1String(table);
        // Each table that exists is dropped and committed on its own; a missing one is skipped.
        if (IBTelmora.relationExists(name, &IBtrnMain)) {
            IBTelmora.executeImmediate(QStringLiteral("drop table ") + name, &IBtrnMain);
            IBtrnMain.commitRetaining();
        }
    }
}

bool IsBlank(const QString &text)
{
    // Empty or all-space text counts as blank.
    return TrimRight(text).isEmpty();
}

QString UpperCopy(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // One character goes in and one comes out, so the length never changes.
    for (const QChar c : text)
        out.append(c.toUpper());
    return out;
}

void Reopen(db::FbQuery &dataSet)
{
    // Closing and then opening runs the query again.
    dataSet.close();
    dataSet.open();
}

QString TrimRight(const QString &text)
{
    // Only spaces are removed: "ab  " gives "ab", but "ab \t" stays as it is.
    int n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

} // namespace tlm::core
