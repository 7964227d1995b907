#pragma once

#include <QString>

namespace tessivane {

/// Which list the cloud image chooser shows: the folders, or the files of one folder.
enum class DataListType { FolderList, DataList };

/// "DataListType.folderList" or "DataListType.dataList".
inline QString toString(DataListType type)
{
    return type == DataListType::FolderList ? QStringLiteral("DataListType.folderList")
                                            : QStringLiteral("DataListType.dataList");
}

} // namespace tessivane
