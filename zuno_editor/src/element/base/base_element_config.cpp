/*
 * Supplies the shared parts of element configs: unique element keys, the quarter-turn test, and
 * text formatting of numbers, colours and base fields used by each config's toString.
 */
#include "zuno_editor/element/base/base_element_config.h"

#include "element/base/element_patch_p.h"

#include <QStringList>

#include <atomic>
#include <cmath>

namespace zuno::editor {

ElementKey ElementKey::create()
{
    // One process-wide counter starting at 1. The atomic keeps keys unique across threads, and
    // relaxed ordering is enough because only the counter's value matters.
    static std::atomic<std::uint64_t> next{1};
    return ElementKey{next.fetch_add(1, std::memory_order_relaxed)};
}

QString ElementKey::toString() const
{
    return QStringLiteral("[#%1]").arg(id);
}

BaseElementConfig::~BaseElementConfig() = default;

QString BaseElementConfig::toString() const
{
    return baseFieldsText();
}

bool BaseElementConfig::isTurned() const
{
    // Any angle that is not a multiple of 180 counts as turned: 90, 270, -90 and 45 are turned,
    // while 0 and 180 are not.
    return std::fmod(rotate, 180.0) != 0;
}

// guidelineLabel names the showGuideline entry, so a caller can print it under its own label.
QString BaseElementConfig::baseFieldsText(const QString &guidelineLabel) const
{
    return QStringLiteral("key: ") + key.toString() + QStringLiteral(", x: ") + doubleText(x)
           + QStringLiteral(", y: ") + doubleText(y) + QStringLiteral(", width: ")
           + doubleText(width) + QStringLiteral(", height: ") + doubleText(height)
           + QStringLiteral(", minWidth: ") + doubleText(minWidth)
           + QStringLiteral(", minHeight: ") + doubleText(minHeight)
           + QStringLiteral(", isSelected: ") + boolText(isSelected)
           + QStringLiteral(", showROpe: ") + boolText(showROpe) + QStringLiteral(", showBOpe: ")
           + boolText(showBOpe) + QStringLiteral(", showBROpe: ") + boolText(showBROpe)
           + QStringLiteral(", ") + guidelineLabel + QStringLiteral(": ") + boolText(showGuideline)
           + QStringLiteral(", choiceMode: ") + editor::toText(choiceMode)
           + QStringLiteral(", borderSelectedColor: ") + colorText(borderSelectedColor)
           + QStringLiteral(", borderColor: ") + colorText(borderColor)
           + QStringLiteral(", borderLockedColor: ") + colorText(borderLockedColor)
           + QStringLiteral(", borderWidth: ") + doubleText(borderWidth)
           + QStringLiteral(", rotate: ") + doubleText(rotate) + QStringLiteral(", isLock: ")
           + boolText(isLock) + QStringLiteral(", shouldAddRecords: ") + boolText(shouldAddRecords);
}

QString defaultFontFamily()
{
    // "Alibaba PuHuiTi", the family every new text starts with.
    return QStringLiteral(u"\u963F\u91CC\u5DF4\u5DF4\u666E\u60E0\u4F53");
}

QString doubleText(double value)
{
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    // Uses the shortest round-trip form, then appends ".0" to whole numbers: 3 gives "3.0", 1.5
    // stays "1.5", and 1e+21 keeps its exponent.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e')) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString colorText(QRgb color)
{
    // Zero-padded to eight hex digits, so 0xff gives "Color(0x000000ff)".
    return QStringLiteral("Color(0x%1)").arg(color, 8, 16, QLatin1Char('0'));
}

namespace detail {

QString dataSourceListText(const QList<DataSource> &list)
{
    QStringList items;
    for (const DataSource &source : list) {
        items << source.toString();
    }
    // An empty list gives "[]".
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

} // namespace detail
} // namespace zuno::editor
