#pragma once

#include <QString>

namespace tessivane::fake {

class FakeService;

/// Serves a template file of a `width` × `height` mm label named `name` whose barcode counts
/// three labels, and gives its path on the service (for `FakeService::url`).
QString printTemplate(FakeService &service, const QString &name, int width, int height);

} // namespace tessivane::fake
