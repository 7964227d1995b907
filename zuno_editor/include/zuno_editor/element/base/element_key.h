#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <functional>

namespace zuno::editor {

/// The identity of one element's view and controller while the editor runs. `create` hands out
/// a value never handed out before in this process; copies of a model keep it, duplicates get a
/// new one. The default value is the null key that names no element.
struct ElementKey
{
    std::uint64_t id = 0;

    static ElementKey create();
    bool isNull() const { return id == 0; }
    /// Diagnostic form, "[#<id>]".
    QString toString() const;

    friend bool operator==(ElementKey, ElementKey) = default;
    friend auto operator<=>(ElementKey, ElementKey) = default;
};

inline size_t qHash(ElementKey key, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<quint64>(key.id), seed);
}

} // namespace zuno::editor

template<>
struct std::hash<zuno::editor::ElementKey>
{
    size_t operator()(zuno::editor::ElementKey key) const noexcept
    {
        return std::hash<std::uint64_t>{}(key.id);
    }
};
