#include "xlsx_reader.h"

#include "xlsx_cell_text_p.h"

#include <QBuffer>
#include <QFile>
#include <QHash>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <expat.h>

namespace tessivane::sql {


XlsxError::XlsxError(const QString &cause)
    : std::runtime_error(cause.toStdString())
{}

QString XlsxError::cause() const
{
    return QString::fromStdString(what());
}

namespace {

constexpr int kChunk = 64 * 1024;
/// Elements nested deeper than this are refused in every part. A workbook nests a handful of
/// levels (the text of a rich-text run of an inline string is the seventh of its sheet); without a
/// bound, the parser's stack of open elements grows with the file.
constexpr int kMaxNesting = 32;
/// The extent of a sheet.
constexpr int kMaxRows = 1'048'576;
constexpr int kMaxColumns = 16'384;

QString sizeText(qint64 bytes)
{
    return bytes >= (1 << 20) ? QStringLiteral("%1 MB").arg(bytes >> 20)
                              : QStringLiteral("%1 bytes").arg(bytes);
}

std::string_view localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

/// Whether an element's name is `want`, compared without a call for each element.
template<std::size_t N>
bool is(std::string_view name, const char (&want)[N])
{
    return name.size() == N - 1 && std::memcmp(name.data(), want, N - 1) == 0;
}

/// Whether two short names are equal, compared in place (names are a few letters long).
bool sameName(const char *a, const char *b, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

/// Whether the name of an attribute, its prefix left out, is `name`.
bool localNameIs(const char *qualified, std::string_view name)
{
    const char *local = qualified;
    const char *c = qualified;
    for (; *c; ++c) {
        if (*c == ':') {
            local = c + 1;
        }
    }
    return std::size_t(c - local) == name.size() && sameName(local, name.data(), name.size());
}

const char *attribute(const char **atts, std::string_view name)
{
    for (; atts && atts[0]; atts += 2) {
        if (localNameIs(atts[0], name)) {
            return atts[1];
        }
    }
    return nullptr;
}

QString attributeText(const char **atts, std::string_view name)
{
    const char *value = attribute(atts, name);
    return value ? QString::fromUtf8(value) : QString();
}

/// A text of 1 to 18 decimal digits and nothing else as its number; -1 for any other text.
qint64 plainDigits(std::string_view text)
{
    if (text.empty() || text.size() > 18) {
        return -1;
    }
    qint64 n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

int attributeInt(const char **atts, std::string_view name, int fallback)
{
    const char *value = attribute(atts, name);
    if (!value) {
        return fallback;
    }
    // Plain digits, as the files write them, without building a byte array for each cell.
    const std::string_view digits(value);
    if (digits.size() <= 9) {
        if (const qint64 n = plainDigits(digits); n >= 0) {
            return static_cast<int>(n);
        }
    }
    bool ok = false;
    const int n = QByteArray(value).toInt(&ok);
    return ok ? n : fallback;
}

/// Receives the events of one XML part. Handlers never throw (expat is C): a handler that meets
/// a problem records it with `fail` and the part reader throws once the parser has returned.
class XmlHandler
{
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const char **atts) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(const char *, int) {}

    void finish() { done = true; }
    void fail(const QString &cause)
    {
        if (error.isEmpty()) {
            error = cause;
        }
        done = true;
    }

    bool done = false;
    QString error;
};

/// An expat parser feeding one handler; a document type declaration is refused, so neither
/// entity expansion nor external entities can happen, and so is nesting past `kMaxNesting`.
class XmlParser
{
public:
    XmlParser(XmlHandler &handler, const QString &part, XlsxUsage *usage)
        : m_handler(handler)
        , m_part(part)
        , m_usage(usage)
        , m_parser(XML_ParserCreate(nullptr))
    {
        if (!m_parser) {
            throw XlsxError(QStringLiteral("out of memory"));
        }
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &XmlParser::onStart, &XmlParser::onEnd);
        XML_SetCharacterDataHandler(m_parser, &XmlParser::onText);
        XML_SetStartDoctypeDeclHandler(m_parser, &XmlParser::onDoctype);
        XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    ~XmlParser() { XML_ParserFree(m_parser); }
    XmlParser(const XmlParser &) = delete;
    XmlParser &operator=(const XmlParser &) = delete;

    /// Feeds bytes; false once the handler is done (or failed). Throws on malformed XML.
    bool feed(const char *data, int size, bool last, const QString &part)
    {
        if (XML_Parse(m_parser, data, size, last ? 1 : 0) == XML_STATUS_ERROR) {
            if (!m_handler.error.isEmpty()) {
                throw XlsxError(m_handler.error);
            }
            if (m_handler.done && XML_GetErrorCode(m_parser) == XML_ERROR_ABORTED) {
                return false;
            }
            throw XlsxError(QStringLiteral("%1 is not well-formed XML (%2, line %3)")
                                .arg(part,
                                     QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(m_parser))))
                                .arg(XML_GetCurrentLineNumber(m_parser)));
        }
        if (!m_handler.error.isEmpty()) {
            throw XlsxError(m_handler.error);
        }
        return !m_handler.done;
    }

private:
    static void stopIfDone(XmlParser *self)
    {
        if (self->m_handler.done) {
            XML_StopParser(self->m_parser, XML_FALSE);
        }
    }
    static void XMLCALL onStart(void *data, const char *name, const char **atts)
    {
        auto *self = static_cast<XmlParser *>(data);
        ++self->m_depth;
        if (self->m_usage) {
            self->m_usage->deepestNesting = std::max(self->m_usage->deepestNesting, self->m_depth);
        }
        if (self->m_depth > kMaxNesting) {
            self->m_handler.fail(QStringLiteral("%1 nests elements more than %2 deep")
                                     .arg(self->m_part)
                                     .arg(kMaxNesting));
            XML_StopParser(self->m_parser, XML_FALSE);
            return;
        }
        if (!self->m_handler.done) {
            self->m_handler.start(localName(name), atts);
            stopIfDone(self);
        }
    }
    static void XMLCALL onEnd(void *data, const char *name)
    {
        auto *self = static_cast<XmlParser *>(data);
        --self->m_depth;
        if (!self->m_handler.done) {
            self->m_handler.end(localName(name));
            stopIfDone(self);
        }
    }
    static void XMLCALL onText(void *data, const char *s, int len)
    {
        auto *self = static_cast<XmlParser *>(data);
        if (!self->m_handler.done) {
            self->m_handler.text(s, len);
        }
    }
    static void XMLCALL onDoctype(void *data, const char *, const char *, const char *, int)
    {
        auto *self = static_cast<XmlParser *>(data);
        self->m_handler.fail(QStringLiteral("a document type declaration is not accepted"));
        XML_StopParser(self->m_parser, XML_FALSE);
    }

