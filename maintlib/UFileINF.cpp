/*
 * Parses INF-like text into named sections, expands the Variables substitutions, then answers
 * lookups on the result. LoadFromFile reads the file and hands its lines to LoadFromLines, which
 * builds the sections and runs Substitute over every stored line. Find is the one section lookup
 * shared by the parser and all readers; it compares trimmed names with case and accents folded. A
 * failed load clears the sections and leaves only the message.
 */
#include "maintlib/UFileINF.h"

#include "maintlib/UTools.h"

namespace maint {

void TFileINF::Clear()
{
    m_sections.clear();
    m_message.clear();
}

const TFileINF::Section *TFileINF::Find(const QString &name) const
{
    // Sections are unique by folded name, because the parser reuses an existing one, so the first
    // match is the only match.
    const QString folded = UpperNoAccent(TrimText(name));
    for (const Section &s : m_sections)
        if (s.folded == folded)
            return &s;
    return nullptr;
}

TFileINF::Section *TFileINF::Find(const QString &name)
{
    // Delegates to the const lookup so both overloads fold and match names the same way.
    return const_cast<Section *>(static_cast<const TFileINF *>(this)->Find(name));
}

bool TFileINF::Substitute(QString &line, const QString &foldedKey, const QString &value)
{
    // Positions in the folded copy are positions in the line (same length).
    const QString folded = UpperNoAccent(line);
    QList<qsizetype> found;
    // The next search starts past the whole key, so matches never overlap.
    for (qsizetype i = folded.indexOf(foldedKey); i >= 0; i = folded.indexOf(foldedKey, i + foldedKey.size()))
        found << i;
    if (found.isEmpty())
        return true;
    // Example: line "A{x}B{x}" (8 characters), key "{X}" (3) and value "12" (2) give matches 1 and
    // 5 and a length of 8 + 2 × (2 − 3) = 6, producing "A12B12".
    const qsizetype length = line.size() + found.size() * (value.size() - foldedKey.size());
    if (length > kMaxLineLength)
        return false;
    QString out;
    out.reserve(length);
    qsizetype from = 0;
    for (const qsizetype i : found) {
        out += QStringView(line).mid(from, i - from);
        out += value;
        from = i + foldedKey.size();
    }
    out += QStringView(line).mid(from);
    // The line is assigned only here, so a refused substitution leaves it untouched.
    line = out;
    return true;
}

bool TFileINF::LoadFromFile(const QString &path)
{
    QStringList lines;
    // The path is recorded before reading, so FileName() still names the file after a failed load,
    // since Clear keeps it.
    m_fileName = path;
    if (!ReadTextLines(path, lines)) {
        Clear();
        m_message = "Fichier " + path + " introuvable";
        return false;
    }
    return LoadFromLines(lines, path);
}

bool TFileINF::LoadFromLines(const QStringList &lines, const QString &path)
{
    Clear();
    m_fileName = path;
    Section *current = nullptr;
    for (const QString &raw : lines) {
        const QString line = TrimText(raw);
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            const QString name = TrimText(line.mid(1, line.size() - 2));
            // A repeated header makes current point back at the earlier section, so its lines
            // continue that section.
            current = Find(name);
            if (!current) {
                m_sections.push_back({name, UpperNoAccent(name), {}});
                // Only the newest element's address is held, so a reallocation by push_back cannot
                // leave current dangling.
                current = &m_sections.back();
            }
            continue;
        }
        // A value line before any header cannot be placed in a section, so the whole file is
        // rejected.
        if (!current) {
            Clear();
            m_message = "Fichier " + path + " corrompu";
            return false;
        }
        current->lines << line;
    }
    // Substitutions of the Variables section, applied to every line, each once
    // and in the order of the section: a value naming a variable is expanded
    // only by the variables after it, a value naming itself not at all.
    if (const Section *vars = Find("Variables")) {
        QList<QPair<QString, QString>> subst;
        for (const QString &l : vars->lines) {
            const QString nom = ReadField(l, "Nom");
            // Records with no Nom are skipped.
            if (!nom.isEmpty())
                subst << qMakePair(UpperNoAccent("{" + nom + "}"), ReadField(l, "Valeur"));
        }
        for (Section &s : m_sections)
            for (QString &l : s.lines)
                for (const auto &p : subst)
                    if (!Substitute(l, p.first, p.second)) {
                        // Variables doubling one another would grow past any memory.
                        Clear();
                        m_message = "Fichier " + path + " corrompu";
                        return false;
                    }
    }
    return true;
}

QStringList TFileINF::SectionNames() const
{
    QStringList out;
    for (const Section &s : m_sections)
        out << s.name;
    return out;
}

bool TFileINF::SectionExists(const QString &section) const
{
    return Find(section) != nullptr;
}

QStringList TFileINF::Lines(const QString &section) const
{
    const Section *s = Find(section);
    return s ? s->lines : QStringList();
}

QString TFileINF::ReadValue(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = Find(section);
    if (!s)
        return def;
    // The key must be followed directly by "=", so "Key =" with a space does not match.
    const QString start = UpperCase(key) + "=";
    for (const QString &l : s->lines)
        if (UpperCase(l).startsWith(start))
            return DefaultIfBlank(TrimText(l.mid(start.size())), def);
    return def;
}

QString TFileINF::ReadField(const QString &line, const QString &name, const QString &def)
{
    const QString tag = UpperCase(name) + ":";
    // Example: in "Nom: X; Valeur: Y", the field Valeur is read from after "VALEUR:" to the end,
    // giving "Y".
    const int i = int(UpperCase(line).indexOf(tag));
    if (i < 0)
        return def;
    const int b = i + int(tag.size());
    const int e = int(line.indexOf(';', b));
    const QString v = TrimText(e < 0 ? line.mid(b) : line.mid(b, e - b));
    return DefaultIfBlank(v, def);
}

} // namespace maint
