/*
 * Builds the page bar. generatePager turns a page count and the current page into a row of boxes:
 * the arrows, the first and last page, a window around the current page, and ellipses. rebuild
 * replaces the layout's boxes with one PagerIndicatorItem for each entry. A tap goes through
 * pageItem, which moves the current page, schedules a rebuild and reports through executeCallback,
 * which skips a report equal to the previous one.
 */
#include "widget/table_pager_indicator.h"

#include "widget/pager_indicator_item.h"

#include <QHBoxLayout>
#include <QTimer>

#include <algorithm>

namespace tessivane {

QString PagerItem::label() const
{
    switch (type) {
    case PagerItemTypes::Prev:
        return QStringLiteral("<");
    case PagerItemTypes::Next:
        return QStringLiteral(">");
    case PagerItemTypes::Ellipsis:
        return QStringLiteral("...");
    case PagerItemTypes::Number:
        return QString::number(target.value_or(0) + 1);
    }
    return {};
}

TablePagerIndicator::TablePagerIndicator(int totalCount,
                                         int pageSize,
                                         std::function<void(int, int)> onPageChanged,
                                         int startPage,
                                         QWidget *parent)
    : QWidget(parent)
    , m_pageSize(std::max(1, pageSize))
    , m_totalPages(totalCount <= 0 ? 0 : (totalCount + m_pageSize - 1) / m_pageSize)
    , m_currentPage(std::clamp(startPage, 0, std::max(0, m_totalPages - 1)))
    , m_onPageChanged(std::move(onPageChanged))
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(6); // 3 pixels on either side of each box
    // The bar is built only; nothing is reported at construction.
    rebuild();
}

QList<PagerItem> TablePagerIndicator::generatePager(int totalPages, int currentPage)
{
    const int T = totalPages;
    const int c = currentPage;
    auto number = [c](int index) {
        return PagerItem{PagerItemTypes::Number, index, index == c};
    };
    QList<PagerItem> items;
    // The previous arrow targets c - 1, and has no target on the first page.
    items.append({PagerItemTypes::Prev, c > 0 ? std::optional<int>(c - 1) : std::nullopt, false});
    items.append(number(0));

    // The window of pages around the current one, inside the first and the last page.
    QList<int> window;
    // The window is c ± 2 clipped to 1..T-2, keeping the first and last page out of it: T = 10, c
    // = 0 gives 1, 2.
    for (int i = std::max(c - kSideDiff, 1); i <= std::min(c + kSideDiff, T - 2); ++i) {
        window.append(i);
    }
    bool touchesStart = window.contains(1);
    bool touchesEnd = window.contains(T - 2);
    const int n = int(window.size());
    // A window clipped at one end is extended at the other end up to five pages while pages
    // remain: T = 10, c = 0 grows from 1, 2 to 1..5.
    if (n < kWindowSize) {
        if (touchesStart) {
            for (int k = 0; k < kWindowSize - n && window.last() + 1 < T - 1; ++k) {
                window.append(window.last() + 1);
                touchesEnd = touchesEnd || window.last() == T - 2;
            }
        }
        if (touchesEnd) {
            for (int k = 0; k < kWindowSize - n && window.first() - 1 >= 1; ++k) {
                window.prepend(window.first() - 1);
                touchesStart = touchesStart || window.first() == 1;
            }
        }
    }
    for (int index : std::as_const(window)) {
        items.append(number(index));
    }
    // With a single page the first page is also the last, so it is not added twice.
    if (T > 1) {
        items.append(number(T - 1));
    }
    items.append({PagerItemTypes::Next, c < T - 1 ? std::optional<int>(c + 1) : std::nullopt, false});

    const bool full = window.size() == kWindowSize;
    // For a full window clear of page index 1, that page is added right after the first page, and
    // the ellipsis only from c = 5 on, when index 2 is skipped. T = 20, c = 10 gives "< 1 2 ... 9
    // 10 [11] 12 13 ... 19 20 >".
    if (!touchesStart && full) {
        items.insert(2, number(1));
        if (c > 4) {
            items.insert(3, PagerItem{PagerItemTypes::Ellipsis, std::nullopt, false});
        }
    }
    if (!touchesEnd && full) {
        const qsizetype last = items.size() - 2; // number T - 1, before the next arrow
        if (c < T - 5) {
            items.insert(last, PagerItem{PagerItemTypes::Ellipsis, std::nullopt, false});
        }
        // The index is taken again after the ellipsis insert, so page T-2 lands between the
        // ellipsis and the last page.
        items.insert(items.size() - 2, number(T - 2));
    }
    return items;
}

QString TablePagerIndicator::describe(const QList<PagerItem> &items)
{
    QStringList parts;
    for (const PagerItem &item : items) {
        QString label = item.label();
        if (item.isCurrent) {
            label = QLatin1Char('[') + label + QLatin1Char(']');
        } else if (item.type != PagerItemTypes::Ellipsis && item.type != PagerItemTypes::Number
                   && !item.target) {
            label = QLatin1Char('(') + label + QLatin1Char(')');
        }
        parts.append(label);
    }
    return parts.join(QLatin1Char(' '));
}

void TablePagerIndicator::pageItem(const PagerItem &item)
{
    // A box with no target leaves the page unchanged but still goes to executeCallback, which
    // reports unless that pair was the last one reported.
    if (item.target) {
        m_currentPage = *item.target;
        // The tapped box is replaced with the bar; rebuild once its tap has returned.
        QTimer::singleShot(0, this, &TablePagerIndicator::rebuild);
    }
    executeCallback();
}

void TablePagerIndicator::executeCallback()
{
    const std::pair<int, int> pair{m_totalPages, m_currentPage};
    // The pair compares both the page count and the page, so tapping the current page again
    // reports nothing.
    if (m_lastReported && *m_lastReported == pair) {
        return;
    }
    m_lastReported = pair;
    if (m_onPageChanged) {
        m_onPageChanged(m_totalPages, m_currentPage);
    }
}

void TablePagerIndicator::rebuild()
{
    while (QLayoutItem *old = m_row->takeAt(0)) {
        // Deletes each old box, including the one whose tap led here, which is why pageItem defers
        // this call.
        delete old->widget();
        delete old;
    }
    for (const PagerItem &item : generatePager(m_totalPages, m_currentPage)) {
        // Each box captures its own copy of its item.
        auto *box = new PagerIndicatorItem(item, [this, item] { pageItem(item); }, this);
        m_row->addWidget(box);
        box->show();
    }
}

} // namespace tessivane
