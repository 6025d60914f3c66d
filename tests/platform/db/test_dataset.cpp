// Query datasets, editing datasets with cached updates and the table model,
// against real embedded databases.

#include "DbTestSupport.h"

#include "platform/db/FbDataSet.h"
#include "platform/db/FbTableModel.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>

using namespace tlm::db;
using tlm::db::test::TestDb;

namespace {

// A small pupils table as the modules use it (CHAR columns, an establishment key).
const QStringList kPupils = {
    "create table F_ELE (ELEID integer not null primary key, ELENOM char(25), "
    "ELEPRE char(25), DIVCOD char(5), ELEDATNAIS date, UAARNE char(8), PRESENT char(1))",
    "insert into F_ELE values (1, 'MARTIN', 'Léa', '3A', '2012-05-04', '0750001A', 'O')",
    "insert into F_ELE values (2, 'durand', 'Hugo', '4B', '2011-01-30', '0750001A', 'O')",
    "insert into F_ELE values (3, 'DURAND', 'Zoé', '4B', null, '0750001A', 'A')",
    "insert into F_ELE values (4, 'PETIT', 'Noé', '6C', '2013-09-09', '0999999Z', 'O')",
};

// Both "NoEtab" and "NOETAB" are used for this parameter below and both work, so parameter names
// match regardless of case.
const char *kSelect = "select * from F_ELE where UAARNE=:NoEtab order by ELEID";

// The modify and delete statements find the row by :OLD_ELEID, the key as it was before the edit,
// so a changed key still reaches its row. The refresh statement reads by the current :ELEID. The
// parameter keeps only the first establishment's pupils (ids 1 to 3), so row 4 is never loaded.
void configurePupils(FbDataSet &ds)
{
    ds.setSelectSql(kSelect);
    ds.setInsertSql("insert into F_ELE (ELEID, ELENOM, ELEPRE, DIVCOD, ELEDATNAIS, UAARNE, PRESENT) "
                    "values (:ELEID, :ELENOM, :ELEPRE, :DIVCOD, :ELEDATNAIS, :UAARNE, :PRESENT)");
    // UAARNE and PRESENT are not in the update, so an edit leaves their stored values as they are.
    ds.setModifySql("update F_ELE set ELEID=:ELEID, ELENOM=:ELENOM, ELEPRE=:ELEPRE, "
                    "DIVCOD=:DIVCOD, ELEDATNAIS=:ELEDATNAIS where ELEID=:OLD_ELEID");
    ds.setDeleteSql("delete from F_ELE where ELEID=:OLD_ELEID");
    ds.setRefreshSql("select * from F_ELE where ELEID=:ELEID");
    ds.setParam("NoEtab", "0750001A");
}

} // namespace

class TestDataSet : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_locateDb;

private slots:
    // Sets up the runtime root once, before any database is created.
    void initTestCase() { test::runtimeRoot(); }
    void cleanupTestCase() { m_locateDb.reset(); }

    void queryNavigationAndTrimming();
    void locate_data();
    void locate();
    void refreshKeepsPositionAndCommitRetainingKeepsRows();
    void cachedInsertEditDelete();
    void triggerRejectingOneRowLeavesDatabaseUnchanged();
    void cancelUpdatesAndEditRules();
    void calculatedFields();
    void immediateUpdates();
    void tableModelFollowsDataSet();
    void modelReportsCalculationErrors();
    void detailFollowsMaster();
};

