#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace tessivane {

/// Stands in for a page whose subsystem is not in the application yet: the page's picture and
/// title centred on the page, so navigation reaches it and shows where the user is. A page of
/// its own route also gets a bar with a back arrow.
class PlaceholderPage final : public QWidget
{
    Q_OBJECT

public:
    /// `icon`: the base name of a navigation picture ("portal_cloud").
    PlaceholderPage(const QString &icon,
                    const QString &title,
                    std::function<void()> onBack = {},
                    QWidget *parent = nullptr);

    const QString &title() const { return m_title; }

private:
    QString m_title;
};

/// Stands in for a dialog whose subsystem is not in the application yet: a small panel with the
/// dialog's title and a close mark.
namespace PlaceholderDialog {
/// Opens it over the window of `context` under a new tag; returns the tag. `onClosed` runs when
/// it closes.
QString show(QWidget *context, const QString &title, const QString &icon, std::function<void()> onClosed = {});
} // namespace PlaceholderDialog

} // namespace tessivane
