/*
 * Builds a throwaway copy of the main database for each test and fills it with the rows a test
 * needs. The constructor creates a temporary folder laid out like the emulated machine's C: drive.
 * It configures the process-wide Firebird root once, copies the built image into the Data folder
 * and attaches unless told not to. Each add helper that returns an id draws it from an INC_*
 * procedure through nextId(). Every add helper inserts through the fixture's own attachment and
 * commits, so other attachments see the rows. installMachine() and secureDatabase() depend on
 * optional layers and return false when those are not compiled in.
 */
#include "support/TestDatabase.h"

#include "core/PasswordCodec.h"
#include "platform/db/FbRuntime.h"
#ifdef TELMORA_HAVE_TLM_MACHINE
#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"
#endif
#ifdef TELMORA_HAVE_TLM_CORE
#include "core/Secure.h"
#endif

#include <QDir>
#include <QFile>
#include <QVariant>
#include <memory>

using tlm::db::FbError;

namespace tlm::test {

namespace {

// Turns an empty string into a null QVariant, so the column gets SQL NULL instead of ''. For
// example, addEtab with no sigle stores NULL in UAASIG.
QVariant text(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}
// Turns an invalid date, such as a default-constructed QDate left in a struct, into NULL.
QVariant date(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

} // namespace

QString TestDatabase::imagePath()
{
    // TELMORA_IMAGE_DIR is a string macro, joined to the file name by literal concatenation at
    // compile time.
    return QStringLiteral(TELMORA_IMAGE_DIR "/telmora.gdb");
}

QString TestDatabase::backupPath()
{
    return QStringLiteral(TELMORA_IMAGE_DIR "/telmora.gbk");
}

namespace {
// Holds the temporary folder that contains the process's Firebird root. As a function-local static
// it lives until static destruction, so the root outlives every fixture.
std::unique_ptr<QTemporaryDir> &processRootDir()
{
    static std::unique_ptr<QTemporaryDir> root;
    return root;
}
} // namespace

void TestDatabase::configureFirebird()
{
    // One private root per test process, inside a temporary folder of its own,
    // shared with the code under test through the Firebird layer's runtime.
    if (tlm::db::FbRuntime::isConfigured())
        return; // set up by the test itself (or an earlier fixture)
    auto &root = processRootDir();
    // This is reached at most once per process, because FbRuntime reports itself configured
    // afterwards.
    root = std::make_unique<QTemporaryDir>();
    tlm::db::FbRuntime::configure(root->filePath(QStringLiteral("firebird")));
}

QString TestDatabase::firebirdRoot()
{
    return tlm::db::FbRuntime::rootDir();
}

// Each failure stores a text in m_error and returns early, so callers must check isValid(). After
// a failed copy, m_db has no database name set.
TestDatabase::TestDatabase(bool attach)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("temporary folder not created");
        return;
    }
    // Must come before any attachment is opened, since the runtime root has to be set before the
    // first attachment.
    configureFirebird();
    QDir root(m_dir.path());
    // mkpath also creates the intermediate orv, C and Telmora folders, which appDir() relies on.
    root.mkpath(QStringLiteral("orv/C/Telmora/Data"));
    root.mkpath(QStringLiteral("orv/C/Telmora/Tmp"));
    // The destination lies in a fresh temporary folder, so no existing file makes the copy fail.
    if (!QFile::copy(imagePath(), databasePath())) {
        m_error = QStringLiteral("cannot copy the database image ") + imagePath();
        return;
    }
    // Gives owner and group read and write on the copy, so the attachment can write to it.
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    m_db.setDatabaseName(databasePath());
    m_db.setUserName(QStringLiteral("TELMORA"));
    m_db.setPassword(QStringLiteral("telmora"));
    if (attach) {
        try {
            // A failed open is recorded in m_error rather than thrown. attach(), by contrast, lets
            // FbError reach the caller.
            m_db.open();
        } catch (const FbError &e) {
            m_error = e.text();
        }
    }
}

