// The label editor's and the template pages' calls: the user's cloud template folders (also with
// the templates each holds) and templates (create, save over,
// overwrite by name), the upload grant and the object storage it is for, the icon library, the
// background pictures of cloud designs and the files of the font catalogue.
#include "fake_service/editor_samples.h"
#include "fake_service/fake_service.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace tessivane::fake {

namespace {

// The object name under which the EditorSamples instance is registered on the service;
// EditorSamples::of looks it up by this name, so both must use the same constant.
constexpr const char *editorSamplesName = "tessivane_fake_editor_samples";
// The base of the storage routes (upload and multipart calls); the TESSIVANE_STORAGE_URL setting
// points here.
const QString storagePath = QStringLiteral("storage/");
// Stored objects are served below this prefix, so an object with key "samples/a.png" is
// downloadable at "storage/files/samples/a.png" and objectUrl builds its address the same way.
const QString objectsPath = QStringLiteral("storage/files/");

// Query values are fully decoded, so a key sent as "samples%2Fa.png" is stored under
// "samples/a.png".
QString queryItemValue(const RecordedRequest &request, const QString &name)
{
    return request.query.queryItemValue(name, QUrl::FullyDecoded);
}

// Storage calls answer with a bare JSON object holding "error" and the given HTTP status, not the
// envelope the api routes use.
FakeReply storageError(int status, const QString &reason)
{
    return FakeReply::json(QJsonObject{{"error", reason}}, status);
}

// ---- icons: simple pictures drawn with shapes, one per name.

QPainterPath star(const QPointF &centre, double outer, double inner, int points)
{
    // Builds a star with `points` tips by alternating outer and inner radii over points*2 vertices
    // spaced pi/points apart, starting at -pi/2 so the first tip points straight up; for 5 points
    // that is 10 vertices 36 degrees apart.
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        const double angle = M_PI / points * i - M_PI / 2;
        const QPointF p(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0) {
            path.moveTo(p);
        } else {
            path.lineTo(p);
        }
    }
    path.closeSubpath();
    return path;
}

// A right-pointing arrow drawn in the 64x64 icon box and then turned `turn` degrees about its
// centre (32,32); with Qt's downward y axis, 90 points down, 180 left and 270 up.
QPainterPath arrow(double turn)
{
    QPainterPath path;
    path.moveTo(10, 26);
    path.lineTo(34, 26);
    path.lineTo(34, 14);
    path.lineTo(54, 32);
    path.lineTo(34, 50);
    path.lineTo(34, 38);
    path.lineTo(10, 38);
    path.closeSubpath();
    QTransform t;
    t.translate(32, 32);
    t.rotate(turn);
    t.translate(-32, -32);
    return t.map(path);
}

// Maps an icon name to its outline in a 64x64 box; names with no branch of their own get a small
// circle of radius 10.
QPainterPath iconShape(const QString &name)
{
    QPainterPath path;
    if (name == u"Star") {
        return star(QPointF(32, 33), 27, 11, 5);
    }
    if (name == u"Burst") {
        return star(QPointF(32, 32), 28, 20, 12);
    }
    if (name == u"Circle") {
        path.addEllipse(QPointF(32, 32), 26, 26);
    } else if (name == u"Square") {
        path.addRoundedRect(QRectF(8, 8, 48, 48), 6, 6);
    } else if (name == u"Triangle") {
        path.moveTo(32, 6);
        path.lineTo(58, 54);
        path.lineTo(6, 54);
        path.closeSubpath();
    } else if (name == u"Heart") {
        path.moveTo(32, 56);
        path.cubicTo(4, 36, 4, 10, 22, 10);
        path.cubicTo(28, 10, 32, 16, 32, 20);
        path.cubicTo(32, 16, 36, 10, 42, 10);
        path.cubicTo(60, 10, 60, 36, 32, 56);
    } else if (name == u"Right") {
        return arrow(0);
    } else if (name == u"Down") {
        return arrow(90);
    } else if (name == u"Left") {
        return arrow(180);
    } else if (name == u"Up") {
        return arrow(270);
    } else if (name == u"Check") {
        path.moveTo(8, 34);
        path.lineTo(16, 26);
        path.lineTo(26, 36);
        path.lineTo(48, 12);
        path.lineTo(56, 20);
        path.lineTo(26, 52);
        path.closeSubpath();
    } else if (name == u"Cross") {
        // The two bars overlap in the middle; WindingFill keeps the overlap filled, and the 45
        // degree turn about the centre makes the plus into an X.
        path.addRect(QRectF(26, 6, 12, 52));
        path.addRect(QRectF(6, 26, 52, 12));
        path.setFillRule(Qt::WindingFill);
        return QTransform().translate(32, 32).rotate(45).translate(-32, -32).map(path);
    } else if (name == u"Drop") {
        path.moveTo(32, 6);
        path.cubicTo(44, 24, 52, 32, 52, 40);
        path.cubicTo(52, 52, 42, 58, 32, 58);
        path.cubicTo(22, 58, 12, 52, 12, 40);
        path.cubicTo(12, 32, 20, 24, 32, 6);
    } else if (name == u"Bolt") {
        path.moveTo(36, 4);
        path.lineTo(12, 36);
        path.lineTo(30, 36);
        path.lineTo(26, 60);
        path.lineTo(52, 26);
        path.lineTo(34, 26);
        path.closeSubpath();
    } else if (name == u"House") {
        path.moveTo(32, 8);
        path.lineTo(58, 30);
        path.lineTo(50, 30);
        path.lineTo(50, 56);
        path.lineTo(14, 56);
        path.lineTo(14, 30);
        path.lineTo(6, 30);
        path.closeSubpath();
    } else {
        path.addEllipse(QPointF(32, 32), 10, 10);
    }
    return path;
}

