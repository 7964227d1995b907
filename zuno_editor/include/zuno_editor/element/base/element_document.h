#pragma once

#include <QList>

#include <memory>

namespace zuno::editor {

class BaseElementConfig;

/// What an element model may ask of the document that holds it: the element models in document
/// order (bottom first). Element-value sources find the element they name through it. The
/// document controller implements it; a model only links to it (`DocumentRef`) and never owns it.
class ElementDocument
{
public:
    ElementDocument();
    virtual ~ElementDocument();
    ElementDocument(const ElementDocument &) = delete;
    ElementDocument &operator=(const ElementDocument &) = delete;

    virtual QList<std::shared_ptr<const BaseElementConfig>> documentElementList() const = 0;

protected:
    /// From here on every link to this document reads as empty. A document calls it first
    /// thing in its destructor, before any of its parts go.
    void detachDocumentLinks();

private:
    friend class DocumentRef;
    std::shared_ptr<ElementDocument *> m_handle;
};

/// A model's link to the document that holds it. Models are shared values that may outlive the
/// document (an undo record, a clipboard, a rendering in progress): once the document is gone
/// the link reads as null instead of pointing at freed memory.
class DocumentRef
{
public:
    DocumentRef() = default;
    DocumentRef(ElementDocument *document) // NOLINT(google-explicit-constructor): a link is made by assignment
        : m_handle(document ? document->m_handle : nullptr)
    {}

    ElementDocument *get() const
    {
        const auto handle = m_handle.lock();
        return handle ? *handle : nullptr;
    }
    operator ElementDocument *() const { return get(); } // NOLINT(google-explicit-constructor)
    ElementDocument *operator->() const { return get(); }

private:
    std::weak_ptr<ElementDocument *> m_handle;
};

} // namespace zuno::editor
