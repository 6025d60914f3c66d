// Layout of small synthetic documents, read through the page model.
#include <QtTest>

#include "platform/report/Layout.h"
#include "platform/report/Measure.h"

using namespace tlm::report;

namespace {

// A4 portrait, 10 mm margins: 277 mm of paper height between the margins;
// page header 20, column header 10, page footer 10: 237 mm for the rows.
ReportDefinition listing()
{
    // Pages get 10 mm margins and four bands, each with a height and with element rects given in
    // mm from the band's top left corner.
    ReportDefinition d;
    d.name = QStringLiteral("liste");
    d.page.leftMm = d.page.rightMm = d.page.topMm = d.page.bottomMm = 10;
    d.pageHeader.heightMm = 20;
    d.pageHeader.add(textElement(QStringLiteral("ph.title"), QRectF(0, 0, 100, 8), QStringLiteral("LISTE")));
    d.columnHeader.heightMm = 10;
    d.columnHeader.add(textElement(QStringLiteral("ch.nom"), QRectF(0, 0, 50, 8), QStringLiteral("Nom")));
    d.detail.heightMm = 10;
    d.detail.add(fieldElement(QStringLiteral("d.nom"), QRectF(0, 0, 50, 8), QStringLiteral("NOM")));
    d.pageFooter.heightMm = 10;
    d.pageFooter.add(
        systemElement(QStringLiteral("pf.page"), QRectF(150, 0, 40, 8), QStringLiteral("{grouppage}/{grouppages}")));
    return d;
}

Rows groupedRows(const std::vector<std::pair<QString, int>> &groups)
{
    // One record per row, with DIV holding the group key and NOM the key plus an index: {"A", 2}
    // gives A0 and A1, both in group A, in that order.
    Rows rows;
    for (const auto &[key, n] : groups)
        for (int i = 0; i < n; ++i)
            rows.push_back(Record{{QStringLiteral("DIV"), key}, {QStringLiteral("NOM"), key + QString::number(i)}});
    return rows;
}

// Returns the number of the first page that holds an item with this tag and text, or -1 if no page
// does.
int pageOf(const PageModel &m, const QString &tag, const QString &text)
{
    for (const Page &p : m.pages)
        for (const PageItem &i : p.items)
            if (i.tag == tag && i.text == text)
                return p.number;
    return -1;
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void groupKeptTogetherMovesToNextPage_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("secondGroupPage");
        // B's header and rows need 40 mm but only 27 are left, so keeping the group together moves
        // it to page 2; in free flow its header and first row (20 mm) still fit on page 1.
        QTest::newRow("kept together") << true << 2;
        QTest::newRow("free flow") << false << 1;
    }
    void groupKeptTogetherMovesToNextPage()
    {
        QFETCH(bool, keep);
        QFETCH(int, secondGroupPage);
        ReportDefinition d = listing();
        Group g;
        g.keyField = QStringLiteral("DIV");
        g.keepTogether = keep;
        g.header.heightMm = 10;
        g.header.add(fieldElement(QStringLiteral("gh.div"), QRectF(0, 0, 50, 8), QStringLiteral("DIV")));
        d.groups.push_back(g);
        // A: header + 20 rows = 210 mm, leaving 27 mm; B needs 40 mm.
        const PageModel m = layoutReport(d, groupedRows({{QStringLiteral("A"), 20}, {QStringLiteral("B"), 3}}));
        QCOMPARE(pageOf(m, QStringLiteral("gh.div"), QStringLiteral("B")), secondGroupPage);
        QCOMPARE(pageOf(m, QStringLiteral("d.nom"), QStringLiteral("B0")), secondGroupPage);
        if (keep) {
            // It starts right below the repeated headings of its new page.
            const PageItem *header = nullptr;
            // The loop leaves the last gh.div item of page 2 in header.
            for (const PageItem *i : m.pages[1].find(QStringLiteral("gh.div")))
                header = i;
            QVERIFY(header);
            // The 10 mm top margin, 20 mm page header and 10 mm column header put it at 40 mm.
            QCOMPARE(header->rect.top(), mmToUnits(10 + 20 + 10));
        }
    }

