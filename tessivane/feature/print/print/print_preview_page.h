#pragma once

#include "feature/print/print/print_preview_state.h"
#include "model/entity/template_data.h"
#include "widget/dialog_with_tag.h"

#include <QPointer>

#include <memory>

class QLabel;

namespace tessivane {

class ButtonPrimaryWidget;
class ButtonTextWidget;
class ElidedText;
class FormattedLineEdit;
class PrintPreviewBloc;
class PrinterManageWidget;
class ProgressDialog;
class SvgIcon;
class TipDialog;
namespace print {
struct PrinterManageState;
}

/// The page image of the print preview, scaled down to fit its box when larger.
class TESSIVANE_EXPORT PrintPreviewImageBox final : public QWidget
{
    Q_OBJECT

public:
    explicit PrintPreviewImageBox(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

/// One round choice of the page range: its mark and its text; tapping it chooses it.
class TESSIVANE_EXPORT PageTypeChoice final : public QWidget
{
    Q_OBJECT

public:
    PageTypeChoice(const QString &text, std::function<void()> onTap, QWidget *parent = nullptr);

    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    SvgIcon *m_mark = nullptr;
    bool m_chosen = false;
    std::function<void()> m_onTap;
};

/// The print preview dialog: the pages of a template with its data records, the choice of
/// records and pages, the printer panel and Print. It shows the state machine of the route that
/// opened it, so a preview closed while loading finishes there without a view; it closes when
/// its print completes.
class TESSIVANE_EXPORT PrintPreviewPage final : public DialogWithTag<bool>
{
    Q_OBJECT

public:
    PrintPreviewPage(QString tag, TemplateData templateData, int canvasImageIndex = 0);
    ~PrintPreviewPage() override;

    /// Opens a new preview of `templateData` over the window of `context`.
    static QFuture<std::optional<bool>> open(QWidget *context,
                                             const TemplateData &templateData,
                                             int canvasImageIndex = 0);

    QWidget *dialog(QWidget *context) override;

    PrintPreviewBloc &bloc() const { return *m_bloc; }
    PrintPreviewImageBox *imageBox() const { return m_image; }
    QLabel *counter() const { return m_counter; }
    QWidget *selectLink() const;
    FormattedLineEdit *rangeInput() const { return m_range; }
    PageTypeChoice *choice(print::PageType type) const;
    ButtonPrimaryWidget *printButton() const { return m_print; }
    PrinterManageWidget *printerPanel() const { return m_panel; }
    QLabel *dataRange() const { return m_dataRange; }
    /// The notices of barcodes on the page that cannot be scanned once printed (hidden if none).
    QLabel *scanHint() const { return m_scanHint; }

private:
    void render(const print::PrintPreviewState &previous, const print::PrintPreviewState &current);
    void renderPrinters(const print::PrinterManageState &previous,
                        const print::PrinterManageState &current);
    void showPage(const print::PrintPreviewState &state);
    void goToPage(int page);
    void openSelection();

    TemplateData m_templateData;
    int m_canvasImageIndex = 0;
    QPointer<QWidget> m_superBuildContext;
    std::shared_ptr<PrintPreviewBloc> m_bloc;
    PrintPreviewImageBox *m_image = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_dataRange = nullptr;
    QLabel *m_scanHint = nullptr;
    ButtonTextWidget *m_select = nullptr;
    PageTypeChoice *m_all = nullptr;
    PageTypeChoice *m_current = nullptr;
    PageTypeChoice *m_pageRange = nullptr;
    FormattedLineEdit *m_range = nullptr;
    QWidget *m_rangeHost = nullptr;
    PrinterManageWidget *m_panel = nullptr;
    ButtonPrimaryWidget *m_print = nullptr;
    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
    std::unique_ptr<ProgressDialog> m_printProgress;
    std::unique_ptr<TipDialog> m_printTip;
};

} // namespace tessivane