    XmlHandler &m_handler;
    QString m_part;
    XlsxUsage *m_usage;
    XML_Parser m_parser;
    int m_depth = 0;
};

/// The sheets and string tables that spreadsheet programs write use a small part of XML:
/// elements with plain attributes, text with entity and character references, an XML
/// declaration. This scanner turns exactly that into the events expat gives for it, several
/// times faster, inflated chunk by chunk. It gives up on anything else (comments, CDATA, a
/// document type, carriage returns or references in attribute values, any mistake): the part
/// is then read again from its start by expat, which accepts or refuses it as it always has.
/// What it does check is what expat refuses before the handler could see past it: names,
/// quoting, repeated attributes, nesting order, references and the encoding of the text.
class PlainXmlScanner
{
public:
    enum class Status : std::uint8_t { More, Stopped, GaveUp };

    PlainXmlScanner(XmlHandler &handler, const QString &part, XlsxUsage *usage)
        : m_handler(handler)
        , m_part(part)
        , m_usage(usage)
    {}

    /// Scans the next bytes of the part. Stopped once the handler is done; throws the handler's
    /// error. GaveUp when the part needs the full parser.
    Status feed(const char *data, qsizetype size, bool last)
    {
        if (m_pos > 0) {
            m_buf.erase(m_buf.begin(), m_buf.begin() + m_pos);
            m_pos = 0;
        }
        m_buf.insert(m_buf.end(), data, data + size);
        const Status status = scan(last);
        if (!m_handler.error.isEmpty()) {
            throw XlsxError(m_handler.error);
        }
        if (status == Status::More && last) {
            // Only a whole document with nothing open is complete.
            return m_phase == Phase::After && m_pos == qsizetype(m_buf.size()) ? Status::More
                                                                               : Status::GaveUp;
        }
        return status;
    }

private:
    enum class Phase : std::uint8_t { Start, Prolog, Content, After };
    /// A tag or a reference longer than this is left to expat: the scanner reads a token again
    /// from its start each time more bytes arrive.
    static constexpr qsizetype kMaxToken = 64 * 1024;
    static constexpr int kMaxAttributes = 64;

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isNameStart(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }
    static bool isNameChar(char c)
    {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }
    static std::string_view localOf(std::string_view name)
    {
        const std::size_t colon = name.rfind(':');
        return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }

    /// Length of the valid UTF-8 character at `p` that is an XML character: 0 when it is not
    /// one, -1 when the bytes end inside it.
    static int utf8Length(const unsigned char *p, const unsigned char *end)
    {
        const unsigned char c = p[0];
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return 0;
        }
        for (int i = 1; i < length; ++i) {
            if (p + i >= end) {
                return -1;
            }
            if (p[i] < (i == 1 ? low : 0x80) || p[i] > (i == 1 ? high : 0xBF)) {
                return 0;
            }
        }
        // U+FFFE and U+FFFF are not characters of XML.
        if (c == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)) {
            return 0;
        }
        return length;
    }

    /// Bytes of a name at `p`; 0 when none starts there.
    static qsizetype nameLength(const char *p, const char *end)
    {
        if (p >= end || !isNameStart(*p)) {
            return 0;
        }
        const char *q = p + 1;
        while (q < end && isNameChar(*q)) {
            ++q;
        }
        return q - p;
    }

    bool stopped() const { return m_handler.done; }

    Status scan(bool last)
    {
        char *const buf = m_buf.data();
        const char *const end = buf + m_buf.size();
        const char *p = buf + m_pos;
        auto needMore = [&](const char *at) {
            m_pos = at - buf;
            return (last || end - at > kMaxToken) ? Status::GaveUp : Status::More;
        };
        if (m_phase == Phase::Start) {
            if (end - p < 6 && !last) {
                return needMore(p);
            }
            if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
                p += 3;
            }
            if (end - p >= 5 && std::memcmp(p, "<?xml", 5) == 0) {
                const char *close = static_cast<const char *>(std::memchr(p, '>', end - p));
                if (!close) {
                    return needMore(buf);
                }
                if (!declarationIsPlain(std::string_view(p, close + 1 - p))) {
                    return Status::GaveUp;
                }
                p = close + 1;
            }
            m_phase = Phase::Prolog;
        }
        while (p < end) {
            if (*p == '<') {
                if (end - p < 2) {
                    return needMore(p);
                }
                if (p[1] == '/') {
                    const char *next = endTag(p, end);
                    if (!next) {
                        return m_giveUp ? Status::GaveUp : needMore(p);
                    }
                    p = next;
                } else if (isNameStart(p[1])) {
                    if (m_phase == Phase::After) {
                        return Status::GaveUp;
                    }
                    const char *next = startTag(buf, p, end);
                    if (!next) {
                        return m_giveUp ? Status::GaveUp : needMore(p);
                    }
                    p = next;
                } else {
                    return Status::GaveUp; // comment, CDATA, declaration or instruction
                }
                if (stopped()) {
                    return Status::Stopped;
                }
                continue;
            }
            if (m_phase != Phase::Content) {
                if (!isSpace(*p)) {
                    return Status::GaveUp;
                }
                ++p;
                continue;
            }
            // Character data up to the next tag.
            const char *run = p;
            while (p < end) {
                const auto c = static_cast<unsigned char>(*p);
                if (c >= 0x20 && c < 0x7F && c != '<' && c != '&' && c != ']') {
                    ++p;
                    continue;
                }
                if (c == '\t' || c == '\n') {
                    ++p;
                    continue;
                }
                if (c >= 0x80) {
                    const int n = utf8Length(reinterpret_cast<const unsigned char *>(p),
                                             reinterpret_cast<const unsigned char *>(end));
                    if (n == 0) {
                        return Status::GaveUp;
                    }
                    if (n < 0) {
                        break;
                    }
                    p += n;
                    continue;
                }
                if (c == ']') {
                    if (end - p < 3) {
                        break;
                    }
                    if (p[1] == ']' && p[2] == '>') {
                        return Status::GaveUp;
                    }
                    ++p;
                    continue;
                }
                break;
            }
            if (p > run) {
                m_handler.text(run, static_cast<int>(p - run));
                if (stopped()) {
                    return Status::Stopped;
                }
            }
            if (p == end || *p == '<') {
                continue;
            }
            if (*p != '&') {
                // A control character or carriage return, or a character cut by the chunk.
                const auto c = static_cast<unsigned char>(*p);
                if (c >= 0x80 || c == ']') {
                    return needMore(p);
                }
                return Status::GaveUp;
            }
            const char *next = reference(p, end);
            if (!next) {
                return m_giveUp ? Status::GaveUp : needMore(p);
            }
            p = next;
            if (stopped()) {
                return Status::Stopped;
            }
        }
        m_pos = p - buf;
        return Status::More;
    }

    static bool declarationIsPlain(std::string_view decl)
    {
        // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, each pseudo-attribute after
        // the version optional, in this order.
        std::string_view rest = decl.substr(5);
        auto pseudo = [&](std::string_view name, std::initializer_list<std::string_view> values,
                          bool required) {
            std::size_t i = 0;
            while (i < rest.size() && isSpace(rest[i])) {
                ++i;
            }
            if (i == 0 || rest.substr(i, name.size()) != name) {
                return !required;
            }
            std::string_view after = rest.substr(i + name.size());
            std::size_t j = 0;
            while (j < after.size() && isSpace(after[j])) {
                ++j;
            }
            if (j >= after.size() || after[j] != '=') {
                return false;
            }
            ++j;
            while (j < after.size() && isSpace(after[j])) {
                ++j;
            }
            if (j >= after.size() || (after[j] != '"' && after[j] != '\'')) {
                return false;
            }
            const char quote = after[j];
            const std::size_t close = after.find(quote, j + 1);
            if (close == std::string_view::npos) {
                return false;
            }
            const std::string_view value = after.substr(j + 1, close - j - 1);
            if (std::find(values.begin(), values.end(), value) == values.end()) {
                return false;
            }
            rest = after.substr(close + 1);
            return true;
        };
        // A failed optional pseudo-attribute leaves `rest` where it was.
        if (!pseudo("version", {"1.0"}, true)) {
            return false;
        }
        if (!pseudo("encoding", {"UTF-8", "utf-8"}, false)) {
            return false;
        }
        if (!pseudo("standalone", {"yes", "no"}, false)) {
            return false;
        }
        std::size_t i = 0;
        while (i < rest.size() && isSpace(rest[i])) {
            ++i;
        }
        return rest.substr(i) == "?>";
    }

    /// Reads the start tag at `p` and reports it; the end of the tag, or null when it is cut by
    /// the chunk (`m_giveUp` false) or is not plain (`m_giveUp` true).
    const char *startTag(char *buf, const char *p, const char *end)
    {
        m_giveUp = false;
        const char *q = p + 1;
        const qsizetype nameSize = nameLength(q, end);
        const std::string_view name(q, std::size_t(nameSize));
        q += nameSize;
        m_terminators.clear();
        m_atts.clear();
        m_attSizes.clear();
        bool empty = false;
        while (true) {
            const char *spaceStart = q;
            while (q < end && isSpace(*q)) {
                ++q;
            }
            if (q >= end) {
                return nullptr;
            }
            if (*q == '>') {
                ++q;
                break;
            }
            if (*q == '/') {
                if (q + 1 >= end) {
                    return nullptr;
                }
                if (q[1] != '>') {
                    return giveUp();
                }
                q += 2;
                empty = true;
                break;
            }
            if (q == spaceStart || int(m_atts.size()) >= 2 * kMaxAttributes) {
                return giveUp(); // attributes are separated by white space
            }
            const qsizetype attSize = nameLength(q, end);
            if (attSize == 0) {
                return q >= end ? nullptr : giveUp();
            }
            const char *attName = q;
            q += attSize;
            if (q >= end) {
                return nullptr;
            }
            m_terminators.push_back(q - buf);
            while (q < end && isSpace(*q)) {
                ++q;
            }
            if (q >= end) {
                return nullptr;
            }
            if (*q != '=') {
                return giveUp();
            }
            ++q;
            while (q < end && isSpace(*q)) {
                ++q;
            }
            if (q >= end) {
                return nullptr;
            }
            if (*q != '"' && *q != '\'') {
                return giveUp();
            }
            const char quote = *q++;
            const char *value = q;
            while (q < end && *q != quote) {
                const auto c = static_cast<unsigned char>(*q);
                if (c >= 0x80) {
                    const int n = utf8Length(reinterpret_cast<const unsigned char *>(q),
                                             reinterpret_cast<const unsigned char *>(end));
                    if (n < 0) {
                        return nullptr;
                    }
                    if (n == 0) {
                        return giveUp();
                    }
                    q += n;
                    continue;
                }
                // References, white space other than blanks (normalized by a parser) and '<'.
                if (c < 0x20 || c == 0x7F || c == '&' || c == '<') {
                    return giveUp();
                }
                ++q;
            }
            if (q >= end) {
                return nullptr;
            }
            m_terminators.push_back(q - buf);
            ++q;
            // The names are not terminated yet: compared by their lengths.
            for (std::size_t i = 0; i < m_attSizes.size(); ++i) {
                if (m_attSizes[i] == attSize
                    && std::memcmp(m_atts[2 * i], attName, std::size_t(attSize)) == 0) {
                    return giveUp(); // the same attribute twice
                }
            }
            m_atts.push_back(attName);
            m_atts.push_back(value);
            m_attSizes.push_back(attSize);
        }
        for (const qsizetype at : m_terminators) {
            buf[at] = '\0';
        }
        m_atts.push_back(nullptr);

        if (m_phase == Phase::Prolog) {
            m_phase = Phase::Content;
        }
        ++m_depth;
        if (m_usage) {
            m_usage->deepestNesting = std::max(m_usage->deepestNesting, m_depth);
        }
        if (m_depth > kMaxNesting) {
            m_handler.fail(QStringLiteral("%1 nests elements more than %2 deep")
                               .arg(m_part)
                               .arg(kMaxNesting));
            return q;
        }
        m_open.push_back(m_names.size());
        m_names.append(name);
        m_handler.start(localOf(name), m_atts.data());
        if (empty && !stopped()) {
            closeElement();
        }
        return q;
    }

    /// Reads the end tag at `p` and reports it, as `startTag`.
    const char *endTag(const char *p, const char *end)
    {
        m_giveUp = false;
        const char *q = p + 2;
        const qsizetype nameSize = nameLength(q, end);
        if (q + nameSize >= end) {
            return nullptr;
        }
        const std::string_view name(q, std::size_t(nameSize));
        q += nameSize;
        while (q < end && isSpace(*q)) {
            ++q;
        }
        if (q >= end) {
            return nullptr;
        }
        if (*q != '>' || nameSize == 0 || m_open.empty()
            || m_names.size() - m_open.back() != name.size()
            || !sameName(name.data(), m_names.data() + m_open.back(), name.size())) {
            return giveUp();
        }
        closeElement();
        return q + 1;
    }

    void closeElement()
    {
        const std::string_view name = std::string_view(m_names).substr(m_open.back());
        --m_depth;
        m_handler.end(localOf(name));
        m_names.resize(m_open.back());
        m_open.pop_back();
        if (m_open.empty()) {
            m_phase = Phase::After;
        }
    }

    /// Reads the reference at `p` ("&amp;", "&#123;", "&#x1F600;") and reports its character.
    const char *reference(const char *p, const char *end)
    {
        m_giveUp = false;
        const char *semicolon = static_cast<const char *>(
            std::memchr(p, ';', std::size_t(std::min<qsizetype>(end - p, 12))));
        if (!semicolon) {
            return end - p < 12 ? nullptr : giveUp();
        }
        const std::string_view ref(p + 1, std::size_t(semicolon - p - 1));
        char out[4];
        int size = 1;
        if (ref == "amp") {
            out[0] = '&';
        } else if (ref == "lt") {
            out[0] = '<';
        } else if (ref == "gt") {
            out[0] = '>';
        } else if (ref == "quot") {
            out[0] = '"';
        } else if (ref == "apos") {
            out[0] = '\'';
        } else if (ref.size() >= 2 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            if (digits.empty() || digits.size() > 7) {
                return giveUp();
            }
            char32_t code = 0;
            for (const char c : digits) {
                const int v = c >= '0' && c <= '9'             ? c - '0'
                              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                            : -1;
                if (v < 0) {
                    return giveUp();
                }
                code = code * (hex ? 16 : 10) + char32_t(v);
            }
            const bool isChar = code == 0x9 || code == 0xA || code == 0xD
                                || (code >= 0x20 && code <= 0xD7FF)
                                || (code >= 0xE000 && code <= 0xFFFD)
                                || (code >= 0x10000 && code <= 0x10FFFF);
            if (!isChar) {
                return giveUp();
            }
            if (code < 0x80) {
                out[0] = char(code);
            } else if (code < 0x800) {
                out[0] = char(0xC0 | (code >> 6));
                out[1] = char(0x80 | (code & 0x3F));
                size = 2;
            } else if (code < 0x10000) {
                out[0] = char(0xE0 | (code >> 12));
                out[1] = char(0x80 | ((code >> 6) & 0x3F));
                out[2] = char(0x80 | (code & 0x3F));
                size = 3;
            } else {
                out[0] = char(0xF0 | (code >> 18));
                out[1] = char(0x80 | ((code >> 12) & 0x3F));
                out[2] = char(0x80 | ((code >> 6) & 0x3F));
                out[3] = char(0x80 | (code & 0x3F));
                size = 4;
            }
        } else {
            return giveUp();
        }
        m_handler.text(out, size);
        return semicolon + 1;
    }

    const char *giveUp()
    {
        m_giveUp = true;
        return nullptr;
    }

    XmlHandler &m_handler;
    QString m_part;
    XlsxUsage *m_usage;
    std::vector<char> m_buf;
    qsizetype m_pos = 0;
    Phase m_phase = Phase::Start;
    bool m_giveUp = false;
    int m_depth = 0;
    std::string m_names;             // the names of the open elements, one after the other
    std::vector<std::size_t> m_open; // where each open element's name starts in m_names
    std::vector<const char *> m_atts;
    std::vector<qsizetype> m_attSizes;
    std::vector<qsizetype> m_terminators;
};

