// Run-time objects of a ZVLauncher script: named objects, their list and the
// shared call stack.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tlm::launcher {

// A script error: carries the French message shown to the user.
class EZVLAError : public std::exception
{
public:
    explicit EZVLAError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A value of the language: a 32-bit signed integer or a text.
struct TValue
{
    bool isInt = false;
    int32_t i = 0;
    QString s;

    static TValue Int(int32_t v)
    {
        TValue r;
        r.isInt = true;
        r.i = v;
        return r;
    }
    static TValue Text(QString v)
    {
        TValue r;
        r.s = std::move(v);
        return r;
    }
    // How the value appears in the trace: texts in double quotes, integers bare.
    QString traced() const { return isInt ? QString::number(i) : QLatin1Char('"') + s + QLatin1Char('"'); }
};

enum TObjectKind : uint8_t {
    okVariable = 0,
    okConstant = 1,
    okLabel = 2,
    okMethod = 3
};

class TNamedObject
{
public:
    TNamedObject(TObjectKind kind, QString name) : Kind(kind), Name(std::move(name)) {}
    TObjectKind Kind;
    QString Name; // upper-case identifier
    TValue Value; // variable: "" at start; constant: its value; label: line index; method: number
};

// Every named object of a run; the 49 methods are registered first.
class TNamedObjects
{
public:
    TNamedObjects();
    // Checks the identifier rule and uniqueness; returns the new object's index.
    int AddObject(TObjectKind kind, const QString &name);
    int IndexOf(const QString &name) const;
    TNamedObject &Item(int index);
    const TNamedObject &Item(int index) const;
    int Count() const { return int(m_items.size()); }
    TNamedObject &ConstantByName(const QString &name);
    TNamedObject &LabelByName(const QString &name);
    // The identifier rule: non-empty, a letter A-Z then letters, digits or "_".
    static bool ValidIdentifier(const QString &name);

private:
    std::vector<std::unique_ptr<TNamedObject>> m_items;
};

// Line indexes; the index pushed last comes out first.
class TFIFOStack
{
public:
    void Push(int index) { m_items.prepend(index); }
    int Peek() const;
    int Pop();
    bool IsEmpty() const { return m_items.isEmpty(); }
    int Count() const { return int(m_items.size()); }

private:
    QList<int> m_items;
};

} // namespace tlm::launcher
