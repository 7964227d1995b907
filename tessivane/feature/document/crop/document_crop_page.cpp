#include "feature/document/crop/document_crop_page.h"

#include "common/provider.h"
#include "feature/document/crop/document_crop_bloc.h"
#include "feature/document/crop/document_crop_view.h"
#include "feature/document/pdf/document_pdf_state.h"
#include "feature/document/widget/document_check_box.h"
#include "feature/document/widget/document_crop_page_widget.h"
#include "feature/document/widget/document_responsive_widget.h"
#include "feature/document/widget/page_preview_loader.h"
#include "generated/l10n.h"
#include "widget/dialog_panel.h"
#include "widget/overlay_dialog.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace tessivane::document {

namespace {

/// The dialog's panel: the window's half width and nine tenths of its height.
QSize panelSizeFor(QSize window)
{
    return {window.width() / 2 + 2 * DialogPanel::kShadow,
            window.height() * 9 / 10 + 2 * DialogPanel::kShadow};
}

/// Keeps the dialog's panel at its share of the window it lies in, also when that window is
/// resized.
class WindowFollower final : public QObject
{
public:
    explicit WindowFollower(QWidget *panel)
        : QObject(panel)
        , m_panel(panel)
    {
        panel->installEventFilter(this);
        if (QWidget *host = OverlayDialog::hostWindow()) {
            m_panel->setFixedSize(panelSizeFor(host->size()));
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_panel && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
            follow(m_panel->window());
        } else if (watched == m_window && event->type() == QEvent::Resize) {
            follow(m_window);
        }
        return false;
    }

private:
    void follow(QWidget *window)
    {
        if (window == m_panel) {
            return;
        }
        if (window != m_window) {
            if (m_window) {
                m_window->removeEventFilter(this);
            }
            m_window = window;
            m_window->installEventFilter(this);
        }
        m_panel->setFixedSize(panelSizeFor(window->size()));
    }

    QWidget *m_panel;
    QPointer<QWidget> m_window;
};

/// The body under the title: the check box, the crop view of the shown page and the
/// navigator, kept up to date from the crop state machine.
class CropBody final : public QWidget
{
public:
    CropBody(std::shared_ptr<DocumentCropBloc> bloc,
             std::function<void(const QList<QByteArray> &)> onCropped,
             QString tag)
        : m_bloc(std::move(bloc))
        , m_onCropped(std::move(onCropped))
        , m_tag(std::move(tag))
        // A reopened dialog shows the frame the state machine holds, which a confirm would use.
        , m_controller(m_bloc->state().cropRect)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        const DocumentCropState &state = m_bloc->state();
        m_applyAll = new DocumentCheckBox(S::current().pdf_apply_all(), [this] {
            m_bloc->add(DocumentCropEvent::isAllDocumentChange(!m_bloc->state().isAllDocument));
        }, this);
        m_applyAll->setChecked(state.isAllDocument);
        column->addWidget(m_applyAll, 0, Qt::AlignRight);

        m_area = new QWidget(this);
        m_area->setObjectName(QStringLiteral("cropArea"));
        auto *areaLayout = new QVBoxLayout(m_area);
        areaLayout->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_area, 1);
        m_loader = new PagePreviewLoader(m_area, [this](const PagePreviewLoader::Shown &shown) {
            showPage(shown.image);
        });

        m_navigator = new DocumentCropPageWidget(state.pageIndex, int(state.imageList.size()), [this](int index) {
            m_bloc->add(DocumentCropEvent::pageIndexChange(index));
        }, this);
        m_navigator->setVisible(state.imageList.size() != 1);
        column->addWidget(m_navigator);

        showCropView(state);

        m_bloc->listen(this, [this](const DocumentCropState &previous, const DocumentCropState &current) {
            onState(previous, current);
        });
    }

private:
    void onState(const DocumentCropState &previous, const DocumentCropState &current)
    {
        m_applyAll->setChecked(current.isAllDocument);
        if (!isSameList(previous.imageList, current.imageList) || previous.isShowCrop != current.isShowCrop) {
            showCropView(current);
        }
        // A cancelled dialog's body lives on until the event loop deletes it: the pages cut for a
        // dialog opened after it are that dialog's to hand over, not its own as well.
        if (!isSameList(previous.cropImageList, current.cropImageList) && !current.cropImageList.isEmpty()
            && OverlayDialog::isShowing(m_tag)) {
            const auto onCropped = m_onCropped;
            const QString tag = m_tag;
            onCropped(current.cropImageList);
            OverlayDialog::dismiss(tag);
        }
    }

    /// Decodes the shown page for a fresh view of it, off the window's thread; until then the
    /// area shows only the turning mark.
    void showCropView(const DocumentCropState &state)
    {
        delete m_view;
        if (state.imageList.isEmpty() || !state.isShowCrop) {
            m_loader->cancel();
            return;
        }
        m_loader->load(state.imageList, state.folder, state.pageIndex);
    }

    /// A fresh view of the decoded page (nothing when it cannot be read: the confirm reports
    /// it); its frame keeps the controller's fractions.
    void showPage(const QImage &page)
    {
        delete m_view;
        m_view = new DocumentCropView(page, &m_controller, [this](const QRectF &fractions) {
            m_bloc->add(DocumentCropEvent::cropRectChange(fractions));
        }, m_area);
        m_area->layout()->addWidget(m_view);
    }

    std::shared_ptr<DocumentCropBloc> m_bloc;
    std::function<void(const QList<QByteArray> &)> m_onCropped;
    QString m_tag;
    DocumentCropController m_controller;
    DocumentCheckBox *m_applyAll = nullptr;
    QWidget *m_area = nullptr;
    PagePreviewLoader *m_loader = nullptr;
    QPointer<DocumentCropView> m_view;
    DocumentCropPageWidget *m_navigator = nullptr;
};

} // namespace

DocumentCropPage::DocumentCropPage(QList<QByteArray> pages,
                                   std::function<void(const QList<QByteArray> &)> onCropped,
                                   QString tag,
                                   std::shared_ptr<PageFolder> folder)
    : m_pages(std::move(pages))
    , m_folder(std::move(folder))
    , m_onCropped(std::move(onCropped))
    , m_tag(std::move(tag))
{}

void DocumentCropPage::show(QWidget *context) const
{
    std::shared_ptr<DocumentCropBloc> bloc = readShared<DocumentCropBloc>(context);
    bloc->add(DocumentCropEvent::saveImageList(m_pages, m_folder));

    auto *panel = new DialogPanel(0);
    panel->setObjectName(QStringLiteral("documentCropPage"));
    const QString tag = m_tag;
    panel->addTitleRow(S::current().pdf_crop(), [tag] { OverlayDialog::dismiss(tag); });
    panel->body()->addWidget(new DocumentResponsiveWidget(new CropBody(bloc, m_onCropped, m_tag), panel), 1);
    panel->addCancelAndAction(
        S::current().cancel(), [tag] { OverlayDialog::dismiss(tag); }, S::current().confirm(),
        [bloc] { bloc->add(DocumentCropEvent::confirmCrop()); }, QStringLiteral("confirm"));
    new WindowFollower(panel);
    OverlayDialog::show(m_tag, panel, OverlayOptions{}, context);
}

} // namespace tessivane::document
