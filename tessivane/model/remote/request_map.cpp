#include "model/remote/request_map.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace tessivane {

namespace {

// QJsonDocument writes only arrays and objects (and sorts object members), so each value is
// written as the one element of an array and the brackets are cut off.
QByteArray jsonText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

RequestMap::RequestMap(std::initializer_list<Entry> entries)
{
    for (const Entry &e : entries) {
        insert(e.first, e.second);
    }
}

void RequestMap::insert(const QString &key, const QJsonValue &value)
{
    for (Entry &e : m_entries) {
        if (e.first == key) {
            e.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

void RequestMap::remove(const QString &key)
{
    m_entries.removeIf([&key](const Entry &e) { return e.first == key; });
}

bool RequestMap::contains(const QString &key) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&key](const Entry &e) {
        return e.first == key;
    });
}

QJsonValue RequestMap::value(const QString &key) const
{
    for (const Entry &e : m_entries) {
        if (e.first == key) {
            return e.second;
        }
    }
    return QJsonValue(QJsonValue::Undefined);
}

QStringList RequestMap::keys() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const Entry &e : m_entries) {
        out.append(e.first);
    }
    return out;
}

RequestMap RequestMap::sortedByKey() const
{
    RequestMap sorted = *this;
    // QString's ordering compares UTF-16 code units, which is the order the service expects.
    std::stable_sort(sorted.m_entries.begin(),
                     sorted.m_entries.end(),
                     [](const Entry &a, const Entry &b) { return a.first < b.first; });
    return sorted;
}

QByteArray RequestMap::toJson() const
{
    QByteArray out("{");
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += jsonText(QJsonValue(m_entries[i].first));
        out += ':';
        out += jsonText(m_entries[i].second);
    }
    out += '}';
    return out;
}

} // namespace tessivane
