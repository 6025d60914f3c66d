// The script language: traces of whole scripts (golden files) and every
// script error with its exact message.
#include "LauncherTestSupport.h"

#include "tools/launcher/UZVLAClasses.h"
#include "tools/launcher/UZVLAGeneral.h"

using namespace tlm::launcher;
using namespace launchertest;

// QtTest runs each private slot as a test; every slot ending in _data supplies the rows for the
// slot of the same name.
class TestLanguage : public QObject
{
    Q_OBJECT
private slots:
    void goldenTraces_data();
    void goldenTraces();
    void scriptErrors_data();
    void scriptErrors();
    void tokenizer_data();
    void tokenizer();
    void cleaning();
    void scriptEncodings_data();
    void scriptEncodings();
    void namedObjectsAndStack();
};

void TestLanguage::goldenTraces_data()
{
    QTest::addColumn<QString>("name");
    // One row per .zvl file, sorted by name; the row is named after the file and carries its base
    // name, from which both the script and .trace paths are rebuilt.
    for (const QString &file : QDir(goldenDir()).entryList({"*.zvl"}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(file)) << QFileInfo(file).completeBaseName();
}

// Each golden script runs with parameters (launcher, script, "premier"); its
// whole trace must equal the .trace file beside it. TELMORA_UPDATE_GOLDEN=1
// rewrites the .trace files (to be read before they are committed).
void TestLanguage::goldenTraces()
{
    QFETCH(QString, name);
    const QString script = goldenDir() + QLatin1Char('/') + name + QStringLiteral(".zvl");
    const QString expectedFile = goldenDir() + QLatin1Char('/') + name + QStringLiteral(".trace");
    RecordingHost host;
    // The third parameter is what the golden scripts can read as their first user parameter.
    TInterpreter interpreter({"ORV_Ctrl", script, "premier"}, &host);
    interpreter.RunScriptFile(script);
    const QStringList trace = interpreter.TraceTexts();
    // Rewriting happens before the comparison, so in update mode the test compares the trace
    // against what it just wrote.
    if (qEnvironmentVariableIntValue("TELMORA_UPDATE_GOLDEN") == 1)
        writeText(expectedFile, (trace.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // SkipEmptyParts drops the empty piece after the final newline, and also any blank line inside
    // the file.
    const QStringList expected =
        QString::fromUtf8(readBytes(expectedFile)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Guards against a missing .trace file, which would otherwise pass when the trace is also
    // empty.
    QVERIFY2(!expected.isEmpty(), qPrintable(expectedFile));
    // Comparing line by line first reports the first differing line; the size check afterwards
    // catches extra or missing trailing lines.
    for (int k = 0; k < qMin(trace.size(), expected.size()); ++k)
        QCOMPARE(trace.at(k), expected.at(k));
    QCOMPARE(trace.size(), expected.size());
    // A golden script must finish without any error being shown.
    QVERIFY(host.errors.isEmpty());
}

void TestLanguage::scriptErrors_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    // Each row pairs a script, whose lines are split on \n, with the exact message expected after
    // the "ZVLauncher : " prefix.
    auto row = [](const char *name, const char *script, const char *message) {
        QTest::newRow(name) << QString::fromUtf8(script) << QString::fromUtf8(message);
    };
    // preparation
    row("identifier with a digit", "VAR 1X", "Identifiant incorrect");
    row("constant name with a digit first", "CONST 9A = 1", "Identifiant incorrect");
    row("variable named like a method", "VAR Concat", "Identifiant dupliqué CONCAT");
    row("label twice", ":ICI\n:ici", "Identifiant dupliqué ICI");
    row("constant without =", "CONST A 1", "Constante CONST A 1 mal déclarée");
    row("negative constant", "CONST A = -1", "Constante CONST A = -1 mal déclarée");
    // 2147483648 is one past the largest 32-bit signed integer, so constants are limited to
    // 0..2147483647.
    row("constant too large", "CONST A = 2147483648", "Constante CONST A = 2147483648 mal déclarée");
    row("constant text unterminated", "CONST A = \"abc", "Chaîne mal déclarée (CONST A = \"abc)");
    row("variable without name", "VAR ", "Variable mal déclarée (VAR)");
    row("variable, name missing", "VAR (", "Identifiant incorrect");
    row("label with a bad name", ":$", "Identifiant incorrect");
    // run
    row("unknown flag", "$DEBUG ON", "Flag inconnu ($DEBUG ON)");
    row("flag setting", "$TRACE YES", "Erreur de syntaxe ($TRACE YES)");
    row("undefined label", "GOTO NULLEPART", "Identifiant non défini NULLEPART");
    row("jump to a variable", "VAR X\nGOSUB X", "Identifiant de saut inconnu X");
    // A label on the final line has nothing after it to run, so jumping there is an error rather
    // than an end.
    row("label on the last line", "GOTO FIN\n:FIN", "Libellé de saut hors script (GOTO FIN)");
    row("return on empty stack", "RETURN", "RETURN sans GOSUB (RETURN)");
    row("endif without if", "ENDIF", "ENDIF sans IF trouvé (ENDIF)");
    // GOTO leaves the IF without closing it, and the later ENDIF still finds no open IF.
    row("goto out of an if", "IF 1 = 1\nGOTO DEHORS\nENDIF\n:DEHORS\nENDIF\nEXIT", "ENDIF sans IF trouvé (ENDIF)");
    // With a false condition the search for the closing ENDIF counts the nested IF, so the single
    // ENDIF closes the inner one and the outer IF is reported.
    row("endif not found", "IF 1 = 2\nIF 2 = 2\nENDIF", "ENDIF non trouvé (IF 1 = 2)");
    row("until on empty stack", "UNTIL 1 = 1", "UNTIL sans REPEAT (UNTIL 1 = 1)");
    // An UNTIL with an empty stack fails whatever its condition.
    row("until false on empty stack", "UNTIL 1 = 2", "UNTIL sans REPEAT (UNTIL 1 = 2)");
    row("endwhile on empty stack", "ENDWHILE", "ENDWHILE sans WHILE (ENDWHILE)");
    // Same nesting rule as for IF: the inner WHILE takes the only ENDWHILE.
    row("endwhile not found", "WHILE 1 = 2\nWHILE 1 = 1\nENDWHILE", "ENDWHILE non trouvé (WHILE 1 = 2)");
    row("assignment without =", "VAR X\nX := 1", "Erreur de syntaxe (X := 1)");
    row("unknown command", "BONJOUR", "Commande inconnue (BONJOUR)");
    row("constant as command", "CONST K = 1\nK = 2", "Commande inconnue (K = 2)");
    row("label as command", ":ICI\nICI\nEXIT", "Commande inconnue (ICI)");
    row("label as operand", "VAR X\n:ICI\nX = ICI", "Identifiant incorrect (X = ICI)");
    row("not a number", "VAR X\nX = 12AB", "Valeur numérique incorrecte (X = 12AB)");
    row("negative literal", "VAR X\nX = -1", "Valeur numérique incorrecte (X = -1)");
    // 2147483647 is the largest 32-bit signed value, so adding 1 overflows and is reported as a
    // bad number.
    row("integer overflow", "VAR X\nX = 2147483647 + 1", "Valeur numérique incorrecte (X = 2147483647 + 1)");
    row("text plus integer", "VAR X\nX = \"a\" + 1",
        "Calcul ou concaténation sur des types différents (X = \"a\" + 1)");
    row("text minus text", "VAR X\nX = \"a\" - \"b\"",
        "Opération de calcul interdite sur des chaînes (X = \"a\" - \"b\")");
    row("unterminated text", "VAR X\nX = \"abc", "Chaîne mal déclarée (X = \"abc)");
    row("bad operator", "IF 1 => 1\nENDIF", "Opérateur de comparaison incorrect (IF 1 => 1)");
    row("missing operator", "IF 1\nENDIF", "Opérateur de comparaison incorrect (IF 1)");
    row("compare text and integer", "IF \"1\" = 1\nENDIF", "Types d'opérandes incompatibles (IF \"1\" = 1)");
    // The quoted line is shown as cleaned, upper-case outside strings, so Length appears as
    // LENGTH.
    row("method without parentheses", "VAR X\nX = Length", "Erreur de syntaxe (X = LENGTH)");
    row("method call statement without parentheses", "HideSplash", "Erreur de syntaxe (HIDESPLASH)");
    row("missing parameter", "VAR X\nX = Concat(\"a\")", "Paramètre manquant (X = CONCAT(\"a\"))");
    row("missing close", "VAR X\nX = Upper(\"a\",\"b\")", "Fermeture de paramètres manquante (X = UPPER(\"a\",\"b\"))");
    row("parameter type", "VAR X\nX = Length(3)", "Paramètre de type incorrect (X = LENGTH(3))");
    row("error inside a parameter", "VAR X\nX = Length(\"a\" + 1)", "Paramètre incorrect (X = LENGTH(\"a\" + 1))");
    // An error inside a nested call is reported as a bad parameter of the outer call, not with the
    // inner call's own message.
    row("nested method error", "VAR X\nX = Upper(SubStr(\"a\", 0, 1))",
        "Paramètre incorrect (X = UPPER(SUBSTR(\"a\", 0, 1)))");
    row("substr start", "VAR X\nX = SubStr(\"abc\", 0, 1)",
        "Position de départ incorrecte (X = SUBSTR(\"abc\", 0, 1))");
    row("substr length", "VAR X\nX = SubStr(\"abc\", 1, 0)", "Longueur incorrecte (X = SUBSTR(\"abc\", 1, 0))");
    row("left count", "VAR X\nX = Left(\"abc\", 0)", "Nombre de caractères incorrect (X = LEFT(\"abc\", 0))");
    row("right count", "VAR X\nX = Right(\"abc\", Sub(0, 2))",
        "Nombre de caractères incorrect (X = RIGHT(\"abc\", SUB(0, 2)))");
    row("replicate empty", "VAR X\nX = Replicate(\"\", 3)",
        "Erreur de syntaxe : vous devez passer au moins un caractère (X = REPLICATE(\"\", 3))");
    row("replicate count", "VAR X\nX = Replicate(\"a\", 0)",
        "Nombre de caractères incorrect (X = REPLICATE(\"a\", 0))");
    row("param number", "VAR X\nX = ParamStr(Sub(0, 1), \"\")",
        "Numéro de paramètre incorrect (X = PARAMSTR(SUB(0, 1), \"\"))");
    // 256 is one past the largest 8-bit code.
    row("chr range", "VAR X\nX = Chr(256)", "Code de caractère incorrect (X = CHR(256))");
    // This message carries neither the command name nor the quoted line.
    row("strtoint", "VAR X\nX = StrToInt(\"douze\")", "'douze' n'est pas une valeur entière valide");
    row("deltree folder", "DelTree(\"\", \"*\", \"TRUE\", \"TRUE\")",
        "Répertoire non spécifié (DELTREE(\"\", \"*\", \"TRUE\", \"TRUE\"))");
    row("deltree extension", "DelTree(\"C:\\TEMP\", \"\", \"TRUE\", \"TRUE\")",
        "Extension de fichier non spécifiée (DELTREE(\"C:\\TEMP\", \"\", \"TRUE\", \"TRUE\"))");
    row("registry root", "GetRegString(\"HKEY_LOCAL\", \"Software\", \"X\")",
        "RootKey invalide (GETREGSTRING(\"HKEY_LOCAL\", \"Software\", \"X\"))");
    row("link show state", "CreateLink(\"a.desktop\",\"\",\"x\",\"\",\"\",\"\",0,4,0)",
        "Code d'état de fenêtre incorrect (CREATELINK(\"a.desktop\",\"\",\"x\",\"\",\"\",\"\",0,4,0))");
    row("dialog type", "MessageDlg(\"Bonjour\", \"mtQuestion\", \"mbOK\")",
        "Type de boîte de dialogue incorrect (MESSAGEDLG(\"Bonjour\", \"mtQuestion\", \"mbOK\"))");
    row("dialog buttons unknown", "MessageDlg(\"Bonjour\", \"mtWarning\", \"mbOK,mbMaybe\")",
        "Type de boutons incorrect (MESSAGEDLG(\"Bonjour\", \"mtWarning\", \"mbOK,mbMaybe\"))");
    row("dialog buttons without comma", "MessageDlg(\"Bonjour\", \"mtWarning\", \"mbYes mbNo\")",
        "Type de boutons incorrect (MESSAGEDLG(\"Bonjour\", \"mtWarning\", \"mbYes mbNo\"))");
    row("dialog without buttons", "MessageDlg(\"Bonjour\", \"mtWarning\", \"\")",
        "Type de boutons incorrect (MESSAGEDLG(\"Bonjour\", \"mtWarning\", \"\"))");
}

// The run stops at the error: the last trace line is the report, and the
// message box shows the same text.
void TestLanguage::scriptErrors()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    RecordingHost host;
    // The expected report must be the only error shown and the last trace line; no
    // end-of-interpretation line may follow, so the run stopped at the error.
    const QStringList trace = runLines(script.split(QLatin1Char('\n')), host);
    const QString report = QStringLiteral("ZVLauncher : ") + message;
    QCOMPARE(host.errors, QStringList{report});
    QCOMPARE(trace.last(), QStringLiteral("AppError - ") + report);
    QVERIFY(!trace.contains(QStringLiteral("Fin interprétation")));
}

void TestLanguage::tokenizer_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("tokens");
    // A quoted text is split into the quote, its content in original case, and the closing quote.
    QTest::newRow("assignment") << "X=Concat(A,\"b\")"
                                << QStringList{"X", "=", "CONCAT", "(", "A", ",", "\"", "b", "\"", ")"};
    // Two-character comparison operators stay single tokens even without spaces between operands.
    QTest::newRow("operators run") << "IF A>=B<>C" << QStringList{"IF", "A", ">=", "B", "<>", "C"};
    // Digits followed by letters form one token, which is why 12AB reaches the number check as a
    // whole.
    QTest::newRow("single characters") << "$:+-12ab" << QStringList{"$", ":", "+", "-", "12AB"};
    QTest::newRow("spaces") << "   GOTO    LA  " << QStringList{"GOTO", "LA"};
}

void TestLanguage::tokenizer()
{
    QFETCH(QString, line);
    QFETCH(QStringList, tokens);
    QStringList lines{line};
    // Cleaning comes first so tokens come out upper-case and trimmed; the position is 1-based and
    // is advanced by GetToken, and an empty token marks the end of the line.
    CleanScript(lines);
    int pos = 1;
    QStringList read;
    for (QString t = GetToken(lines.at(0), pos); !t.isEmpty(); t = GetToken(lines.at(0), pos))
        read.append(t);
    QCOMPARE(read, tokens);
}

void TestLanguage::cleaning()
{
    // Comment, empty and blank lines go; the one-letter line x is dropped while ab is kept; the
    // rest is trimmed and upper-cased except inside quotes.
    QStringList lines{"  // commentaire", "x", " ", "", "\tset \"Ab c\" x \"dé\"  ", "//", "ab"};
    CleanScript(lines);
    QCOMPARE(lines, (QStringList{"SET \"Ab c\" X \"dé\"", "AB"}));
}

void TestLanguage::scriptEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Both rows hold the same script text "été €"; the first in UTF-8 with a byte-order mark and
    // LF, the second in a Windows code page with CR LF.
    QTest::newRow("UTF-8 with BOM, LF") << QByteArray("\xEF\xBB\xBFVAR X\nX = \"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\"\n");
    QTest::newRow("Windows code page, CR LF") << QByteArray("VAR X\r\nX = \"\xE9t\xE9 \x80\"\r\n");
}

