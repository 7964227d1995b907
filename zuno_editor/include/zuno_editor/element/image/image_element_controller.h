#pragma once

#include "zuno_editor/element/base/base_element_controller.h"
#include "zuno_editor/element/image/image_element_config.h"
#include "zuno_editor/public/picture_reader.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <qcoro/qcorotask.h>

namespace zuno::editor {

/// The controller of one image element: keeps the picture in step with the box. Every resize
/// publishes the new box at once (the picture is drawn into it meanwhile) and decodes the stored
/// picture again at the new size in the background, swapping it in when decoding ends; a decode
/// overtaken by a later resize, or finished for a box the element no longer has, is dropped.
/// Decoded pixels go to the shared `DecodedPictureCache`; the model holds only their key.
///
/// It is a QObject so that its picture work can follow its lifetime: a task still decoding when
/// the element's view goes ends without touching it.
class ImageElementController : public QObject, public BaseElementController
{
    Q_OBJECT
public:
    explicit ImageElementController(ElementConfigPtr value);
    ~ImageElementController() override;

    /// The current model as its kind.
    ImageElementConfigPtr config() const { return valueAs<ImageElementConfig>(); }

    /// Fills the canvas of `canvasSize`: x = y = 0, the box the canvas size (published at
    /// once); completes when the picture for it is in (or dropped).
    QCoro::Task<> updateIsFit(QSizeF canvasSize);
    void updateRatioScale(bool isRatioScale);
    /// A new picture from a file or a web address, decoded at no more than the box's size and
    /// resized to the box as it is when it has arrived. Fails with the loader's
    /// ImageLoadException (whose fault tells why) and publishes nothing when the picture cannot
    /// be had. A newer picture, or the end of this controller, stops a local one still being read.
    QCoro::Task<> updateLocalImagePath(QString path);
    QCoro::Task<> updateCloudImagePath(QString url);

    void updateSize(double width, double height) override;
    void updateWidth(double width) override;
    void updateHeight(double height) override;
    void updateXW(double x, double width) override;
    void updateYH(double y, double height) override;
    void updateXYWH(double x, double y, double width, double height, OpePointType type) override;

    /// Completes when the picture of the latest resize started so far has been swapped in (or
    /// dropped), also when this controller is destroyed meanwhile.
    QCoro::Task<> lastResize() const;

private:
    /// Publishes `patch` (a new box) at once, then decodes the stored picture for that box and
    /// swaps it in, unless a later resize started or the box or picture changed meanwhile.
    QCoro::Task<> resizeTo(ImageElementPatch patch);
    QCoro::Task<> replacePicture(QFuture<QImage> loading);
    /// Stops the reading of a local picture under way, if any.
    void stopPictureReading();
    /// The element's box in whole pixels: the most a new picture is decoded at.
    QSize drawnBox() const;

    quint64 m_resizeGeneration = 0;
    quint64 m_pictureGeneration = 0;
    /// Finished by the latest resize task when its picture is in or dropped.
    QFuture<void> m_lastResize;
    /// Stops the local picture being read: a newer picture or the end of this controller.
    PictureStop m_pictureStop;
};

} // namespace zuno::editor
