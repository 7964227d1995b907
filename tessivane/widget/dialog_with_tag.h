#pragma once

#include "common/provider.h"
#include "widget/overlay_dialog.h"

#include <QFuture>
#include <QWidget>

#include <optional>

namespace tessivane {

/// A dialog opened under a tag its caller chose (a new random version-4 UUID per opening) that
/// hands back what the user picked: the printer dialogs return the chosen printer. A subclass
/// builds in `dialog` the view actually shown, typically itself under a scope that provides the
/// dialog's own state machine, made from the caller's view tree; that state machine ends when
/// the dialog closes. Neither Escape nor a click beside it closes it.
///
///     class BleSearchDialog final : public DialogWithTag<BlePrinter> { ... };
///     auto picked = co_await BleSearchDialog(OverlayDialog::newTag()).show(this);
template<typename Result>
class DialogWithTag : public QWidget
{
public:
    explicit DialogWithTag(QString tag, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_tag(std::move(tag))
    {}

    const QString &tag() const { return m_tag; }

    /// The view to show, made for the caller at `context`.
    virtual QWidget *dialog(QWidget *context) = 0;

    /// Opens the dialog under its tag over the window of `context`. The future completes when
    /// the dialog closes, with the result given to `dismiss`, or with none.
    QFuture<std::optional<Result>> show(QWidget *context)
    {
        // The view finds its opener's state machines while it is being built, before the
        // overlay takes it in.
        setLookupParent(this, context);
        return OverlayDialog::show(m_tag, dialog(context), OverlayOptions{}, context)
            .then([](const std::any &result) -> std::optional<Result> {
                if (const auto *value = std::any_cast<Result>(&result)) {
                    return *value;
                }
                return std::nullopt;
            });
    }

    /// Closes the dialog of this tag, also under other open dialogs, completing `show` with
    /// `result`.
    void dismiss(std::optional<Result> result = std::nullopt)
    {
        std::any value;
        if (result) {
            value = *result;
        }
        OverlayDialog::dismiss(m_tag, std::move(value));
    }

private:
    QString m_tag;
};

} // namespace tessivane