// Opens the three rows of one establishment and walks them. CHAR values come back without their
// padding, and field names match in any case ("elepre").
void TestDataSet::queryNavigationAndTrimming()
{
    TestDb t(kPupils);
    FbTransaction tr(&t.db);
    FbQuery q(&t.db, &tr);
    q.setSql(kSelect);
    q.setParam("NOETAB", "0750001A");
    q.open();
    QCOMPARE(q.recordCount(), 3);
    QVERIFY(q.bof());
    QVERIFY(!q.eof());
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << q.text("ELENOM") + "/" + q.text("elepre");
    QCOMPARE(names, (QStringList{"MARTIN/Léa", "durand/Hugo", "DURAND/Zoé"})); // CHAR trimmed
    // The final next does not move past the last row: the index stays at 2 and eof is set.
    QCOMPARE(q.rowIndex(), 2);
    q.prior();
    QCOMPARE(q.value("ELEID").toInt(), 2);
    // The second prior reaches row 0. The third cannot move, so it sets bof and stays on ELEID 1.
    q.prior();
    q.prior();
    QVERIFY(q.bof());
    QCOMPARE(q.value("ELEID").toInt(), 1);
    // The width is the declared CHAR(25) length.
    QCOMPARE(q.field(q.fieldIndex("ELENOM")).width, 25);
    // A dialect-1 DATE is read as a date-time.
    QCOMPARE(q.value("ELEDATNAIS").toDateTime().date(), QDate(2012, 5, 4));
    QCOMPARE(q.lookup("ELEID", 3, "ELEPRE").toString(), QString("Zoé"));
    // An unknown field name throws instead of returning null.
    QVERIFY_THROWS_EXCEPTION(FbError, q.value("NO_SUCH_FIELD"));

    // Bookmarks follow the row, not the position.
    q.setRowIndex(1);
    const FbQuery::Bookmark mark = q.bookmark();
    // last leaves eof set, just as the loop's final next does.
    q.last();
    QVERIFY(q.eof());
    QVERIFY(q.gotoBookmark(mark));
    QCOMPARE(q.value("ELEID").toInt(), 2);

    // An empty result.
    q.close();
    q.setParam("NOETAB", "NOWHERE");
    q.open();
    QVERIFY(q.isEmpty());
    QVERIFY(q.eof() && q.bof());
    // With no rows the index is -1, and reading a known field gives null instead of throwing.
    QCOMPARE(q.rowIndex(), -1);
    QVERIFY(q.value("ELENOM").isNull());
    QVERIFY(!q.locate("ELENOM", "MARTIN"));
    tr.commit();
    QVERIFY(!q.isOpen()); // a hard commit closes the datasets of its transaction
}

void TestDataSet::locate_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QVariantList>("values");
    // The options travel as an int and are turned back into FbLocateOptions in locate.
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("expectedId"); // 0: not found

    const int ci = int(FbLocateOption::CaseInsensitive);
    const int partial = int(FbLocateOption::PartialKey);
    QTest::newRow("exact") << QStringList{"ELENOM"} << QVariantList{"DURAND"} << 0 << 3;
    QTest::newRow("exact is case-sensitive") << QStringList{"ELENOM"} << QVariantList{"Martin"} << 0 << 0;
    // Without case, "durand" (ELEID 2) comes before "DURAND" (ELEID 3) in row order, so the first
    // match is 2.
    QTest::newRow("case-insensitive finds first") << QStringList{"ELENOM"} << QVariantList{"DURAND"} << ci << 2;
    QTest::newRow("partial") << QStringList{"ELENOM"} << QVariantList{"MAR"} << partial << 1;
    QTest::newRow("partial needs whole prefix") << QStringList{"ELENOM"} << QVariantList{"ART"} << partial << 0;
    QTest::newRow("partial, any case") << QStringList{"ELEPRE"} << QVariantList{"zo"} << (ci | partial) << 3;
    // Trailing spaces in the key still match the stored CHAR value.
    QTest::newRow("padded key on CHAR") << QStringList{"DIVCOD"} << QVariantList{"4B   "} << 0 << 2;
    QTest::newRow("two fields") << QStringList{"ELENOM", "ELEPRE"} << QVariantList{"durand", "Zoé"} << ci << 3;
    QTest::newRow("integer") << QStringList{"ELEID"} << QVariantList{3} << 0 << 3;
    QTest::newRow("integer as text") << QStringList{"ELEID"} << QVariantList{"2"} << 0 << 2;
    // A null key matches the row whose date is null.
    QTest::newRow("null") << QStringList{"ELEDATNAIS"} << QVariantList{QVariant()} << 0 << 3;
    QTest::newRow("date on dialect-1 DATE") << QStringList{"ELEDATNAIS"} << QVariantList{QDate(2011, 1, 30)} << 0 << 2;
}

