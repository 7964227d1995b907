#pragma once

#include "model/entity/template_data.h"
#include "tessivane_export.h"

#include <QFuture>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tessivane {

/// The new-label dialog: a label's name, size, unit and rows and columns with their gaps, with a
/// picture of the sheet. Given a record it is the editor's label-setting dialog: it shows the
/// record in its unit (an inch record's millimetres as inches) and hands the confirmed copy to
/// the callback; without one it starts from the default label and opens the editor on confirm.
/// It works with the `CreateBloc` of the opener's route.
class TESSIVANE_EXPORT CreatePage
{
public:
    explicit CreatePage(QString tag,
                        std::optional<TemplateData> templateData = std::nullopt,
                        std::function<void(const TemplateData &)> callback = {});

    /// Opens the dialog over the window of `context`; completes when it closes. A click beside
    /// it closes it as Cancel does.
    QFuture<void> show(QWidget *context);

    const QString &tag() const { return m_tag; }

    /// The record a new label starts with: 100 × 80 mm, one row and column, no gaps.
    static TemplateData defaultRecord();

    /// Where the sheet picture sits in the preview area and how big one label is in it.
    struct PreviewGeometry
    {
        QRectF box;
        QSizeF cell;
    };
    static PreviewGeometry previewGeometry(const TemplateData &record);

    static constexpr QSize kSize{872, 446};
    static constexpr QSize kPreviewArea{480, 360};

private:
    QString m_tag;
    std::optional<TemplateData> m_templateData;
    std::function<void(const TemplateData &)> m_callback;
    QPointer<QWidget> m_superContext;
};

} // namespace tessivane
