// The home page's recently used templates and what its card menu does to them: rename, take
// off the list, copy into a cloud folder. The list is one for every user and changes as they
// act on it, so a trial run shows the effect of each action.
#include "fake_service/editor_samples.h"
#include "fake_service/fake_service.h"
#include "routes/print_templates.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

#include <memory>

namespace tessivane::fake {

namespace {

/// A label preview: a white label with a barcode, a 2-D code and lines of "text" (shapes only).
QByteArray previewPicture(int widthMm, int heightMm, int seed)
{
    // The lambda paints at 8 pixels per millimetre, so a 50 × 30 mm label becomes a 400 × 240
    // image. The key string carries all three inputs the drawing depends on.
    return drawnPng(QStringLiteral("preview %1x%2 %3").arg(widthMm).arg(heightMm).arg(seed), [&] {
        const int scale = 8;
        QImage image(widthMm * scale, heightMm * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 40, 40));
        const int margin = 3 * scale;
        // Lines of text.
        for (int line = 0; line < 2; ++line) {
            painter.drawRect(QRect(margin, margin + line * 5 * scale, (18 - line * 6 + seed) * scale, 3 * scale));
        }
        // A barcode along the bottom.
        int x = margin;
        const int barTop = image.height() - margin - 10 * scale;
        // The loop tests x before each bar, so no bar starts at or past three fifths of the width.
        // That leaves the right side for the 2-D code; on a 400 px image, no bar starts at 240 or
        // beyond.
        for (int bar = 0; x < image.width() * 3 / 5; ++bar) {
            // Bar widths cycle through 4, 8 and 12 px, chosen by (bar*5 + seed) % 3. The gaps
            // after them alternate 4 and 8 px.
            const int width = scale / 2 * (1 + (bar * 5 + seed) % 3);
            painter.drawRect(QRect(x, barTop, width, 10 * scale));
            x += width + scale / 2 * (1 + bar % 2);
        }
        // A 2-D code on the right.
        const int cell = scale;
        const int codeSize = 12;
        // The 12-cell code sits in the bottom-right corner inside the margin. For a 240 px-high
        // image its top is 240 − 24 − 96 = 120, while the bars start at 240 − 24 − 80 = 136,
        // beside it rather than under it.
        const int left = image.width() - margin - codeSize * cell;
        const int top = image.height() - margin - codeSize * cell;
        for (int row = 0; row < codeSize; ++row) {
            for (int column = 0; column < codeSize; ++column) {
                // The three 3 × 3 corner blocks (top-left, top-right, bottom-left) are always
                // filled. Any other cell is filled when (row*7 + column*3 + seed) % 5 is 0 or 1.
                const bool finder = (row < 3 && column < 3) || (row < 3 && column >= codeSize - 3)
                                    || (row >= codeSize - 3 && column < 3);
                if (finder || ((row * 7 + column * 3 + seed) % 5) < 2) {
                    painter.drawRect(QRect(left + column * cell, top + row * cell, cell, cell));
                }
            }
        }
        // Painting ends before the image is returned, so the returned image has no active painter
        // on it.
        painter.end();
        return image;
    });
}

// One entry of the shared recent list. Requests find it by id, and width and height are
// millimetres used for both the preview and the printed template.
struct Sample
{
    int id;
    QString name;
    int width;
    int height;
};

// Width goes out as a JSON number but height as a string, and parent_id is always 1. Each call
// also serves the counting template through printTemplate, at a path built only from width and
// height.
QJsonObject templateItem(FakeService &service, const Sample &sample)
{
    return {{"id", sample.id},
            {"name", sample.name},
            {"parent_id", 1},
            {"width", sample.width},
            {"height", QString::number(sample.height)},
            {"image_address", service.url(QStringLiteral("files/previews/%1.png").arg(sample.id)).toString()},
            {"file_web", service.url(printTemplate(service, sample.name, sample.width, sample.height)).toString()},
            {"add_time", "2024-05-01 10:00:00"},
            {"canvas_img", QJsonArray{}},
            {"app_sort", 0}};
}

} // namespace

