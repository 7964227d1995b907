#pragma once

#include "tessivane_export.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace tessivane {

/// The fields of one web-service request, in order: the order of the entries is the order in
/// which the JSON object (or the form) goes on the wire, which the signing relies on. Values are
/// JSON values: texts, integers, lists, maps or null.
class TESSIVANE_EXPORT RequestMap
{
public:
    using Entry = std::pair<QString, QJsonValue>;

    RequestMap() = default;
    RequestMap(std::initializer_list<Entry> entries);

    /// Replaces the value of an existing key where it stands, or appends a new entry.
    void insert(const QString &key, const QJsonValue &value);
    void remove(const QString &key);
    bool contains(const QString &key) const;
    /// The value of the key; undefined when absent.
    QJsonValue value(const QString &key) const;

    const QList<Entry> &entries() const { return m_entries; }
    QStringList keys() const;
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    /// The entries sorted by key, comparing keys as UTF-16 code units (a prefix first).
    RequestMap sortedByKey() const;
    /// The compact JSON object text, members in entry order.
    QByteArray toJson() const;

    friend bool operator==(const RequestMap &, const RequestMap &) = default;

private:
    QList<Entry> m_entries;
};

} // namespace tessivane