// Fills the named shape in `colour` on a transparent 64x64 image; the key passed to drawnPng
// combines the name with the colour as ARGB hex.
QByteArray iconPicture(const QString &name, const QColor &colour)
{
    return drawnPng(QStringLiteral("icon %1 %2").arg(name, colour.name(QColor::HexArgb)), [&] {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(iconShape(name));
        painter.end();
        return image;
    });
}

/// A background picture of a cloud design: a frame, a band or a grid on white.
QByteArray backgroundPicture(int kind)
{
    // Draws on a 600x360 white image: kind 1 a rounded blue frame, kind 2 an orange band of 80 px
    // at the top and 40 px at the bottom, and any other kind a grey grid with lines every 40 px.
    return drawnPng(QStringLiteral("background %1").arg(kind), [&] {
        QImage image(600, 360, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        switch (kind) {
        case 1:
            painter.setPen(QPen(QColor(0, 53, 145), 10));
            painter.drawRoundedRect(QRectF(14, 14, 572, 332), 24, 24);
            break;
        case 2:
            painter.fillRect(QRectF(0, 0, 600, 80), QColor(230, 110, 40));
            painter.fillRect(QRectF(0, 320, 600, 40), QColor(230, 110, 40));
            break;
        default:
            painter.setPen(QPen(QColor(200, 210, 225), 2));
            for (int x = 0; x <= 600; x += 40) {
                painter.drawLine(x, 0, x, 360);
            }
            for (int y = 0; y <= 360; y += 40) {
                painter.drawLine(0, y, 600, y);
            }
            break;
        }
        painter.end();
        return image;
    });
}

/// A plain template of one line of text in `family`, with the background addresses given.
QByteArray sampleTemplate(const QString &text, const QString &family, const QStringList &canvas)
{
    // Fills one XML template: %1 (the text) appears twice, as the label name and as the text
    // object's data, %2 is the comma-joined background addresses and %3 the font family; each
    // value is HTML-escaped before it goes into the markup.
    return QStringLiteral(
               "<KvqLable><FileInfo><Creator Platform=\"macOS\" Version=\"1.0.0\"/>"
               "<Type>personal</Type><Height>30.0</Height><Width>50.0</Width>"
               "<LabelName>%1</LabelName><Rows>1</Rows><Columns>1</Columns>"
               "<RowSpacing>0</RowSpacing><ColumnSpacing>0</ColumnSpacing>"
               "<Orientation>0</Orientation><PrintBackground>no</PrintBackground>"
               "<Background></Background><Canvas>%2</Canvas></FileInfo><ObjectList>"
               "<DrawObject><Type>Text</Type><ID>1001</ID><Rotate>0</Rotate>"
               "<DoubleColor>0</DoubleColor><ColorAlpha>1.00</ColorAlpha><Lock>no</Lock>"
               "<StartX>4.00</StartX><StartY>10.00</StartY><Width>42.00</Width>"
               "<Height>8.00</Height><TimeText>no</TimeText><zOrder></zOrder><Data>%1</Data>"
               "<UnderLine>no</UnderLine><OverStriking>no</OverStriking><Italic>no</Italic>"
               "<DeleteLine>no</DeleteLine><MirrorImage>no</MirrorImage><AntiMirror>no</AntiMirror>"
               "<TextAutoLine>no</TextAutoLine><TextPrefix></TextPrefix><TextSuffix></TextSuffix>"
               "<WordSpacing>0</WordSpacing><LineSpacing>0</LineSpacing><TextAlign>0</TextAlign>"
               "<TextArrange>0</TextArrange><ArrangeRadian>0</ArrangeRadian>"
               "<Font FontSize=\"5.00\" FontFamily=\"%3\"/></DrawObject></ObjectList></KvqLable>")
        .arg(text.toHtmlEscaped(), canvas.join(QLatin1Char(',')).toHtmlEscaped(),
             family.toHtmlEscaped())
        .toUtf8();
}

/// The first readable file of a few installed fonts.
QByteArray installedFont(const QStringList &candidates)
{
    // Tries the candidates in order and returns the first that opens; the result is empty when
    // none can be read, and the caller then serves no file for that font.
    for (const QString &path : candidates) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            return file.readAll();
        }
    }
    return {};
}

