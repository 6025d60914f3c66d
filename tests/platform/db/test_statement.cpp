// Attachments, transactions and statements against real embedded databases.

#include "DbTestSupport.h"

#include "platform/base/Win1252.h"

#include <QDateTime>

using namespace tlm::db;
namespace win1252 = tlm::base::win1252;
using tlm::db::test::TestDb;

// Each private slot is a QTest case, run in the order declared; each builds its own TestDb, so the
// cases share no tables.
class TestStatement : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this once before any other slot, so test::runtimeRoot() runs before the first
    // TestDb is built.
    void initTestCase() { test::runtimeRoot(); }

    // The _data suffix makes QTest run namedParameters once per row added in namedParameters_data.
    void namedParameters_data();
    void namedParameters();
    void dialectOneStringsBesideParameters();
    void twoTransactionsOneAttachment();
    void retainingAndSavepoints();
    void typesRoundTrip();
    void valuesChangingShapeBetweenRuns();
    void win1252Column();
    void textCutToColumnWidth();
    void proceduresAndGenerators();
    void warningsAreNotErrors();
    void oneShotStatementsAndValueLists();
    void forcedWritesSwitchedAtOpen();
    void errorsCarryCodes();
    void dialectThreeDatabase();
};

void TestStatement::namedParameters_data()
{
    // Columns: the SQL as written, the SQL sent to the engine with every marker turned into '?',
    // and the name bound to each '?' in order.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QStringList>("positions");

    // Worked: ":Id", ":ID" and ":noEtab" become three '?'; names are upper-cased, so the repeated
    // name appears twice in positions as "ID".
    QTest::newRow("repeated, case-insensitive")
        << "select * from T where A=:Id or B=:ID and C=:noEtab"
        << "select * from T where A=? or B=? and C=?" << QStringList{"ID", "ID", "NOETAB"};
    // Single-quoted text, including a doubled '' quote, and double-quoted text are copied
    // unchanged; only :B outside them becomes '?'.
    QTest::newRow("quoted strings untouched")
        << "select ':X', \"N:Y\", 'it''s :Z' from T where A<>\"N\" and B=:B"
        << "select ':X', \"N:Y\", 'it''s :Z' from T where A<>\"N\" and B=?" << QStringList{"B"};
    QTest::newRow("comments untouched") << "select A -- :NOT here\nfrom T /* nor :THIS */ where A=:OLD_A"
                                        << "select A -- :NOT here\nfrom T /* nor :THIS */ where A=?"
                                        << QStringList{"OLD_A"};
    // Bare '?' markers are named by their own count, "1" and "2", skipping the named :X between
    // them.
    QTest::newRow("bare markers numbered") << "insert into T values (?, :X, ?)"
                                           << "insert into T values (?, ?, ?)" << QStringList{"1", "X", "2"};
    // A string with no closing quote is kept as written and yields no parameters.
    QTest::newRow("unterminated string kept") << "select 'abc :P"
                                              << "select 'abc :P" << QStringList{};
}

void TestStatement::namedParameters()
{
    QFETCH(QString, sql);
    const FbParsedSql p = FbParsedSql::parse(sql);
    QTEST(p.sql, "sent");
    QTEST(p.positions, "positions");
    // The two checks show that the test looks at the statement kind, not at a word inside a name:
    // extra spaces before PROCEDURE still count, a table named PROCEDURE_LOG does not.
    QVERIFY(FbParsedSql::isPsqlDefinition("CREATE  PROCEDURE P AS BEGIN X = :Y; END"));
    QVERIFY(!FbParsedSql::isPsqlDefinition("select * from PROCEDURE_LOG"));
}