    void headersRepeatAndRowsBreakAtPageEnd()
    {
        ReportDefinition d = listing();
        d.title.heightMm = 15;
        d.title.add(textElement(QStringLiteral("t.title"), QRectF(0, 0, 100, 10), QStringLiteral("Titre")));
        const PageModel m = layoutReport(d, groupedRows({{QStringLiteral("A"), 50}}));
        // 237 mm minus the title's 15: 22 rows on page 1, 23 on page 2, 5 on page 3.
        QCOMPARE(m.pageCount(), 3);
        QCOMPARE(int(m.pages[0].find(QStringLiteral("d.nom")).size()), 22);
        QCOMPARE(int(m.pages[1].find(QStringLiteral("d.nom")).size()), 23);
        QCOMPARE(int(m.find(QStringLiteral("t.title")).size()), 1);
        for (const Page &p : m.pages) {
            QVERIFY(p.first(QStringLiteral("ph.title")));
            // Below the page header, and below the title on the first page.
            QCOMPARE(p.first(QStringLiteral("ch.nom"))->rect.top(), mmToUnits(p.number == 1 ? 45 : 30));
            const PageItem *footer = p.first(QStringLiteral("pf.page"));
            QVERIFY(footer);
            // The footer sits at the bottom: 297 mm of A4 height less the 10 mm margin and its own
            // 10 mm gives 277.
            QCOMPARE(footer->rect.top(), mmToUnits(297 - 10 - 10));
            for (const PageItem *row : p.find(QStringLiteral("d.nom")))
                QVERIFY(row->rect.top() + mmToUnits(10) <= footer->rect.top() + 0.01);
        }
        // Without groups, {grouppage}/{grouppages} count the pages of the whole report.
        QCOMPARE(m.pages[2].first(QStringLiteral("pf.page"))->text, QStringLiteral("3/3"));
    }

    void groupHeaderRepeatsWhenAsked()
    {
        for (bool reprint : {true, false}) {
            ReportDefinition d = listing();
            Group g;
            g.keyField = QStringLiteral("DIV");
            g.reprintHeader = reprint;
            g.header.heightMm = 10;
            g.header.add(fieldElement(QStringLiteral("gh.div"), QRectF(0, 0, 50, 8), QStringLiteral("DIV")));
            d.groups.push_back(g);
            // A runs over pages 1-2; B starts on page 2.
            const PageModel m = layoutReport(d, groupedRows({{QStringLiteral("A"), 30}, {QStringLiteral("B"), 2}}));
            QCOMPARE(m.pageCount(), 2);
            QStringList onPage2;
            for (const PageItem *i : m.pages[1].find(QStringLiteral("gh.div")))
                onPage2 << i->text;
            // With reprintHeader, A's header is repeated at the top of page 2 before B's own
            // header.
            QCOMPARE(onPage2, reprint ? QStringList({"A", "B"}) : QStringList({"B"}));
        }
    }

    void pageNumbersRestartPerGroup()
    {
        ReportDefinition d = listing();
        d.pageFooter.add(
            systemElement(QStringLiteral("pf.total"), QRectF(0, 0, 40, 8), QStringLiteral("{page} de {pages}")));
        Group g;
        g.keyField = QStringLiteral("DIV");
        g.newPage = true;
        // newPage starts each group on a fresh page, and restartPageNumbers numbers that group's
        // pages from 1.
        g.restartPageNumbers = true;
        g.header.heightMm = 10;
        g.header.add(fieldElement(QStringLiteral("gh.div"), QRectF(0, 0, 50, 8), QStringLiteral("DIV")));
        d.groups.push_back(g);
        // 3A: 50 rows (3 pages), 4B: 10 rows (1 page), 5C: 30 rows (2 pages).
        const PageModel m = layoutReport(
            d, groupedRows({{QStringLiteral("3A"), 50}, {QStringLiteral("4B"), 10}, {QStringLiteral("5C"), 30}}));
        QStringList numbers, totals;
        for (const Page &p : m.pages) {
            numbers << p.first(QStringLiteral("pf.page"))->text;
            totals << p.first(QStringLiteral("pf.total"))->text;
        }
        QCOMPARE(numbers, QStringList({"1/3", "2/3", "3/3", "1/1", "1/2", "2/2"}));
        // {page} also restarts with each group, while {pages} keeps counting all six pages.
        QCOMPARE(totals, QStringList({"1 de 6", "2 de 6", "3 de 6", "1 de 6", "1 de 6", "2 de 6"}));
        // B's group starts on page 4, after A's three pages.
        QCOMPARE(pageOf(m, QStringLiteral("gh.div"), QStringLiteral("4B")), 4);
    }

