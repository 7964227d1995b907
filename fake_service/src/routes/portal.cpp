// The main window's calls: version check with its installer package, downloadable fonts, the
// home-page banners, and the maker's web pages opened in the browser.
#include "fake_service/fake_service.h"

#include "installer_package_p.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tessivane::fake {

namespace {

/// A banner picture: a gradient with a few labels and a barcode drawn on it (shapes only, so no
/// fonts are needed where the service runs).
QByteArray bannerPicture(QColor from, QColor to, int seed)
{
    // Paints a 2100 × 300 banner. The key string names both colours as ARGB hex, plus the seed.
    return drawnPng(QStringLiteral("banner %1 %2 %3").arg(from.name(QColor::HexArgb), to.name(QColor::HexArgb)).arg(seed), [&] {
        QImage image(2100, 300, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The gradient runs diagonally from the top-left corner (from) to the bottom-right corner
        // (to).
        QLinearGradient gradient(0, 0, image.width(), image.height());
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        painter.fillRect(image.rect(), gradient);
        painter.setPen(Qt::NoPen);
        // Draws two translucent white circles (alpha 40). The first moves 40 px right per seed;
        // with radius 260 around y 60, it runs off the top edge.
        painter.setBrush(QColor(255, 255, 255, 40));
        painter.drawEllipse(QPointF(1750 + seed * 40, 60), 260, 260);
        painter.drawEllipse(QPointF(200, 330), 180, 180);
        for (int i = 0; i < 3; ++i) {
            // Three mock labels 250 px apart, shifted 30 px left per seed, with the middle one 30
            // px lower. For seed 2 the first starts at x 1150 − 60 = 1090.
            const QRectF label(1150 + i * 250 - seed * 30, 70 + (i % 2) * 30, 220, 150);
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(label, 16, 16);
            painter.setBrush(QColor(30, 30, 30));
            qreal x = label.left() + 24;
            // Bars fill each label between 24 px insets. Widths are 2, 4, 6 or 8 px, chosen by
            // (bar*7 + seed + i) % 4, with gaps of 3–5 px.
            for (int bar = 0; x < label.right() - 24; ++bar) {
                const qreal width = 2 + ((bar * 7 + seed + i) % 4) * 2;
                painter.drawRect(QRectF(x, label.top() + 24, width, 70));
                x += width + 3 + (bar % 3);
            }
            painter.setBrush(QColor(0, 53, 145, 200));
            // A blue strip under the bars, where a label's caption would be.
            painter.drawRoundedRect(QRectF(label.left() + 24, label.top() + 108, 120, 16), 4, 4);
        }
        // Two white bars on the left stand in for a headline and a shorter subtitle.
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.drawRoundedRect(QRectF(140, 100, 520, 36), 10, 10);
        painter.setBrush(QColor(255, 255, 255, 150));
        painter.drawRoundedRect(QRectF(140, 160, 360, 24), 8, 8);
        painter.end();
        return image;
    });
}

// a_weight is 10 − id, so banners 1, 2 and 3 weigh 9, 8 and 7: the earlier a banner, the heavier
// its weight.
QJsonObject banner(const QString &file, const QString &link, int linkType, int id)
{
    return {{"a_id", id},
            {"a_weight", 10 - id},
            {"remark", ""},
            {"file", file},
            {"a_url", link},
            {"a_url_type", linkType}};
}

// md and img_url are empty, install_name repeats the name, and is_me_sp is 0.
QJsonObject font(const QString &name, const QString &url, int sort)
{
    return {{"name", name},
            {"url", url},
            {"md", ""},
            {"img_url", ""},
            {"install_name", name},
            {"is_me_sp", 0},
            {"sort", sort}};
}

// The title goes into both <title> and <h1> exactly as given, without escaping.
QByteArray page(const QByteArray &title)
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title
           + "</title></head><body><h1>" + title + "</h1></body></html>";
}

} // namespace

