#pragma once

#include <QList>

#include <memory>

namespace zuno::editor {

class BaseElementConfig;

/// What an element model may ask of the document that holds it: the element models in document
/// order (bottom first). Element-value sources find the element they name through it. The
/// document controller implements it; a model only points at it and never owns it.
class ElementDocument
{
public:
    virtual ~ElementDocument() = default;
    virtual QList<std::shared_ptr<const BaseElementConfig>> documentElementList() const = 0;
};

} // namespace zuno::editor
