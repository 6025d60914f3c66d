/*
 * Keeps the backup catalogue database: connects to it on the installation's file unit, brings its
 * schema up to date, and reads and writes its groups, modules, bases and operation history. Each
 * public operation calls Connect first, which reuses an open connection to the same file, then
 * runs its statements through OpenQuery and ExecSQL and commits them itself. Every step is
 * appended to Log, which is written to a time-stamped file when an operation ends. Errors travel
 * as EOrvand; most operations hand them to Handle, which logs them and either shows them or, when
 * Silent is set, throws them again.
 */
#include "maintlib/UDMSvg.h"

#include "platform/db/FbDatabase.h"
#include "platform/db/FbError.h"
#include "platform/db/FbQuery.h"
#include "platform/db/FbStatement.h"
#include "platform/machine/Paths.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace maint {

namespace {

// Passed as the only value, it tells OpenQuery and ExecSQL that the statement takes no parameters.
const char kNoParam[] = "Aucun paramètre";

QString dbPathOf(const QString &path)
{
    // Only a drive path such as "C:\Data\x.gdb" is made native; a server path like
    // "srv:/data/x.gdb" has no colon in second place and is kept as given. An empty native form
    // falls back to the input.
    if (path.size() >= 3 && path.at(1) == ':' && (path.at(2) == '\\' || path.at(2) == '/')) {
        const QString native = NativePath(path);
        return native.isEmpty() ? path : native;
    }
    return path;
}

QString text(const QVariantMap &row, const QString &name)
{
    // A missing column gives an empty string; values are trimmed because Firebird CHAR columns
    // come back blank-padded.
    return row.value(name).toString().trimmed();
}

} // namespace

// ---------------------------------------------------------------------------
// Trace

QString TDMSvgLog::Save()
{
    // Without a folder, or when it cannot be created, nothing is written and the empty path tells
    // the caller so.
    if (IsBlank(Folder) || !ForceDirectories(Folder))
        return {};
    // The stamp carries milliseconds and its digits sort in time order, which the pruning below
    // relies on.
    const QString path = Folder + Prefix + tlm::base::Clock::now().toString("yyyyMMddhhmmsszzz") + ".log";
    if (!WriteLogLines(path, Lines))
        return {};
    TFileList logs(Folder, faAnyFile & ~faDirectory, Prefix + "*.log");
    logs.Scan(false);
    logs.SortByName();
    // Keeps the 10 newest logs of this prefix: with 12, the first two by name, the oldest, are
    // deleted. A failed deletion stops the loop, which would not end otherwise.
    while (logs.Count() > 10)
        if (!logs.DeleteEntry(0))
            break;
    return path;
}

// ---------------------------------------------------------------------------

TDMSvg::TDMSvg() = default;
TDMSvg::~TDMSvg()
{
    Disconnect();
}

const QStringList &TDMSvg::Patches()
{
    // Patch n sits at index n - 1 and its number becomes the stored schema version, so new patches
    // can only be appended and existing ones must keep their place.
    static const QStringList patches{
        "create table INFO_VERSION (     INFO         VARCHAR(30)            not null,     VALEUR       "
        "VARCHAR(30)                    ,     constraint PK_INFO_VERSION primary key (INFO) )",
        "alter table BASES     add     USE_WINTMP   CHAR",
        "update BASES set    USE_WINTMP='O' where  UPPER(CHEMIN) like '%KPR2003\\BDD\\KPR.GDB'",
    };
    return patches;
}

QString TDMSvg::RequiredVersion()
{
    // Three patches give "0003".
    return QString::number(Patches().size()).rightJustified(4, '0');
}

QString TDMSvg::CataloguePath(const TParamInstall &params)
{
    TLecteurReseau *unit = params.FileUnit();
    // Without a file unit there is no place for the catalogue, so this throws instead of returning
    // a path.
    if (!unit)
        throw EOrvand("Unité de la base de données \"ORV_SVG.GDB\" indéterminé");
    return unit->ServerFileName("\\WinData\\ORV_Svg\\ORV_Svg.gdb");
}

bool TDMSvg::Connected() const
{
    return m_db && m_db->isConnected();
}

