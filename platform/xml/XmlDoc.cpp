/*
 * Parses XML with libxml2 and gives read-only element views over the resulting tree. parse() swaps
 * in a loader that refuses every external load, reads the bytes without entity substitution, then
 * scans the tree and refuses any remaining reference to an entity that is not internal.
 * XmlDocument owns the libxml2 tree, and each XmlElement is a bare node pointer into it. toInteger
 * is a strict integer reader for element and attribute text.
 */
#include "platform/xml/XmlDoc.h"

#include <QFile>

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

namespace tlm::xml {

namespace {

// Nothing outside the document is ever read: no DTD, no external entity,
// local or remote.
xmlParserInputPtr refuseExternal(const char *, const char *, xmlParserCtxtPtr)
{
    // Returning null makes libxml2 fail the load of any DTD or external entity it asks for.
    return nullptr;
}

// Swaps libxml2's process-wide entity loader for the guard's lifetime and restores the previous
// one, even when parse() throws. Any other parse in the process sees the refusing loader while the
// guard lives.
class ExternalLoaderOff
{
public:
    ExternalLoaderOff() : m_previous(xmlGetExternalEntityLoader()) { xmlSetExternalEntityLoader(refuseExternal); }
    ~ExternalLoaderOff() { xmlSetExternalEntityLoader(m_previous); }

private:
    xmlExternalEntityLoader m_previous;
};

QString fromXml(const xmlChar *text)
{
    // libxml2 hands out text as UTF-8 whatever the document's declared encoding, so a single
    // conversion serves every file; a null pointer gives a null QString.
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

bool hasName(const xmlNode *node, const QByteArray &name)
{
    // Only element nodes match, so text, comment and entity-reference siblings are skipped.
    return node->type == XML_ELEMENT_NODE && node->name && name == reinterpret_cast<const char *>(node->name);
}

// The first reference to an external entity below node, or null.
const xmlNode *externalReference(xmlDocPtr doc, const xmlNode *node)
{
    // Depth-first over siblings and element children. Without XML_PARSE_NOENT, entity references
    // stay in the tree as XML_ENTITY_REF_NODE nodes, which is what makes them findable here.
    for (const xmlNode *n = node; n; n = n->next) {
        if (n->type == XML_ENTITY_REF_NODE) {
            const xmlEntity *ent = xmlGetDocEntity(doc, n->name);
            // A reference to an undeclared entity counts as external too.
            if (!ent || ent->etype != XML_INTERNAL_GENERAL_ENTITY)
                return n;
            continue; // an internal entity's content was checked when it was parsed
        }
        if (n->type == XML_ELEMENT_NODE)
            if (const xmlNode *found = externalReference(doc, n->children))
                return found;
    }
    return nullptr;
}

} // namespace

XmlError::XmlError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

QString XmlElement::name() const
{
    return m_node ? fromXml(m_node->name) : QString();
}

QString XmlElement::text() const
{
    if (!m_node)
        return QString();
    // xmlNodeGetContent concatenates all descendant text into a string the caller must xmlFree; a
    // null result reads as "".
    xmlChar *content = xmlNodeGetContent(m_node);
    const QString text = fromXml(content);
    xmlFree(content);
    return text;
}

QString XmlElement::attribute(const QString &name) const
{
    if (!m_node)
        return QString();
    const QByteArray n = name.toUtf8();
    // xmlGetNoNsProp matches only attributes without a namespace and returns an owned copy, freed
    // right after conversion.
    xmlChar *value = xmlGetNoNsProp(m_node, reinterpret_cast<const xmlChar *>(n.constData()));
    const QString text = fromXml(value);
    xmlFree(value);
    return text;
}

XmlElement XmlElement::child(const QString &name) const
{
    if (!m_node)
        return XmlElement();
    const QByteArray n = name.toUtf8();
    for (xmlNode *c = m_node->children; c; c = c->next)
        if (hasName(c, n))
            return XmlElement(c);
    return XmlElement();
}

QList<XmlElement> XmlElement::children(const QString &name) const
{
    QList<XmlElement> out;
    if (!m_node)
        return out;
    const QByteArray n = name.toUtf8();
    for (xmlNode *c = m_node->children; c; c = c->next)
        if (hasName(c, n))
            out.append(XmlElement(c));
    return out;
}

XmlDocument::~XmlDocument()
{
    // Freeing the document frees every node, so any XmlElement taken from it must not be used
    // afterwards.
    xmlFreeDoc(m_doc);
}

std::unique_ptr<XmlDocument> XmlDocument::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw XmlError(QStringLiteral("lecture impossible (%1)").arg(file.errorString()));
    return parse(file.readAll());
}

std::unique_ptr<XmlDocument> XmlDocument::parse(const QByteArray &bytes)
{
    // The guard must outlive xmlCtxtReadMemory, since DTD and external loads happen during that
    // read.
    ExternalLoaderOff guard;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        throw XmlError(QStringLiteral("mémoire insuffisante"));
    // No XML_PARSE_NOENT (no substitution), no DTDLOAD/DTDVALID, no network.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), nullptr, nullptr, options);
    // A document can come back even though the parser recorded a well-formedness error; both cases
    // are refused with the parser's last error.
    if (!doc || !ctxt->wellFormed) {
        const xmlError *err = xmlCtxtGetLastError(ctxt);
        QString reason =
            err && err->message ? QString::fromUtf8(err->message).trimmed() : QStringLiteral("document illisible");
        if (err && err->line > 0)
            reason = QStringLiteral("ligne %1 : %2").arg(err->line).arg(reason);
        xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        throw XmlError(reason);
    }
    xmlFreeParserCtxt(ctxt);
    // Ownership is taken before the scan so that the throw below still frees the tree.
    std::unique_ptr<XmlDocument> out(new XmlDocument(doc));
    if (const xmlNode *ref = externalReference(doc, xmlDocGetRootElement(doc)))
        throw XmlError(QStringLiteral("ligne %1 : entité externe %2 refusée")
                           .arg(ref->line ? ref->line : (ref->parent ? ref->parent->line : 0))
                           .arg(fromXml(ref->name)));
    return out;
}

XmlElement XmlDocument::root() const
{
    return XmlElement(xmlDocGetRootElement(m_doc));
}

int toInteger(const QString &text)
{
    const QString t = text.trimmed();
    // Examples: "+12" gives start 1 and passes; "-" has size 1, not above start, so it fails; ""
    // fails the same way. toInt's own check still catches overflow, such as "99999999999".
    int start = (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) ? 1 : 0;
    bool ok = t.size() > start;
    for (int i = start; ok && i < t.size(); ++i)
        ok = t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9');
    int value = 0;
    if (ok)
        value = t.toInt(&ok);
    if (!ok)
        throw XmlConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
    return value;
}

} // namespace tlm::xml
