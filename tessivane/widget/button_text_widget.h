#pragma once

#include "common/text_style_builder.h"
#include "tessivane_export.h"

#include <QLabel>

#include <functional>

namespace tessivane {

/// A bare text in a given style that reacts to a tap.
class TESSIVANE_EXPORT ButtonTextWidget : public QLabel
{
    Q_OBJECT

public:
    ButtonTextWidget(const QString &text,
                     const TextStyle &style,
                     std::function<void()> onTap,
                     QWidget *parent = nullptr);
};

} // namespace tessivane