void TDMSvg::Abandon(const EOrvand &e)
{
    // Uncommitted work is rolled back and the log saved before Handle, because Handle may throw
    // again when Silent is set.
    if (m_tr && m_tr->inTransaction())
        m_tr->rollback();
    Disconnect();
    Log.Save();
    Handle(e);
}

void TDMSvg::Handle(const EOrvand &e)
{
    Log.Add("Exception interceptée");
    Log.Add(e.Message());
    // throw e throws a copy of the caught exception.
    if (Silent)
        throw e;
    tlm::ui::MessageService::messageDlg(e.Message(), tlm::ui::MsgType::Error, tlm::ui::mbOK);
}

QList<QVariantMap> TDMSvg::OpenQuery(const QString &sql, const QVariantList &values, const QList<int> &secret)
{
    Log.Add("ActiveSQL " + sql);
    Log.Add("  Fermeture de la Query");
    Log.Add("  Affectation de la requête");
    tlm::db::FbQuery q(m_db.get(), m_tr.get());
    q.setSql(sql);
    // {kNoParam} means no parameter; any other list binds value i to :param followed by i.
    const bool none = values.size() == 1 && values.first().toString() == kNoParam;
    if (!none)
        for (int i = 0; i < values.size(); ++i) {
            q.setParam("param" + QString::number(i), values[i]);
            // Values at the secret positions are logged as stars.
            Log.Add("  Params[" + QString::number(i) + "]=" + (secret.contains(i) ? "****" : values[i].toString()));
        }
    Log.Add(" Activation de la requête");
    try {
        q.open();
    } catch (const tlm::db::FbError &e) {
        // Driver errors become EOrvand, so callers catch a single exception type.
        throw EOrvand(e.text());
    }
    Log.Add(" Requête activée");
    QList<QVariantMap> rows;
    const QStringList names = q.fieldNames();
    for (q.first(); !q.eof(); q.next()) {
        QVariantMap row;
        for (const QString &n : names)
            row.insert(n.toUpper(), q.value(n));
        rows << row;
    }
    return rows;
}

void TDMSvg::ExecSQL(const QString &sql, const QVariantList &values, const QList<int> &secret)
{
    Log.Add("ExecuteSQL " + sql);
    Log.Add("  Fermeture de la Query");
    Log.Add("  Affectation de la requête");
    tlm::db::FbStatement st(m_db.get(), m_tr.get());
    try {
        st.setSql(sql);
        // Same no-parameter and secret rules as OpenQuery.
        const bool none = values.size() == 1 && values.first().toString() == kNoParam;
        if (!none)
            for (int i = 0; i < values.size(); ++i) {
                st.setParam("param" + QString::number(i), values[i]);
                Log.Add("  Params[" + QString::number(i) + "]=" + (secret.contains(i) ? "****" : values[i].toString()));
            }
        Log.Add(" Execution de la requête");
        st.execute();
    } catch (const tlm::db::FbError &e) {
        throw EOrvand(e.text());
    }
    Log.Add(" Requête exécutée");
}

void TDMSvg::Commit()
{
    // Does nothing without an open transaction.
    if (m_tr && m_tr->inTransaction())
        m_tr->commit();
}

void TDMSvg::Disconnect()
{
    // Uncommitted work is rolled back, not committed, when disconnecting.
    if (m_tr && m_tr->inTransaction())
        m_tr->rollback();
    // The transaction is released before the database it belongs to.
    m_tr.reset();
    if (m_db)
        m_db->close();
    m_db.reset();
}

