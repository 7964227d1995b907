#pragma once

#include "tessivane_export.h"

#include <QString>
#include <QWidget>

namespace tessivane {

/// The header of a side panel: the panel's icon and its title on one row. The element property
/// panels show the element kind's icon and name with it, the document printing panels the
/// document icon and "document printing".
class TESSIVANE_EXPORT EditorElementTypeWidget final : public QWidget
{
    Q_OBJECT

public:
    /// `icon`: the asset name of the picture ("edit_text_nor.svg").
    EditorElementTypeWidget(const QString &icon, const QString &title, QWidget *parent = nullptr);

    static constexpr int kHeight = 36;
    static constexpr int kIconWidth = 20;
    static constexpr int kGap = 5;
};

} // namespace tessivane
