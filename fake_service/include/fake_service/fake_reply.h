#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QImage;

namespace tessivane::fake {

/// One answer of the fake service: status, headers and body, and how they go out (late, in
/// pieces, without a length, cut off, or never).
struct FakeReply
{
    using Header = std::pair<QByteArray, QByteArray>;

    int status = 200;
    QList<Header> headers;
    QByteArray body;
    /// Wait before the status line goes out.
    std::chrono::milliseconds delay{0};
    /// Send the body in pieces of this many bytes (0: at once) ...
    qsizetype pieceSize = 0;
    /// ... with this pause before each piece.
    std::chrono::milliseconds piecePause{0};
    /// No Content-Length: the body ends when the connection closes.
    bool withoutContentLength = false;
    /// Announce the whole body, send only this many bytes of it, then close the connection.
    std::optional<qsizetype> cutAfter;
    /// Read the request and never answer.
    bool never = false;

    /// The service envelope {code, message, data, count}; data and count are left out when not
    /// given.
    static FakeReply envelope(int code,
                              const QString &message,
                              const QJsonValue &data = QJsonValue(QJsonValue::Undefined),
                              std::optional<qint64> count = std::nullopt);
    /// A JSON body.
    static FakeReply json(const QJsonValue &value, int status = 200);
    /// A body given as text, sent as application/json (for bodies that are not valid JSON).
    static FakeReply jsonText(const QByteArray &text, int status = 200);
    static FakeReply bytes(const QByteArray &body, const QByteArray &contentType, int status = 200);
    /// A bare status with an empty body.
    static FakeReply statusOnly(int status);
    static FakeReply stalled();
    /// The same reply with another HTTP status.
    FakeReply withStatus(int httpStatus) const;
};

/// A picture as PNG bytes: the fake's pictures are drawn in code rather than read from files.
QByteArray pngBytes(const QImage &image);

/// The PNG bytes of the picture `draw` makes, drawn once per process for each `key`, which names
/// everything the drawing depends on: every fake service serves the same sample pictures, and
/// tests start a service per test function (drawing and encoding them each time was most of
/// those tests' time).
QByteArray drawnPng(const QString &key, const std::function<QImage()> &draw);

} // namespace tessivane::fake

// Test tables carry replies as data.
Q_DECLARE_METATYPE(tessivane::fake::FakeReply)
