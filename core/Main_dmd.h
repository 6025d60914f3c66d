#pragma once
// The main data module: the one connection to the main database that every
// module of the main program shares, its three transactions, the shared
// queries (establishments, users, version, school year) and the identifier
// operations backed by the INC_* procedures.

#include "platform/db/FbDatabase.h"
#include "platform/db/FbQuery.h"
#include "platform/db/FbStatement.h"

#include <QObject>
#include <QString>

#include <optional>

namespace tlm::core {

class TdmdMain : public QObject
{
    Q_OBJECT
public:
    explicit TdmdMain(QObject *parent = nullptr);
    ~TdmdMain() override;

    // The one main data module of the program (the last one created).
    static TdmdMain *instance();

    // ---- connection
    db::FbDatabase IBTelmora;
    db::FbTransaction IBtrnMain;    // default: identifiers, work tables, school year
    db::FbTransaction IBtrnVersion; // reading the version
    db::FbTransaction IBtrnHisto;   // reading the school year

    // ---- shared queries
    db::FbQuery IBqryEtab;      // "select  * from F_UAA"
    db::FbQuery IBqryUsers;     // "select * from F_INFIRM"
    db::FbQuery IBqryVersion;   // "select NUMVERS from F_VERSION"
    db::FbQuery IBqryAnnee;     // "select ANNEE from F_VERSION"
    db::FbStatement IBsqlAnnee; // "update F_VERSION set ANNEE=:Annee"

    // The database file, set by the login just before connecting.
    void setDatabaseName(const QString &path);
    // Connects with the settings of the suite (user, password, WIN1252,
    // dialect 1). Throws what the layer throws.
    void Connect();
    void Disconnect();
    bool isConnected() const { return IBTelmora.isConnected(); }

    // Identifiers: the next value of each INC_* procedure; ETelmora on failure.
    int NewGeneralId();
    int NewEtabId();
    int NewVisitId();
    int NewPersonId();
    int NewProjectId();  // restarts at 1 when F_PROJ is empty
    int NewActivityId(); // restarts at 1 when F_ACT is empty

    void CloseAllQueries();
    void CloseAllStatements();

    // NUMVERS of F_VERSION, trailing blanks removed; ETelmora on failure.
    QString databaseVersion();
    // MIFID of the F_INFIRM row whose login is userName (exact) and whose
    // stored password matches password (trailing blanks of both removed
    // first): 0 when that row has none; nullopt when no row matches.
    // ETelmora "Impossible d'ouvrir le fichier des utilisateurs" when the
    // users cannot be read.
    std::optional<int> checkLogin(const QString &userName, const QString &password);
    // ANNEE of F_VERSION (trimmed; empty when null); throws on failure.
    QString readSchoolYear();
    // Stores ANNEE and commits (retaining); rolls back and rethrows on error.
    void writeSchoolYear(int year);
    // Drops the work tables T_ELE and T_IND when they exist.
    void dropWorkTables();

    // Every query and statement of this module (for closing them all).
    QList<db::FbQuery *> queries() const;

private:
    int newId(const char *procedure, const QString &failure);
    int newIdAfterReset(const char *table, const char *generator, const QString &failure);
    QList<db::FbStatement *> m_statements;
};

// True when the text is empty once its trailing blanks are removed.
bool IsBlank(const QString &text);
// An upper-case copy of the text, character by character.
QString UpperCopy(const QString &text);
// Closes and opens a dataset again (errors pass through).
void Reopen(db::FbQuery &dataSet);
// The text without its trailing blanks.
QString TrimRight(const QString &text);

} // namespace tlm::core
