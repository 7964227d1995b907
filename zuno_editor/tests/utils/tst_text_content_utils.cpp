/*
 * Tests how TextContentUtils builds an element's shown text: prefix, content and suffix; data
 * sources joined in list order; ElementValue links resolved through the document an element points
 * at; per-kind placeholders for empty unlinked elements; and an end to link cycles. FakeDocument
 * supplies the element list that link lookup walks, in list order. The helpers fixed, linkTo and
 * text build sources and text elements in one call each.
 */
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/base/element_document.h>
#include <zuno_editor/element/date/date_element_config.h>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/shape/shape_element_config.h>
#include <zuno_editor/utils/text_content_utils.h>

#include <QTest>

using namespace zuno::editor;

namespace {

// The public list is the document order, so a test changes which element a link finds by editing
// or swapping entries.
class FakeDocument : public ElementDocument
{
public:
    QList<ElementConfigPtr> elements;
    QList<ElementConfigPtr> documentElementList() const override { return elements; }
};

// A Normal source, whose text becomes part of the element's content.
DataSource fixed(const char *text)
{
    return DataSource::initializeDataSource(TextDataSourceType::Normal, QString::fromUtf8(text));
}

// An ElementValue source that links to the element with the given id; an empty id leaves the
// source unlinked.
DataSource linkTo(const char *id, const char *value = "")
{
    DataSource s = DataSource::initializeDataSource(TextDataSourceType::ElementValue, {}, {}, {},
                                                    {}, {}, QString::fromUtf8(value));
    s.elementId = QString::fromLatin1(id);
    return s;
}

// With no document, an element has nowhere to look up links; the detached case in linkResolution
// relies on this.
std::shared_ptr<TextElementConfig> text(const char *content,
                                        QList<DataSource> sources = {},
                                        ElementDocument *document = nullptr,
                                        const char *id = "")
{
    auto t = std::make_shared<TextElementConfig>();
    t->content = QString::fromUtf8(content);
    t->dataSourceList = std::move(sources);
    t->editorConfigController = document;
    t->elementId = QString::fromLatin1(id);
    return t;
}

} // namespace

class TextContentUtilsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // getContent gives the content alone. getElementContent adds the prefix and suffix and, with
    // true, puts U+200B between user-perceived characters as fixAutoLines does.
    void prefixContentSuffix()
    {
        auto t = text("7");
        t->prefixContent = QStringLiteral("No. ");
        t->suffixContent = QStringLiteral("!");
        QCOMPARE(TextContentUtils::getElementContent(*t), QStringLiteral("No. 7!"));
        QCOMPARE(TextContentUtils::getContent(*t), QStringLiteral("7"));
        QCOMPARE(TextContentUtils::getElementContent(*t, true),
                 QString::fromUtf16(u"N\u200Bo\u200B.\u200B \u200B7\u200B!"));
    }

    // When sources are present they replace the element's content ("ignored" never shows). The
    // serial source contributes its serializeValue and the Sql source its text.
    void sourcesJoinedInOrder()
    {
        DataSource serial = DataSource::initializeDataSource(TextDataSourceType::SerialNumber, {});
        serial.serializeValue = QStringLiteral("0012");
        const DataSource sql = DataSource::initializeDataSource(TextDataSourceType::Sql, {},
                                                                QStringLiteral("x"));
        auto t = text("ignored", {fixed("A"), serial, sql});
        t->prefixContent = QStringLiteral("<");
        t->suffixContent = QStringLiteral(">");
        QCOMPARE(TextContentUtils::getElementContent(*t), QStringLiteral("<A0012x>"));

        // Even one empty source replaces the content, so only the prefix "p" is left.
        auto empty = text("own", {fixed("")});
        empty->prefixContent = QStringLiteral("p");
        QCOMPARE(TextContentUtils::getElementContent(*empty), QStringLiteral("p"));
    }

    void unlinkedElementValue_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("elementValue");
        QTest::addColumn<QString>("expected");
        // The rows give the order of preference for an unlinked source: a non-empty elementValue
        // first, then the element's own content, then a per-kind placeholder.
        QTest::newRow("text value") << "text" << "own" << "v" << "v";
        QTest::newRow("text own") << "text" << "own" << "" << "own";
        QTest::newRow("text placeholder") << "text" << "" << "" << "Zavur Ivuraruz";
        QTest::newRow("barcode placeholder") << "barcode" << "" << "" << "1234567890";
        QTest::newRow("barcode own") << "barcode" << "42" << "" << "42";
        QTest::newRow("qrcode placeholder") << "qrcode" << "" << "" << "KVQ";
    }
    void unlinkedElementValue()
    {
        QFETCH(QString, kind);
        QFETCH(QString, content);
        QFETCH(QString, elementValue);
        QFETCH(QString, expected);
        // An empty id means no link, so elementValue decides.
        DataSource source = linkTo("");
        source.elementValue = elementValue;
        ElementConfigPtr element;
        if (kind == u"text") {
            auto t = text("", {source});
            t->content = content;
            // The text prefix is applied to the placeholder as well, hence the '[' added to
            // expected. Barcode and QR code rows set no prefix.
            t->prefixContent = QStringLiteral("[");
            element = t;
            expected.prepend(u'[');
        } else if (kind == u"barcode") {
            auto b = std::make_shared<BarCodeElementConfig>();
            b->content = content;
            b->dataSourceList = {source};
            element = b;
        } else {
            auto q = std::make_shared<QRCodeElementConfig>();
            q->content = content;
            q->dataSourceList = {source};
            element = q;
        }
        QCOMPARE(TextContentUtils::getElementContent(*element), expected);
    }

    // A link shows the data-source text (no prefix or suffix) of the first element in document
    // order that carries the id; an id nobody carries falls back to the element's own content.
    void linkResolution()
    {
        FakeDocument doc;
        // first and second carry the same id; first's prefix "P" must not show through the link.
        auto first = text("", {fixed("first")}, &doc, "7");
        first->prefixContent = QStringLiteral("P");
        auto second = text("", {fixed("second")}, &doc, "7");
        auto barcode = std::make_shared<BarCodeElementConfig>();
        barcode->elementId = QStringLiteral("8");
        barcode->dataSourceList = {fixed("123"), fixed("456")};
        auto image = std::make_shared<ImageElementConfig>();
        image->elementId = QStringLiteral("9");
        // The id 404 belongs to no element, so the link gives way to "own" even though a value is
        // passed.
        auto missing = text("own", {linkTo("404", "v")}, &doc);
        auto toFirst = text("own", {linkTo("7")}, &doc);
        auto toBarcode = text("", {fixed("<"), linkTo("8"), fixed(">")}, &doc);
        auto toImage = text("own", {linkTo("9")}, &doc);
        // The image comes before first but carries a different id, so it does not match the link
        // to "7".
        doc.elements = {image, first, missing, second, barcode, toFirst, toBarcode, toImage};

        QCOMPARE(TextContentUtils::getContent(*missing), QStringLiteral("own"));
        QCOMPARE(TextContentUtils::getContent(*toFirst), QStringLiteral("first"));
        // Swapping moves second ahead of first, so the same link now finds second.
        doc.elements.swapItemsAt(1, 3);
        QCOMPARE(TextContentUtils::getContent(*toFirst), QStringLiteral("second"));
        // The barcode's two sources are joined as "123456" between the linking element's own "<"
        // and ">".
        QCOMPARE(TextContentUtils::getContent(*toBarcode), QStringLiteral("<123456>"));
        // An image has no text: the link gives an empty string, not the linking element's own
        // content.
        QCOMPARE(TextContentUtils::getContent(*toImage), QString());

        auto detached = text("own", {linkTo("7")});
        QCOMPARE(TextContentUtils::getContent(*detached), QStringLiteral("own"));
    }

    // Links that lead back to themselves (only in files written elsewhere) must end.
    void linkCycle()
    {
        // a and b link to each other and self links to itself. Lookup must stop where it would
        // come back to an element that is already being resolved.
        FakeDocument doc;
        auto a = text("a-own", {linkTo("2")}, &doc, "1");
        auto b = text("b-own", {fixed("b:"), linkTo("1")}, &doc, "2");
        auto self = text("self", {linkTo("3")}, &doc, "3");
        doc.elements = {a, b, self};
        // The link that closes the loop gives the own content of the element holding it: a goes
        // through b, whose link back to a yields "b-own".
        QCOMPARE(TextContentUtils::getContent(*a), QStringLiteral("b:b-own"));
        // Starting from b, the loop closes at a's link back to b, which yields "a-own".
        QCOMPARE(TextContentUtils::getContent(*b), QStringLiteral("b:a-own"));
        QCOMPARE(TextContentUtils::getContent(*self), QStringLiteral("self"));
    }

    void kindsWithoutText()
    {
        auto shape = std::make_shared<ShapeElementConfig>();
        // A shape has no text, so the result is empty even when splitting is requested.
        QCOMPARE(TextContentUtils::getElementContent(*shape, true), QString());

        auto barcode = std::make_shared<BarCodeElementConfig>();
        barcode->content = QStringLiteral("12");
        // Splitting is not applied to barcode content: "12" comes back without a U+200B.
        QCOMPARE(TextContentUtils::getElementContent(*barcode, true), QStringLiteral("12"));

        auto date = std::make_shared<DateElementConfig>();
        date->content = QStringLiteral("2024");
        date->suffixContent = QStringLiteral("y");
        // A date element gets its suffix appended, as a text element would.
        QCOMPARE(TextContentUtils::getElementContent(*date), QStringLiteral("2024y"));
    }
};

QTEST_GUILESS_MAIN(TextContentUtilsTest)
#include "tst_text_content_utils.moc"
