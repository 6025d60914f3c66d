/*
 * Splits an isql script into statements in one pass over its characters. Blanks and comments
 * before a statement are skipped. The statement then runs up to the current terminator, and quoted
 * strings and comments are stepped over, so a terminator inside them does not end it. A "SET TERM"
 * statement changes the terminator for the text after it and is not returned. ResourceText reads a
 * file or resource as UTF-8.
 */
#include "tools/upgrader/USqlScript.h"

#include <QFile>
#include <QRegularExpression>

namespace tlm::upgrader {

namespace {

// Index just past the comment starting at i (i itself when none starts there).
int skipComment(const QString &s, int i)
{
    if (s.mid(i, 2) == QLatin1String("/*")) {
        const int end = s.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? int(s.size()) : end + 2;
    }
    // A line comment ends after its newline, so the index returned is the start of the next line,
    // or the script's end when no newline follows.
    if (s.mid(i, 2) == QLatin1String("--")) {
        const int end = s.indexOf(QLatin1Char('\n'), i + 2);
        return end < 0 ? int(s.size()) : end + 1;
    }
    return i;
}

} // namespace

QStringList SplitSqlScript(const QString &script)
{
    // This is matched against the trimmed statement text. With ";" current, "SET TERM ^ ;" is cut
    // at ";" into "SET TERM ^", which sets "^". Later "SET TERM ; ^" is cut at "^" into "SET TERM
    // ;", which sets ";" again.
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    const int n = int(script.size());
    int i = 0;
    while (i < n) {
        // blanks and comments before a statement
        if (script.at(i).isSpace()) {
            ++i;
            continue;
        }
        const int after = skipComment(script, i);
        if (after != i) {
            i = after;
            continue;
        }
        // the statement, up to the terminator outside strings and comments
        const int start = i;
        int end = -1;
        while (i < n) {
            const QChar c = script.at(i);
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                // A doubled quote such as 'it''s' closes at the inner quote, and the next
                // character reopens the string, so the split still comes out right. A quote that
                // is never closed takes in the rest of the script.
                const int close = script.indexOf(c, i + 1);
                i = close < 0 ? n : close + 1;
                continue;
            }
            const int skipped = skipComment(script, i);
            if (skipped != i) {
                i = skipped;
                continue;
            }
            // The terminator can be several characters long, so it is compared as a substring at
            // each position.
            if (script.mid(i, terminator.size()) == terminator) {
                end = i;
                i += int(terminator.size());
                break;
            }
            ++i;
        }
        // A last statement with no terminator is still kept, running to the end of the script.
        const QString text = script.mid(start, (end < 0 ? n : end) - start).trimmed();
        if (text.isEmpty())
            continue;
        const auto m = setTerm.match(text);
        if (m.hasMatch()) {
            terminator = m.captured(1);
            continue;
        }
        statements << text;
    }
    return statements;
}

QString ResourceText(const QString &path)
{
    QFile f(path);
    // A path that cannot be opened gives the same empty text as an empty resource.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace tlm::upgrader