// Gives a folder with an empty "data" array; getUserTemList replaces that array with the folder's
// templates.
QJsonObject folderJson(const EditorSamples::Folder &folder)
{
    return {{"id", folder.id}, {"name", folder.name}, {"data", QJsonArray{}}};
}

} // namespace

// Finds the instance only among the service's direct children, by the object name the constructor
// sets; it returns null if routes::editor has not created one.
EditorSamples *EditorSamples::of(const FakeService &service)
{
    return service.findChild<EditorSamples *>(QLatin1String(editorSamplesName), Qt::FindDirectChildrenOnly);
}

// Parenting to the service makes the service own and delete this object; the clock started here
// measures the times storePart uses to count parts in flight.
EditorSamples::EditorSamples(FakeService &service)
    : QObject(&service)
    , m_service(service)
{
    setObjectName(QLatin1String(editorSamplesName));
    m_clock.start();
}

QString EditorSamples::objectUrl(const QString &key) const
{
    return m_service.url(objectsPath + key).toString();
}

// Image and file keys become full storage addresses and empty keys stay empty strings; every
// template reports the same fixed add time.
QJsonObject EditorSamples::templateJson(const Template &item) const
{
    QJsonArray canvas;
    for (const QString &address : item.canvasImages) {
        canvas.append(address);
    }
    return {{"id", item.id},
            {"name", item.name},
            {"parent_id", item.parentId},
            {"width", item.width},
            {"height", item.height},
            {"image_address", item.image.isEmpty() ? QString() : objectUrl(item.image)},
            {"file_web", item.url.isEmpty() ? QString() : objectUrl(item.url)},
            {"add_time", "2024-05-01 10:00:00"},
            {"canvas_img", canvas},
            {"app_sort", 0}};
}

// Only the fields present as strings change: toString(default) returns the old value when a field
// is missing or not a string, so sending just "name" renames and leaves width, height, image and
// url as they were.
FakeReply EditorSamples::editTemplate(const RecordedRequest &request)
{
    const qint64 id = request.json.value("id").toVariant().toLongLong();
    for (Template &item : templates) {
        if (item.id != id) {
            continue;
        }
        const QJsonObject &json = request.json;
        item.name = json.value("name").toString(item.name);
        item.width = json.value("width").toString(item.width);
        item.height = json.value("height").toString(item.height);
        item.image = json.value("image").toString(item.image);
        item.url = json.value("url").toString(item.url);
        // A move is checked against the known folders and answered with 404 when the target folder
        // does not exist.
        if (json.contains("parent_id")) {
            const qint64 folder = json.value("parent_id").toVariant().toLongLong();
            if (std::none_of(folders.cbegin(), folders.cend(),
                             [folder](const Folder &f) { return f.id == folder; })) {
                return FakeReply::envelope(404, "folder not found");
            }
            item.parentId = folder;
        }
        return FakeReply::envelope(200, "success", templateJson(item));
    }
    return FakeReply::envelope(404, "template not found");
}

// The copy takes every field of the source, including its image, file and canvas addresses, and
// changes only id, folder and name; the target folder must exist and the name must not be empty.
FakeReply EditorSamples::copyTemplate(const RecordedRequest &request)
{
    const QJsonObject &json = request.json;
    const qint64 id = json.value("id").toVariant().toLongLong();
    const qint64 folder = json.value("parent_id").toVariant().toLongLong();
    const QString name = json.value("name").toString();
    const auto source = std::find_if(templates.cbegin(), templates.cend(),
                                     [id](const Template &t) { return t.id == id; });
    if (source == templates.cend()) {
        return FakeReply::envelope(404, "template not found");
    }
    if (name.isEmpty()
        || std::none_of(folders.cbegin(), folders.cend(), [folder](const Folder &f) { return f.id == folder; })) {
        return FakeReply::envelope(400, "folder or name missing");
    }
    Template copy = *source;
    // The new id is the larger of 1000 and one more than the highest id held: with ids 301 and 401
    // to 416 the copy gets 1000, and a later copy 1001.
    qint64 next = 1000;
    for (const Template &t : templates) {
        next = std::max(next, t.id + 1);
    }
    copy.id = next;
    copy.parentId = folder;
    copy.name = name;
    templates.append(copy);
    return FakeReply::envelope(200, "success", templateJson(copy));
}

