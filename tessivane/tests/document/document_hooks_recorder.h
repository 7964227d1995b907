#pragma once

#include <QStringList>

#include <feature/document/document_hooks.h>

#include <memory>
#include <optional>

/// Document hooks that record what the state machines show instead of showing it.
struct DocumentHooksRecorder
{
    struct Log
    {
        QStringList warnings;
        QStringList errors;
        /// Every text the loading overlay was shown with ("" for none), in order.
        QStringList loadingShown;
        bool loadingOpen = false;
        /// What the open dialog answers.
        std::optional<QString> picked;
        int picks = 0;
    };
    std::shared_ptr<Log> log = std::make_shared<Log>();

    tessivane::document::DocumentHooks hooks() const
    {
        tessivane::document::DocumentHooks hooks;
        hooks.warn = [log = log](const QString &text) { log->warnings.append(text); };
        hooks.error = [log = log](const QString &text) { log->errors.append(text); };
        hooks.showLoading = [log = log](const std::optional<QString> &text) {
            log->loadingShown.append(text.value_or(QString()));
            log->loadingOpen = true;
        };
        hooks.dismissLoading = [log = log] { log->loadingOpen = false; };
        hooks.pickDocument = [log = log] {
            ++log->picks;
            return log->picked;
        };
        return hooks;
    }
};
