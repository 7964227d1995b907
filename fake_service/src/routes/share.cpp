// The shared template library: classes with their pictures, the templates of each class in
// pages with a server-side order, a search over the whole library, and the copy of a library
// template into one of the user's cloud folders.
#include "fake_service/editor_samples.h"
#include "fake_service/fake_service.h"
#include "routes/print_templates.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace tessivane::fake {

namespace {

// One shared-library template. classId matches an id in the class list and goes out as parent_id;
// width and height are millimetres.
struct LibraryTemplate
{
    qint64 id;
    qint64 classId;
    QString name;
    int width;
    int height;
};

/// A library preview: a tinted header band, lines of "text" and a barcode.
QByteArray libraryPreview(int widthMm, int heightMm, int seed)
{
    // Drawn at 8 px per mm, with a tinted band one fifth of the height at the top. The tint is
    // seed % 4 and the seed is the template id, so template 9001 gets the second colour.
    return drawnPng(QStringLiteral("library %1x%2 %3").arg(widthMm).arg(heightMm).arg(seed), [&] {
        const int scale = 8;
        QImage image(widthMm * scale, heightMm * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        const QList<QColor> tints{QColor(0, 53, 145), QColor(200, 80, 40), QColor(20, 120, 90),
                                  QColor(120, 60, 160)};
        painter.setBrush(tints.at(seed % tints.size()));
        painter.drawRect(QRect(0, 0, image.width(), image.height() / 5));
        painter.setBrush(QColor(40, 40, 40));
        const int margin = 3 * scale;
        // One text bar, half the image wide, 3 mm below the band.
        painter.drawRect(QRect(margin, image.height() / 5 + margin, image.width() / 2, 3 * scale));
        int x = margin;
        const int barTop = image.height() - margin - image.height() / 4;
        // Bars run from the left margin until x reaches the right margin, each a quarter of the
        // image high. Widths cycle through 4, 8 and 12 px by (bar*3 + seed) % 3.
        for (int bar = 0; x < image.width() - margin; ++bar) {
            const int width = scale / 2 * (1 + (bar * 3 + seed) % 3);
            painter.drawRect(QRect(x, barTop, width, image.height() / 4));
            x += width + scale / 2 * (1 + bar % 2);
        }
        painter.end();
        return image;
    });
}

} // namespace

namespace routes {

// The library and its previews are built once at registration. The list and search routes only
// read the library, while saveToLocal writes into the EditorSamples store.
void share(FakeService &service)
{
    // "logo" names a picture the application carries; the last is one it does not know.
    const QList<QJsonObject> classes{
        {{"id", 1}, {"name", "Retail"}, {"remark", "Shelf prices, promotions and product labels"}, {"logo", "class_retail"}},
        {{"id", 2}, {"name", "Logistics"}, {"remark", "Shipping, parcels and warehouse bins"}, {"logo", "class_logistics"}},
        {{"id", 3}, {"name", "Food"}, {"remark", "Dates, ingredients and allergen notes for kitchens and shops"}, {"logo", "class_food"}},
        {{"id", 4}, {"name", "Office"}, {"remark", "Files, assets and cables"}, {"logo", "class_office"}},
        {{"id", 5}, {"name", "Jewellery"}, {"remark", "Small tags with a tail"}, {"logo", "class_jewelry"}},
        {{"id", 6}, {"name", "Others"}, {"remark", "Everything else"}, {"logo", "class_unknown_kind"}},
    };
    auto library = std::make_shared<QList<LibraryTemplate>>();
    // Each tuple is class id, name, width mm, height mm. Classes 1–5 have 4, 3, 2, 2 and 1
    // entries, and class 6 has none.
    const QList<std::tuple<qint64, const char *, int, int>> names{
        {1, "Shelf price", 50, 30},  {1, "Promotion", 70, 40},     {1, "Barcode tag", 40, 30},
        {1, "Clothing tag", 40, 60}, {2, "Parcel", 100, 100},      {2, "Bin location", 70, 50},
        {2, "Pallet", 100, 150},     {3, "Use by", 50, 30},        {3, "Ingredients", 60, 40},
        {4, "Asset", 40, 20},        {4, "Cable flag", 60, 20},    {5, "Ring tag", 60, 10},
    };
    // Ids are handed out one after another from 9001.
    qint64 id = 9001;
    // Retail holds 28 templates (three pages), the other classes what the list names.
    for (int round = 0; round < 7; ++round) {
        // Round 0 adds all twelve entries. Rounds 1–6 add only the four Retail entries again, with
        // names suffixed 2–7 (e.g. "Promotion 7"). That gives 4 + 6 × 4 = 28 Retail templates and
        // 36 in all, ids 9001–9036.
        for (const auto &[classId, name, width, height] : names) {
            if (round > 0 && classId != 1) {
                continue;
            }
            const QString title = round == 0 ? QString::fromUtf8(name)
                                             : QStringLiteral("%1 %2").arg(QString::fromUtf8(name)).arg(round + 1);
            library->append({id, classId, title, width, height});
            service.addFile(QStringLiteral("files/library/%1.png").arg(id),
                            libraryPreview(width, height, int(id)), "image/png");
            ++id;
        }
    }
    // Unlike the home list, both width and height go out as strings here. Every call also serves a
    // counting template through printTemplate.
    const auto itemJson = [&service](const LibraryTemplate &t) {
        return QJsonObject{
            {"id", t.id},
            {"name", t.name},
            {"parent_id", t.classId},
            {"width", QString::number(t.width)},
            {"height", QString::number(t.height)},
            {"image_address", service.url(QStringLiteral("files/library/%1.png").arg(t.id)).toString()},
            {"file_web", service.url(printTemplate(service, t.name, t.width, t.height)).toString()},
            {"add_time", "2024-05-01 10:00:00"},
            {"canvas_img", QJsonArray{}},
            {"app_sort", 0}};
    };
    // matches is taken by value, so sorting never reorders the library. An order that starts with
    // "name" or "width" sorts, "desc" anywhere in it reverses, and any other order keeps library
    // order. Width sorts by (width, height), and the stable sort keeps ties in library order.
    const auto page = [itemJson](QList<LibraryTemplate> matches, const QJsonObject &json) {
        const QString order = json.value("order").toString();
        const bool descending = order.contains(QLatin1String("desc"));
        if (order.startsWith(QLatin1String("name"))) {
            std::stable_sort(matches.begin(), matches.end(), [descending](const auto &a, const auto &b) {
                return descending ? a.name > b.name : a.name < b.name;
            });
        } else if (order.startsWith(QLatin1String("width"))) {
            std::stable_sort(matches.begin(), matches.end(), [descending](const auto &a, const auto &b) {
                const auto key = [](const LibraryTemplate &t) { return std::make_pair(t.width, t.height); };
                return descending ? key(a) > key(b) : key(a) < key(b);
            });
        }
        // page and count become at least 1, and missing or non-numeric values end up as 1. Page 3
        // with count 10 covers indices 20–29; for Retail's 28 that is 8 items.
        const int number = std::max(1, json.value("page").toVariant().toInt());
        const int size = std::max(1, json.value("count").toVariant().toInt());
        QJsonArray list;
        for (qsizetype i = qsizetype(number - 1) * size; i < matches.size() && i < qsizetype(number) * size; ++i) {
            list.append(itemJson(matches.at(i)));
        }
        // The total is the number of all matches, not the length of this page, so a page past the
        // end is empty but still reports the full count.
        return FakeReply::envelope(200, "success", list, matches.size());
    };

    service.route(QStringLiteral("api/tem.app_public/getSharedClass"), [classes](const RecordedRequest &) {
        QJsonArray list;
        for (const QJsonObject &item : classes) {
            list.append(item);
        }
        return FakeReply::envelope(200, "success", list);
    });
    // c_id is read through toVariant, so a number or a numeric string works. Class 6 or an unknown
    // id gives an empty page with total 0.
    service.route(QStringLiteral("api/tem.app_public/getSharedList"), [library, page](const RecordedRequest &request) {
        const qint64 classId = request.json.value("c_id").toVariant().toLongLong();
        QList<LibraryTemplate> matches;
        for (const LibraryTemplate &t : *library) {
            if (t.classId == classId) {
                matches.append(t);
            }
        }
        return page(matches, request.json);
    });
    service.route(QStringLiteral("api/tem.app_public/getSearchList"), [library, page](const RecordedRequest &request) {
        const QString text = request.json.value("search").toString();
        QList<LibraryTemplate> matches;
        for (const LibraryTemplate &t : *library) {
            // A template matches on a case-insensitive name substring, or on its size written
            // exactly as e.g. "50x30".
            if (t.name.contains(text, Qt::CaseInsensitive)
                || QStringLiteral("%1x%2").arg(t.width).arg(t.height) == text) {
                matches.append(t);
            }
        }
        return page(matches, request.json);
    });
    // The copy lands among the user's cloud templates.
    service.route(QStringLiteral("api/tem.app_public/saveToLocal"), [library, &service](const RecordedRequest &request) {
        const QJsonObject &json = request.json;
        const qint64 id = json.value("id").toVariant().toLongLong();
        // The id is checked before the name, so an unknown id answers 404 even when the name is
        // missing.
        const auto source = std::find_if(library->cbegin(), library->cend(),
                                         [id](const LibraryTemplate &t) { return t.id == id; });
        const QString name = json.value("name").toString();
        if (source == library->cend()) {
            return FakeReply::envelope(404, "template not found");
        }
        EditorSamples *samples = EditorSamples::of(service);
        const qint64 folder = json.value("parent_id").toVariant().toLongLong();
        // All three failures share one 400 reply: an empty name, no EditorSamples store, or a
        // parent_id that names no existing folder.
        if (name.isEmpty() || samples == nullptr
            || std::none_of(samples->folders.cbegin(), samples->folders.cend(),
                            [folder](const EditorSamples::Folder &f) { return f.id == folder; })) {
            return FakeReply::envelope(400, "folder or name missing");
        }
        // The new id is one more than the largest template id, and never below 1000. With ids 1000
        // and 1004 the copy gets 1005.
        qint64 next = 1000;
        for (const EditorSamples::Template &t : samples->templates) {
            next = std::max(next, t.id + 1);
        }
        // The copy takes only the source's width and height, as text. Its name is the requested
        // one, and its file path is samples/shelf_label.tkvq whatever the source.
        samples->templates.append({next, folder, name, QString::number(source->width),
                                   QString::number(source->height), QString(),
                                   QStringLiteral("samples/shelf_label.tkvq"), {}});
        return FakeReply::envelope(200, "success");
    });
}

} // namespace routes

} // namespace tessivane::fake