namespace {

/// A label preview: a white label with lines of "text", a barcode and a small 2-D code.
QByteArray labelPreview(int widthMm, int heightMm, int seed)
{
    // Draws at 8 px per millimetre, so a 40x30 label is 320x240 px; the seed shifts the first text
    // line's length, the bar widths and the 2-D code's pattern so different templates look
    // different.
    return drawnPng(QStringLiteral("label %1x%2 %3").arg(widthMm).arg(heightMm).arg(seed), [&] {
        const int scale = 8;
        QImage image(widthMm * scale, heightMm * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 40, 40));
        const int margin = 3 * scale;
        painter.drawRect(QRect(margin, margin, image.width() / 2 + (seed % 4) * scale, 3 * scale));
        painter.drawRect(QRect(margin, margin + 5 * scale, image.width() / 3, 2 * scale));
        int x = margin;
        const int barTop = image.height() - margin - image.height() / 3;
        // Bars are 4, 8 or 12 px wide with gaps of 4 or 8 px, and drawing stops once x passes
        // three fifths of the image width, leaving room for the code on the right.
        for (int bar = 0; x < image.width() * 3 / 5; ++bar) {
            const int width = scale / 2 * (1 + (bar * 5 + seed) % 3);
            painter.drawRect(QRect(x, barTop, width, image.height() / 3));
            x += width + scale / 2 * (1 + bar % 2);
        }
        // The code is 12x12 cells of at least 2 px each, height/40 on larger images (6 px at 240
        // px high); the top-left 3x3 block is always filled, like a finder mark.
        const int cell = std::max(2, image.height() / 40);
        const int left = image.width() - margin - 12 * cell;
        const int top = image.height() - margin - 12 * cell;
        for (int row = 0; row < 12; ++row) {
            for (int column = 0; column < 12; ++column) {
                if (((row * 7 + column * 3 + seed) % 5) < 2 || (row < 3 && column < 3)) {
                    painter.drawRect(QRect(left + column * cell, top + row * cell, cell, cell));
                }
            }
        }
        painter.end();
        return image;
    });
}

} // namespace

// Adds two folders and 16 templates with ids 401 to 416; all of them point at the same sample
// file, each with its own drawn preview.
void EditorSamples::addShowcase()
{
    folders.append({3, QStringLiteral("Warehouse")});
    folders.append({4, QStringLiteral("Price tags for the spring sale")});
    struct Item
    {
        qint64 folder;
        const char *name;
        int width;
        int height;
    };
    const QList<Item> items{{1, "Asset tag", 40, 30},        {1, "Cable marker", 60, 20},
                            {1, "Food date label", 50, 40},  {1, "Price 40x30", 40, 30},
                            {1, "Jar lid", 40, 40},          {1, "Return address", 90, 40},
                            {1, "Bin location", 70, 50},     {1, "Coffee bag", 60, 80},
                            {1, "Batch number", 50, 25},     {1, "Candle jar", 50, 50},
                            {1, "Spice rack", 30, 20},       {1, "Gift tag", 45, 70},
                            {1, "Fragile", 100, 60},         {2, "Shipping label", 100, 70},
                            {2, "Parcel note", 100, 150},    {4, "Spring sale 20%", 50, 30}};
    // The small set's templates get previews too.
    for (Template &t : templates) {
        // Only templates already in the list when this runs get a preview; the sample template 301
        // gets "samples/preview_301.png", drawn at 50x30 from its width and height strings.
        if (t.image.isEmpty()) {
            t.image = QStringLiteral("samples/preview_%1.png").arg(t.id);
            store(t.image, labelPreview(t.width.toInt(), t.height.toInt(), int(t.id)));
        }
    }
    // This key must already be stored, as routes::editor does, so that the showcase templates'
    // file addresses can be downloaded.
    const QString fileKey = QStringLiteral("samples/shelf_label.tkvq");
    qint64 id = 401;
    for (const Item &item : items) {
        const QString imageKey = QStringLiteral("samples/preview_%1.png").arg(id);
        store(imageKey, labelPreview(item.width, item.height, int(id)));
        templates.append({id, item.folder, QString::fromUtf8(item.name), QString::number(item.width),
                          QString::number(item.height), imageKey, fileKey, {}});
        ++id;
    }
}

// Each call issues a fresh UUID token and remembers it in `tokens`; the reply gives the object
// base address together with the token the storage calls must present.
QJsonObject EditorSamples::grant()
{
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    tokens.insert(token);
    return {{"url", m_service.url(objectsPath).toString()}, {"data", token}};
}

// The Authorization header must read "UpToken " followed by a token issued by grant; anything
// else, or a missing header, is answered 401.
std::optional<FakeReply> EditorSamples::refuseToken(const RecordedRequest &request) const
{
    const QByteArray header = request.header("Authorization");
    const QByteArray prefix = "UpToken ";
    if (!header.startsWith(prefix) || !tokens.contains(QString::fromUtf8(header.mid(prefix.size())))) {
        return storageError(401, QStringLiteral("upload token not valid"));
    }
    return std::nullopt;
}

// Keeps the bytes in `objects` and serves them at storage/files/<key>; storing again under the
// same key replaces the entry in `objects`.
void EditorSamples::store(const QString &key, const QByteArray &bytes)
{
    objects.insert(key, bytes);
    m_service.addFile(objectsPath + key, bytes, "application/octet-stream");
}

