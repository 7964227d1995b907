#pragma once

#include "tessivane_export.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tessivane::document {

class PdfRenderer;

/// What the document state machines reach besides their repository: the short warning and error
/// notices they show in passing, the loading overlay of the dialog facility (shown over whatever is open,
/// with an optional text), and the document open dialog. Every member left empty is the
/// application's own (`withDefaults`); tests give their own.
struct TESSIVANE_EXPORT DocumentHooks
{
    std::function<void(const QString &text)> warn;
    std::function<void(const QString &text)> error;
    std::function<void(const std::optional<QString> &text)> showLoading;
    std::function<void()> dismissLoading;
    /// The chosen document, or none when the dialog was cancelled.
    std::function<std::optional<QString>()> pickDocument;
    /// A short success notice (where a print went).
    std::function<void(const QString &text)> success;
    /// A new renderer for a document to be opened (`PdfRenderer` with its usual bounds).
    std::function<std::shared_ptr<PdfRenderer>()> makeRenderer;

    /// These hooks with every empty member filled in: success, warning and error notices over the
    /// application's window, one loading overlay for the whole application, and the system open dialog for
    /// documents.
    DocumentHooks withDefaults() const;

    /// Reports the error being handled (call it in a catch block): the loading overlay closes
    /// and the error's text shows as an error notice (nothing for an expired sign-in).
    void reportFailure() const;
};

} // namespace tessivane::document
