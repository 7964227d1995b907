#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace tessivane {

class BlocBase;

/// Raised when a view asks for a type that nothing above it provides: a programming error.
class ProviderNotFoundException : public std::logic_error
{
public:
    explicit ProviderNotFoundException(const char *typeName);
};

/// The objects one level of the view tree provides to everything below it: the root's
/// repositories and app-wide state machines, a route's state machines. Each is made by its
/// factory the first time something looks it up and lives as long as the scope; state machines
/// are closed when the scope goes.
///
/// A scope belongs to a widget (`attach`); lookups walk from a widget up its parents, and from a
/// dialog's overlay on to the view that opened it (`setLookupParent`), so a dialog shares the
/// state machines of its opener.
class ProviderScope final : public QObject
{
    Q_OBJECT

public:
    /// Creates the scope of `owner` (one per widget; it is deleted with the widget).
    static ProviderScope *attach(QWidget *owner);
    /// The scope `widget` itself owns, or nullptr.
    static ProviderScope *of(const QWidget *widget);

    ~ProviderScope() override;

    /// Registers how to make a `T` here; made on first lookup.
    template<typename T>
    void provide(std::function<std::shared_ptr<T>()> factory)
    {
        Slot slot;
        slot.make = [factory = std::move(factory)]() -> std::any {
            return std::shared_ptr<T>(factory());
        };
        if constexpr (std::is_base_of_v<BlocBase, T>) {
            slot.asBloc = [](const std::any &held) -> BlocBase * {
                return std::any_cast<const std::shared_ptr<T> &>(held).get();
            };
        }
        m_slots[std::type_index(typeid(T))] = std::move(slot);
    }

    /// Registers an object made elsewhere.
    template<typename T>
    void provideValue(std::shared_ptr<T> value)
    {
        provide<T>([value] { return value; });
        (void) find<T>();
    }

    /// The `T` of this scope (made now if not made yet), or nullptr if this scope has none.
    template<typename T>
    std::shared_ptr<T> find()
    {
        const auto it = m_slots.find(std::type_index(typeid(T)));
        if (it == m_slots.end()) {
            return nullptr;
        }
        Slot &slot = it->second;
        if (!slot.held.has_value()) {
            slot.held = slot.make();
            m_order.push_back(it->first);
        }
        return std::any_cast<const std::shared_ptr<T> &>(slot.held);
    }

    /// Closes the state machines made here (the scope's owner is going away).
    void closeBlocs();

    /// Whether a `T` has been made here (for tests of lazy creation).
    template<typename T>
    bool isMade() const
    {
        const auto it = m_slots.find(std::type_index(typeid(T)));
        return it != m_slots.end() && it->second.held.has_value();
    }

private:
    explicit ProviderScope(QWidget *owner);

    struct Slot
    {
        std::function<std::any()> make;
        std::function<BlocBase *(const std::any &)> asBloc;
        std::any held;
    };

    std::unordered_map<std::type_index, Slot> m_slots;
    std::vector<std::type_index> m_order; // creation order, ended in reverse
};

/// Makes lookups from `widget` continue at `opener` instead of at its parent: an overlay lies in
/// its window, but the views in it belong to the view that opened them. Lasts as long as both
/// widgets do.
void setLookupParent(QWidget *widget, QWidget *opener);
/// Where lookups from `widget` continue: the opener set for it, else its parent widget.
QWidget *lookupParent(const QWidget *widget);

namespace detail {
/// The scopes from `context` up to the root, nearest first.
QList<ProviderScope *> scopesAbove(const QWidget *context);
} // namespace detail

/// The nearest `T` provided at or above `context`; throws `ProviderNotFoundException` when none.
template<typename T>
T &read(const QWidget *context)
{
    for (ProviderScope *scope : detail::scopesAbove(context)) {
        if (std::shared_ptr<T> found = scope->find<T>()) {
            return *found;
        }
    }
    throw ProviderNotFoundException(typeid(T).name());
}

/// As `read`, but shares ownership (for code that keeps the object past the view).
template<typename T>
std::shared_ptr<T> readShared(const QWidget *context)
{
    for (ProviderScope *scope : detail::scopesAbove(context)) {
        if (std::shared_ptr<T> found = scope->find<T>()) {
            return found;
        }
    }
    throw ProviderNotFoundException(typeid(T).name());
}

} // namespace tessivane
