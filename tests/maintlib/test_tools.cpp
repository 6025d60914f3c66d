// Text, size, version and list helpers of the maintenance library.
#include "maintlib/UTools.h"

#include <QtTest>

using namespace maint;

class TestTools : public QObject
{
    Q_OBJECT
private slots:
    void upperNoAccent_data();
    void upperNoAccent();
    void blanksAndDigits();
    void splitFirst_data();
    void splitFirst();
    void textHelpers();
    void backslashesAndPaths();
    void sizeText_data();
    void sizeText();
    void versions_data();
    void versions();
    void owningLists();
    void sortedListsAndCounters();
};

// UpperNoAccent upper-cases everything but folds only the listed small accented letters; capitals
// keep their accent, so "Élève" gives "ÉLEVE", and ñ becomes Ñ.
void TestTools::upperNoAccent_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("small accents folded") << "élève"
                                          << "ELEVE";
    QTest::newRow("capital accent kept") << "Élève"
                                         << "ÉLEVE";
    // Each of the fifteen small letters maps to its plain capital, position by position.
    QTest::newRow("every folded letter") << "àâäçèéêëîïôöùûü"
                                         << "AAACEEEEIIOOUUU";
    QTest::newRow("others upper-cased") << "abc xyz-1 ñ"
                                        << "ABC XYZ-1 Ñ";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTools::upperNoAccent()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    // QFETCH pulls the current row's columns, so this one body runs once per row of
    // upperNoAccent_data.
    QCOMPARE(UpperNoAccent(in), out);
}

void TestTools::blanksAndDigits()
{
    // IsBlank treats spaces and tabs alike; the empty string counts as blank.
    QVERIFY(IsBlank(""));
    QVERIFY(IsBlank("  \t "));
    QVERIFY(!IsBlank(" a "));
    // The empty string passes IsDigits, since no character fails; a leading blank does fail.
    QVERIFY(IsDigits(""));
    QVERIFY(IsDigits("0123456789"));
    QVERIFY(!IsDigits("12a"));
    QVERIFY(!IsDigits(" 12"));
    QCOMPARE(DefaultIfBlank("  ", "x"), QString("x"));
    // A text that is not blank comes back as it was, leading blank included, not trimmed.
    QCOMPARE(DefaultIfBlank(" a", "x"), QString(" a"));
}

// SplitFirst cuts at the first separator only, returns the trimmed left part and leaves the
// trimmed rest in the text it was given; " SRV : VOL:\\dir " gives "SRV" and leaves "VOL:\\dir",
// the second colon untouched.
void TestTools::splitFirst_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("rest");
    QTest::newRow("equals") << "Mode= local"
                            << "="
                            << "Mode"
                            << "local";
    QTest::newRow("colon") << " SRV : VOL:\\dir "
                           << ":"
                           << "SRV"
                           << "VOL:\\dir";
    QTest::newRow("comma") << "a,b,c"
                           << ","
                           << "a"
                           << "b,c";
    QTest::newRow("dot") << "7.0.12"
                         << "."
                         << "7"
                         << "0.12";
    QTest::newRow("backslash") << "WinAppli\\ORV\\x"
                               << "\\"
                               << "WinAppli"
                               << "ORV\\x";
    QTest::newRow("blank") << "Appli=telmora  Tache=svg"
                           << " "
                           << "Appli=telmora"
                           << "Tache=svg";
    // No separator: the whole trimmed text is returned and the text is left empty.
    QTest::newRow("no separator") << "  alone  "
                                  << "="
                                  << "alone"
                                  << "";
    // Separator at the start: the returned part is empty and the text keeps what follows.
    QTest::newRow("separator first") << "=value"
                                     << "="
                                     << ""
                                     << "value";
}

void TestTools::splitFirst()
{
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(QString, first);
    QFETCH(QString, rest);
    // Only the first character of sep is passed; text is rewritten through its reference, so it is
    // checked after the call.
    QCOMPARE(SplitFirst(text, sep.at(0)), first);
    QCOMPARE(text, rest);
}

