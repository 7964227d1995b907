#pragma once

#include "zuno_editor/public/element_enums.h"

#include "zuno_editor/editor/listener_list.h"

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
    using Listener = ListenerList::Listener;
    using ListenerId = ListenerList::ListenerId;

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
    /// Drops every listener (the document controller releases a view this way).
    void dispose();

    // Geometry. Position and rotation setters refuse a locked element; the resize setters with
    // a minimum refuse a size not strictly above it. None takes an undo record.
    void updateX(double x);
    void updateY(double y);
    void updateXY(double x, double y);
    virtual void updateSize(double width, double height);
    virtual void updateWidth(double width);
    virtual void updateHeight(double height);
    virtual void updateXW(double x, double width);
    virtual void updateYH(double y, double height);
    virtual void updateXYWH(double x, double y, double width, double height, OpePointType type);
    /// Turns the element; its box turns about its centre when it goes between upright and
    /// sideways. The stored angle is brought into [0, 360).
    void updateRotate(double rotate);
    void updateShowGuideline(bool show);

    // Flags; applied to locked elements too.
    void updateSelected(bool isSelected);
    void updateChoiceMode(ChoiceMode mode);
    void updateIsInput(bool isInput);

protected:
    void notifyListeners();

private:
    ElementConfigPtr m_value;
    ListenerList m_listeners;
};

} // namespace zuno::editor