struct Relationship
{
    QString type;
    QString target;
    bool external = false;
};

class RelationshipsHandler final : public XmlHandler
{
public:
    void start(std::string_view name, const char **atts) override
    {
        if (is(name, "Relationship")) {
            const QString mode = attributeText(atts, "TargetMode");
            relationships.insert(attributeText(atts, "Id"),
                                 {attributeText(atts, "Type"), attributeText(atts, "Target"),
                                  mode.compare(u"External", Qt::CaseInsensitive) == 0});
        }
    }
    void end(std::string_view) override {}

    QHash<QString, Relationship> relationships;
};

struct SheetEntry
{
    QString name;
    QString relationshipId;
};

class WorkbookHandler final : public XmlHandler
{
public:
    void start(std::string_view name, const char **atts) override
    {
        if (is(name, "sheet")) {
            sheets.append({attributeText(atts, "name"), attributeText(atts, "id")});
        } else if (is(name, "workbookPr")) {
            const char *v = attribute(atts, "date1904");
            date1904 = v && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0);
        }
    }
    void end(std::string_view name) override
    {
        if (is(name, "sheets")) {
            finish();
        }
    }

    QList<SheetEntry> sheets;
    bool date1904 = false;
};

class StylesHandler final : public XmlHandler
{
public:
    void start(std::string_view name, const char **atts) override
    {
        if (is(name, "numFmt")) {
            codes.insert(attributeInt(atts, "numFmtId", -1), attributeText(atts, "formatCode"));
        } else if (is(name, "cellXfs")) {
            m_inCellXfs = true;
        } else if (is(name, "xf") && m_inCellXfs) {
            formatIds.push_back(attributeInt(atts, "numFmtId", 0));
        }
    }
    void end(std::string_view name) override
    {
        if (is(name, "cellXfs")) {
            finish();
        }
    }

    QHash<int, QString> codes;
    std::vector<int> formatIds;

private:
    bool m_inCellXfs = false;
};

