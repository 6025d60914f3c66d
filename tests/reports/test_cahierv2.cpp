// The nurse's log book, volume 2, read through its page model.

#include "core/CoreFixture.h"
#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/base/Clock.h"
#include "platform/report/Measure.h"
#include "platform/report/Render.h"
#include "reports/ImpCahierV2_frm.h"

using namespace tlm;
using namespace tlm::reports;
using tlm::coretest::Installation;

namespace {

// Gathers the text of every item tagged `tag`, in the order `find` returns them. An absent tag
// gives an empty list, so `.value(i)` on it yields an empty string rather than failing.
QStringList texts(const report::PageModel &m, const QString &tag)
{
    QStringList out;
    for (const report::PageItem *i : m.find(tag))
        out << i->text;
    return out;
}

} // namespace

// Both tests build a throwaway installation and insert F_ACT rows directly. They open it through a
// separate `TdmdMain` and inspect the `PageModel` that `layoutPart` returns, rather than printed
// output.
class TestCahierV2 : public QObject
{
    Q_OBJECT

private slots:
    // Pins "now" to 30 June 2025 so the form's default period, checked below, does not depend on
    // the day the test runs.
    void init() { ui::Clock::setFixed(QDateTime(QDate(2025, 6, 30), QTime(10, 0))); }
    // Puts the real clock back so no later test inherits the fixed date.
    void cleanup() { ui::Clock::reset(); }

    void projectNumbering()
    {
        // Ids above zero are numbered from 1 in order of first appearance, and a repeat reuses its
        // number: 7→1, 3→2, 9→3. 0 and -1 get 0 and are left out of `order`.
        const ProjectNumbering n = numberProjects({7, 0, 3, 7, -1, 3, 9});
        QCOMPARE(n.numbers, (std::vector<int>{1, 0, 2, 1, 0, 2, 3}));
        QCOMPARE(n.order, (std::vector<int>{7, 3, 9}));
        QVERIFY(numberProjects({}).order.empty());
    }

