// Every SQL statement the main program runs on its database, as its modules
// write it, prepared on a fresh database (dialect 1, as TELMORA). The table is
// the reference for the modules: where Firebird 3 refuses a statement as it is
// written, or where the text would splice a value into the SQL, the entry
// carries the text the code must use instead, and that text must prepare.
// Named parameters (":NoEtab") are the modules' own; values spliced into SQL
// by the original texts become parameters in the corrected column.
#include "support/TestDatabase.h"

#include <QtTest>

using tlm::db::FbDatabase;
using tlm::test::TestDatabase;

namespace {

// Kinds of outcome for preparing a written text. everyStatementPrepares turns a value into an int
// to index its names array, so the enumerators must stay in this order: Accepted is 0, Ambiguous
// is 1 and Refused is 2, matching "accepted", "accepted with a warning" and "refused". A new
// enumerator needs a new string in that array, or the failure message reads past its end.
enum class Written {
    // Expected when prepareError returns an empty error and an empty warning. An entry of this
    // kind is reported if either one comes back non-empty, so an accepted text that starts to warn
    // is caught as well.
    Accepted,  // prepares cleanly
    // Seen when the error is empty but the warning is not. Example: a QUALIFY entry that joins
    // F_ELE E and T_ELE T and tests a bare UAARNE prepares, but fills the warning because both
    // tables have that column.
    Ambiguous, // prepares with a warning: an unqualified column is in two joined tables
    // Seen whenever the error text is non-empty, even if a warning came back too, because the
    // error is tested first. Example: "select COUNT(*) from F_ELE where E.UAARNE=:NoEtab" uses the
    // alias E without declaring it, so the prepare returns an error.
    Refused,   // Firebird 3 refuses it
};

// One row of kStatements. The macros below fill it with a positional brace list in the order
// module, written text, corrected text, kind. Reordering the fields would silently swap texts
// between columns without a compile error, because the three pointers share one type. The struct
// owns nothing: every pointer is a string literal with static lifetime.
struct Statement
{
    // Free text used only as the prefix of failure messages. "shared" groups statements that
    // several modules run, so this field need not match a real module name, and nothing checks
    // that it does.
    const char *module;    // the module that runs it
    // Prepared for every entry and not run against data, so spliced literals such as ELEID=12 or a
    // quoted code need no matching row. In dialect 1 a double-quoted "N" in this text is a string
    // literal, not a column name.
    const char *written;   // the text as the module builds it
    // When set, this text must prepare with an empty error and an empty warning. A warning alone
    // counts as a failure, so a corrected text that still leaves a column ambiguous is reported
    // even though Firebird accepts it.
    const char *corrected; // the text the code must use, or nullptr
    // Compared with the kind derived from what prepareError returned. The trailing underscore
    // keeps it apart from the written pointer, which has the same name.
    Written written_;      // what Firebird 3 does with the written text
};

// Work tables created by the program itself (pupils and staff lists, import).
const char *const kWorkTables[] = {
    "create table T_ELE ( ELEID INTEGER, FICHPAT CHAR(3), FICHINF CHAR(7), VACCIN CHAR(1), HISTO INTEGER, ACCIDENT "
    "INTEGER, ANNPREC INTEGER, AREVOIR CHAR(1), UAARNE CHAR(8) )",
    "CREATE DESCENDING INDEX T_ELEID ON T_ELE (ELEID)",
    "CREATE DESCENDING INDEX T_FICHINF ON T_ELE (FICHINF)",
    "CREATE DESCENDING INDEX T_FICHPAT ON T_ELE (FICHPAT)",
    "CREATE DESCENDING INDEX T_VACCIN ON T_ELE (VACCIN)",
    "CREATE DESCENDING INDEX T_HISTO_E ON T_ELE (HISTO)",
    "CREATE DESCENDING INDEX T_ACCIDENT_E ON T_ELE (ACCIDENT)",
    "CREATE DESCENDING INDEX T_ANNPREC_E ON T_ELE (ANNPREC)",
    "CREATE DESCENDING INDEX T_AREVOIR_E ON T_ELE (AREVOIR)",
    "CREATE DESCENDING INDEX T_UAARNE_E ON T_ELE (UAARNE)",
    "create table T_IND ( INDID INTEGER, HISTO INTEGER, ACCIDENT INTEGER, ANNPREC INTEGER, UAARNE CHAR(8) )",
    "CREATE DESCENDING INDEX T_INDID ON T_IND (INDID)",
    "CREATE DESCENDING INDEX T_HISTO_I ON T_IND (HISTO)",
    "CREATE DESCENDING INDEX T_ACCIDENT_I ON T_IND (ACCIDENT)",
    "CREATE DESCENDING INDEX T_ANNPREC_I ON T_IND (ANNPREC)",
    "CREATE DESCENDING INDEX T_UAARNE_I ON T_IND (UAARNE)",
    "create table RESP ( ELEVE_ID INTEGER, TELMORA_ID INTEGER, PERSONNE_ID INTEGER, ERENO INTEGER )",
    "CREATE ASCENDING INDEX I_ELE_ID ON RESP (ELEVE_ID)",
    "create table PERS ( PERSONNE_ID INTEGER, NOM CHAR(25), PRENOM CHAR(25), TEL_PERSONNEL CHAR(15), TEL_PORTABLE "
    "CHAR(15), TEL_PROFESSIONNEL CHAR(15), LIGNE1_ADRESSE CHAR(32), LIGNE2_ADRESSE CHAR(32), BOITE_POSTALE CHAR(7), "
    "COMMUNE_ETRANGERE CHAR(32), CODE_POSTAL CHAR(5), CODE_COMMUNE_INSEE CHAR(5), LL_PAYS CHAR(40), CODE_DEPARTEMENT "
    "CHAR(3), LIBELLE_POSTAL CHAR(32), MEL CHAR(60) )",
    "CREATE ASCENDING INDEX I_PERS_ID ON PERS (PERSONNE_ID)",
};

// Builds an entry whose written text must prepare with neither error nor warning, and which has no
// corrected text, so it costs one prepare. The other macros differ only in the corrected text and
// the expected kind. QUALIFY and USE_QUALIFIED expand to the same entry, and USE shares Accepted
// with this macro. The macro names therefore record why a corrected text exists; they do not
// change what the test checks.
#define OK(m, s)                                                                                                       \
    {                                                                                                                  \
        m, s, nullptr, Written::Accepted                                                                               \
    }
// written text accepted, but the code must use the corrected form: a value
// spliced into the SQL becomes a parameter, a "select *" over a join that
// would give two columns of one name selects one table's columns
#define USE(m, s, c)                                                                                                   \
    {                                                                                                                  \
        m, s, c, Written::Accepted                                                                                     \
    }
// written text accepted with an ambiguity warning (the column is taken from
// the first table that has it): use the qualified form
#define QUALIFY(m, s, c)                                                                                               \
    {                                                                                                                  \
        m, s, c, Written::Ambiguous                                                                                    \
    }
// the same, with a spliced value as well
#define USE_QUALIFIED(m, s, c)                                                                                         \
    {                                                                                                                  \
        m, s, c, Written::Ambiguous                                                                                    \
    }
// written text refused by Firebird 3: use the corrected form
#define FIX(m, s, c)                                                                                                   \
    {                                                                                                                  \
        m, s, c, Written::Refused                                                                                      \
    }

// Walked in order by everyStatementPrepares: one prepare of the written text per entry, plus one
// more for each non-null corrected text. Statements on T_ELE, T_IND, RESP and PERS need
// kWorkTables to have been created by initTestCase. The other tables, the generators and
// STAT_ACC_SL2 must already exist in the fixture database, or their entries come back Refused.
// That test also requires more than 300 entries, so deleting a block can fail it even when every
// remaining entry matches.
const Statement kStatements[] = {
    // ---------------------------------------------------------- TdmdMain
    OK("TdmdMain", "select * from INC_GENERAL_ID"),
    OK("TdmdMain", "select * from INC_PASSAGE_ID"),
    OK("TdmdMain", "select * from INC_PERSON_ID"),
    OK("TdmdMain", "select * from INC_PROJET_ID"),
    OK("TdmdMain", "select * from INC_ACTIVITE_ID"),
    OK("TdmdMain", "select * from F_PROJ"),
    OK("TdmdMain", "SET GENERATOR PROJET_ID TO 0"),
    OK("TdmdMain", "select * from F_ACT"),
    OK("TdmdMain", "SET GENERATOR ACTIVITE_ID TO 0"),
    OK("TdmdMain", "select  * from F_UAA"),
    OK("TdmdMain", "select * from F_INFIRM"),
    OK("TdmdMain", "select NUMVERS from F_VERSION"),
    OK("TdmdMain", "select ANNEE from F_VERSION"),
    OK("TdmdMain", "update F_VERSION set ANNEE=:Annee"),
    // users (login, users window, health staff)
    OK("TdmdUsers", "select * from F_INFIRM where PASSLOG=:PASSLOG"),
    OK("TdmdUsers", "insert into F_INFIRM (MIFID,PASSLOG,PASSMOT) values (:MIFID,:PASSLOG,:PASSMOT)"),
    OK("TdmdUsers", "update F_INFIRM set PASSMOT=:PASSMOT where PASSLOG=:OLD_PASSLOG"),
    OK("TdmdUsers", "delete from F_INFIRM where MIFID = :OLD_MIFID and PASSLOG = :OLD_PASSLOG"),
    OK("TdmdUsers", "delete from F_MIF where MIFID = :OLD_MIFID"),
    // establishments
    OK("TdmdEtab", "select * from F_UAA where UAARNE=:UAARNE"),
    OK("TdmdEtab", "update F_UAA set "
                   "UAADNP=:UAADNP,UAADNC=:UAADNC,UAASIG=:UAASIG,UAAADR=:UAAADR,UAACPL=:UAACPL,UAALDS=:UAALDS,UAATEL=:"
                   "UAATEL,UAANRES=:UAANRES,UAACRES=:UAACRES where UAARNE=:OLD_UAARNE"),
    OK("TdmdEtab", "delete from F_UAA where UAARNE=:OLD_UAARNE"),
    // shared lookups
    OK("shared", "select * from F_DIV where UAARNE=:NoEtab order by DIVCOD"),
    OK("shared", "select DIVLIB from F_DIV where DIVCOD=:DIVCOD and UAARNE=:UAARNE"),
    OK("shared", "select MEFLLF from F_MEF where MEFLCF=:MEFLCF and MEFLCM=:MEFLCM and UAARNE=:UAARNE"),
    OK("shared", "select MEFCOD from F_MEF where MEFLCF=:MEFLCF and UAARNE=:UAARNE"),
    OK("shared", "select MEFLCF,MEFLCM from F_MEF where MEFCOD=:CodeMef"),
    OK("shared", "delete from F_TABN"),
    OK("shared", "select TABLIL from F_TABN where TABNAT='RG' and TABCOD=:ELEREG"),
    OK("shared", "select TABLIL from F_TABN where TABNAT='LP' and TABCOD=:ELELI"),
    OK("shared", "select * from F_TABN where TABNAT='RG' order by TABLIL"),
    OK("shared", "select * from F_TABNI where TABNAT='AR' and FSELEC is null order by TABLIL"),
    OK("shared", "select * from F_TABNI where TABNAT='SY' and FSELEC is null order by TABLIL"),
    OK("shared", "select * from F_TABNI where TABNAT='ME' and FSELEC is null order by TABLIL"),
    OK("shared", "select * from F_TABNI where TABNAT='VM' and FSELEC is null order by TABLIL"),
    OK("shared", "select * from F_TABNI where TABNAT='NS' and FSELEC is null order by TABLIL"),

    // --------------------------------------------------------- TdmdEleve
    OK("TdmdEleve", "delete from T_ELE where UAARNE=:NoEtab"),
    OK("TdmdEleve", "select * from F_ELE E\nwhere UAARNE=:NoEtab and PRESENT<>'N'\norder by ELENOM,ELEPRE"),
    OK("TdmdEleve", "select COUNT(*) from F_ELE where UAARNE=:NoEtab and PRESENT<>'N'"),
    OK("TdmdEleve", "select * from F_ELE E where E.UAARNE=:NoEtab and PRESENT<>\"N\" order by ELENOM,ELEPRE"),
    OK("TdmdEleve", "select * from F_ELE E where E.UAARNE=:NoEtab order by ELENOM,ELEPRE"),
    FIX("TdmdEleve", "select COUNT(*) from F_ELE where E.UAARNE=:NoEtab and PRESENT<>\"N\"",
        "select COUNT(*) from F_ELE E where E.UAARNE=:NoEtab and PRESENT<>'N'"),
    FIX("TdmdEleve", "select COUNT(*) from F_ELE where E.UAARNE=:NoEtab",
        "select COUNT(*) from F_ELE E where E.UAARNE=:NoEtab"),
    // search, sorts 0 to 2, with and without the pupils who left
    OK("TdmdEleve", "select ELEID from F_ELE where UAARNE=:NoEtab and PRESENT<>'N' and ELENOM starting with :Param "
                    "order by ELENOM,ELEPRE"),
    OK("TdmdEleve", "select ELEID from F_ELE where UAARNE=:NoEtab and PRESENT<>'N' and ELEPRE starting with :Param "
                    "order by ELEPRE,ELENOM"),
    OK("TdmdEleve", "select ELEID from F_ELE where UAARNE=:NoEtab and PRESENT<>'N' and DIVCOD starting with :Param "
                    "order by DIVCOD,ELENOM,ELEPRE"),
    OK("TdmdEleve",
       "select ELEID from F_ELE where UAARNE=:NoEtab and ELENOM starting with :Param order by ELENOM,ELEPRE"),
    OK("TdmdEleve",
       "select ELEID from F_ELE where UAARNE=:NoEtab and ELEPRE starting with :Param order by ELEPRE,ELENOM"),
    OK("TdmdEleve",
       "select ELEID from F_ELE where UAARNE=:NoEtab and DIVCOD starting with :Param order by DIVCOD,ELENOM,ELEPRE"),
    // search, sorts 3 to 9 (ELEID and UAARNE are in both tables: qualify them)
    QUALIFY("TdmdEleve",
            "select ELEID from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where UAARNE=:NoEtab and "
            "PRESENT<>'N' and ELENOM starting with :Param order by T.AREVOIR desc,ELENOM,ELEPRE",
            "select E.ELEID from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where E.UAARNE=:NoEtab and "
            "E.PRESENT<>'N' and E.ELENOM starting with :Param order by T.AREVOIR desc,E.ELENOM,E.ELEPRE"),
    QUALIFY("TdmdEleve",
            "select ELEID from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where UAARNE=:NoEtab and ELENOM "
            "starting with :Param order by T.FICHINF desc,ELENOM,ELEPRE",
            "select E.ELEID from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where E.UAARNE=:NoEtab and "
            "E.ELENOM starting with :Param order by T.FICHINF desc,E.ELENOM,E.ELEPRE"),
    QUALIFY("TdmdEleve",
            "select ELEID from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where UAARNE=:NoEtab and "
            "PRESENT<>'N' and ELENOM starting with :Param order by T.FICHPAT desc,ELENOM,ELEPRE",
            "select E.ELEID from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where E.UAARNE=:NoEtab and "
            "E.PRESENT<>'N' and E.ELENOM starting with :Param order by T.FICHPAT desc,E.ELENOM,E.ELEPRE"),
    QUALIFY("TdmdEleve",
            "select ELEID from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where UAARNE=:NoEtab and "
            "PRESENT<>'N' and ELENOM starting with :Param order by T.VACCIN desc,ELENOM,ELEPRE",
            "select E.ELEID from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where E.UAARNE=:NoEtab and "
            "E.PRESENT<>'N' and E.ELENOM starting with :Param order by T.VACCIN desc,E.ELENOM,E.ELEPRE"),
    QUALIFY("TdmdEleve",
            "select ELEID from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where UAARNE=:NoEtab and "
            "PRESENT<>'N' and ELENOM starting with :Param order by T.ACCIDENT desc,ELENOM,ELEPRE",
            "select E.ELEID from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where E.UAARNE=:NoEtab and "
            "E.PRESENT<>'N' and E.ELENOM starting with :Param order by T.ACCIDENT desc,E.ELENOM,E.ELEPRE"),
    QUALIFY("TdmdEleve",
            "select ELEID from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where UAARNE=:NoEtab and "
            "PRESENT<>'N' and ELENOM starting with :Param order by T.HISTO desc,ELENOM,ELEPRE",
            "select E.ELEID from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where E.UAARNE=:NoEtab and "
            "E.PRESENT<>'N' and E.ELENOM starting with :Param order by T.HISTO desc,E.ELENOM,E.ELEPRE"),
    QUALIFY("TdmdEleve",
            "select ELEID from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where UAARNE=:NoEtab and "
            "PRESENT<>'N' and ELENOM starting with :Param order by T.ANNPREC desc,ELENOM,ELEPRE",
            "select E.ELEID from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where E.UAARNE=:NoEtab and "
            "E.PRESENT<>'N' and E.ELENOM starting with :Param order by T.ANNPREC desc,E.ELENOM,E.ELEPRE"),
    // list sorts
    OK("TdmdEleve", "select * from F_ELE E where UAARNE=:NoEtab and PRESENT<>'N' order by ELEPRE,ELENOM"),
    OK("TdmdEleve", "select * from F_ELE E where UAARNE=:NoEtab and PRESENT<>'N' order by DIVCOD,ELENOM,ELEPRE"),
    QUALIFY("TdmdEleve",
            "select * from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where UAARNE=:NoEtab and PRESENT<>'N' "
            "order by T.AREVOIR desc,ELENOM,ELEPRE",
            "select E.* from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where E.UAARNE=:NoEtab and "
            "E.PRESENT<>'N' order by T.AREVOIR desc,E.ELENOM,E.ELEPRE"),
    USE("TdmdEleve",
        "select * from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where E.UAARNE=:NoEtab and PRESENT<>\"N\" "
        "order by T.ACCIDENT desc,ELENOM,ELEPRE",
        "select E.* from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where E.UAARNE=:NoEtab and E.PRESENT<>'N' "
        "order by T.ACCIDENT desc,E.ELENOM,E.ELEPRE"),
    USE("TdmdEleve",
        "select * from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where E.UAARNE=:NoEtab order by T.ANNPREC "
        "desc,ELENOM,ELEPRE",
        "select E.* from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where E.UAARNE=:NoEtab order by T.ANNPREC "
        "desc,E.ELENOM,E.ELEPRE"),
    OK("TdmdEleve", "select COUNT(*) from T_ELE where UAARNE=:NoEtab"),
    OK("TdmdEleve", "insert into T_ELE (ELEID,FICHPAT,FICHINF,VACCIN,HISTO,ACCIDENT,ANNPREC,AREVOIR,UAARNE)\nvalues "
                    "(:ELEID,:FICHPAT,:FICHINF,:VACCIN,:HISTO,:ACCIDENT,:ANNPREC,:AREVOIR,:UAARNE)"),
    OK("TdmdEleve",
       "delete from F_PASAR where PNUM in\n(select PNUM from F_PASSAG where PERSNUM=:NoElev and UAARNE=:NoEtab)"),
    QUALIFY("TdmdEleve",
            "select PNUM,ACCNAT,ACCDATE,ACCHEURE,PERSNUM from F_ACC A join F_PASSAG P on A.PNUM=P.PNUM\nwhere "
            "PERSNUM=:ELEID and P.PNAT <> 'E'\norder by ACCDATE desc, ACCHEURE desc",
            "select A.PNUM,A.ACCNAT,A.ACCDATE,A.ACCHEURE,P.PERSNUM from F_ACC A join F_PASSAG P on A.PNUM=P.PNUM where "
            "P.PERSNUM=:ELEID and P.PNAT <> 'E' order by A.ACCDATE desc, A.ACCHEURE desc"),
    OK("TdmdEleve", "select * from F_ETO where ETOCOD=:NoEtab"),
    // detail queries and indicators
    OK("TdmdEleve", "select * from F_ERE where ERENO=:ERENO and UAARNE=:UAARNE"),
    OK("TdmdEleve", "select * from F_ETO where ETOCOD=:ETOCOD_EP and UAARNE=:UAARNE"),
    OK("TdmdEleve", "select * from F_EAP where ELENOET=:ELENOET and UAARNE=:UAARNE"),
    OK("TdmdEleve", "select * from F_ELFI where ELEID=:ELEID"),
    OK("TdmdEleve", "select * from F_PATH where ELEID=:ELEID"),
    OK("TdmdEleve", "select COUNT(*) from F_VACCEL where ELEID=:ELEID"),
    OK("TdmdEleve", "select COUNT(*) from F_PASSAG where PERSNUM=:ELEID and PNAT<>'E'"),
    OK("TdmdEleve",
       "select COUNT(*) from F_ACC A join F_PASSAG P on A.PNUM=P.PNUM where P.PERSNUM=:ELEID and P.PNAT<>'E'"),
    OK("TdmdEleve", "select COUNT(*) from H_PASSAG where PERSNUM=:ELEID"),
    OK("TdmdEleve", "select COUNT(*) from F_PASAR R join F_PASSAG P on R.PNUM=P.PNUM where P.PERSNUM=:ELEID and "
                    "P.UAARNE=:UAARNE and P.PNAT<>'E'"),
    // cached updates of the entry dialog
    OK("TdmdEleve", "insert into F_ELE (ELEID,ELENOM,ELEPRE,ELEDATNAIS,ELESEXE,ELEREG,DIVCOD,DIVERS,UAARNE,PRESENT) "
                    "values (:ELEID,:ELENOM,:ELEPRE,:ELEDATNAIS,:ELESEXE,:ELEREG,:DIVCOD,:DIVERS,:UAARNE,:PRESENT)"),
    OK("TdmdEleve", "update F_ELE set "
                    "ELENOM=:ELENOM,ELEPRE=:ELEPRE,ELEDATNAIS=:ELEDATNAIS,ELESEXE=:ELESEXE,ELEREG=:ELEREG,DIVCOD=:"
                    "DIVCOD,DIVERS=:DIVERS where ELEID=:OLD_ELEID"),
    OK("TdmdEleve", "delete from F_ELE where ELEID = :OLD_ELEID"),
    OK("TdmdEleve", "select * from F_ELE where ELEID=:ELEID"),

    // --------------------------------------------- TdmdPersonnel, TdmdPersMed
    OK("TdmdPersonnel", "delete from T_IND where UAARNE=:NoEtab"),
    OK("TdmdPersonnel",
       "insert into T_IND (INDID,HISTO,ACCIDENT,ANNPREC,UAARNE)\nvalues (:INDID,:HISTO,:ACCIDENT,:ANNPREC,:UAARNE)"),
    OK("TdmdPersonnel", "select COUNT(*) from T_IND where UAARNE=:NoEtab"),
    OK("TdmdPersonnel", "select * from F_IND\nwhere UAARNE=:NoEtab and PRESENT<>'N'\norder by AINOMU,AIPREN"),
    OK("TdmdPersonnel", "select COUNT(*) from F_IND where UAARNE=:NoEtab and PRESENT<>'N'"),
    OK("TdmdPersonnel", "select INDID from F_IND where UAARNE=:NoEtab and PRESENT<>\"N\" and AINOMU starting with "
                        ":Param order by AINOMU,AIPREN"),
    OK("TdmdPersonnel", "select INDID from F_IND where UAARNE=:NoEtab and PRESENT<>\"N\" and AIPREN starting with "
                        ":Param order by AIPREN,AINOMU"),
    OK("TdmdPersonnel", "select INDID from F_IND where UAARNE=:NoEtab and PRESENT<>\"N\" and AINOMN starting with "
                        ":Param order by AINOMN,AINOMU,AIPREN"),
    QUALIFY("TdmdPersonnel",
            "select INDID from F_IND I left outer join T_IND T on I.INDID=T.INDID where UAARNE=:NoEtab and AINOMU "
            "starting with :Param order by T.ACCIDENT desc, AINOMU,AIPREN",
            "select I.INDID from F_IND I left outer join T_IND T on I.INDID=T.INDID where I.UAARNE=:NoEtab and "
            "I.AINOMU starting with :Param order by T.ACCIDENT desc, I.AINOMU,I.AIPREN"),
    QUALIFY("TdmdPersonnel",
            "select INDID from F_IND I left outer join T_IND T on I.INDID=T.INDID where UAARNE=:NoEtab and AINOMU "
            "starting with :Param order by T.HISTO desc, AINOMU,AIPREN",
            "select I.INDID from F_IND I left outer join T_IND T on I.INDID=T.INDID where I.UAARNE=:NoEtab and "
            "I.AINOMU starting with :Param order by T.HISTO desc, I.AINOMU,I.AIPREN"),
    QUALIFY("TdmdPersonnel",
            "select INDID from F_IND I left outer join T_IND T on I.INDID=T.INDID where UAARNE=:NoEtab and AINOMU "
            "starting with :Param order by T.ANNPREC desc, AINOMU,AIPREN",
            "select I.INDID from F_IND I left outer join T_IND T on I.INDID=T.INDID where I.UAARNE=:NoEtab and "
            "I.AINOMU starting with :Param order by T.ANNPREC desc, I.AINOMU,I.AIPREN"),
    OK("TdmdPersonnel", "select * from F_IND I where UAARNE=:NoEtab and PRESENT<>'N' order by AIPREN,AINOMU"),
    OK("TdmdPersonnel", "select * from F_IND I where UAARNE=:NoEtab and PRESENT<>'N' order by AINOMN,AINOMU,AIPREN"),
    QUALIFY("TdmdPersonnel",
            "select * from F_IND I left outer join T_IND T on I.INDID=T.INDID where UAARNE=:NoEtab and PRESENT<>'N' "
            "order by T.ACCIDENT desc,AINOMU,AIPREN",
            "select I.* from F_IND I left outer join T_IND T on I.INDID=T.INDID where I.UAARNE=:NoEtab and "
            "I.PRESENT<>'N' order by T.ACCIDENT desc,I.AINOMU,I.AIPREN"),
    QUALIFY("TdmdPersonnel",
            "select * from F_IND I left outer join T_IND T on I.INDID=T.INDID where UAARNE=:NoEtab and PRESENT<>'N' "
            "order by T.HISTO desc,AINOMU,AIPREN",
            "select I.* from F_IND I left outer join T_IND T on I.INDID=T.INDID where I.UAARNE=:NoEtab and "
            "I.PRESENT<>'N' order by T.HISTO desc,I.AINOMU,I.AIPREN"),
    QUALIFY("TdmdPersonnel",
            "select * from F_IND I left outer join T_IND T on I.INDID=T.INDID where UAARNE=:NoEtab and PRESENT<>'N' "
            "order by T.ANNPREC desc,AINOMU,AIPREN",
            "select I.* from F_IND I left outer join T_IND T on I.INDID=T.INDID where I.UAARNE=:NoEtab and "
            "I.PRESENT<>'N' order by T.ANNPREC desc,I.AINOMU,I.AIPREN"),
    QUALIFY("TdmdPersonnel",
            "select PNUM,ACCNAT,ACCDATE,ACCHEURE,PERSNUM from F_ACC A join F_PASSAG P on A.PNUM=P.PNUM where "
            "PERSNUM=:INDID and PNAT<>'E' order by ACCDATE desc, ACCHEURE desc",
            "select A.PNUM,A.ACCNAT,A.ACCDATE,A.ACCHEURE,P.PERSNUM from F_ACC A join F_PASSAG P on A.PNUM=P.PNUM where "
            "P.PERSNUM=:INDID and P.PNAT<>'E' order by A.ACCDATE desc, A.ACCHEURE desc"),
    OK("TdmdPersonnel",
       "insert into F_IND (INDID,AINOMU,AIPREN,AINOMN,AINADD,AITELE,AISEXE,AIADCO,AIADBD,AIADCP,AIADES,UAARNE,PRESENT) "
       "values "
       "(:INDID,:AINOMU,:AIPREN,:AINOMN,:AINADD,:AITELE,:AISEXE,:AIADCO,:AIADBD,:AIADCP,:AIADES,:UAARNE,:PRESENT)"),
    OK("TdmdPersonnel", "update F_IND set "
                        "AINOMU=:AINOMU,AIPREN=:AIPREN,AINOMN=:AINOMN,AINADD=:AINADD,AITELE=:AITELE,AISEXE=:AISEXE,"
                        "AIADNO=:AIADNO,AIADBI=:AIADBI,AIADNV=:AIADNV,AIADDV=:AIADDV,AIADCO=:AIADCO,AIADBD=:AIADBD,"
                        "AIADCP=:AIADCP,AIADES=:AIADES,PRESENT=:PRESENT where INDID=:OLD_INDID"),
    OK("TdmdPersonnel", "delete from F_IND where INDID=:OLD_INDID"),
    OK("TdmdPersMed", "select * from F_PRO order by PROLI"),
    OK("TdmdPersMed", "select * from F_MIF order by MIFNOM,MIFPRE"),
    OK("TdmdPersMed", "select COUNT(*) from F_PASSAG where IMIFIF=:mifid"),
    OK("TdmdPersMed", "insert into F_MIF (MIFID,MIFNOM,MIFPRE,PROID,MIFADR,MIFVILLE,MIFCP,MIFTEL) values "
                      "(:MIFID,:MIFNOM,:MIFPRE,:PROID,:MIFADR,:MIFVILLE,:MIFCP,:MIFTEL)"),
    OK("TdmdPersMed", "update F_MIF set "
                      "MIFNOM=:MIFNOM,MIFPRE=:MIFPRE,PROID=:PROID,MIFADR=:MIFADR,MIFVILLE=:MIFVILLE,MIFCP=:MIFCP,"
                      "MIFTEL=:MIFTEL where MIFID=:OLD_MIFID"),

    // ------------------------------------------------------ record transfer
    OK("TdmdTransfert", "select ELEID,ELENOM, ELEPRE, DIVCOD, ELEDATNAIS,PRESENT from F_ELE where UAARNE=:UAARNE and "
                        "ELEID<>:ELEID order by ELENOM, ELEPRE, DIVCOD"),
    OK("TdmdTransfert", "select INDID,AINOMU, AIPREN, AINADD,PRESENT from F_IND where UAARNE=:UAARNE and INDID<>:INDID "
                        "order by AINOMU, AIPREN"),
    OK("TdmdTransfert", "update F_PASSAG set PERSNUM=:DEST where PERSNUM=:SOURCE"),
    OK("TdmdTransfert", "update F_ACC set PERSNUM=:DEST where PERSNUM=:SOURCE"),
    OK("TdmdTransfert", "update F_IMC set ELEID=:DEST where ELEID=:SOURCE"),
    OK("TdmdTransfert", "update H_PASSAG set PERSNUM=:DEST where PERSNUM=:SOURCE"),
    OK("TdmdTransfert", "update H_IMC set ELEID=:DEST where ELEID=:SOURCE"),
    OK("TdmdTransfert", "delete from F_ELFI where ELEID=:DEST"),
    OK("TdmdTransfert", "update F_ELFI set ELEID=:DEST where ELEID=:SOURCE"),
    OK("TdmdTransfert", "update F_PATH set ELEID=:DEST where ELEID=:SOURCE"),
    OK("TdmdTransfert", "update F_VACCEL set ELEID=:DEST where ELEID=:SOURCE"),

    // --------------------------------------------------------- visit window
    USE("TdmdPassage", "select * from F_ELE where ELEID=12", "select * from F_ELE where ELEID=:ELEID"),
    USE("TdmdPassage", "select * from F_IND where INDID=12", "select * from F_IND where INDID=:INDID"),
    OK("TdmdPassage", "select * from F_PASSAG"),
    OK("TdmdPassage", "select * from F_PASSAG where PNUM=:PNUM"),
    OK("TdmdPassage", "insert into F_PASSAG "
                      "(PNUM,PDA,PHA,PHD,PELEREG,PDIVCOD,PNAT,PAU,PSY,PSD,POBS,PVMT,PMOTE,PNP,DESTID,IMIFIF,IMIFME,"
                      "PERSNUM,PERSCAT,MEFLCF,MEFLCM,UAARNE,PORDRE) values "
                      "(:PNUM,:PDA,:PHA,:PHD,:PELEREG,:PDIVCOD,:PNAT,:PAU,:PSY,:PSD,:POBS,:PVMT,:PMOTE,:PNP,:DESTID,:"
                      "IMIFIF,:IMIFME,:PERSNUM,:PERSCAT,:MEFLCF,:MEFLCM,:UAARNE,:PORDRE)"),
    OK("TdmdPassage",
       "update F_PASSAG set "
       "PDA=:PDA,PHA=:PHA,PHD=:PHD,PELEREG=:PELEREG,PDIVCOD=:PDIVCOD,PNAT=:PNAT,PAU=:PAU,PSY=:PSY,PSD=:PSD,POBS=:POBS,"
       "PVMT=:PVMT,PMOTE=:PMOTE,PNP=:PNP,DESTID=:DESTID,IMIFIF=:IMIFIF,IMIFME=:IMIFME,PERSNUM=:PERSNUM,PERSCAT=:"
       "PERSCAT,MEFLCF=:MEFLCF,MEFLCM=:MEFLCM,UAARNE=:UAARNE,PORDRE=:PORDRE where PNUM=:OLD_PNUM"),
    OK("TdmdPassage", "select * from F_PASMOT where PNUM=:PNUM and MOTTY='*'"),
    OK("TdmdPassage", "insert into F_PASMOT (PNUM,MOTID,MOTTY) values (:PNUM,:MOTID,:MOTTY)"),
    OK("TdmdPassage", "delete from F_PASMOT where PNUM=:OLD_PNUM and MOTID=:OLD_MOTID and MOTTY=:OLD_MOTTY"),
    OK("TdmdPassage", "select * from F_PASAR where PNUM=:PNUM"),
    OK("TdmdPassage", "insert into F_PASAR (PNUM,ARID) values (:PNUM,:ARID)"),
    OK("TdmdPassage", "delete from F_PASAR where PNUM=:OLD_PNUM and ARID=:OLD_ARID"),
    OK("TdmdPassage", "select * from F_LIAIEL where PNUM=:PNUM"),
    OK("TdmdPassage", "insert into F_LIAIEL (PNUM,LIAIID) values (:PNUM,:LIAIID)"),
    OK("TdmdPassage", "delete from F_LIAIEL where PNUM=:OLD_PNUM and LIAIID=:OLD_LIAIID"),
    OK("TdmdPassage", "select * from F_ACC where PNUM=:PNUM"),
    OK("TdmdPassage", "insert into F_ACC "
                      "(PNUM,ACCDATE,ACCHEURE,ACCNAT,ACCNTI,ACCPTI,ACCOBS,ACCDCI,ACCDCF,ACCDPFS,ACCDFS,ACCCDIDP,"
                      "ACCCDIDS,LIEUID,LESID,SIEGLI,SIEGLIS,PERSNUM,PERSCAT) values "
                      "(:PNUM,:ACCDATE,:ACCHEURE,:ACCNAT,:ACCNTI,:ACCPTI,:ACCOBS,:ACCDCI,:ACCDCF,:ACCDPFS,:ACCDFS,:"
                      "ACCCDIDP,:ACCCDIDS,:LIEUID,:LESID,:SIEGLI,:SIEGLIS,:PERSNUM,:PERSCAT)"),
    OK("TdmdPassage",
       "update F_ACC set "
       "ACCDATE=:ACCDATE,ACCHEURE=:ACCHEURE,ACCNAT=:ACCNAT,ACCNTI=:ACCNTI,ACCPTI=:ACCPTI,ACCOBS=:ACCOBS,ACCDCI=:ACCDCI,"
       "ACCDCF=:ACCDCF,ACCDPFS=:ACCDPFS,ACCDFS=:ACCDFS,ACCCDIDP=:ACCCDIDP,ACCCDIDS=:ACCCDIDS,LIEUID=:LIEUID,LESID=:"
       "LESID,SIEGLI=:SIEGLI,SIEGLIS=:SIEGLIS,PERSNUM=:PERSNUM,PERSCAT=:PERSCAT where PNUM=:OLD_PNUM"),
    OK("TdmdPassage", "delete from F_ACC where PNUM=:OLD_PNUM"),
    OK("TdmdPassage", "select * from F_DISPEL where PNUM=:PNUM"),
    OK("TdmdPassage", "insert into F_DISPEL (DISPI,PNUM,MIFID,DISPDD,DISPDF,DISPMF,DISPOBS) values "
                      "(:DISPI,:PNUM,:MIFID,:DISPDD,:DISPDF,:DISPMF,:DISPOBS)"),
    OK("TdmdPassage",
       "update F_DISPEL set DISPI=:DISPI,MIFID=:MIFID,DISPDD=:DISPDD,DISPDF=:DISPDF,DISPMF=:DISPMF,DISPOBS=:DISPOBS "
       "where DISPI=:OLD_DISPI and PNUM=:OLD_PNUM"),
    OK("TdmdPassage", "delete from F_DISPEL where DISPI=:OLD_DISPI and PNUM=:OLD_PNUM"),
    OK("TdmdPassage", "select D.*, P.PDA, P.PHA from F_DISPEL D join F_PASSAG P on D.PNUM=P.PNUM where "
                      "P.PERSNUM=:PERSNUM and P.UAARNE=:UAARNE and P.PNUM<>:PNUM order by D.DISPDD, D.DISPDF"),
    OK("TdmdPassage", "select * from F_DEPINF where PNUM=:PNUM"),
    OK("TdmdPassage", "insert into F_DEPINF "
                      "(PNUM,DEPOUIE,DEPVUE,DEPPOIDS,DEPT,DEPSQUEL,DEPDENT,DEPVACC,DEPEC,DEPCOMP,DEPHYG,DEPNC,DEPSM,"
                      "DEPI,DEPCS,DEPVM,DEPTYP,DEPAV,DEPOBS) values "
                      "(:PNUM,:DEPOUIE,:DEPVUE,:DEPPOIDS,:DEPT,:DEPSQUEL,:DEPDENT,:DEPVACC,:DEPEC,:DEPCOMP,:DEPHYG,:"
                      "DEPNC,:DEPSM,:DEPI,:DEPCS,:DEPVM,:DEPTYP,:DEPAV,:DEPOBS)"),
    OK("TdmdPassage",
       "update F_DEPINF set "
       "DEPOUIE=:DEPOUIE,DEPVUE=:DEPVUE,DEPPOIDS=:DEPPOIDS,DEPT=:DEPT,DEPSQUEL=:DEPSQUEL,DEPDENT=:DEPDENT,DEPVACC=:"
       "DEPVACC,DEPEC=:DEPEC,DEPCOMP=:DEPCOMP,DEPHYG=:DEPHYG,DEPNC=:DEPNC,DEPSM=:DEPSM,DEPI=:DEPI,DEPCS=:DEPCS,DEPVM=:"
       "DEPVM,DEPTYP=:DEPTYP,DEPAV=:DEPAV,DEPOBS=:DEPOBS where PNUM=:OLD_PNUM"),
    OK("TdmdPassage", "delete from F_DEPINF where PNUM=:OLD_PNUM"),
    OK("TdmdPassage", "select * from F_IMC where PNUM=:PNUM and ELEID=:PERSNUM"),
    OK("TdmdPassage", "insert into F_IMC (PNUM,ELEID,IMCPOIDS,IMCTAILLE) values (:PNUM,:ELEID,:IMCPOIDS,:IMCTAILLE)"),
    OK("TdmdPassage",
       "update F_IMC set IMCPOIDS=:IMCPOIDS,IMCTAILLE=:IMCTAILLE where PNUM=:OLD_PNUM and ELEID=:OLD_ELEID"),
    OK("TdmdPassage", "delete from F_IMC where PNUM=:OLD_PNUM and ELEID=:OLD_ELEID"),
    OK("TdmdPassage", "select * from F_PASAVI where PNUM=:PNUM"),
    OK("TdmdPassage",
       "insert into F_PASAVI (PNUM,AVISID,RETOUR,QUAINF,RAPPEL) values (:PNUM,:AVISID,:RETOUR,:QUAINF,:RAPPEL)"),
    OK("TdmdPassage",
       "update F_PASAVI set RETOUR=:RETOUR,QUAINF=:QUAINF,RAPPEL=:RAPPEL where PNUM=:OLD_PNUM and AVISID=:OLD_AVISID"),
    OK("TdmdPassage", "delete from F_PASAVI where PNUM=:OLD_PNUM and AVISID=:OLD_AVISID"),
    OK("TdmdPassage", "select * from F_MOTIF where (MOTID <= 8 or MOTID = 32) and FSELEC is null order by MOTLIB"),
    OK("TdmdPassage", "select * from F_MOTIF where MOTID > 8 and MOTID not in (13,14,15,16,31,32,33) and FSELEC is "
                      "null order by MOTLIB"),
    OK("TdmdPassage", "select * from F_MOTIF where MOTID in (13,14,15,16,31) and FSELEC is null order by MOTLIB"),
    OK("TdmdPassage", "select * from F_DEST where FSELEC is null order by DESTL"),
    OK("TdmdPassage", "select * from F_LIAI where FSELEC is null order by LIAILIB"),
    OK("TdmdPassage", "select * from F_IDISP where FSELEC is null order by DISPL"),
    OK("TdmdPassage", "select * from F_LIEU order by LIEULIB"),
    OK("TdmdPassage", "select * from F_SIEGEL order by SIEGLL"),
    OK("TdmdPassage", "select * from F_NATL order by LESNAT"),
    OK("TdmdPassage", "select * from F_ACCCD where ACCCDIDS is null order by ACCCDLIB"),
    OK("TdmdPassage", "select * from F_ACCCD where ACCCDIDP=:ACCCDIDP and ACCCDIDS is not null order by ACCCDLIB"),
    OK("TdmdPassage", "select * from F_AVIS order by AVISID"),
    OK("TdmdPassage", "select * from F_TABNI where TABNAT='AS' and FSELEC is null order by TABLIL"),
    OK("TdmdPassage", "select * from F_TABNI where TABNAT='DI' and FSELEC is null order by TABLIL"),
    OK("TdmdPassage", "select * from F_TABNI where TABNAT='DD' and FSELEC is null order by TABLIL"),
    OK("TdmdPassage", "select * from F_TABNI where TABNAT='AF' and FSELEC is null order by TABLIL"),
    OK("TdmdPassage", "select * from F_MIF M join F_PRO P on M.PROID=P.PROID order by M.MIFNOM"),

    // --------------------------------------- visit history and day synthesis
    OK("TdmdHistoPass",
       "select PNUM,PNAT,PDA,PHA,PHD,DESTID,PSY,PSD,POBS,PERSNUM from F_PASSAG\nwhere PERSNUM=:ELEID order by PDA,PHA"),
    OK("TdmdHistoPass",
       "select PNUM,PNAT,PDA,PHA,PHD,DESTID,PSY,PSD,POBS,PERSNUM from F_PASSAG\nwhere PERSNUM=:INDID order by PDA,PHA"),
    USE("TdmdHistoPass", "select * from F_ELE\nwhere ELEID=12", "select * from F_ELE where ELEID=:ELEID"),
    USE("TdmdHistoPass", "select * from F_IND\nwhere INDID=12", "select * from F_IND where INDID=:INDID"),
    OK("TdmdHistoPass", "select PNUM,PERSNUM, PERSCAT, PDIVCOD, PDA, PHA from F_PASSAG where PDA >= :DateDeb and PDA "
                        "<= :DateFin and UAARNE=:NoEtab and PNAT <> 'E' order by PDA, PHA"),
    OK("TdmdHistoPass", "select ELENOM,ELEPRE from F_ELE where ELEID=:PERSNUM"),
    OK("TdmdHistoPass", "select AINOMU,AIPREN from F_IND where INDID=:PERSNUM"),
    OK("TdmdHistoPass", "select TABLIC,TABLIL from F_TABNI where TABNAT='NS' and TABLIC=:PNAT"),

    // ---------------------------------------------- medical records, previous years
    OK("TdmdRensgtMed", "select * from F_ELE where ELEID=:NoElev"),
    OK("TdmdRensgtMed", "select * from F_TABNI where TABNAT='RE' order by TABLIL"),
    OK("TdmdRensgtMed", "select * from F_VACC where FSELEC is null order by VACCLIB"),
    OK("TdmdRensgtMed", "insert into F_ELFI "
                        "(ELEID,ELFIFM,ELFIPU,ELFIPAI,ELFIACCO,ELFIHAND,ELFICMU,ELFICMUN,ELFICMUM,ELFICMUD,ELFICMUF,"
                        "ELFIAS,ELFIDAS,QUALID,MIFID,ELFIOBS,ELFIAIU,ELFIDAIU) values "
                        "(:ELEID,:ELFIFM,:ELFIPU,:ELFIPAI,:ELFIACCO,:ELFIHAND,:ELFICMU,:ELFICMUN,:ELFICMUM,:ELFICMUD,:"
                        "ELFICMUF,:ELFIAS,:ELFIDAS,:QUALID,:MIFID,:ELFIOBS,:ELFIAIU,:ELFIDAIU)"),
    OK("TdmdRensgtMed",
       "update F_ELFI set "
       "ELFIFM=:ELFIFM,ELFIPU=:ELFIPU,ELFIPAI=:ELFIPAI,ELFIACCO=:ELFIACCO,ELFIHAND=:ELFIHAND,ELFICMU=:ELFICMU,ELFICMUN="
       ":ELFICMUN,ELFICMUM=:ELFICMUM,ELFICMUD=:ELFICMUD,ELFICMUF=:ELFICMUF,ELFIAS=:ELFIAS,ELFIDAS=:ELFIDAS,QUALID=:"
       "QUALID,MIFID=:MIFID,ELFIOBS=:ELFIOBS,ELFIAIU=:ELFIAIU,ELFIDAIU=:ELFIDAIU where ELEID=:OLD_ELEID"),
    OK("TdmdRensgtMed", "delete from F_ELFI where ELEID=:OLD_ELEID"),
    OK("TdmdRensgtMed",
       "insert into F_PATH "
       "(ELEID,PATHASTH,PATHBRON,PATHMACA,PATHCD,PATHCOQU,PATHDENG,PATHDIAB,PATHOREI,PATHMYO,PATHMC,PATHHA,PATHH,"
       "PATHHEMO,PATHCREP,PATHEXE,PATHPA,PATHPV,PATHPOLI,PATHRUBE,PATHSCAR,PATHVARI,PATHAUTRE,PATHMUC,PATHZONA,"
       "PATHDIPH,PATHLEPT,PATHCIGU,PATHRAA,PATHPIT,PATHDMAJ,PATHMEDI,PATHAMAL,PATHALLE,PATHIC,PATHOBSE) values "
       "(:ELEID,:PATHASTH,:PATHBRON,:PATHMACA,:PATHCD,:PATHCOQU,:PATHDENG,:PATHDIAB,:PATHOREI,:PATHMYO,:PATHMC,:PATHHA,"
       ":PATHH,:PATHHEMO,:PATHCREP,:PATHEXE,:PATHPA,:PATHPV,:PATHPOLI,:PATHRUBE,:PATHSCAR,:PATHVARI,:PATHAUTRE,:"
       "PATHMUC,:PATHZONA,:PATHDIPH,:PATHLEPT,:PATHCIGU,:PATHRAA,:PATHPIT,:PATHDMAJ,:PATHMEDI,:PATHAMAL,:PATHALLE,:"
       "PATHIC,:PATHOBSE)"),
    OK("TdmdRensgtMed", "delete from F_PATH where ELEID=:OLD_ELEID"),
    OK("TdmdRensgtMed", "select V.*, C.VACCLIB from F_VACCEL V join F_VACC C on V.VACCID=C.VACCID where V.ELEID=:ELEID "
                        "and V.VACCNAT<>'AJ' order by C.VACCLIB, V.VACCDAT"),
    OK("TdmdRensgtMed", "select * from F_VACCEL where ELEID=:ELEID and VACCID=:VACCID and VACCNAT='AJ'"),
    OK("TdmdRensgtMed",
       "select COUNT(*) from F_VACCEL where ELEID=:ELEID and VACCID=:VACCID and VACCNAT=:VACCNAT and VACCDAT=:VACCDAT"),
    OK("TdmdRensgtMed",
       "insert into F_VACCEL (ELEID,VACCID,VACCDAT,VACCNAT,VACCEE) values (:ELEID,:VACCID,:VACCDAT,:VACCNAT,:VACCEE)"),
    OK("TdmdRensgtMed", "update F_VACCEL set VACCID=:VACCID,VACCDAT=:VACCDAT,VACCNAT=:VACCNAT,VACCEE=:VACCEE where "
                        "ELEID=:OLD_ELEID and VACCID=:OLD_VACCID and VACCDAT=:OLD_VACCDAT and VACCNAT=:OLD_VACCNAT"),
    OK("TdmdRensgtMed", "delete from F_VACCEL where ELEID=:OLD_ELEID and VACCID=:OLD_VACCID and VACCNAT=:OLD_VACCNAT "
                        "and VACCDAT is null"),
    OK("TdmdAnneesPrec", "select distinct ANNEE from H_PASSAG order by ANNEE"),
    OK("TdmdAnneesPrec", "select * from H_PASSAG where PERSNUM=:PERSNUM and PERSCAT=:PERSCAT and UAARNE=:UAARNE"),
    USE("TdmdAnneesPrec",
        "select * from H_PASSAG where PERSNUM=:PERSNUM and PERSCAT=:PERSCAT and UAARNE=:UAARNE\nand ANNEE=2006",
        "select * from H_PASSAG where PERSNUM=:PERSNUM and PERSCAT=:PERSCAT and UAARNE=:UAARNE and ANNEE=:ANNEE"),
    OK("TdmdAnneesPrec", "select * from H_PASMOT where PNUM=:PNUM"),
    OK("TdmdAnneesPrec", "select * from H_LIAIEL where PNUM=:PNUM"),
    OK("TdmdAnneesPrec", "select * from H_DISPEL where PNUM=:PNUM"),
    OK("TdmdAnneesPrec", "select * from H_PASAVI where PNUM=:PNUM"),
    OK("TdmdAnneesPrec", "select * from H_IMC where PNUM=:PNUM"),
    OK("TdmdAnneesPrec", "select * from H_DEPINF where PNUM=:PNUM"),

    // ----------------------------------------------------------- activities
    USE("TdmdActAE", "select * from F_ACT where\nTYPACTID = 1\nand MIFID = 12\norder by ACTRDAT",
        "select * from F_ACT where TYPACTID = :TYPACTID and MIFID = :MIFID order by ACTRDAT"),
    OK("TdmdActAE", "select * from F_PROJ order by PROJLIB"),
    OK("TdmdActAE", "select * from F_THEME order by THEMELIB"),
    OK("TdmdActProjet", "select * from F_ACT where PROJID=:PROJID"),
    OK("TdmdActAE", "insert into F_ACT "
                    "(ACTNO,TYPACTID,MIFID,PROJID,ACTRDAT,ACTOBS,ACTTHE,ACTEDUTY,ACTEDUCO,ACTEDUNB,ACTOA,ACTEDUS,"
                    "ACTFOR,ACTPERS,ACTEE,ACTTUT,ACTDAEG,ACTDAMT,ACTDAM,ACTDAVS,ACTDAHSE,ACTREOR,ACTNBJFR,ACTPERSNB,"
                    "ACTEENB,ACTTUTNB,ACTTHEID) values "
                    "(:ACTNO,:TYPACTID,:MIFID,:PROJID,:ACTRDAT,:ACTOBS,:ACTTHE,:ACTEDUTY,:ACTEDUCO,:ACTEDUNB,:ACTOA,:"
                    "ACTEDUS,:ACTFOR,:ACTPERS,:ACTEE,:ACTTUT,:ACTDAEG,:ACTDAMT,:ACTDAM,:ACTDAVS,:ACTDAHSE,:ACTREOR,:"
                    "ACTNBJFR,:ACTPERSNB,:ACTEENB,:ACTTUTNB,:ACTTHEID)"),
    OK("TdmdActAE", "update F_ACT set "
                    "TYPACTID=:TYPACTID,PROJID=:PROJID,ACTRDAT=:ACTRDAT,ACTOBS=:ACTOBS,ACTTHE=:ACTTHE,ACTEDUTY=:"
                    "ACTEDUTY,ACTEDUCO=:ACTEDUCO,ACTEDUNB=:ACTEDUNB,ACTOA=:ACTOA,ACTEDUS=:ACTEDUS,ACTNBJFR=:ACTNBJFR,"
                    "ACTTHEID=:ACTTHEID where ACTNO=:OLD_ACTNO"),
    OK("TdmdActAE", "delete from F_ACT where ACTNO=:OLD_ACTNO"),
    OK("TdmdActProjet", "insert into F_PROJ (PROJID,PROJLIB,PROJOBS) values (:PROJID,:PROJLIB,:PROJOBS)"),
    OK("TdmdActProjet", "update F_PROJ set PROJLIB=:PROJLIB,PROJOBS=:PROJOBS where PROJID=:OLD_PROJID"),
    OK("TdmdActProjet", "delete from F_PROJ where PROJID=:OLD_PROJID"),
    OK("TdmdActProjet", "select COUNT(*) from F_ACT where PROJID=:PROJID"),

    // ------------------------------------------------------- log book, volume 1
    OK("TdmdImpCahierV1", "select * from F_PASSAG where UAARNE=:NoEtab and PNAT <> 'E'\norder by PDA,PHA"),
    OK("TdmdImpCahierV1", "select * from F_PASSAG where UAARNE=:NoEtab and PNAT <> 'E'\n and PDA between :Jour1 and "
                          ":Jour2\norder by PDA,PHA"),
    OK("TdmdImpCahierV1", "select ELENOM,ELEPRE,ELEDATNAIS from F_ELE where ELEID=:PERSNUM"),
    OK("TdmdImpCahierV1", "select AINOMU,AIPREN,PRESENT from F_IND where INDID=:PERSNUM"),
    OK("TdmdImpCahierV1", "select MEFCOD from F_MEF where MEFLCF=:MEFLCF and UAARNE=:UAARNE"),
    OK("TdmdImpCahierV1", "select * from F_PASMOT where PNUM=:PNUM and MOTTY='*'"),
    OK("TdmdImpCahierV1", "select * from F_DEPINF where PNUM=:PNUM and DEPI='O'"),
    OK("TdmdImpCahierV1", "select * from F_DEPINF where PNUM=:PNUM and DEPVM='O'"),
    OK("TdmdImpCahierV1", "select * from F_PASMOT where PNUM=:PNUM and MOTTY='*' and MOTID in (13,14,15,16,31)"),
    OK("TdmdImpCahierV1", "select PNUM from F_PASSAG where UAARNE=:NoEtab and PNAT <> 'E' order by PDA,PHA"),
    OK("TdmdImpCahierV1",
       "select COUNT(DISTINCT PNUM) from F_PASSAG\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT <> 'E'"),
    OK("TdmdImpCahierV1", "select COUNT(DISTINCT PNUM) from F_PASSAG\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT <> "
                          "'E'\nand PELEREG in ('0','1') and F_PASSAG.MEFLCF not in (select MEFLCF from F_MEF where "
                          "MEFCOD starting with '3' or MEFCOD starting with '4')"),
    OK("TdmdImpCahierV1",
       "select COUNT(DISTINCT PNUM) from F_PASSAG\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT <> 'E'\nand "
       "F_PASSAG.MEFLCF in (select MEFLCF from F_MEF where MEFCOD starting with '3' or MEFCOD starting with '4')"),
    QUALIFY("TdmdImpCahierV1",
            "select COUNT(DISTINCT PNUM) from F_PASSAG,F_IND\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT <> "
            "'E'\nand F_PASSAG.PERSNUM=F_IND.INDID and F_IND.PRESENT<>'E' and PERSCAT='P'",
            "select COUNT(DISTINCT F_PASSAG.PNUM) from F_PASSAG,F_IND where F_PASSAG.UAARNE=:NoEtab and F_PASSAG.PDA < "
            ":Jour and F_PASSAG.PNAT <> 'E' and F_PASSAG.PERSNUM=F_IND.INDID and F_IND.PRESENT<>'E' and "
            "F_PASSAG.PERSCAT='P'"),
    QUALIFY("TdmdImpCahierV1",
            "select COUNT(DISTINCT PNUM) from F_PASSAG,F_IND\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT <> "
            "'E'\nand F_PASSAG.PERSNUM=F_IND.INDID and F_IND.PRESENT='E'",
            "select COUNT(DISTINCT F_PASSAG.PNUM) from F_PASSAG,F_IND where F_PASSAG.UAARNE=:NoEtab and F_PASSAG.PDA < "
            ":Jour and F_PASSAG.PNAT <> 'E' and F_PASSAG.PERSNUM=F_IND.INDID and F_IND.PRESENT='E'"),
    OK("TdmdImpCahierV1",
       "select COUNT(DISTINCT PNUM) from F_PASSAG\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT='H'"),
    OK("TdmdImpCahierV1", "select COUNT(DISTINCT PNUM) from F_PASSAG\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT <> "
                          "'E'\nand PAU='O' and PHA>'06:59:59' and PHA<'21:00'"),
    OK("TdmdImpCahierV1", "select COUNT(DISTINCT PNUM) from F_PASSAG\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT <> "
                          "'E'\nand PAU='O' and not(PHA>'06:59:59' and PHA<'21:00')"),
    OK("TdmdImpCahierV1",
       "select COUNT(DISTINCT PNUM) from F_PASSAG\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT <> 'E'\nand DESTID=1"),
    QUALIFY(
        "TdmdImpCahierV1",
        "select COUNT(DISTINCT PNUM) from F_PASSAG,F_LIAIEL\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT <> 'E'\nand "
        "F_PASSAG.PNUM=F_LIAIEL.PNUM and LIAIID in (11,12,13)",
        "select COUNT(DISTINCT F_PASSAG.PNUM) from F_PASSAG,F_LIAIEL where F_PASSAG.UAARNE=:NoEtab and F_PASSAG.PDA < "
        ":Jour and F_PASSAG.PNAT <> 'E' and F_PASSAG.PNUM=F_LIAIEL.PNUM and F_LIAIEL.LIAIID in (11,12,13)"),
    QUALIFY("TdmdImpCahierV1",
            "select COUNT(DISTINCT PNUM) from F_PASSAG,F_LIAIEL\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT <> "
            "'E'\nand F_PASSAG.PNUM=F_LIAIEL.PNUM and LIAIID > 13",
            "select COUNT(DISTINCT F_PASSAG.PNUM) from F_PASSAG,F_LIAIEL where F_PASSAG.UAARNE=:NoEtab and "
            "F_PASSAG.PDA < :Jour and F_PASSAG.PNAT <> 'E' and F_PASSAG.PNUM=F_LIAIEL.PNUM and F_LIAIEL.LIAIID > 13"),
    QUALIFY(
        "TdmdImpCahierV1",
        "select COUNT(DISTINCT PNUM) from F_PASSAG,F_PASMOT\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT <> 'E'\nand "
        "F_PASSAG.PNUM=F_PASMOT.PNUM and MOTTY='*' and MOTID=1",
        "select COUNT(DISTINCT F_PASSAG.PNUM) from F_PASSAG,F_PASMOT where F_PASSAG.UAARNE=:NoEtab and F_PASSAG.PDA < "
        ":Jour and F_PASSAG.PNAT <> 'E' and F_PASSAG.PNUM=F_PASMOT.PNUM and F_PASMOT.MOTTY='*' and F_PASMOT.MOTID=1"),
    QUALIFY("TdmdImpCahierV1",
            "select COUNT(DISTINCT PNUM) from F_PASSAG,F_PASMOT\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT <> "
            "'E'\nand F_PASSAG.PNUM=F_PASMOT.PNUM and MOTTY='*' and MOTID in (13,14,15,16,31)",
            "select COUNT(DISTINCT F_PASSAG.PNUM) from F_PASSAG,F_PASMOT where F_PASSAG.UAARNE=:NoEtab and "
            "F_PASSAG.PDA < :Jour and F_PASSAG.PNAT <> 'E' and F_PASSAG.PNUM=F_PASMOT.PNUM and F_PASMOT.MOTTY='*' and "
            "F_PASMOT.MOTID in (13,14,15,16,31)"),
    QUALIFY("TdmdImpCahierV1",
            "select COUNT(DISTINCT PNUM) from F_PASSAG,F_DEPINF\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT <> "
            "'E'\nand F_PASSAG.PNUM=F_DEPINF.PNUM and DEPI='O'",
            "select COUNT(DISTINCT F_PASSAG.PNUM) from F_PASSAG,F_DEPINF where F_PASSAG.UAARNE=:NoEtab and "
            "F_PASSAG.PDA < :Jour and F_PASSAG.PNAT <> 'E' and F_PASSAG.PNUM=F_DEPINF.PNUM and F_DEPINF.DEPI='O'"),
    QUALIFY("TdmdImpCahierV1",
            "select COUNT(DISTINCT PNUM) from F_PASSAG,F_DEPINF\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT <> "
            "'E'\nand F_PASSAG.PNUM=F_DEPINF.PNUM and DEPTYP='01'",
            "select COUNT(DISTINCT F_PASSAG.PNUM) from F_PASSAG,F_DEPINF where F_PASSAG.UAARNE=:NoEtab and "
            "F_PASSAG.PDA < :Jour and F_PASSAG.PNAT <> 'E' and F_PASSAG.PNUM=F_DEPINF.PNUM and F_DEPINF.DEPTYP='01'"),
    QUALIFY("TdmdImpCahierV1",
            "select COUNT(DISTINCT PNUM) from F_PASSAG,F_PASAR\nwhere UAARNE=:NoEtab and PDA < :Jour and PNAT <> "
            "'E'\nand F_PASSAG.PNUM=F_PASAR.PNUM",
            "select COUNT(DISTINCT F_PASSAG.PNUM) from F_PASSAG,F_PASAR where F_PASSAG.UAARNE=:NoEtab and F_PASSAG.PDA "
            "< :Jour and F_PASSAG.PNAT <> 'E' and F_PASSAG.PNUM=F_PASAR.PNUM"),
    USE("TdmdImpCahierV1",
        "select PDA-6574 as JOURNAIS,PERSNUM from F_PASSAG,F_PASMOT where F_PASSAG.PNUM=F_PASMOT.PNUM and "
        "UAARNE=:NoEtab and PDA<:Jour and PNAT<>'E' and MOTTY='*' and (MOTID=29 or MOTID=30)",
        "select F_PASSAG.PDA-6574 as JOURNAIS,F_PASSAG.PERSNUM from F_PASSAG,F_PASMOT where "
        "F_PASSAG.PNUM=F_PASMOT.PNUM and F_PASSAG.UAARNE=:NoEtab and F_PASSAG.PDA<:Jour and F_PASSAG.PNAT<>'E' and "
        "F_PASMOT.MOTTY='*' and (F_PASMOT.MOTID=29 or F_PASMOT.MOTID=30)"),
    OK("TdmdImpCahierV1", "select ELEID from F_ELE where ELEID=:PERSNUM and ELEDATNAIS>=:JOURNAIS"),

    // ------------------------------------------------------- log book, volume 2
    OK("TdmdImpCahierV2",
       "select * from F_ACT where MIFID= :NoInf and ACTRDAT between :Jour1 and :Jour2 order by ACTRDAT,ACTTHE"),
    OK("TdmdImpCahierV2", "select * from F_MIF where MIFID=:NoInf"),
    OK("TdmdImpCahierV2", "select * from F_PROJ"),

    // ------------------------------------------------------- visit report
    OK("TdmdImpPassage", "select * from F_PASSAG where PNUM=:NoPassag"),
    OK("TdmdImpPassage", "select ELENOM,ELEPRE from F_ELE where ELEID=:PERSNUM and UAARNE=:UAARNE"),
    OK("TdmdImpPassage", "select AINOMU,AIPREN from F_IND where INDID=:PERSNUM and UAARNE=:UAARNE"),
    OK("TdmdImpPassage", "select TABLIL from F_TABN where TABNAT='RG' and TABCOD=:PELEREG"),
    OK("TdmdImpPassage", "select * from F_MIF where MIFID=:IMIFIF"),
    OK("TdmdImpPassage", "select * from F_DEST where DESTID=:DESTID"),
    OK("TdmdImpPassage",
       "select L.LIAIID, L.LIAILIB from F_LIAIEL E join F_LIAI L on E.LIAIID=L.LIAIID where E.PNUM=:PNUM"),
    OK("TdmdImpPassage", "select distinct P.PNUM, P.MOTID, M.MOTLIB from F_PASMOT P join F_MOTIF M on P.MOTID=M.MOTID "
                         "where P.PNUM=:PNUM and P.MOTTY='*'"),
    OK("TdmdImpPassage", "select * from F_TABNI where TABNAT='DD' and TABCOD=:DEPTYP"),
    OK("TdmdImpPassage", "select * from F_TABNI where TABNAT='AF' and TABCOD=:DEPAV"),
    OK("TdmdImpPassage", "select * from F_IDISP where DISPI=:DISPI"),
    OK("TdmdImpPassage", "select * from F_TABNI where TABNAT='DI' and TABCOD=:DISPMF"),
    OK("TdmdImpPassage", "select * from F_TABNI where TABNAT='AN' and TABCOD=:ACCNAT"),
    OK("TdmdImpPassage", "select * from F_TABNI where TABNAT='AS' and TABCOD=:SIEGLIS"),
    OK("TdmdImpPassage", "select * from F_ACCCD where ACCCDIDP=:ACCCDIDP and ACCCDIDS is null"),
    OK("TdmdImpPassage", "select * from F_ACCCD where ACCCDIDP=:ACCCDIDP and ACCCDIDS=:ACCCDIDS"),
    OK("TdmdImpPassage",
       "select PNUM,PNAT,PDA,PHA,PHD,DESTID,PSY,PSD,PNP,POBS from F_PASSAG where PERSNUM=:PERSNUM and PNAT <> 'E'"),
    OK("TdmdImpPassage", "select PNUM,PNAT,PDA,PHA,PHD,DESTID,PSY,PSD,PNP,POBS from F_PASSAG where PERSNUM=:PERSNUM "
                         "and PNAT <> 'E'\nand PDA >= :DateDeb and PDA <= :DateFin"),
    OK("TdmdImpPassage",
       "select * from F_DISPEL where PNUM in (select PNUM from F_PASSAG where PERSNUM=:PERSNUM)\norder by DISPDD"),
    OK("TdmdImpPassage", "select * from F_DISPEL where PNUM in (select PNUM from F_PASSAG where PERSNUM=:PERSNUM)\nand "
                         "DISPDD >= :DateDeb and DISPDD <= :DateFin\norder by DISPDD"),
    OK("TdmdImpPassage", "select TABLIC,TABLIL from F_TABNI where TABNAT='NS' and TABLIC=:PNAT"),

    // ------------------------------------------------------ registers and notices
    OK("TdmdImpRegistres", "select * from F_DIV where UAARNE=:NoEtab order by DIVCOD"),
    QUALIFY(
        "TdmdImpRegistres",
        "select UAARNE,DIVCOD,ELENOM,ELEPRE,DISPL,DISPDD,DISPDF,TABLIL from F_DISPEL D,F_PASSAG P,F_ELE E,F_IDISP "
        "I,F_TABNI T where D.PNUM=P.PNUM and D.DISPI=I.DISPI and P.PERSNUM=E.ELEID and D.DISPMF=T.TABCOD and "
        "T.TABNAT=\"DI\" and P.UAARNE=:NoEtab and P.PNAT<>'E'\n\norder by DIVCOD,ELENOM,ELEPRE",
        "select P.UAARNE,E.DIVCOD,E.ELENOM,E.ELEPRE,I.DISPL,D.DISPDD,D.DISPDF,T.TABLIL from F_DISPEL D,F_PASSAG "
        "P,F_ELE E,F_IDISP I,F_TABNI T where D.PNUM=P.PNUM and D.DISPI=I.DISPI and P.PERSNUM=E.ELEID and "
        "D.DISPMF=T.TABCOD and T.TABNAT='DI' and P.UAARNE=:NoEtab and P.PNAT<>'E' order by E.DIVCOD,E.ELENOM,E.ELEPRE"),
    QUALIFY("TdmdImpRegistres",
            "select UAARNE,DIVCOD,ELENOM,ELEPRE,DISPL,DISPDD,DISPDF,TABLIL from F_DISPEL D,F_PASSAG P,F_ELE E,F_IDISP "
            "I,F_TABNI T where D.PNUM=P.PNUM and D.DISPI=I.DISPI and P.PERSNUM=E.ELEID and D.DISPMF=T.TABCOD and "
            "T.TABNAT=\"DI\" and P.UAARNE=:NoEtab and P.PNAT<>'E'\nand DIVCOD is null\norder by DIVCOD,ELENOM,ELEPRE",
            "select P.UAARNE,E.DIVCOD,E.ELENOM,E.ELEPRE,I.DISPL,D.DISPDD,D.DISPDF,T.TABLIL from F_DISPEL D,F_PASSAG "
            "P,F_ELE E,F_IDISP I,F_TABNI T where D.PNUM=P.PNUM and D.DISPI=I.DISPI and P.PERSNUM=E.ELEID and "
            "D.DISPMF=T.TABCOD and T.TABNAT='DI' and P.UAARNE=:NoEtab and P.PNAT<>'E' and E.DIVCOD is null order by "
            "E.DIVCOD,E.ELENOM,E.ELEPRE"),
    USE_QUALIFIED(
        "TdmdImpRegistres",
        "select UAARNE,DIVCOD,ELENOM,ELEPRE,DISPL,DISPDD,DISPDF,TABLIL from F_DISPEL D,F_PASSAG P,F_ELE E,F_IDISP "
        "I,F_TABNI T where D.PNUM=P.PNUM and D.DISPI=I.DISPI and P.PERSNUM=E.ELEID and D.DISPMF=T.TABCOD and "
        "T.TABNAT=\"DI\" and P.UAARNE=:NoEtab and P.PNAT<>'E'\nand DIVCOD='6A'\norder by DIVCOD,ELENOM,ELEPRE",
        "select P.UAARNE,E.DIVCOD,E.ELENOM,E.ELEPRE,I.DISPL,D.DISPDD,D.DISPDF,T.TABLIL from F_DISPEL D,F_PASSAG "
        "P,F_ELE E,F_IDISP I,F_TABNI T where D.PNUM=P.PNUM and D.DISPI=I.DISPI and P.PERSNUM=E.ELEID and "
        "D.DISPMF=T.TABCOD and T.TABNAT='DI' and P.UAARNE=:NoEtab and P.PNAT<>'E' and E.DIVCOD=:DIVCOD order by "
        "E.DIVCOD,E.ELENOM,E.ELEPRE"),
    QUALIFY("TdmdImpRegistres",
            "select UAARNE,DIVCOD,ELENOM,ELEPRE,DISPL,DISPDD,DISPDF,TABLIL from F_DISPEL D,F_PASSAG P,F_ELE E,F_IDISP "
            "I,F_TABNI T where D.PNUM=P.PNUM and D.DISPI=I.DISPI and P.PERSNUM=E.ELEID and D.DISPMF=T.TABCOD and "
            "T.TABNAT=\"DI\" and P.UAARNE=:NoEtab and P.PNAT<>'E'\n and D.DISPDD <= :DateEnreg  and D.DISPDF >= "
            ":DateEnreg\norder by DIVCOD,ELENOM,ELEPRE",
            "select P.UAARNE,E.DIVCOD,E.ELENOM,E.ELEPRE,I.DISPL,D.DISPDD,D.DISPDF,T.TABLIL from F_DISPEL D,F_PASSAG "
            "P,F_ELE E,F_IDISP I,F_TABNI T where D.PNUM=P.PNUM and D.DISPI=I.DISPI and P.PERSNUM=E.ELEID and "
            "D.DISPMF=T.TABCOD and T.TABNAT='DI' and P.UAARNE=:NoEtab and P.PNAT<>'E' and D.DISPDD <= :DateEnreg and "
            "D.DISPDF >= :DateEnreg order by E.DIVCOD,E.ELENOM,E.ELEPRE"),
    QUALIFY("TdmdImpRegistres",
            "select UAARNE,DIVCOD,ELENOM,ELEPRE,DISPL,DISPDD,DISPDF,TABLIL,DISPOBS from F_DISPEL D,F_PASSAG P,F_ELE "
            "E,F_IDISP I,F_TABNI T where D.PNUM=P.PNUM and D.DISPI=I.DISPI and P.PERSNUM=E.ELEID and D.DISPMF=T.TABCOD "
            "and T.TABNAT=\"DI\" and D.DISPI in (3,4) and P.PNAT<>'E' and P.UAARNE=:NoEtab and D.DISPDD <= :DateEnreg "
            "and D.DISPDF >= :DateEnreg order by ELENOM,ELEPRE",
            "select P.UAARNE,E.DIVCOD,E.ELENOM,E.ELEPRE,I.DISPL,D.DISPDD,D.DISPDF,T.TABLIL,D.DISPOBS from F_DISPEL "
            "D,F_PASSAG P,F_ELE E,F_IDISP I,F_TABNI T where D.PNUM=P.PNUM and D.DISPI=I.DISPI and P.PERSNUM=E.ELEID "
            "and D.DISPMF=T.TABCOD and T.TABNAT='DI' and D.DISPI in (3,4) and P.PNAT<>'E' and P.UAARNE=:NoEtab and "
            "D.DISPDD <= :DateEnreg and D.DISPDF >= :DateEnreg order by E.ELENOM,E.ELEPRE"),
    QUALIFY(
        "TdmdImpRegistres",
        "select DIVCOD,UAARNE,ELEID,ELENOM,ELEPRE,DISPI,DISPL,count(*) from F_DISPEL D,F_IDISP I,F_PASSAG P,F_ELE E "
        "where D.DISPDF > D.DISPDD+90 and D.DISPI=I.DISPI and P.UAARNE=:NoEtab and E.ELEID=P.PERSNUM and D.PNUM=P.PNUM "
        "and P.PNAT<>'E' group by DIVCOD,UAARNE,ELEID,ELENOM,ELEPRE,DISPI,DISPL order by ELENOM,ELEPRE,DISPL",
        "select E.DIVCOD,P.UAARNE,E.ELEID,E.ELENOM,E.ELEPRE,D.DISPI,I.DISPL,count(*) from F_DISPEL D,F_IDISP "
        "I,F_PASSAG P,F_ELE E where D.DISPDF > D.DISPDD+90 and D.DISPI=I.DISPI and P.UAARNE=:NoEtab and "
        "E.ELEID=P.PERSNUM and D.PNUM=P.PNUM and P.PNAT<>'E' group by "
        "E.DIVCOD,P.UAARNE,E.ELEID,E.ELENOM,E.ELEPRE,D.DISPI,I.DISPL order by E.ELENOM,E.ELEPRE,I.DISPL"),
    OK("TdmdImpRegistres", "select DISPDD,DISPDF from F_DISPEL D,F_PASSAG P,F_ELE E where D.DISPDF > D.DISPDD+90 and "
                           "D.DISPI=:DISPI and D.PNUM=P.PNUM and P.PERSNUM=E.ELEID and E.ELEID=:ELEID and P.PNAT<>'E'"),
    QUALIFY("TdmdImpRegistres",
            "select PDA,PDIVCOD,AVISID,QUAINF,RETOUR,RAPPEL, PERSNUM,UAARNE from F_PASAVI,F_PASSAG,F_ELE where "
            "F_PASAVI.PNUM=F_PASSAG.PNUM and F_PASSAG.PERSNUM=F_ELE.ELEID and F_PASSAG.PNAT<>'E' and "
            "F_PASSAG.UAARNE=:NoEtab\n\norder by RETOUR,PDA",
            "select "
            "F_PASSAG.PDA,F_PASSAG.PDIVCOD,F_PASAVI.AVISID,F_PASAVI.QUAINF,F_PASAVI.RETOUR,F_PASAVI.RAPPEL,F_PASSAG."
            "PERSNUM,F_PASSAG.UAARNE from F_PASAVI,F_PASSAG,F_ELE where F_PASAVI.PNUM=F_PASSAG.PNUM and "
            "F_PASSAG.PERSNUM=F_ELE.ELEID and F_PASSAG.PNAT<>'E' and F_PASSAG.UAARNE=:NoEtab order by "
            "F_PASAVI.RETOUR,F_PASSAG.PDA"),
    QUALIFY("TdmdImpRegistres",
            "select PDA,PDIVCOD,AVISID,QUAINF,RETOUR,RAPPEL, PERSNUM,UAARNE from F_PASAVI,F_PASSAG,F_ELE where "
            "F_PASAVI.PNUM=F_PASSAG.PNUM and F_PASSAG.PERSNUM=F_ELE.ELEID and F_PASSAG.PNAT<>'E' and "
            "F_PASSAG.UAARNE=:NoEtab\nand PDIVCOD is null\norder by RETOUR,PDA",
            "select "
            "F_PASSAG.PDA,F_PASSAG.PDIVCOD,F_PASAVI.AVISID,F_PASAVI.QUAINF,F_PASAVI.RETOUR,F_PASAVI.RAPPEL,F_PASSAG."
            "PERSNUM,F_PASSAG.UAARNE from F_PASAVI,F_PASSAG,F_ELE where F_PASAVI.PNUM=F_PASSAG.PNUM and "
            "F_PASSAG.PERSNUM=F_ELE.ELEID and F_PASSAG.PNAT<>'E' and F_PASSAG.UAARNE=:NoEtab and F_PASSAG.PDIVCOD is "
            "null order by F_PASAVI.RETOUR,F_PASSAG.PDA"),
    USE_QUALIFIED("TdmdImpRegistres",
                  "select PDA,PDIVCOD,AVISID,QUAINF,RETOUR,RAPPEL, PERSNUM,UAARNE from F_PASAVI,F_PASSAG,F_ELE where "
                  "F_PASAVI.PNUM=F_PASSAG.PNUM and F_PASSAG.PERSNUM=F_ELE.ELEID and F_PASSAG.PNAT<>'E' and "
                  "F_PASSAG.UAARNE=:NoEtab\nand PDIVCOD='6A'\norder by RETOUR,PDA",
                  "select "
                  "F_PASSAG.PDA,F_PASSAG.PDIVCOD,F_PASAVI.AVISID,F_PASAVI.QUAINF,F_PASAVI.RETOUR,F_PASAVI.RAPPEL,F_"
                  "PASSAG.PERSNUM,F_PASSAG.UAARNE from F_PASAVI,F_PASSAG,F_ELE where F_PASAVI.PNUM=F_PASSAG.PNUM and "
                  "F_PASSAG.PERSNUM=F_ELE.ELEID and F_PASSAG.PNAT<>'E' and F_PASSAG.UAARNE=:NoEtab and "
                  "F_PASSAG.PDIVCOD=:DIVCOD order by F_PASAVI.RETOUR,F_PASSAG.PDA"),
    USE_QUALIFIED("TdmdImpRegistres",
                  "select PDA,PDIVCOD,AVISID,QUAINF,RETOUR,RAPPEL, PERSNUM,UAARNE from F_PASAVI,F_PASSAG,F_ELE where "
                  "F_PASAVI.PNUM=F_PASSAG.PNUM and F_PASSAG.PERSNUM=F_ELE.ELEID and F_PASSAG.PNAT<>'E' and "
                  "F_PASSAG.UAARNE=:NoEtab\nand PDIVCOD like '6%'\norder by RETOUR,PDA",
                  "select "
                  "F_PASSAG.PDA,F_PASSAG.PDIVCOD,F_PASAVI.AVISID,F_PASAVI.QUAINF,F_PASAVI.RETOUR,F_PASAVI.RAPPEL,F_"
                  "PASSAG.PERSNUM,F_PASSAG.UAARNE from F_PASAVI,F_PASSAG,F_ELE where F_PASAVI.PNUM=F_PASSAG.PNUM and "
                  "F_PASSAG.PERSNUM=F_ELE.ELEID and F_PASSAG.PNAT<>'E' and F_PASSAG.UAARNE=:NoEtab and "
                  "F_PASSAG.PDIVCOD starting with :Filtre order by F_PASAVI.RETOUR,F_PASSAG.PDA"),
    QUALIFY(
        "TdmdImpRegistres",
        "select PDA,AVISID,RETOUR,RAPPEL,PERSNUM,UAARNE from H_PASAVI,H_PASSAG,F_ELE where H_PASAVI.PNUM=H_PASSAG.PNUM "
        "and H_PASSAG.PERSNUM=F_ELE.ELEID and H_PASSAG.PNAT<>'E' and F_ELE.UAARNE=:NoEtab order by RETOUR,PDA",
        "select H_PASSAG.PDA,H_PASAVI.AVISID,H_PASAVI.RETOUR,H_PASAVI.RAPPEL,H_PASSAG.PERSNUM,F_ELE.UAARNE from "
        "H_PASAVI,H_PASSAG,F_ELE where H_PASAVI.PNUM=H_PASSAG.PNUM and H_PASSAG.PERSNUM=F_ELE.ELEID and "
        "H_PASSAG.PNAT<>'E' and F_ELE.UAARNE=:NoEtab order by H_PASAVI.RETOUR,H_PASSAG.PDA"),
    OK("TdmdImpRegistres", "select ELENOM,ELEPRE from F_ELE where ELEID=:PERSNUM"),
    OK("TdmdImpRegistres", "select P.PDA,A.* from F_ACC A join F_PASSAG P on (A.PNUM=P.PNUM) where P.PNAT<>'E' and "
                           "P.UAARNE=:NoEtab order by P.PDA,P.PHD"),
    USE("TdmdImpRegistres",
        "select P.PDA,A.* from F_ACC A join F_PASSAG P on (A.PNUM=P.PNUM) where P.PNAT<>'E' and P.UAARNE=:NoEtab\nand "
        "ACCNAT='01' and ACCDATE between :Jour1 and :Jour2\norder by P.PDA,P.PHD",
        "select P.PDA,A.* from F_ACC A join F_PASSAG P on (A.PNUM=P.PNUM) where P.PNAT<>'E' and P.UAARNE=:NoEtab and "
        "A.ACCNAT=:ACCNAT and A.ACCDATE between :Jour1 and :Jour2 order by P.PDA,P.PHD"),
    OK("TdmdImpRegistres",
       "select ELENOM,ELEPRE from F_ELE E join F_PASSAG P on (E.ELEID=P.PERSNUM) where P.PNAT<>'E' and P.PNUM=:PNUM"),
    OK("TdmdImpRegistres",
       "select AINOMU,AIPREN from F_IND I join F_PASSAG P on (I.INDID=P.PERSNUM) where P.PNAT<>'E' and P.PNUM=:PNUM"),
    OK("TdmdImpRegistres", "select * from F_LIEU where LIEUID=:LIEUID"),
    OK("TdmdImpRegistres", "select * from F_NATL where LESID=:LESID"),
    OK("TdmdImpRegistres", "select * from F_SIEGEL where SIEGLI=:SIEGLI"),
    OK("TdmdImpRegistres", "select * from F_ACCCD where ACCCDIDP=:ACCCDIDP\nand ACCCDIDS=:ACCCDIDS"),
    OK("TdmdImpRegistres", "select * from F_ACCCD where ACCCDIDP=:ACCCDIDP\nand ACCCDIDS is null"),
    OK("TdmdImpRegistres", "select DIVCOD,ELEID,ELENOM,ELEPRE from F_ELE where UAARNE=:NoEtab\nand PRESENT <> "
                           "'N'\norder by DIVCOD,ELENOM,ELEPRE"),
    OK("TdmdImpRegistres", "select DIVCOD,ELEID,ELENOM,ELEPRE from F_ELE where UAARNE=:NoEtab\nand PRESENT <> 'N' and "
                           "DIVCOD is null\norder by DIVCOD,ELENOM,ELEPRE"),
    USE("TdmdImpRegistres",
        "select DIVCOD,ELEID,ELENOM,ELEPRE from F_ELE where UAARNE=:NoEtab\nand PRESENT <> 'N' and DIVCOD='6A'\norder "
        "by DIVCOD,ELENOM,ELEPRE",
        "select DIVCOD,ELEID,ELENOM,ELEPRE from F_ELE where UAARNE=:NoEtab and PRESENT <> 'N' and DIVCOD=:DIVCOD order "
        "by DIVCOD,ELENOM,ELEPRE"),
    OK("TdmdImpRegistres", "select V.VACCDAT,V.VACCID,V.VACCNAT,N.TABLIL from F_TABNI N join F_VACCEL V on "
                           "(N.TABCOD=V.VACCNAT) and (TABNAT='VA') where V.ELEID=:ELEID\nand VACCID=:IDVaccin and "
                           "VACCDAT > :DateDeb and VACCDAT < :DateFin\norder by V.VACCDAT"),
    OK("TdmdImpRegistres", "select V.VACCDAT,V.VACCID,V.VACCNAT,N.TABLIL from F_TABNI N join F_VACCEL V on "
                           "(N.TABCOD=V.VACCNAT) and (TABNAT='VA') where V.ELEID=:ELEID\nand VACCID=:IDVaccin and "
                           "(VACCDAT > :DateDeb or VACCDAT < :DateFin)\norder by V.VACCDAT"),

    // ------------------------------------------------------------ pupils' files
    QUALIFY("TdmdImpDossiers",
            "select ELENOM,ELEPRE,DIVCOD,ELEID,ELFIFM,ELFIPU,ELFIPAI,ELFICMU, ELFIAS,ELFIAIU,ELFIHAND,ELFIACCO,ELFIOBS "
            "from F_ELE E join F_ELFI F ON (E.ELEID=F.ELEID) where E.UAARNE=:NoEtab\n\norder by ELENOM,ELEPRE",
            "select "
            "E.ELENOM,E.ELEPRE,E.DIVCOD,E.ELEID,F.ELFIFM,F.ELFIPU,F.ELFIPAI,F.ELFICMU,F.ELFIAS,F.ELFIAIU,F.ELFIHAND,F."
            "ELFIACCO,F.ELFIOBS,F.QUALID from F_ELE E join F_ELFI F ON (E.ELEID=F.ELEID) where E.UAARNE=:NoEtab order "
            "by E.ELENOM,E.ELEPRE"),
    USE_QUALIFIED("TdmdImpDossiers",
                  "select ELENOM,ELEPRE,DIVCOD,ELEID,ELFIFM,ELFIPU,ELFIPAI,ELFICMU, "
                  "ELFIAS,ELFIAIU,ELFIHAND,ELFIACCO,ELFIOBS from F_ELE E join F_ELFI F ON (E.ELEID=F.ELEID) where "
                  "E.UAARNE=:NoEtab\nand DIVCOD='6A'\norder by ELENOM,ELEPRE",
                  "select "
                  "E.ELENOM,E.ELEPRE,E.DIVCOD,E.ELEID,F.ELFIFM,F.ELFIPU,F.ELFIPAI,F.ELFICMU,F.ELFIAS,F.ELFIAIU,F."
                  "ELFIHAND,F.ELFIACCO,F.ELFIOBS,F.QUALID from F_ELE E join F_ELFI F ON (E.ELEID=F.ELEID) where "
                  "E.UAARNE=:NoEtab and E.DIVCOD=:DIVCOD order by E.ELENOM,E.ELEPRE"),
    OK("TdmdImpDossiers",
       "select TABLIL from F_TABNI where TABNAT='RE' and TABCOD=(select QUALID from F_ELFI where ELEID=:ELEID)"),
    QUALIFY("TdmdImpDossiers",
            "select ELENOM,ELEPRE,DIVCOD,ELEID,PATHDMAJ,PATHAMAL, PATHALLE,PATHIC,PATHMEDI,PATHOBSE from F_ELE E join "
            "F_PATH P ON (E.ELEID=P.ELEID) where E.UAARNE=:NoEtab\nand DIVCOD is null\norder by ELENOM,ELEPRE",
            "select E.ELENOM,E.ELEPRE,E.DIVCOD,E.ELEID,P.PATHDMAJ,P.PATHAMAL,P.PATHALLE,P.PATHIC,P.PATHMEDI,P.PATHOBSE "
            "from F_ELE E join F_PATH P ON (E.ELEID=P.ELEID) where E.UAARNE=:NoEtab and E.DIVCOD is null order by "
            "E.ELENOM,E.ELEPRE"),
    OK("TdmdImpDossiers",
       "select * from F_PATH where ELEID=:ELEID and (PATHRUBE='O' or PATHVARI='O' or PATHOREI='O' or PATHCOQU='O' or "
       "PATHDIPH='O' or PATHPOLI='O' or PATHSCAR='O' or PATHASTH='O' or PATHBRON='O' or PATHHEMO='O' or PATHH='O' or "
       "PATHCREP='O' or PATHMACA='O' or PATHDIAB='O' or PATHPV='O' or PATHPA='O' or PATHMYO='O' or PATHMC='O' or "
       "PATHAUTRE='O' or PATHEXE='O' or PATHRAA='O' or PATHPIT='O' or PATHLEPT='O' or PATHDENG='O' or PATHCIGU='O' or "
       "PATHHA='O' or PATHCD='O' or PATHMUC='O')"),
    OK("TdmdImpDossiers", "select DIVCOD,ELENOM,ELEPRE,ELFIPU,UAARNE from F_ELE E join F_ELFI F on (E.ELEID=F.ELEID) "
                          "where E.UAARNE=:NoEtab and ELFIPAI='O'\n\norder by DIVCOD,ELENOM,ELEPRE"),
    OK("TdmdImpDossiers", "select DIVCOD,ELENOM,ELEPRE,ELFIPU,UAARNE from F_ELE E join F_ELFI F on (E.ELEID=F.ELEID) "
                          "where E.UAARNE=:NoEtab and (ELFIPU='O' or ELFIPAI='O')\n\norder by DIVCOD,ELENOM,ELEPRE"),
    OK("TdmdImpDossiers", "select DIVCOD,ELENOM,ELEPRE,ELFIPU,UAARNE from F_ELE E join F_ELFI F on (E.ELEID=F.ELEID) "
                          "where E.UAARNE=:NoEtab and ELFIHAND='O'\nand DIVCOD is null\norder by DIVCOD,ELENOM,ELEPRE"),
    QUALIFY("TdmdImpDossiers",
            "select distinct P.PERSNUM,UAARNE from F_ELE E join (F_PASSAG P join F_PASAR R on P.PNUM=R.PNUM) on "
            "(E.ELEID=P.PERSNUM) where E.UAARNE=:NoEtab and PNAT<>'E'\n\norder by DIVCOD,ELENOM,ELEPRE",
            "select distinct P.PERSNUM,E.UAARNE,E.DIVCOD,E.ELENOM,E.ELEPRE from F_ELE E join (F_PASSAG P join F_PASAR "
            "R on P.PNUM=R.PNUM) on (E.ELEID=P.PERSNUM) where E.UAARNE=:NoEtab and P.PNAT<>'E' order by "
            "E.DIVCOD,E.ELENOM,E.ELEPRE"),
    USE_QUALIFIED(
        "TdmdImpDossiers",
        "select distinct DIVCOD,ELENOM,ELEPRE,PDA,PNUM from F_ELE E join (F_PASSAG P join F_PASAR R on P.PNUM=R.PNUM) "
        "on (E.ELEID=P.PERSNUM) where E.ELEID=:PERSNUM and E.UAARNE=:UAARNE and PDA='2024-03-05'",
        "select distinct E.DIVCOD,E.ELENOM,E.ELEPRE,P.PDA,P.PNUM from F_ELE E join (F_PASSAG P join F_PASAR R on "
        "P.PNUM=R.PNUM) on (E.ELEID=P.PERSNUM) where E.ELEID=:PERSNUM and E.UAARNE=:UAARNE and P.PDA=(select "
        "max(P2.PDA) from F_PASSAG P2 join F_PASAR R2 on P2.PNUM=R2.PNUM where P2.PERSNUM=:PERSNUM2 and "
        "P2.UAARNE=:UAARNE2 and P2.PNAT<>'E')"),
    QUALIFY("TdmdImpDossiers",
            "select distinct ELEID,UAARNE from F_ELE E join (F_IMC I join F_PASSAG P on (I.PNUM=P.PNUM and "
            "I.ELEID=P.PERSNUM)) on E.ELEID=I.ELEID where E.UAARNE=:NoEtab and P.PNAT<>'E'\n\norder by "
            "DIVCOD,ELENOM,ELEPRE",
            "select distinct E.ELEID,E.UAARNE,E.DIVCOD,E.ELENOM,E.ELEPRE from F_ELE E join (F_IMC I join F_PASSAG P on "
            "(I.PNUM=P.PNUM and I.ELEID=P.PERSNUM)) on E.ELEID=I.ELEID where E.UAARNE=:NoEtab and P.PNAT<>'E' order by "
            "E.DIVCOD,E.ELENOM,E.ELEPRE"),
    USE("TdmdImpDossiers",
        "select distinct DIVCOD,ELENOM,ELEPRE,PDA,IMCPOIDS,IMCTAILLE from F_ELE E join (F_IMC I join F_PASSAG P on "
        "(I.PNUM=P.PNUM and I.ELEID=P.PERSNUM)) on E.ELEID=I.ELEID where E.ELEID=:PERSNUM and E.UAARNE=:UAARNE and "
        "PDA='2024-03-05'",
        "select distinct E.DIVCOD,E.ELENOM,E.ELEPRE,P.PDA,I.IMCPOIDS,I.IMCTAILLE from F_ELE E join (F_IMC I join "
        "F_PASSAG P on (I.PNUM=P.PNUM and I.ELEID=P.PERSNUM)) on E.ELEID=I.ELEID where E.ELEID=:PERSNUM and "
        "E.UAARNE=:UAARNE and P.PDA=(select max(P2.PDA) from F_PASSAG P2 join F_IMC I2 on P2.PNUM=I2.PNUM and "
        "I2.ELEID=P2.PERSNUM where P2.PERSNUM=:PERSNUM2 and P2.UAARNE=:UAARNE2 and P2.PNAT<>'E')"),
    OK("TdmdImpDossiers",
       "select T.TABLIL from F_PASAR R join F_TABNI T on T.TABCOD=R.ARID and T.TABNAT='AR' where R.PNUM=:PNUM"),

    // ------------------------------------------------------------- statistics
    OK("TdmdStatAcc", "select SIEGLIB, SOMME from STAT_ACC_SL2(:NoEtab,:NatAcc,:DateDeb,:DateFin,:Qui,:CodeDiv)"),
    OK("TdmdStatAcc", "select DIVCOD from F_DIV where UAARNE=:NoEtab order by DIVCOD"),
    OK("TdmdStatAct", "select COUNT(*) from F_PROJ"),
    OK("TdmdStatAct", "select COUNT(*) from F_THEME"),

    // --------------------------------------------------------------- imports
    USE("TdmdImport", "delete from F_ELE where UAARNE='0690001A'", "delete from F_ELE where UAARNE=:UAARNE"),
    USE("TdmdImport", "delete from F_DIV where UAARNE='0690001A'", "delete from F_DIV where UAARNE=:UAARNE"),
    USE("TdmdImport", "delete from F_MEF where UAARNE='0690001A'", "delete from F_MEF where UAARNE=:UAARNE"),
    USE("TdmdImport", "delete from F_ERE where UAARNE='0690001A'", "delete from F_ERE where UAARNE=:UAARNE"),
    USE("TdmdImport", "delete from F_ETO where UAARNE='0690001A'", "delete from F_ETO where UAARNE=:UAARNE"),
    USE("TdmdImport", "delete from F_EAP where UAARNE='0690001A'", "delete from F_EAP where UAARNE=:UAARNE"),
    USE("TdmdImport", "delete from F_UAA where UAARNE='0690001A'", "delete from F_UAA where UAARNE=:UAARNE"),
    USE("TdmdImport", "delete from F_IND where UAARNE='0690001A'", "delete from F_IND where UAARNE=:UAARNE"),
    OK("TdmdImport", "delete from RESP"),
    OK("TdmdImport", "delete from PERS"),
    USE("TdmdImport", "update F_ELE set PRESENT='N' where UAARNE='0690001A'",
        "update F_ELE set PRESENT='N' where UAARNE=:UAARNE"),
    USE("TdmdImport", "update F_ELE set PRESENT='N' where UAARNE='0690001A' and PRESENT='O'",
        "update F_ELE set PRESENT='N' where UAARNE=:UAARNE and PRESENT='O'"),
    USE("TdmdImport", "update F_IND set PRESENT='N' where UAARNE='0690001A' and PRESENT='O'",
        "update F_IND set PRESENT='N' where UAARNE=:UAARNE and PRESENT='O'"),
    USE("TdmdImport", "update F_IND set PRESENT='N' where UAARNE='0690001A'",
        "update F_IND set PRESENT='N' where UAARNE=:UAARNE"),
    USE("TdmdImport", "insert into RESP (ELEVE_ID,TELMORA_ID) values (4512,12)",
        "insert into RESP (ELEVE_ID,TELMORA_ID) values (:ELEVE_ID,:TELMORA_ID)"),
    OK("TdmdImport", "insert into F_ETO (ETOADR,ETOBDS,ETOCOD,ETONOM,ETOSIG,UAARNE) values "
                     "(:etoadr,:etobds,:etocod,:etonom,:etosig,:uaarne)"),
    OK("TdmdImport", "select MEFLCF,MEFLCM from F_MEF where MEFCOD=:CodeMef"),
    OK("TdmdImport", "select * from F_EAP where ELENOET=:elenoet"),
    OK("TdmdImport", "insert into F_EAP (EAPADRE,EAPCCOM,EAPCLD,EAPDCOM,EAPLCOM,ELENOET,UAARNE) values "
                     "(:eapadre,:eapccom,:eapcld,:eapdcom,:eaplcom,:elenoet,:uaarne)"),
    OK("TdmdImport",
       "update F_EAP SET EAPADRE=:eapadre,EAPCCOM=:eapccom,EAPCLD=:eapcld,EAPDCOM=:eapdcom,EAPLCOM=:eaplcom where "
       "ELENOET=:elenoet and UAARNE=:uaarne"),
    OK("TdmdImport", "insert into F_EAP (EAPTEL,ELENOET,UAARNE) values (:eaptel,:elenoet,:uaarne)"),
    OK("TdmdImport", "update F_EAP set EAPTEL=:eaptel where ELENOET=:elenoet and UAARNE=:uaarne"),
    USE("TdmdImport", "update F_ELE set ERENO=:ERENO, ELELI=:ELELI where ELEID=12 and UAARNE='0690001A'",
        "update F_ELE set ERENO=:ERENO, ELELI=:ELELI where ELEID=:ELEID and UAARNE=:UAARNE"),
    USE("TdmdImport", "update RESP set ERENO=7,PERSONNE_ID=88 where ELEVE_ID=4512",
        "update RESP set ERENO=:ERENO,PERSONNE_ID=:PERSONNE_ID where ELEVE_ID=:ELEVE_ID"),
    USE("TdmdImport",
        "update F_ERE set "
        "EREAADR=:EREAADR,EREACLD=:EREACLD,EREALCOM=:EREALCOM,EREANOM=:EREANOM,EREAPRE=:EREAPRE,EREAPAY=:EREAPAY where "
        "ERENO=7 and UAARNE='0690001A'",
        "update F_ERE set "
        "EREAADR=:EREAADR,EREACLD=:EREACLD,EREALCOM=:EREALCOM,EREANOM=:EREANOM,EREAPRE=:EREAPRE,EREAPAY=:EREAPAY where "
        "ERENO=:ERENO and UAARNE=:UAARNE"),
    USE("TdmdImport", "update F_ELE set ELEALI=:ELEALI where ELEID=12 and UAARNE='0690001A'",
        "update F_ELE set ELEALI=:ELEALI where ELEID=:ELEID and UAARNE=:UAARNE"),
    OK("TdmdImport", "select ERENP1,ERENP2,ERENP3 from F_ERE where ERENO=:ERENO"),
    USE("TdmdImport",
        "update F_ERE set ERENP1=:ERENP1,EREEP1=:EREEP1,ERELP1=:ERELP1,EREPP1=:EREPP1,EREMEL1=:EREMEL1 where ERENO=7 "
        "and UAARNE='0690001A'",
        "update F_ERE set ERENP1=:ERENP1,EREEP1=:EREEP1,ERELP1=:ERELP1,EREPP1=:EREPP1,EREMEL1=:EREMEL1 where "
        "ERENO=:ERENO and UAARNE=:UAARNE"),
    USE("TdmdImport",
        "update F_ERE set ERENP3=:ERENP3,EREEP3=:EREEP3,ERELP3=:ERELP3,EREPP3=:EREPP3,EREMEL3=:EREMEL3 where ERENO=7 "
        "and UAARNE='0690001A'",
        "update F_ERE set ERENP3=:ERENP3,EREEP3=:EREEP3,ERELP3=:ERELP3,EREPP3=:EREPP3,EREMEL3=:EREMEL3 where "
        "ERENO=:ERENO and UAARNE=:UAARNE"),
    OK("TdmdImport", "insert into F_ERE "
                     "(ERENO,UAARNE,ERENOM,EREPRE,EREADR,EREADRS,ERECCOM,ERECLD,EREDCOM,ERELCOM,EREPAY,ERENP1,EREPP1,"
                     "EREEP1,ERELP1) values "
                     "(:ERENO,:UAARNE,:ERENOM,:EREPRE,:EREADR,:EREADRS,:ERECCOM,:ERECLD,:EREDCOM,:ERELCOM,:EREPAY,:"
                     "ERENP1,:EREPP1,:EREEP1,:ERELP1)"),
    OK("TdmdImport", "insert into F_ELE "
                     "(ELEID,ELENOET,ELENOM,ELEPRE,ELEDATNAIS,ELESEXE,ELEDEPNAIS,ELECNAIS,ELELNAIS,ELETRSC,ELEREG,"
                     "ELEDEE,ELEDSE,MEFLCF,MEFLCM,DIVCOD,ETOCOD_EP,ETOCOD_AD,UAARNE,PRESENT) values "
                     "(:ELEID,:ELENOET,:ELENOM,:ELEPRE,:ELEDATNAIS,:ELESEXE,:ELEDEPNAIS,:ELECNAIS,:ELELNAIS,:ELETRSC,:"
                     "ELEREG,:ELEDEE,:ELEDSE,:MEFLCF,:MEFLCM,:DIVCOD,:ETOCOD_EP,:ETOCOD_AD,:UAARNE,'O')"),
    OK("TdmdImport", "insert into F_DIV (UAARNE,DIVCOD,DIVLIB) values (:UAARNE,:DIVCOD,:DIVLIB)"),
    OK("TdmdImport",
       "insert into F_MEF (UAARNE,MEFCOD,MEFLCF,MEFLCM,MEFLLF) values (:UAARNE,:MEFCOD,:MEFLCF,:MEFLCM,:MEFLLF)"),
    OK("TdmdImport", "insert into F_TABN (TABNAT,TABCOD,TABLIC,TABLIL) values (:TABNAT,:TABCOD,:TABLIC,:TABLIL)"),
    OK("TdmdImport", "insert into F_IND "
                     "(INDID,NUMIND,AINCMS,AINOMU,AIPREN,AINOMN,AINADD,AICIVI,AISEXE,AIADES,AIADNO,AIADBI,AIADNV,"
                     "AIADDV,AIADCP,AIADBD,AIADCO,AIECIV,AIETEX,AICATE,FSELEC,AITELE,UAARNE,PRESENT) values "
                     "(:INDID,:NUMIND,:AINCMS,:AINOMU,:AIPREN,:AINOMN,:AINADD,:AICIVI,:AISEXE,:AIADES,:AIADNO,:AIADBI,:"
                     "AIADNV,:AIADDV,:AIADCP,:AIADBD,:AIADCO,:AIECIV,:AIETEX,:AICATE,:FSELEC,:AITELE,:UAARNE,'O')"),
    USE("TdmdImport", "select UAAID from F_UAA where UAARNE='0690001A'",
        "select UAAID from F_UAA where UAARNE=:UAARNE"),
    USE("TdmdImport", "select NUMIND from F_IND where UAARNE='0690001A'",
        "select NUMIND from F_IND where UAARNE=:UAARNE"),
    OK("TdmdImport", "insert into F_UAA "
                     "(UAAID,UAARNE,UAADNP,UAADNC,UAASIG,UAAADR,UAACPL,UAALDS,UAASECT,UAASIREN,UAATEL,UAANACA,UAANRES,"
                     "UAACRES) values "
                     "(:UAAID,:UAARNE,:UAADNP,:UAADNC,:UAASIG,:UAAADR,:UAACPL,:UAALDS,:UAASECT,:UAASIREN,:UAATEL,:"
                     "UAANACA,:UAANRES,:UAACRES)"),
    USE("TdmdImport", "select * from F_UAA where UAARNE=\"0690001A\"", "select * from F_UAA where UAARNE=:UAARNE"),
    USE("TdmdImport", "insert into F_UAA (UAARNE,UAADNP,UAAADR,UAALDS,UAAID) values (:p1,:p2,:p3,:p4,5)",
        "insert into F_UAA (UAARNE,UAADNP,UAAADR,UAALDS,UAAID) values (:p1,:p2,:p3,:p4,:p5)"),
    USE("TdmdImport", "update F_UAA set UAADNP=:p1, UAAADR=:p2, UAALDS=:p3 where UAARNE=\"0690001A\"",
        "update F_UAA set UAADNP=:p1, UAAADR=:p2, UAALDS=:p3 where UAARNE=:p4"),
    USE("TdmdImport", "update F_ELE set PRESENT='N' where UAARNE=\"0690001A\" and PRESENT=\"O\"",
        "update F_ELE set PRESENT='N' where UAARNE=:UAARNE and PRESENT='O'"),
    USE("TdmdImport", "select * from F_ELE where UAARNE=\"0690001A\" and ELENOET=\"00123\"",
        "select * from F_ELE where UAARNE=:UAARNE and ELENOET=:ELENOET"),
    OK("TdmdImport",
       "insert into F_ELE (ELENOM,ELEPRE,ELEDATNAIS,ELELNAIS,ELESEXE,ELEREG,DIVCOD,ELEID,ELENOET,ERENO,UAARNE,PRESENT) "
       "values (:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8,:p9,:p10,:p11,\"O\")"),
    OK("TdmdImport", "insert into F_ERE (ERENO,ERENOM,EREPRE,EREADR,ERECLD,ERELCOM,ERENP1,EREPP1,EREEP1,UAARNE) values "
                     "(:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8,:p9,:p10)"),
    OK("TdmdImport",
       "update F_ELE set ELELNAIS=:p1,ELESEXE=:p2,ELEREG=:p3,DIVCOD=:p4,ERENO=:p5,PRESENT=\"O\" where ELEID=:p6"),
    OK("TdmdImport", "update F_ELE set ELELNAIS=:p1,ELESEXE=:p2,ELEREG=:p3,DIVCOD=:p4,PRESENT=\"O\" where ELEID=:p5"),
    OK("TdmdImport",
       "update F_ERE set ERENOM=:p1,EREPRE=:p2,EREADR=:p3,ERECLD=:p4,ERELCOM=:p5,ERENP1=:p6,EREPP1=:p7,EREEP1=:p8 "
       "where ERENO=:p9"),
    USE("TdmdImport", "select * from F_DIV where DIVCOD=\"6A\" and UAARNE=\"0690001A\"",
        "select * from F_DIV where DIVCOD=:DIVCOD and UAARNE=:UAARNE"),
    USE("TdmdImport", "insert into F_DIV (DIVCOD,UAARNE) values (\"6A\",\"0690001A\")",
        "insert into F_DIV (DIVCOD,UAARNE) values (:DIVCOD,:UAARNE)"),
    OK("TdmdImport", "select * from PERS where PERSONNE_ID=:PERSONNE_ID"),
    OK("TdmdImport", "select * from RESP where ELEVE_ID=:ELEVE_ID"),
    OK("TdmdImport",
       "insert into PERS "
       "(PERSONNE_ID,NOM,PRENOM,TEL_PERSONNEL,TEL_PORTABLE,TEL_PROFESSIONNEL,LIGNE1_ADRESSE,LIGNE2_ADRESSE,BOITE_"
       "POSTALE,COMMUNE_ETRANGERE,CODE_POSTAL,CODE_COMMUNE_INSEE,LL_PAYS,CODE_DEPARTEMENT,LIBELLE_POSTAL,MEL) values "
       "(:PERSONNE_ID,:NOM,:PRENOM,:TEL_PERSONNEL,:TEL_PORTABLE,:TEL_PROFESSIONNEL,:LIGNE1_ADRESSE,:LIGNE2_ADRESSE,:"
       "BOITE_POSTALE,:COMMUNE_ETRANGERE,:CODE_POSTAL,:CODE_COMMUNE_INSEE,:LL_PAYS,:CODE_DEPARTEMENT,:LIBELLE_POSTAL,:"
       "MEL)"),

    // ------------------------------------------------------ school-year change
    OK("TdmdChangAnn", "select * from F_ELE where PRESENT='O' or PRESENT='A'"),
    OK("TdmdChangAnn", "select * from F_IND where PRESENT='O' or PRESENT='A' or PRESENT='E'"),
    OK("TdmdChangAnn", "select ELEID from F_ELE where PRESENT='N'"),
    OK("TdmdChangAnn", "select INDID from F_IND where PRESENT='N'"),
    OK("TdmdChangAnn", "select * from H_PASSAG where ANNEE = :an"),
    OK("TdmdChangAnn", "select * from F_PASSAG where PERSNUM=:PERSNUM"),
    OK("TdmdChangAnn", "select * from INC_PASSHIST_ID"),
    OK("TdmdChangAnn",
       "insert into H_PASSAG (PNUM,PERSNUM,PDA,PHA,PHD,PNAT,PAU,PSY,PSD,PNP,POBS,IMIFME,ANNEE,PERSCAT,UAARNE) values "
       "(:PNUM,:PERSNUM,:PDA,:PHA,:PHD,:PNAT,:PAU,:PSY,:PSD,:PNP,:POBS,:IMIFME,:ANNEE,:PERSCAT,:UAARNE)"),
    OK("TdmdChangAnn", "select * from F_DISPEL where PNUM=:PNUM"),
    OK("TdmdChangAnn", "select * from F_LIAIEL where PNUM=:PNUM"),
    OK("TdmdChangAnn", "select * from F_PASAVI where PNUM=:PNUM"),
    OK("TdmdChangAnn", "select * from F_PASMOT where PNUM=:PNUM"),
    OK("TdmdChangAnn", "select * from F_IMC where PNUM=:PNUM and ELEID=:PERSNUM"),
    OK("TdmdChangAnn", "select * from F_DEPINF where PNUM=:PNUM"),
    OK("TdmdChangAnn", "insert into H_DISPEL values (:pnum,:dispi,:dispdf,:dispdd,:dispmf)"),
    OK("TdmdChangAnn", "insert into H_LIAIEL values (:pnum,:liaiid)"),
    OK("TdmdChangAnn", "insert into H_PASAVI (PNUM,AVISID,RETOUR) values (:pnum,:avisid,:retour)"),
    OK("TdmdChangAnn", "insert into H_PASAVI (PNUM,AVISID,RETOUR,RAPPEL) values (:pnum,:avisid,:retour,:rappel)"),
    OK("TdmdChangAnn", "insert into H_PASMOT values (:pnum,:motty,:motid)"),
    OK("TdmdChangAnn", "insert into H_IMC values (:pnum,:eleid,:imcpoids,:imctaille)"),
    OK("TdmdChangAnn", "insert into H_DEPINF values "
                       "(:pnum,:depouie,:depvue,:dept,:deppoids,:depdent,:depsquel,:depsm,:deptyp,:depav,:depcs,:"
                       "depvacc,:depcomp,:dephyg,:depec,:depnc,:depi,:depvm,:depobs)"),
    OK("TdmdChangAnn", "select PNUM from H_PASSAG where PERSNUM = :NoPers"),
    OK("TdmdChangAnn", "delete from H_DISPEL where PNUM = :PNUM"),
    OK("TdmdChangAnn", "delete from H_LIAIEL where PNUM = :PNUM"),
    OK("TdmdChangAnn", "delete from H_PASMOT where PNUM = :PNUM"),
    OK("TdmdChangAnn", "delete from H_PASAVI where PNUM = :PNUM"),
    OK("TdmdChangAnn", "delete from H_IMC where PNUM = :PNUM"),
    OK("TdmdChangAnn", "delete from H_DEPINF where PNUM = :PNUM"),
    OK("TdmdChangAnn", "delete from H_PASSAG where PERSNUM = :NoPers"),
    OK("TdmdChangAnn", "delete from F_DISPEL"),
    OK("TdmdChangAnn", "delete from F_LIAIEL"),
    OK("TdmdChangAnn", "delete from F_PASAVI"),
    OK("TdmdChangAnn", "delete from F_PASMOT"),
    OK("TdmdChangAnn", "delete from F_PASAR"),
    OK("TdmdChangAnn", "delete from F_DEPINF"),
    OK("TdmdChangAnn", "delete from F_ACC"),
    OK("TdmdChangAnn", "delete from F_IMC"),
    OK("TdmdChangAnn", "delete from F_PASSAG"),
    OK("TdmdChangAnn", "SET GENERATOR PASSAGE_ID TO 0"),
    OK("TdmdChangAnn", "delete from F_ELFI where ELEID IN (select ELEID from F_ELE where PRESENT='N')"),
    OK("TdmdChangAnn", "delete from F_PATH where ELEID IN (select ELEID from F_ELE where PRESENT='N')"),
    OK("TdmdChangAnn", "delete from F_VACCEL where ELEID IN (select ELEID from F_ELE where PRESENT='N')"),
    OK("TdmdChangAnn", "delete from F_ACT"),
    OK("TdmdChangAnn", "delete from F_PROJ"),
    OK("TdmdChangAnn", "delete from F_ELE where PRESENT='N'"),
    OK("TdmdChangAnn", "delete from F_IND where PRESENT='N'"),
    USE("TdmdChangAnn", "delete from H_DISPEL where PNUM in (select PNUM from H_PASSAG where ANNEE<2002)",
        "delete from H_DISPEL where PNUM in (select PNUM from H_PASSAG where ANNEE<:ANNEE)"),
    USE("TdmdChangAnn", "delete from H_LIAIEL where PNUM in (select PNUM from H_PASSAG where ANNEE<2002)",
        "delete from H_LIAIEL where PNUM in (select PNUM from H_PASSAG where ANNEE<:ANNEE)"),
    USE("TdmdChangAnn", "delete from H_PASAVI where PNUM in (select PNUM from H_PASSAG where ANNEE<2002)",
        "delete from H_PASAVI where PNUM in (select PNUM from H_PASSAG where ANNEE<:ANNEE)"),
    USE("TdmdChangAnn", "delete from H_PASMOT where PNUM in (select PNUM from H_PASSAG where ANNEE<2002)",
        "delete from H_PASMOT where PNUM in (select PNUM from H_PASSAG where ANNEE<:ANNEE)"),
    USE("TdmdChangAnn", "delete from H_IMC where PNUM in (select PNUM from H_PASSAG where ANNEE<2002)",
        "delete from H_IMC where PNUM in (select PNUM from H_PASSAG where ANNEE<:ANNEE)"),
    USE("TdmdChangAnn", "delete from H_DEPINF where PNUM in (select PNUM from H_PASSAG where ANNEE<2002)",
        "delete from H_DEPINF where PNUM in (select PNUM from H_PASSAG where ANNEE<:ANNEE)"),
    USE("TdmdChangAnn", "delete from H_PASSAG where ANNEE<2002", "delete from H_PASSAG where ANNEE<:ANNEE"),
    OK("TdmdChangAnn", "update F_ELFI set ELFIFM='N'where ELEID IN (select ELEID from F_ELE where PRESENT<>'N')"),
    USE("TdmdChangAnn", "update F_VERSION set ANNEE='2007'", "update F_VERSION set ANNEE=:ANNEE"),
};

} // namespace