// The cursor is first put on the last row, ELEID 3. A failed search must leave it there. The
// case-insensitive row, which finds ELEID 2, shows that the search starts from the first row, not
// from the current one.
void TestDataSet::locate()
{
    QFETCH(QStringList, fields);
    QFETCH(QVariantList, values);
    QFETCH(int, options);
    QFETCH(int, expectedId);
    // locate changes no data, so the same four rows serve every case.
    if (!m_locateDb) // one database for the whole table of cases
        m_locateDb = std::make_unique<TestDb>(kPupils);
    TestDb *t = m_locateDb.get();
    FbTransaction tr(&t->db);
    FbQuery q(&t->db, &tr);
    q.setSql(kSelect);
    q.setParam("NoEtab", "0750001A");
    q.open();
    q.last();
    const bool found = q.locate(fields, values, FbLocateOptions(options));
    QCOMPARE(found, expectedId != 0);
    QCOMPARE(q.value("ELEID").toInt(), expectedId ? expectedId : 3); // stays in place when not found
    // The hard commit closes the query, so the next row opens a fresh one.
    tr.commit();
}

// afterScroll fires on open and on each move. commitRetaining keeps the query open with its old
// rows, even after another transaction committed a fifth pupil. refresh re-reads the rows and
// keeps the cursor on ELEID 2. rollbackRetaining keeps the query open, and a hard rollback closes
// it.
void TestDataSet::refreshKeepsPositionAndCommitRetainingKeepsRows()
{
    TestDb t(kPupils);
    FbTransaction tr(&t.db), other(&t.db);
    FbQuery q(&t.db, &tr);
    q.setSql(kSelect);
    q.setParam("NoEtab", "0750001A");
    int scrolls = 0;
    q.afterScroll = [&scrolls](FbQuery &) { ++scrolls; };
    q.open();
    // Opening counts as the first scroll, onto the first row.
    QCOMPARE(scrolls, 1);
    q.setRowIndex(1);
    QCOMPARE(scrolls, 2);

    // The row is added through a second transaction, so the query only shows it after refresh.
    FbStatement ins(&t.db, &other);
    ins.setSql("insert into F_ELE (ELEID, ELENOM, UAARNE) values (5, 'ZED', '0750001A')");
    ins.execute();
    other.commit();

    tr.commitRetaining();
    QVERIFY(q.isOpen());
    QCOMPARE(q.recordCount(), 3); // rows kept as they were
    QCOMPARE(q.value("ELEID").toInt(), 2);
    q.refresh();
    QCOMPARE(q.recordCount(), 4); // the other transaction's committed row
    QCOMPARE(q.value("ELEID").toInt(), 2);
    tr.rollbackRetaining();
    QVERIFY(q.isOpen());
    tr.rollback();
    QVERIFY(!q.isOpen());
}

