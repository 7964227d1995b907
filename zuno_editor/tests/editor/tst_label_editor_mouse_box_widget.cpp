/*
 * Tests the layer that draws the mouse selection box. It stays hidden until its BoxValueNotifier
 * holds a box whose last flag is set, and hides again on a default config. The static paintBox
 * draws an outline and a light fill onto any painter.
 */
#include <zuno_editor/editor/label_editor_mouse_box_widget.h>

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace zuno::editor;

class LabelEditorMouseBoxWidgetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layerFollowsTheBox()
    {
        BoxValueNotifier notifier;
        QWidget area;
        area.resize(300, 200);
        auto *layer = new LabelEditorMouseBoxWidget(notifier, &area);
        // The layer covers the whole area, so a box anywhere in it is drawn.
        layer->setGeometry(area.rect());
        area.show();
        QVERIFY(layer->isHidden());
        notifier.setValue({100, 100, 50, 60, true});
        QVERIFY(layer->isVisible());
        notifier.setValue(LabelEditorMouseBoxConfig{});
        QVERIFY(layer->isHidden());
    }

    void paintsOutlineAndLightFill()
    {
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The block ends the painter before the pixels are read.
            QPainter painter(&image);
            // Dragged up-left: drawn the same as down-right.
            LabelEditorMouseBoxWidget::paintBox(painter, {150, 120, 50, 60, true});
        }
        // The two corners normalise to x 50 to 150 and y 60 to 120. So x 50 is on the outline, and
        // (160, 90) and (100, 130) fall outside.
        const QColor outline = image.pixelColor(50, 90);
        QVERIFY2(outline.blue() > 100 && outline.red() < 100, qPrintable(outline.name()));
        // Inside: the selection colour at one tenth over white.
        const QColor fill = image.pixelColor(100, 90);
        QVERIFY2(fill.red() > 220 && fill.red() < 250 && fill.blue() > fill.red(),
                 qPrintable(fill.name()));
        // Outside the box: untouched.
        QCOMPARE(image.pixelColor(160, 90), QColor(Qt::white));
        QCOMPARE(image.pixelColor(100, 130), QColor(Qt::white));
    }
};

QTEST_MAIN(LabelEditorMouseBoxWidgetTest)
#include "tst_label_editor_mouse_box_widget.moc"