// QtTest object whose slots share one database through m_fixture. QtTest runs initTestCase first,
// then the test slots in declaration order, then cleanupTestCase. everyStatementPrepares therefore
// runs before correctedTextsRunOnData adds and commits any pupil rows, and those rows are still
// present for any slot placed after it.
class TestStatements : public QObject
{
    Q_OBJECT
private slots:
    // Builds the fixture once for the whole class, then creates the work tables. A failure here
    // ends the slot. Without the work tables, every statement on T_ELE, T_IND, RESP or PERS would
    // later be reported as refused instead of as a setup error.
    void initTestCase()
    {
        // The single fixture for every slot. Nothing recreates it between tests, so rows committed
        // by one slot remain visible to the slots that run after it.
        m_fixture = std::make_unique<TestDatabase>();
        // Stops initTestCase with the fixture's own error text when the database could not be set
        // up. Every later slot dereferences m_fixture and assumes this check passed.
        QVERIFY2(m_fixture->isValid(), qPrintable(m_fixture->error()));
        // The connection every DDL text below goes through. Commits are issued through the
        // fixture, not through this reference.
        FbDatabase &db = m_fixture->db();
        // the work tables, created by the program as TELMORA
        for (const char *ddl : kWorkTables) {
            // An FbError thrown by either call becomes a test failure that names the statement.
            // kWorkTables lists each table before its indexes, so the array order matters: moving
            // a CREATE INDEX above its table makes it fail against a missing table.
            try {
                // The DDL text is sent as it stands, with no parameters to bind.
                db.executeImmediate(QString::fromUtf8(ddl));
                // Committing after each text, rather than once at the end, keeps every created
                // table committed before its first index is built. It also leaves the earlier
                // objects in place when a later text fails.
                m_fixture->commit();
            } catch (const tlm::db::FbError &e) {
                // QFAIL returns from initTestCase at the first failing text, so the tables and
                // indexes after it are not created. The message is the DDL text, then ": ", then
                // the server's error text.
                QFAIL(qPrintable(QString::fromUtf8(ddl) + QLatin1String(": ") + e.text()));
            }
        }
    }
    // Destroys the fixture after the last slot. Whatever that does to the database is up to
    // TestDatabase's destructor.
    void cleanupTestCase() { m_fixture.reset(); }

