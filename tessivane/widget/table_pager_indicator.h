#pragma once

#include "tessivane_export.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QHBoxLayout;

namespace tessivane {

/// The kinds of box of the page-number bar.
enum class PagerItemTypes { Prev, Next, Ellipsis, Number };

/// One box of the page-number bar: its kind, the page a tap on it shows (none for the ellipsis
/// and a disabled arrow) and whether it is the current page.
struct PagerItem
{
    PagerItemTypes type = PagerItemTypes::Number;
    std::optional<int> target;
    bool isCurrent = false;
    /// "<", ">", "..." or the page number counted from 1.
    QString label() const;

    friend bool operator==(const PagerItem &, const PagerItem &) = default;
};

/// The page-number bar under long lists: the first and last page, a window of five pages around
/// the current one, ellipses where pages are skipped and the two arrows. It keeps the current
/// page and tells its owner which page to load; it loads nothing itself and reports nothing
/// when it appears (the owner shows the page it starts on). A new bar starts at the first page,
/// or at the page the owner names (the page it shows again after a reload).
class TESSIVANE_EXPORT TablePagerIndicator : public QWidget
{
    Q_OBJECT

public:
    /// `onPageChanged` gets the total pages and the page index counted from 0. `startPage`
    /// (from 0) is kept within the pages there are.
    TablePagerIndicator(int totalCount,
                        int pageSize,
                        std::function<void(int totalPages, int pageIndex)> onPageChanged,
                        int startPage = 0,
                        QWidget *parent = nullptr);

    int totalPages() const { return m_totalPages; }
    int currentPage() const { return m_currentPage; }

    /// The boxes of the bar for `totalPages` pages with `currentPage` (from 0) current.
    static QList<PagerItem> generatePager(int totalPages, int currentPage);
    /// The boxes as a line of text: "[3]" the current page, "(<)" a disabled arrow.
    static QString describe(const QList<PagerItem> &items);

    /// Applies a tap on `item`: shows its target page, then reports (once per change).
    void pageItem(const PagerItem &item);

    static constexpr int kWindowSize = 5;
    static constexpr int kSideDiff = kWindowSize / 2;

private:
    void rebuild();
    void executeCallback();

    int m_pageSize;
    int m_totalPages;
    int m_currentPage = 0;
    std::optional<std::pair<int, int>> m_lastReported;
    std::function<void(int, int)> m_onPageChanged;
    QHBoxLayout *m_row;
};

} // namespace tessivane
