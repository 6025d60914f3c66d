#pragma once
// The VERLIS pupil import without a window. Step 1's checks (file name,
// extraction into the work folder, the two documents loaded and checked
// against the year and the establishment), then the execution in nine
// phases: the establishment (F_UAA), its neighbours (F_ETO), divisions
// (F_DIV), training modules (F_MEF), the "RG"/"LP" nomenclatures (F_TABN),
// pupils (F_ELE, F_EAP), persons (work table PERS) and guardians (F_ERE),
// then the work tables are dropped. Every change to the F_ tables is in one
// transaction, committed at the end or rolled back whole; what could not be
// imported is written to the log RecupVERLIS_<code>.log.

#include "imports/Verlis_Xml.h"
#include "platform/db/FbDatabase.h"
#include "platform/db/FbStatement.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::imports {

// What the execution window follows. Every member may be left empty.
struct VerlisObserver
{
    // An item of the check list (0 to 8) begins, with the number of steps of its bar.
    std::function<void(int item, int maximum)> phaseStarted;
    // A step of the current item is done. Answering true cancels the run at this point.
    std::function<bool(int position)> stepDone;
    // An item is ticked (done) or unticked (failed).
    std::function<void(int item, bool done)> itemChecked;
    // The commits begin: the run can no longer be cancelled.
    std::function<void()> committing;
};

enum class VerlisResult {
    Done,
    Cancelled // stopped by the user: nothing was changed
};

class TdmdVERLIS
{
public:
    // tmpDir: the working context's TmpDir (native folder).
    TdmdVERLIS(core::TdmdMain *main, const QString &tmpDir);
    ~TdmdVERLIS();
    TdmdVERLIS(const TdmdVERLIS &) = delete;
    TdmdVERLIS &operator=(const TdmdVERLIS &) = delete;

    // The school year proposed on `today`: the last two digits of the year
    // when today is on or after 1 September of it, else of the year before.
    static QString defaultYear(const QDate &today);
    // The nine items of the execution's check list, in their order.
    static QStringList phaseItems();

    // Step 1's "Suivant": "" when the export is ready for step 2, else the
    // text of the error box. ETelmora when the zip or a document cannot be
    // read ("Fichier ... incorrect").
    QString prepare(const QString &year, const QString &fileName);

    QString ImportRne() const { return m_rne; }
    QString denomPrinc() const;
    QString anneeScolaire() const;
    QString workFolder() const;
    QString logFileName() const;
    // The log entries written by the last execution (also in the file).
    QStringList logEntries() const { return m_entries; }

    // "Exécuter". ETelmora "Impossible de récupérer les données VERLIS : "
    // + the failing phase's text: the F_ tables and the registry are then as
    // they were before.
    VerlisResult execute(const VerlisObserver &observer = {});

    // Removes the work folder with what it holds (when step 1 closes).
    void deleteWorkFolder();

    // read committed, record versions, no wait
    db::FbTransaction IBtrnImport; // F_UAA, F_ETO, F_DIV, F_MEF, F_TABN, F_ELE, F_EAP, F_ERE
    db::FbTransaction IBtrnResp;   // the work table RESP
    db::FbTransaction IBtrnPers;   // the work table PERS

private:
    struct Cancelled
    {};
    struct PhaseFailure
    {
        QString message;
    };
    struct MefLabels
    {
        bool found = false;
        QVariant lcf, lcm;
    };
    struct Pupil
    {
        int eleid = 0;
        QVariant sexe, meflcf, meflcm, etocodAd;
    };
    // What RESP holds for an export's pupil: TELMORA's number, and the main
    // guardian's row once written.
    struct RespLink
    {
        QVariant telmoraId, ereno;
    };

    std::unique_ptr<xml::XmlDocument> loadDocument(const QString &suffix, const QString &root, QString *missing);
    QString checkDocument(const verlis::Parametres &p, const QString &year, const QString &fileSuffix) const;

    void phaseUaj(const VerlisObserver &o);
    void phaseEtablissements(const VerlisObserver &o);
    void phaseDivisions(const VerlisObserver &o);
    void phaseMefs(const VerlisObserver &o);
    void phaseNomenclatures(const VerlisObserver &o);
    void phaseEleves(const VerlisObserver &o);
    void importEleve(const verlis::Eleve &e, QHash<QString, Pupil> &pupils);
    void phasePersonnes(const VerlisObserver &o);
    void phaseResponsables(const VerlisObserver &o);
    void mainGuardian(const verlis::ResponsableEleve &r);
    void otherGuardian(const verlis::ResponsableEleve &r);
    void dropWorkTables();
    void discardWorkTables();
    void releaseWorkStatements();
    // A work table emptied when present, else created; ensureWorkTable commits it.
    void ensureWorkTable(db::FbTransaction &tr, const QString &table, const QStringList &create);
    void readyWorkTable(db::FbTransaction &tr, const QString &table, const QStringList &create);

    void begin(const VerlisObserver &o, int item, int maximum);
    void step(const VerlisObserver &o, int position);
    void check(const VerlisObserver &o, int item, bool done);
    // Runs one item of a phase in its own savepoint: a failure undoes what
    // the item wrote, and is logged as prefix + reason.
    bool item(const QString &prefix, const std::function<void()> &work);

    // The import transaction's statements, prepared once per run.
    db::FbStatement &sql(const QString &text);
    QVariant firstValue(const QString &text, const QVariantList &values);
    // A new number of the person generator (pupils and guardians).
    int newPersonId();

    void openLog();
    void log(const QString &message);
    void closeLog();

    core::TdmdMain *m_main;
    db::FbDatabase *m_db;
    QString m_tmpDir;
    QString m_rne;
    std::unique_ptr<xml::XmlDocument> m_refDoc, m_elevesDoc;
    verlis::TlmReference m_ref;
    verlis::TlmEleves m_eleves;
    QFile m_log;
    bool m_logged = false;
    QStringList m_entries;
    // Statements reading the work tables, freed before the tables are dropped.
    QHash<QString, std::shared_ptr<db::FbStatement>> m_statements;
    bool m_persReady = false; // PERS created or emptied by this run
    // What the pupils phase read once: establishments found, training modules by code.
    QSet<QString> m_knownEto;
    QHash<QString, MefLabels> m_mefs;
    std::unique_ptr<db::FbStatement> m_insResp, m_updResp, m_insPers;
    // RESP and PERS as this run wrote them, read back once (PERS) or kept
    // beside every write (RESP): the guardians phases look them up here
    // rather than by a statement per guardian. Keyed by the export's
    // numbers; the first row of a number, as a lookup of the table finds it.
    QHash<int, RespLink> m_resp;
    QHash<int, QVariantMap> m_persons;
};

} // namespace tlm::imports