// onNewRecord fills defaults on append, and onFieldChange records each field that is set. Inserts,
// edits and deletes stay in the cache until applyUpdates, and the database is checked before and
// after.
void TestDataSet::cachedInsertEditDelete()
{
    TestDb t(kPupils);
    FbTransaction tr(&t.db);
    FbDataSet ds(&t.db, &tr);
    configurePupils(ds);
    ds.onNewRecord = [](FbDataSet &d) {
        d.setValue("ELEID", 10);
        d.setValue("UAARNE", "0750001A");
        d.setValue("PRESENT", "A");
        d.setValue("DIVCOD", "AUTRE");
    };
    QStringList changed;
    ds.onFieldChange = [&changed](FbDataSet &, const QString &f) { changed << f; };
    ds.open();
    QCOMPARE(ds.state(), FbDataSetState::Browse);
    // setValue is refused in Browse state.
    QVERIFY_THROWS_EXCEPTION(FbError, ds.setValue("ELENOM", "X")); // not editing

    // Insert with defaults; the name is cut to the column's width.
    ds.append();
    QCOMPARE(ds.state(), FbDataSetState::Insert);
    QCOMPARE(ds.value("PRESENT").toString(), QString("A"));
    // Cleared so the list holds only the edits made below.
    changed.clear();
    // 30 characters into a CHAR(25) are cut to 25, as checked on the next lines.
    ds.setValue("ELENOM", QString("N").repeated(30));
    ds.setValue("ELEPRE", "Anaïs");
    ds.setValue("ELEDATNAIS", QDate(2014, 2, 28));
    ds.setValue("DIVCOD", ""); // an emptied edit stores NULL, as the modules' "is null" tests expect
    QVERIFY(ds.value("DIVCOD").isNull());
    QCOMPARE(changed, (QStringList{"ELENOM", "ELEPRE", "ELEDATNAIS", "DIVCOD"}));
    QCOMPARE(ds.value("ELENOM").toString().size(), 25);
    ds.post();
    QCOMPARE(ds.updateStatus(), FbUpdateStatus::Inserted);

    // Modify the key itself: the modify statement finds the row by :OLD_ELEID.
    QVERIFY(ds.locate("ELEID", 2));
    ds.edit();
    ds.setValue("ELEID", 20);
    ds.setValue("ELENOM", "DURAND-MOREL");
    ds.post();
    QCOMPARE(ds.updateStatus(), FbUpdateStatus::Modified);
    // After post, oldValue still holds the stored key 2, which applyUpdates binds to :OLD_ELEID.
    QCOMPARE(ds.oldValue("ELEID").toInt(), 2);

    // Delete.
    QVERIFY(ds.locate("ELEID", 3));
    ds.deleteRecord();
    // Three rows plus the insert make four, and the delete leaves three.
    QCOMPARE(ds.recordCount(), 3);
    QVERIFY(ds.updatesPending());

    // Nothing reached the database yet.
    QCOMPARE(t.column("select ELEID from F_ELE order by ELEID"), (QVariantList{1, 2, 3, 4}));
    ds.applyUpdates();
    QVERIFY(!ds.updatesPending());
    tr.commitRetaining();
    QVERIFY(ds.isOpen());
    // Key 2 became 20, row 3 was deleted and row 10 was inserted.
    QCOMPARE(t.column("select ELEID from F_ELE order by ELEID"), (QVariantList{1, 4, 10, 20}));
    QCOMPARE(t.column("select ELENOM from F_ELE where ELEID=20"),
             QVariantList{QString("DURAND-MOREL").leftJustified(25)});
    QCOMPARE(t.column("select count(*) from F_ELE where ELEID=10 and DIVCOD is null"), QVariantList{1});
    QCOMPARE(t.column("select ELEDATNAIS from F_ELE where ELEID=10"),
             QVariantList{QDateTime(QDate(2014, 2, 28), QTime(0, 0))});
    // After the apply, old values are the applied ones.
    QVERIFY(ds.locate("ELEID", 20));
    // After the apply, the old value is the applied key, so the next modify finds the row by 20.
    QCOMPARE(ds.oldValue("ELEID").toInt(), 20);
    ds.edit();
    ds.setValue("ELEPRE", "Hugo-Jean");
    ds.post();
    ds.applyUpdates();
    tr.commit();
    QCOMPARE(t.column("select ELEPRE from F_ELE where ELEID=20"), QVariantList{QString("Hugo-Jean").leftJustified(25)});
}