    // Every entry: the written text prepares (or is known to be refused), and
    // the corrected text prepares. All failures are reported at once.
    void everyStatementPrepares()
    {
        // Same connection for every entry. This slot calls only prepareError and rollback on it,
        // so it adds no rows that later slots could see.
        FbDatabase &db = m_fixture->db();
        // each statement is prepared in a transaction of its own
        auto endTransaction = [&db] {
            // prepareError may leave the default transaction open. Rolling back when one is active
            // gives each prepare a transaction of its own, so a refusal cannot carry over into the
            // next entry. The check skips the rollback when no transaction was started.
            if (db.defaultTransaction()->inTransaction())
                db.defaultTransaction()->rollback();
        };
        // Mismatches are collected rather than asserted one by one, so a single run reports every
        // entry that is out of line with the table instead of stopping at the first one.
        QStringList failures;
        // Counts entries whose written text was prepared, one per entry whatever its corrected
        // text. It feeds the size guard at the end of the slot.
        int checked = 0;
        // Entries are visited in table order, so failures are printed grouped by module as the
        // table is laid out.
        for (const Statement &s : kStatements) {
            // Converted once; the same string is reused in the failure message.
            const QString written = QString::fromUtf8(s.written);
            // Filled by prepareError with the server's warning text. An empty string means no
            // warning.
            QString warning;
            // An empty return means the text prepared. A non-empty one carries the refusal
            // message, which ends up in the failure line.
            const QString error = db.prepareError(written, &warning);
            // Rolled back right after the written text, before the corrected text is prepared, so
            // the second prepare never shares a transaction with the first.
            endTransaction();
            // Incremented whether or not the entry matches.
            ++checked;
            const Written seen = !error.isEmpty()     ? Written::Refused
                                 : !warning.isEmpty() ? Written::Ambiguous
                                                      : Written::Accepted;
            // Any disagreement is reported, in either direction. An Accepted entry that now warns,
            // or a Refused entry that now prepares, is listed just as an unexpected refusal would
            // be.
            if (seen != s.written_) {
                // Indexed with the int value of the enum, so its order must follow Written. It is
                // static so the array is built only once across all iterations.
                static const char *const names[] = {"accepted", "accepted with a warning", "refused"};
                // Message layout: module and written text, then, on an indented second line, the
                // expected and observed kinds followed by the error and warning texts run together
                // with no separator.
                failures << QLatin1String(s.module) + QLatin1String(": ") + written + QLatin1String("\n    expected ") +
                                QLatin1String(names[int(s.written_)]) + QLatin1String(", got ") +
                                QLatin1String(names[int(seen)]) + QLatin1String(": ") + error + warning;
            }
            // Only entries with a non-null corrected text get a second prepare. OK entries skip
            // it, so their corrected column is never read.
            if (s.corrected) {
                // Kept apart from warning, so a warning left over from the written text cannot be
                // counted against the corrected one.
                QString fixedWarning;
                // Same call as for the written text. Here an error or a warning counts against the
                // entry, whatever kind the written text was expected to be: an Ambiguous written
                // text must still have a clean corrected form.
                const QString fixedError = db.prepareError(QString::fromUtf8(s.corrected), &fixedWarning);
                // Rolled back so the next entry starts in a fresh transaction.
                endTransaction();
                // The message shows "(corrected)" after the module, which tells it apart from a
                // mismatch on the written text of the same entry. An entry can produce two failure
                // lines.
                if (!fixedError.isEmpty() || !fixedWarning.isEmpty())
                    failures << QLatin1String(s.module) + QLatin1String(" (corrected): ") +
                                    QString::fromUtf8(s.corrected) + QLatin1String("\n    -> ") + fixedError +
                                    fixedWarning;
            }
        }
        // Printed with noquote so the embedded newline and indent of each message appear as
        // written instead of escaped. This happens before the assertions below can stop the slot.
        for (const QString &f : failures)
            qWarning().noquote() << f;
        // Guards against an emptied or truncated table, which would otherwise pass with no
        // failures. It counts the entries walked, not the entries that matched.
        QVERIFY(checked > 300);
        // Fails with only the count. The details are in the warnings printed just above.
        QVERIFY2(failures.isEmpty(),
                 qPrintable(QStringLiteral("%1 statement(s) not as recorded, listed above").arg(failures.size())));
    }

