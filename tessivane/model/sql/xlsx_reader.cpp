#include "xlsx_reader.h"

#include "xlsx_cell_text_p.h"

#include <QBuffer>
#include <QFile>
#include <QHash>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <algorithm>
#include <cstring>
#include <map>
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

const char *attribute(const char **atts, std::string_view name)
{
    for (; atts && atts[0]; atts += 2) {
        if (localName(atts[0]) == name) {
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

int attributeInt(const char **atts, std::string_view name, int fallback)
{
    const char *value = attribute(atts, name);
    if (!value) {
        return fallback;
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
        if (name == "Relationship") {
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
        if (name == "sheet") {
            sheets.append({attributeText(atts, "name"), attributeText(atts, "id")});
        } else if (name == "workbookPr") {
            const char *v = attribute(atts, "date1904");
            date1904 = v && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0);
        }
    }
    void end(std::string_view name) override
    {
        if (name == "sheets") {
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
        if (name == "numFmt") {
            codes.insert(attributeInt(atts, "numFmtId", -1), attributeText(atts, "formatCode"));
        } else if (name == "cellXfs") {
            m_inCellXfs = true;
        } else if (name == "xf" && m_inCellXfs) {
            formatIds.push_back(attributeInt(atts, "numFmtId", 0));
        }
    }
    void end(std::string_view name) override
    {
        if (name == "cellXfs") {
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
        if (name == "si") {
            m_buffer.clear();
            m_inItem = true;
        } else if (name == "rPh") {
            ++m_phonetic;
        } else if (name == "t" && m_inItem && m_phonetic == 0) {
            m_capture = true;
        }
    }
    void end(std::string_view name) override
    {
        if (name == "t") {
            m_capture = false;
        } else if (name == "rPh") {
            --m_phonetic;
        } else if (name == "si") {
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

    void start(std::string_view name, const char **atts) override
    {
        if (name == "row") {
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
        } else if (name == "c") {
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
        } else if (name == "v") {
            m_capture = true;
        } else if (name == "is") {
            m_inInline = true;
        } else if (name == "rPh") {
            ++m_phonetic;
        } else if (name == "t" && m_inInline && m_phonetic == 0) {
            m_capture = true;
        }
    }

    void end(std::string_view name) override
    {
        if (name == "v" || name == "t") {
            m_capture = false;
        } else if (name == "rPh") {
            --m_phonetic;
        } else if (name == "c") {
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
        } else if (name == "sheetData") {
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

    /// Streams one archive part through a handler, counting what is inflated.
    void readPart(const QString &path, XmlHandler &handler)
    {
        const std::optional<QString> entry = entryOf(path);
        if (!entry) {
            throw XlsxError(QStringLiteral("the workbook part %1 is missing").arg(path));
        }
        if (!zip.setCurrentFile(*entry, QuaZip::csSensitive)) {
            throw XlsxError(QStringLiteral("the workbook part %1 cannot be read").arg(path));
        }
        QuaZipFileInfo64 info;
        if (zip.getCurrentFileInfo(&info)
            && static_cast<qint64>(info.uncompressedSize) > limits.maxInflatedBytes - inflated) {
            throw tooLarge();
        }
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly)) {
            throw XlsxError(QStringLiteral("the workbook part %1 cannot be read").arg(path));
        }
        XmlParser parser(handler, path, usage);
        std::vector<char> chunk(kChunk);
        bool more = true;
        while (more) {
            const qint64 n = file.read(chunk.data(), kChunk);
            if (n < 0) {
                throw XlsxError(QStringLiteral("the workbook part %1 is damaged").arg(path));
            }
            inflated += n;
            if (usage) {
                usage->inflatedBytes += n;
            }
            if (inflated > limits.maxInflatedBytes) {
                throw tooLarge();
            }
            more = parser.feed(chunk.data(), static_cast<int>(n), n == 0, path);
            if (n == 0) {
                break;
            }
        }
        if (more) {
            file.close();
            if (file.getZipError() != UNZ_OK) {
                throw XlsxError(QStringLiteral("the workbook part %1 is damaged").arg(path));
            }
        }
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
        SharedStringsHandler handler(wanted < 0 ? limits.maxCells + 1 : wanted, limits.maxCells);
        readPart(sharedStringsPart, handler);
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
        d->readPart(part, handler);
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
        d->readPart(part, handler);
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
    d->readPart(part, handler);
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
