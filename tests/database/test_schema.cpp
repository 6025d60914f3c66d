// The fresh main database against what the program expects of it: tables and
// columns, keys and indexes, generators and procedures, the nomenclature rows
// the program relies on, the admin login and the installation image.
#include "core/PasswordCodec.h"
#include "support/TestDatabase.h"
#include "platform/db/FbDatabase.h"
#include "platform/db/FbRuntime.h"
#include "platform/db/FbStatement.h"

#include <QMap>
#include <QProcess>
#include <QSet>
#include <QtTest>

using tlm::db::FbDatabase;
using tlm::db::FbError;
using tlm::test::TestDatabase;

namespace {

// Columns as the program uses them. Types: INTEGER, DATE, CHAR(n), VARCHAR(n),
// TEXT(n) (CHAR or VARCHAR of that width), TEXT (any text). A trailing "!"
// marks a key column that may not be null. History tables list their columns
// in order: inserts without a column list rely on it.
struct TableSpec
{
    // Table name as the system tables give it once trailing spaces are trimmed.
    const char *table;
    // Entries of the form "NAME TYPE" separated by ", "; the parser splits on exactly that
    // separator, so a type spelling that contains ", " would be cut in two.
    const char *columns;
};

// Every table listed here must exist with exactly these columns, no others may exist, and tables
// whose name starts with H_ must also keep this column order.
const TableSpec kTables[] = {
    {"F_VERSION", "NUMVERS TEXT, ANNEE CHAR(4)"},
    {"F_UAA", "UAAID INTEGER!, UAARNE CHAR(8)!, UAADNP TEXT(30), UAADNC TEXT(30), UAASIG TEXT(6), "
              "UAAADR TEXT(30), UAACPL TEXT(5), UAALDS TEXT(20), UAASECT TEXT(2), UAASIREN TEXT(9), "
              "UAATEL TEXT(13), UAANACA TEXT(2), UAANRES TEXT(20), UAACRES TEXT(12)"},
    {"F_INFIRM", "MIFID INTEGER, PASSLOG TEXT!, PASSMOT TEXT"},
    {"F_MIF", "MIFID INTEGER!, MIFNOM CHAR(30), MIFPRE CHAR(30), PROID INTEGER, MIFADR CHAR(45), "
              "MIFVILLE CHAR(30), MIFCP CHAR(5), MIFTEL CHAR(10)"},
    {"F_PRO", "PROID INTEGER!, PROLI TEXT(30)"},
    {"F_DIV", "UAARNE CHAR(8)!, DIVCOD CHAR(5)!, DIVLIB TEXT(20)"},
    {"F_MEF", "UAARNE CHAR(8), MEFCOD TEXT(11), MEFLCF CHAR(6), MEFLCM CHAR(5), MEFLLF TEXT(40)"},
    {"F_TABN", "TABNAT CHAR(2)!, TABCOD CHAR(2)!, TABLIC TEXT(6), TABLIL TEXT(35)"},
    {"F_TABNI", "TABNAT CHAR(2)!, TABCOD CHAR(2)!, TABLIC TEXT, TABLIL CHAR(35), FSELEC TEXT"},
    {"F_LIEU", "LIEUID INTEGER!, LIEULIB TEXT"},
    {"F_ELE", "ELEID INTEGER!, ELENOET CHAR(5), ELENOM CHAR(25), ELEPRE CHAR(25), ELEDATNAIS DATE, "
              "ELESEXE CHAR(1), ELEDEPNAIS CHAR(3), ELECNAIS CHAR(3), ELELNAIS CHAR(27), ELETRSC CHAR(1), "
              "ELEREG CHAR(1), ELEDEE DATE, ELEDSE DATE, MEFLCF CHAR(6), MEFLCM CHAR(5), DIVCOD CHAR(5), "
              "ETOCOD_EP CHAR(8), ETOCOD_AD CHAR(8), ERENO INTEGER, ELELI CHAR(1), ELEALI CHAR(1), "
              "DIVERS CHAR(100), UAARNE CHAR(8), PRESENT CHAR(1)"},
    {"F_ERE", "ERENO INTEGER!, UAARNE CHAR(8)!, ERENOM TEXT(25), EREPRE TEXT(25), EREADR TEXT(25), "
              "EREADRS TEXT(25), ERECLD TEXT(5), EREDCOM TEXT(3), ERELCOM TEXT(27), ERECCOM TEXT(3), "
              "EREPAY TEXT(20), EREANOM TEXT(25), EREAPRE TEXT(25), EREAADR TEXT(25), EREACLD TEXT(5), "
              "EREALCOM TEXT(27), EREAPAY TEXT(20), "
              "ERENP1 TEXT(20), EREPP1 TEXT(13), EREEP1 TEXT(13), ERETP1 TEXT, ERELP1 TEXT(1), EREMEL1 CHAR(60), "
              "ERENP2 TEXT(20), EREPP2 TEXT(13), EREEP2 TEXT(13), ERETP2 TEXT, ERELP2 TEXT(1), EREMEL2 CHAR(60), "
              "ERENP3 TEXT(20), EREPP3 TEXT(13), EREEP3 TEXT(13), ERETP3 TEXT, ERELP3 TEXT(1), EREMEL3 CHAR(60)"},
    {"F_EAP", "ELENOET INTEGER!, UAARNE CHAR(8)!, EAPADRE TEXT(32), EAPCCOM TEXT(3), EAPCLD TEXT(5), "
              "EAPDCOM TEXT(3), EAPLCOM TEXT(27), EAPTEL TEXT(13)"},
    {"F_ETO", "UAARNE CHAR(8)!, ETOCOD TEXT(8)!, ETOSIG TEXT(6), ETONOM TEXT(30), ETOLDS TEXT, "
              "ETOADR TEXT(25), ETOCPL TEXT(5), ETOBDS TEXT(24), ETOSECT TEXT(2)"},
    {"F_IND", "INDID INTEGER!, NUMIND TEXT(10), AINCMS TEXT(1), AINOMU TEXT(20), AIPREN TEXT(15), "
              "AINOMN TEXT(20), AINADD DATE, AICIVI TEXT(2), AISEXE TEXT(1), AIADES TEXT(29), AIADNO TEXT(4), "
              "AIADBI TEXT(1), AIADNV TEXT(4), AIADDV TEXT(18), AIADCP TEXT(5), AIADBD TEXT(23), "
              "AIADCO TEXT(29), AIECIV TEXT(1), AIETEX TEXT(1), AICATE TEXT(1), FSELEC TEXT(1), "
              "AITELE TEXT(11), UAARNE TEXT(8), PRESENT TEXT(1)"},
    {"F_PASSAG", "PNUM INTEGER!, PDA DATE, PHA CHAR(5), PHD CHAR(5), PELEREG CHAR(1), PDIVCOD CHAR(5), "
                 "PNAT CHAR(1), PAU CHAR(1), PSY CHAR(60), PSD CHAR(60), POBS CHAR(60), PVMT CHAR(2), "
                 "PMOTE CHAR(100), PNP VARCHAR(1000), DESTID INTEGER, IMIFIF INTEGER, IMIFME INTEGER, "
                 "PERSNUM INTEGER, PERSCAT CHAR(1), MEFLCF CHAR(6), MEFLCM CHAR(5), UAARNE CHAR(8), PORDRE INTEGER"},
    {"F_PASMOT", "PNUM INTEGER!, MOTID INTEGER!, MOTTY CHAR(1)!"},
    {"F_PASAR", "PNUM INTEGER!, ARID CHAR(2)!"},
    {"F_LIAIEL", "PNUM INTEGER!, LIAIID INTEGER!"},
    {"F_ACC", "PNUM INTEGER!, ACCDATE DATE, ACCHEURE CHAR(5), ACCNAT CHAR(2), ACCNTI TEXT(30), ACCPTI TEXT(30), "
              "ACCOBS VARCHAR(1000), ACCDCI DATE, ACCDCF DATE, ACCDPFS DATE, ACCDFS DATE, ACCCDIDP INTEGER, "
              "ACCCDIDS INTEGER, LIEUID INTEGER, LESID INTEGER, SIEGLI INTEGER, SIEGLIS TEXT(2), "
              "PERSNUM INTEGER, PERSCAT CHAR(1)"},
    {"F_DISPEL", "DISPI INTEGER!, PNUM INTEGER!, MIFID INTEGER, DISPDD DATE, DISPDF DATE, DISPMF CHAR(2), "
                 "DISPOBS VARCHAR(100)"},
    {"F_DEPINF", "PNUM INTEGER!, DEPOUIE CHAR(1), DEPVUE CHAR(1), DEPPOIDS CHAR(1), DEPT CHAR(1), "
                 "DEPSQUEL CHAR(1), DEPDENT CHAR(1), DEPVACC CHAR(1), DEPEC CHAR(1), DEPCOMP CHAR(1), "
                 "DEPHYG CHAR(1), DEPNC CHAR(1), DEPSM CHAR(1), DEPI CHAR(1), DEPCS CHAR(1), DEPVM CHAR(1), "
                 "DEPTYP CHAR(2), DEPAV CHAR(2), DEPOBS VARCHAR(1000)"},
    {"F_IMC", "PNUM INTEGER!, ELEID INTEGER!, IMCPOIDS CHAR(5), IMCTAILLE CHAR(4)"},
    {"F_PASAVI", "PNUM INTEGER!, AVISID INTEGER!, RETOUR CHAR(1), QUAINF CHAR(30), RAPPEL DATE"},
    {"F_MOTIF", "MOTID INTEGER!, MOTLIB CHAR(60), FSELEC TEXT"},
    {"F_DEST", "DESTID INTEGER!, DESTL TEXT(60), FSELEC TEXT"},
    {"F_LIAI", "LIAIID INTEGER!, LIAILIB CHAR(55), FSELEC TEXT"},
    {"F_IDISP", "DISPI INTEGER!, DISPL TEXT(30), FSELEC TEXT"},
    {"F_AVIS", "AVISID INTEGER!, AVISLIB TEXT(40), FSELEC TEXT"},
    {"F_ACCCD", "ACCCDIDP INTEGER!, ACCCDIDS INTEGER, ACCCDLIB CHAR(150)"},
    {"F_SIEGEL", "SIEGLI INTEGER!, SIEGLL TEXT(40)"},
    {"F_NATL", "LESID INTEGER!, LESNAT TEXT(55)"},
    {"F_ELFI", "ELEID INTEGER!, ELFIFM TEXT(1), ELFIPU TEXT(1), ELFIPAI TEXT(1), ELFIACCO TEXT(1), "
               "ELFIHAND TEXT(1), ELFICMU TEXT(1), ELFICMUN TEXT(20), ELFICMUM TEXT(20), ELFICMUD DATE, "
               "ELFICMUF DATE, ELFIAS TEXT(1), ELFIDAS DATE, QUALID TEXT(2), MIFID INTEGER, ELFIOBS TEXT(1200), "
               "ELFIAIU TEXT(1), ELFIDAIU DATE"},
    {"F_PATH", "ELEID INTEGER!, PATHASTH TEXT(1), PATHBRON TEXT(1), PATHMACA TEXT(1), PATHCD TEXT(1), "
               "PATHCOQU TEXT(1), PATHDENG TEXT(1), PATHDIAB TEXT(1), PATHOREI TEXT(1), PATHMYO TEXT(1), "
               "PATHMC TEXT(1), PATHHA TEXT(1), PATHH TEXT(1), PATHHEMO TEXT(1), PATHCREP TEXT(1), "
               "PATHEXE TEXT(1), PATHPA TEXT(1), PATHPV TEXT(1), PATHPOLI TEXT(1), PATHRUBE TEXT(1), "
               "PATHSCAR TEXT(1), PATHVARI TEXT(1), PATHAUTRE TEXT(1), PATHMUC TEXT(1), PATHZONA CHAR(1), "
               "PATHDIPH TEXT(1), PATHLEPT TEXT(1), PATHCIGU TEXT(1), PATHRAA TEXT(1), PATHPIT TEXT(1), "
               "PATHDMAJ DATE, PATHMEDI CHAR(100), PATHAMAL CHAR(100), PATHALLE CHAR(100), PATHIC CHAR(100), "
               "PATHOBSE VARCHAR(1000)"},
    {"F_VACCEL", "ELEID INTEGER!, VACCID INTEGER!, VACCDAT DATE, VACCNAT CHAR(2)!, VACCEE TEXT(1)"},
    {"F_VACC", "VACCID INTEGER!, VACCLIB TEXT(50), FSELEC TEXT"},
    {"F_ACT", "ACTNO INTEGER!, TYPACTID INTEGER, MIFID INTEGER, PROJID INTEGER, ACTRDAT DATE, ACTOBS TEXT(30), "
              "ACTTHE TEXT(40), ACTEDUTY TEXT(1), ACTEDUCO TEXT(10), ACTEDUNB INTEGER, ACTOA TEXT(1), "
              "ACTEDUS TEXT(1), ACTFOR TEXT(1), ACTPERS TEXT(1), ACTEE TEXT(1), ACTTUT TEXT(1), "
              "ACTDAEG TEXT(1), ACTDAMT TEXT(1), ACTDAM TEXT(1), ACTDAVS TEXT(1), ACTDAHSE TEXT(1), "
              "ACTREOR TEXT(1), ACTNBJFR INTEGER, ACTPERSNB INTEGER, ACTEENB INTEGER, ACTTUTNB INTEGER, "
              "ACTTHEID INTEGER"},
    {"F_PROJ", "PROJID INTEGER!, PROJLIB TEXT(30), PROJOBS TEXT(30)"},
    {"F_THEME", "THEMEID INTEGER!, THEMELIB TEXT(40), FSELEC TEXT"},
    // history: the upgrader's statements, column order included
    {"H_PASSAG", "PNUM INTEGER!, PERSNUM INTEGER!, PERSCAT CHAR(1), PDA DATE, PHA CHAR(5), PHD CHAR(5), "
                 "PNAT CHAR(1), PAU CHAR(1), PSY CHAR(60), PSD CHAR(60), PNP VARCHAR(1000), POBS CHAR(60), "
                 "IMIFME INTEGER, UAARNE CHAR(8), ANNEE CHAR(4)"},
    {"H_PASMOT", "PNUM INTEGER!, MOTTY CHAR(1), MOTID INTEGER"},
    {"H_PASAVI", "PNUM INTEGER!, AVISID INTEGER, RETOUR CHAR(1), RAPPEL DATE"},
    {"H_LIAIEL", "PNUM INTEGER!, LIAIID INTEGER"},
    {"H_DISPEL", "PNUM INTEGER!, DISPI INTEGER, DISPDF DATE, DISPDD DATE, DISPMF CHAR(2)"},
    {"H_IMC", "PNUM INTEGER!, ELEID INTEGER!, IMCPOIDS CHAR(5), IMCTAILLE CHAR(4)"},
    {"H_DEPINF", "PNUM INTEGER, DEPOUIE CHAR(1), DEPVUE CHAR(1), DEPT CHAR(1), DEPPOIDS CHAR(1), "
                 "DEPDENT CHAR(1), DEPSQUEL CHAR(1), DEPSM CHAR(1), DEPTYP CHAR(2), DEPAV CHAR(2), "
                 "DEPCS CHAR(1), DEPVACC CHAR(1), DEPCOMP CHAR(1), DEPHYG CHAR(1), DEPEC CHAR(1), "
                 "DEPNC CHAR(1), DEPI CHAR(1), DEPVM CHAR(1), DEPOBS VARCHAR(1000)"},
};

// Unique keys (primary key or unique index), as "TABLE: COL,COL".
const char *const kKeys[] = {
    "F_UAA: UAARNE",
    "F_INFIRM: PASSLOG",
    "F_MIF: MIFID",
    "F_PRO: PROID",
    "F_DIV: UAARNE,DIVCOD",
    "F_TABN: TABNAT,TABCOD",
    "F_TABNI: TABNAT,TABCOD",
    "F_LIEU: LIEUID",
    "F_ELE: ELEID",
    "F_ERE: ERENO,UAARNE",
    "F_IND: INDID",
    "F_PASSAG: PNUM",
    "F_PASMOT: PNUM,MOTID,MOTTY",
    "F_PASAR: PNUM,ARID",
    "F_LIAIEL: PNUM,LIAIID",
    "F_ACC: PNUM",
    "F_DISPEL: DISPI,PNUM",
    "F_DEPINF: PNUM",
    "F_IMC: PNUM,ELEID",
    "F_PASAVI: PNUM,AVISID",
    "F_MOTIF: MOTID",
    "F_DEST: DESTID",
    "F_LIAI: LIAIID",
    "F_IDISP: DISPI",
    "F_AVIS: AVISID",
    "F_ACCCD: ACCCDIDP,ACCCDIDS",
    "F_SIEGEL: SIEGLI",
    "F_NATL: LESID",
    "F_ELFI: ELEID",
    "F_PATH: ELEID",
    "F_VACCEL: ELEID,VACCID,VACCDAT,VACCNAT",
    "F_VACC: VACCID",
    "F_ACT: ACTNO",
    "F_PROJ: PROJID",
    "F_THEME: THEMEID",
    "H_PASSAG: PNUM",
};

// Named indexes the program and the upgrader know.
const char *const kNamedIndexes[] = {
    "I_EPRESENT: F_ELE PRESENT",     "I_IPRESENT: F_IND PRESENT",     "PK_H_PASSAG: H_PASSAG PNUM",
    "I_H_PERSNUM: H_PASSAG PERSNUM", "I_H_PERSCAT: H_PASSAG PERSCAT", "I_H_PAMOPN: H_PASMOT PNUM",
    "I_H_PAAVPN: H_PASAVI PNUM",     "I_H_LIAIPN: H_LIAIEL PNUM",     "I_H_DISPPN: H_DISPEL PNUM",
    "I_H_IMCNE: H_IMC ELEID",        "I_H_IMCNP: H_IMC PNUM",         "I_H_DEPINF: H_DEPINF PNUM",
};

// Turns the system-table type code and character length into the spelling kTables uses; the length
// matters only for the two text types. An unknown code becomes "TYPE" plus the code, which matches
// no spec and so appears in the problem list with its raw value. No spec uses SMALLINT, so a
// SMALLINT column is always reported.
QString typeOf(int fieldType, int length)
{
    switch (fieldType) {
    case 7:
        return QStringLiteral("SMALLINT");
    case 8:
        return QStringLiteral("INTEGER");
    case 14:
        return QStringLiteral("CHAR(%1)").arg(length);
    case 37:
        return QStringLiteral("VARCHAR(%1)").arg(length);
    case 35:
        return QStringLiteral("DATE");
    default:
        return QStringLiteral("TYPE%1").arg(fieldType);
    }
}

// Decides whether a column's actual type satisfies a spec type, allowing the looser TEXT forms to
// match either CHAR or VARCHAR.
bool typeMatches(const QString &expected, const QString &actual)
{
    // Exact spellings cover INTEGER, DATE, CHAR(n) and VARCHAR(n); a CHAR(30) spec never accepts a
    // VARCHAR(30) column.
    if (expected == actual)
        return true;
    const bool isText = actual.startsWith(QLatin1String("CHAR(")) || actual.startsWith(QLatin1String("VARCHAR("));
    // Plain TEXT accepts any text column of any width.
    if (expected == QLatin1String("TEXT"))
        return isText;
    if (expected.startsWith(QLatin1String("TEXT(")) && isText)
        return actual.mid(actual.indexOf(QLatin1Char('('))) == expected.mid(4);
    return false;
}

} // namespace

