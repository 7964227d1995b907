/*
 * Keeps decoded images keyed by their base64 text and pixel size, so each picture is decoded once
 * and then shared. A DecodedPicture holds only the text and size; its image() asks the shared
 * cache, which either finds the image or decodes it through ImageUtils and inserts it. Entries sit
 * in a list ordered most recently used first, with a multimap from a hash key to list iterators.
 * locate moves each hit to the front, and evictOverBudget drops entries from the back until the
 * held bytes fit the budget. One mutex guards the entries, the index and both counters, but
 * decoding runs outside it.
 */
#include "zuno_editor/public/decoded_picture_cache.h"

#include "zuno_editor/public/image_utils.h"

#include <QHashFunctions>
#include <QMutexLocker>
#include <qcoro/qcorofuture.h>

namespace zuno::editor {

namespace {

// Texts of different lengths fail at once without reading any characters, and identical buffers
// pass without a full comparison.
bool sameText(const QString &a, const QString &b)
{
    // Models and records share one text buffer: comparing where it lives settles most lookups.
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

} // namespace

DecodedPicture::DecodedPicture(QString data, QSize size)
    : m_data(std::move(data))
    , m_size(size)
{}

QCoro::Task<DecodedPicture> DecodedPicture::fromImage(QImage image, QSizeF size)
{
    ImageUtils &images = ImageUtils::loader();
    QFuture<QImage> resizing = images.resizeImage(image, size);
    const QImage resized = co_await resizing;
    QFuture<QString> encoding = images.uiImageToBase64(resized);
    const QString data = co_await encoding;
    // The pixels shown are those the stored text decodes to, as after any later decode.
    QFuture<QImage> decoding = images.base64ToUIImageWithSize(data, resized.size());
    const QImage decoded = co_await decoding;
    // Storing the decoded image under its text means a later image() asking for the same text and
    // size finds this entry instead of decoding again.
    DecodedPictureCache::shared().insert(data, decoded);
    // The size comes from the decoded image, which is also the size the cache entry was keyed
    // with, so image() looks it up under a matching key.
    co_return DecodedPicture(data, decoded.size());
}

QImage DecodedPicture::image() const
{
    // A null picture yields an empty image without touching the cache or its lock.
    return isNull() ? QImage() : DecodedPictureCache::shared().picture(m_data, m_size);
}

bool operator==(const DecodedPicture &a, const DecodedPicture &b)
{
    return a.m_size == b.m_size && sameText(a.m_data, b.m_data);
}

DecodedPictureCache &DecodedPictureCache::shared()
{
    // A function-local static is built on the first call, and C++ makes that initialisation safe
    // when several threads call at once.
    static DecodedPictureCache cache;
    return cache;
}

DecodedPictureCache::DecodedPictureCache(qint64 byteBudget)
    : m_budget(byteBudget)
{}

quint64 DecodedPictureCache::keyOf(const QString &data, QSize size)
{
    // The ends of the text and its length tell pictures apart cheaply; a lookup then compares
    // the whole text of the few entries that share a key.
    constexpr qsizetype sample = 4096;
    const QStringView text(data);
    size_t seed = ::qHash(text.size());
    // The width and height are part of the key, so one text at two sizes gives two entries. A
    // 10,000-character text hashes its first and last 4096 characters, while a 100-character text
    // is hashed whole, twice.
    seed = qHashMulti(seed, text.first(std::min(sample, text.size())),
                      text.last(std::min(sample, text.size())), size.width(), size.height());
    return quint64(seed);
}

DecodedPictureCache::Entries::iterator DecodedPictureCache::locate(const QString &data, QSize size)
{
    const auto [first, last] = m_index.equal_range(keyOf(data, size));
    for (auto it = first; it != last; ++it) {
        const Entries::iterator entry = it->second;
        if (entry->size == size && sameText(entry->data, data)) {
            // Splicing within a std::list keeps every iterator valid, so the iterators stored in
            // m_index still point at their entries.
            m_entries.splice(m_entries.begin(), m_entries, entry);
            return entry;
        }
    }
    return m_entries.end();
}

std::optional<QImage> DecodedPictureCache::find(const QString &data, QSize size)
{
    QMutexLocker lock(&m_mutex);
    const auto entry = locate(data, size);
    if (entry == m_entries.end()) {
        return std::nullopt;
    }
    return entry->image;
}

QImage DecodedPictureCache::picture(const QString &data, QSize size)
{
    if (data.isEmpty() || size.isEmpty()) {
        return {};
    }
    // find takes the lock and releases it before the decode, so two threads can decode the same
    // picture at once; the second insert then replaces the first one's image.
    if (auto held = find(data, size)) {
        return *held;
    }
    QImage image;
    try {
        image = ImageUtils::decodeBase64WithSize(data, size);
    } catch (const ImageLoadException &) {
        return {};
    }
    {
        QMutexLocker lock(&m_mutex);
        ++m_decodes;
    }
    insert(data, image);
    return image;
}

void DecodedPictureCache::insert(const QString &data, const QImage &image)
{
    if (data.isEmpty() || image.isNull()) {
        return;
    }
    QMutexLocker lock(&m_mutex);
    const QSize size = image.size();
    auto entry = locate(data, size);
    if (entry != m_entries.end()) {
        // The old image's bytes are taken off before the new ones are added, which keeps m_held
        // equal to the sum over all entries.
        m_held -= entry->image.sizeInBytes();
        entry->image = image;
    } else {
        m_entries.push_front({data, size, image});
        entry = m_entries.begin();
        m_index.emplace(keyOf(data, size), entry);
    }
    m_held += image.sizeInBytes();
    // The entry just inserted or replaced sits at the front, and eviction stops at one entry, so
    // it survives even when it alone exceeds the budget.
    evictOverBudget();
}

void DecodedPictureCache::evictOverBudget()
{
    // With a budget of 10 MB and three 4 MB entries (12 MB held), the oldest is dropped, leaving 8
    // MB.
    while (m_held > m_budget && m_entries.size() > 1) {
        const auto oldest = std::prev(m_entries.end());
        // The index item that points at this exact node is removed before the node is erased, so
        // no index item is left pointing at an erased node.
        const auto [first, last] = m_index.equal_range(keyOf(oldest->data, oldest->size));
        for (auto it = first; it != last; ++it) {
            if (it->second == oldest) {
                m_index.erase(it);
                break;
            }
        }
        m_held -= oldest->image.sizeInBytes();
        m_entries.erase(oldest);
    }
}

qint64 DecodedPictureCache::byteBudget() const
{
    QMutexLocker lock(&m_mutex);
    return m_budget;
}

void DecodedPictureCache::setByteBudget(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_budget = bytes;
    // Lowering the budget evicts at once; raising it removes nothing.
    evictOverBudget();
}

qint64 DecodedPictureCache::heldBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_held;
}

int DecodedPictureCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

int DecodedPictureCache::decodeCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_decodes;
}

void DecodedPictureCache::clear()
{
    QMutexLocker lock(&m_mutex);
    // The decode counter is kept.
    m_entries.clear();
    m_index.clear();
    m_held = 0;
}

} // namespace zuno::editor
