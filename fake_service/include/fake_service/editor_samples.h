#pragma once

#include "fake_service/fake_reply.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

namespace tessivane::fake {

class FakeService;
struct RecordedRequest;

/// The editor's half of the fake service: the signed-in user's cloud template folders and
/// templates, the upload grants and the object storage they are for, and switches that make
/// the store misbehave for tests. The store keeps what it is given, so a template saved once
/// can be opened again from its address.
class EditorSamples final : public QObject
{
    Q_OBJECT

public:
    /// The samples attached to `service` by its sample routes, or nullptr.
    static EditorSamples *of(const FakeService &service);

    explicit EditorSamples(FakeService &service);

    struct Folder
    {
        qint64 id = 0;
        QString name;
    };
    struct Template
    {
        qint64 id = 0;
        qint64 parentId = 0;
        QString name;
        QString width;
        QString height;
        /// Object keys of the preview picture and the template file.
        QString image;
        QString url;
        QStringList canvasImages;
    };

    /// The user's template folders, in the order they are listed (tests may empty them).
    QList<Folder> folders;
    /// The user's cloud templates.
    QList<Template> templates;

    /// A template item as the service lists it: addresses of the stored objects and pictures.
    QJsonObject templateJson(const Template &item) const;
    /// Saves over the template with the request's `id` (a `parent_id` moves it); 404 when
    /// there is none.
    FakeReply editTemplate(const RecordedRequest &request);
    /// Copies the template with the request's `id` into the folder `parent_id` as `name`.
    FakeReply copyTemplate(const RecordedRequest &request);
    /// Folder pages served so far.
    int pageRequests = 0;
    /// More folders and templates (with previews), so that a trial run has pages to turn, an
    /// empty folder and names to search; tests keep the small set.
    void addShowcase();

    // ---- the object storage
    /// Bytes of every part but the last of a multipart upload, and the most of a single upload.
    qint64 partSize = 4 * 1024 * 1024;
    /// Parts the store takes at once; one more is refused.
    int maxPartsInFlight = 5;
    /// How long the store takes over each part, so that parts sent together overlap.
    std::chrono::milliseconds partDelay{40};
    /// The next part with this number fails with status 500 (once).
    std::optional<int> failPart;
    /// The most parts that were on their way at once so far.
    int mostPartsInFlight = 0;
    /// The stored objects by key.
    QHash<QString, QByteArray> objects;
    /// The upload tokens handed out.
    QSet<QString> tokens;

    /// The address of the stored object `key` (the grant's address followed by the key).
    QString objectUrl(const QString &key) const;

    /// A new upload grant: {url, data} with a new token.
    QJsonObject grant();
    // The storage's steps: one whole upload, or the start, the parts and the completion of an
    // upload in parts; each request carries "Authorization: UpToken <token>".
    FakeReply storeWhole(const RecordedRequest &request);
    FakeReply startUpload(const RecordedRequest &request);
    FakeReply storePart(const RecordedRequest &request);
    FakeReply completeUpload(const RecordedRequest &request);

private:
    /// The refusal of a request without a token handed out here, or none.
    std::optional<FakeReply> refuseToken(const RecordedRequest &request) const;
    void store(const QString &key, const QByteArray &bytes);

    struct Multipart
    {
        QString key;
        QHash<int, QByteArray> parts;
    };
    FakeService &m_service;
    QHash<QString, Multipart> m_uploads;
    /// When each part now on its way will be answered (ms of m_clock).
    QList<qint64> m_partsDue;
    QElapsedTimer m_clock;
    int m_nextUpload = 1;
};

} // namespace tessivane::fake