void TestTools::textHelpers()
{
    // LastPos is 1-based and finds the last occurrence: the second "ab" in "xabyab" starts at the
    // fifth character; 0 means not found.
    QCOMPARE(LastPos("ab", "xabyab"), 5);
    QCOMPARE(LastPos("AB", "xabyab"), 0);
    // The third argument set to true makes the search ignore case.
    QCOMPARE(LastPos("AB", "xabyab", true), 5);
    QCOMPARE(LastPos("q", "xab"), 0);
    QCOMPARE(RightStr("telmora", 3), QString("ora"));
    // A count larger than the text gives the whole text; 0 gives an empty string.
    QCOMPARE(RightStr("ab", 5), QString("ab"));
    QCOMPARE(RightStr("ab", 0), QString());
    // Not case-sensitive: the search folds accents, the rest of the text stays as it was.
    QCOMPARE(ReplaceAllText("Élève élève ELEVE", "eleve", "x"), QString("Élève x x"));
    // The braces are matched as plain characters, and both spellings of the macro are replaced.
    QCOMPARE(ReplaceAllText("{Unite}\\a{UNITE}", "{unite}", "F:"), QString("F:\\aF:"));
    // The fourth argument set to true makes the match exact, so only the small a's change.
    QCOMPARE(ReplaceAllText("aAa", "a", "b", true), QString("bAb"));
    // Each single quote is doubled, the way SQL string literals need it.
    QCOMPARE(QuoteSql("l'élève d'été"), QString("l''élève d''été"));
    QCOMPARE(CountText(0, "fichier@"), QString("0 fichier"));
    QCOMPARE(CountText(1, "fichier@"), QString("1 fichier"));
    // Each @ becomes "s" when the count is above 1 and disappears for 0 and 1.
    QCOMPARE(CountText(2, "fichier@ trouvé@"), QString("2 fichiers trouvés"));
    QCOMPARE(TextToFloat("12,5"), 12.5);
    // A comma or a dot is read as the decimal mark and surrounding blanks are ignored; text that
    // is no number gives the default passed.
    QCOMPARE(TextToFloat(" 3.25 "), 3.25);
    QCOMPARE(TextToFloat("abc", -1), -1.0);
    qputenv("TLM_TOOLS_TEST_VAR", "valeur");
    // {%NAME%} is replaced by the environment variable's value; a name that is not set gives
    // nothing.
    QCOMPARE(ExpandEnvMacros("a{%TLM_TOOLS_TEST_VAR%}b{%TLM_TOOLS_UNSET_VAR%}c"), QString("avaleurbc"));
}

void TestTools::backslashesAndPaths()
{
    // IncludeBackslash adds a separator only after a folder: empty text and a bare drive stay as
    // they are.
    QCOMPARE(IncludeBackslash(""), QString(""));
    QCOMPARE(IncludeBackslash("C:"), QString("C:"));
    QCOMPARE(IncludeBackslash("C:\\WinAppli"), QString("C:\\WinAppli\\"));
    QCOMPARE(IncludeBackslash("C:\\WinAppli\\"), QString("C:\\WinAppli\\"));
    QCOMPARE(ExtractFileDrive("F:\\WinAppli\\x.ini"), QString("F:"));
    // For a UNC path the drive is \\server\share; a native path with no drive gives an empty
    // string.
    QCOMPARE(ExtractFileDrive("\\\\SRV\\DATA\\WinAppli\\x.ini"), QString("\\\\SRV\\DATA"));
    QCOMPARE(ExtractFileDrive("/native/x"), QString());
    QCOMPARE(ExtractFilePath("F:\\a\\b.txt"), QString("F:\\a\\"));
    QCOMPARE(ExtractFileName("F:\\a\\b.txt"), QString("b.txt"));
    // The dot in folder "a.d" is not taken for an extension of "b".
    QCOMPARE(ExtractFileExt("F:\\a.d\\b"), QString());
    QCOMPARE(ChangeFileExt("F:\\a\\base.gdb", ".gbk"), QString("F:\\a\\base.gbk"));
}

// SizeText moves to the next unit once the current one reaches 900, with a comma as decimal mark;
// 5000 bytes is 4.88 Ko and prints "4,9 Ko", 950000000 bytes is about 906 Mo, so it prints in Go
// as "0,88 Go".
void TestTools::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0,0 Ko";
    QTest::newRow("5000") << qint64(5000) << "4,9 Ko";
    QTest::newRow("500000") << qint64(500000) << "488 Ko";
    // 921599 bytes rounds to "900" yet stays in Ko: the unit is chosen from the exact size, not
    // from the rounded text.
    QTest::newRow("just under 900 KB") << qint64(900 * 1024 - 1) << "900 Ko";
    QTest::newRow("900 KB in Mo") << qint64(900 * 1024) << "0,9 Mo";
    QTest::newRow("5 MB") << qint64(5) * 1024 * 1024 << "5,0 Mo";
    QTest::newRow("950000000 in Go") << qint64(950000000) << "0,88 Go";
    // In these rows Mo prints one decimal, Go two and To three.
    QTest::newRow("2 TB") << qint64(2) * 1024 * 1024 * 1024 * 1024 << "2,000 To";
}

void TestTools::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(SizeText(bytes), text);
}