void TestStatement::dialectOneStringsBesideParameters()
{
    TestDb t({"create table F_ELE (ELEID integer, ELENOM varchar(25), PRESENT char(1), UAARNE char(8))"});
    FbTransaction tr(&t.db);
    FbStatement ins(&t.db, &tr);
    ins.setSql("insert into F_ELE values (:ID, :NOM, :P, :E)");
    const QList<QVariantList> rows = {{1, "ALPHA", "O", "0750001A"},
                                      {2, "BRAVO", "N", "0750001A"},
                                      {3, "CHARLIE", "A", "0750001A"},
                                      {4, "DELTA", "O", "0999999Z"}};
    for (const QVariantList &r : rows) {
        ins.setParam("ID", r[0]);
        // Lower-case "nom" reaches :NOM, since names are matched case-insensitively.
        ins.setParam("nom", r[1]);
        ins.setParam("P", r[2]);
        ins.setParam("E", r[3]);
        ins.execute();
        QCOMPARE(ins.rowsAffected(), 1);
    }
    // "N" is a string in dialect 1; ':X' inside a string and a comment stay text.
    FbStatement st(&t.db, &tr);
    // One query mixes a ':X' literal, a line comment, "N" as a dialect 1 string, a block comment
    // and :Min three times.
    st.setSql("select ELENOM, ':X' as LIT from F_ELE -- :COMMENT\n"
              "where UAARNE=:NoEtab and PRESENT<>\"N\" /* :NOT_A_PARAM */ and ELEID>=:Min "
              "and (ELEID=:Min or ELEID>:Min) order by ELENOM");
    // Each distinct name is listed once, upper-cased, in order of first occurrence: MIN once
    // though it appears three times.
    QCOMPARE(st.paramNames(), (QStringList{"NOETAB", "MIN"}));
    st.setParam("noetab", "0750001A");
    // One setParam fills all three positions of :Min.
    st.setParam("MIN", 1);
    st.execute();
    QStringList names;
    while (st.next()) {
        names << st.value("ELENOM").toString();
        QCOMPARE(st.value("LIT").toString(), QString(":X"));
    }
    // Worked: UAARNE 0750001A keeps ALPHA, BRAVO and CHARLIE; PRESENT<>'N' drops BRAVO; ELEID>=1
    // keeps the rest, sorted by name.
    QCOMPARE(names, (QStringList{"ALPHA", "CHARLIE"}));
    // An unknown name raises FbError instead of being ignored.
    QVERIFY_THROWS_EXCEPTION(FbError, st.setParam("UNKNOWN", 1));
    tr.commit();
}

void TestStatement::twoTransactionsOneAttachment()
{
    TestDb t({"create table F_UAA (UAAID integer not null primary key, UAADNP varchar(30))",
              "insert into F_UAA values (1, 'Collège')"});
    // Two transactions on one attachment; neither starts until a statement uses it.
    FbTransaction a(&t.db), b(&t.db);
    QVERIFY(!a.inTransaction());

    FbStatement insA(&t.db, &a);
    insA.setSql("insert into F_UAA values (:ID, :N)");
    insA.setParam("ID", 2);
    insA.setParam("N", "Lycée");
    insA.execute();
    QVERIFY(a.inTransaction()); // started by its first statement

    FbStatement countB(&t.db, &b);
    countB.setSql("select count(*) from F_UAA");
    // b does not see the row a has inserted but not committed.
    QCOMPARE(countB.executeScalar().toInt(), 1); // not committed yet
    // commitRetaining stores a's row but leaves a active, so a can run the update below.
    a.commitRetaining();
    // b sees the committed row on its next run without being restarted.
    QCOMPARE(countB.executeScalar().toInt(), 2); // read committed sees it at once

    // A row changed and not committed by one transaction cannot be updated by
    // the other: the conflict is reported at once (no wait).
    FbStatement updA(&t.db, &a), updB(&t.db, &b);
    updA.setSql("update F_UAA set UAADNP=:N where UAAID=:ID");
    updB.setSql("update F_UAA set UAADNP=:N where UAAID=:ID");
    updA.setParam("N", "A");
    updA.setParam("ID", 1);
    updA.execute();
    updB.setParam("N", "B");
    updB.setParam("ID", 1);
    // The timer proves the conflict is reported at once rather than after waiting for a to end.
    QElapsedTimer timer;
    timer.start();
    try {
        updB.execute();
        QFAIL("the second update should fail");
    } catch (const FbError &e) {
        QVERIFY2(e.isLockConflict(), qPrintable(e.text()));
        // The lock conflict carries sqlCode -913 as well as isLockConflict.
        QCOMPARE(e.sqlCode(), -913);
    }
    QVERIFY(timer.elapsed() < 30000); // no wait (a waiting update never returns)
    // Rolling a back releases row 1 and ends a, so b's same update now succeeds.
    a.rollback();
    QVERIFY(!a.inTransaction());
    updB.execute(); // free again
    b.commit();
    // Only b's committed value is left.
    QCOMPARE(t.column("select UAADNP from F_UAA where UAAID=1"), QVariantList{"B"});
}