TestDatabase::~TestDatabase()
{
    // Closes the attachment before any member is destroyed. m_dir is declared first, so it is
    // destroyed last and removes the folder only after the file is closed.
    m_db.close();
}

void TestDatabase::attach()
{
    m_db.open();
}

void TestDatabase::detach()
{
    m_db.close();
}

void TestDatabase::commit()
{
    // Calling this after detach() or with no open transaction does nothing, which is why every
    // helper can call it unconditionally.
    if (m_db.isConnected() && m_db.defaultTransaction()->inTransaction())
        m_db.defaultTransaction()->commit();
}

QString TestDatabase::rootDir() const
{
    return m_dir.path();
}
QString TestDatabase::orvRoot() const
{
    return m_dir.filePath(QStringLiteral("orv"));
}
QString TestDatabase::appDir() const
{
    return m_dir.filePath(QStringLiteral("orv/C/Telmora"));
}
QString TestDatabase::dataDir() const
{
    return m_dir.filePath(QStringLiteral("orv/C/Telmora/Data"));
}
QString TestDatabase::tmpDir() const
{
    return m_dir.filePath(QStringLiteral("orv/C/Telmora/Tmp"));
}
QString TestDatabase::databasePath() const
{
    return m_dir.filePath(QStringLiteral("orv/C/Telmora/Data/telmora.gdb"));
}

// Returns false when the registry key cannot be opened or when the machine layer is not built.
bool TestDatabase::installMachine(const QString &yearChangeDay)
{
#ifdef TELMORA_HAVE_TLM_MACHINE
    tlm::machine::Machine::setRoot(orvRoot());
    tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
    if (!reg.openKey(QStringLiteral("Software\\ORVANDIE\\TELMORA"), true))
        return false;
    reg.writeString(QStringLiteral("RepAppli"), windowsAppDir());
    reg.writeString(QStringLiteral("RepData"), windowsDataDir());
    reg.writeString(QStringLiteral("RepTmp"), windowsTmpDir());
    reg.writeString(QStringLiteral("JourChangAnn"), yearChangeDay);
    reg.closeKey();
    return true;
#else
    Q_UNUSED(yearChangeDay);
    return false;
#endif
}

bool TestDatabase::secureDatabase()
{
#ifdef TELMORA_HAVE_TLM_CORE
    // The attachment is closed first so the database file is not held open while TSecure works on
    // dataDir(). The result of Fermer() is returned as is.
    m_db.close();
    tlm::core::TSecure secure;
    secure.setBaseDirectory(dataDir());
    return secure.Fermer();
#else
    return false;
#endif
}

// The procedure name is pasted into the SQL text, so only the listed names are accepted. An
// unknown name throws FbError before any statement runs. Each call advances that procedure's
// counter.
int TestDatabase::nextId(const QString &procedure)
{
    static const QStringList known = {QStringLiteral("INC_GENERAL_ID"),  QStringLiteral("INC_PASSAGE_ID"),
                                      QStringLiteral("INC_PERSON_ID"),   QStringLiteral("INC_PROJET_ID"),
                                      QStringLiteral("INC_ACTIVITE_ID"), QStringLiteral("INC_PASSHIST_ID")};
    if (!known.contains(procedure))
        throw FbError(QStringLiteral("unknown procedure ") + procedure);
    return m_db.selectValue(QStringLiteral("select NEW_ID from ") + procedure).toInt();
}

void TestDatabase::setSchoolYear(const QString &year)
{
    // The update has no where clause, so every F_VERSION row gets the year.
    m_db.execute(QStringLiteral("update F_VERSION set ANNEE=?"), {year});
    commit();
}

int TestDatabase::addEtab(const QString &rne, const QString &name, const QString &sigle)
{
    const int id = nextId(QStringLiteral("INC_GENERAL_ID"));
    // The address, postcode and town are the same fixed values for every establishment.
    m_db.execute(QStringLiteral("insert into F_UAA (UAAID,UAARNE,UAADNP,UAASIG,UAAADR,UAACPL,UAALDS) "
                                "values (?,?,?,?,?,?,?)"),
                 {id, rne, name, text(sigle), QStringLiteral("1 rue de l'Ecole"), QStringLiteral("69000"),
                  QStringLiteral("LYON")});
    commit();
    return id;
}