// Script files from installation media are in the Windows code page; files
// written on Linux are UTF-8: both read the same.
void TestLanguage::scriptEncodings()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/script.zvl");
    writeText(path, bytes);
    RecordingHost host;
    TInterpreter interpreter({"ORV_Ctrl", path}, &host);
    // RunScriptFile reports success; the trace must show the line with the accented text intact.
    QVERIFY(interpreter.RunScriptFile(path));
    QVERIFY(interpreter.TraceTexts().contains(QStringLiteral("Ligne : X = \"été €\"")));
    // The variable holds the text without its quotes.
    QCOMPARE(interpreter.Objects.Item(interpreter.Objects.IndexOf("X")).Value.s, QStringLiteral("été €"));
}

void TestLanguage::namedObjectsAndStack()
{
    TNamedObjects objects;
    // A fresh table already holds 49 predefined entries, and GETDRIVETYPE carries the value 49.
    QCOMPARE(objects.Count(), 49);
    QCOMPARE(objects.Item(objects.IndexOf("GETDRIVETYPE")).Value.i, 49);
    QCOMPARE(objects.IndexOf("concat"), -1); // names are compared exactly, upper-case
    // AddObject trims and upper-cases the name and returns the new index.
    const int c = objects.AddObject(okConstant, " k_1 ");
    QCOMPARE(objects.Item(c).Name, QStringLiteral("K_1"));
    // Lookup by name returns the very entry stored at that index, not a copy.
    QCOMPARE(&objects.ConstantByName("K_1"), &objects.Item(c));
    // Runs the call and returns the message of any EZVLAError it throws, or an empty string when
    // nothing is thrown.
    auto message = [](auto &&f) {
        try {
            f();
        } catch (const EZVLAError &e) {
            return e.message();
        }
        return QString();
    };
    // The table now has 50 entries (49 plus K_1), so index 50 is one past the end.
    QCOMPARE(message([&] { objects.Item(50); }), QStringLiteral("Index hors limites"));
    // An unknown name and a name of the wrong kind give different messages.
    QCOMPARE(message([&] { objects.ConstantByName("NUL"); }), QStringLiteral("Identifiant non défini NUL"));
    QCOMPARE(message([&] { objects.ConstantByName("UPPER"); }),
             QStringLiteral("Identifiant de constante inconnu UPPER"));
    QCOMPARE(message([&] { objects.LabelByName("K_1"); }), QStringLiteral("Identifiant de saut inconnu K_1"));

    TFIFOStack stack;
    // Values come back in reverse push order; Pop and Peek on an empty stack throw the same error.
    stack.Push(1);
    stack.Push(2);
    QCOMPARE(stack.Peek(), 2);
    QCOMPARE(stack.Pop(), 2);
    QCOMPARE(stack.Pop(), 1);
    QCOMPARE(message([&] { stack.Pop(); }), QStringLiteral("Pile d'appels vide"));
    QCOMPARE(message([&] { stack.Peek(); }), QStringLiteral("Pile d'appels vide"));

    // A lone ":" never survives the cleaning; an uncleaned one has no label name.
    TInterpreter interpreter({"ORV_Ctrl"});
    interpreter.Script = QStringList{":"};
    QCOMPARE(message([&] { interpreter.TakeLabels(); }), QStringLiteral("Label mal déclaré (:)"));
}

// Runs the tests with a core application only, since the recording host needs no windows.
QTEST_GUILESS_MAIN(TestLanguage)
#include "test_language.moc"