// The cache holds the delete of row 1 and three inserts, and the trigger refuses the second
// insert. applyUpdates must report the trigger's message. It must also leave no applied statement
// behind in tr, while the cache keeps every change.
void TestDataSet::triggerRejectingOneRowLeavesDatabaseUnchanged()
{
    QStringList ddl = kPupils;
    ddl << "create exception E_REFUS 'Elève refusé'"
        << "create trigger F_ELE_BI for F_ELE before insert as begin "
           "if (new.ELENOM = 'REFUS') then exception E_REFUS; end";
    TestDb t(ddl);
    const QVariantList before = t.column("select ELEID || ELENOM from F_ELE order by ELEID");

    FbTransaction tr(&t.db);
    FbDataSet ds(&t.db, &tr);
    configurePupils(ds);
    ds.open();
    ds.edit(); // row 1 modified first
    ds.setValue("ELENOM", "CHANGÉ");
    ds.post();
    ds.deleteRecord(); // then deleted (row 1 again: one change, a delete)
    // The inserts get ids 30, 31 and 32.
    int id = 30;
    for (const char *name : {"BON", "REFUS", "AUTRE"}) {
        ds.append();
        ds.setValue("ELEID", id++);
        ds.setValue("ELENOM", name);
        ds.setValue("UAARNE", "0750001A");
        ds.post();
    }
    try {
        ds.applyUpdates();
        QFAIL("the trigger should refuse the row");
    } catch (const FbError &e) {
        QVERIFY2(e.text().contains("Elève refusé"), qPrintable(e.text()));
    }
    // Even before the caller's rollback, nothing of the apply is left in the
    // transaction, and the cache still holds the changes.
    QVERIFY(ds.updatesPending());
    // Read inside tr itself, so it sees that transaction's own state.
    FbStatement count(&t.db, &tr);
    count.setSql("select count(*) from F_ELE");
    QCOMPARE(count.executeScalar().toInt(), 4);
    tr.rollback();
    // The hard rollback closes the dataset.
    QVERIFY(!ds.isOpen());
    // Comparing id and name of every row would reveal a lost row 1 or a leftover row 30.
    QCOMPARE(t.column("select ELEID || ELENOM from F_ELE order by ELEID"), before);
}

void TestDataSet::cancelUpdatesAndEditRules()
{
    TestDb t(kPupils);
    FbTransaction tr(&t.db);
    FbDataSet ds(&t.db, &tr);
    configurePupils(ds);
    // Throwing from beforePost is how a post is refused.
    ds.beforePost = [](FbDataSet &d) {
        if (d.value("ELENOM").toString().trimmed().isEmpty())
            throw FbError("Le nom est obligatoire");
    };
    int afterPosts = 0;
    ds.afterPost = [&afterPosts](FbDataSet &) { ++afterPosts; };
    ds.open();

    // A refused post stays in edit; cancel restores the row.
    ds.edit();
    ds.setValue("ELENOM", "");
    QVERIFY_THROWS_EXCEPTION(FbError, ds.post());
    QCOMPARE(ds.state(), FbDataSetState::Edit);
    ds.cancel();
    QCOMPARE(ds.state(), FbDataSetState::Browse);
    QCOMPARE(ds.value("ELENOM").toString(), QString("MARTIN"));
    // A cancelled edit leaves nothing in the cache.
    QVERIFY(!ds.updatesPending());

    // Moving posts the pending edit (as a data-aware grid does).
    ds.edit();
    ds.setValue("DIVCOD", "3B");
    // Moving posts the DIVCOD change on row 1, which fires afterPost once.
    ds.next();
    QCOMPARE(afterPosts, 1);
    QCOMPARE(ds.value("ELEID").toInt(), 2);

    // Cancelling an insert goes back to the row that was current.
    ds.insert();
    QCOMPARE(ds.recordCount(), 4);
    ds.cancel();
    QCOMPARE(ds.recordCount(), 3);
    QCOMPARE(ds.value("ELEID").toInt(), 2);

    // cancelUpdates puts back modified and deleted rows, drops inserted ones.
    ds.deleteRecord();
    ds.append();
    ds.setValue("ELEID", 40);
    ds.setValue("ELENOM", "NOUVEAU");
    ds.post();
    QCOMPARE(ds.recordCount(), 3);
    ds.cancelUpdates();
    QVERIFY(!ds.updatesPending());
    QStringList rows;
    for (ds.first(); !ds.eof(); ds.next())
        rows << ds.value("ELEID").toString() + ds.value("DIVCOD").toString();
    // Row 1 has its 3A class again despite the posted 3B, row 2 is back and row 40 is gone.
    QCOMPARE(rows, (QStringList{"13A", "24B", "34B"}));
    // Refreshing with pending changes would lose them: refused.
    ds.first();
    ds.edit();
    ds.setValue("DIVCOD", "5A");
    ds.post();
    // refresh throws while the cache holds the DIVCOD change.
    QVERIFY_THROWS_EXCEPTION(FbError, ds.refresh());
    // Empty text to a date is null; a wrong number is refused.
    ds.edit();
    ds.setValue("ELEDATNAIS", "");
    QVERIFY(ds.value("ELEDATNAIS").isNull());
    // Text that is not a number throws instead of being stored in the integer key.
    QVERIFY_THROWS_EXCEPTION(FbError, ds.setValue("ELEID", "abc"));
    ds.cancel();
    tr.rollback();
}