    // The corrected texts keep their meaning: the qualified indicator sort and
    // the named-parameter forms return what the written ones would.
    void correctedTextsRunOnData()
    {
        // Runs three corrected texts on real rows: the qualified ACCIDENT sort, a COUNT that uses
        // a dialect-1 double-quoted string, and the ANNEE parameter delete. Rows added before the
        // commit below stay in the shared fixture. Only the changes made after that commit are
        // undone by the final rollback.
        TestDatabase &f = *m_fixture;
        // The connection used for the inserts and queries; the commit goes through the fixture.
        FbDatabase &db = f.db();
        // Every pupil and every :NoEtab value below use this same code.
        f.addEtab(QStringLiteral("0690001A"), QStringLiteral("COLLEGE A"));
        // Reused for all three pupils. Fields set once carry over, so all three share p.rne and
        // differ only in nom, and, for the last pupil, in present.
        TestDatabase::Pupil p;
        p.rne = QStringLiteral("0690001A");
        p.nom = QStringLiteral("BERNARD");
        // The returned int is used as the pupil's ELEID in T_ELE and compared with the ELEID
        // column the query returns. The same holds for b below.
        const int a = f.addPupil(p);
        // Only the name changes; BLANC keeps BERNARD's code and presence.
        p.nom = QStringLiteral("BLANC");
        // BLANC's id, which the sort below must return first.
        const int b = f.addPupil(p);
        p.nom = QStringLiteral("BRUN");
        // Marks BRUN as a pupil who left, so the PRESENT<>'N' filters drop it. Both counts of 2
        // below depend on this.
        p.present = QStringLiteral("N");
        // Its id is not kept. BRUN gets no T_ELE row and must not appear in any result.
        f.addPupil(p);
        // Positional ? parameters, bound from the list in order. BERNARD gets ACCIDENT 1 here and
        // BLANC gets 4 on the next line. The descending sort must therefore put BLANC first, even
        // though BERNARD sorts first by name.
        db.execute(QStringLiteral("insert into T_ELE (ELEID,ACCIDENT,UAARNE) values (?,?,?)"), {a, 1, p.rne});
        db.execute(QStringLiteral("insert into T_ELE (ELEID,ACCIDENT,UAARNE) values (?,?,?)"), {b, 4, p.rne});
        // Commits the pupils and T_ELE rows, so they survive the rollback at the end of the slot.
        f.commit();
        // The corrected text of the TdmdEleve ACCIDENT search, with the values given in the order
        // the parameters appear: :NoEtab is the establishment code and :Param is "B". Trace: all
        // three names start with B; E.PRESENT<>'N' drops BRUN; T.ACCIDENT desc then orders BLANC
        // (4) before BERNARD (1). The left join keeps pupils with no T_ELE row.
        const auto rows = db.selectRows(
            QStringLiteral(
                "select E.ELEID from F_ELE E left outer join T_ELE T on E.ELEID=T.ELEID where E.UAARNE=:NoEtab and "
                "E.PRESENT<>'N' and E.ELENOM starting with :Param order by T.ACCIDENT desc,E.ELENOM,E.ELEPRE"),
            {p.rne, QStringLiteral("B")});
        // Two rows, because BRUN is filtered out.
        QCOMPARE(rows.size(), 2);
        // BLANC first, because 4 is greater than 1 under the descending ACCIDENT sort.
        QCOMPARE(rows[0][0].toInt(), b);
        // BERNARD second, even though the name tie-breaker alone would have put it first.
        QCOMPARE(rows[1][0].toInt(), a);
        // the double-quoted "N" of dialect 1 is a string, not a column
        QCOMPARE(
            db.selectValue(QStringLiteral("select COUNT(*) from F_ELE E where E.UAARNE=:NoEtab and PRESENT<>\"N\""),
                           {p.rne})
                .toInt(),
            2);
        // a CHAR(4) year compared with a parameter
        f.setSchoolYear(QStringLiteral("2006"));
        // Two history rows for pupil a, with the years stored as text: '2001' here and '2002'
        // next.
        db.execute(QStringLiteral("insert into H_PASSAG (PNUM,PERSNUM,ANNEE) values (1,?,'2001')"), {a});
        db.execute(QStringLiteral("insert into H_PASSAG (PNUM,PERSNUM,ANNEE) values (2,?,'2002')"), {a});
        // Binding '2002' to :ANNEE deletes only the '2001' row, because the comparison is on the
        // text and '2002' is not less than itself. A spliced year would have produced the same
        // result, which is what this check shows.
        db.execute(QStringLiteral("delete from H_PASSAG where ANNEE<:ANNEE"), {QStringLiteral("2002")});
        // A minimum of '2002' shows that the 2001 row is gone and the 2002 row stayed.
        QCOMPARE(db.selectValue(QStringLiteral("select MIN(ANNEE) from H_PASSAG")).toString(), QStringLiteral("2002"));
        // Undoes the uncommitted H_PASSAG inserts and delete, so they do not stay in the shared
        // fixture. The pupils and T_ELE rows committed earlier are not affected.
        db.defaultTransaction()->rollback();
    }

private:
    // Owned here from initTestCase to cleanupTestCase. It is null before initTestCase runs, and
    // both test slots dereference it without a check.
    std::unique_ptr<TestDatabase> m_fixture;
};

// Provides main with a QCoreApplication, without a GUI, and runs this class's slots. The moc
// include that follows is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStatements)
#include "test_statements.moc"