namespace routes {

void home(FakeService &service)
{
    // The three routes below each hold a copy of this shared_ptr, so they all work on one list
    // that outlives home(). A rename or removal by any caller shows in the next getUserRecentTem
    // reply for every caller.
    auto recent = std::make_shared<QList<Sample>>(QList<Sample>{{101, "Shelf price tag", 50, 30},
                                                                {102, "Shipping label", 100, 70},
                                                                {103, "Asset tag", 40, 30},
                                                                {104, "Cable marker", 60, 40},
                                                                {105, "Food date label", 50, 40}});
    // The preview seed is the sample's starting position (0–4). Pictures are stored under the
    // fixed ids, so a later removal does not change them.
    for (int i = 0; i < recent->size(); ++i) {
        const Sample &sample = recent->at(i);
        service.addFile(QStringLiteral("files/previews/%1.png").arg(sample.id),
                        previewPicture(sample.width, sample.height, i),
                        "image/png");
    }
    // The id is read through toVariant, so both a number and a numeric string work; a missing id
    // becomes 0 and matches nothing. The returned pointer points into the shared list and is valid
    // only until that list changes.
    const auto find = [recent](const QJsonObject &json) -> Sample * {
        const int id = json.value("id").toVariant().toInt();
        for (Sample &sample : *recent) {
            if (sample.id == id) {
                return &sample;
            }
        }
        return nullptr;
    };

    // The reply is rebuilt from the current list on every call, with the item count as the last
    // argument.
    service.route(QStringLiteral("api/tem.app_public/getUserRecentTem"),
                  [&service, recent](const RecordedRequest &) {
                      QJsonArray list;
                      for (const Sample &sample : *recent) {
                          list.append(templateItem(service, sample));
                      }
                      return FakeReply::envelope(200, "success", list, list.size());
                  });
    // An id that is not in the recent list is passed on to the editor's cloud templates when
    // EditorSamples::of gives a store. Otherwise the reply is 404.
    service.route(QStringLiteral("api/tem.app_public/editUserTemplate"), [find, &service](const RecordedRequest &request) {
        Sample *sample = find(request.json);
        if (sample == nullptr) {
            // The editor's save over one of the user's cloud templates.
            if (EditorSamples *editor = EditorSamples::of(service)) {
                return editor->editTemplate(request);
            }
            return FakeReply::envelope(404, "template not found");
        }
        // The name changes only when the key is present, and an empty string is stored as given. A
        // request without a name still answers success.
        if (request.json.contains("name")) {
            sample->name = request.json.value("name").toString();
        }
        return FakeReply::envelope(200, "success");
    });
    // removeIf returns how many entries it dropped. Because the ids are unique, a second delete of
    // the same id finds nothing and gets 404.
    service.route(QStringLiteral("api/tem.app_public/delRecentTem"), [recent](const RecordedRequest &request) {
        const int id = request.json.value("id").toVariant().toInt();
        const qsizetype removed = recent->removeIf([id](const Sample &sample) { return sample.id == id; });
        return removed > 0 ? FakeReply::envelope(200, "success", QString("removed"))
                           : FakeReply::envelope(404, "template not found");
    });
    // For a recent-list id, only a non-empty name is checked. The reply is success and the list
    // stays as it was.
    service.route(QStringLiteral("api/tem.app_public/saveToPrivate"), [find, &service](const RecordedRequest &request) {
        if (find(request.json) == nullptr) {
            // A copy of one of the user's cloud templates.
            if (EditorSamples *editor = EditorSamples::of(service)) {
                return editor->copyTemplate(request);
            }
            return FakeReply::envelope(404, "template not found");
        }
        if (request.json.value("name").toString().isEmpty()) {
            return FakeReply::envelope(400, "name missing");
        }
        return FakeReply::envelope(200, "success");
    });
}

} // namespace routes

} // namespace tessivane::fake