// Two calculated fields are filled by the handler the first time a row is read. HISTO counts a
// pupil's F_PASSAG rows whose nature is not 'E'. Pupil 1 has P, E and S, so 2. Pupil 2 has one P,
// so 1, which is why locating HISTO 1 lands on ELEID 2.
void TestDataSet::calculatedFields()
{
    QStringList ddl = kPupils;
    ddl << "create table F_PASSAG (PNUM integer, PERSNUM integer, PNAT char(1))"
        << "insert into F_PASSAG values (1, 1, 'P')"
        << "insert into F_PASSAG values (2, 1, 'E')"
        << "insert into F_PASSAG values (3, 1, 'S')"
        << "insert into F_PASSAG values (4, 2, 'P')";
    TestDb t(ddl);
    FbTransaction tr(&t.db);
    FbDataSet ds(&t.db, &tr);
    configurePupils(ds);
    ds.addCalculatedField("HISTO", FbFieldType::Integer);
    ds.addCalculatedField("NOMPRE", FbFieldType::VarChar, 10);
    FbStatement count(&t.db, &tr);
    // Runs in the dataset's own transaction, and its parameter is set again for each row.
    count.setSql("select count(*) from F_PASSAG where PERSNUM=:ELEID and PNAT<>'E'");
    int calls = 0;
    ds.setCalcFieldsHandler([&](FbRecord &r) {
        ++calls;
        count.setParam("ELEID", r.value("ELEID"));
        r.setValue("HISTO", count.executeScalar());
        r.setValue("NOMPRE", r.value("ELENOM").toString() + " " + r.value("ELEPRE").toString());
    });
    ds.open();
    QCOMPARE(calls, 0); // computed when first read
    QCOMPARE(ds.value("HISTO").toInt(), 2);
    // "MARTIN Léa" is exactly 10 characters, the field's width.
    QCOMPARE(ds.value("NOMPRE").toString(), QString("MARTIN Léa")); // cut to 10
    QCOMPARE(calls, 1);
    QVERIFY(ds.locate("HISTO", 1));
    QCOMPARE(ds.value("ELEID").toInt(), 2);
    // The comma operator runs edit() first, so the throw comes from setValue on a calculated
    // field. The dataset stays in Edit for the next line.
    QVERIFY_THROWS_EXCEPTION(FbError, (ds.edit(), ds.setValue("HISTO", 5)));
    ds.setValue("ELENOM", "ROY");
    ds.post();
    QCOMPARE(ds.value("NOMPRE").toString(), QString("ROY Hugo")); // computed again after a change
    ds.applyUpdates();                                            // calculated fields never reach the statements
    tr.commit();
}

