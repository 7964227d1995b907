#pragma once

#include "common/color_palette.h"
#include "common/text_style_builder.h"

#include <QWidget>

#include <memory>

namespace tessivane {

/// The base of the application's screens. `buildWidget` fills the screen from the palette and
/// the text styles: once before the screen is first shown (or grabbed), and again for every new
/// app state whose palette is another object, which is every new app state (a sign-in, a
/// language change). Write it so that running it again brings the screen up to date rather
/// than adding a second set of children.
///
/// A screen outside the application (a test) is built once with a light palette.
class BaseStatefulState : public QWidget
{
    Q_OBJECT

public:
    explicit BaseStatefulState(QWidget *parent = nullptr);

protected:
    virtual void buildWidget(const ColorPalette &palette, const TextStyleBuilder &styles) = 0;

    bool event(QEvent *event) override;

private:
    void rebuild();

    bool m_built = false;
    std::shared_ptr<const ColorPalette> m_palette;
};

/// The same base for views that keep no state of their own.
using BaseStatelessWidget = BaseStatefulState;

} // namespace tessivane
