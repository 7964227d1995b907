#pragma once

#include "tessivane_export.h"

#include <QWidget>

#include <functional>

namespace tessivane {

/// The "exit" control at the left end of a screen's action bar: a back arrow and the word,
/// tappable as one (object name "exit").
class TESSIVANE_EXPORT ButtonExitWidget final : public QWidget
{
    Q_OBJECT

public:
    ButtonExitWidget(std::function<void()> onTap, QWidget *parent);
};

} // namespace tessivane