// With cached updates off, post writes the row at once and reads it back with the refresh
// statement. The trigger's changes (upper-case name, PRESENT 'A') therefore show in the dataset,
// and a delete also reaches the database at once.
void TestDataSet::immediateUpdates()
{
    QStringList ddl = kPupils;
    ddl << "create trigger F_ELE_BU for F_ELE before insert as begin "
           "new.PRESENT = 'A'; new.ELENOM = upper(new.ELENOM); end";
    TestDb t(ddl);
    FbTransaction tr(&t.db);
    FbDataSet ds(&t.db, &tr);
    configurePupils(ds);
    ds.setCachedUpdates(false);
    ds.open();
    ds.append();
    ds.setValue("ELEID", 50);
    ds.setValue("ELENOM", "bernard");
    ds.setValue("UAARNE", "0750001A");
    ds.post(); // written at once, then read back by the refresh statement
    QVERIFY(!ds.updatesPending());
    QCOMPARE(ds.value("ELENOM").toString(), QString("BERNARD"));
    QCOMPARE(ds.value("PRESENT").toString(), QString("A"));
    FbStatement c(&t.db, &tr);
    c.setSql("select count(*) from F_ELE where ELEID=50");
    // Counted in the same transaction, so the uncommitted insert is visible.
    QCOMPARE(c.executeScalar().toInt(), 1);
    ds.deleteRecord();
    QCOMPARE(c.executeScalar().toInt(), 0);
    tr.commit();
}

// Columns are added as field, title, then optional width and visibility. The hidden ELEID takes no
// column, so the indices are ELENOM 0, ELEPRE 1 and ELEDATNAIS 2. A column given no width reports
// the field's width.
void TestDataSet::tableModelFollowsDataSet()
{
    TestDb t(kPupils);
    FbTransaction tr(&t.db);
    FbDataSet ds(&t.db, &tr);
    configurePupils(ds);
    FbTableModel model(&ds);
    // The tester checks the model's signals and indices after every change below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addColumn("ELENOM", "Nom", 25);
    model.addColumn("ELEID", "Id", 0, false);
    model.addColumn("ELEPRE", "Prénoms");
    model.addColumn("ELEDATNAIS", "Né le");
    QCOMPARE(model.rowCount(), 0);
    ds.open();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 3); // the hidden column is not shown
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Prénoms"));
    QCOMPARE(model.headerData(0, Qt::Horizontal, FbTableModel::WidthRole).toInt(), 25);
    QCOMPARE(model.headerData(1, Qt::Horizontal, FbTableModel::WidthRole).toInt(), 25); // the field's width
    QCOMPARE(model.data(model.index(0, 2)).toString(), QString("04/05/2012"));
    // Row 2 is ELEID 3, whose date is null, so the cell is empty.
    QCOMPARE(model.data(model.index(2, 2)).toString(), QString());
    QCOMPARE(model.columnOfField("elepre"), 1);
    // A hidden column has no index.
    QCOMPARE(model.columnOfField("ELEID"), -1);

    QSignalSpy current(&model, &FbTableModel::currentRowChanged);
    ds.append();
    // The row being appended shows in the model before it is posted.
    QCOMPARE(model.rowCount(), 4);
    ds.setValue("ELENOM", "ROUX");
    QCOMPARE(model.data(model.index(3, 0)).toString(), QString("ROUX"));
    ds.cancel();
    QCOMPARE(model.rowCount(), 3);
    ds.first();
    ds.deleteRecord();
    QCOMPARE(model.rowCount(), 2);
    // With the first row (MARTIN) deleted, row 0 shows durand.
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString("durand"));
    QVERIFY(current.count() >= 2);
    ds.cancelUpdates();
    QCOMPARE(model.rowCount(), 3);
    model.setColumnVisible("ELEID", true);
    // Once shown, ELEID takes index 1, its place in the order the columns were added.
    QCOMPARE(model.columnCount(), 4);
    model.setColumnFormat("ELEID", [](const QVariant &v) { return QString("n°%1").arg(v.toInt()); });
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString("n°1"));
    ds.refresh();
    QCOMPARE(model.rowCount(), 3);
    ds.close();
    // Closing the dataset empties the model.
    QCOMPARE(model.rowCount(), 0);
    tr.commit();
}