void TestDatabase::addDivision(const QString &rne, const QString &code, const QString &label)
{
    m_db.execute(QStringLiteral("insert into F_DIV (UAARNE,DIVCOD,DIVLIB) values (?,?,?)"),
                 {rne, code, text(label.isEmpty() ? code : label)});
    commit();
}

int TestDatabase::addHealthStaff(const QString &nom, const QString &prenom, int proid)
{
    const int id = nextId(QStringLiteral("INC_PERSON_ID"));
    m_db.execute(QStringLiteral("insert into F_MIF (MIFID,MIFNOM,MIFPRE,PROID) values (?,?,?,?)"),
                 {id, nom, prenom, proid});
    commit();
    return id;
}

// A mifid of 0 or less stores NULL in MIFID, giving a login not linked to any health staff.
void TestDatabase::addLogin(const QString &login, const QString &password, int mifid)
{
    // The stored form comes from the program's one password codec; fewer
    // rounds than a real login keeps the fixtures fast (verify() reads the
    // count from the stored value).
    m_db.execute(QStringLiteral("insert into F_INFIRM (MIFID,PASSLOG,PASSMOT) values (?,?,?)"),
                 {mifid > 0 ? QVariant(mifid) : QVariant(), login, PasswordCodec::hash(password, 1000)});
    commit();
}

int TestDatabase::addPupil(const Pupil &p)
{
    const int id = nextId(QStringLiteral("INC_PERSON_ID"));
    // Empty noet, regime or division become NULL, and an ereno of 0 or less stores NULL in ERENO.
    m_db.execute(QStringLiteral("insert into F_ELE (ELEID,ELENOET,ELENOM,ELEPRE,ELEDATNAIS,ELESEXE,ELEREG,"
                                "DIVCOD,ERENO,UAARNE,PRESENT) values (?,?,?,?,?,?,?,?,?,?,?)"),
                 {id, text(p.noet), p.nom, p.prenom, date(p.naissance), p.sexe, text(p.regime), text(p.division),
                  p.ereno > 0 ? QVariant(p.ereno) : QVariant(), p.rne, p.present});
    commit();
    return id;
}

int TestDatabase::addStaff(const Staff &s)
{
    const int id = nextId(QStringLiteral("INC_PERSON_ID"));
    m_db.execute(QStringLiteral("insert into F_IND (INDID,AINOMU,AIPREN,AISEXE,UAARNE,PRESENT) "
                                "values (?,?,?,?,?,?)"),
                 {id, s.nom, s.prenom, s.sexe, s.rne, s.present});
    commit();
    return id;
}

