/*
 * Builds a window laid out like the editor page's element palette and provides the fixture's state
 * machine on it, so widgets opened from that window can read it. The constructor lays out six
 * named tiles in a 92-pixel column, keeps the icon tile, shows the window and makes it the host of
 * overlay dialogs. The destructor dismisses every open overlay and then clears that host.
 */
#pragma once

#include "editor_fixture.h"

#include <common/provider.h>
#include <generated/l10n.h>
#include <widget/overlay_dialog.h>
#include <widget/widget_colors.h>

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

/// A window standing in for the editor page where the icon picker opens: the element palette's
/// column with its tiles, the editor state machine provided above it, over the fake service.
class IconPickerHost
{
public:
    explicit IconPickerHost(EditorFixture &fixture)
    {
        window.resize(760, 460);
        window.move(40, 40);
        tessivane::WidgetColors::fillBackground(window, tessivane::WidgetColors::pageBackground());
        tessivane::ProviderScope::attach(&window)->provideValue(fixture.bloc);
        auto *palette = new QWidget(&window);
        palette->setGeometry(0, 0, 92, 460);
        tessivane::WidgetColors::fillBackground(*palette, Qt::white);
        auto *column = new QVBoxLayout(palette);
        column->setContentsMargins(8, 16, 8, 16);
        column->setSpacing(8);
        const tessivane::S &s = tessivane::S::current();
        // The tile names come from the current locale's strings, so the layout follows the loaded
        // language.
        for (const QString &name : {s.editor_text(), s.editor_barcode(), s.editor_qrcode(),
                                    s.editor_image(), s.editor_icon(), s.editor_table()}) {
            auto *tile = new QLabel(name, palette);
            tile->setAlignment(Qt::AlignCenter);
            tile->setFixedSize(76, 52);
            // Only the icon tile gets the darker background, so it looks like the chosen tile.
            tile->setStyleSheet(QStringLiteral("QLabel { color: #535D6C; border-radius: 3px; background: %1; }")
                                    .arg(name == s.editor_icon() ? "#E1E7F2" : "#F5F8FC"));
            column->addWidget(tile);
            // The tile is owned by `palette` and, through it, by `window`, so `iconTile` stays
            // valid as long as the host does.
            if (name == s.editor_icon()) {
                iconTile = tile;
            }
        }
        column->addStretch();
        window.show();
        tessivane::OverlayDialog::setHostWindow(&window);
    }

    ~IconPickerHost()
    {
        // Open overlays are dismissed before the host is cleared, so none is left attached to a
        // window that is about to be destroyed.
        for (const QString &tag : tessivane::OverlayDialog::openTags()) {
            tessivane::OverlayDialog::dismiss(tag);
        }
        tessivane::OverlayDialog::setHostWindow(nullptr);
    }

    QWidget window;
    QWidget *iconTile = nullptr;
};