void TDMSvg::Connect(const TParamInstall &params)
{
    // Each operation starts a fresh log.
    Log.Clear();
    Log.Add("Lancement de la procédure Initialisation");
    Log.Add("Identification de l'unité où est installé la base de données");
    const QString path = CataloguePath(params);
    // FileUnit() is set here, or CataloguePath would have thrown.
    Log.Folder = IncludeBackslash(params.FileUnit()->Lettre) + "WinTmp\\ORV_Svg\\";
    Log.Add("TmpPathGDB = " + path);
    if (Connected()) {
        // Same file, compared without case: the open connection is kept, and neither the version
        // check nor RegisterSourceMDP runs again.
        if (path.compare(PathGDB, Qt::CaseInsensitive) == 0) {
            Log.Add("C'est la même base de données " + path);
            return;
        }
        Log.Add("Base de données différente, FPathGDB=" + PathGDB + ", déconnexion");
        Disconnect();
        Log.Add("déconnecté");
    }
    // Stored before opening, so a failed open still records which file was tried.
    PathGDB = path;
    m_db = std::make_unique<tlm::db::FbDatabase>();
    m_db->setDatabaseName(dbPathOf(path));
    m_db->setUserName("SYSDBA");
    m_db->setPassword(params.AdminPassword());
    m_db->setLcCtype("ISO8859_1");
    m_db->setSqlDialect(3);
    try {
        m_db->open();
    } catch (const tlm::db::FbError &e) {
        Log.Add(e.text());
        m_db.reset();
        // The driver's text goes to the log only; the user sees the path.
        throw EOrvand("Impossible de se connecter à la base de données\r\n" + path);
    }
    m_tr = std::make_unique<tlm::db::FbTransaction>(m_db.get());
    // Made the default transaction, so work through the database itself uses it too.
    m_db->setDefaultTransaction(m_tr.get());
    try {
        CheckVersion();
    } catch (...) {
        Disconnect();
        throw;
    }
    // Its failures are only logged and never stop the connection.
    RegisterSourceMDP(params);
}

void TDMSvg::CheckVersion()
{
    Log.Add("Lancement du CheckVersion");
    // A missing INFO_VERSION table or row counts as version 0000.
    Version = "0000";
    if (m_db->relationExists("INFO_VERSION", m_tr.get())) {
        const auto rows = OpenQuery("SELECT VALEUR FROM   INFO_VERSION WHERE  INFO=:param0", {"VERSION"});
        if (!rows.isEmpty())
            Version = text(rows.first(), "VALEUR");
    }
    const QString required = RequiredVersion();
    // Compared as numbers; a stored version at or above the patch count is left as it is.
    if (Version.toInt() >= required.toInt())
        return;
    Log.Add("Lancement des patchs");
    // Applies each missing patch in order: with "0001" stored and 3 patches, patches 2 and 3 run.
    for (int v = Version.toInt() + 1; v <= Patches().size(); ++v) {
        const QString version = QString::number(v).rightJustified(4, '0');
        Log.Add("Application du patch " + version);
        try {
            ExecSQL(Patches().at(v - 1), {kNoParam});
            Commit(); // a new table or column is usable once committed
            // Patch 1 creates INFO_VERSION, so its version row has to be inserted; later patches
            // update that row.
            if (v == 1)
                ExecSQL("insert into INFO_VERSION (INFO,VALEUR) values (:param0,:param1)", {"VERSION", version});
            else
                ExecSQL("update INFO_VERSION set VALEUR=:param0 where INFO=:param1", {version, "VERSION"});
            Commit();
        } catch (const EOrvand &e) {
            if (m_tr->inTransaction())
                m_tr->rollback();
            Log.Add(e.Message());
            // Version still holds the last patch that went through, so the message shows how far
            // the upgrade got.
            throw EOrvand("La mise à niveau de la base de données ORV_SVG.GDB a échoué\r\n\r\n  - niveau actuel :" +
                          Version + "\r\n" + "  - niveau requis :" + required);
        }
        Version = version;
        Log.Add("Patch " + version + " appliqué");
    }
}

void TDMSvg::RegisterSourceMDP(const TParamInstall &params)
{
    Log.Add("Lancement du RegisterSourceMDP");
    try {
        // The SOURCEMDP row is inserted when missing and updated only when its value differs.
        const auto rows = OpenQuery("SELECT VALEUR FROM   INFO_VERSION WHERE  INFO=:param0", {"SOURCEMDP"});
        if (rows.isEmpty())
            ExecSQL("insert into INFO_VERSION (INFO,VALEUR) values (:param0,:param1)", {"SOURCEMDP", params.SourceMDP});
        else if (text(rows.first(), "VALEUR") != params.SourceMDP)
            ExecSQL("update INFO_VERSION set VALEUR=:param0 where INFO=:param1", {params.SourceMDP, "SOURCEMDP"});
        Commit();
    } catch (const EOrvand &e) {
        if (m_tr->inTransaction())
            m_tr->rollback();
        Log.Add("Echec procédure RegisterSourceMDP :\r\n" + e.Message());
    }
}