// A single upload is limited to partSize bytes, the same limit as one part of a multipart upload,
// so larger files must use the multipart calls.
FakeReply EditorSamples::storeWhole(const RecordedRequest &request)
{
    if (auto refused = refuseToken(request)) {
        return *refused;
    }
    const QString key = queryItemValue(request, QStringLiteral("key"));
    if (key.isEmpty()) {
        return storageError(400, QStringLiteral("no key"));
    }
    if (request.body.size() > partSize) {
        return storageError(400, QStringLiteral("a single upload takes at most %1 bytes").arg(partSize));
    }
    store(key, request.body);
    return FakeReply::json(QJsonObject{{"key", key}});
}

// Starts a multipart upload for `key` and gives it an id such as "upload-1"; parts are kept under
// that id until the upload is completed.
FakeReply EditorSamples::startUpload(const RecordedRequest &request)
{
    if (auto refused = refuseToken(request)) {
        return *refused;
    }
    const QString key = queryItemValue(request, QStringLiteral("key"));
    if (key.isEmpty()) {
        return storageError(400, QStringLiteral("no key"));
    }
    const QString id = QStringLiteral("upload-%1").arg(m_nextUpload++);
    m_uploads.insert(id, Multipart{key, {}});
    return FakeReply::json(QJsonObject{{"uploadId", id}});
}

// Each part needs a known upload id, a part number of 1 or more and 1 to partSize bytes; sending
// the same number again replaces that part.
FakeReply EditorSamples::storePart(const RecordedRequest &request)
{
    if (auto refused = refuseToken(request)) {
        return *refused;
    }
    const auto upload = m_uploads.find(queryItemValue(request, QStringLiteral("uploadId")));
    bool numbered = false;
    const int number = queryItemValue(request, QStringLiteral("partNumber")).toInt(&numbered);
    if (upload == m_uploads.end() || !numbered || number < 1) {
        return storageError(400, QStringLiteral("no such upload or part"));
    }
    if (request.body.isEmpty() || request.body.size() > partSize) {
        return storageError(400, QStringLiteral("a part holds 1 to %1 bytes").arg(partSize));
    }
    // The parts still being answered, then this one.
    const qint64 now = m_clock.elapsed();
    m_partsDue.removeIf([now](qint64 due) { return due <= now; });
    // When maxPartsInFlight parts are still due, the part is refused with 429 and not stored, and
    // `mostPartsInFlight` records the highest count reached.
    if (m_partsDue.size() >= maxPartsInFlight) {
        return storageError(429, QStringLiteral("more than %1 parts at once").arg(maxPartsInFlight));
    }
    m_partsDue.append(now + partDelay.count());
    mostPartsInFlight = std::max(mostPartsInFlight, int(m_partsDue.size()));
    FakeReply reply;
    // failPart makes one part number fail once: it is reset here, so a resend of the same number
    // is stored; the failed part is not kept and gets no etag.
    if (failPart && *failPart == number) {
        failPart.reset();
        reply = storageError(500, QStringLiteral("part %1 was lost").arg(number));
    } else {
        upload->parts.insert(number, request.body);
        // The etag is the hex MD5 of the part's bytes, which completeUpload checks against the
        // list the client sends.
        reply = FakeReply::json(QJsonObject{
            {"etag",
             QString::fromLatin1(QCryptographicHash::hash(request.body, QCryptographicHash::Md5).toHex())}});
    }
    // Every answer to a part, including a lost one, carries partDelay, matching the due time
    // counted above.
    reply.delay = partDelay;
    return reply;
}

// The listed parts must be numbered 1, 2, 3 and so on in order, each stored with a matching etag,
// and every part but the last exactly partSize bytes; the parts are joined in that order.
FakeReply EditorSamples::completeUpload(const RecordedRequest &request)
{
    if (auto refused = refuseToken(request)) {
        return *refused;
    }
    const QString id = queryItemValue(request, QStringLiteral("uploadId"));
    const auto upload = m_uploads.find(id);
    if (upload == m_uploads.end()) {
        return storageError(400, QStringLiteral("no such upload"));
    }
    const QJsonArray listed = request.json.value("parts").toArray();
    QByteArray whole;
    for (int i = 0; i < listed.size(); ++i) {
        const QJsonObject part = listed.at(i).toObject();
        const int number = part.value("partNumber").toInt();
        const QByteArray bytes = upload->parts.value(number);
        const QString etag = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        if (number != i + 1 || bytes.isEmpty() || part.value("etag").toString() != etag) {
            return storageError(400, QStringLiteral("part %1 is missing or altered").arg(i + 1));
        }
        if (i + 1 < listed.size() && bytes.size() != partSize) {
            return storageError(400, QStringLiteral("part %1 is not %2 bytes").arg(i + 1).arg(partSize));
        }
        whole += bytes;
    }
    // The list must not be empty and must name every stored part: with parts 1 to 3 stored and
    // only 1 and 2 listed, the loop passes but 2 differs from 3 and the call is refused.
    if (listed.isEmpty() || listed.size() != upload->parts.size()) {
        return storageError(400, QStringLiteral("the parts listed are not the parts stored"));
    }
    const QString key = upload->key;
    // The upload is removed only on success, so a refused completion can be sent again with a
    // corrected list.
    m_uploads.erase(upload);
    store(key, whole);
    return FakeReply::json(QJsonObject{{"key", key}});
}