void TestStatement::retainingAndSavepoints()
{
    TestDb t({"create table T (A integer)"});
    FbTransaction tr(&t.db);
    FbStatement ins(&t.db, &tr);
    ins.setSql("insert into T values (:A)");
    ins.setParam("A", 1);
    ins.execute();
    // Row 1 is inserted before S1 and row 2 after it, so rolling back to S1 removes only row 2.
    tr.savepoint("S1");
    ins.setParam("A", 2);
    ins.execute();
    tr.rollbackToSavepoint("S1");
    tr.commitRetaining();
    QVERIFY(tr.inTransaction());
    ins.setParam("A", 3);
    ins.execute();
    // rollbackRetaining undoes row 3 but keeps tr active, like commitRetaining does for row 1.
    tr.rollbackRetaining();
    QVERIFY(tr.inTransaction());
    tr.commit();
    // Worked: 1 kept, 2 undone by the savepoint, 3 undone by rollbackRetaining.
    QCOMPARE(t.column("select A from T"), QVariantList{1});
    // Savepoint names are identifiers of the code, never outside text.
    QVERIFY_THROWS_EXCEPTION(FbError, tr.savepoint("S1; drop table T"));

    // The same savepoint again in another transaction of the attachment, and
    // after the attachment was closed and opened again.
    for (int run = 0; run < 2; ++run) {
        // Each run inserts 10+run, marks S1, inserts 20+run, rolls back to S1 and releases it;
        // closing and reopening the attachment between runs proves the name can be reused.
        FbTransaction other(&t.db);
        FbStatement add(&t.db, &other);
        add.setSql("insert into T values (:A)");
        // A value list binds in order of first occurrence, here the single :A.
        add.execute({10 + run});
        other.savepoint("S1");
        add.execute({20 + run});
        other.rollbackToSavepoint("S1");
        other.releaseSavepoint("S1");
        other.commit();
        t.db.close();
        t.db.open();
    }
    // The second runs' values 20 and 21 never survive.
    QCOMPARE(t.column("select A from T order by A"), (QVariantList{1, 10, 11}));

    // An open cursor is closed by a hard commit, kept by commit-retaining.
    FbStatement sel(&t.db, &tr);
    sel.setSql("select A from T");
    sel.execute();
    // The open cursor survives commitRetaining, so next() still returns a row; execute() then
    // reopens it and a hard commit closes it.
    tr.commitRetaining();
    QVERIFY(sel.next());
    sel.execute();
    tr.commit();
    QVERIFY(!sel.isOpen());
    QVERIFY(!sel.next());
}

