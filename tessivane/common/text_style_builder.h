#pragma once

#include <QColor>
#include <QFont>

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QWidget;

namespace tessivane {

/// A text style: only what is set applies, the rest is inherited from the widget it is applied to.
struct TextStyle
{
    std::optional<double> fontSize; ///< logical pixels
    std::optional<QColor> color;
    std::optional<QFont::Weight> fontWeight;
    std::optional<double> height; ///< line height as a multiple of the font size
    std::optional<Qt::TextElideMode> overflow;

    /// `base` with the set size and weight.
    QFont font(const QFont &base) const;
    /// Sets font and text colour on `widget` (the text colour through its palette).
    void applyTo(QWidget *widget) const;

    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

/// Builds text styles from a size and optional colour, weight, line height and overflow. One
/// constant instance is handed to every screen.
class TextStyleBuilder
{
public:
    struct Named
    {
        std::optional<QColor> color;
        std::optional<QFont::Weight> fontWeight;
        std::optional<double> height;
        std::optional<Qt::TextElideMode> overflow;
    };

    /// The shared instance.
    static const TextStyleBuilder &instance();

    TextStyle build(double fontSize, const Named &named = {}) const;
};

/// For rows of fixed width whose texts change with the language: the largest pixel size from
/// `largest` down to `smallest` at which each text of `texts` fits on one line in its room (in
/// pixels), drawn in `base`; `smallest` when even that is too large.
int fittingFontSize(const QFont &base, const QList<std::pair<QString, int>> &texts, int largest, int smallest);

} // namespace tessivane
