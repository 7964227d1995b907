/*
 * Each document owns a shared handle pointing at itself; destruction nulls it, so other holders
 * then read null.
 */
#include "zuno_editor/element/base/element_document.h"

namespace zuno::editor {

ElementDocument::ElementDocument()
    : m_handle(std::make_shared<ElementDocument *>(this))
{}

ElementDocument::~ElementDocument()
{
    detachDocumentLinks();
}

void ElementDocument::detachDocumentLinks()
{
    *m_handle = nullptr;
}

} // namespace zuno::editor
