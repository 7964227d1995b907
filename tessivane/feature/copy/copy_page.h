#pragma once

#include "model/bean/folder_data.h"
#include "tessivane_export.h"

#include <QFuture>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace tessivane {

/// The small dialog that asks where a copy of a template goes in the signed-in user's cloud: a
/// name (the caller's text at first) and one of the user's cloud template folders, the first
/// selected. It copies nothing itself: Save closes it and hands the name and the folder to the
/// callback (an empty name only warns). It works with the `CopyBloc` of the opener's route.
class TESSIVANE_EXPORT CopyPage
{
public:
    CopyPage(QString name,
             std::function<void(const QString &, const FolderData &)> callback,
             QString tag);

    /// Opens the dialog over the window of `context`; completes when it closes. A click beside
    /// it closes it without a call.
    QFuture<void> show(QWidget *context);

    const QString &tag() const { return m_tag; }

    static constexpr QSize kSize{375, 346};

private:
    QString m_name;
    std::function<void(const QString &, const FolderData &)> m_callback;
    QString m_tag;
};

} // namespace tessivane