/// The shared-string table, read up to a given number of strings. Runs of rich text are joined;
/// phonetic runs are not part of the text.
class SharedStringsHandler final : public XmlHandler
{
public:
    SharedStringsHandler(qint64 wanted, qint64 cap)
        : m_wanted(wanted)
        , m_cap(cap)
    {}

    void start(std::string_view name, const char **) override
    {
        if (is(name, "si")) {
            m_buffer.clear();
            m_inItem = true;
        } else if (is(name, "rPh")) {
            ++m_phonetic;
        } else if (is(name, "t") && m_inItem && m_phonetic == 0) {
            m_capture = true;
        }
    }
    void end(std::string_view name) override
    {
        if (is(name, "t")) {
            m_capture = false;
        } else if (is(name, "rPh")) {
            --m_phonetic;
        } else if (is(name, "si")) {
            m_inItem = false;
            if (static_cast<qint64>(strings.size()) >= m_cap) {
                fail(QStringLiteral("the workbook holds more strings than can be read"));
                return;
            }
            strings.append(xlsx::stringText(m_buffer));
            if (static_cast<qint64>(strings.size()) >= m_wanted) {
                finish();
            }
        }
    }
    void text(const char *s, int len) override
    {
        if (m_capture) {
            m_buffer.append(s, static_cast<std::size_t>(len));
        }
    }

    QStringList strings;

private:
    qint64 m_wanted;
    qint64 m_cap;
    std::string m_buffer;
    bool m_inItem = false;
    bool m_capture = false;
    int m_phonetic = 0;
};

enum class CellType : std::uint8_t { Number, Shared, Inline, String, Boolean, Error, Date };

CellType cellType(const char *t)
{
    if (!t) {
        return CellType::Number;
    }
    const std::string_view v(t);
    if (v == "s") {
        return CellType::Shared;
    }
    if (v == "inlineStr") {
        return CellType::Inline;
    }
    if (v == "str") {
        return CellType::String;
    }
    if (v == "b") {
        return CellType::Boolean;
    }
    if (v == "e") {
        return CellType::Error;
    }
    if (v == "d") {
        return CellType::Date;
    }
    return CellType::Number;
}

/// One cell as stored: its type, style and the raw text of its value (or of its inline string).
struct RawCell
{
    int row = 0;
    int column = 0;
    CellType type = CellType::Number;
    int style = 0;
    std::string value;
};

/// The shared-string index a cell stores; -1 when it is not a whole number from 0 to `below` - 1.
qint64 sharedIndex(const std::string &value, qint64 below)
{
    if (const qint64 n = plainDigits(value); n >= 0) {
        return n < below ? n : -1;
    }
    bool ok = false;
    const qint64 index
        = QByteArray::fromRawData(value.data(), qsizetype(value.size())).toLongLong(&ok);
    return ok && index >= 0 && index < below ? index : -1;
}

/// Streams the cells of a worksheet to `onCell`, stopping at the first row past `rowLimit`
/// (when above 0) or when `onCell` finishes the handler. Every cell element met counts against
/// `maxCells`, so a cell written over and over again costs as much as many cells, and against
/// the most cells a row can hold. Numbers from
/// the file are checked before they are used: row numbers, references and shared-string
/// indices (which cannot reach `maxCells`, the most strings a reader keeps).
class SheetHandler final : public XmlHandler
{
public:
    SheetHandler(int rowLimit,
                 qint64 maxCells,
                 XlsxUsage *usage,
                 std::function<void(const RawCell &)> onCell)
        : m_rowLimit(rowLimit)
        , m_maxCells(maxCells)
        , m_usage(usage)
        , m_onCell(std::move(onCell))
    {}

    /// Back to the state before the part's first element, for a second reading of it.
    void restart() { *this = SheetHandler(m_rowLimit, m_maxCells, m_usage, std::move(m_onCell)); }

    void start(std::string_view name, const char **atts) override
    {
        if (is(name, "row")) {
            // A sheet holds so many rows, and a row so many cells, each at most once: more
            // elements than that are repeats, refused before they cost the whole file's time.
            if (++m_rowsRead > kMaxRows) {
                fail(QStringLiteral("the sheet has more rows than a sheet can hold"));
                return;
            }
            m_cellsInRow = 0;
            int r = m_row + 1;
            if (const char *number = attribute(atts, "r")) {
                if (!xlsx::parseRowNumber(number, r)) {
                    fail(QStringLiteral("row number %1 lies outside the sheet")
                             .arg(QString::fromUtf8(number).left(32)));
                    return;
                }
            } else if (r > kMaxRows) {
                fail(QStringLiteral("a row number lies outside the sheet"));
                return;
            }
            m_row = r;
            m_column = -1;
            if (m_rowLimit > 0 && m_row > m_rowLimit) {
                finish();
            }
        } else if (is(name, "c")) {
            if (m_usage) {
                ++m_usage->cellsRead;
            }
            if (++m_cellsRead > m_maxCells) {
                fail(QStringLiteral("the sheet holds more cells than can be read"));
                return;
            }
            if (++m_cellsInRow > kMaxColumns) {
                fail(QStringLiteral("a row has more cells than a sheet can hold"));
                return;
            }
            m_cell.value.clear();
            m_cell.type = cellType(attribute(atts, "t"));
            m_cell.style = attributeInt(atts, "s", 0);
            m_inCell = true;
            m_inInline = false;
            int column = m_column + 1;
            int row = std::max(m_row, 1);
            if (const char *ref = attribute(atts, "r")) {
                if (!xlsx::parseCellReference(ref, column, row)) {
                    fail(QStringLiteral("cell reference %1 lies outside the sheet")
                             .arg(QString::fromUtf8(ref).left(32)));
                    return;
                }
            }
            if (column >= kMaxColumns) {
                fail(QStringLiteral("a row has more cells than a sheet can hold"));
                return;
            }
            m_cell.row = row;
            m_cell.column = column;
            m_column = column;
        } else if (!m_inCell) {
            return;
        } else if (is(name, "v")) {
            m_capture = true;
        } else if (is(name, "is")) {
            m_inInline = true;
        } else if (is(name, "rPh")) {
            ++m_phonetic;
        } else if (is(name, "t") && m_inInline && m_phonetic == 0) {
            m_capture = true;
        }
    }

