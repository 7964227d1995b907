/*
 * Builds an in-memory element tree from template bytes and answers lookups on it. parseXml decodes
 * the bytes as UTF-8 and walks QXmlStreamReader events with a stack of open nodes. Each new
 * element is attached to the node on top of the stack, and character data is appended to that
 * node's ownText. The root owns every node through unique_ptr children, so the raw pointers the
 * lookup methods hand out stay valid only while the root lives.
 */
#include "template_tree_p.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

namespace zuno::editor::detail {

namespace {

// Deeper nesting than any template has; keeps a crafted file from exhausting the stack.
constexpr int maxDepth = 64;

void appendInner(const XmlNode &node, QString &out)
{
    // Text and child elements interleave in the file, but a template value never mixes them;
    // own text first, then the children's, is the joined text of every value that matters.
    out.append(node.ownText);
    for (const auto &child : node.children) {
        appendInner(*child, out);
    }
}

} // namespace

// A leaf returns its own text directly; otherwise the text is gathered depth-first into one
// buffer.
QString XmlNode::innerText() const
{
    if (children.empty()) {
        return ownText;
    }
    QString out;
    appendInner(*this, out);
    return out;
}

std::optional<QString> XmlNode::attribute(const QString &key) const
{
    // Searches the attributes in file order, and the first match wins. Keys are stored as
    // qualified names, so a prefixed attribute is found only when the prefix is given.
    for (const auto &[k, v] : attributes) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

QList<const XmlNode *> XmlNode::childrenNamed(const QString &childName) const
{
    QList<const XmlNode *> out;
    for (const auto &child : children) {
        // name holds the local name, without any namespace prefix.
        if (child->name == childName) {
            out.append(child.get());
        }
    }
    return out;
}

void XmlNode::collect(const QString &elementName, QList<const XmlNode *> &out) const
{
    // Walks in pre-order: a match is added before any matches inside it, which yields document
    // order.
    for (const auto &child : children) {
        if (child->name == elementName) {
            out.append(child.get());
        }
        child->collect(elementName, out);
    }
}

std::unique_ptr<XmlNode> parseXml(const QByteArray &bytes)
{
    // The file is UTF-8; QXmlStreamReader would honour another declared encoding.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // Invalid UTF-8 sets the error flag rather than stopping the decode, so the flag is checked
    // before any parsing.
    if (decoder.hasError()) {
        throw TemplateReadError("template is not UTF-8 text");
    }
    QXmlStreamReader reader(text);
    std::unique_ptr<XmlNode> root;
    QList<XmlNode *> stack;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            throw TemplateReadError("template must not carry a document type declaration");
        case QXmlStreamReader::EntityReference:
            throw TemplateReadError("template refers to an undeclared entity");
        case QXmlStreamReader::StartElement: {
            // At most maxDepth elements are open at once; the check comes before the new node is
            // made.
            if (stack.size() >= maxDepth) {
                throw TemplateReadError("template nests elements too deeply");
            }
            auto node = std::make_unique<XmlNode>();
            node->name = reader.name().toString();
            const auto attrs = reader.attributes();
            node->attributes.reserve(attrs.size());
            for (const auto &a : attrs) {
                node->attributes.append({a.qualifiedName().toString(), a.value().toString()});
            }
            // The raw pointer is taken before the move empties node.
            XmlNode *raw = node.get();
            if (stack.isEmpty()) {
                root = std::move(node);
            } else {
                stack.last()->children.push_back(std::move(node));
            }
            stack.append(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            // The reader pairs end tags with start tags, so the stack is not empty here.
            stack.removeLast();
            break;
        // Text outside any element, such as whitespace around the root, is dropped.
        case QXmlStreamReader::Characters:
            if (!stack.isEmpty()) {
                stack.last()->ownText.append(reader.text());
            }
            break;
        default:
            break;
        }
    }
    // On an error the reader reports atEnd, so malformed input leaves the loop and is reported
    // here with its position.
    if (reader.hasError()) {
        throw TemplateReadError(QStringLiteral("template is not well-formed XML: %1 (line %2, column %3)")
                                    .arg(reader.errorString())
                                    .arg(reader.lineNumber())
                                    .arg(reader.columnNumber())
                                    .toStdString());
    }
    if (!root) {
        throw TemplateReadError("template holds no element");
    }
    return root;
}

} // namespace zuno::editor::detail
