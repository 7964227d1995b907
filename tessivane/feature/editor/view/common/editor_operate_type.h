#pragma once

#include "model/enums/enum.h"
#include "tessivane_export.h"

#include <QList>
#include <QString>

namespace tessivane::editor {

/// One item of the operation bar: its shown text, its icon and its operation.
struct EditorOperateTypeModel
{
    QString name;
    QString icon;
    EditorOperateType type;
};

/// The operation bar's items in the order they stand, texts in the current language.
TESSIVANE_EXPORT QList<EditorOperateTypeModel> editorOperateList();

} // namespace tessivane::editor
