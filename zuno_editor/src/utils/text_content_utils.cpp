/*
 * Builds the text an element shows. Text, barcode and QR code elements join their data sources in
 * order: fixed text, an SQL cell value, a serial value, or the content of another element found by
 * id in the document. With no sources, the content field is used as it is; every other kind gives
 * an empty string. Links are followed recursively, and a chain of the elements on the current path
 * stops cycles. Text elements also get a prefix and suffix, and optionally zero-width spaces for
 * wrapping.
 */
#include "zuno_editor/utils/text_content_utils.h"

#include "zuno_editor/element/barcode/barcode_element_config.h"
#include "zuno_editor/element/base/element_document.h"
#include "zuno_editor/element/qrcode/qrcode_element_config.h"
#include "zuno_editor/element/text/text_element_config.h"
#include "zuno_editor/utils/string_ext.h"

#include <QVarLengthArray>

namespace zuno::editor::TextContentUtils {

namespace {

/// What the content of a kind is made from; nothing for kinds that show no text.
struct ContentParts
{
    // The pointers refer into the element's own fields, so a ContentParts is used only while that
    // element is alive, within one call.
    const QList<DataSource> *sources = nullptr;
    const QString *content = nullptr;
    // Used for an element-value source that has no id, no stored value and no content.
    QString placeholder;
    // May be null, in which case every linked id resolves to nothing.
    ElementDocument *document = nullptr;
};

std::optional<ContentParts> partsOf(const BaseElementConfig &element)
{
    // Each kind supplies its own placeholder; the first cast that succeeds decides the kind.
    if (const auto *text = dynamic_cast<const TextElementConfig *>(&element)) {
        return ContentParts{&text->dataSourceList,
                            &text->content,
                            QStringLiteral("Zavur Ivuraruz"),
                            text->editorConfigController};
    }
    if (const auto *barcode = dynamic_cast<const BarCodeElementConfig *>(&element)) {
        return ContentParts{&barcode->dataSourceList,
                            &barcode->content,
                            QStringLiteral("1234567890"),
                            barcode->editorConfigController};
    }
    if (const auto *code = dynamic_cast<const QRCodeElementConfig *>(&element)) {
        return ContentParts{&code->dataSourceList,
                            &code->content,
                            QStringLiteral("KVQ"),
                            code->editorConfigController};
    }
    return std::nullopt;
}

// `chain` holds the elements whose links are being followed: a link back into the chain (only
// possible in a file written elsewhere) counts as a link to nothing.
QString contentOf(const BaseElementConfig &element, QVarLengthArray<const BaseElementConfig *, 4> &chain)
{
    const std::optional<ContentParts> parts = partsOf(element);
    if (!parts) {
        return {};
    }
    // With no sources, the content field is returned without a placeholder.
    if (parts->sources->isEmpty()) {
        return *parts->content;
    }
    QString out;
    for (const DataSource &source : *parts->sources) {
        switch (source.type) {
        case TextDataSourceType::Normal:
            out += source.textValue;
            break;
        case TextDataSourceType::Sql:
            out += source.cellValue;
            break;
        case TextDataSourceType::SerialNumber:
            out += source.serializeValue;
            break;
        case TextDataSourceType::ElementValue:
            if (!source.elementId.isEmpty()) {
                const BaseElementConfig *linked = nullptr;
                if (parts->document) {
                    // Each linking source scans the document's list again and takes the first
                    // element with a matching id.
                    const auto list = parts->document->documentElementList();
                    for (const ElementConfigPtr &candidate : list) {
                        if (candidate && candidate->elementId == source.elementId) {
                            linked = candidate.get();
                            break;
                        }
                    }
                }
                // An unresolved id, or a link back into the chain, adds this element's own
                // content. For example, if A links to B and B links back to A, B's source adds B's
                // content.
                if (linked && !chain.contains(linked)) {
                    chain.append(linked);
                    out += contentOf(*linked, chain);
                    // Popping after the call makes the chain a path rather than a visited set, so
                    // two sources may both expand the same element.
                    chain.removeLast();
                } else {
                    out += *parts->content;
                }
            } else if (!source.elementValue.isEmpty()) {
                out += source.elementValue;
            } else if (!parts->content->isEmpty()) {
                out += *parts->content;
            } else {
                out += parts->placeholder;
            }
            break;
        }
    }
    return out;
}

} // namespace

QString getContent(const BaseElementConfig &element)
{
    // The chain starts with the element itself, so a link to its own id counts as a cycle.
    QVarLengthArray<const BaseElementConfig *, 4> chain{&element};
    return contentOf(element, chain);
}

QString getElementContent(const BaseElementConfig &element, bool isInsertZeroWidthSpace)
{
    if (const auto *text = dynamic_cast<const TextElementConfig *>(&element)) {
        const QString joined = text->prefixContent + getContent(element) + text->suffixContent;
        // The spaces are inserted after joining, so they also separate the prefix and suffix from
        // the content.
        return isInsertZeroWidthSpace ? StringExt::fixAutoLines(joined) : joined;
    }
    return getContent(element);
}

} // namespace zuno::editor::TextContentUtils