void TestStatement::typesRoundTrip()
{
    TestDb t({"create table T (K integer, S smallint, I integer, B numeric(18,0), "
              "N numeric(9,2), M numeric(4,1), F double precision, C char(5), V varchar(10), "
              "D date, TM varchar(8), X blob sub_type 1, Y blob sub_type 0)"});
    FbTransaction tr(&t.db);
    FbStatement ins(&t.db, &tr);
    ins.setSql("insert into T values (:K,:S,:I,:B,:N,:M,:F,:C,:V,:D,:TM,:X,:Y)");
    // The length is given so the leading NUL byte does not cut the array short.
    const QByteArray binary("\x00\x01\xff\x80", 4);
    ins.setParam("K", 1);
    ins.setParam("S", -12);
    ins.setParam("I", 2147483647);
    ins.setParam("B", Q_INT64_C(9000000000));
    // numeric(9,2) keeps two decimals: 1234.565 is read back as 1234.57.
    ins.setParam("N", 1234.565); // rounded to the scale
    ins.setParam("M", "12.3");   // text to numeric
    ins.setParam("F", 0.1);
    ins.setParam("C", "ab");
    // A null QString is stored as an empty string, not as NULL, as the reads of V show.
    ins.setParam("V", QString());
    ins.setParam("D", QDate(2024, 4, 3));
    ins.setParam("TM", "08:30");
    // Three thousand copies make a text blob far longer than a single segment-sized buffer would
    // be; it comes back whole.
    ins.setParam("X", QString("Allergie pénicilline\nligne 2").repeated(3000));
    ins.setParam("Y", binary);
    ins.execute();
    ins.setParam("K", 2);
    // The second row nulls every column but K, so the loop over fields from index 1 finds only
    // nulls.
    for (const char *p : {"S", "I", "B", "N", "M", "F", "C", "V", "D", "TM", "X", "Y"})
        ins.setParam(p, QVariant());
    ins.execute();

    FbStatement sel(&t.db, &tr);
    sel.setSql("select * from T order by K");
    sel.execute();
    QVERIFY(sel.next());
    QCOMPARE(sel.value("S"), QVariant(-12));
    QCOMPARE(sel.value("I").toInt(), 2147483647);
    QCOMPARE(sel.value("B").toLongLong(), Q_INT64_C(9000000000));
    QCOMPARE(sel.value("N").toDouble(), 1234.57);
    QCOMPARE(sel.value("M").toDouble(), 12.3);
    QCOMPARE(sel.value("F").toDouble(), 0.1);
    QCOMPARE(sel.value("C").toString(), QString("ab   ")); // statements keep CHAR padding
    QCOMPARE(sel.value("V").toString(), QString(""));
    QVERIFY(!sel.value("V").isNull());
    // Dialect 1: DATE is a timestamp, stored at midnight.
    QCOMPARE(sel.field(sel.fieldIndex("D")).type, FbFieldType::Timestamp);
    QCOMPARE(sel.value("D").toDateTime(), QDateTime(QDate(2024, 4, 3), QTime(0, 0)));
    QCOMPARE(sel.value("X").toString(), QString("Allergie pénicilline\nligne 2").repeated(3000));
    QCOMPARE(sel.value("Y").toByteArray(), binary);
    // Column widths of text fields.
    QCOMPARE(sel.field(sel.fieldIndex("C")).width, 5);
    QCOMPARE(sel.field(sel.fieldIndex("V")).width, 10);
    QCOMPARE(sel.field(sel.fieldIndex("N")).type, FbFieldType::Numeric);
    QVERIFY(sel.next());
    for (int k = 1; k < sel.fieldCount(); ++k)
        QVERIFY2(sel.value(k).isNull(), qPrintable(sel.field(k).name));
    QVERIFY(!sel.next());
    QVERIFY(sel.eof());

    // Values that cannot be converted are refused before reaching the server.
    ins.setParam("K", "douze");
    QVERIFY_THROWS_EXCEPTION(FbError, ins.execute());
    ins.setParam("K", 3);
    // Day first: 25/12/2024 is read as 25 December 2024.
    ins.setParam("D", "25/12/2024"); // text dates are read day first
    ins.execute();
    QCOMPARE(t.db.isConnected(), true);
    FbStatement d(&t.db, &tr);
    d.setSql("select D from T where K=3");
    QCOMPARE(d.executeScalar().toDateTime().date(), QDate(2024, 12, 25));
    tr.commit();
}

void TestStatement::valuesChangingShapeBetweenRuns()
{
    // One prepared insert run row after row with values of other lengths,
    // nulls, texts for numbers and a refused value in between: every row
    // stored as given.
    TestDb t({"create table T (K integer, V varchar(10), C char(3), N numeric(9,2), D date)"});
    FbTransaction tr(&t.db);
    FbStatement ins(&t.db, &tr);
    ins.setSql("insert into T values (:K, :V, :C, :N, :D)");
    // v, c, n and d go to V, C, N and D; stored is the expected read-back joined with '|'.
    struct Row
    {
        QVariant v, c, n, d;
        QString stored; // V|C|N|D as read back, "-" for null
    };
    // Worked: the third row sends "12.25" as text to the numeric and "03/09/2024" day first,
    // giving 2024-09-03; the fourth shows an empty CHAR(3) read back as three spaces while an
    // empty VARCHAR stays empty.
    const QList<Row> rows = {
        {"a", "x", 1.5, QDate(2024, 9, 2), "a|x  |1.5|2024-09-02"},
        {QVariant(), QVariant(), QVariant(), QVariant(), "-|-|-|-"},
        {"abcdefghij", "xyz", "12.25", "03/09/2024", "abcdefghij|xyz|12.25|2024-09-03"},
        {"", "", 7, QVariant(), "|   |7|-"},
        {QString::fromUtf8("éè"), "y", QVariant(), QDate(2024, 9, 4), QString::fromUtf8("éè|y  |-|2024-09-04")},
    };
    int k = 0;
    for (const Row &r : rows) {
        ins.execute({++k, r.v, r.c, r.n, r.d});
        // After the second row an 11-character value for varchar(10) is refused; row 99 is never
        // stored, so exactly five rows come back.
        if (k == 2) {
            // Too long for the column: refused by the engine, nothing stored,
            // the statement still good for the next row.
            QVERIFY_THROWS_EXCEPTION(FbError, ins.execute({99, "abcdefghijk", "x", 1, QVariant()}));
        }
    }
    // tr is used again after commit; its next statement starts it anew.
    tr.commit();
    FbStatement sel(&t.db, &tr);
    sel.setSql("select V, C, N, D from T order by K");
    sel.execute();
    for (const Row &r : rows) {
        QVERIFY(sel.next());
        QStringList got;
        for (int c = 0; c < 4; ++c) {
            const QVariant v = sel.value(c);
            got << (v.isNull() ? QStringLiteral("-")
                    : c == 3   ? v.toDateTime().date().toString(Qt::ISODate)
                    : c == 2   ? QString::number(v.toDouble())
                               : v.toString());
        }
        QCOMPARE(got.join('|'), r.stored);
    }
    QVERIFY(!sel.next());
    tr.commit();
}

