#pragma once

#include "tessivane_export.h"

#include <QWidget>

namespace tessivane {

/// What an empty list shows: a picture (200 × 125) over a line of text, centred.
class TESSIVANE_EXPORT ListViewEmptyWidget : public QWidget
{
    Q_OBJECT

public:
    ListViewEmptyWidget(const QString &picture, const QString &text, QWidget *parent = nullptr);
};

} // namespace tessivane