    void end(std::string_view name) override
    {
        if (is(name, "v") || is(name, "t")) {
            m_capture = false;
        } else if (is(name, "rPh")) {
            --m_phonetic;
        } else if (is(name, "c")) {
            m_inCell = false;
            if (m_rowLimit > 0 && m_cell.row > m_rowLimit) {
                return;
            }
            if (m_cell.type == CellType::Shared && !m_cell.value.empty()
                && sharedIndex(m_cell.value, m_maxCells) < 0) {
                fail(QStringLiteral("shared string %1 lies outside the workbook's strings")
                         .arg(QString::fromUtf8(m_cell.value.data(), qsizetype(m_cell.value.size()))
                                  .left(32)));
                return;
            }
            if (!m_cell.value.empty()) {
                m_onCell(m_cell);
            }
        } else if (is(name, "sheetData")) {
            finish();
        }
    }

    void text(const char *s, int len) override
    {
        if (!m_capture) {
            return;
        }
        // An inline string keeps only its text; a stored value only its <v>.
        if (m_inInline || m_cell.type != CellType::Inline) {
            m_cell.value.append(s, static_cast<std::size_t>(len));
        }
    }

private:
    int m_rowLimit;
    qint64 m_maxCells;
    XlsxUsage *m_usage;
    qint64 m_cellsRead = 0;
    int m_rowsRead = 0;
    int m_cellsInRow = 0;
    std::function<void(const RawCell &)> m_onCell;
    RawCell m_cell;
    int m_row = 0;
    int m_column = -1;
    bool m_inCell = false;
    bool m_inInline = false;
    bool m_capture = false;
    int m_phonetic = 0;
};

QString directoryOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

/// The archive path a relationship target names, seen from `base` (a folder ending in "/", or
/// ""); a target that climbs out of the archive is refused.
QString resolveTarget(const QString &base, const QString &target)
{
    const QString joined = target.startsWith(u'/') ? target.mid(1) : base + target;
    QStringList parts;
    for (const QString &segment : joined.split(u'/')) {
        if (segment.isEmpty() || segment == u".") {
            continue;
        }
        if (segment == u"..") {
            if (parts.isEmpty()) {
                throw XlsxError(QStringLiteral("a relationship points outside the workbook"));
            }
            parts.removeLast();
            continue;
        }
        parts.append(segment);
    }
    return parts.join(u'/');
}

QString relsPathOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1)
           + QStringLiteral(".rels");
}

bool typeIs(const Relationship &r, QStringView kind)
{
    return r.type.endsWith(u'/' + kind.toString());
}

} // namespace

struct XlsxReader::Impl
{
    XlsxLimits limits;
    QByteArray bytes;
    QBuffer buffer;
    QuaZip zip;
    QHash<QString, QStringList> entries; // lower-cased name -> names as stored
    qint64 inflated = 0;
    XlsxUsage *usage;

    QList<SheetEntry> sheets;
    QHash<QString, QString> sheetParts; // relationship id -> archive path
    QString sharedStringsPart;
    bool date1904 = false;
    std::vector<xlsx::DateKind> styleKinds;

    std::optional<QStringList> shared;

    Impl(QByteArray data, XlsxLimits l)
        : limits(l)
        , bytes(std::move(data))
        , buffer(&bytes)
        , zip(&buffer)
        , usage(l.usage)
    {}

    void open()
    {
        if (bytes.size() > limits.maxFileBytes) {
            throw XlsxError(
                QStringLiteral("the file is larger than %1").arg(sizeText(limits.maxFileBytes)));
        }
        if (!zip.open(QuaZip::mdUnzip)) {
            throw XlsxError(QStringLiteral("the file is not an .xlsx workbook"));
        }
        if (zip.getEntriesCount() > limits.maxEntries) {
            throw XlsxError(QStringLiteral("the workbook has more than %1 parts")
                                .arg(limits.maxEntries));
        }
        for (const QString &name : zip.getFileNameList()) {
            entries[name.toLower()].append(name);
        }

        QString workbookPart = QStringLiteral("xl/workbook.xml");
        if (hasPart(QStringLiteral("_rels/.rels"))) {
            RelationshipsHandler root;
            readPart(QStringLiteral("_rels/.rels"), root);
            for (const Relationship &r : std::as_const(root.relationships)) {
                if (typeIs(r, u"officeDocument") && !r.external) {
                    workbookPart = resolveTarget(QString(), r.target);
                    break;
                }
            }
        }
        if (!hasPart(workbookPart)) {
            throw XlsxError(QStringLiteral("the file is not an .xlsx workbook"));
        }
        WorkbookHandler workbook;
        readPart(workbookPart, workbook);
        sheets = workbook.sheets;
        date1904 = workbook.date1904;

        RelationshipsHandler rels;
        QString stylesPart;
        const QString relsPart = relsPathOf(workbookPart);
        if (hasPart(relsPart)) {
            readPart(relsPart, rels);
        }
        const QString base = directoryOf(workbookPart);
        for (auto it = rels.relationships.cbegin(); it != rels.relationships.cend(); ++it) {
            const Relationship &r = it.value();
            const bool used = typeIs(r, u"worksheet") || typeIs(r, u"sharedStrings")
                              || typeIs(r, u"styles");
            if (!used) {
                continue;
            }
            if (r.external) {
                throw XlsxError(QStringLiteral("a relationship points outside the workbook"));
            }
            const QString path = resolveTarget(base, r.target);
            if (typeIs(r, u"worksheet")) {
                sheetParts.insert(it.key(), path);
            } else if (typeIs(r, u"sharedStrings")) {
                sharedStringsPart = path;
            } else {
                stylesPart = path;
            }
        }
        if (!stylesPart.isEmpty() && hasPart(stylesPart)) {
            StylesHandler styles;
            readPart(stylesPart, styles);
            styleKinds.reserve(styles.formatIds.size());
            for (int id : styles.formatIds) {
                const auto code = styles.codes.constFind(id);
                styleKinds.push_back(code != styles.codes.cend() ? xlsx::formatCodeKind(*code)
                                                                 : xlsx::builtinFormatKind(id));
            }
        }
    }

    /// The stored name of a part: the entry of exactly that name, else the one entry whose name
    /// differs from it only in case (part names ignore case). Two candidates are refused rather
    /// than one of them taken by a guess.
    std::optional<QString> entryOf(const QString &path) const
    {
        const auto names = entries.constFind(path.toLower());
        if (names == entries.cend()) {
            return std::nullopt;
        }
        const qsizetype exact = names->count(path);
        if (exact == 1) {
            return path;
        }
        if (exact == 0 && names->size() == 1) {
            return names->first();
        }
        throw XlsxError(QStringLiteral("the workbook holds more than one part named %1").arg(path));
    }

