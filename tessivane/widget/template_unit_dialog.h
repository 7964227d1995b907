#pragma once

#include "model/enums/enum.h"
#include "tessivane_export.h"

#include <QFuture>
#include <QString>

#include <functional>

class QWidget;

namespace tessivane {

/// The unit pop-up of the new-label dialog: "mm" and "inch" under the unit field, the current
/// unit marked; choosing one calls back with it and closes the pop-up; a click beside it closes
/// it without a choice.
class TESSIVANE_EXPORT TemplateUnitDialog
{
public:
    TemplateUnitDialog(QString tag, TemplateUnit templateUnit, std::function<void(TemplateUnit)> onSelected);

    QFuture<void> show(QWidget *anchor) const;

    const QString &tag() const { return m_tag; }

    static constexpr int kWidth = 83;

private:
    QString m_tag;
    TemplateUnit m_templateUnit;
    std::function<void(TemplateUnit)> m_onSelected;
};

} // namespace tessivane
