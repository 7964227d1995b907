#pragma once

#include <QString>

namespace tessivane {

/// Which pages a print takes: all of them, the one shown, or a range.
enum class PageType { All, CurrentPage, PageRange };

/// "PageType.all", "PageType.currentPage", "PageType.pageRange".
inline QString toString(PageType type)
{
    switch (type) {
    case PageType::All:
        return QStringLiteral("PageType.all");
    case PageType::CurrentPage:
        return QStringLiteral("PageType.currentPage");
    case PageType::PageRange:
        return QStringLiteral("PageType.pageRange");
    }
    return {};
}

} // namespace tessivane
