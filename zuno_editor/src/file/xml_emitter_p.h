#pragma once

#include <QString>
#include <QStringList>

#include <QList>
#include <utility>

namespace zuno::editor::detail {

/// Compact XML text as the template file has it: no declaration, no whitespace between
/// elements, an element with empty text written as a start and an end tag, an element of
/// attributes only and a container without children written self-closing. In text only "&", "<"
/// and "]]>" are escaped; in attributes also the quotation mark, tab and line breaks.
class XmlEmitter
{
public:
    using Attribute = std::pair<QString, QString>;

    explicit XmlEmitter(qsizetype reserve = 4096) { m_out.reserve(reserve); }

    /// Opens a container element; it closes self-closing if nothing is written into it.
    void start(const QString &name);
    void end();
    /// `<name>text</name>`, also for an empty text.
    void textElement(const QString &name, const QString &text);
    /// `<name a="..." b="..."/>`.
    void attributeElement(const QString &name, const QList<Attribute> &attributes);

    const QString &text() const { return m_out; }

    static void appendEscapedText(QString &out, const QString &text);
    static void appendEscapedAttribute(QString &out, const QString &text);

private:
    void closePendingStart();

    QString m_out;
    QStringList m_open;
    bool m_startPending = false;
};

} // namespace zuno::editor::detail
