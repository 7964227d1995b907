/*
 * Gives each widget at most one provider scope, kept as a named direct child object. It defines
 * the lookup chain: a widget's recorded opener if it is still alive, otherwise its parent widget.
 * scopesAbove walks that chain and collects the scopes nearest first. A scope being destroyed
 * closes its state machines first, then releases what it holds, the last made first.
 */
#include "common/provider.h"

#include "common/bloc.h"

#include <algorithm>

namespace tessivane {

namespace {

constexpr const char *scopeName = "tessivane_provider_scope";
constexpr const char *linkProperty = "tessivane_lookup_parent";

} // namespace

void setLookupParent(QWidget *widget, QWidget *opener)
{
    // Kept as a QPointer in a dynamic property, so a deleted opener reads back as null and lookup
    // falls back to the parent widget.
    widget->setProperty(linkProperty, QVariant::fromValue(QPointer<QWidget>(opener)));
}

QWidget *lookupParent(const QWidget *widget)
{
    const QVariant link = widget->property(linkProperty);
    if (link.isValid()) {
        if (const QPointer<QWidget> opener = link.value<QPointer<QWidget>>()) {
            return opener;
        }
    }
    return widget->parentWidget();
}

ProviderNotFoundException::ProviderNotFoundException(const char *typeName)
    : std::logic_error(std::string("nothing above this view provides ") + typeName)
{}

ProviderScope::ProviderScope(QWidget *owner)
    : QObject(owner)
{
    setObjectName(QLatin1String(scopeName));
}

ProviderScope *ProviderScope::attach(QWidget *owner)
{
    // A second attach returns the same scope, so a widget never gets two.
    if (ProviderScope *existing = of(owner)) {
        return existing;
    }
    return new ProviderScope(owner);
}

ProviderScope *ProviderScope::of(const QWidget *widget)
{
    // Direct children only, so a child widget's scope is not taken for this widget's own.
    return widget->findChild<ProviderScope *>(QLatin1String(scopeName),
                                              Qt::FindDirectChildrenOnly);
}

ProviderScope::~ProviderScope()
{
    // All state machines stop before any held value is released.
    closeBlocs();
    // Then release what was made here, the last made first, so nothing outlives what it was
    // made from.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        m_slots.at(*it).held.reset();
    }
}

void ProviderScope::closeBlocs()
{
    // State machines end with their scope, the last made first.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        const Slot &slot = m_slots.at(*it);
        if (slot.asBloc) {
            // Slots without asBloc, or for which it returns null, are skipped.
            if (BlocBase *bloc = slot.asBloc(slot.held)) {
                bloc->close();
            }
        }
    }
}

QList<ProviderScope *> detail::scopesAbove(const QWidget *context)
{
    QList<ProviderScope *> scopes;
    // The chain includes context itself. A dialog reaches its opener's scopes because lookupParent
    // prefers the recorded opener.
    for (const QWidget *w = context; w != nullptr; w = lookupParent(w)) {
        if (ProviderScope *scope = ProviderScope::of(w)) {
            scopes.append(scope);
        }
    }
    return scopes;
}

} // namespace tessivane