void TestStatement::win1252Column()
{
    TestDb t({"create table T (K integer, V varchar(20), C char(12))"});
    const QString text = QString::fromUtf8("ŒDIPE ZOË €");
    FbTransaction tr(&t.db);
    FbStatement ins(&t.db, &tr);
    // One :V value fills both columns.
    ins.setSql("insert into T values (1, :V, :V)");
    ins.setParam("V", text);
    ins.execute();
    FbStatement sel(&t.db, &tr);
    sel.setSql("select V, C, char_length(V), octet_length(V) from T where V = :V");
    sel.setParam("V", text);
    sel.execute();
    QVERIFY(sel.next());
    QCOMPARE(sel.value(0).toString(), text);
    // CHAR(12) pads the 11-character text with one space.
    QCOMPARE(sel.value(1).toString(), text + " ");
    QCOMPARE(sel.value(2).toInt(), 11); // one byte per character in the column
    QCOMPARE(sel.value(3).toInt(), 11);
    tr.commit();

    // The table itself: all 256 bytes round-trip, the unassigned ones included.
    QByteArray all(256, '\0');
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    const QString decoded = win1252::decode(all);
    QCOMPARE(win1252::encode(decoded), all);
    // 0x80 decodes to the euro sign and 0x9F to U+0178.
    QCOMPARE(decoded.at(0x80), QChar(0x20AC));
    QCOMPARE(decoded.at(0x9F), QChar(0x0178));
    // These five bytes decode to the code unit of the same value, which is what lets them
    // round-trip.
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        QCOMPARE(decoded.at(b).unicode(), char16_t(b));
    // No WIN1252 form: '?', one per character (a surrogate pair is one character).
    QCOMPARE(win1252::encode(QString::fromUtf8("a€\u0080Ω😀b")), QByteArray("a\x80??"
                                                                           "?b"));
}

void TestStatement::textCutToColumnWidth()
{
    TestDb t({"create table T (V varchar(5), C char(3))"});
    FbTransaction tr(&t.db);
    FbStatement ins(&t.db, &tr);
    ins.setSql("insert into T (V, C) values (:V, :C)");
    // Without the option, too long a text fails as the engine says.
    QVERIFY_THROWS_EXCEPTION(FbError, ins.execute({QStringLiteral("abcdefg"), QStringLiteral("x")}));
    // From here texts longer than their column are cut to its width before sending.
    ins.setCutTextToWidth(true);
    // Worked: "ŒUVRE€€" is cut to five characters "ŒUVRE"; "Ωabcd" to three, "Ωab", where Ω
    // becomes '?'.
    ins.execute({QString::fromUtf8("ŒUVRE€€"), QString::fromUtf8("Ωabcd")});
    FbStatement sel(&t.db, &tr);
    sel.setSql("select V, C from T");
    sel.execute();
    QVERIFY(sel.next());
    QCOMPARE(sel.value(0).toString(), QString::fromUtf8("ŒUVRE"));
    QCOMPARE(sel.value(1).toString(), QStringLiteral("?ab")); // no WIN1252 form: '?'
}