int TestDatabase::addVisit(const Visit &v)
{
    const int pnum = nextId(QStringLiteral("INC_PASSAGE_ID"));
    // For nature "H", PHD and DESTID are written as NULL whatever depart and destid hold. PAU is
    // always "N".
    const bool horsPresence = v.nature == QLatin1String("H");
    m_db.execute(QStringLiteral("insert into F_PASSAG (PNUM,PDA,PHA,PHD,PELEREG,PDIVCOD,PNAT,PAU,PSY,PSD,"
                                "DESTID,IMIFIF,PERSNUM,PERSCAT,UAARNE) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {pnum, date(v.date), v.arrivee, horsPresence ? QVariant() : text(v.depart), text(v.regime),
                  text(v.division), v.nature, QStringLiteral("N"), text(v.symptomes), text(v.soins),
                  horsPresence ? QVariant() : QVariant(v.destid), v.nurse > 0 ? QVariant(v.nurse) : QVariant(),
                  v.persnum, v.perscat, v.rne});
    // Every motif, liaison, follow-up and notice becomes one child row keyed by pnum. Each motif
    // row has MOTTY '*'.
    for (int m : v.motifs)
        m_db.execute(QStringLiteral("insert into F_PASMOT (PNUM,MOTID,MOTTY) values (?,?,'*')"), {pnum, m});
    for (int l : v.liaisons)
        m_db.execute(QStringLiteral("insert into F_LIAIEL (PNUM,LIAIID) values (?,?)"), {pnum, l});
    for (const QString &ar : v.aRevoir)
        m_db.execute(QStringLiteral("insert into F_PASAR (PNUM,ARID) values (?,?)"), {pnum, ar});
    for (int a : v.avis)
        m_db.execute(QStringLiteral("insert into F_PASAVI (PNUM,AVISID,RETOUR) values (?,?,'N')"), {pnum, a});
    // An accident writes its type as one more F_PASMOT row, then the F_ACC row. Its date falls
    // back to the visit's date, and PERSNUM and PERSCAT come from the visit.
    if (v.accident) {
        const Accident &a = *v.accident;
        m_db.execute(QStringLiteral("insert into F_PASMOT (PNUM,MOTID,MOTTY) values (?,?,'*')"), {pnum, a.type});
        m_db.execute(QStringLiteral("insert into F_ACC (PNUM,ACCDATE,ACCHEURE,ACCNAT,LIEUID,SIEGLI,LESID,"
                                    "PERSNUM,PERSCAT) values (?,?,?,?,?,?,?,?,?)"),
                     {pnum, date(a.date.isValid() ? a.date : v.date), a.heure, text(a.nature), a.lieu, a.siege,
                      a.lesion, v.persnum, v.perscat});
    }
    // Each dispense takes the visit's nurse as MIFID (NULL when 0 or less). Its start and end
    // dates fall back to the visit's date when null.
    for (const Dispense &d : v.dispenses)
        m_db.execute(QStringLiteral("insert into F_DISPEL (DISPI,PNUM,MIFID,DISPDD,DISPDF,DISPMF,DISPOBS) "
                                    "values (?,?,?,?,?,?,?)"),
                     {d.type, pnum, v.nurse > 0 ? QVariant(v.nurse) : QVariant(),
                      date(d.debut.isValid() ? d.debut : v.date), date(d.fin.isValid() ? d.fin : v.date), d.auteur,
                      text(d.obs)});
    // The F_IMC row exists only when a weight is given; the height alone never creates one and may
    // be NULL.
    if (!v.poids.isEmpty())
        m_db.execute(QStringLiteral("insert into F_IMC (PNUM,ELEID,IMCPOIDS,IMCTAILLE) values (?,?,?,?)"),
                     {pnum, v.persnum, v.poids, text(v.taille)});
    // The screening row always carries the same fixed results.
    if (v.depistage)
        m_db.execute(QStringLiteral("insert into F_DEPINF (PNUM,DEPOUIE,DEPVUE,DEPSM,DEPI,DEPCS,DEPVM,DEPTYP) "
                                    "values (?,'E','E','N','O','N','N','02')"),
                     {pnum});
    // A single commit after all child rows makes the visit and its children visible together.
    commit();
    return pnum;
}