void TDMSvg::LoadCatalogue(const TParamInstall &params)
{
    // Cleared first, so a failed load leaves an empty or partial list.
    Groupes.Clear();
    try {
        Connect(params);
        // Bases whose ACTIF is 'N' are left out; sorting by group then application lets the loop
        // start a new group or module only when the value changes.
        const auto rows =
            OpenQuery("select G.GROUPE,G.NOMLONG as G_NOMLONG,       M.APPLI,M.NOMLONG as M_NOMLONG,       B.BASE_ID, "
                      "B.CHEMIN,B.IB_USER,B.IB_PASSWORD,B.USE_WINTMP from   GROUPES G, MODULES M, BASES B where  "
                      "G.GROUPE=M.GROUPE and    M.APPLI=B.APPLI and    (B.ACTIF is NULL or B.ACTIF<>:param0) order by "
                      "M.GROUPE,M.APPLI",
                      {"N"}, {});
        Commit();
        TDMSvgGroupe *groupe = nullptr;
        TDMSvgModule *module = nullptr;
        for (const QVariantMap &row : rows) {
            const QString g = text(row, "GROUPE");
            if (!groupe || groupe->Groupe != g) {
                groupe = Groupes[Groupes.Add(new TDMSvgGroupe)];
                groupe->Groupe = g;
                groupe->NomLong = text(row, "G_NOMLONG");
                // The group's root is the unit assigned to it in the parameters; an unassigned
                // OUTILS group uses the file unit; otherwise the root stays empty.
                TGroupeAppli *assigned = params.Groupes.Find(g);
                if (assigned && assigned->Unite)
                    groupe->RootPath = assigned->Unite->UnitPath(0);
                else if (g.compare("OUTILS", Qt::CaseInsensitive) == 0 && params.FileUnit())
                    groupe->RootPath = params.FileUnit()->UnitPath(0);
                // A new group starts its own module even if the application code repeats.
                module = nullptr;
            }
            const QString a = text(row, "APPLI");
            if (!module || module->Appli != a) {
                module = groupe->Items(groupe->Add(new TDMSvgModule));
                module->Appli = a;
                module->NomLong = text(row, "M_NOMLONG");
                module->RootPath = groupe->RootPath;
            }
            // Each row is one base of the current module, placed relative to the group's root.
            module->Add(new TDMSvgBase(text(row, "CHEMIN"), groupe->RootPath, text(row, "IB_USER"),
                                       row.value("IB_PASSWORD").toString().trimmed(), text(row, "USE_WINTMP")));
        }
    } catch (const EOrvand &e) {
        // The log is saved before Handle, which may throw again.
        Log.Save();
        Handle(e);
        return;
    }
    Log.Save();
}

TDMSvgModule *TDMSvg::FindModule(const QString &code) const
{
    // First module whose code matches without case, across all groups; null when none does.
    for (TDMSvgGroupe *g : Groupes)
        for (TDMSvgModule *m : *g)
            if (m->Appli.toUpper() == code.toUpper())
                return m;
    return nullptr;
}

bool TDMSvg::DeleteImageFile(const QString &zip)
{
    // Only names of exactly 8 digits and ".zip", such as "12345678.zip", are ever removed.
    static const QRegularExpression image("^\\d{8}\\.zip$", QRegularExpression::CaseInsensitiveOption);
    if (!image.match(ExtractFileName(zip)).hasMatch())
        return false;
    const QString native = NativePath(zip);
    const QFileInfo fi(native);
    // Links and anything but a regular file are refused; true only when the file was actually
    // removed.
    if (native.isEmpty() || fi.isSymLink() || !fi.isFile())
        return false;
    return QFile::remove(native);
}

