/*
 * Implements the ZVLauncher script interpreter and the window that hosts it. TInterpreter reads a
 * script, normalises and cleans its lines, moves CONST and VAR declarations into named objects,
 * records labels, then Run walks the lines by index, handling control words itself and sending
 * assignments and method calls through Expression, Operand and CallMethod to DoMethod. Script
 * errors (EZVLAError) stop the run and are reported, while failures of the system inside a method
 * become answers such as "!ERROR!" or "!N/A!". Executed lines, conditions and method calls are
 * traced into a compressed spool. TFMain answers the host calls (splash, dialogs, errors) and, on
 * activation, runs the script named by the second parameter or shows its about panel.
 */
#include "tools/launcher/UFMain.h"
#include "platform/base/TextFile.h"
#include "platform/base/Win1252.h"

#include "platform/machine/Drives.h"
#include "platform/machine/Process.h"
#include "platform/machine/ShellLink.h"
#include "platform/machine/Registry.h"
#include "platform/ui/MessageService.h"
#include "tools/launcher/TVerInfo.h"
#include "tools/launcher/UZVLAConsts.h"
#include "tools/launcher/UZVLAGeneral.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QBuffer>
#include <QThread>

#include <limits>

namespace tlm::launcher {

namespace {
// The texts that methods answer: booleans, "!ERROR!" when the system fails, "!N/A!" when there is
// nothing to report.
const QString kTrue = QStringLiteral("TRUE");
const QString kFalse = QStringLiteral("FALSE");
const QString kError = QStringLiteral("!ERROR!");
const QString kNA = QStringLiteral("!N/A!");

QString boolText(bool b)
{
    return b ? kTrue : kFalse;
}

// A failure of the system during a method: answered, never stops the script.
struct ESystemFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Bounds how deeply parameter expressions may nest in CallMethod; beyond it the call fails with
// "Paramètre incorrect", which keeps the recursion depth bounded.
constexpr int kMaxNesting = 200;
} // namespace

// Answers without showing anything: the first button, turned from "MB…" to "MR…", when it is one
// of the listed names. For example {"MBYES","MBNO"} gives "MRYES", while a first button "MBHELP"
// gives "MRNONE".
QString TNullHost::MessageDlg(const QString &, const QString &, const QStringList &buttons)
{
    static const QStringList answers = {"MBOK", "MBCANCEL", "MBABORT", "MBRETRY", "MBIGNORE", "MBYES", "MBNO", "MBALL"};
    if (!buttons.isEmpty() && answers.contains(buttons.first()))
        return QStringLiteral("MR") + buttons.first().mid(2);
    return QStringLiteral("MRNONE");
}

// ---------------------------------------------------------------------------
// Interpreter: preparation

TInterpreter::TInterpreter(QStringList params, TInterpreterHost *host, TInterpreterOptions options)
    : Params(std::move(params)), m_host(host), m_options(options), m_traceSpool(std::make_unique<TTraceSpool>())
{
    // With no host given, an owned TNullHost stands in, so m_host is never null afterwards.
    if (!m_host) {
        m_nullHost = std::make_unique<TNullHost>();
        m_host = m_nullHost.get();
    }
}

TInterpreter::~TInterpreter() = default;

// Trace lines are also offered to a developer's viewer through this logging
// category: error lines as warnings, the others as debug messages (shown with
// QT_LOGGING_RULES="telmora.launcher.trace.debug=true").
Q_LOGGING_CATEGORY(lcLauncherTrace, "telmora.launcher.trace", QtWarningMsg)

void TInterpreter::Trace(const QString &text, bool error)
{
    if (error)
        qCWarning(lcLauncherTrace).noquote() << text;
    else
        qCDebug(lcLauncherTrace).noquote() << text;
    // A spool failure is not reported here; WriteTraceFile checks Failed before writing.
    m_traceSpool->Append(text.toUtf8() + '\n');
}

QStringList TInterpreter::TraceTexts() const
{
    // Decompresses the whole spool into memory; splitting skips empty parts, so a traced empty
    // text leaves no line.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    m_traceSpool->CopyTo(buffer);
    return QString::fromUtf8(buffer.data()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TInterpreter::Fail(const char *format) const
{
    // The format's %1 receives the line being handled; Fail always throws, which MatchingEnd
    // relies on after its loop.
    throw EZVLAError(QString::fromUtf8(format).arg(m_line));
}

bool TInterpreter::ReadScript(const QString &fileName)
{
    // FilePath may throw when the path lies outside the root; RunScriptFile catches that as a read
    // failure.
    QFile file(FilePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    QString text = base::decodeText(bytes);
    // CRLF is replaced before lone CR; the other order would turn each CRLF into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Script = text.split(QLatin1Char('\n'));
    // A final line break would leave an empty last element; only that one is dropped.
    if (!Script.isEmpty() && Script.last().isEmpty())
        Script.removeLast();
    return true;
}

void TInterpreter::Clean()
{
    CleanScript(Script);
}

QString TInterpreter::FirstToken(const QString &line) const
{
    // Token positions are 1-based.
    int pos = 1;
    return GetToken(line, pos);
}

// Takes "CONST name = value" (quoted text or integer) and "VAR name" (starting as empty text) out
// of the script. It must run before TakeLabels, because label values are indices into the lines
// that remain.
void TInterpreter::TakeDeclarations()
{
    QList<int> declarations;
    for (int k = 0; k < Script.size(); ++k) {
        const QString line = Script.at(k);
        m_line = line;
        int pos = 1;
        const QString first = GetToken(line, pos);
        if (first == QLatin1String("CONST")) {
            const QString name = GetToken(line, pos);
            TNamedObject &c = Objects.Item(Objects.AddObject(okConstant, name));
            const QString badConst = QStringLiteral("Constante %1 mal déclarée").arg(line);
            if (GetToken(line, pos) != QLatin1String("="))
                throw EZVLAError(badConst);
            const QString value = GetToken(line, pos);
            // A quote token opens a text literal, which GetQuotedText reads from pos.
            if (value == QLatin1String("\"")) {
                c.Value = TValue::Text(GetQuotedText(line, pos));
            } else {
                // An empty token or one starting with a blank is not parsed as a number.
                const auto number =
                    value.isEmpty() || value.at(0) == QLatin1Char(' ') ? std::nullopt : ParseInteger(value);
                if (!number)
                    throw EZVLAError(badConst);
                c.Value = TValue::Int(*number);
            }
            declarations.append(k);
        } else if (first == QLatin1String("VAR")) {
            const QString name = GetToken(line, pos);
            if (name.isEmpty())
                Fail("Variable mal déclarée (%1)");
            Objects.Item(Objects.AddObject(okVariable, name)).Value = TValue::Text(QString());
            declarations.append(k);
        }
    }
    // Removed from the last to the first, so each recorded index still points at its line.
    for (qsizetype k = declarations.size() - 1; k >= 0; --k)
        Script.removeAt(declarations.at(k));
}

void TInterpreter::TakeLabels()
{
    for (int k = 0; k < Script.size(); ++k) {
        const QString line = Script.at(k);
        m_line = line;
        int pos = 1;
        if (GetToken(line, pos) != QLatin1String(":"))
            continue;
        const QString name = GetToken(line, pos);
        if (name.isEmpty())
            Fail("Label mal déclaré (%1)");
        // A label's value is the index of the line after it: ": BOUCLE" at index 3 stores 4, where
        // a jump resumes.
        Objects.Item(Objects.AddObject(okLabel, name)).Value = TValue::Int(k + 1);
    }
}

// ---------------------------------------------------------------------------
// Interpreter: the run

int TInterpreter::JumpTarget(const QString &labelName) const
{
    const int target = const_cast<TNamedObjects &>(Objects).LabelByName(labelName).Value.i;
    // A label on the last line stores Script.size(), so a jump to it fails instead of ending the
    // run.
    if (target >= Script.size())
        Fail("Libellé de saut hors script (%1)");
    return target;
}

// Scans from the line after the current one, counting nested open words so that an inner IF…ENDIF
// is skipped whole; only first tokens are compared, and a missing end fails with notFound.
int TInterpreter::MatchingEnd(const QString &open, const QString &close, const char *notFound) const
{
    int nesting = 0;
    for (int k = m_index + 1; k < Script.size(); ++k) {
        const QString first = FirstToken(Script.at(k));
        if (first == open) {
            ++nesting;
        } else if (first == close) {
            if (nesting == 0)
                return k;
            --nesting;
        }
    }
    Fail(notFound);
}

void TInterpreter::Run()
{
    m_index = 0;
    IfDepth = 0;
    while (m_index < Script.size()) {
        // MaxSteps counts every line handled, jumps included; zero means no limit.
        if (m_options.MaxSteps > 0 && ++m_steps > m_options.MaxSteps)
            throw EZVLAError(QStringLiteral("Exécution interrompue"));
        const QString line = Script.at(m_index);
        m_line = line;
        Trace(QStringLiteral("Ligne : ") + line);
        int pos = 1;
        const QString first = GetToken(line, pos);
        // The following line by default; control words below replace it.
        int next = m_index + 1;

        if (first == QLatin1String("EXIT")) {
            break;
        } else if (first == QLatin1String(":")) {
            // a label: nothing to do
        } else if (first == QLatin1String("$")) {
            const QString flag = GetToken(line, pos);
            // "$ TRACE|COPY|EXEC ON|OFF" sets a flag. With COPY off, file methods answer TRUE
            // without acting. With EXEC off, Execute answers "0". TRACE decides whether the form
            // writes the trace file when it is destroyed.
            bool *target = flag == QLatin1String("TRACE")  ? &FlagTrace
                           : flag == QLatin1String("COPY") ? &FlagCopy
                           : flag == QLatin1String("EXEC") ? &FlagExec
                                                           : nullptr;
            if (!target)
                Fail("Flag inconnu (%1)");
            const QString setting = GetToken(line, pos);
            if (setting == QLatin1String("ON"))
                *target = true;
            else if (setting == QLatin1String("OFF"))
                *target = false;
            else
                Fail("Erreur de syntaxe (%1)");
        } else if (first == QLatin1String("GOTO")) {
            next = JumpTarget(GetToken(line, pos));
            // A jump leaves any open IF blocks, so their count restarts; the shared stack is left
            // as it is.
            IfDepth = 0;
        } else if (first == QLatin1String("GOSUB")) {
            next = JumpTarget(GetToken(line, pos));
            // Pushes the GOSUB line's own index; RETURN resumes on the line after it.
            Stack.Push(m_index);
        } else if (first == QLatin1String("RETURN")) {
            if (Stack.IsEmpty())
                Fail("RETURN sans GOSUB (%1)");
            next = Stack.Pop() + 1;
        } else if (first == QLatin1String("IF")) {
            // A true IF enters the block and its ENDIF later lowers IfDepth; a false one resumes
            // after the matching ENDIF, which is traced but not counted.
            if (Condition(line, pos)) {
                ++IfDepth;
            } else {
                const int end = MatchingEnd(QStringLiteral("IF"), QStringLiteral("ENDIF"), "ENDIF non trouvé (%1)");
                Trace(QStringLiteral("Ligne : ") + Script.at(end));
                next = end + 1;
            }
        } else if (first == QLatin1String("ENDIF")) {
            if (IfDepth == 0)
                Fail("ENDIF sans IF trouvé (%1)");
            --IfDepth;
        } else if (first == QLatin1String("REPEAT")) {
            // Pushes the first body line; UNTIL jumps back there while its condition is false and
            // pops it once true. GOSUB, REPEAT and WHILE share this stack, so their blocks must
            // nest.
            Stack.Push(m_index + 1);
        } else if (first == QLatin1String("UNTIL")) {
            // The condition is evaluated before the stack is checked, so an error in it is
            // reported first.
            const bool done = Condition(line, pos);
            if (Stack.IsEmpty())
                Fail("UNTIL sans REPEAT (%1)");
            if (done) {
                Stack.Pop();
            } else {
                next = Stack.Peek();
            }
        } else if (first == QLatin1String("WHILE")) {
            // The loop's own index on top of the stack marks a loop already entered: a true
            // condition pushes it only once, and a false one pops it if present and resumes after
            // the matching ENDWHILE.
            const int top = Stack.IsEmpty() ? -1 : Stack.Peek();
            if (Condition(line, pos)) {
                if (top != m_index)
                    Stack.Push(m_index);
            } else {
                if (top == m_index)
                    Stack.Pop();
                const int end =
                    MatchingEnd(QStringLiteral("WHILE"), QStringLiteral("ENDWHILE"), "ENDWHILE non trouvé (%1)");
                Trace(QStringLiteral("Ligne : ") + Script.at(end));
                next = end + 1;
            }
        } else if (first == QLatin1String("ENDWHILE")) {
            if (Stack.IsEmpty())
                Fail("ENDWHILE sans WHILE (%1)");
            // Pops the top entry and jumps to it, back to the WHILE, which tests again and pushes
            // itself anew while true.
            next = Stack.Pop();
        } else {
            // Any other line must start with a variable ("name = expression") or a method, whose
            // result is discarded; constants, labels and unknown words fail as unknown commands.
            const int index = first.isEmpty() ? -1 : Objects.IndexOf(first);
            const TObjectKind kind = index < 0 ? okConstant : Objects.Item(index).Kind;
            if (index >= 0 && kind == okVariable) {
                if (GetToken(line, pos) != QLatin1String("="))
                    Fail("Erreur de syntaxe (%1)");
                const TValue value = Expression(line, pos);
                Objects.Item(index).Value = value;
            } else if (index >= 0 && kind == okMethod) {
                // Nesting of parameter expressions is counted from zero for each statement.
                m_depth = 0;
                CallMethod(Objects.Item(index).Value.i, line, pos);
            } else {
                Fail("Commande inconnue (%1)");
            }
        }
        m_index = next;
    }
}

// ---------------------------------------------------------------------------
// Interpreter: expressions and conditions

int32_t TInterpreter::CheckedSum(int64_t value) const
{
    // Integers are 32-bit: a result beyond them stops the script rather than wrap.
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        Fail("Valeur numérique incorrecte (%1)");
    // Example: 2147483647 + 1 gives 2147483648, above the 32-bit maximum, so the script fails
    // instead of getting a negative value.
    return int32_t(value);
}

// Evaluates operands joined by + or - strictly left to right (5 - 2 + 1 gives 4). Both sides must
// have the same type, and text allows only +. pos is restored when the next token is not an
// operator, so the caller reads it.
TValue TInterpreter::Expression(const QString &line, int &pos)
{
    TValue value = Operand(line, pos);
    for (;;) {
        const int before = pos;
        const QString op = GetToken(line, pos);
        const bool plus = op == QLatin1String("+");
        if (!plus && op != QLatin1String("-")) {
            pos = before;
            return value;
        }
        const TValue right = Operand(line, pos);
        if (value.isInt != right.isInt)
            Fail("Calcul ou concaténation sur des types différents (%1)");
        if (value.isInt) {
            value.i = CheckedSum(plus ? int64_t(value.i) + right.i : int64_t(value.i) - right.i);
        } else {
            if (!plus)
                Fail("Opération de calcul interdite sur des chaînes (%1)");
            // Text longer than MaxTextLength stops the script as lack of memory.
            if (value.s.size() + right.s.size() > m_options.MaxTextLength)
                throw EZVLAError(QStringLiteral("Mémoire insuffisante"));
            value.s += right.s;
        }
    }
}

// An operand is a quoted text, a variable or constant value, a method call (its parameters follow
// on the line) or an integer literal.
TValue TInterpreter::Operand(const QString &line, int &pos)
{
    const QString token = GetToken(line, pos);
    if (token == QLatin1String("\""))
        return TValue::Text(GetQuotedText(line, pos));
    const int index = token.isEmpty() ? -1 : Objects.IndexOf(token);
    if (index >= 0) {
        const TNamedObject &o = Objects.Item(index);
        switch (o.Kind) {
        case okVariable:
        case okConstant:
            return o.Value;
        case okMethod:
            return CallMethod(o.Value.i, line, pos);
        case okLabel:
            // Fail throws, so a label never reaches the number parsing below.
            Fail("Identifiant incorrect (%1)");
        }
    }
    const auto number = token.isEmpty() || token.at(0) == QLatin1Char(' ') ? std::nullopt : ParseInteger(token);
    if (!number)
        Fail("Valeur numérique incorrecte (%1)");
    return TValue::Int(*number);
}

bool TInterpreter::Condition(const QString &line, int &pos)
{
    const TValue left = Expression(line, pos);
    const QString op = GetToken(line, pos);
    static const QStringList operators = {"=", ">", "<", ">=", "<=", "<>"};
    // The operator's position plus one, zero when unknown: ">=" sits at index 3 and gives code 4.
    const int code = int(operators.indexOf(op)) + 1;
    if (code == 0)
        Fail("Opérateur de comparaison incorrect (%1)");
    const TValue right = Expression(line, pos);
    if (left.isInt != right.isInt)
        Fail("Types d'opérandes incompatibles (%1)");
    int cmp;
    if (left.isInt)
        cmp = left.i < right.i ? -1 : (left.i > right.i ? 1 : 0);
    else
        cmp = left.s.compare(right.s, Qt::CaseSensitive);
    bool result = false;
    switch (code) {
    case 1:
        result = cmp == 0;
        break;
    case 2:
        result = cmp > 0;
        break;
    case 3:
        result = cmp < 0;
        break;
    case 4:
        result = cmp >= 0;
        break;
    case 5:
        result = cmp <= 0;
        break;
    case 6:
        result = cmp != 0;
        break;
    }
    Trace(QStringLiteral("Evaluation Condition %1 %2 %3 = %4")
              .arg(left.traced(), op, right.traced(), result ? kTrue : kFalse));
    return result;
}

// Parameters come as "(" expressions separated by "," ")" and are checked against def.params, one
// letter each, 'I' for an integer and any other letter for text; a definition "TII" takes text,
// integer, integer.
TValue TInterpreter::CallMethod(int methodNo, const QString &line, int &pos)
{
    if (GetToken(line, pos) != QLatin1String("("))
        Fail("Erreur de syntaxe (%1)");
    // The method number comes from the named object's value and must lie within 1..MethodCount.
    if (methodNo < 1 || methodNo > MethodCount)
        Fail("Méthode non implémentée (%1)");
    const TMethodDef &def = MethodDef(methodNo);
    const int count = int(qstrlen(def.params));
    QList<TValue> args;
    args.reserve(count);
    for (int k = 0; k < count; ++k) {
        if (k > 0 && GetToken(line, pos) != QLatin1String(","))
            Fail("Paramètre manquant (%1)");
        TValue value;
        // Any script error inside a parameter, the nesting limit included, is replaced by
        // "Paramètre incorrect" for the whole line, so the inner message is lost.
        try {
            if (++m_depth > kMaxNesting)
                Fail("Paramètre incorrect (%1)");
            value = Expression(line, pos);
            --m_depth;
        } catch (const EZVLAError &) {
            Fail("Paramètre incorrect (%1)");
        }
        if (value.isInt != (def.params[k] == 'I'))
            Fail("Paramètre de type incorrect (%1)");
        args.append(value);
    }
    if (GetToken(line, pos) != QLatin1String(")"))
        Fail("Fermeture de paramètres manquante (%1)");

    QString tracedArgs;
    const TValue result = DoMethod(methodNo, args, tracedArgs);
    // DoMethod may set its own traced parameters, as GetDriveType does; a null text means they are
    // built from the values, with ", " or "," as the definition says.
    if (tracedArgs.isNull()) {
        QStringList parts;
        for (const TValue &a : args)
            parts.append(a.traced());
        tracedArgs = parts.join(def.spacedSeparator ? QStringLiteral(", ") : QStringLiteral(","));
    }
    Trace(QStringLiteral("Exécution méthode %1(%2) = %3").arg(MethodName(methodNo), tracedArgs, result.traced()));
    return result;
}

// ---------------------------------------------------------------------------
// Interpreter: the methods

QString TInterpreter::FilePath(const QString &path) const
{
    // With ConfineToRoot, a path outside the root throws ESystemFailure, which DoMethod turns into
    // the method's failure answer.
    const QString native = NativePath(path);
    if (m_options.ConfineToRoot && !IsInsideRoot(native))
        throw ESystemFailure("outside the machine's root");
    return native;
}

TValue TInterpreter::DoMethod(int methodNo, const QList<TValue> &args, QString &tracedArgs)
{
    auto T = [&](int k) -> const QString & { return args.at(k).s; };
    auto I = [&](int k) { return args.at(k).i; };
    auto text = [](QString s) { return TValue::Text(std::move(s)); };

    // Methods 16 to 40 but MessageDlg answer "!ERROR!" when the system fails.
    const bool systemGuarded = methodNo >= mCopyFile && methodNo <= mNetCancelConnection && methodNo != mMessageDlg;
    try {
        switch (methodNo) {
        case mConcat:
            // The joined text must stay within MaxTextLength, or the script stops as lack of
            // memory.
            if (T(0).size() + T(1).size() > m_options.MaxTextLength)
                throw EZVLAError(QStringLiteral("Mémoire insuffisante"));
            return text(T(0) + T(1));
        case mSubStr:
            // Start is 1-based: SubStr("ABCDE", 2, 3) gives "BCD", and a start beyond the end
            // gives an empty text.
            if (I(1) <= 0)
                Fail("Position de départ incorrecte (%1)");
            if (I(2) <= 0)
                Fail("Longueur incorrecte (%1)");
            return text(T(0).mid(I(1) - 1, I(2)));
        case mUpper:
            return text(T(0).toUpper());
        case mPos:
            // The 1-based position of the first text in the second, 0 when absent (indexOf's -1
            // plus 1) or when the first is empty: Pos("C", "ABC") gives 3.
            return TValue::Int(T(0).isEmpty() ? 0 : int32_t(T(1).indexOf(T(0)) + 1));
        case mLength:
            return TValue::Int(int32_t(T(0).size()));
        case mTrim:
            return text(TrimBlanks(T(0)));
        case mLeft:
        case mRight:
            if (I(1) <= 0)
                Fail("Nombre de caractères incorrect (%1)");
            return text(methodNo == mLeft ? T(0).left(I(1)) : T(0).right(I(1)));
        case mReplicate:
            if (T(0).isEmpty())
                Fail("Erreur de syntaxe : vous devez passer au moins un caractère (%1)");
            if (I(1) <= 0)
                Fail("Nombre de caractères incorrect (%1)");
            if (I(1) > m_options.MaxTextLength)
                throw EZVLAError(QStringLiteral("Mémoire insuffisante"));
            // Only the first character repeats: Replicate("ab", 3) gives "aaa".
            return text(QString(I(1), T(0).at(0)));
        case mExtractFilePath:
            return text(ExtractFilePath(T(0)));
        case mGetVersion: {
            try {
                TVerInfo info(FilePath(T(0)));
                const QString version = info.Value(QStringLiteral("InternalFileVersion"));
                // No version resource, an empty version or a path outside the root all answer
                // "!N/A!".
                return text(info.Ok() && !version.isEmpty() ? version : kNA);
            } catch (const ESystemFailure &) {
                return text(kNA);
            }
        }
        case mGetWinDir:
        case mGetSysDir:
        case mGetTempPath: {
            const QString dir = SystemFolder(methodNo == mGetWinDir   ? TSystemFolder::Windows
                                             : methodNo == mGetSysDir ? TSystemFolder::System
                                                                      : TSystemFolder::Temp);
            if (dir.isEmpty())
                return text(kNA);
            // The folder always ends with a backslash; an unknown one answers "!N/A!".
            return text(dir.endsWith(QLatin1Char('\\')) ? dir : dir + QLatin1Char('\\'));
        }
        case mParamStr:
            if (I(0) < 0)
                Fail("Numéro de paramètre incorrect (%1)");
            // Parameter 0 is the program itself; a number past the last parameter answers the
            // given default, so with [program, script] ParamStr(2, "x") gives "x".
            return text(I(0) < Params.size() ? Params.at(I(0)) : T(1));
        case mCopyFile:
            return text(MCopyFile(T(0), T(1), I(2)));
        case mRenameFile:
        case mMoveFile: {
            // With COPY off the method answers TRUE and touches nothing.
            if (!FlagCopy)
                return text(kTrue);
            const QString from = FilePath(T(0)), to = FilePath(T(1));
            // The target must be absent; exists() follows links, so isSymLink also rejects a link
            // whose target is missing.
            return text(boolText(QFileInfo::exists(from) && !QFileInfo(to).exists() && !QFileInfo(to).isSymLink() &&
                                 QFile::rename(from, to)));
        }
        case mDeleteFile: {
            if (!FlagCopy)
                return text(kTrue);
            const QFileInfo info(FilePath(T(0)));
            // Removes files and links only, never a directory.
            return text(boolText((info.isFile() || info.isSymLink()) && QFile::remove(info.filePath())));
        }
        case mFileExists:
            return text(boolText(QFileInfo(FilePath(T(0))).isFile()));
        case mFileAge: {
            const QFileInfo info(FilePath(T(0)));
            if (!info.isFile())
                return text(kError);
            // The local modification date, such as "20240131" for the last day of January 2024.
            return text(info.lastModified().toString(QStringLiteral("yyyyMMdd")));
        }
        case mDirExists: {
            const QFileInfo info(FilePath(T(0)));
            // A directory also has to be enterable (executable) to count.
            return text(boolText(info.isDir() && info.isExecutable()));
        }
        case mCreateDir: {
            if (!FlagCopy)
                return text(kTrue);
            const QString dir = FilePath(T(0));
            // Creates one level only and answers FALSE when the path already exists.
            return text(boolText(!QFileInfo(dir).exists() && QDir().mkdir(dir)));
        }
        case mRemoveDir:
            if (!FlagCopy)
                return text(kTrue);
            // rmdir removes only an empty directory.
            return text(boolText(QDir().rmdir(FilePath(T(0)))));
        case mDelTree:
            return text(MDelTree(T(0), T(1), T(2), T(3)));
        case mExecute:
            return text(MExecute(T(0), T(1)));
        case mMessageDlg:
            return text(MMessageDlg(T(0), T(1), T(2)));
        case mShowSplash:
            return text(m_host->ShowSplash(T(0)) ? kTrue : kError);
        case mHideSplash:
            m_host->HideSplash();
            return text(kTrue);
        case mGetINIString:
            return text(MGetINIString(T(0), T(1), T(2), T(3)));
        case mSetINIString:
            return text(MSetINIString(T(0), T(1), T(2), T(3)));
        case mGetRegString:
        case mGetRegInteger:
        case mSetRegString:
        case mSetRegInteger:
        case mCreateRegKey:
        case mDeleteRegKey:
            return text(MRegistry(methodNo, args));
        case mNetGetConnection:
        case mNetAddConnection:
        case mNetCancelConnection:
            return text(MNet(methodNo, args));
        case mIntToStr:
            return text(QString::number(I(0)));
        case mStrToInt: {
            // Unlike the system methods, a text that is not an integer stops the script.
            const auto value = ParseInteger(T(0));
            if (!value)
                throw EZVLAError(QStringLiteral("'%1' n'est pas une valeur entière valide").arg(T(0)));
            return TValue::Int(*value);
        }
        case mSub:
            return TValue::Int(CheckedSum(int64_t(I(0)) - I(1)));
        case mAdd:
            return TValue::Int(CheckedSum(int64_t(I(0)) + I(1)));
        case mCreateLink:
            return text(MCreateLink(args));
        case mChr:
            if (I(0) < 0 || I(0) > 255)
                Fail("Code de caractère incorrect (%1)");
            // Codes 0 to 255 are read as Windows-1252 bytes and converted to their Unicode
            // character.
            return text(QString(QChar(base::win1252::toUnicode(uint8_t(I(0))))));
        case mCompareVersion:
            return TValue::Int(CompareVersion(T(0), T(1)));
        case mExtractFileDrive:
            return text(ExtractFileDrive(T(0)));
        case mGetDriveType: {
            QString root;
            const QString type = MGetDriveType(T(0), root);
            // The trace shows the root that was examined instead of the parameter.
            tracedArgs = QLatin1Char('"') + root + QLatin1Char('"');
            return text(type);
        }
        default:
            Fail("Méthode non implémentée (%1)");
        }
    } catch (const EZVLAError &) {
        throw;
    } catch (const std::exception &) {
        // A failure of the system: the method's answer, the script goes on.
        if (systemGuarded)
            return text(kError);
        if (methodNo == mGetDriveType) {
            tracedArgs = QStringLiteral("\"\"");
            return text(QStringLiteral("UNKNOWN"));
        }
        return text(kNA);
    }
}

QString TInterpreter::MCopyFile(const QString &fromPath, const QString &toPath, int32_t tries)
{
    if (!FlagCopy)
        return kTrue;
    const QString from = FilePath(fromPath), to = FilePath(toPath);
    // At least one attempt, and at most MaxCopyTries when that is set: tries 0 gives 1 attempt,
    // tries 10 with a maximum of 3 gives 3.
    int attempts = tries < 1 ? 1 : tries;
    if (m_options.MaxCopyTries > 0 && attempts > m_options.MaxCopyTries)
        attempts = m_options.MaxCopyTries;
    constexpr qint64 kMaxBlock = 61440;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        bool ok = false;
        {
            QFile source(from);
            const QFileInfo target(to);
            // A read-only copy is not replaced, as the system would refuse to create it.
            if (QFileInfo(from).isFile() && source.open(QIODevice::ReadOnly) &&
                !(target.exists() && (!target.isFile() || !target.isWritable()))) {
                // The copy is written beside its place and put there only when complete,
                // so that a failed attempt never leaves a truncated file in place.
                QSaveFile copy(to);
                if (copy.open(QIODevice::WriteOnly)) {
                    const qint64 size = source.size();
                    // The buffer matches the file size, capped at kMaxBlock and never below 1
                    // byte: 100 bytes give a 100-byte buffer, 1 MB gives 61440.
                    QByteArray buffer(int(qBound<qint64>(1, size, kMaxBlock)), Qt::Uninitialized);
                    ok = true;
                    for (;;) {
                        const qint64 n = source.read(buffer.data(), buffer.size());
                        if (n < 0) {
                            ok = false;
                            break;
                        }
                        if (n == 0)
                            break;
                        if (copy.write(buffer.constData(), n) != n) {
                            ok = false;
                            break;
                        }
                    }
                    if (ok)
                        ok = copy.commit();
                    else
                        copy.cancelWriting();
                }
                // Date and permissions are copied after the commit; if either cannot be set, the
                // copy still counts as done.
                if (ok) {
                    const QDateTime modified = source.fileTime(QFileDevice::FileModificationTime);
                    const QFileDevice::Permissions permissions = source.permissions();
                    QFile done(to);
                    if (done.open(QIODevice::ReadOnly)) {
                        done.setFileTime(modified, QFileDevice::FileModificationTime);
                        done.close();
                    }
                    done.setPermissions(permissions);
                }
            }
        }
        if (ok)
            return kTrue;
        // Pauses only between attempts, never after the last one.
        if (attempt < attempts && m_options.RetryPauseMs > 0)
            QThread::msleep(ulong(m_options.RetryPauseMs));
    }
    return kFalse;
}

// Visits hidden and system entries too, in name order. Subfolders are cleared before rmdir, which
// succeeds only once they are empty. "*" matches every file; otherwise the text after the last dot
// must equal ext ignoring case ("a.tar.GZ" matches "gz"), and names without a dot never match.
void TInterpreter::ClearFolder(const QString &native, const QString &ext, bool recurse, bool removeDirs)
{
    const QFileInfoList entries =
        QDir(native).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // A link is removed like a file and never followed out of the folder.
        if (entry.isDir() && !entry.isSymLink()) {
            if (recurse)
                ClearFolder(entry.filePath(), ext, recurse, removeDirs);
            if (removeDirs)
                QDir().rmdir(entry.filePath());
        } else {
            const QString name = entry.fileName();
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            const QString fileExt = dot < 0 ? QString() : name.mid(dot + 1);
            if (ext == QLatin1String("*") || (dot >= 0 && fileExt.compare(ext, Qt::CaseInsensitive) == 0))
                QFile::remove(entry.filePath());
        }
        // Lets the window handle its events between entries during a long clear.
        m_host->ProcessMessages();
    }
}

// Empty folder or extension stop the script. A folder that is missing or cannot be entered answers
// "!N/A!". recurse and removeDirs count as true when they read TRUE in any case.
QString TInterpreter::MDelTree(const QString &folder, const QString &ext, const QString &recurse,
                               const QString &removeDirs)
{
    if (folder.isEmpty())
        Fail("Répertoire non spécifié (%1)");
    if (ext.isEmpty())
        Fail("Extension de fichier non spécifiée (%1)");
    QString windowsFolder = folder;
    if (!windowsFolder.endsWith(QLatin1Char('\\')) && !windowsFolder.endsWith(QLatin1Char('/')))
        windowsFolder += QLatin1Char('\\');
    const QString native = FilePath(windowsFolder);
    const QFileInfo info(native);
    if (!info.isDir() || !info.isExecutable())
        return kNA;
    // With COPY off the folder is still checked, but nothing is deleted and TRUE is answered.
    if (FlagCopy)
        ClearFolder(native, ext, recurse.toUpper() == kTrue, removeDirs.toUpper() == kTrue);
    return kTrue;
}

// The type must be one of the listed names; the buttons text is a comma-separated list of names in
// any case, kept once each in first-seen order: "mbYes, mbNo, mbYes" gives [MBYES, MBNO]. An empty
// list fails, as "" is no button name.
QString TInterpreter::MMessageDlg(const QString &message, const QString &type, const QString &buttons)
{
    static const QStringList types = {"MTWARNING", "MTERROR", "MTINFORMATION", "MTCONFIRMATION", "MTCUSTOM"};
    static const QStringList names = {"MBYES",   "MBNO",     "MBOK",  "MBCANCEL", "MBABORT",
                                      "MBRETRY", "MBIGNORE", "MBALL", "MBHELP"};
    const QString dlgType = type.toUpper();
    if (!types.contains(dlgType))
        Fail("Type de boîte de dialogue incorrect (%1)");
    QStringList chosen;
    int pos = 1;
    for (;;) {
        const QString name = GetToken(buttons, pos).toUpper();
        if (!names.contains(name))
            Fail("Type de boutons incorrect (%1)");
        if (!chosen.contains(name))
            chosen.append(name);
        const QString separator = GetToken(buttons, pos);
        if (separator.isEmpty())
            break;
        if (separator != QLatin1String(","))
            Fail("Type de boutons incorrect (%1)");
    }
    return m_host->MessageDlg(message, dlgType, chosen);
}

QString TInterpreter::MGetINIString(const QString &file, const QString &section, const QString &key, const QString &def)
{
    return ReadProfileString(ProfilePath(file), section, key, def);
}

QString TInterpreter::MSetINIString(const QString &file, const QString &section, const QString &key,
                                    const QString &value)
{
    return WriteProfileString(ProfilePath(file), section, key, value) ? kTrue : kError;
}

QString TInterpreter::ProfilePath(const QString &file) const
{
    // A bare file name is looked for in the Windows folder, as the system does.
    if (!file.contains(QLatin1Char('\\')) && !file.contains(QLatin1Char('/')) && !file.contains(QLatin1Char(':'))) {
        const QString windows = SystemFolder(TSystemFolder::Windows);
        if (windows.isEmpty())
            throw ESystemFailure("no Windows folder");
        return FilePath(windows + (windows.endsWith(QLatin1Char('\\')) ? QString() : QStringLiteral("\\")) + file);
    }
    return FilePath(file);
}

// ---------------------------------------------------------------------------
// Interpreter: the whole sequence

bool TInterpreter::RunScriptFile(const QString &fileName)
{
    Trace(QStringLiteral("Vérification des paramètres"));
    bool read = false;
    // ReadScript may throw when the path lies outside the root; that is reported like any read
    // failure.
    try {
        read = ReadScript(fileName);
    } catch (const std::exception &) {
        read = false;
    }
    if (!read) {
        ErrorReport(QStringLiteral("ZVLauncher : Erreur à la lecture du script"));
        return false;
    }
    Trace(QStringLiteral("Lecture du script"));
    return RunScriptLines(Script);
}

bool TInterpreter::RunScriptLines(const QStringList &lines)
{
    // Clean, then declarations, then labels, in this order: label values are indices into the
    // lines that remain after the declarations are taken out.
    Script = lines;
    Clean();
    Trace(QStringLiteral("Nettoyage du script"));
    try {
        TakeDeclarations();
        Trace(QStringLiteral("Récupération des constantes et variables"));
        TakeLabels();
        Trace(QStringLiteral("Récupération des labels"));
    } catch (const EZVLAError &e) {
        ErrorReport(QStringLiteral("ZVLauncher : ") + e.message());
        return false;
    }
    Trace(QStringLiteral("Début interprétation"));
    try {
        Run();
    } catch (const EZVLAError &e) {
        ErrorReport(QStringLiteral("ZVLauncher : ") + e.message());
        return false;
    } catch (const std::bad_alloc &) {
        ErrorReport(QStringLiteral("ZVLauncher : Mémoire insuffisante"));
        return false;
    }
    Trace(QStringLiteral("Fin interprétation"));
    return true;
}

void TInterpreter::ErrorReport(const QString &text)
{
    // Traced as an error, so the logging category shows it as a warning, then shown through the
    // host.
    Trace(QStringLiteral("AppError - ") + text, true);
    m_host->ShowError(text);
}

bool TInterpreter::WriteTraceFile() const
{
    // A trace that lost lines does not replace an earlier, whole one.
    if (m_traceSpool->Failed())
        return false;
    try {
        // QSaveFile replaces the previous trace file only on commit, so a failed copy leaves it as
        // it was.
        QSaveFile file(FilePath(TraceFileName()));
        if (!file.open(QIODevice::WriteOnly) || !m_traceSpool->CopyTo(file))
            return false;
        return file.commit();
    } catch (const std::exception &) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Interpreter: methods over the emulated machine

QString TInterpreter::MExecute(const QString &commandLine, const QString &wait)
{
    // With EXEC off, or exec not allowed by the options, nothing runs and "0" is answered.
    if (!FlagExec || !m_options.AllowExec)
        return QStringLiteral("0");
    if (wait.toUpper() == kTrue) {
        // Waits for the end; the window stays painted meanwhile.
        const machine::RunResult result = machine::Process::run(commandLine);
        // Waiting answers the program's exit code as text, or "!ERROR!" when it could not start.
        return result.started ? QString::number(result.exitCode) : kError;
    }
    const machine::RunResult result = machine::Process::startDetached(commandLine);
    if (!result.started)
        return kError;
    // The system's start call answers a number of 32 or more on success.
    return QString::number(qMax<qint64>(result.pid, 32));
}

QString TInterpreter::MRegistry(int methodNo, const QList<TValue> &args)
{
    static const QStringList roots = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",     "HKEY_LOCAL_MACHINE",
                                      "HKEY_USERS",        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                      "HKEY_DYN_DATA"};
    const QString rootName = args.at(0).s.toUpper();
    // A root outside the list stops the script; a listed root the platform cannot map answers
    // "!ERROR!".
    if (!roots.contains(rootName))
        Fail("RootKey invalide (%1)");
    const auto root = machine::rootKeyFromName(rootName);
    if (!root)
        return kError;
    const bool reading = methodNo == mGetRegString || methodNo == mGetRegInteger;
    // Reading methods open the key read-only, the others read-write.
    machine::Registry registry(*root,
                               reading ? machine::Registry::Access::ReadOnly : machine::Registry::Access::ReadWrite);
    // The key is opened, never created.
    const QString &key = args.at(1).s;
    if (!(reading ? registry.openKeyReadOnly(key) : registry.openKey(key, false)))
        return kError;
    const QString &name = args.at(2).s;
    switch (methodNo) {
    case mGetRegString:
        return registry.readString(name);
    case mGetRegInteger:
        // The integer is answered as decimal text.
        return QString::number(registry.readInteger(name));
    case mSetRegString:
        registry.writeString(name, args.at(3).s);
        return kTrue;
    case mSetRegInteger:
        registry.writeInteger(name, args.at(3).i);
        return kTrue;
    case mCreateRegKey:
        return boolText(registry.createKey(name));
    case mDeleteRegKey:
        // An empty subkey name answers FALSE without deleting anything.
        return boolText(!name.isEmpty() && registry.deleteKey(name));
    }
    return kError;
}

QString TInterpreter::MCreateLink(const QList<TValue> &args)
{
    machine::ShellLink link;
    // Window states 1 to 3 only; any other code stops the script before anything is written.
    switch (args.at(7).i) {
    case 1:
        link.showState = machine::LinkShowState::Normal;
        break;
    case 2:
        link.showState = machine::LinkShowState::Maximized;
        break;
    case 3:
        link.showState = machine::LinkShowState::MinimizedNoActivate;
        break;
    default:
        Fail("Code d'état de fenêtre incorrect (%1)");
    }
    try {
        // A path outside the root, or any exception while saving, answers FALSE.
        const QString linkFile = FilePath(args.at(0).s);
        if (linkFile.isEmpty())
            return kFalse;
        link.description = args.at(1).s;
        link.target = args.at(2).s;
        link.workingFolder = args.at(3).s;
        link.arguments = args.at(4).s;
        link.iconFile = args.at(5).s;
        link.iconIndex = args.at(6).i;
        link.hotKey = quint16(args.at(8).i); // the shell's hot-key word
        return boolText(link.save(linkFile));
    } catch (const std::exception &) {
        return kFalse;
    }
}

QString TInterpreter::MGetDriveType(const QString &text, QString &root)
{
    const QString t = TrimBlanks(text);
    // The root is the first character of the trimmed text plus ":\", so " c:\win" gives "c:\"; an
    // empty text gives ":\" and UNKNOWN.
    root = (t.isEmpty() ? QString() : t.left(1)) + QStringLiteral(":\\");
    if (t.isEmpty())
        return QStringLiteral("UNKNOWN");
    switch (machine::Drives::type(t.at(0).toUpper())) {
    case machine::DriveType::Removable:
        return QStringLiteral("REMOVABLE");
    case machine::DriveType::Fixed:
        return QStringLiteral("FIXED");
    case machine::DriveType::Remote:
        return QStringLiteral("REMOTE");
    case machine::DriveType::CDRom:
        return QStringLiteral("CDROM");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

QString TInterpreter::MNet(int methodNo, const QList<TValue> &args)
{
    auto isTrue = [](const QString &s) { return s.toUpper() == kTrue; };
    switch (methodNo) {
    case mNetGetConnection: {
        const auto remote = machine::Drives::connection(args.at(0).s);
        // A missing, empty or longer-than-1024-character remote name answers "!ERROR!".
        return remote && !remote->isEmpty() && remote->size() <= 1024 ? *remote : kError;
    }
    case mNetAddConnection:
        return machine::Drives::addConnection(args.at(0).s, args.at(1).s, isTrue(args.at(2).s)) == machine::NetError::Ok
                   ? kTrue
                   : kError;
    case mNetCancelConnection:
        return machine::Drives::cancelConnection(args.at(0).s, isTrue(args.at(1).s), isTrue(args.at(2).s)) ==
                       machine::NetError::Ok
                   ? kTrue
                   : kError;
    }
    return kError;
}

// ---------------------------------------------------------------------------
// The window

namespace {
// The about panel's size; the credits frame is placed just below this height.
constexpr int kAboutWidth = 262;
constexpr int kAboutHeight = 173;

QPixmap drawLogo(int size, const QColor &color)
{
    QPixmap logo(size, size);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    p.setPen(QPen(Qt::white, 3));
    // A filled circle with a Z of three white strokes, inset by a quarter of the size: at 40
    // pixels, from 10 to 30.
    const int m = size / 4;
    p.drawLine(m, m, size - m, m);
    p.drawLine(size - m, m, m, size - m);
    p.drawLine(m, size - m, size - m, size - m);
    return logo;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    return label;
}
} // namespace

TFMain::TFMain(QStringList params, TInterpreterOptions options, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("ZVLauncher"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    // Without given parameters, the command line is used, with its first entry replaced by the
    // program's full path, so ParamStr(0) and the about panel's version both read the program
    // file.
    if (params.isEmpty()) {
        params = QCoreApplication::arguments();
        if (!params.isEmpty())
            params[0] = QCoreApplication::applicationFilePath();
    }
    // The interpreter calls back into this window as its host.
    m_interpreter = std::make_unique<TInterpreter>(params, this, options);

    PASplash = new QFrame(this);
    PASplash->setObjectName(QStringLiteral("PASplash"));
    PASplash->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PASplash->setLineWidth(2);
    LASplash = new QLabel(PASplash);
    LASplash->setObjectName(QStringLiteral("LASplash"));
    LASplash->setTextFormat(Qt::PlainText);
    LASplash->setAlignment(Qt::AlignCenter);

    PAAbout = new QFrame(this);
    PAAbout->setObjectName(QStringLiteral("PAAbout"));
    PAAbout->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PAAbout->setLineWidth(1);
    PAAbout->setGeometry(0, 0, kAboutWidth, kAboutHeight);
    // Hidden until ShowAbout; the splash and the about panel share the window.
    PAAbout->hide();
    IMLogo = new QLabel(PAAbout);
    IMLogo->setObjectName(QStringLiteral("IMLogo"));
    IMLogo->setPixmap(drawLogo(40, QColor(0, 64, 128)));
    IMLogo->setGeometry(12, 12, 40, 40);
    IMLogo->installEventFilter(this);
    LAProduit = makeLabel(PAAbout, "LAProduit", QStringLiteral("ZVLauncher"), QRect(64, 12, 186, 18));
    QFont productFont = LAProduit->font();
    productFont.setBold(true);
    productFont.setUnderline(true);
    LAProduit->setFont(productFont);
    LAVersion = makeLabel(PAAbout, "LAVersion", QStringLiteral("Version X.X"), QRect(64, 34, 186, 16));
    makeLabel(PAAbout, "LANotice1", QStringLiteral("Préparation des postes et lancement"), QRect(12, 62, 238, 14));
    makeLabel(PAAbout, "LANotice2", QStringLiteral("des applications ORVANDIE."), QRect(12, 76, 238, 14));
    makeLabel(PAAbout, "LAContact1", QStringLiteral("ORVANDIE - Assistance technique"), QRect(12, 96, 238, 14));
    makeLabel(PAAbout, "LAContact2", QStringLiteral("Contactez votre correspondant habituel."),
              QRect(12, 110, 238, 14));
    BBOk = new QPushButton(QStringLiteral("OK"), PAAbout);
    BBOk->setObjectName(QStringLiteral("BBOk"));
    BBOk->setGeometry((kAboutWidth - 75) / 2, kAboutHeight - 37, 75, 25);
    // OK closes the window and tells the owner the launcher is done.
    connect(BBOk, &QPushButton::clicked, this, [this] {
        close();
        emit Finished();
    });
    PACredits = new QFrame(PAAbout);
    PACredits->setObjectName(QStringLiteral("PACredits"));
    PACredits->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Placed at y = 177, below the panel's 173 visible pixels, so it stays out of sight until the
    // logo's double-click moves it up.
    PACredits->setGeometry(4, kAboutHeight + 4, kAboutWidth - 8, 60);
    auto *creditsPicture = new QLabel(PACredits);
    creditsPicture->setObjectName(QStringLiteral("IMCredits"));
    creditsPicture->setPixmap(drawLogo(32, QColor(128, 32, 0)));
    creditsPicture->setGeometry(8, 14, 32, 32);
    makeLabel(PACredits, "LACredits", QStringLiteral("Conçu et réalisé par l'équipe ORVANDIE."),
              QRect(48, 22, kAboutWidth - 64, 16));

    // The window starts with no size; ShowSplash or ShowAbout gives it one.
    resize(0, 0);
    m_interpreter->Trace(QStringLiteral("FormCreate"));
}

TFMain::~TFMain()
{
    m_interpreter->Trace(QStringLiteral("FormDestroy"));
    // The trace is written only when the script left TRACE on; a failure to write it is ignored.
    if (m_interpreter->FlagTrace)
        m_interpreter->WriteTraceFile();
}

void TFMain::FormActivate()
{
    m_interpreter->Trace(QStringLiteral("FormActivate"));
    // With no script parameter the about panel is shown; otherwise the script runs, and the window
    // closes and emits Finished whether it succeeded or not.
    if (m_interpreter->Params.size() < 2) {
        ShowAbout();
        return;
    }
    m_interpreter->RunScriptFile(m_interpreter->Params.at(1));
    close();
    emit Finished();
}

static void centreOnScreen(QWidget *w)
{
    const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

void TFMain::ShowAbout()
{
    // The version is read from the program path in parameter 0, or from the running program when
    // there is none.
    const TVerInfo info(m_interpreter->Params.value(0, QCoreApplication::applicationFilePath()));
    const QString version = info.Value(QStringLiteral("InternalFileVersion")).trimmed();
    if (info.Ok() && !version.isEmpty())
        LAVersion->setText(QStringLiteral("Version : ") + version);
    PASplash->hide();
    PAAbout->setGeometry(0, 0, kAboutWidth, kAboutHeight);
    PAAbout->show();
    resize(kAboutWidth, kAboutHeight);
    centreOnScreen(this);
    show();
}

bool TFMain::ShowSplash(const QString &text)
{
    if (!QGuiApplication::primaryScreen()) {
        HideSplash();
        return false;
    }
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text);
    // The text width plus 20 is clamped to 200..600, then 40 is added: 100 pixels of text give
    // 240, 700 give 640.
    const int width = qBound(200, textWidth + 20, 600) + 40;
    constexpr int height = 40;
    PAAbout->hide();
    LASplash->setText(text);
    PASplash->setGeometry(0, 0, width, height);
    LASplash->setGeometry(PASplash->contentsRect());
    PASplash->show();
    resize(width, height);
    centreOnScreen(this);
    show();
    // Painted at once, since the script goes on without returning to the event loop.
    repaint();
    return true;
}

void TFMain::HideSplash()
{
    // Shrunk to nothing as well as hidden, like the starting window.
    resize(0, 0);
    hide();
}

// Maps the names checked by MMessageDlg to the message service. An unknown type shows as custom
// with no caption, and the pressed button is mapped back to its "MR…" answer; Help and no button
// both answer "MRNONE".
QString TFMain::MessageDlg(const QString &text, const QString &type, const QStringList &buttons)
{
    using namespace tlm::ui;
    struct TypeDef
    {
        const char *name;
        MsgType type;
        const char *caption;
    };
    static const TypeDef types[] = {{"MTWARNING", MsgType::Warning, "Avertissement"},
                                    {"MTERROR", MsgType::Error, "Erreur"},
                                    {"MTINFORMATION", MsgType::Information, "Information"},
                                    {"MTCONFIRMATION", MsgType::Confirmation, "Confirmation"},
                                    {"MTCUSTOM", MsgType::Custom, ""}};
    struct ButtonDef
    {
        const char *name;
        MsgButton button;
        const char *answer;
    };
    static const ButtonDef buttonDefs[] = {
        {"MBYES", mbYes, "MRYES"},          {"MBNO", mbNo, "MRNO"},          {"MBOK", mbOK, "MROK"},
        {"MBCANCEL", mbCancel, "MRCANCEL"}, {"MBABORT", mbAbort, "MRABORT"}, {"MBRETRY", mbRetry, "MRRETRY"},
        {"MBIGNORE", mbIgnore, "MRIGNORE"}, {"MBALL", mbAll, "MRALL"},       {"MBHELP", mbHelp, "MRNONE"}};
    MsgType msgType = MsgType::Custom;
    QString caption;
    for (const TypeDef &t : types)
        if (type == QLatin1String(t.name)) {
            msgType = t.type;
            caption = QString::fromUtf8(t.caption);
        }
    MsgButtons set = 0;
    for (const ButtonDef &b : buttonDefs)
        if (buttons.contains(QLatin1String(b.name)))
            set |= b.button;
    // The default button: OK, else Yes, else Retry, else the first one.
    const MsgButton defaultButton = (set & mbOK)      ? mbOK
                                    : (set & mbYes)   ? mbYes
                                    : (set & mbRetry) ? mbRetry
                                                      : MessageService::firstButton(set);
    const MsgButton answer = MessageService::messageDlg(text, msgType, set, defaultButton, caption);
    for (const ButtonDef &b : buttonDefs)
        if (b.button == answer)
            return QString::fromLatin1(b.answer);
    return QStringLiteral("MRNONE");
}

void TFMain::ShowError(const QString &text)
{
    tlm::ui::MessageService::messageDlg(text, tlm::ui::MsgType::Custom, tlm::ui::mbOK, tlm::ui::mbOK,
                                        QStringLiteral("ZVLauncher"));
}

void TFMain::ProcessMessages()
{
    QCoreApplication::processEvents();
}

bool TFMain::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click on the logo with both Shift and Ctrl held moves the credits into view; the
    // event is still passed on.
    if (watched == IMLogo && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::KeyboardModifiers needed = Qt::ShiftModifier | Qt::ControlModifier;
        if ((mouse->modifiers() & needed) == needed)
            PACredits->move(PACredits->x(), 4);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tlm::launcher