namespace routes {

// Every route lambda here captures the service by reference, so the service must outlive its
// routes.
void portal(FakeService &service)
{
    // The installer package of this platform and a newer version that points at it. Not
    // announced at start ("is_force" false); "Version update" finds it.
    const QString version = QStringLiteral("9.9.0");
    const QString packagePath = QStringLiteral("files/") + detail::installerPackageName();
    // The package bytes are built once, served as a file, and captured by value into the route.
    // This way the MD5 in the reply is taken over the same bytes that are served.
    const QByteArray package = detail::installerPackage(version);
    service.addFile(packagePath, package, "application/octet-stream");
    // The reply is built with FakeReply::json as a code/msg/data object, not with envelope.
    // is_force is the string "false", not a JSON boolean.
    service.route(QStringLiteral("api/upgrade.download/appDownload"),
                  [&service, package, packagePath, version](const RecordedRequest &) {
                      const QJsonObject data{
                          {"version", version},
                          {"refresh_point_msg",
                           "Faster printing over Bluetooth.\nNew label templates.\nFixes."},
                          {"file_url", service.url(packagePath).toString()},
                          {"is_force", "false"},
                          {"md5", QString::fromLatin1(
                                      QCryptographicHash::hash(package, QCryptographicHash::Md5)
                                          .toHex())}};
                      return FakeReply::json(
                          QJsonObject{{"code", 200}, {"msg", "success"}, {"data", data}});
                  });

    // Two groups of two fonts each. The last Latin entry has an empty name and an empty url.
    service.route(QStringLiteral("api/tem.app_shared/getNewFontList"), [&service](const RecordedRequest &) {
        const QJsonArray groups{
            QJsonObject{{"name", "Chinese"},
                        {"list",
                         QJsonArray{font("Source Han Sans", service.url("files/fonts/shs.ttf").toString(), 1),
                                    font("Source Han Serif", service.url("files/fonts/shserif.ttf").toString(), 2)}}},
            QJsonObject{{"name", "Latin"},
                        {"list",
                         QJsonArray{font("Roboto", service.url("files/fonts/roboto.ttf").toString(), 3),
                                    font("", "", 4)}}}};
        return FakeReply::envelope(200, "success", groups);
    });

    // The number of colour pairs sets how many banner pictures, banner entries and banner pages
    // there are.
    const QList<std::pair<QColor, QColor>> colours{{QColor(0, 53, 145), QColor(64, 140, 230)},
                                                   {QColor(12, 110, 120), QColor(90, 200, 170)},
                                                   {QColor(110, 40, 140), QColor(230, 110, 150)}};
    // File names count from 1 (banners/1.png), while the seed is the 0-based index.
    for (int i = 0; i < colours.size(); ++i) {
        service.addFile(QStringLiteral("files/banners/%1.png").arg(i + 1),
                        bannerPicture(colours[i].first, colours[i].second, i),
                        "image/png");
    }
    // The addresses name the port, which is known only once the service listens.
    service.route(QStringLiteral("api/tem.app_shared/getAdsList"), [&service, count = colours.size()](const RecordedRequest &) {
        QJsonArray banners;
        // count is captured once at registration. The third banner (i == 2) gets a_url_type 2 and
        // the others get 1. Each a_url points at the site/banner/N page served below.
        for (int i = 0; i < count; ++i) {
            banners.append(banner(service.url(QStringLiteral("files/banners/%1.png").arg(i + 1)).toString(),
                                  service.url(QStringLiteral("site/banner/%1").arg(i + 1)).toString(),
                                  i == 2 ? 2 : 1,
                                  i + 1));
        }
        // data is an object named HomePage_1 that holds the banner array, not a bare array.
        return FakeReply::envelope(200,
                                   "success",
                                   QJsonObject{{"name", "HomePage_1"}, {"advertise", banners}});
    });

    // The maker's pages the browser opens (TESSIVANE_WEBSITE_URL = <base>site,
    // TESSIVANE_SHOP_URL = <base>shop/).
    service.addFile(QStringLiteral("site/download"), page("Download center"), "text/html");
    service.addFile(QStringLiteral("site/helpDetail"), page("Help center"), "text/html");
    // Pages are numbered from 1 up to the colour count, matching each banner's a_url.
    for (int i = 1; i <= colours.size(); ++i) {
        service.addFile(QStringLiteral("site/banner/%1").arg(i),
                        page("Banner " + QByteArray::number(i)),
                        "text/html");
    }
    // The path keeps its trailing slash, matching <base>shop/.
    service.addFile(QStringLiteral("shop/"), page("Online shop"), "text/html");
}

} // namespace routes

} // namespace tessivane::fake