void TDMSvg::RecordOperation(const TParamInstall &params, const QString &code, const QString &kind, bool defaultPlace,
                             const QString &comment, const QString &zip)
{
    try {
        try {
            Connect(params);
            // An unregistered application is refused before anything is written.
            if (OpenQuery("select APPLI from   MODULES where  APPLI=:param0", {code}).isEmpty())
                throw EOrvand("L'application \"" + code + "\" n'est pas enregistrée," + "\r\n" +
                              "La sauvegarde n'a pas pu être enregistrée dans l'historique");
            const QDateTime now = tlm::base::Clock::now();
            Log.Add("ExecuteSQL insert into HISTORIQUE");
            tlm::db::FbStatement st(m_db.get(), m_tr.get());
            st.setSql("insert into HISTORIQUE (APPLI,OPERATION,JOUR,HEURE,MACHINE,UTILISATEUR,ZIP,EMPDEFAUT,COMMENT) "
                      "values (:appli,:ope,:jour,:heure,:machine,:util,:zip,:emp,:com)");
            st.setParam("appli", code);
            st.setParam("ope", kind);
            st.setParam("jour", now.date());
            st.setParam("heure", now.toString("hh:mm"));
            st.setParam("machine", ComputerName());
            // The user name is cut to 50 characters.
            st.setParam("util", WindowsUserName().left(50));
            st.setParam("zip", zip);
            st.setParam("emp", defaultPlace ? "O" : "N");
            st.setParam("com", comment);
            st.execute();
            // Quota: the 30 newest operations of this kind are kept.
            const auto rows = OpenQuery("select * from   HISTORIQUE where  APPLI=:param0 and    OPERATION=:param1 "
                                        "order by OP_ID",
                                        {code, kind});
            // Above 30 rows, the first rows.size() - 30 go: with 33, the 3 oldest are deleted.
            if (rows.size() >= 31) {
                const QString here = ComputerName().toUpper();
                for (int i = 0; i < rows.size() - 30; ++i) {
                    const QVariantMap &row = rows[i];
                    // An image file is removed only for a backup recorded from this machine.
                    if (text(row, "OPERATION") == "B" && text(row, "MACHINE").toUpper() == here)
                        DeleteImageFile(text(row, "ZIP"));
                    ExecSQL("delete from HISTORIQUE where OP_ID=:param0", {row.value("OP_ID")});
                }
            }
            // The new row and the deletions are committed together.
            Commit();
        } catch (const tlm::db::FbError &e) {
            // The statement run here directly, not through ExecSQL, can raise a driver error,
            // hence the conversion.
            throw EOrvand(e.text());
        }
    } catch (const EOrvand &e) {
        // Rolls back, disconnects, saves the log and reports.
        Abandon(e);
        return;
    }
    Disconnect();
    Log.Save();
}

void TDMSvg::RegisterApplication(const TParamInstall &params, const TSvgApplication &app, const QString &useWinTmp,
                                 const QString &password, const QString &user, const QString &path, const QString &etab)
{
    // Saves the log however the function leaves, exceptions included.
    struct SaveLog
    {
        TDMSvgLog &log;
        ~SaveLog() { log.Save(); }
    } saver{Log};
    // Outside the try: a connection failure reaches the caller without a rollback, Connect having
    // dropped the connection itself.
    Connect(params);
    try {
        // Group, module and base are each inserted when missing and updated otherwise.
        if (OpenQuery("select GROUPE from   GROUPES where  GROUPE=:param0", {app.Groupe}).isEmpty())
            ExecSQL("insert into GROUPES values (:param0,:param1)", {app.Groupe, app.GroupeNomLong});
        else
            ExecSQL("update GROUPES set    NOMLONG=:param0 where  GROUPE=:param1", {app.GroupeNomLong, app.Groupe});
        if (OpenQuery("select APPLI from   MODULES where  APPLI=:param0 and    GROUPE=:param1", {app.Code, app.Groupe})
                .isEmpty())
            ExecSQL("insert into MODULES values (:param0,:param1,:param2)", {app.Code, app.NomLong, app.Groupe});
        else
            ExecSQL("update MODULES set    NOMLONG=:param0 where  APPLI=:param1 and    GROUPE=:param2",
                    {app.NomLong, app.Code, app.Groupe});
        // The code is kept only when the path contains it: "0905034H" stays for a path under a
        // "0905034H" folder, and an empty value is stored otherwise.
        const QString etabValue = !etab.isEmpty() && path.contains(etab, Qt::CaseInsensitive) ? etab : QString();
        // The password, value 4 of the insert and value 1 of the update, is logged as stars; the
        // update also makes a deactivated base active again.
        if (OpenQuery("select BASE_ID,ACTIF from   BASES where  APPLI=:param0 and    ETAB=:param1 and    "
                      "upper(CHEMIN)=upper(:param2)",
                      {app.Code, etabValue, path})
                .isEmpty())
            ExecSQL("insert into BASES (APPLI,ETAB,CHEMIN,IB_USER,IB_PASSWORD,USE_WINTMP) values "
                    "(:param0,:param1,:param2,:param3,:param4,:param5)",
                    {app.Code, etabValue, path, user, password, useWinTmp}, {4});
        else
            ExecSQL("update BASES set    ACTIF=NULL, IB_USER=:param0, IB_PASSWORD=:param1, USE_WINTMP=:param2 where  "
                    "APPLI=:param3 and    ETAB=:param4 and    upper(CHEMIN)=upper(:param5)",
                    {user, password, useWinTmp, app.Code, etabValue, path}, {1});
        Commit();
    } catch (...) {
        if (m_tr && m_tr->inTransaction())
            m_tr->rollback();
        throw;
    }
}

