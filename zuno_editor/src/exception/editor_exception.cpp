/*
 * Carries a Qt message through std::runtime_error as UTF-8 text and returns it as a QString.
 */
#include "zuno_editor/exception/editor_exception.h"

#include <QString>

namespace zuno::editor {

EditorException::EditorException(const QString &message)
    : std::runtime_error(message.toStdString())
{}

QString EditorException::message() const
{
    return QString::fromStdString(what());
}

} // namespace zuno::editor
