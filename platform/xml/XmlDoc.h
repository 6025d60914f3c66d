#pragma once
// Read-only XML documents over libxml2. A file is read in the encoding its
// declaration names (UTF-8, ISO-8859-15, windows-1252, ...) and its text
// comes out as QString. Loading never touches the network, never loads a DTD
// and never substitutes an external entity: a document whose content needs
// one is refused. Internal entities expand within libxml2's own limits.
//
//   auto doc = XmlDocument::load(path);            // XmlError on failure
//   XmlElement root = doc->root();
//   QString uaj = root.child("PARAMETRES").child("UAJ").text();
//   for (XmlElement e : root.child("DONNEES").child("DIVISIONS").children("DIVISION")) ...

#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

struct _xmlDoc;
struct _xmlNode;

namespace tlm::xml {

// A document that cannot be read; message() is the reason in one line,
// prefixed by its line number when the parser gave one ("ligne 3 : ...").
class XmlError : public std::runtime_error
{
public:
    explicit XmlError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A value that is not an integer: "'<text>' n'est pas une valeur entière correcte".
class XmlConvertError : public XmlError
{
public:
    using XmlError::XmlError;
};

// One element of a loaded document, or an absent one (isNull()). Reading an
// absent element gives empty text, absent attributes and absent children, so
// a missing branch reads as empty all the way down. Valid while its document lives.
class XmlElement
{
public:
    XmlElement() = default;
    explicit XmlElement(_xmlNode *node) : m_node(node) {}

    bool isNull() const { return m_node == nullptr; }
    QString name() const;
    // The text content (entities expanded); "" when absent.
    QString text() const;
    // The attribute's value; "" when the attribute or the element is absent.
    QString attribute(const QString &name) const;
    // The first child element of that name (null when none).
    XmlElement child(const QString &name) const;
    // The child elements of that name, in document order.
    QList<XmlElement> children(const QString &name) const;

private:
    _xmlNode *m_node = nullptr;
};

class XmlDocument
{
public:
    ~XmlDocument();
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    // Loads a file; XmlError (French reason, parser's line) when it cannot be
    // read, does not parse or needs an external entity.
    static std::unique_ptr<XmlDocument> load(const QString &path);
    // The same from bytes in memory (tests, small documents).
    static std::unique_ptr<XmlDocument> parse(const QByteArray &bytes);

    XmlElement root() const;

private:
    explicit XmlDocument(_xmlDoc *doc) : m_doc(doc) {}
    _xmlDoc *m_doc;
};

// An integer read from XML text: blanks around it ignored, an optional sign,
// then digits only. XmlConvertError otherwise (empty included).
int toInteger(const QString &text);

} // namespace tlm::xml
