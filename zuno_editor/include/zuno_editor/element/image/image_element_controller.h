#pragma once

#include "zuno_editor/element/base/base_element_controller.h"
#include "zuno_editor/element/image/image_element_config.h"

#include <QFuture>
#include <QSizeF>

#include <memory>

namespace zuno::editor {

/// The controller of one image element: keeps the decoded picture in step with the box. Every
/// resize publishes the new box at once (the picture is drawn into it meanwhile) and decodes the
/// stored picture again at the new size, swapping it in when decoding ends; a decode overtaken
/// by a later resize, or finished for a box the element no longer has, is dropped.
class ImageElementController : public BaseElementController
{
public:
    explicit ImageElementController(ElementConfigPtr value);
    ~ImageElementController() override;

    /// The current model as its kind.
    ImageElementConfigPtr config() const { return valueAs<ImageElementConfig>(); }

    /// Fills the canvas of `canvasSize`: x = y = 0, the box the canvas size.
    QFuture<void> updateIsFit(const QSizeF &canvasSize);
    void updateRatioScale(bool isRatioScale);
    /// A new picture from a file or a web address, resized to the box as it is now. Fails with
    /// the loader's error and publishes nothing when the picture cannot be had.
    QFuture<void> updateLocalImagePath(const QString &path);
    QFuture<void> updateCloudImagePath(const QString &url);

    void updateSize(double width, double height) override;
    void updateWidth(double width) override;
    void updateHeight(double height) override;
    void updateXW(double x, double width) override;
    void updateYH(double y, double height) override;
    void updateXYWH(double x, double y, double width, double height, OpePointType type) override;

    /// Completes when the picture of the latest resize has been swapped in (or dropped).
    QFuture<void> lastResize() const { return m_lastResize; }

private:
    /// Decodes the stored picture for a box of `width` × `height` and then publishes `patch`
    /// with it, unless a later resize started meanwhile.
    QFuture<void> resizeTo(ImageElementPatch patch);
    QFuture<void> replacePicture(QFuture<QImage> loading);

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    quint64 m_resizeGeneration = 0;
    QString m_decodedData;
    quint64 m_pictureGeneration = 0;
    QFuture<void> m_lastResize;
};

} // namespace zuno::editor