    bool hasPart(const QString &path) const { return entryOf(path).has_value(); }

    /// Streams one archive part through a handler, counting what is inflated. With `restart`,
    /// the plain scanner reads the part first; when it gives up, what it counted is taken back,
    /// `restart` sets the handler (and whatever was built from it) back to its start, and expat
    /// reads the part again.
    void readPart(const QString &path,
                  XmlHandler &handler,
                  const std::function<void()> &restart = {})
    {
        if (restart) {
            const qint64 inflatedBefore = inflated;
            const XlsxUsage usageBefore = usage ? *usage : XlsxUsage();
            if (streamPart(path, handler, true)) {
                return;
            }
            inflated = inflatedBefore;
            if (usage) {
                *usage = usageBefore;
            }
            restart();
        }
        streamPart(path, handler, false);
    }

    /// One pass over a part, by the plain scanner or by expat; false when the scanner gave up.
    /// The part is inflated to its end even after its handler has all it needs: only a part read
    /// whole is checked against its CRC-32, and a part cut short ends before the size its entry
    /// records. What follows the handler's end is inflated without being parsed.
    bool streamPart(const QString &path, XmlHandler &handler, bool plain)
    {
        const std::optional<QString> entry = entryOf(path);
        if (!entry) {
            throw XlsxError(QStringLiteral("the workbook part %1 is missing").arg(path));
        }
        if (!zip.setCurrentFile(*entry, QuaZip::csSensitive)) {
            throw XlsxError(QStringLiteral("the workbook part %1 cannot be read").arg(path));
        }
        QuaZipFileInfo64 info;
        const bool sized = zip.getCurrentFileInfo(&info);
        if (sized && static_cast<qint64>(info.uncompressedSize) > limits.maxInflatedBytes - inflated) {
            throw tooLarge();
        }
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly)) {
            throw XlsxError(QStringLiteral("the workbook part %1 cannot be read").arg(path));
        }
        std::optional<XmlParser> parser;
        std::optional<PlainXmlScanner> scanner;
        if (plain) {
            scanner.emplace(handler, path, usage);
        } else {
            parser.emplace(handler, path, usage);
        }
        std::vector<char> chunk(kChunk);
        bool parsing = true;
        qint64 partBytes = 0;
        for (;;) {
            const qint64 n = file.read(chunk.data(), kChunk);
            if (n < 0) {
                throw damaged(path);
            }
            partBytes += n;
            inflated += n;
            if (usage) {
                usage->inflatedBytes += n;
            }
            if (inflated > limits.maxInflatedBytes) {
                throw tooLarge();
            }
            if (parsing && scanner) {
                const PlainXmlScanner::Status status = scanner->feed(chunk.data(), n, n == 0);
                if (status == PlainXmlScanner::Status::GaveUp) {
                    return false;
                }
                parsing = status == PlainXmlScanner::Status::More;
            } else if (parsing) {
                parsing = parser->feed(chunk.data(), static_cast<int>(n), n == 0, path);
            }
            if (n == 0) {
                break;
            }
        }
        file.close();
        if (file.getZipError() != UNZ_OK
            || (sized && partBytes != static_cast<qint64>(info.uncompressedSize))) {
            throw damaged(path);
        }
        return true;
    }

    static XlsxError damaged(const QString &path)
    {
        return XlsxError(QStringLiteral("the workbook part %1 is damaged").arg(path));
    }

    XlsxError tooLarge() const
    {
        return XlsxError(QStringLiteral("the workbook expands to more than %1")
                             .arg(sizeText(limits.maxInflatedBytes)));
    }

    QString sheetPart(const QString &sheet) const
    {
        for (const SheetEntry &s : sheets) {
            if (s.name == sheet) {
                const QString part = sheetParts.value(s.relationshipId);
                if (part.isEmpty()) {
                    break;
                }
                return part;
            }
        }
        throw XlsxError(QStringLiteral("no sheet named \"%1\"").arg(sheet));
    }

    /// Loads the shared strings up to index `wanted` - 1 (all of them when negative).
    void loadSharedStrings(qint64 wanted)
    {
        if (shared && (wanted < 0 ? sharedComplete : shared->size() >= wanted)) {
            return;
        }
        if (sharedStringsPart.isEmpty() || !hasPart(sharedStringsPart)) {
            shared = QStringList();
            sharedComplete = true;
            return;
        }
        const qint64 upTo = wanted < 0 ? limits.maxCells + 1 : wanted;
        SharedStringsHandler handler(upTo, limits.maxCells);
        readPart(sharedStringsPart, handler, [&] { handler = SharedStringsHandler(upTo, limits.maxCells); });
        shared = std::move(handler.strings);
        sharedComplete = wanted < 0;
    }
    bool sharedComplete = false;

    xlsx::DateKind styleKind(int style) const
    {
        return style >= 0 && static_cast<std::size_t>(style) < styleKinds.size()
                   ? styleKinds[style]
                   : xlsx::DateKind::None;
    }

    QString sharedAt(const std::string &value) const
    {
        const qint64 index = sharedIndex(value, limits.maxCells);
        return shared && index >= 0 && index < shared->size() ? shared->at(index) : QString();
    }

    QString text(const RawCell &cell) const
    {
        switch (cell.type) {
        case CellType::Shared:
            return sharedAt(cell.value);
        case CellType::Inline:
        case CellType::String:
            return xlsx::stringText(cell.value);
        case CellType::Boolean:
            return cell.value == "1" || cell.value == "true" ? QStringLiteral("TRUE")
                                                              : QStringLiteral("FALSE");
        case CellType::Error:
            return QString::fromUtf8(cell.value.data(), qsizetype(cell.value.size()));
        case CellType::Date:
            return xlsx::isoDateText(cell.value);
        case CellType::Number:
            break;
        }
        const xlsx::DateKind kind = styleKind(cell.style);
        return kind == xlsx::DateKind::None ? xlsx::numberText(cell.value)
                                            : xlsx::serialDateText(cell.value, kind, date1904);
    }

    /// Whether a stored cell shows anything, without building its text.
    bool hasValue(const RawCell &cell) const
    {
        return cell.type != CellType::Shared || !sharedAt(cell.value).isEmpty();
    }
};