// The handler throws for ELEID 2. The model returns an empty cell for that row and emits
// calculationFailed with the message, instead of letting the exception out of data().
void TestDataSet::modelReportsCalculationErrors()
{
    TestDb t(kPupils);
    FbTransaction tr(&t.db);
    FbQuery q(&t.db, &tr);
    q.setSql(kSelect);
    q.setParam("NoEtab", "0750001A");
    q.addCalculatedField("FICHINF", FbFieldType::VarChar, 7);
    q.setCalcFieldsHandler([](FbRecord &r) {
        if (r.value("ELEID").toInt() == 2)
            throw FbError("calcul impossible");
        r.setValue("FICHINF", "PU-PAI-PPS");
    });
    FbTableModel model(&q);
    model.addColumn("ELENOM", "Nom");
    model.addColumn("FICHINF", "F. Inf.");
    QSignalSpy failed(&model, &FbTableModel::calculationFailed);
    q.open();
    // "PU-PAI-PPS" has 10 characters, cut to the field's 7.
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString("PU-PAI-")); // cut to its width
    QCOMPARE(model.data(model.index(1, 1)).toString(), QString());          // no exception escapes
    // The same row's stored fields are still readable.
    QCOMPARE(model.data(model.index(1, 0)).toString(), QString("durand"));
    // The signal may already have come during data(), or it may arrive later from the event loop.
    QVERIFY(failed.wait(5000) || failed.count() == 1);
    QCOMPARE(failed.first().first().toString(), QString("calcul impossible"));
    tr.commit();
}

// visits takes :ELEID and :UAARNE by name from the master's current row and reopens when the
// master moves. Pupil 1 has two visits in this establishment (the third is elsewhere), pupil 2 has
// one and pupil 3 has none. Once unlinked, visits keeps its last rows.
void TestDataSet::detailFollowsMaster()
{
    QStringList ddl = kPupils;
    ddl << "create table F_PASSAG (PNUM integer, PERSNUM integer, UAARNE char(8))"
        << "insert into F_PASSAG values (1, 1, '0750001A')"
        << "insert into F_PASSAG values (2, 1, '0750001A')"
        << "insert into F_PASSAG values (3, 2, '0750001A')"
        << "insert into F_PASSAG values (4, 1, '0999999Z')";
    TestDb t(ddl);
    FbTransaction tr(&t.db);
    FbQuery pupils(&t.db, &tr), visits(&t.db, &tr);
    pupils.setSql(kSelect);
    pupils.setParam("NoEtab", "0750001A");
    visits.setSql("select PNUM from F_PASSAG where PERSNUM=:ELEID and UAARNE=:UAARNE order by PNUM");
    visits.setMasterSource(&pupils);
    pupils.open();
    visits.open(); // parameters from the master's current row
    QCOMPARE(visits.recordCount(), 2);
    pupils.next();
    QCOMPARE(visits.recordCount(), 1);
    QCOMPARE(visits.value("PNUM").toInt(), 3);
    QVERIFY(pupils.locate("ELEID", 3));
    QVERIFY(visits.isEmpty());
    pupils.first();
    QCOMPARE(visits.recordCount(), 2);
    visits.setMasterSource(nullptr);
    pupils.next();
    // The master moved to ELEID 2, but visits still holds pupil 1's two rows.
    QCOMPARE(visits.recordCount(), 2); // no longer linked
    tr.commit();
}

QTEST_GUILESS_MAIN(TestDataSet)
#include "test_dataset.moc"
