#pragma once

#include "tessivane_export.h"

#include <QString>

class QWidget;

namespace tessivane {

/// Short notices that close by themselves: a success, a warning or an error that needs no
/// answer, each with its icon, at the centre of the window for 2.5 seconds. Every call shows a
/// notice of its own; one does not replace another.
class TESSIVANE_EXPORT ToastHolder
{
public:
    enum class Kind { Success, Warn, Error };

    static void warn(const QString &text, QWidget *context = nullptr);
    static void success(const QString &text, QWidget *context = nullptr);
    static void error(const QString &text, QWidget *context = nullptr);

    /// How long a notice stays, fading out at its end.
    static constexpr int kShowMs = 2500;

private:
    static void show(Kind kind, const QString &text, QWidget *context);
};

} // namespace tessivane
