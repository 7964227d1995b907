#pragma once

#include "tessivane_export.h"

#include <QWidget>

#include <functional>

namespace tessivane {

/// What an empty template list shows: a picture and a sentence whose link starts a new label.
class TESSIVANE_EXPORT TemplateEmptyWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TemplateEmptyWidget(std::function<void()> onCreate, QWidget *parent = nullptr);
};

} // namespace tessivane
