// Reader of the suite's INF-like text files: ";" comments, "[Section]"
// headers (names compared with case and accents folded; a repeated section
// continues the first), value lines "Key=Value" and record lines
// "Name1: value; Name2: value". A section "Variables" of records Nom/Valeur
// defines substitutions "{Nom}" applied to every line after loading; a line
// that would grow past 64 K characters makes the file corrupt.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace maint {

class TFileINF
{
public:
    TFileINF() = default;
    // Reads a text file (UTF-8 or WIN1252, see ReadTextLines); false with
    // Message() on failure.
    bool LoadFromFile(const QString &path);
    // Same rules on lines already in memory; path only names the file in the message.
    bool LoadFromLines(const QStringList &lines, const QString &path = {});
    void Clear();

    const QString &FileName() const { return m_fileName; }
    const QString &Message() const { return m_message; }

    QStringList SectionNames() const;
    bool SectionExists(const QString &section) const;
    // Lines of a section in file order (empty when absent).
    QStringList Lines(const QString &section) const;
    // Value of the first line of the section starting with key + "="
    // (compared upper-cased), trimmed; def when absent or blank.
    QString ReadValue(const QString &section, const QString &key, const QString &def = {}) const;
    // Field of a record line: the text after the first "NAME:" (compared
    // upper-cased) up to the next ";" or the end, trimmed; def when blank.
    static QString ReadField(const QString &line, const QString &name, const QString &def = {});

    // Longest line once the variables are substituted; a longer one makes the
    // file corrupt.
    static constexpr qsizetype kMaxLineLength = 64 * 1024;

private:
    // Replaces every foldedKey (compared folded) in line by value; false, the
    // line unchanged, when the result would pass kMaxLineLength.
    static bool Substitute(QString &line, const QString &foldedKey, const QString &value);
    struct Section
    {
        QString name;   // as first written
        QString folded; // UpperNoAccent of the trimmed name
        QStringList lines;
    };
    const Section *Find(const QString &name) const;
    Section *Find(const QString &name);
    std::vector<Section> m_sections;
    QString m_fileName;
    QString m_message;
};

} // namespace maint