void TDMSvg::DeactivateBase(const TParamInstall &params, const QString &path)
{
    try {
        Connect(params);
        // Every base on that path, compared without case, is marked inactive, which hides it from
        // LoadCatalogue.
        ExecSQL("update BASES set    ACTIF=:param0 where  upper(CHEMIN)=upper(:param1)", {"N", path});
        Commit();
    } catch (const EOrvand &e) {
        Abandon(e);
        return;
    }
    Disconnect();
    Log.Save();
}

void TDMSvg::LoadHistory(const TParamInstall &params)
{
    Backups.Clear();
    Restores.Clear();
    Optimisations.Clear();
    try {
        Connect(params);
        // First drops this machine's backups kept at the default place whose zip file no longer
        // exists.
        const auto lost =
            OpenQuery("select OP_ID,ZIP from   HISTORIQUE where  MACHINE=:param0 and    EMPDEFAUT=:param1 "
                      "and    OPERATION=:param2",
                      {ComputerName().toUpper(), "O", "B"});
        for (const QVariantMap &row : lost)
            if (!FileExists(text(row, "ZIP")))
                ExecSQL("delete from HISTORIQUE where OP_ID=:param0", {row.value("OP_ID")});
        Commit();
        // Newest first by OP_ID.
        const auto rows =
            OpenQuery("select G.GROUPE,G.NOMLONG as G_NOMLONG,M.NOMLONG as M_NOMLONG,H.* from   HISTORIQUE H,GROUPES "
                      "G, MODULES M where  H.APPLI=M.APPLI and    M.GROUPE=G.GROUPE order by OP_ID desc",
                      {kNoParam});
        Commit();
        for (const QVariantMap &row : rows) {
            auto *op = new TDMSvgOperation;
            op->OpId = row.value("OP_ID").toInt();
            op->Kind = text(row, "OPERATION");
            // Falls back to the group code when the long name is blank.
            op->GroupCaption = IsBlank(text(row, "G_NOMLONG")) ? text(row, "GROUPE") : text(row, "G_NOMLONG");
            op->ModuleName = text(row, "M_NOMLONG");
            op->Comment = text(row, "COMMENT");
            op->When = QDateTime(row.value("JOUR").toDate(), QTime::fromString(text(row, "HEURE"), "hh:mm"));
            op->DefaultPlace = text(row, "EMPDEFAUT") == "O";
            op->Zip = text(row, "ZIP");
            op->Machine = text(row, "MACHINE");
            op->User = text(row, "UTILISATEUR");
            // An optimisation comment wins over the kind; kinds other than B and R are not kept
            // and are freed here.
            if (op->Comment.contains("Mode optimisation"))
                Optimisations.Add(op);
            else if (op->Kind == "B")
                Backups.Add(op);
            else if (op->Kind == "R")
                Restores.Add(op);
            else
                delete op;
        }
    } catch (const EOrvand &e) {
        if (m_tr && m_tr->inTransaction())
            m_tr->rollback();
        Log.Save();
        Handle(e);
        return;
    }
    Log.Save();
}