// Checks a freshly created database against the schema and reference rows the program expects, and
// runs the program's own access layer and the backup tool against it.
class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Each test gets its own new database, so a test that adds rows, resets generators or
        // detaches does not affect the next one.
        m_fixture = std::make_unique<TestDatabase>();
        QVERIFY2(m_fixture->isValid(), qPrintable(m_fixture->error()));
    }
    // Drops the fixture after every test so the next init starts from a fresh file.
    void cleanup() { m_fixture.reset(); }

    // Reads every user column from the system tables, then compares table by table with kTables
    // and gathers every mismatch before one final check.
    void tablesAndColumnsAsThePartsState()
    {
        FbDatabase &db = m_fixture->db();
        // actual: table -> ordered list of (column, type, not null)
        struct Col
        {
            QString name, type;
            bool notNull;
        };
        QMap<QString, QList<Col>> actual;
        // Columns are joined to their domain through RDB$FIELD_SOURCE for type and length; system
        // flag 0 keeps user tables only, and ordering by field position gives the column order the
        // H_ check compares.
        const auto rows = db.selectRows(
            QStringLiteral("select RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, "
                           "RF.RDB$NULL_FLAG from RDB$RELATION_FIELDS RF "
                           "join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                           "join RDB$RELATIONS R on R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                           "where R.RDB$SYSTEM_FLAG = 0 order by RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"));
        // System-table names are space-padded CHAR values and must be trimmed before comparison; a
        // null flag converts to 0, meaning nullable.
        for (const auto &r : rows)
            actual[r[0].toString().trimmed()].append(
                {r[1].toString().trimmed(), typeOf(r[2].toInt(), r[3].toInt()), r[4].toInt() == 1});

        QStringList problems;
        QSet<QString> expectedTables;
        for (const TableSpec &t : kTables) {
            const QString table = QLatin1String(t.table);
            expectedTables.insert(table);
            // A missing table is reported once and its columns are skipped, so one missing table
            // does not produce a line per column.
            if (!actual.contains(table)) {
                problems << table + QLatin1String(": missing");
                continue;
            }
            const QList<Col> cols = actual.value(table);
            const QStringList specs = QString::fromLatin1(t.columns).split(QStringLiteral(", "));
            QStringList expectedNames;
            for (const QString &spec : specs) {
                // The first word is the column name and the rest, possibly two words away from a
                // single space, is the type.
                QString name = spec.section(QLatin1Char(' '), 0, 0);
                QString type = spec.section(QLatin1Char(' '), 1);
                // The trailing "!" marks a key column; it is removed before the type comparison
                // and turned into a not-null requirement.
                const bool key = type.endsWith(QLatin1Char('!'));
                if (key)
                    type.chop(1);
                expectedNames << name;
                auto it = std::find_if(cols.begin(), cols.end(), [&](const Col &c) { return c.name == name; });
                if (it == cols.end()) {
                    problems << table + QLatin1Char('.') + name + QLatin1String(": missing");
                    continue;
                }
                if (!typeMatches(type, it->type))
                    problems << table + QLatin1Char('.') + name + QLatin1String(": ") + it->type +
                                    QLatin1String(" instead of ") + type;
                // A key column must carry the NOT NULL flag, whatever its type.
                if (key && !it->notNull)
                    problems << table + QLatin1Char('.') + name + QLatin1String(": key column accepts null");
            }
            QStringList actualNames;
            for (const Col &c : cols)
                actualNames << c.name;
            // Columns present in the database but absent from the spec are reported, so a stray
            // column cannot go unnoticed.
            for (const QString &n : actualNames)
                if (!expectedNames.contains(n))
                    problems << table + QLatin1Char('.') + n + QLatin1String(": not expected");
            // For history tables the whole name lists must be equal, so an extra, missing or moved
            // column all show up as a wrong order, reported with the actual sequence.
            if (table.startsWith(QLatin1String("H_")) && actualNames != expectedNames)
                problems << table + QLatin1String(": column order ") + actualNames.join(QLatin1Char(','));
        }
        // Any user table not named in kTables is reported as unexpected.
        for (auto it = actual.cbegin(); it != actual.cend(); ++it)
            if (!expectedTables.contains(it.key()))
                problems << it.key() + QLatin1String(": table not expected");
        // All problems are joined into one message, so a single run shows every difference at
        // once.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Loads every user index with its columns, then checks the unique keys, the named indexes and
    // the lookup indexes the program's queries need.
    void keysAndIndexes()
    {
        FbDatabase &db = m_fixture->db();
        // every index: name -> (table, unique, "COL,COL")
        QMap<QString, QStringList> segments;
        QMap<QString, QString> tableOf;
        QSet<QString> unique;
        // One row per index column, ordered by index name and then position, so appending gives
        // each index's columns in their true order.
        const auto rows = db.selectRows(
            QStringLiteral("select I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, S.RDB$FIELD_NAME "
                           "from RDB$INDICES I join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                           "where coalesce(I.RDB$SYSTEM_FLAG, 0) = 0 order by I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"));
        // Table and unique flag repeat on every segment row of an index; rewriting them is
        // harmless.
        for (const auto &r : rows) {
            const QString name = r[0].toString().trimmed();
            tableOf[name] = r[1].toString().trimmed();
            // A unique flag of 1 marks an index that can satisfy a key entry.
            if (r[2].toInt() == 1)
                unique.insert(name);
            segments[name] << r[3].toString().trimmed();
        }
        QStringList problems;
        // A key is satisfied by any unique index on that table whose columns match in the listed
        // order: "F_DIV: UAARNE,DIVCOD" needs UAARNE first and DIVCOD second, so a unique index on
        // DIVCOD,UAARNE would not count.
        for (const char *k : kKeys) {
            const QString table = QString::fromLatin1(k).section(QStringLiteral(": "), 0, 0);
            const QString cols = QString::fromLatin1(k).section(QStringLiteral(": "), 1);
            bool found = false;
            // Scans all unique indexes; once one matches, the short-circuit skips the rest of the
            // comparisons.
            for (const QString &ix : unique)
                found = found || (tableOf[ix] == table && segments[ix].join(QLatin1Char(',')) == cols);
            if (!found)
                problems << QLatin1String("no unique key ") + QLatin1String(k);
        }
        // A named index must exist on the stated table with exactly the stated columns; an absent
        // name yields a single space, which never equals the wanted text, so it is reported.
        for (const char *k : kNamedIndexes) {
            const QString name = QString::fromLatin1(k).section(QStringLiteral(": "), 0, 0);
            const QString want = QString::fromLatin1(k).section(QStringLiteral(": "), 1);
            const QString got = tableOf.value(name) + QLatin1Char(' ') + segments.value(name).join(QLatin1Char(','));
            if (got != want)
                problems << name + QLatin1String(": ") + got + QLatin1String(" instead of ") + want;
        }
        // visits by person, and every child table by its visit number
        auto leadingIndex = [&](const QString &table, const QString &col) {
            for (auto it = segments.cbegin(); it != segments.cend(); ++it)
                if (tableOf[it.key()] == table && it.value().first() == col)
                    return true;
            return false;
        };
        if (!leadingIndex(QStringLiteral("F_PASSAG"), QStringLiteral("PERSNUM")))
            problems << QStringLiteral("no index on F_PASSAG.PERSNUM");
        // Each child table of a visit needs an index led by PNUM, as listed in the comment above.
        for (const char *child :
             {"F_PASMOT", "F_PASAR", "F_LIAIEL", "F_ACC", "F_DISPEL", "F_DEPINF", "F_IMC", "F_PASAVI"})
            if (!leadingIndex(QLatin1String(child), QStringLiteral("PNUM")))
                problems << QLatin1String("no index on ") + QLatin1String(child) + QLatin1String(".PNUM");
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Checks the dialect, character set and owner of the database, then that one owner holds every
    // user table and procedure.
    void everyObjectBelongsToTelmora()
    {
        FbDatabase &db = m_fixture->db();
        // Dialect 1 and the WIN1252 character set are fixed properties of the file, not of the
        // connection used by the test.
        QCOMPARE(db.selectValue(QStringLiteral("select MON$SQL_DIALECT from MON$DATABASE")).toInt(), 1);
        QCOMPARE(db.selectValue(QStringLiteral("select RDB$CHARACTER_SET_NAME from RDB$DATABASE")).toString().trimmed(),
                 QStringLiteral("WIN1252"));
        QCOMPARE(db.selectValue(QStringLiteral("select MON$OWNER from MON$DATABASE")).toString().trimmed(),
                 QStringLiteral("TELMORA"));
        // The union removes duplicates across tables and procedures, so a second owner anywhere
        // adds a second row and fails the size check.
        const auto owners = db.selectRows(QStringLiteral(
            "select distinct RDB$OWNER_NAME from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0 "
            "union select distinct RDB$OWNER_NAME from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
        QCOMPARE(owners.size(), 1);
        QCOMPARE(owners.first().first().toString().trimmed(), QStringLiteral("TELMORA"));
    }

    // Exercises the identifier procedures, the generator resets the program performs, and the
    // create, index, fill and drop cycle of a work table.
    void generatorsAndWorkTablesAsTelmora()
    {
        FbDatabase &db = m_fixture->db();
        // each procedure gives successive numbers, even when the caller stores nothing
        for (const char *proc : {"INC_GENERAL_ID", "INC_PASSAGE_ID", "INC_PERSON_ID", "INC_PROJET_ID",
                                 "INC_ACTIVITE_ID", "INC_PASSHIST_ID"}) {
            // Two calls in a row must return consecutive numbers.
            const int a = m_fixture->nextId(QLatin1String(proc));
            const int b = m_fixture->nextId(QLatin1String(proc));
            QVERIFY2(b == a + 1, proc);
        }
        // After the loop INC_PERSON_ID has returned 1 and 2 on this fresh database, so selecting
        // from it returns 3; the select itself takes a number.
        QCOMPARE(db.selectValue(QStringLiteral("select * from INC_PERSON_ID")).toInt(), 3);
        // numbering restarts, as the school-year change and the activities do it
        db.execute(QStringLiteral("SET GENERATOR PASSAGE_ID TO 0"));
        db.execute(QStringLiteral("SET GENERATOR PROJET_ID TO 0"));
        // The resets are committed through the fixture before the procedures are called again.
        m_fixture->commit();
        QCOMPARE(db.selectValue(QStringLiteral("select * from INC_PASSAGE_ID")).toInt(), 1);
        QCOMPARE(db.selectValue(QStringLiteral("select * from INC_PROJET_ID")).toInt(), 1);
        // the program creates and drops its work tables
        db.executeImmediate(
            QStringLiteral("create table T_ELE ( ELEID INTEGER, FICHPAT CHAR(3), FICHINF CHAR(7), VACCIN CHAR(1), "
                           "HISTO INTEGER, ACCIDENT INTEGER, ANNPREC INTEGER, AREVOIR CHAR(1), UAARNE CHAR(8) )"));
        m_fixture->commit();
        // A descending index on ELEID, committed before the table is filled.
        db.executeImmediate(QStringLiteral("CREATE DESCENDING INDEX T_ELEID ON T_ELE (ELEID)"));
        m_fixture->commit();
        db.execute(QStringLiteral("insert into T_ELE (ELEID,UAARNE) values (1,'0690001A')"));
        m_fixture->commit();
        QCOMPARE(db.selectValue(QStringLiteral("select COUNT(*) from T_ELE")).toInt(), 1);
        // The work table is dropped and committed, leaving the schema as the table check expects
        // it.
        db.executeImmediate(QStringLiteral("drop table T_ELE"));
        m_fixture->commit();
    }

    // Each data row holds a query that returns one value and the text that value must give once
    // trimmed.
    void nomenclatureRowsTheProgramReliesOn_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *name, const char *sql, const QString &expected) {
            QTest::newRow(name) << QString::fromUtf8(sql) << expected;
        };
        row("version", "select NUMVERS from F_VERSION", QStringLiteral("7.0"));
        row("one version row", "select COUNT(*) from F_VERSION", QStringLiteral("1"));
        // LIST joins the TABLIC letters of family NS in TABCOD order with no separator; the cast
        // gives a plain string that is compared as a whole.
        row("NS letters",
            "select cast(LIST(TRIM(TABLIC), '') as varchar(10)) from (select TABLIC from F_TABNI where TABNAT='NS' "
            "order by TABCOD)",
            QStringLiteral("PSAHE"));
        row("NS 05", "select TABLIL from F_TABNI where TABNAT='NS' and TABCOD='05' and TABLIC='E'",
            QStringLiteral("Passage erroné"));
        row("ME 21", "select TABLIL from F_TABNI where TABNAT='ME' and TABCOD='21'", QStringLiteral("Glace"));
        row("ME 22", "select TABLIL from F_TABNI where TABNAT='ME' and TABCOD='22'", QStringLiteral("Eau de mélisse"));
        row("DI 02 nurse", "select TABLIL from F_TABNI where TABNAT='DI' and TABCOD='02'",
            QStringLiteral("Infirmier(ère)"));
        row("AN 01", "select TABLIL from F_TABNI where TABNAT='AN' and TABCOD='01'", QStringLiteral("Bénin"));
        row("AN 02", "select TABLIL from F_TABNI where TABNAT='AN' and TABCOD='02'", QStringLiteral("Déclaré"));
        // Counts offered rows only, so zero holds whether the entry is absent or withdrawn.
        row("AJ never offered", "select COUNT(*) from F_TABNI where TABNAT='VA' and TABCOD='AJ' and FSELEC is null",
            QStringLiteral("0"));
        row("VA entry natures",
            "select COUNT(*) from F_TABNI where TABNAT='VA' and TABCOD in "
            "('CO','C-','C+','I1','I2','I3','R6','R1','R5','RD','VA') and FSELEC is null",
            QStringLiteral("11"));
        row("DD log book codes",
            "select COUNT(*) from F_TABNI where TABNAT='DD' and TABCOD in ('01','02','05','08','09')",
            QStringLiteral("5"));
        row("families",
            "select COUNT(distinct TABNAT) from F_TABNI where TABNAT in "
            "('NS','ME','SY','AR','VM','DD','AF','DI','AN','AS','VA','RE')",
            QStringLiteral("12"));
        row("accident types", "select COUNT(*) from F_MOTIF where MOTID in (1,2,3,4,5,6,7,8,32)", QStringLiteral("9"));
        row("follow-ups", "select COUNT(*) from F_MOTIF where MOTID in (13,14,15,16,31) and FSELEC is null",
            QStringLiteral("5"));
        row("log book needs", "select COUNT(*) from F_MOTIF where MOTID in (9,10,19,20,21,22,23,25,26,27,28,29,30)",
            QStringLiteral("13"));
        row("certificate", "select MOTLIB from F_MOTIF where MOTID=33", QStringLiteral("Certificat médical"));
        row("default orientation", "select COUNT(*) from F_DEST where DESTID in (1,2,3) and FSELEC is null",
            QStringLiteral("3"));
        row("liaisons 1-22", "select COUNT(*) from F_LIAI where LIAIID between 1 and 22", QStringLiteral("22"));
        row("school life", "select LIAILIB from F_LIAI where LIAIID=11", QStringLiteral("Vie scolaire"));
        row("notices 0-13", "select COUNT(*) from F_AVIS where AVISID between 0 and 13", QStringLiteral("14"));
        row("place 13", "select LIEULIB from F_LIEU where LIEUID=13", QStringLiteral("Autres"));
        row("nurse profession", "select PROLI from F_PRO where PROID=5", QStringLiteral("Infirmier(ère)"));
        row("vaccine 1", "select VACCLIB from F_VACC where VACCID=1", QStringLiteral("B.C.G."));
        row("vaccine 10", "select VACCLIB from F_VACC where VACCID=10", QStringLiteral("D.T.P."));
        row("vaccine 19", "select VACCLIB from F_VACC where VACCID=19", QStringLiteral("Hépatite B"));
        row("vaccine 27", "select VACCLIB from F_VACC where VACCID=27", QStringLiteral("Papillomavirus (H.P.V.)"));
        // Withdrawn vaccines carry FSELEC 'F' rather than being deleted, so old records keep their
        // labels.
        row("retired vaccines",
            "select COUNT(*) from F_VACC where VACCID in (2,7,8,9,14,15,16,18,20,21,23) and FSELEC='F'",
            QStringLiteral("11"));
        row("new vaccines offered", "select COUNT(*) from F_VACC where VACCID in (25,26,27,28) and FSELEC is null",
            QStringLiteral("4"));
        row("exemption types 1-4", "select COUNT(*) from F_IDISP where DISPI between 1 and 4 and FSELEC is null",
            QStringLiteral("4"));
        row("main circumstances", "select COUNT(*) from F_ACCCD where ACCCDIDS is null", QStringLiteral("9"));
        row("themes", "select COUNT(*) from F_THEME where FSELEC is null", QStringLiteral("17"));
        row("admin without nurse", "select COUNT(*) from F_INFIRM where PASSLOG='admin' and MIFID is null",
            QStringLiteral("1"));
        // Three counts summed over the single row of RDB$DATABASE give one value; a fresh database
        // holds no pupils, individuals or visits.
        row("no people",
            "select (select COUNT(*) from F_ELE) + (select COUNT(*) from F_IND) + (select COUNT(*) from F_PASSAG) from "
            "RDB$DATABASE",
            QStringLiteral("0"));
    }
    // Values are trimmed because many columns are space-padded CHAR.
    void nomenclatureRowsTheProgramReliesOn()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(m_fixture->db().selectValue(sql).toString().trimmed(), expected);
    }

    // The accident page works on positions in the list of selectable types
    // ordered by label (0 non-school, 1-2 school, 3-7 work, beyond: none) and
    // on ids when loading (1-3 school, 4-7 and 32 work, others none). The
    // delivered labels must make both agree.
    void accidentTypeOrderAgreesWithIds()
    {
        // Offered accident types, in label order as the accident page lists them.
        const auto rows = m_fixture->db().selectRows(QStringLiteral(
            "select MOTID from F_MOTIF where (MOTID <= 8 or MOTID = 32) and FSELEC is null order by MOTLIB"));
        // Maps a list position to its kind: 0 non-school, 1 and 2 school, 3 to 7 work.
        auto kindByPosition = [](int pos) {
            return pos == 0   ? QStringLiteral("non-school")
                   : pos <= 2 ? QStringLiteral("school")
                   : pos <= 7 ? QStringLiteral("work")
                              : QStringLiteral("none");
        };
        // Maps a stored id to its kind: 8 non-school, 1 to 3 school, 4 to 7 and 32 work.
        auto kindById = [](int id) {
            return id == 8                 ? QStringLiteral("non-school")
                   : id <= 3               ? QStringLiteral("school")
                   : (id <= 7 || id == 32) ? QStringLiteral("work")
                                           : QStringLiteral("none");
        };
        // Exactly eight offered types, so positions run 0 to 7 and neither mapping ever returns
        // none; if a label change put id 4 at position 1, school would meet work and the message
        // names both.
        QCOMPARE(rows.size(), 8);
        for (int pos = 0; pos < rows.size(); ++pos) {
            const int id = rows[pos][0].toInt();
            QVERIFY2(kindByPosition(pos) == kindById(id),
                     qPrintable(QStringLiteral("position %1 holds type %2").arg(pos).arg(id)));
        }
    }

    // An exemption stores its type as the list position plus one.
    void exemptionTypeOrderFollowsIds()
    {
        // Sorting offered exemption types by label must give ids 1, 2, 3 and so on, because the
        // stored type is the list position plus one; the first label alphabetically must have id
        // 1.
        const auto rows =
            m_fixture->db().selectRows(QStringLiteral("select DISPI from F_IDISP where FSELEC is null order by DISPL"));
        for (int pos = 0; pos < rows.size(); ++pos)
            QCOMPARE(rows[pos][0].toInt(), pos + 1);
    }

    void adminLoginHasTheDocumentedPassword()
    {
        const QString stored = m_fixture->db()
                                   .selectValue(QStringLiteral("select PASSMOT from F_INFIRM where PASSLOG='admin'"))
                                   .toString();
        // The stored value must be a hash, the documented password must verify, and a different
        // word must fail, so verify does not accept everything.
        QVERIFY(PasswordCodec::isHash(stored));
        QVERIFY(PasswordCodec::verify(QStringLiteral("telmora"), stored));
        QVERIFY(!PasswordCodec::verify(QStringLiteral("vokel"), stored));
    }

    // Lesion-seat statistics: nature, period, establishment, population and
    // erroneous visits all filter; every group and seat is listed.
    void accidentSeatProcedures()
    {
        // Builds visits on 2024-03-05 and one two years earlier, across two establishments, and
        // varies person category, division, visit nature and accident nature one at a time.
        TestDatabase &f = *m_fixture;
        f.addEtab(QStringLiteral("0690001A"), QStringLiteral("COLLEGE A"));
        f.addEtab(QStringLiteral("0690002B"), QStringLiteral("COLLEGE B"));
        TestDatabase::Pupil p;
        p.rne = QStringLiteral("0690001A");
        const int pupil = f.addPupil(p);
        TestDatabase::Staff s;
        s.rne = p.rne;
        const int staff = f.addStaff(s);
        const QDate d(2024, 3, 5);
        auto visit = [&](int person, const char *cat, const char *div, const char *rne, const char *nat,
                         const char *accnat, int seat, QDate when) {
            TestDatabase::Visit v;
            v.persnum = person;
            v.perscat = QLatin1String(cat);
            v.division = QLatin1String(div);
            v.rne = QLatin1String(rne);
            v.nature = QLatin1String(nat);
            v.date = when;
            TestDatabase::Accident a;
            a.nature = QLatin1String(accnat);
            a.siege = seat;
            v.accident = a;
            f.addVisit(v);
        };
        visit(pupil, "E", "6A", "0690001A", "P", "01", 35, d);              // hand: upper limbs
        visit(pupil, "E", "6A", "0690001A", "P", "01", 52, d);              // knee: lower limbs
        visit(pupil, "E", "5B", "0690001A", "P", "01", 37, d);              // finger, other division
        visit(staff, "P", "", "0690001A", "P", "01", 36, d);                // thumb, staff
        visit(pupil, "E", "6A", "0690001A", "E", "01", 35, d);              // erroneous visit
        visit(pupil, "E", "6A", "0690001A", "P", "02", 35, d);              // declared
        visit(pupil, "E", "6A", "0690002B", "P", "01", 35, d);              // other establishment
        visit(pupil, "E", "6A", "0690001A", "P", "01", 35, d.addYears(-2)); // outside the period

        FbDatabase &db = f.db();
        // Calls STAT_ACC_SL2 with named parameters for establishment 0690001A, accident nature 01
        // and the year 2023-09-01 to 2024-08-31, and maps each group label to its count.
        auto groups = [&](const char *qui, const QVariant &div) {
            QMap<QString, int> m;
            for (const auto &r : db.selectRows(
                     QStringLiteral(
                         "select SIEGLIB, SOMME from STAT_ACC_SL2(:NoEtab,:NatAcc,:DateDeb,:DateFin,:Qui,:CodeDiv)"),
                     {QStringLiteral("0690001A"), QStringLiteral("01"), QDate(2023, 9, 1), QDate(2024, 8, 31),
                      QLatin1String(qui), div}))
                m[r[0].toString()] = r[1].toInt();
            return m;
        };
        // With filter T and no division, the visits at seats 35, 52, 37 and 36 count; the
        // erroneous, declared, other-establishment and out-of-period ones do not. Seats 35, 37 and
        // 36 make upper limbs 3, seat 52 makes lower limbs 1.
        const auto all = groups("T", QVariant());
        // All six groups are returned, including those with a zero count.
        QCOMPARE(all.size(), 6);
        QCOMPARE(all.value(QStringLiteral("Membres supérieurs")), 3);
        QCOMPARE(all.value(QStringLiteral("Membres inférieurs")), 1);
        QCOMPARE(all.value(QStringLiteral("Tête et cou")), 0);
        // Pupils only leaves seats 35 and 37 for 2; staff only leaves seat 36 for 1.
        QCOMPARE(groups("E", QVariant()).value(QStringLiteral("Membres supérieurs")), 2);
        QCOMPARE(groups("P", QVariant()).value(QStringLiteral("Membres supérieurs")), 1);
        // Division 6A keeps seat 35 but drops seat 37, recorded in 5B, for 1; D with a null
        // division matches nothing.
        QCOMPARE(groups("D", QStringLiteral("6A")).value(QStringLiteral("Membres supérieurs")), 1);
        QCOMPARE(groups("D", QVariant()).value(QStringLiteral("Membres supérieurs")), 0);

        // STAT_ACC_SL1 takes positional parameters, with seat bounds 30 and 49 as the last two.
        const auto seats =
            db.selectRows(QStringLiteral("select ID_SIEGE, LIB_SIEGE, NB_ACC from STAT_ACC_SL1(?,?,?,?,?,?,?,?)"),
                          {QStringLiteral("0690001A"), QStringLiteral("01"), QDate(2023, 9, 1), QDate(2024, 8, 31),
                           QStringLiteral("T"), QVariant(), 30, 49});
        // Eight seat rows come back for that range, zero counts included, and the first row's
        // label is checked to pin the order.
        QCOMPARE(seats.size(), 8);
        QMap<int, int> bySeat;
        for (const auto &r : seats)
            bySeat[r[0].toInt()] = r[2].toInt();
        QCOMPARE(bySeat.value(35), 1);
        QCOMPARE(bySeat.value(36), 1);
        QCOMPARE(bySeat.value(37), 1);
        QCOMPARE(bySeat.value(30), 0);
        QCOMPARE(seats.first()[1].toString(), QStringLiteral("Epaule"));
    }

    // The program's own layer (WIN1252 connection, named parameters) opens the
    // fresh database as TELMORA, reads accented labels and takes identifiers.
    void programLayerOpensTheDatabase()
    {
        // The fixture's connection is detached, and the database is reopened through the program's
        // own layer.
        m_fixture->detach();
        tlm::db::FbDatabase db;
        db.setDatabaseName(m_fixture->databasePath());
        db.setUserName(QStringLiteral("telmora"));
        db.setPassword(QStringLiteral("vokel"));
        db.open();
        tlm::db::FbStatement st(&db);
        // Named parameters are bound by name; the label read back is accented and padded, so it is
        // trimmed.
        st.setSql(QStringLiteral("select TABLIL from F_TABNI where TABNAT=:Fam and TABLIC=:PNAT"));
        st.setParam(QStringLiteral("Fam"), QStringLiteral("NS"));
        st.setParam(QStringLiteral("PNAT"), QStringLiteral("E"));
        st.execute();
        QVERIFY(st.next());
        QCOMPARE(st.value(0).toString().trimmed(), QStringLiteral("Passage erroné"));
        st.close();
        tlm::db::FbStatement id(&db);
        id.setSql(QStringLiteral("select * from INC_PERSON_ID"));
        id.execute();
        QVERIFY(id.next());
        // The column is read by its name NEW_ID; on a fresh database the first person id is 1.
        QCOMPARE(id.value(QStringLiteral("NEW_ID")).toInt(), 1);
        id.close();
        db.close();
    }

    // The installation image restores with gbak into a database that opens
    // as TELMORA at version 7.0.
    void imageRestoresWithGbak()
    {
        m_fixture->detach();
        // The restore target sits in the fixture's root folder, next to the database under test.
        const QString target = m_fixture->rootDir() + QStringLiteral("/restored.gdb");
        // gbak shares this process's Firebird root and lock folder
        QProcess gbak;
        gbak.setProcessEnvironment(
            tlm::db::FbRuntime::childEnvironment(QStringLiteral("TELMORA"), QStringLiteral("telmora")));
        // gbak -c creates the target database from the installation backup.
        gbak.start(tlm::db::FbRuntime::toolPath(QStringLiteral("gbak")),
                   {QStringLiteral("-c"), TestDatabase::backupPath(), target});
        // Waits up to 60 seconds; on a non-zero exit the tool's error output becomes the failure
        // message.
        QVERIFY(gbak.waitForFinished(60000));
        QVERIFY2(gbak.exitCode() == 0, gbak.readAllStandardError().constData());
        FbDatabase restored;
        restored.setDatabaseName(target);
        restored.setUserName(QStringLiteral("TELMORA"));
        restored.open();
        QCOMPARE(restored.selectValue(QStringLiteral("select NUMVERS from F_VERSION")).toString().trimmed(),
                 QStringLiteral("7.0"));
        // The restored identifier procedure must work and return at least 1.
        QVERIFY(restored.selectValue(QStringLiteral("select * from INC_PERSON_ID")).toInt() >= 1);
        // Creating a work table, committed through the default transaction, shows the restored
        // database accepts DDL from this user.
        restored.executeImmediate(QStringLiteral("create table T_IND ( INDID INTEGER, UAARNE CHAR(8) )"));
        restored.defaultTransaction()->commit();
    }

private:
    // Created in init and destroyed in cleanup, so each test works on its own database.
    std::unique_ptr<TestDatabase> m_fixture;
};

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