namespace routes {

// The EditorSamples object is owned by the service as its QObject child, and every route lambda
// shares it through the raw pointer.
void editor(FakeService &service)
{
    auto *samples = new EditorSamples(service);
    // The storage address is computed each time the setting is read rather than once here.
    service.addSetting(QStringLiteral("TESSIVANE_STORAGE_URL"),
                       [&service] { return service.url(storagePath).toString(); });

    // ---- folders and templates
    samples->folders = {{1, QStringLiteral("My labels")}, {2, QStringLiteral("Shipping")}};
    // Background pictures 1 to 3 are served as files; the sample template's canvas lists the
    // addresses of the first two.
    QStringList backgrounds;
    for (int kind = 1; kind <= 3; ++kind) {
        const QString path = QStringLiteral("files/backgrounds/%1.png").arg(kind);
        service.addFile(path, backgroundPicture(kind), "image/png");
        backgrounds << service.url(path).toString();
    }
    const QString sampleKey = QStringLiteral("samples/shelf_label.tkvq");
    // The sample template goes straight into `objects` instead of through store so that it is
    // served as XML rather than as octet-stream.
    samples->objects.insert(sampleKey,
                            sampleTemplate(QStringLiteral("Fresh basil 1.99"),
                                           QStringLiteral("Source Han Sans"), backgrounds.mid(0, 2)));
    service.addFile(objectsPath + sampleKey, samples->objects.value(sampleKey), "application/xml");
    // Template 301 in folder 1 has no preview image until addShowcase draws one.
    samples->templates = {{301, 1, QStringLiteral("Shelf label"), QStringLiteral("50"),
                           QStringLiteral("30"), QString(), sampleKey, backgrounds.mid(0, 2)}};

    service.route(QStringLiteral("api/tem.app_public/getUserClassList"), [samples](const RecordedRequest &) {
        QJsonArray list;
        for (const EditorSamples::Folder &folder : samples->folders) {
            list.append(folderJson(folder));
        }
        return FakeReply::envelope(200, "success", list);
    });
    // The same folders with the templates each holds (the copy dialog's list).
    service.route(QStringLiteral("api/tem.app_public/getUserTemList"), [samples](const RecordedRequest &) {
        QJsonArray list;
        for (const EditorSamples::Folder &folder : samples->folders) {
            QJsonObject item = folderJson(folder);
            QJsonArray held;
            for (const EditorSamples::Template &t : samples->templates) {
                if (t.parentId == folder.id) {
                    held.append(samples->templateJson(t));
                }
            }
            item.insert("data", held);
            list.append(item);
        }
        return FakeReply::envelope(200, "success", list);
    });
    // Shared by create (cover false) and overwrite (cover true): a name already used in the same
    // folder is refused with 405 when creating and replaced in place, keeping its id, when
    // overwriting.
    const auto saveByName = [samples](const RecordedRequest &request, bool cover) {
        const QJsonObject &json = request.json;
        const qint64 folder = json.value("parent_id").toVariant().toLongLong();
        const QString name = json.value("name").toString();
        if (name.isEmpty()
            || std::none_of(samples->folders.cbegin(), samples->folders.cend(),
                            [folder](const EditorSamples::Folder &f) { return f.id == folder; })) {
            return FakeReply::envelope(400, "folder or name missing");
        }
        auto same = std::find_if(samples->templates.begin(), samples->templates.end(),
                                 [&](const EditorSamples::Template &t) {
                                     return t.parentId == folder && t.name == name;
                                 });
        if (same != samples->templates.end() && !cover) {
            return FakeReply::envelope(405, "a template of that name exists");
        }
        EditorSamples::Template item;
        // A new template gets 1000 plus the number of templates held, so with 3 templates it gets
        // 1003.
        item.id = same != samples->templates.end() ? same->id : 1000 + samples->templates.size();
        item.parentId = folder;
        item.name = name;
        // Fields missing from the request, or not strings, become empty strings, so an overwrite
        // does not keep the old template's width, image or file.
        item.width = json.value("width").toString();
        item.height = json.value("height").toString();
        item.image = json.value("image").toString();
        item.url = json.value("url").toString();
        if (same != samples->templates.end()) {
            *same = item;
        } else {
            samples->templates.append(item);
        }
        return FakeReply::envelope(200, "success", samples->templateJson(item));
    };
    service.route(QStringLiteral("api/tem.app_public/addUserTemplateNwe"),
                  [saveByName](const RecordedRequest &request) { return saveByName(request, false); });
    service.route(QStringLiteral("api/tem.app_public/coverUserTemplate"),
                  [saveByName](const RecordedRequest &request) { return saveByName(request, true); });

    // ---- pages, search and the operations on folders and templates
    // A page of `size` of a folder in the order asked for ("name asc", "width desc,height
    // desc", ...; empty: the order of the store), with the folder's count.
    service.route(QStringLiteral("api/tem.app_public/getUserTemplateList"), [samples](const RecordedRequest &request) {
        const QJsonObject &json = request.json;
        const qint64 folder = json.value("id").toVariant().toLongLong();
        const QString order = json.value("order").toString();
        // Page and size are clamped to at least 1, so a missing page reads as the first page.
        const int page = std::max(1, json.value("page").toVariant().toInt());
        const int size = std::max(1, json.value("size").toVariant().toInt());
        QList<EditorSamples::Template> held;
        for (const EditorSamples::Template &t : samples->templates) {
            if (t.parentId == folder) {
                held.append(t);
            }
        }
        // "desc" anywhere in the order makes the sort descending; only orders starting with "name"
        // or "width" sort, and any other order keeps the store's order.
        const bool descending = order.contains(QLatin1String("desc"));
        if (order.startsWith(QLatin1String("name"))) {
            std::stable_sort(held.begin(), held.end(), [descending](const auto &a, const auto &b) {
                return descending ? a.name > b.name : a.name < b.name;
            });
        } else if (order.startsWith(QLatin1String("width"))) {
            std::stable_sort(held.begin(), held.end(), [descending](const auto &a, const auto &b) {
                const auto key = [](const EditorSamples::Template &t) {
                    // Width order compares numeric width, then height: 40x30 comes before 40x40
                    // and before 50x25.
                    return std::make_pair(t.width.toDouble(), t.height.toDouble());
                };
                return descending ? key(a) > key(b) : key(a) < key(b);
            });
        }
        QJsonArray list;
        // Page 2 of size 10 covers indexes 10 to 19; a page past the end gives an empty list with
        // the folder's full count.
        for (qsizetype i = qsizetype(page - 1) * size; i < held.size() && i < qsizetype(page) * size; ++i) {
            list.append(samples->templateJson(held.at(i)));
        }
        // Counts the page calls on the shared samples object.
        samples->pageRequests += 1;
        return FakeReply::envelope(200, "success", QJsonObject{{"count", held.size()}, {"list", list}});
    });
    // Every template whose name holds the text (any case), or whose size reads "<w>x<h>".
    service.route(QStringLiteral("api/tem.app_public/searchPrivateList"), [samples](const RecordedRequest &request) {
        const QString text = request.json.value("search").toString();
        QJsonArray list;
        for (const EditorSamples::Template &t : samples->templates) {
            // The size string is compared exactly, so "50x30" matches a template of width "50" and
            // height "30" but "50 x 30" does not; an empty search text matches every name.
            const QString size = t.width + QLatin1Char('x') + t.height;
            if (t.name.contains(text, Qt::CaseInsensitive) || size == text) {
                list.append(samples->templateJson(t));
            }
        }
        return FakeReply::envelope(200, "success", list);
    });
    service.route(QStringLiteral("api/tem.app_public/delUserTemplate"), [samples](const RecordedRequest &request) {
        const qint64 id = request.json.value("id").toVariant().toLongLong();
        const qsizetype removed = samples->templates.removeIf(
            [id](const EditorSamples::Template &t) { return t.id == id; });
        return removed > 0 ? FakeReply::envelope(200, "success")
                           : FakeReply::envelope(404, "template not found");
    });
    service.route(QStringLiteral("api/tem.app_public/addUserClass"), [samples](const RecordedRequest &request) {
        const QString name = request.json.value("name").toString();
        if (name.isEmpty()) {
            return FakeReply::envelope(400, "name missing");
        }
        // A new folder's id is one more than the highest held, or 1 when there are no folders.
        qint64 next = 1;
        for (const EditorSamples::Folder &folder : samples->folders) {
            next = std::max(next, folder.id + 1);
        }
        samples->folders.append({next, name});
        return FakeReply::envelope(200, "success");
    });
    service.route(QStringLiteral("api/tem.app_public/editUserClass"), [samples](const RecordedRequest &request) {
        const qint64 id = request.json.value("id").toVariant().toLongLong();
        // The name is taken as sent, without a check for an empty value.
        for (EditorSamples::Folder &folder : samples->folders) {
            if (folder.id == id) {
                folder.name = request.json.value("name").toString();
                return FakeReply::envelope(200, "success");
            }
        }
        return FakeReply::envelope(404, "folder not found");
    });
    // A folder goes with the templates in it.
    service.route(QStringLiteral("api/tem.app_public/delUserClass"), [samples](const RecordedRequest &request) {
        const qint64 id = request.json.value("id").toVariant().toLongLong();
        const qsizetype removed = samples->folders.removeIf(
            [id](const EditorSamples::Folder &folder) { return folder.id == id; });
        // The templates are removed only when the folder existed.
        if (removed == 0) {
            return FakeReply::envelope(404, "folder not found");
        }
        samples->templates.removeIf([id](const EditorSamples::Template &t) { return t.parentId == id; });
        return FakeReply::envelope(200, "success");
    });

    // ---- the upload grant and the object storage
    service.route(QStringLiteral("api/tem.app_shared/getToken"), [samples](const RecordedRequest &) {
        return FakeReply::envelope(200, "success", samples->grant());
    });
    // Whole uploads, multipart start, parts and completion all check the upload token in the
    // EditorSamples methods they call.
    service.route(storagePath + QStringLiteral("upload"),
                  [samples](const RecordedRequest &r) { return samples->storeWhole(r); });
    service.route(storagePath + QStringLiteral("multipart/init"),
                  [samples](const RecordedRequest &r) { return samples->startUpload(r); });
    service.route(storagePath + QStringLiteral("multipart/part"),
                  [samples](const RecordedRequest &r) { return samples->storePart(r); });
    service.route(storagePath + QStringLiteral("multipart/complete"),
                  [samples](const RecordedRequest &r) { return samples->completeUpload(r); });

    // ---- the icon library: two categories of two sub-categories each
    struct Sub
    {
        int id;
        const char *name;
        QStringList icons;
        QColor colour;
    };
    struct Category
    {
        int id;
        const char *name;
        QList<Sub> subs;
    };
    const QList<Category> library{
        {1, "Shapes",
         {{11, "Basic", {"Star", "Circle", "Square", "Triangle", "Heart", "Burst", "Drop", "House"}, QColor(0, 53, 145)},
          {12, "Arrows", {"Right", "Left", "Up", "Down"}, QColor(20, 120, 90)}}},
        {2, "Signs",
         {{21, "Marks", {"Check", "Cross", "Bolt", "Star"}, QColor(200, 60, 40)},
          {22, "Care", {"Drop", "House", "Heart"}, QColor(120, 60, 160)}}},
    };
    QJsonArray classes;
    QHash<QString, QJsonArray> iconsBySub;
    for (const Category &category : library) {
        QJsonArray sons;
        for (const Sub &sub : category.subs) {
            QJsonArray icons;
            int n = 0;
            for (const QString &icon : sub.icons) {
                // Icon files are kept per sub-category, so "Star" in Basic and in Marks are two
                // files drawn in different colours.
                const QString path = QStringLiteral("files/icons/%1/%2.png").arg(sub.id).arg(icon);
                service.addFile(path, iconPicture(icon, sub.colour), "image/png");
                // Icon ids are the sub-category id times 100 plus the icon's position: "Left" in
                // Arrows (12) is 1201.
                icons.append(QJsonObject{{"id", sub.id * 100 + n++},
                                         {"name", icon},
                                         {"url", service.url(path).toString()}});
            }
            // Keyed by the sub-category id as text, to match the id read from the request whether
            // it was sent as a number or a string.
            iconsBySub.insert(QString::number(sub.id), icons);
            sons.append(QJsonObject{{"id", sub.id}, {"name", sub.name}, {"parent_id", category.id}});
        }
        classes.append(QJsonObject{{"id", category.id}, {"name", category.name}, {"parent_id", 0}, {"son", sons}});
    }
    service.route(QStringLiteral("api/tem.app_shared/getLogClass"), [classes](const RecordedRequest &) {
        return FakeReply::envelope(200, "success", classes);
    });
    service.route(QStringLiteral("api/tem.app_shared/getLogList"), [iconsBySub](const RecordedRequest &request) {
        // An unknown sub-category id gives an empty list, since QHash::value returns a
        // default-constructed array.
        const QString id = request.json.value("id").toVariant().toString();
        return FakeReply::envelope(200, "success", iconsBySub.value(id));
    });

    // ---- the font catalogue's files (see the catalogue in portal.cpp)
    const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    // Each catalogue path is served from the first readable installed DejaVu file among its
    // candidates.
    const QList<std::pair<QString, QStringList>> fonts{
        {QStringLiteral("files/fonts/shs.ttf"), {dejavu + "DejaVuSans.ttf"}},
        {QStringLiteral("files/fonts/shserif.ttf"), {dejavu + "DejaVuSerif.ttf"}},
        {QStringLiteral("files/fonts/roboto.ttf"), {dejavu + "DejaVuSansCondensed.ttf"}},
    };
    for (const auto &[path, candidates] : fonts) {
        const QByteArray bytes = installedFont(candidates);
        // A font whose files are not installed is left unserved rather than registered empty.
        if (!bytes.isEmpty()) {
            service.addFile(path, bytes, "font/ttf");
        }
    }
}

} // namespace routes

} // namespace tessivane::fake
