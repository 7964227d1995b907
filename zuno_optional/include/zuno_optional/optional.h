#pragma once

#include <optional>
#include <utility>

namespace zuno {

/// A replacement value for one field of a state's copyWith. The argument itself is optional:
/// left out, the field keeps its value; given, the field takes `value`, and an Optional holding
/// nothing clears the field. Created for one copyWith call and not kept.
template<typename T>
struct Optional
{
    std::optional<T> value;

    Optional() = default;
    Optional(T v) // NOLINT(google-explicit-constructor): Optional{x} reads as the field's value
        : value(std::move(v))
    {}
    Optional(std::nullopt_t) {}

    friend bool operator==(const Optional &, const Optional &) = default;
};

/// The copyWith argument type for a field of type std::optional<T> that may be cleared.
template<typename T>
using OptionalArg = std::optional<Optional<T>>;

/// Applies an OptionalArg to a clearable field: absent keeps, present replaces (even with none).
template<typename T>
std::optional<T> applyOptional(const std::optional<T> &current, const OptionalArg<T> &arg)
{
    return arg ? arg->value : current;
}

/// Applies a plain copyWith argument to a field that is never empty: absent keeps.
template<typename T>
T applyValue(const T &current, const std::optional<T> &arg)
{
    return arg ? *arg : current;
}

} // namespace zuno
