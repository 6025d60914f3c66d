#pragma once
// Test fixture: a private folder per test holding an ORV_ROOT and, on its
// drive C:, the installed main program's folders (C:\Telmora, its Data and
// Tmp folders) with a fresh main database Data\telmora.gdb (a copy of the
// built empty image), attached as TELMORA, with helpers that add
// establishments, people, health staff, logins, visits with their child rows
// and activities. Each helper commits, so that the code under test sees the
// rows from its own attachment. installMachine() points the emulated machine
// at this ORV_ROOT and writes the main program's registry values;
// secureDatabase() puts the database into the secured container.

#include "platform/db/FbDatabase.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace tlm::test {

class TestDatabase
{
public:
    // Makes the folders and the database; attach=false leaves it unattached.
    explicit TestDatabase(bool attach = true);
    ~TestDatabase();

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    QString rootDir() const;      // the test's own temporary folder
    QString orvRoot() const;      // <root>/orv (the emulated machine)
    QString appDir() const;       // <root>/orv/C/Telmora          = "C:\Telmora"
    QString dataDir() const;      // <root>/orv/C/Telmora/Data     = "C:\Telmora\Data"
    QString tmpDir() const;       // <root>/orv/C/Telmora/Tmp      = "C:\Telmora\Tmp"
    QString databasePath() const; // dataDir()/telmora.gdb (the suite's file name; "Telmora.gdb"
                                  // of the program finds it through the case-insensitive paths)
    // The same folders as the registry names them.
    static QString windowsAppDir() { return QStringLiteral("C:\\Telmora"); }
    static QString windowsDataDir() { return QStringLiteral("C:\\Telmora\\Data"); }
    static QString windowsTmpDir() { return QStringLiteral("C:\\Telmora\\Tmp"); }

    // Points the emulated machine of this process at orvRoot() and writes
    // HKEY_LOCAL_MACHINE "Software\ORVANDIE\TELMORA": RepAppli, RepData,
    // RepTmp (the folders above) and JourChangAnn. Needs the machine layer.
    bool installMachine(const QString &yearChangeDay = QStringLiteral("01/09"));
    // Detaches and secures the database into dataDir()/telmora.zip as the
    // programs find it when none runs. Needs the core's TSecure.
    bool secureDatabase();
    // The fixture's attachment (TELMORA); its default transaction holds the
    // work of the caller until commit().
    tlm::db::FbDatabase &db() { return m_db; }
    // Commits the default transaction of db() when it is active.
    void commit();
    // Opens db() again after detach() or secureDatabase(); detach() closes it.
    void attach();
    void detach();

    // The built empty database image and its gbak backup.
    static QString imagePath();
    static QString backupPath();
    // Points this process at a private Firebird root through
    // tlm::db::FbRuntime::configure (once per process, before the first
    // attachment); a test that configured FbRuntime itself keeps its root.
    static void configureFirebird();
    // The Firebird root in use (for gbak/gfix children and the code under test).
    static QString firebirdRoot();

    // ---- shared tables
    int addEtab(const QString &rne, const QString &name, const QString &sigle = QString());
    void addDivision(const QString &rne, const QString &code, const QString &label = QString());
    int addHealthStaff(const QString &nom, const QString &prenom, int proid = 5);
    void addLogin(const QString &login, const QString &password, int mifid);

    // ---- people
    struct Pupil
    {
        QString nom = QStringLiteral("DURAND");
        QString prenom = QStringLiteral("Léa");
        QDate naissance = QDate(2012, 3, 14);
        QString sexe = QStringLiteral("F");
        QString rne;
        QString division = QStringLiteral("6A");
        QString present = QStringLiteral("O");
        QString noet; // ELENOET ("00123"), empty for hand entries
        QString regime = QStringLiteral("2");
        int ereno = 0; // 0: none
    };
    int addPupil(const Pupil &p);

    struct Staff
    {
        QString nom = QStringLiteral("MARTIN");
        QString prenom = QStringLiteral("PAUL");
        QString rne;
        QString present = QStringLiteral("O");
        QString sexe = QStringLiteral("1");
    };
    int addStaff(const Staff &s);

    // ---- visits
    struct Accident
    {
        QDate date; // the visit's date when null
        QString heure = QStringLiteral("10:00");
        QString nature = QStringLiteral("01"); // ACCNAT, empty for none
        int type = 1;                          // accident type (F_PASMOT row)
        int lieu = 1, siege = 35, lesion = 1;
    };
    struct Dispense
    {
        int type = 3;
        QDate debut, fin;
        QString auteur = QStringLiteral("02");
        QString obs;
    };
    struct Visit
    {
        int persnum = 0;
        QString perscat = QStringLiteral("E");
        QString rne;
        QDate date = QDate::currentDate();
        QString arrivee = QStringLiteral("10:00");
        QString depart = QStringLiteral("10:15");
        QString nature = QStringLiteral("P");
        int destid = 1;
        int nurse = 0;    // IMIFIF
        QString division; // PDIVCOD
        QString regime;   // PELEREG
        QString symptomes, soins;
        QList<int> motifs; // needs, follow-ups, certificate (33)
        QList<int> liaisons;
        QStringList aRevoir; // F_PASAR codes
        QList<int> avis;     // F_PASAVI notices
        std::optional<Accident> accident;
        QList<Dispense> dispenses;
        QString poids, taille;  // F_IMC when a weight is given
        bool depistage = false; // an F_DEPINF row (hearing and sight done)
    };
    int addVisit(const Visit &v);

    // ---- history (visits of previous school years, numbered from INC_PASSHIST_ID)
    struct HistoryVisit
    {
        int persnum = 0;
        QString perscat = QStringLiteral("E");
        QString rne;
        QString annee = QStringLiteral("2023");
        QDate date = QDate(2024, 3, 3);
        QString arrivee = QStringLiteral("10:00");
        QString depart = QStringLiteral("10:15");
        QString nature = QStringLiteral("P");
        QString urgence = QStringLiteral("N");
        QString symptomes, soins, observations, notes;
        QList<std::pair<QString, int>> motifs; // (MOTTY, MOTID)
        QList<int> liaisons;
        QList<int> avis;
        struct Dispense
        {
            int type = 3;
            QDate debut, fin;
            QString auteur = QStringLiteral("02");
        };
        QList<Dispense> dispenses;
        bool poidsRow = false; // an H_IMC row with these values
        QString poids, taille;
        bool depistage = false; // an H_DEPINF row: hearing and sight done, DEPOBS as given
        QString depistageObs;
    };
    int addHistoryVisit(const HistoryVisit &v);

    // ---- medical records
    void addInfirmarySheet(int eleid, bool pu, bool pai, bool pps);
    void addPathologySheet(int eleid, const QString &allergies, const QString &medicaments);
    void addVaccination(int eleid, int vaccid, const QDate &date, const QString &nature);

    // ---- activities
    int addActivity(int type, int mifid, const QDate &date, const QString &theme, int projid = 0, int eleves = 0);
    int addProject(const QString &label);

    // Next value of an INC_* procedure ("INC_PERSON_ID", ...).
    int nextId(const QString &procedure);
    void setSchoolYear(const QString &year);

private:
    QTemporaryDir m_dir;
    QString m_error;
    tlm::db::FbDatabase m_db;
};

} // namespace tlm::test
