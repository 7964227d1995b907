#pragma once

#include "tessivane_export.h"

#include <QObject>
#include <QString>

class QPdfDocument;

namespace tessivane::document {

/// The page viewer's controller: the document the viewer of the document page shows. Made with
/// the first PDF that is opened and kept for every later one; opening another document replaces
/// the one shown, and the viewer goes back to its first page.
class TESSIVANE_EXPORT DocumentPdfController final : public QObject
{
    Q_OBJECT

public:
    explicit DocumentPdfController(const QString &path, QObject *parent = nullptr);
    ~DocumentPdfController() override;

    /// Shows the document at `path` (a document that cannot be read shows nothing).
    void open(const QString &path);

    QPdfDocument *document() const { return m_document; }
    /// Whether the document is still being read.
    bool isLoading() const;
    /// The number of pages; 0 while none is loaded.
    int pageCount() const;

Q_SIGNALS:
    /// The document finished loading, or failed to.
    void loadingChanged(bool loading);
    /// Another document is shown; the viewer starts at its first page.
    void documentOpened();

private:
    QPdfDocument *m_document;
};

} // namespace tessivane::document
