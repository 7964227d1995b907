#pragma once

#include "zuno_editor/file/data_model_app_utils.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace zuno::editor::detail {

/// One element of a parsed template: its name, attributes, the text directly inside it and its
/// child elements, in document order.
struct XmlNode
{
    QString name;
    QList<std::pair<QString, QString>> attributes;
    QString ownText;
    std::vector<std::unique_ptr<XmlNode>> children;

    /// All text inside, descendants included, joined.
    QString innerText() const;
    /// The attribute's value, or nothing when absent.
    std::optional<QString> attribute(const QString &key) const;
    /// The direct children of that name.
    QList<const XmlNode *> childrenNamed(const QString &childName) const;
    /// Every element of that name at any depth below (not this one), in document order.
    void collect(const QString &elementName, QList<const XmlNode *> &out) const;
};

/// Parses well-formed UTF-8 XML into a tree. A document type declaration is refused (no DTD and
/// so no entity of any kind beyond the predefined ones). Throws TemplateReadError.
std::unique_ptr<XmlNode> parseXml(const QByteArray &bytes);

} // namespace zuno::editor::detail

namespace zuno::editor::DataModelAppUtils {
struct ParsedTemplate::Tree
{
    std::unique_ptr<detail::XmlNode> root;
};
} // namespace zuno::editor::DataModelAppUtils