void TestStatement::proceduresAndGenerators()
{
    // INC_PERSON_ID suspends a row, so it is selected from; ADD_UP does not, so it is called with
    // execute procedure.
    TestDb t({"create generator PERSON_ID",
              "create procedure INC_PERSON_ID returns (NEW_ID integer) as begin "
              "NEW_ID = GEN_ID(PERSON_ID, 1); suspend; end",
              "create procedure ADD_UP (A integer, B integer) returns (S integer, P integer) as "
              "begin S = :A + :B; P = :A * :B; end"});
    FbTransaction tr(&t.db);
    FbStatement inc(&t.db, &tr);
    inc.setSql("select * from INC_PERSON_ID");
    // Each run advances the generator: 1, then 2.
    QCOMPARE(inc.executeScalar().toInt(), 1);
    QCOMPARE(inc.executeScalar().toInt(), 2);
    QCOMPARE(inc.field(0).name, QString("NEW_ID"));

    FbStatement ex(&t.db, &tr);
    // An executed procedure returns one row, read with value() without calling next().
    ex.setSql("execute procedure ADD_UP :A, :B");
    QCOMPARE(ex.statementType(), FbStatementType::ExecProcedure);
    ex.setParam("A", 3);
    ex.setParam("B", 4);
    ex.execute();
    QCOMPARE(ex.value("S").toInt(), 7);
    QCOMPARE(ex.value("P").toInt(), 12);

    // SET GENERATOR runs in the transaction: seen at once, undone by its rollback.
    t.db.executeImmediate("SET GENERATOR PERSON_ID TO 0", &tr);
    QCOMPARE(inc.executeScalar().toInt(), 1);
    // Worked: the SET to 0 and the GEN_ID that gave 1 are undone, and the next value, 3, follows
    // the 2 reached before.
    tr.rollback();
    FbStatement again(&t.db, &tr);
    again.setSql("select * from INC_PERSON_ID");
    QCOMPARE(again.executeScalar().toInt(), 3);
    tr.commit();
    // A lower-case system table name is still found.
    QVERIFY(t.db.relationExists("rdb$relations"));
    QVERIFY(!t.db.relationExists("T_ELE"));
}

void TestStatement::warningsAreNotErrors()
{
    TestDb t({"create table A (ID integer, NOM varchar(10))", "create table B (ID integer, NOM varchar(10))",
              "insert into A values (1, 'a')", "insert into B values (1, 'b')"});
    // Dialect 1 only warns about the ambiguous NOM and takes the first table.
    FbTransaction tr(&t.db);
    FbStatement st(&t.db, &tr);
    st.setSql("select NOM from A join B on A.ID=B.ID");
    // Dialect 1 resolves the ambiguous NOM to table A, giving 'a'.
    QCOMPARE(st.executeScalar().toString(), QString("a"));
    QVERIFY2(st.prepareWarning().contains("NOM"), qPrintable(st.prepareWarning()));

    // prepare only: the warning is reported, an error comes back as text
    QString warning;
    // prepareError returns an empty string when the statement prepares and puts any warning in the
    // out-parameter.
    QCOMPARE(t.db.prepareError("select NOM from A join B on A.ID=B.ID", &warning, &tr), QString());
    QVERIFY(!warning.isEmpty());
    QCOMPARE(t.db.prepareError("select ID from A", &warning, &tr), QString());
    // A clean statement resets the warning to empty.
    QCOMPARE(warning, QString());
    QVERIFY(t.db.prepareError("select NOPE from A", &warning, &tr).contains("NOPE"));
    tr.commit();
}

void TestStatement::oneShotStatementsAndValueLists()
{
    TestDb t({"create table T (ID integer, CODE char(4), NOM varchar(10), D date)"});
    FbTransaction tr(&t.db);
    // values bind in order of first occurrence, a repeated name once
    FbStatement ins(&t.db, &tr);
    ins.setSql("insert into T (ID, CODE, NOM, D) values (:ID, :CODE, :NOM, :D)");
    ins.execute({1, "AB", "un", QDate(2024, 9, 2)});
    ins.execute({2, QVariant(), "deux", QVariant()});
    // Two values for four parameters raise FbError.
    QVERIFY_THROWS_EXCEPTION(FbError, ins.execute({3, "X"}));
    QCOMPARE(t.db.execute("update T set NOM=? where ID=? or ID=?", {"x", 1, 2}, &tr), 2);
    QCOMPARE(t.db.execute("update T set NOM=:N where ID=:I or ID+1=:I", {"y", 2}, &tr), 2);

    const auto rows = t.db.selectRows("select ID, CODE, NOM, D from T order by ID", {}, &tr);
    QCOMPARE(rows.size(), 2);
    // selectRows trims CHAR padding, unlike FbStatement::value.
    QCOMPARE(rows[0][1].toString(), QString("AB")); // CHAR trimmed
    QCOMPARE(rows[0][2].toString(), QString("y"));
    QCOMPARE(rows[0][3].toDate(), QDate(2024, 9, 2));
    QVERIFY(rows[1][1].isNull());
    QCOMPARE(t.db.selectValue("select CODE from T where ID=?", {1}, &tr).toString(), QString("AB"));
    // No row gives a null value, not an error.
    QVERIFY(t.db.selectValue("select ID from T where ID=99", {}, &tr).isNull());
    tr.commit();
}