XlsxReader::XlsxReader(QByteArray bytes, XlsxLimits limits)
    : d(std::make_unique<Impl>(std::move(bytes), limits))
{
    d->open();
}

XlsxReader XlsxReader::fromFile(const QString &path, XlsxLimits limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw XlsxError(QStringLiteral("the file cannot be opened: %1").arg(file.errorString()));
    }
    if (file.size() > limits.maxFileBytes) {
        throw XlsxError(
            QStringLiteral("the file is larger than %1").arg(sizeText(limits.maxFileBytes)));
    }
    return XlsxReader(file.readAll(), limits);
}

XlsxReader::XlsxReader(XlsxReader &&) noexcept = default;
XlsxReader &XlsxReader::operator=(XlsxReader &&) noexcept = default;
XlsxReader::~XlsxReader() = default;

QStringList XlsxReader::sheetNames() const
{
    QStringList names;
    names.reserve(d->sheets.size());
    for (const SheetEntry &s : d->sheets) {
        names.append(s.name);
    }
    return names;
}

QList<QStringList> XlsxReader::rows(const QString &sheet, int rowLimit)
{
    const QString part = d->sheetPart(sheet);
    QList<QStringList> grid;
    qint64 built = 0;
    qint64 reserved = 0;
    int lastRow = 0;
    int lastColumn = -1;
    auto place = [&](int row, int column, QString text, XmlHandler &h) {
        if (text.isEmpty()) {
            return;
        }
        if (grid.size() < row) {
            built += row - grid.size();
            grid.resize(row);
        }
        QStringList &cells = grid[row - 1];
        if (cells.size() <= column) {
            built += column + 1 - cells.size();
            const qint64 width = std::max(column, lastColumn) + 1;
            if (cells.capacity() <= column && reserved + width <= d->limits.maxCells) {
                // Rows are as wide as the widest so far, most of the time: one allocation.
                // What is reserved stays within the cells a sheet may have, so a sparse
                // hostile sheet cannot reserve far more than it fills.
                reserved += width;
                cells.reserve(width);
            }
            cells.resize(column + 1);
        }
        if (built > d->limits.maxCells) {
            h.fail(QStringLiteral("the sheet holds more cells than can be read"));
            return;
        }
        cells[column] = std::move(text);
        lastRow = std::max(lastRow, row);
        lastColumn = std::max(lastColumn, column);
    };

    if (rowLimit > 0) {
        // A few rows: read them first, then only as much of the shared strings as they use. A
        // cell written again replaces the one of its place, so repeats take no memory.
        std::map<std::pair<int, int>, RawCell> cells;
        qint64 wanted = 0;
        SheetHandler handler(rowLimit, d->limits.maxCells, d->usage, [&](const RawCell &cell) {
            if (cell.type == CellType::Shared) {
                // Below the cell limit, checked by the handler: the sum cannot overflow.
                wanted = std::max(wanted, sharedIndex(cell.value, d->limits.maxCells) + 1);
            }
            cells[{cell.row, cell.column}] = cell;
        });
        d->readPart(part, handler, [&] {
            cells.clear();
            wanted = 0;
            handler.restart();
        });
        if (wanted > 0) {
            d->loadSharedStrings(wanted);
        }
        XmlHandler *sink = &handler;
        for (const auto &entry : cells) {
            const RawCell &cell = entry.second;
            place(cell.row, cell.column, d->text(cell), *sink);
        }
    } else {
        d->loadSharedStrings(-1);
        SheetHandler *self = nullptr;
        SheetHandler handler(0, d->limits.maxCells, d->usage, [&](const RawCell &cell) {
            place(cell.row, cell.column, d->text(cell), *self);
        });
        self = &handler;
        d->readPart(part, handler, [&] {
            grid.clear();
            built = 0;
            reserved = 0;
            lastRow = 0;
            lastColumn = -1;
            handler.restart();
        });
    }
    if (built > d->limits.maxCells) {
        throw XlsxError(QStringLiteral("the sheet holds more cells than can be read"));
    }

    grid.resize(lastRow);
    const qint64 width = lastColumn + 1;
    if (width * lastRow > d->limits.maxCells) {
        throw XlsxError(QStringLiteral("the sheet holds more cells than can be read"));
    }
    for (QStringList &row : grid) {
        row.resize(width);
    }
    return grid;
}

std::optional<QStringList> XlsxReader::column(const QString &sheet, const QString &header)
{
    const QString part = d->sheetPart(sheet);
    d->loadSharedStrings(-1);
    std::map<int, RawCell> headerCells; // by column; a cell written again replaces its place
    int wanted = -2; // -2: header row not read yet; -1: no such header
    QStringList values;
    int lastRow = 0;
    SheetHandler *self = nullptr;

    auto findColumn = [&] {
        wanted = -1;
        for (const auto &[column, cell] : headerCells) {
            if (!header.isEmpty() && d->text(cell) == header) {
                wanted = cell.column;
                break;
            }
        }
        if (wanted >= 0) {
            values.append(header);
        }
    };

    SheetHandler handler(0, d->limits.maxCells, d->usage, [&](const RawCell &cell) {
        if (cell.row == 1) {
            headerCells[cell.column] = cell;
            return;
        }
        if (wanted == -2) {
            findColumn();
            if (wanted < 0) {
                self->finish();
                return;
            }
        }
        if (d->hasValue(cell)) {
            lastRow = std::max(lastRow, cell.row);
        }
        if (cell.column != wanted) {
            return;
        }
        if (values.size() < cell.row) {
            if (cell.row > d->limits.maxCells) {
                self->fail(QStringLiteral("the sheet holds more cells than can be read"));
                return;
            }
            values.resize(cell.row);
        }
        values[cell.row - 1] = d->text(cell);
    });
    self = &handler;
    d->readPart(part, handler, [&] {
        headerCells.clear();
        wanted = -2;
        values.clear();
        lastRow = 0;
        handler.restart();
    });
    if (wanted == -2) {
        findColumn();
    }
    if (wanted < 0) {
        return std::nullopt;
    }
    values.resize(std::max<qsizetype>(lastRow, 1));
    return values;
}

} // namespace tessivane::sql