bool TDMSvg::PurgeHistory(const TParamInstall &params)
{
    const QString server = TrimText(params.HostIBServer);
    // An empty server name reads "en local".
    const QString location = server.isEmpty() ? QStringLiteral("en local") : "sur " + server;
    bool result = false;
    try {
        Connect(params);
        // Keeps history rows of applications whose bases are all inactive; the join with BASES
        // repeats an operation once per base, hence the done list below.
        const auto rows = OpenQuery(
            "select H.OP_ID,H.OPERATION,H.MACHINE,H.ZIP,H.APPLI,M.NOMLONG,B.CHEMIN from   HISTORIQUE H   inner join "
            "MODULES M on M.APPLI=H.APPLI   inner join BASES B on B.APPLI=H.APPLI where (select count(*) from   BASES "
            "B2 where  B2.APPLI=H.APPLI and   (B2.ACTIF<>:param0 or B2.ACTIF is null))=0",
            {"N"});
        Commit();
        QStringList names;
        // Distinct application names, for the question.
        for (const QVariantMap &row : rows)
            if (!names.contains(text(row, "NOMLONG")))
                names << text(row, "NOMLONG");
        bool yes = false;
        // Nothing to remove: the user is only informed and the result stays false.
        if (names.isEmpty()) {
            tlm::ui::MessageService::showInformation(
                "Aucune ligne de l'historique relatif aux applications \r\ninstallées " + location +
                " ne peut être supprimée");
        } else if (names.size() == 1) {
            yes = tlm::ui::MessageService::askYesNo(
                "L'application \"" + names.first() + "\" n'est plus installée " + location + "\r\n\r\n" +
                "Confirmez-vous la suppression des opérations qui lui font référence ?");
        } else {
            QString q = "Les applications suivantes ne sont plus installées " + location;
            for (const QString &n : names)
                q += "\r\n  - " + n;
            q += "\r\n\r\nConfirmez-vous la suppression des opérations qui leur font référence ?";
            yes = tlm::ui::MessageService::askYesNo(q);
        }
        if (yes) {
            const QString here = ComputerName().toUpper();
            QList<int> done;
            for (const QVariantMap &row : rows) {
                const int id = row.value("OP_ID").toInt();
                // For a backup of this machine whose image file was removed, the .BAK beside the
                // base path is deleted too.
                if (text(row, "OPERATION") == "B" && text(row, "MACHINE").toUpper() == here &&
                    DeleteImageFile(text(row, "ZIP"))) {
                    const QString bak = ChangeFileExt(text(row, "CHEMIN"), ".BAK");
                    if (FileExists(bak))
                        DeleteFile(bak);
                }
                if (!done.contains(id)) {
                    ExecSQL("delete from HISTORIQUE where OP_ID=:param0", {id});
                    done << id;
                }
            }
            Commit();
            result = true;
        }
    } catch (const EOrvand &e) {
        if (m_tr && m_tr->inTransaction())
            m_tr->rollback();
        Log.Save();
        Handle(e);
        return false;
    }
    Log.Save();
    // True only when the user confirmed and the deletions were committed.
    return result;
}

QString TDMSvg::LastBackupDate(const TParamInstall &params, const QString &code)
{
    QString result;
    try {
        Connect(params);
        if (OpenQuery("select APPLI from   MODULES where  APPLI=:param0", {code}).isEmpty())
            throw EOrvand("L'application \"" + code + "\" n'est pas enregistrée");
        // max(JOUR) is asked for only when a backup exists; the result reads as dd/MM/yyyy, and
        // stays empty without a backup or on error.
        if (!OpenQuery("select JOUR from   HISTORIQUE where  APPLI=:param0 and    OPERATION='B'", {code}).isEmpty()) {
            const auto rows =
                OpenQuery("select max(JOUR) from   HISTORIQUE where  APPLI=:param0 and    OPERATION='B'", {code});
            if (!rows.isEmpty())
                result = rows.first().value("MAX").toDate().toString("dd/MM/yyyy");
        }
        Commit();
    } catch (const EOrvand &e) {
        if (m_tr && m_tr->inTransaction())
            m_tr->rollback();
        Log.Save();
        Handle(e);
        return {};
    }
    Log.Save();
    return result;
}

} // namespace maint