int TestDatabase::addHistoryVisit(const HistoryVisit &v)
{
    const int pnum = nextId(QStringLiteral("INC_PASSHIST_ID"));
    m_db.execute(QStringLiteral("insert into H_PASSAG (PNUM,PERSNUM,PERSCAT,PDA,PHA,PHD,PNAT,PAU,PSY,PSD,PNP,POBS,"
                                "UAARNE,ANNEE) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {pnum, v.persnum, v.perscat, date(v.date), v.arrivee, text(v.depart), v.nature, v.urgence,
                  text(v.symptomes), text(v.soins), text(v.notes), text(v.observations), v.rne, v.annee});
    // These H_ inserts give no column list, so the values must follow the tables' own column
    // order.
    for (const auto &[motty, motid] : v.motifs)
        m_db.execute(QStringLiteral("insert into H_PASMOT values (?,?,?)"), {pnum, motty, motid});
    for (int l : v.liaisons)
        m_db.execute(QStringLiteral("insert into H_LIAIEL values (?,?)"), {pnum, l});
    for (int a : v.avis)
        m_db.execute(QStringLiteral("insert into H_PASAVI (PNUM,AVISID,RETOUR) values (?,?,'N')"), {pnum, a});
    // Either missing date falls back to the visit's date; the values go in the order fin, then
    // debut.
    for (const auto &d : v.dispenses)
        m_db.execute(QStringLiteral("insert into H_DISPEL values (?,?,?,?,?)"),
                     {pnum, d.type, date(d.fin.isValid() ? d.fin : v.date), date(d.debut.isValid() ? d.debut : v.date),
                      d.auteur});
    // Here poidsRow alone decides whether the row is written, so empty weight and height give an
    // H_IMC row of NULLs.
    if (v.poidsRow)
        m_db.execute(QStringLiteral("insert into H_IMC values (?,?,?,?)"),
                     {pnum, v.persnum, text(v.poids), text(v.taille)});
    if (v.depistage)
        m_db.execute(QStringLiteral("insert into H_DEPINF (PNUM,DEPOUIE,DEPVUE,DEPSM,DEPI,DEPOBS) "
                                    "values (?,'E','E','O','N',?)"),
                     {pnum, text(v.depistageObs)});
    commit();
    return pnum;
}

void TestDatabase::addInfirmarySheet(int eleid, bool pu, bool pai, bool pps)
{
    // Maps each flag to "O" or "N". pu, pai and pps fill ELFIPU, ELFIPAI and ELFIHAND, and every
    // other flag is "N".
    auto on = [](bool b) { return b ? QStringLiteral("O") : QStringLiteral("N"); };
    m_db.execute(QStringLiteral("insert into F_ELFI (ELEID,ELFIFM,ELFIPU,ELFIPAI,ELFIACCO,ELFIHAND,"
                                "ELFICMU,ELFIAS,ELFIAIU) values (?,'N',?,?,'N',?,'N','N','N')"),
                 {eleid, on(pu), on(pai), on(pps)});
    commit();
}

void TestDatabase::addPathologySheet(int eleid, const QString &allergies, const QString &medicaments)
{
    // PATHDMAJ is set to the date the test runs.
    m_db.execute(QStringLiteral("insert into F_PATH (ELEID,PATHDMAJ,PATHALLE,PATHMEDI,PATHASTH) "
                                "values (?,?,?,?,'N')"),
                 {eleid, QDate::currentDate(), text(allergies), text(medicaments)});
    commit();
}

void TestDatabase::addVaccination(int eleid, int vaccid, const QDate &when, const QString &nature)
{
    m_db.execute(QStringLiteral("insert into F_VACCEL (ELEID,VACCID,VACCDAT,VACCNAT,VACCEE) "
                                "values (?,?,?,?,'N')"),
                 {eleid, vaccid, date(when), nature});
    commit();
}

int TestDatabase::addProject(const QString &label)
{
    const int id = nextId(QStringLiteral("INC_PROJET_ID"));
    m_db.execute(QStringLiteral("insert into F_PROJ (PROJID,PROJLIB) values (?,?)"), {id, label});
    commit();
    return id;
}

int TestDatabase::addActivity(int type, int mifid, const QDate &when, const QString &theme, int projid, int eleves)
{
    const int id = nextId(QStringLiteral("INC_ACTIVITE_ID"));
    m_db.execute(QStringLiteral("insert into F_ACT (ACTNO,TYPACTID,MIFID,PROJID,ACTRDAT,ACTTHE,ACTEDUNB) "
                                "values (?,?,?,?,?,?,?)"),
                 {id, type, mifid, projid > 0 ? QVariant(projid) : QVariant(), date(when), text(theme),
                  eleves > 0 ? QVariant(eleves) : QVariant()});
    commit();
    return id;
}

} // namespace tlm::test
