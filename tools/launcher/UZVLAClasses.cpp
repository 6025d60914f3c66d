/*
 * Holds every named object of a script run in one indexed list, together with the stack of line
 * indexes. The constructor fills the list with the built-in methods before any script name is
 * added. So a script identifier equal to a method name, such as CONCAT, is rejected by AddObject
 * as a duplicate. Names are upper-cased before they are checked, and lookups compare exactly, so
 * every lookup expects an upper-case name. Bad names, failed lookups, out-of-range indexes and an
 * empty stack all throw EZVLAError.
 */
#include "tools/launcher/UZVLAClasses.h"

#include "tools/launcher/UZVLAConsts.h"

namespace tlm::launcher {

TNamedObjects::TNamedObjects()
{
    // Room for the methods plus some script names, so the first additions need no regrowth of the
    // pointer vector.
    m_items.reserve(MethodCount + 32);
    for (int no = 1; no <= MethodCount; ++no) {
        // The list is empty when the loop starts, so method number no lands at index no - 1:
        // Concat (1) goes to index 0, and its Value keeps the number 1.
        const int index = AddObject(okMethod, MethodName(no));
        m_items[index]->Value = TValue::Int(no);
    }
}

bool TNamedObjects::ValidIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype k = 0; k < name.size(); ++k) {
        const QChar c = name.at(k);
        const bool letter = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // Only upper-case A-Z count as letters, so a lower-case name fails here and AddObject
        // upper-cases first. For example, "X_1" passes, while "1X" and "_X" fail.
        if (k == 0 ? !letter : !(letter || digit || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

// Shifts only ASCII a-z, so accented letters stay as they are and then fail ValidIdentifier.
static QString upperAscii(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return r;
}

int TNamedObjects::AddObject(TObjectKind kind, const QString &name)
{
    // Surrounding blanks are trimmed and letters raised before the checks, so " count " registers
    // as "COUNT".
    const QString n = upperAscii(name.trimmed());
    if (!ValidIdentifier(n))
        throw EZVLAError(QStringLiteral("Identifiant incorrect"));
    if (IndexOf(n) >= 0)
        throw EZVLAError(QStringLiteral("Identifiant dupliqué %1").arg(n));
    m_items.push_back(std::make_unique<TNamedObject>(kind, n));
    return int(m_items.size()) - 1;
}

// A linear, case-sensitive scan in which the first match wins; AddObject keeps names unique, so
// there is at most one match.
int TNamedObjects::IndexOf(const QString &name) const
{
    for (size_t k = 0; k < m_items.size(); ++k)
        if (m_items[k]->Name == name)
            return int(k);
    return -1;
}

TNamedObject &TNamedObjects::Item(int index)
{
    if (index < 0 || index >= Count())
        throw EZVLAError(QStringLiteral("Index hors limites"));
    return *m_items[size_t(index)];
}

const TNamedObject &TNamedObjects::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw EZVLAError(QStringLiteral("Index hors limites"));
    return *m_items[size_t(index)];
}

// An unknown name and a name of another kind throw different messages.
TNamedObject &TNamedObjects::ConstantByName(const QString &name)
{
    const int index = IndexOf(name);
    if (index < 0)
        throw EZVLAError(QStringLiteral("Identifiant non défini %1").arg(name));
    TNamedObject &o = Item(index);
    if (o.Kind != okConstant)
        throw EZVLAError(QStringLiteral("Identifiant de constante inconnu %1").arg(name));
    return o;
}

TNamedObject &TNamedObjects::LabelByName(const QString &name)
{
    const int index = IndexOf(name);
    if (index < 0)
        throw EZVLAError(QStringLiteral("Identifiant non défini %1").arg(name));
    TNamedObject &o = Item(index);
    if (o.Kind != okLabel)
        throw EZVLAError(QStringLiteral("Identifiant de saut inconnu %1").arg(name));
    return o;
}

// The front of the list is the last index pushed, because Push prepends.
int TFIFOStack::Peek() const
{
    if (m_items.isEmpty())
        throw EZVLAError(QStringLiteral("Pile d'appels vide"));
    return m_items.first();
}

int TFIFOStack::Pop()
{
    if (m_items.isEmpty())
        throw EZVLAError(QStringLiteral("Pile d'appels vide"));
    return m_items.takeFirst();
}

} // namespace tlm::launcher