    void growingTextPushesTiedElement()
    {
        ReportDefinition d = listing();
        d.detail.elements.clear();
        // It is designed 5 mm high; wordWrap and stretch let it grow to fit the wrapped text.
        Element obs = fieldElement(QStringLiteral("d.obs"), QRectF(0, 0, 40, 5), QStringLiteral("OBS"));
        obs.wordWrap = true;
        obs.stretch = true;
        d.detail.add(obs);
        Element below = textElement(QStringLiteral("d.below"), QRectF(0, 6, 40, 3), QStringLiteral("Observations :"));
        // Tied to d.obs, it moves down by however much d.obs grows.
        below.shiftRelativeTo = QStringLiteral("d.obs");
        d.detail.add(below);
        // It has the same designed top but is not tied, so it stays put.
        d.detail.add(textElement(QStringLiteral("d.fixed"), QRectF(50, 6, 20, 3), QStringLiteral("fixe")));
        Element rule = lineElement(QStringLiteral("d.rule"), QRectF(45, 0, 0, 10));
        rule.stretchWithBand = true; // a column rule runs down the whole row
        d.detail.add(rule);
        d.detail.heightMm = 10;
        const QString longText = QStringLiteral(
            "tousse depuis trois jours, fièvre légère, repos conseillé et famille prévenue par téléphone");
        const PageModel m = layoutReport(d, Rows{Record{{QStringLiteral("OBS"), QStringLiteral("court")}},
                                                 Record{{QStringLiteral("OBS"), longText}},
                                                 Record{{QStringLiteral("OBS"), QStringLiteral("court")}}});
        const auto obsItems = m.find(QStringLiteral("d.obs"));
        const auto belowItems = m.find(QStringLiteral("d.below"));
        const auto fixedItems = m.find(QStringLiteral("d.fixed"));
        QCOMPARE(int(obsItems.size()), 3);
        // 40 mm is too narrow for the long text, which wraps into at least three lines.
        const int lines = obsItems[1]->lines().size();
        QVERIFY2(lines >= 3, qPrintable(obsItems[1]->text));
        // grown is the height added to the designed 5 mm, and every later check is stated in terms
        // of it.
        const double grown = obsItems[1]->rect.height() - mmToUnits(5);
        QVERIFY(grown > 0);
        // Row 1 is as designed; row 2's tied label moves by the growth, the free one does not.
        QCOMPARE(belowItems[0]->rect.top() - obsItems[0]->rect.top(), mmToUnits(6));
        QCOMPARE(belowItems[1]->rect.top() - obsItems[1]->rect.top(), mmToUnits(6) + grown);
        QCOMPARE(fixedItems[1]->rect.top() - obsItems[1]->rect.top(), mmToUnits(6));
        // The band stretched: the third row starts below the pushed label.
        QCOMPARE(obsItems[2]->rect.top() - obsItems[1]->rect.top(), mmToUnits(10) + grown);
        // In a row that did not grow, the rule keeps the band's 10 mm; in the grown row it
        // lengthens by the same amount as the text.
        QCOMPARE(m.find(QStringLiteral("d.rule"))[0]->rect.height(), mmToUnits(10));
        QCOMPARE(m.find(QStringLiteral("d.rule"))[1]->rect.height(), mmToUnits(10) + grown);
    }

    // An element tied below one declared after it waits for it, yet the band
    // keeps its items in the declared order (the order they are drawn in).
    void tiedElementDeclaredFirstKeepsItsPlace()
    {
        Band b;
        b.heightMm = 10;
        Element label = textElement(QStringLiteral("label"), QRectF(0, 6, 40, 3), QStringLiteral("Observations :"));
        label.shiftRelativeTo = QStringLiteral("obs");
        b.add(label);
        Element obs = fieldElement(QStringLiteral("obs"), QRectF(0, 0, 40, 5), QStringLiteral("OBS"));
        obs.wordWrap = true;
        obs.stretch = true;
        b.add(obs);
        b.add(textElement(QStringLiteral("fixed"), QRectF(50, 6, 20, 3), QStringLiteral("fixe")));
        // layoutBand lays out a single band for one record and returns its items, with no paging.
        const LaidBand lb =
            layoutBand(b,
                       Record{{QStringLiteral("OBS"),
                               QStringLiteral("tousse depuis trois jours, fièvre légère, repos conseillé")}},
                       0, 0);
        QStringList tags;
        for (const PageItem &i : lb.items)
            tags << i.tag;
        // The items stay in declared order, even though label can only be placed after obs has
        // been measured.
        QCOMPARE(tags, QStringList({"label", "obs", "fixed"}));
        const double grown = lb.items[1].rect.height() - mmToUnits(5);
        QVERIFY(grown > 0);
        // The label's designed 6 mm plus the growth of obs.
        QCOMPARE(lb.items[0].rect.top(), mmToUnits(6) + grown);
    }