    // Nurse A gets one activity of each kind used in either part. Nurse B's activity and the one
    // dated before 1 September must not appear.
    void everyKindInItsColumns()
    {
        Installation inst;
        // The trailing spaces are expected to be trimmed, since the heading reads "DUPONT Anne"
        // with one space.
        const int a = inst.tdb.addHealthStaff(QStringLiteral("DUPONT  "), QStringLiteral("Anne"));
        const int b = inst.tdb.addHealthStaff(QStringLiteral("MARTIN"), QStringLiteral("Berthe"));
        const int projA = inst.tdb.addProject(QStringLiteral("Projet A"));
        const int projB = inst.tdb.addProject(QStringLiteral("Projet B"));
        // Fills the six leading columns itself, with observation "obs<no>", and appends `more` for
        // the thirteen remaining columns in the order of the comment row below. `more` must hold
        // exactly 13 values or the 19 placeholders go unmatched.
        auto add = [&](int no, int kind, int mif, const QDate &d, const QString &theme, const QVariantList &more) {
            inst.db().execute(
                QStringLiteral(
                    "insert into F_ACT (ACTNO, TYPACTID, MIFID, ACTRDAT, ACTTHE, ACTOBS, PROJID, ACTEDUCO, ACTEDUNB, "
                    "ACTEDUS, ACTOA, ACTREOR, ACTEDUTY, ACTDAEG, ACTDAHSE, ACTNBJFR, ACTEENB, ACTPERSNB, ACTTUTNB) "
                    "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                QVariantList{no, kind, mif, d, theme, QStringLiteral("obs%1").arg(no)} + more);
        };
        // A null QVariant binds as SQL NULL for every column an activity leaves empty.
        const QVariant n;
        //            PROJID ACTEDUCO ACTEDUNB ACTEDUS ACTOA ACTREOR ACTEDUTY DAEG DAHSE NBJFR EENB PERSNB TUTNB
        add(1, 1, a, QDate(2024, 9, 10), QStringLiteral("Tabac"),
            {projB, QStringLiteral("6A"), 25, QStringLiteral("V"), QStringLiteral("A"), n, QStringLiteral("D"), n, n, n,
             n, n, n});
        // Activity 2 uses project A while activity 1 uses project B, so B is met first and must be
        // numbered (1).
        add(2, 1, a, QDate(2024, 9, 11), QStringLiteral("Alcool"),
            {projA, QStringLiteral("5B"), 20, QStringLiteral("F"), QStringLiteral("P"), n, n, n, n, n, n, n, n});
        // No class or pupil count, so c2 and c3 come out empty on this row.
        add(3, 1, a, QDate(2024, 9, 12), QStringLiteral("Sommeil"),
            {projB, n, n, QStringLiteral("F"), n, n, n, n, n, n, n, n, n});
        add(4, 2, a, QDate(2024, 10, 1), QStringLiteral("Vue"),
            {n, n, n, n, n, QStringLiteral("N"), QStringLiteral("E"), n, n, n, n, n, n});
        add(5, 3, a, QDate(2024, 10, 2), QStringLiteral("Ouie"),
            {n, n, n, n, n, QStringLiteral("A"), QStringLiteral("G"), n, n, n, n, n, n});
        // Kind 11 with no theme; its DAEG and DAHSE stars feed c13 and c17 on the sixth row.
        add(6, 11, a, QDate(2024, 10, 3), QString(),
            {n, n, n, QStringLiteral("V"), n, n, n, QStringLiteral("*"), QStringLiteral("*"), n, n, n, n});
        add(7, 5, a, QDate(2024, 11, 1), QStringLiteral("Conseil"), {n, n, n, n, n, n, n, n, n, n, n, n, n});
        add(8, 6, a, QDate(2024, 11, 2), QStringLiteral("CESC"), {n, n, n, n, n, n, n, n, n, n, n, n, n});
        add(9, 7, a, QDate(2024, 11, 3), QStringLiteral("PSC1"), {n, n, n, n, n, n, n, n, n, 3, n, n, n});
        add(10, 8, a, QDate(2024, 11, 4), QStringLiteral("Gestes"), {n, n, 30, n, n, n, n, n, n, n, 2, 4, 1});
        add(11, 9, a, QDate(2024, 11, 5), QStringLiteral("ROR"),
            {n, n, n, QStringLiteral("F"), n, n, n, n, n, n, n, n, n});
        add(12, 10, a, QDate(2024, 11, 6), QStringLiteral("Forum"),
            {n, n, n, QStringLiteral("F"), n, n, n, n, n, n, n, n, n});
        add(13, 1, b, QDate(2024, 9, 15), QStringLiteral("Autre infirmière"),
            {projA, n, n, n, n, n, n, n, n, n, n, n, n});
        // Dated 31 August, the day before the period starts, so it must be excluded.
        add(14, 5, a, QDate(2024, 8, 31), QStringLiteral("Avant la rentrée"), {n, n, n, n, n, n, n, n, n, n, n, n, n});
        // Committed so the separate connection opened below sees the rows.
        inst.tdb.commit();

        core::TdmdMain dmd;
        dmd.setDatabaseName(inst.tdb.databasePath());
        dmd.Connect();
        QTemporaryDir out;
        report::ReportPrinter printer(report::ReportPrinter::folderPrefix() + out.path());
        // Start "01/09" with year 2024 gives 1 September 2024. The end lands on 30 June 2025, the
        // fixed clock's date.
        TfrmImpCahierV2 frm(&dmd, a, QStringLiteral("01/09"), 2024, &printer);
        QCOMPARE(frm.medDebut->date(), QDate(2024, 9, 1));
        QCOMPARE(frm.medFin->date(), QDate(2025, 6, 30));

        // `prepare` loads the rows for the period; `layoutPart` lays them out afterwards.
        frm.dmd()->prepare(frm.medDebut->date(), frm.medFin->date());
        const report::PageModel p1 = frm.dmd()->layoutPart(1);
        QCOMPARE(p1.setup.orientation, report::Orientation::Landscape);
        QCOMPARE(texts(p1, QStringLiteral("infirmier")).value(0), QStringLiteral("Infimier(ère):DUPONT Anne"));
        QCOMPARE(texts(p1, QStringLiteral("titreVolet")).value(0), QStringLiteral("Volet N°2 : Activités (1° partie)"));
        // The second heading is drawn turned a quarter turn.
        QCOMPARE(p1.pages[0].first(QStringLiteral("title2"))->angle, 90);
        // Twelve activities of nurse A in the period, in date order; none of B's, none before the start.
        QCOMPARE(texts(p1, QStringLiteral("date")),
                 (QStringList{"10/09/24", "11/09/24", "12/09/24", "01/10/24", "02/10/24", "03/10/24", "01/11/24",
                              "02/11/24", "03/11/24", "04/11/24", "05/11/24", "06/11/24"}));
        // The fourth row is a kind-2 activity whose theme goes to c8 instead, so c1 is empty
        // there.
        QCOMPARE(texts(p1, QStringLiteral("c1")).mid(0, 4), (QStringList{"Tabac", "Alcool", "Sommeil", ""}));
        QCOMPARE(texts(p1, QStringLiteral("c2")).mid(0, 2), (QStringList{"6A", "5B"}));
        QCOMPARE(texts(p1, QStringLiteral("c3")).mid(0, 3), (QStringList{"25", "20", ""}));
        // ACTEDUS "V" stars c4 and "F" stars c5: activity 1 is V, activities 2 and 3 are F.
        QCOMPARE(texts(p1, QStringLiteral("c4")).mid(0, 4), (QStringList{"*", "", "", ""}));
        QCOMPARE(texts(p1, QStringLiteral("c5")).mid(0, 4), (QStringList{"", "*", "*", ""}));
        // Project numbers follow date order: B on 10 September is (1), A is (2), and activity 3
        // being B repeats (1).
        QCOMPARE(texts(p1, QStringLiteral("c6")).mid(0, 4), (QStringList{"* (1)", "* (2)", "* (1)", ""}));
        QCOMPARE(texts(p1, QStringLiteral("c7")).mid(0, 3), (QStringList{"A", "P", ""}));
        // Indices 2 to 4 are activities 3, 4 and 5; only the kind-2 and kind-3 rows show their
        // theme here.
        QCOMPARE(texts(p1, QStringLiteral("c8")).mid(2, 3), (QStringList{"", "Vue", "Ouie"}));
        QCOMPARE(texts(p1, QStringLiteral("c9")).mid(3, 2), (QStringList{"N", "A"}));
        // Activity 1's ACTEDUTY "D" is not shown in c10; only the kind-2 and kind-3 rows show E
        // and G.
        QCOMPARE(texts(p1, QStringLiteral("c10")).mid(0, 5), (QStringList{"", "", "", "E", "G"}));
        // Activity 4 stars c11 and activity 5 stars c12, each leaving the other empty.
        QCOMPARE(texts(p1, QStringLiteral("c11")).mid(3, 2), (QStringList{"*", ""}));
        QCOMPARE(texts(p1, QStringLiteral("c12")).mid(3, 2), (QStringList{"", "*"}));
        // Index 5 is activity 6, the kind-11 row, starred here and in c17.
        QCOMPARE(texts(p1, QStringLiteral("c13")).mid(4, 3), (QStringList{"", "*", ""}));
        QCOMPARE(texts(p1, QStringLiteral("c17")).mid(5, 1), (QStringList{"*"}));
        // A meeting prints its date only in part 1.
        for (int c = 1; c <= 17; ++c)
            QCOMPARE(texts(p1, QStringLiteral("c%1").arg(c)).value(6), QString());
        // One legend line per numbered project, listed by number.
        QCOMPARE(texts(p1, QStringLiteral("projSummary")),
                 (QStringList{"Projet (1) : Projet B", "Projet (2) : Projet A"}));

        const report::PageModel p2 = frm.dmd()->layoutPart(2);
        // Index 6 and 7 are activities 7 and 8 (kinds 5 and 6). Neither sets any other column, so
        // "I" and "E" in c19 come from the kind alone.
        QCOMPARE(texts(p2, QStringLiteral("c18")).mid(6, 2), (QStringList{"Conseil", "CESC"}));
        QCOMPARE(texts(p2, QStringLiteral("c19")).mid(6, 2), (QStringList{"I", "E"}));
        QCOMPARE(texts(p2, QStringLiteral("c20")).mid(8, 2), (QStringList{"PSC1", "Gestes"}));
        // ACTNBJFR 3 of the kind-7 row; the kind-8 row leaves it empty.
        QCOMPARE(texts(p2, QStringLiteral("c21")).mid(8, 2), (QStringList{"3", ""}));
        // Indices 9 onward: activity 10 maps ACTEDUNB, ACTEENB, ACTPERSNB and ACTTUTNB to c22 to
        // c25.
        QCOMPARE(texts(p2, QStringLiteral("c22")).mid(9, 1), (QStringList{"30"}));
        QCOMPARE(texts(p2, QStringLiteral("c23")).mid(9, 1), (QStringList{"2"}));
        QCOMPARE(texts(p2, QStringLiteral("c24")).mid(9, 1), (QStringList{"4"}));
        QCOMPARE(texts(p2, QStringLiteral("c25")).mid(9, 1), (QStringList{"1"}));
        QCOMPARE(texts(p2, QStringLiteral("c26")).mid(10, 2), (QStringList{"ROR", "Forum"}));
        // An educational action prints its date and observations only in part 2.
        for (int c = 18; c <= 26; ++c)
            QCOMPARE(texts(p2, QStringLiteral("c%1").arg(c)).value(0), QString());
        // Observations print in part 2 even for a part-1 activity.
        QCOMPARE(texts(p2, QStringLiteral("c27")).value(0), QStringLiteral("obs1"));
        // The project legend belongs to part 1 only.
        QVERIFY(texts(p2, QStringLiteral("projSummary")).isEmpty());

        // A start after the end: headings only.
        frm.dmd()->prepare(QDate(2025, 6, 1), QDate(2025, 1, 1));
        // A reversed period selects nothing, yet the header is still laid out.
        const report::PageModel empty = frm.dmd()->layoutPart(1);
        QVERIFY(texts(empty, QStringLiteral("date")).isEmpty());
        QCOMPARE(texts(empty, QStringLiteral("title1")), QStringList{"THEMES"});
    }

    // The column header tiles like a ruled register: each title in its own
    // cell under its group title, turned titles centred in it; a long theme
    // wraps and its whole line grows; the PDF pages are kept for a look.
    void ruledLikeARegister()
    {
        Installation inst;
        const int a = inst.tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));
        const QString theme = QStringLiteral("Hygiène bucco-dentaire et alimentation 6");
        // Forty characters is long enough that the theme must wrap to two lines in its column.
        QCOMPARE(theme.size(), 40);
        inst.db().execute(
            QStringLiteral("insert into F_ACT (ACTNO, TYPACTID, MIFID, ACTRDAT, ACTTHE, ACTOBS, ACTEDUS) "
                           "values (?,?,?,?,?,?,?)"),
            {1, 1, a, QDate(2024, 9, 10), theme, QStringLiteral("Séance en deux groupes"), QStringLiteral("V")});
        inst.db().execute(
            QStringLiteral("insert into F_ACT (ACTNO, TYPACTID, MIFID, ACTRDAT, ACTTHE) values (?,?,?,?,?)"),
            {2, 7, a, QDate(2024, 9, 11), theme});
        inst.tdb.commit();
        core::TdmdMain dmd;
        dmd.setDatabaseName(inst.tdb.databasePath());
        dmd.Connect();
        // Drives the data module directly, without the form, so the period is set explicitly.
        TdmdImpCahierV2 cahier(&dmd, a);
        cahier.prepare(QDate(2024, 9, 1), QDate(2025, 6, 30));
        report::Measurer &m = report::Measurer::instance();
        // Units per millimetre, used as the tolerance for centring and the expected group-row
        // heights.
        const double mm = report::mmToUnits(1.0);

        for (int part : {1, 2}) {
            const report::PageModel model = cahier.layoutPart(part);
            const report::Page &page = model.pages.at(0);
            const report::PageItem *date = page.first(QStringLiteral("title0"));
            QVERIFY(date);
            const double headerTop = date->rect.top();
            const double titlesBottom = date->rect.bottom();
            std::vector<const report::PageItem *> titles;
            for (const report::PageItem &it : page.items)
                if (it.tag.startsWith(QLatin1String("title")))
                    titles.push_back(&it);
            // The count includes the date heading title0: 18 headings in part 1, 11 in part 2.
            QCOMPARE(int(titles.size()), part == 1 ? 18 : 11);
            // Walks left to right; each heading must begin where the previous one ended.
            double x = date->rect.left();
            for (const report::PageItem *t : titles) {
                const QString ctx = QStringLiteral("part %1 %2").arg(part).arg(t->tag);
                // Side by side, ruled all round, down to the numbers row.
                QVERIFY2(std::abs(t->rect.left() - x) < 1, qPrintable(ctx));
                QCOMPARE(t->border, int(report::BorderAll));
                QVERIFY2(std::abs(t->rect.bottom() - titlesBottom) < 1, qPrintable(ctx));
                // "title3" pairs with "num3" by dropping the five-letter prefix.
                const report::PageItem *num = page.first(QStringLiteral("num") + t->tag.mid(5));
                QVERIFY2(std::abs(num->rect.top() - titlesBottom) < 1 &&
                             std::abs(num->rect.width() - t->rect.width()) < 1,
                         qPrintable(ctx));
                x = t->rect.right();
                // From the group title above (or the header's top) down:
                // no gap, no overlap.
                double above = headerTop;
                // The title sits under the lowest group whose span covers its centre, or under the
                // header top if none does.
                for (const report::PageItem *g : page.find(QStringLiteral("group")))
                    if (g->rect.left() <= t->rect.center().x() && t->rect.center().x() <= g->rect.right())
                        above = std::max(above, g->rect.bottom());
                QVERIFY2(std::abs(t->rect.top() - above) < 1, qPrintable(ctx));
                QVERIFY2(!t->clip, qPrintable(ctx));
                if (t->angle == 0)
                    continue;
                QCOMPARE(t->angle, 90);
                // The turned text's centre within 1 mm of its cell's centre.
                const QSizeF block = m.blockSize(t->lines(), t->font);
                // Turned text runs upward from `origin`, so its centre is half the block's height
                // to the right and half its width above.
                const QPointF centre = t->rect.topLeft() + t->origin + QPointF(block.height() / 2, -block.width() / 2);
                QVERIFY2(std::abs(centre.x() - t->rect.center().x()) <= mm, qPrintable(ctx));
                QVERIFY2(std::abs(centre.y() - t->rect.center().y()) <= mm, qPrintable(ctx));
                // The turned title must fit its cell's height without clipping.
                QVERIFY2(block.width() <= t->rect.height(), qPrintable(ctx));
            }
            // One row of group titles where no group is divided.
            double groupsBottom = 0;
            // Measured from the header top: 6 mm in part 1 and 12 mm in part 2.
            for (const report::PageItem *g : page.find(QStringLiteral("group")))
                groupsBottom = std::max(groupsBottom, g->rect.bottom() - headerTop);
            QVERIFY(std::abs(groupsBottom - (part == 1 ? 6 : 12) * mm) < 1);

            // The 40-character theme on two lines, nothing cut; every cell of
            // its line as tall as the line.
            const report::PageItem *cell = page.first(part == 1 ? QStringLiteral("c1") : QStringLiteral("c20"));
            // In part 2 the first c20 item is activity 1's row, where c20 is empty; the kind-7 row
            // is the second.
            if (part == 2)
                cell = page.find(QStringLiteral("c20")).at(1);
            QCOMPARE(cell->lines().size(), 2);
            // Spaces are dropped before comparing, since wrapping may drop or move the space at
            // the break.
            QCOMPARE(cell->lines().join(QString()).remove(QLatin1Char(' ')), QString(theme).remove(QLatin1Char(' ')));
            QVERIFY(!cell->clip);
            QVERIFY(cell->rect.height() >= 2 * m.lineHeight(cell->font));
            // Rules on the theme's line share its top and bottom; every other rule lies wholly
            // above or below it.
            for (const report::PageItem *rule : page.find(QStringLiteral("cell")))
                if (std::abs(rule->rect.top() - cell->rect.top()) < 1)
                    QVERIFY(std::abs(rule->rect.bottom() - cell->rect.bottom()) < 1);
                else
                    QVERIFY(rule->rect.top() >= cell->rect.bottom() - 1 || rule->rect.bottom() <= cell->rect.top() + 1);

            // Kept in the build folder to be looked at.
            const QString pdf = QStringLiteral("cahierv2-part%1.pdf").arg(part);
            // A relative path, so the PDF lands in the working directory.
            QVERIFY(report::exportPdf(model, pdf));
        }
    }
};

// Builds a test executable that runs every private slot, with init and cleanup around each.
QTEST_MAIN(TestCahierV2)
#include "test_cahierv2.moc"
