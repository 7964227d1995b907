#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zuno::editor {

class BaseElementConfig;
using ElementConfigPtr = std::shared_ptr<const BaseElementConfig>;

/// The observable holder of one element's model. Every edit installs a new immutable model with
/// `setValue`; listeners run synchronously, in the order they were added. Kind controllers derive
/// from it and add their setters.
class BaseElementController
{
public:
    using Listener = std::function<void()>;
    using ListenerId = int;

    explicit BaseElementController(ElementConfigPtr value);
    virtual ~BaseElementController();
    BaseElementController(const BaseElementController &) = delete;
    BaseElementController &operator=(const BaseElementController &) = delete;

    const ElementConfigPtr &value() const { return m_value; }
    /// Installs a model. The same model (by identity) changes nothing and notifies nobody.
    void setValue(ElementConfigPtr value);

    /// The held model as its kind; nullptr if the model is of another kind.
    template<typename T>
    std::shared_ptr<const T> valueAs() const
    {
        return std::dynamic_pointer_cast<const T>(m_value);
    }

    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);
    int listenerCount() const;

protected:
    void notifyListeners();

private:
    ElementConfigPtr m_value;
    std::vector<std::pair<ListenerId, Listener>> m_listeners;
    ListenerId m_nextListenerId = 1;
};

} // namespace zuno::editor