// CompareVersion compares dot-separated parts as numbers from the left: "1.2.10" is above "1.2.9"
// because 10 > 9, where a text compare would say the opposite.
void TestTools::versions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("withBuild");
    QTest::addColumn<int>("sign");
    QTest::newRow("equal texts") << "7.0.1.2"
                                 << "7.0.1.2" << true << 0;
    QTest::newRow("numbers, not text") << "1.2.10"
                                       << "1.2.9" << true << 1;
    QTest::newRow("major first") << "6.9.9"
                                 << "7.0.0" << true << -1;
    QTest::newRow("missing parts are 0") << "7"
                                         << "7.0.0.0" << true << 0;
    // A part that is not a number counts as 0, so "7.x.1" equals "7.0.1"; missing parts count as 0
    // too.
    QTest::newRow("non-numeric is 0") << "7.x.1"
                                      << "7.0.1" << true << 0;
    QTest::newRow("build counted") << "7.0.1.5"
                                   << "7.0.1.3" << true << 1;
    // With withBuild false the fourth part is left out, so builds 5 and 3 compare equal.
    QTest::newRow("build ignored") << "7.0.1.5"
                                   << "7.0.1.3" << false << 0;
}

void TestTools::versions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, withBuild);
    QFETCH(int, sign);
    const int r = CompareVersion(a, b, withBuild);
    // Only the sign is compared, since the rows do not fix the size of the result.
    QCOMPARE((r > 0) - (r < 0), sign);
    // With the default third argument this case must return exactly 1, not just a positive number;
    // it runs again in every row.
    QCOMPARE(CompareVersion("1.2.10", "1.2.9"), 1);
    // TNumVersion splits the text the same way; the build part, absent here, is 0.
    const TNumVersion v("7.12.3");
    QCOMPARE(v.Major, 7);
    QCOMPARE(v.Minor, 12);
    QCOMPARE(v.Release, 3);
    QCOMPARE(v.Build, 0);
}

namespace {
// Each Tracked raises the shared counter when built and lowers it when destroyed, so the counter
// tells whether a list deleted what it held.
struct Tracked : TObject
{
    explicit Tracked(int *alive) : alive(alive) { ++*alive; }
    ~Tracked() override { --*alive; }
    int *alive;
};
} // namespace

void TestTools::owningLists()
{
    int alive = 0;
    {
        TXList<Tracked> list;
        for (int i = 0; i < 3; ++i)
            list.Add(new Tracked(&alive));
        // Delete destroys the item: 3 made, 2 alive.
        list.Delete(1);
        QCOMPARE(alive, 2);
        // Extract hands the item back without destroying it; after the delete below one is alive,
        // and Clear destroys that last one.
        Tracked *kept = list.Extract(0);
        QCOMPARE(list.Count(), 1);
        delete kept;
        list.Clear();
        QCOMPARE(alive, 0);
        // This item is still in the list when the scope ends, so the list's destructor must delete
        // it for alive to reach 0.
        list.Add(new Tracked(&alive));
    }
    QCOMPARE(alive, 0);
    {
        TXStringList<Tracked> strings;
        strings.AddObject("a", new Tracked(&alive));
        strings.AddObject("b", new Tracked(&alive));
        strings.Add("c");
        // IndexOf ignores case.
        QCOMPARE(strings.IndexOf("B"), 1);
        strings.Delete(0);
        // Deleting "a" destroys its object; "b"'s object goes when the list is destroyed at the
        // end of the scope.
        QCOMPARE(alive, 1);
    }
    QCOMPARE(alive, 0);
}

void TestTools::sortedListsAndCounters()
{
    TSortedStringList s;
    // Strings are kept in order, so "0130002A", added second, ends first.
    s.Add("0750001B");
    s.Add("0130002A");
    QCOMPARE(s.Add("0750001b"), 1); // duplicate (case ignored): index of the one present
    // The entry keeps the spelling it was first added with.
    QCOMPARE(s.List(), QStringList({"0130002A", "0750001B"}));

    TListCpt cpt;
    // "élève" and "ELEVE" share one counter, as UpperNoAccent folds them, so its total is 1 + 4 =
    // 5.
    cpt.Add("élève");
    cpt.Add("ELEVE", 4);
    cpt.Add("Classe");
    QCOMPARE(cpt.Count(), 2);
    // "Classe", added last, sits at index 0, so entries are kept ordered rather than in the order
    // added.
    QCOMPARE(cpt.Strings(1), QString("ELEVE"));
    QCOMPARE(cpt.CounterOf("Élève"), qint64(0)); // a capital accent is not folded
    QCOMPARE(cpt.CounterOf("eleve"), qint64(5));
    QCOMPARE(cpt.CounterOf("classe"), qint64(1));

    // With true the keys are exact: "a" and "A" get two counters.
    TListCpt exact(true);
    exact.Add("a");
    exact.Add("A");
    QCOMPARE(exact.Count(), 2);
}

QTEST_MAIN(TestTools)
#include "test_tools.moc"
