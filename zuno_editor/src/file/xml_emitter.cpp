/*
 * Builds compact XML text in one growing string. start pushes the element name on a stack and
 * leaves its start tag without the closing '>'. end then either closes it as "<name/>" when
 * nothing followed, or writes a matching end tag. Every other write first closes the pending tag.
 * Text and attribute values pass through a filter that drops characters XML cannot carry, and then
 * through an escaper for their context.
 */
#include "xml_emitter_p.h"

namespace zuno::editor::detail {

namespace {

// XML 1.0 has no way to carry these code points, not even as references; writing them would make
// a file that no conforming parser opens, so they are left out.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
           || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

template<typename Escape>
void appendFiltered(QString &out, const QString &text, Escape escape)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A valid surrogate pair always encodes a code point from 0x10000 up, which XML allows, so
        // both halves are copied unchanged.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
            continue;
        }
        if (c.isSurrogate() || !isXmlChar(c.unicode())) {
            continue;
        }
        escape(out, text, i, c);
    }
}

} // namespace

void XmlEmitter::appendEscapedText(QString &out, const QString &text)
{
    appendFiltered(out, text, [](QString &o, const QString &t, qsizetype i, QChar c) {
        switch (c.unicode()) {
        case '&':
            o.append(QLatin1String("&amp;"));
            break;
        case '<':
            o.append(QLatin1String("&lt;"));
            break;
        case '\r':
            // A parser turns a bare carriage return into a line feed; the reference keeps it.
            o.append(QLatin1String("&#13;"));
            break;
        case '>':
            // Only the sequence "]]>" is forbidden in text, so '>' is escaped just when the two
            // input characters before it are ']'. "a]]>b" gives "a]]&gt;b", while "a>b" stays as
            // it is.
            if (i >= 2 && t.at(i - 1) == QLatin1Char(']') && t.at(i - 2) == QLatin1Char(']')) {
                o.append(QLatin1String("&gt;"));
            } else {
                o.append(c);
            }
            break;
        default:
            o.append(c);
        }
    });
}

void XmlEmitter::appendEscapedAttribute(QString &out, const QString &text)
{
    appendFiltered(out, text, [](QString &o, const QString &, qsizetype, QChar c) {
        switch (c.unicode()) {
        case '&':
            o.append(QLatin1String("&amp;"));
            break;
        case '<':
            o.append(QLatin1String("&lt;"));
            break;
        case '"':
            o.append(QLatin1String("&quot;"));
            break;
        // A parser turns tab, line feed and carriage return in attribute values into spaces;
        // writing them as references keeps them.
        case '\t':
            o.append(QLatin1String("&#9;"));
            break;
        case '\n':
            o.append(QLatin1String("&#10;"));
            break;
        case '\r':
            o.append(QLatin1String("&#13;"));
            break;
        default:
            o.append(c);
        }
    });
}

void XmlEmitter::closePendingStart()
{
    if (m_startPending) {
        m_out.append(QLatin1Char('>'));
        m_startPending = false;
    }
}

void XmlEmitter::start(const QString &name)
{
    closePendingStart();
    m_out.append(QLatin1Char('<'));
    m_out.append(name);
    m_open.append(name);
    m_startPending = true;
}

void XmlEmitter::end()
{
    // Every end must pair with an earlier start; the assertion checks this only in debug builds.
    Q_ASSERT(!m_open.isEmpty());
    const QString name = m_open.takeLast();
    if (m_startPending) {
        // Nothing was written since start, so start("A") followed by end() gives "<A/>".
        m_out.append(QLatin1String("/>"));
        m_startPending = false;
        return;
    }
    m_out.append(QLatin1String("</"));
    m_out.append(name);
    m_out.append(QLatin1Char('>'));
}

void XmlEmitter::textElement(const QString &name, const QString &text)
{
    closePendingStart();
    m_out.append(QLatin1Char('<'));
    // Names are written as given, unescaped; only the text is escaped.
    m_out.append(name);
    m_out.append(QLatin1Char('>'));
    appendEscapedText(m_out, text);
    m_out.append(QLatin1String("</"));
    m_out.append(name);
    m_out.append(QLatin1Char('>'));
}

void XmlEmitter::attributeElement(const QString &name, const QList<Attribute> &attributes)
{
    closePendingStart();
    m_out.append(QLatin1Char('<'));
    m_out.append(name);
    for (const auto &[key, value] : attributes) {
        m_out.append(QLatin1Char(' '));
        m_out.append(key);
        m_out.append(QLatin1String("=\""));
        appendEscapedAttribute(m_out, value);
        m_out.append(QLatin1Char('"'));
    }
    // Always self-closing, with attributes in list order.
    m_out.append(QLatin1String("/>"));
}

} // namespace zuno::editor::detail