    void subListPrintsOneLinePerChildRow()
    {
        ReportDefinition d = listing();
        Element sub;
        sub.tag = QStringLiteral("d.revoir");
        // A SubList prints child records inside a detail row; childSet names the set of child rows
        // that each record carries.
        sub.kind = ElementKind::SubList;
        sub.rectMm = QRectF(60, 0, 60, 5);
        sub.childSet = QStringLiteral("PASAR");
        Band childDetail;
        childDetail.heightMm = 5;
        childDetail.add(fieldElement(QStringLiteral("d.revoir.lib"), QRectF(0, 0, 60, 5), QStringLiteral("LIB")));
        // Of the three sub-bands only the middle one has content, and it prints once per child
        // row, 5 mm each.
        sub.subBands = {Band{}, childDetail, Band{}};
        d.detail.add(sub);
        Element after = textElement(QStringLiteral("d.after"), QRectF(60, 6, 20, 3), QStringLiteral("-"));
        after.shiftRelativeTo = QStringLiteral("d.revoir");
        d.detail.add(after);

        Rows rows(3);
        rows[0].set(QStringLiteral("NOM"), QStringLiteral("DUPONT"));
        // addChildSet returns the child rows, which are filled in place here.
        auto &c0 = rows[0].addChildSet(QStringLiteral("PASAR"));
        for (const char *lib : {"Médecin", "Infirmière", "Famille"})
            c0.push_back(Record{{QStringLiteral("LIB"), QString::fromUtf8(lib)}});
        rows[1].set(QStringLiteral("NOM"), QStringLiteral("MARTIN")); // no child rows
        rows[2].set(QStringLiteral("NOM"), QStringLiteral("PETIT"));
        rows[2].addChildSet(QStringLiteral("PASAR")).push_back(Record{{QStringLiteral("LIB"), QStringLiteral("Psy")}});

        const PageModel m = layoutReport(d, rows);
        QStringList libs;
        for (const PageItem *i : m.find(QStringLiteral("d.revoir.lib")))
            libs << i->text;
        QCOMPARE(libs, QStringList({"Médecin", "Infirmière", "Famille", "Psy"}));
        const auto lines = m.find(QStringLiteral("d.revoir.lib"));
        QCOMPARE(lines[1]->rect.top() - lines[0]->rect.top(), mmToUnits(5));
        const auto names = m.find(QStringLiteral("d.nom"));
        // Three child lines (15 mm) stretch the first row by 10 mm; the others keep 10 mm.
        QCOMPARE(names[1]->rect.top() - names[0]->rect.top(), mmToUnits(20));
        QCOMPARE(names[2]->rect.top() - names[1]->rect.top(), mmToUnits(10));
        // The tied label's designed 6 mm plus the 10 mm growth gives 16.
        QCOMPARE(m.find(QStringLiteral("d.after"))[0]->rect.top() - names[0]->rect.top(), mmToUnits(16));
    }

