#pragma once

#include <QImage>
#include <QMutex>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <qcoro/qcorotask.h>

#include <list>
#include <optional>
#include <unordered_map>

namespace zuno::editor {

/// A picture of an image element as it is drawn: the encoded picture (base64 text) and the pixel
/// size it is decoded at. It holds no pixels: `image()` takes them from the shared
/// `DecodedPictureCache`, which decodes them again when it has let them go. Cheap to copy, so a
/// model and every undo record holding it cost only the encoded text they already share.
class DecodedPicture
{
public:
    DecodedPicture() = default;
    DecodedPicture(QString data, QSize size);

    /// A new picture made from `image` resized to `size` (rounded): the resized picture encoded
    /// as base64 PNG text, with the pixels that text decodes to put in the shared cache. The work
    /// runs on the thread pool; fails with ImageLoadException.
    static QCoro::Task<DecodedPicture> fromImage(QImage image, QSizeF size);

    /// No picture: no text or an empty size.
    bool isNull() const { return m_data.isEmpty() || m_size.isEmpty(); }
    const QString &data() const { return m_data; }
    QSize size() const { return m_size; }
    int width() const { return m_size.width(); }
    int height() const { return m_size.height(); }
    /// The decoded pixels, from the shared cache or decoded now; null when the text does not
    /// decode.
    QImage image() const;

    /// The same text decoded at the same size.
    friend bool operator==(const DecodedPicture &a, const DecodedPicture &b);

private:
    QString m_data;
    QSize m_size;
};

/// Decoded pictures of image elements, keyed by their encoded text and pixel size, least recently
/// used first out once the held pixels pass a byte budget. The picture last put in stays even
/// when it alone is larger than the budget. Every picture it decodes itself comes from
/// `ImageUtils::decodeBase64WithSize`, the decoding the image controllers run in the background,
/// so a picture decoded again after it was let go has the same pixels. Safe to use from any
/// thread.
class DecodedPictureCache
{
public:
    /// Pixels held by the shared cache: several full-label pictures at the sizes the editor
    /// shows, and the sizes undo steps back to.
    static constexpr qint64 defaultByteBudget = 64 * 1024 * 1024;

    /// The cache that models' pictures (`DecodedPicture::image`) are taken from.
    static DecodedPictureCache &shared();

    explicit DecodedPictureCache(qint64 byteBudget = defaultByteBudget);
    DecodedPictureCache(const DecodedPictureCache &) = delete;
    DecodedPictureCache &operator=(const DecodedPictureCache &) = delete;

    /// `data` decoded at `size`: the held pixels, else decoded now and kept. Null when the text
    /// does not decode at that size.
    QImage picture(const QString &data, QSize size);
    /// The held pixels of `data` at `size`, if any (they become the most recently used).
    std::optional<QImage> find(const QString &data, QSize size);
    /// Keeps `image` as `data` decoded at the image's size, replacing what was held for it.
    void insert(const QString &data, const QImage &image);

    qint64 byteBudget() const;
    /// A new budget; pictures over it go at once.
    void setByteBudget(qint64 bytes);
    qint64 heldBytes() const;
    int count() const;
    /// Decodes `picture` had to run because the pixels were not held.
    int decodeCount() const;
    void clear();

private:
    struct Entry
    {
        QString data;
        QSize size;
        QImage image;
    };
    using Entries = std::list<Entry>;

    static quint64 keyOf(const QString &data, QSize size);
    Entries::iterator locate(const QString &data, QSize size);
    void evictOverBudget();

    mutable QMutex m_mutex;
    qint64 m_budget;
    qint64 m_held = 0;
    int m_decodes = 0;
    /// Most recently used first.
    Entries m_entries;
    std::unordered_multimap<quint64, Entries::iterator> m_index;
};

} // namespace zuno::editor
