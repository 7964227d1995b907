#pragma once

#include "tessivane_export.h"

#include <QLabel>

#include <optional>

class QBoxLayout;

namespace tessivane {

/// The line a page that needs the web service shows at its top when the run names no service:
/// what the service is for and how to try it with the local test service. The same text is
/// what a call that needed the service reports.
class TESSIVANE_EXPORT NoServiceNotice : public QLabel
{
    Q_OBJECT

public:
    explicit NoServiceNotice(QWidget *parent = nullptr);

    /// Whether the run's settings name a web service.
    static bool serviceConfigured();

    /// Adds a notice to the end of `layout`, with `around` as space around it, when no service
    /// is configured; returns it, or nullptr when there is a service.
    /// What a page that shows the notice still has to say of `error`: nothing when it is the
    /// notice's own text, which the page already says in place.
    static std::optional<QString> unsaid(const std::optional<QString> &error);

    static NoServiceNotice *addIfNeeded(QBoxLayout *layout,
                                        QWidget *parent,
                                        QMargins around = QMargins());
};

} // namespace tessivane