    void emptyDataPrintsHeadingsOnly()
    {
        ReportDefinition d = listing();
        Group g;
        g.keyField = QStringLiteral("DIV");
        g.header.heightMm = 10;
        g.header.add(textElement(QStringLiteral("gh.cols"), QRectF(0, 0, 50, 8), QStringLiteral("N° d'ordre")));
        g.footer.heightMm = 10;
        g.footer.add(fieldElement(QStringLiteral("gf.total"), QRectF(0, 0, 50, 8), QStringLiteral("TOTAL")));
        d.groups.push_back(g);
        d.summary.heightMm = 10;
        d.summary.add(textElement(QStringLiteral("s.fin"), QRectF(0, 0, 50, 8), QStringLiteral("Total à reporter")));
        // The second pass keeps the rows but hides the detail band; both passes must print each
        // heading exactly once.
        for (bool detachedWithRows : {false, true}) {
            // It works on a copy, so hiding the detail does not carry over into the next pass.
            ReportDefinition def = d;
            Rows rows;
            if (detachedWithRows) { // rows present but the detail hidden
                def.detailVisible = false;
                rows = groupedRows({{QStringLiteral("A"), 3}});
            }
            const PageModel m = layoutReport(def, rows);
            QCOMPARE(m.pageCount(), 1);
            QVERIFY(m.find(QStringLiteral("d.nom")).empty());
            QCOMPARE(int(m.find(QStringLiteral("ph.title")).size()), 1);
            QCOMPARE(int(m.find(QStringLiteral("ch.nom")).size()), 1);
            QCOMPARE(int(m.find(QStringLiteral("gh.cols")).size()), 1);
            QCOMPARE(int(m.find(QStringLiteral("s.fin")).size()), 1);
            QCOMPARE(m.pages[0].first(QStringLiteral("pf.page"))->text, QStringLiteral("1/1"));
        }
    }

    void fieldsPrintAsExpected()
    {
        ReportDefinition d = listing();
        d.detail.elements.clear();
        d.detail.add(fieldElement(QStringLiteral("d.date"), QRectF(0, 0, 30, 5), QStringLiteral("PDA")));
        Element short_ = fieldElement(QStringLiteral("d.court"), QRectF(40, 0, 30, 5), QStringLiteral("PDA"));
        // dateFormat overrides the default, which prints the day, the month and a four-digit year.
        short_.dateFormat = QStringLiteral("dd/MM/yy");
        d.detail.add(short_);
        Element mark = textElement(QStringLiteral("d.mark"), QRectF(80, 0, 5, 5), QStringLiteral("*"));
        // Of the two rows, the one with PAU "O" prints the mark and the one with "N" does not.
        mark.visibleField = QStringLiteral("PAU");
        d.detail.add(mark);
        d.pageHeader.add(systemElement(QStringLiteral("ph.edite"), QRectF(100, 0, 60, 5),
                                       QStringLiteral("Edité le : {date} {time}")));
        LayoutOptions o;
        // printedAt fixes the {date} and {time} values, so the expected header text does not
        // depend on when the test runs.
        o.printedAt = QDateTime(QDate(2025, 3, 4), QTime(9, 5));
        const PageModel m = layoutReport(
            d,
            Rows{Record{{QStringLiteral("PDA"), QDate(2025, 2, 1)}, {QStringLiteral("PAU"), QStringLiteral("O")}},
                 Record{{QStringLiteral("PDA"), QVariant()}, {QStringLiteral("PAU"), QStringLiteral("N")}}},
            o);
        QCOMPARE(m.find(QStringLiteral("d.date"))[0]->text, QStringLiteral("01/02/2025"));
        QCOMPARE(m.find(QStringLiteral("d.court"))[0]->text, QStringLiteral("01/02/25"));
        QCOMPARE(m.find(QStringLiteral("d.date"))[1]->text, QString());
        QCOMPARE(int(m.find(QStringLiteral("d.mark")).size()), 1);
        QCOMPARE(m.pages[0].first(QStringLiteral("ph.edite"))->text, QStringLiteral("Edité le : 04/03/2025 09:05"));
    }

    void landscapePaperAndMargins()
    {
        ReportDefinition d = listing();
        // Landscape swaps the A4 sides, so the page is 297 mm wide and 210 mm high.
        d.page.orientation = Orientation::Landscape;
        d.page.leftMm = d.page.rightMm = 12.7;
        d.page.topMm = d.page.bottomMm = 6.35;
        const PageModel m = layoutReport(d, groupedRows({{QStringLiteral("A"), 1}}));
        QCOMPARE(qRound(unitsToMm(m.pageSize.width())), 297);
        QCOMPARE(qRound(unitsToMm(m.pageSize.height())), 210);
        // The first page-header item starts exactly at the left and top margins.
        QCOMPARE(m.pages[0].first(QStringLiteral("ph.title"))->rect.topLeft(),
                 QPointF(mmToUnits(12.7), mmToUnits(6.35)));
    }
};

QTEST_MAIN(TestLayout)
#include "test_layout.moc"