void TestStatement::forcedWritesSwitchedAtOpen()
{
    TestDb t;
    // The setting takes effect at open, so the attachment is closed first; the read ends with a
    // commit of the default transaction selectValue used.
    auto forced = [&t](int value) {
        t.db.close();
        t.db.setForcedWrites(value);
        t.db.open();
        const int v = t.db.selectValue("select MON$FORCED_WRITES from MON$DATABASE").toInt();
        t.db.defaultTransaction()->commit();
        return v;
    };
    QCOMPARE(forced(0), 0);
    // -1 reads back 0 here, following the call that set 0.
    QCOMPARE(forced(-1), 0);
    QCOMPARE(forced(1), 1);
}

void TestStatement::errorsCarryCodes()
{
    TestDb t({"create table T (A integer not null primary key)", "insert into T values (1)"});
    FbTransaction tr(&t.db);
    FbStatement st(&t.db, &tr);
    st.setSql("insert into T values (:A)");
    st.setParam("A", 1);
    try {
        st.execute();
        QFAIL("duplicate key accepted");
    } catch (const FbError &e) {
        QCOMPARE(e.sqlCode(), -803);
        QCOMPARE(e.sqlState(), QString("23000"));
        // All three codes describe the same duplicate-key error.
        QCOMPARE(e.gdsCode(), 335544665L); // isc_unique_key_violation
        QVERIFY(e.text().contains("violation of PRIMARY or UNIQUE KEY"));
    }
    // The statement stays usable with new SQL after a failed run.
    st.setSql("select * from NO_SUCH_TABLE");
    try {
        st.execute();
        QFAIL("unknown table accepted");
    } catch (const FbError &e) {
        QCOMPARE(e.sqlCode(), -204);
        QVERIFY(e.text().contains("NO_SUCH_TABLE"));
    }
    tr.rollback();

    // Opening a file that does not exist raises FbError and leaves the attachment disconnected.
    FbDatabase missing;
    missing.setDatabaseName(t.dir.filePath("absent.fdb"));
    missing.setUserName("TELMORA");
    QVERIFY_THROWS_EXCEPTION(FbError, missing.open());
    QVERIFY(!missing.isConnected());
}

void TestStatement::dialectThreeDatabase()
{
    // The second argument makes a dialect 3 database.
    TestDb t({"create table T (D date, TS timestamp, TM time, V varchar(5))"}, 3);
    QCOMPARE(t.db.databaseDialect(), 3);
    FbTransaction tr(&t.db);
    FbStatement ins(&t.db, &tr);
    ins.setSql("insert into T values (:D, :TS, :TM, 'x')");
    ins.setParam("D", QDate(1999, 12, 31));
    ins.setParam("TS", QDateTime(QDate(2000, 1, 1), QTime(23, 59, 58, 500)));
    ins.setParam("TM", QTime(7, 5));
    ins.execute();
    FbStatement sel(&t.db, &tr);
    sel.setSql("select D, TS, TM from T where V = 'x'");
    sel.execute();
    QVERIFY(sel.next());
    // In dialect 3 DATE comes back as a QDate and TIME as a QTime, and the timestamp keeps its 500
    // milliseconds.
    QCOMPARE(sel.value(0), QVariant(QDate(1999, 12, 31)));
    QCOMPARE(sel.value(1).toDateTime(), QDateTime(QDate(2000, 1, 1), QTime(23, 59, 58, 500)));
    QCOMPARE(sel.value(2), QVariant(QTime(7, 5)));
    tr.commit();
}

// Builds main() without a GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this file.
QTEST_GUILESS_MAIN(TestStatement)
#include "test_statement.moc"
