#include "feature/document/editor/document_editor_bloc.h"

#include "exception/app_exception.h"
#include "ext/error_ext.h"
#include "feature/document/page_folder.h"
#include "feature/document/page_image_util.h"
#include "feature/document/page_work.h"
#include "feature/document/pdf_renderer.h"
#include "feature/document/editor/document_editor_image_custom_painter.h"
#include "printing/printer_manage_bloc.h"
#include "generated/l10n.h"
#include "printing/printing_util.h"
#include "util/list_ext.h"
#include "util/string_util.h"
#include "util/unit_conversion_util.h"

#include <zuno_image_processor/zuno_image_processor.h>

#include <QFile>

#include <cmath>

namespace tessivane::document {

using zuno::image::RotateType;
namespace ImageProcessor = zuno::image::ZUNOImageProcessor;

namespace {

constexpr double kMmPerInch = 25.4;
/// The most dots a paper is drawn with (a gigabyte of colour): a page whose size, from a file or
/// typed, asks for more is not drawn.
constexpr double kMaxPaperDots = 256'000'000;

/// Whether a paper of `width` × `height` dots can be drawn: finite, at least one dot a side and
/// within `kMaxPaperDots`, so its sides convert to whole numbers safely.
bool drawable(double width, double height)
{
    return std::isfinite(width) && std::isfinite(height) && width >= 1 && height >= 1
           && width * height <= kMaxPaperDots;
}

std::optional<RotateType> turnOf(PrintDirectionType direction)
{
    switch (direction) {
    case PrintDirectionType::Rotate90:
        return RotateType::Rotate90;
    case PrintDirectionType::Rotate180:
        return RotateType::Rotate180;
    case PrintDirectionType::Rotate270:
        return RotateType::Rotate270;
    case PrintDirectionType::Rotate0:
        break;
    }
    return std::nullopt;
}

bool quarterTurn(PrintDirectionType direction)
{
    return direction == PrintDirectionType::Rotate90 || direction == PrintDirectionType::Rotate270;
}

/// A page that cannot become printer dots (a side under one dot, or too many dots): raised off
/// the user-interface thread, reported as a failed print.
class PaperTooSmall : public std::runtime_error
{
public:
    PaperTooSmall()
        : std::runtime_error("The paper is under one dot a side or too large to draw")
    {}
};

/// A Bluetooth job's page asked for after the print was cancelled or the screen closed: the job
/// stops there, nothing more is made or sent.
class PrintStopped : public std::runtime_error
{
public:
    PrintStopped()
        : std::runtime_error("The print was cancelled")
    {}
};

/// A decoded page with the millimetre size its resolution mark gives (none when unmarked).
ImageModel pageModel(QImage image)
{
    bool marked = false;
    const double dpi = image.text(QStringLiteral("dpi")).toDouble(&marked);
    const QSizeF mm = marked && dpi > 0 && std::isfinite(dpi)
                          ? QSizeF(image.width() * kMmPerInch / dpi, image.height() * kMmPerInch / dpi)
                          : QSizeF();
    return ImageModel{std::move(image), mm};
}

/// What `make` gives; what it raises about a page as the failure of page `index`.
template<typename T>
T asPageOf(int index, const std::function<T()> &make)
{
    try {
        return make();
    } catch (const PageFailure &) {
        throw;
    } catch (const PageImageError &cause) {
        throw PageFailure(index, cause);
    }
}

} // namespace

std::optional<QSizeF> fixedPaperSize(PaperSizeType type)
{
    switch (type) {
    case PaperSizeType::FourByFour:
        return QSizeF(102, 102);
    case PaperSizeType::FourBySix:
        return QSizeF(102, 152);
    case PaperSizeType::FourByEight:
        return QSizeF(102, 204);
    case PaperSizeType::Custom:
        break;
    }
    return std::nullopt;
}

DocumentEditorBloc::DocumentEditorBloc(std::shared_ptr<PrinterManageBloc> dispatcher, DocumentHooks hooks)
    : Bloc(DocumentEditorState{})
    , m_dispatcher(std::move(dispatcher))
    , m_hooks(hooks.withDefaults())
{}

QImage DocumentEditorBloc::imageQualityChange(const ImageModel &page, double threshold)
{
    const int width = page.image.width();
    const int height = page.image.height();
    QByteArray rgba = ImageProcessor::getRawBytesFromImage(page.image);
    ImageProcessor::convertToGrayscale(rgba);
    ImageProcessor::convertGrayToBinary(rgba, width, height, int(std::floor(threshold)));
    return ImageProcessor::convertRawBytesToImage(rgba, width, height);
}

QSizeF DocumentEditorBloc::entryPaper(const ImageModel &page)
{
    if (!page.markedMm.isEmpty()) {
        return QSizeF(std::round(page.markedMm.width()), std::round(page.markedMm.height()));
    }
    return QSizeF(UnitConversionUtil::pxToMm(page.image.width()), UnitConversionUtil::pxToMm(page.image.height()));
}

std::optional<QByteArray> DocumentEditorBloc::renderPreview(const ImageModel &page,
                                                             PrintEffectType effect,
                                                             double threshold,
                                                             PrintArrangeType arrangement,
                                                             QSizeF paperMm)
{
    const double width = UnitConversionUtil::mmToPx(paperMm.width());
    const double height = UnitConversionUtil::mmToPx(paperMm.height());
    if (!drawable(width, height)) {
        return std::nullopt;
    }
    const QImage image = effect == PrintEffectType::DocumentMode ? imageQualityChange(page, threshold) : page.image;
    const QImage paper = DocumentEditorImageCustomPainter(image, arrangement).paint(QSize(int(width), int(height)));
    return PageImageUtil::encodePng(paper);
}

QList<int> DocumentEditorBloc::pageChoice(int count, PageType pageType, int pageIndex, const QString &range)
{
    QList<int> chosen;
    switch (pageType) {
    case PageType::All:
        for (int i = 0; i < count; ++i) {
            chosen.append(i);
        }
        break;
    case PageType::CurrentPage:
        if (pageIndex >= 0 && pageIndex < count) {
            chosen.append(pageIndex);
        }
        break;
    case PageType::PageRange: {
        // Items that name no page are passed over; the pages named are printed. A list naming
        // more pages than it may prints none of them: its first part is not what was asked for.
        const ListExt::NamedNumbers named = ListExt::parseRanges(range, count);
        if (named.tooMany) {
            break;
        }
        for (int number : named.numbers) {
            chosen.append(number - 1);
        }
        break;
    }
    }
    return chosen;
}

QImage DocumentEditorBloc::printEffect(const DocumentEditorState &state, const ImageModel &page)
{
    return state.printEffectType == PrintEffectType::DocumentMode ? imageQualityChange(page, state.imageQuality)
                                                                  : page.image;
}

QList<QImage> DocumentEditorBloc::getPrintEffectList(const DocumentEditorState &state, const QList<ImageModel> &pages)
{
    QList<QImage> images;
    images.reserve(pages.size());
    for (const ImageModel &page : pages) {
        images.append(printEffect(state, page));
    }
    return images;
}

QImage DocumentEditorBloc::usbPage(const QImage &page,
                                   QSizeF paperMm,
                                   PrintDirectionType direction,
                                   PrintArrangeType arrangement)
{
    const double dotsWide = std::floor(paperMm.width() * kUsbDpi / kMmPerInch);
    const double dotsHigh = std::floor(paperMm.height() * kUsbDpi / kMmPerInch);
    if (!drawable(dotsWide, dotsHigh)) {
        throw PaperTooSmall();
    }
    // The picture of the preview, at the printer's dots: scaling the page to the paper first
    // would stretch it, and turn it across the paper's other side.
    QImage laid = DocumentEditorImageCustomPainter(page, arrangement).paint(QSize(int(dotsWide), int(dotsHigh)));
    if (const std::optional<RotateType> turn = turnOf(direction)) {
        laid = ImageProcessor::rotateImage(laid, *turn);
    }
    return laid;
}

QList<QByteArray> DocumentEditorBloc::usbPages(const QList<QImage> &pages,
                                               QSizeF paperMm,
                                               PrintDirectionType direction,
                                               PrintArrangeType arrangement)
{
    QList<QByteArray> encoded;
    encoded.reserve(pages.size());
    for (const QImage &page : pages) {
        encoded.append(PageImageUtil::encodePng(usbPage(page, paperMm, direction, arrangement)));
    }
    return encoded;
}

QSizeF DocumentEditorBloc::usbPaperMm(QSizeF paperMm, PrintDirectionType direction)
{
    return quarterTurn(direction) ? paperMm.transposed() : paperMm;
}

QSize DocumentEditorBloc::blePaper(QSizeF paperMm, int dpi, PrintDirectionType direction)
{
    double width = paperMm.width() * dpi / kMmPerInch;
    double height = paperMm.height() * dpi / kMmPerInch;
    if (quarterTurn(direction)) {
        std::swap(width, height);
    }
    if (!drawable(std::floor(width), std::floor(height))) {
        throw PaperTooSmall();
    }
    return QSize{int(width), int(height)};
}

QImage DocumentEditorBloc::blePage(const QImage &page,
                                   QSize canvas,
                                   PrintDirectionType direction,
                                   PrintArrangeType arrangement)
{
    const std::optional<RotateType> turn = turnOf(direction);
    const QImage turned = turn ? ImageProcessor::rotateImage(page, *turn) : page;
    return DocumentEditorImageCustomPainter(turned, arrangement).paint(canvas);
}

QList<QImage> DocumentEditorBloc::blePages(const QList<QImage> &pages,
                                           QSizeF paperMm,
                                           int dpi,
                                           PrintDirectionType direction,
                                           PrintArrangeType arrangement)
{
    const QSize canvas = blePaper(paperMm, dpi, direction);
    QList<QImage> laid;
    laid.reserve(pages.size());
    for (const QImage &page : pages) {
        laid.append(blePage(page, canvas, direction, arrangement));
    }
    return laid;
}

void DocumentEditorBloc::emitAndRedraw(DocumentEditorState next)
{
    emitState(std::move(next));
    add(editor_event::ShowImageChangeEvent{});
}

void DocumentEditorBloc::showError(const QString &text)
{
    if (state().errorMsg == text) {
        // The same text again is a new error: the tip closes and opens anew.
        emitState(state().errorMsgState(std::nullopt));
    }
    emitState(state().errorMsgState(text));
}

void DocumentEditorBloc::failed(std::exception_ptr error)
{
    const std::optional<QString> text = ErrorExt::dispatchExceptionMsg(pageWorkError(std::move(error)));
    if (text) {
        showError(*text);
    } else {
        emitState(state().loadingMsgState(std::nullopt));
    }
}

QCoro::Task<> DocumentEditorBloc::on(const editor_event::SaveImageListEvent &event)
{
    m_documentName = event.name;
    m_renderer = event.renderer;
    m_folder = event.folder;
    m_pages = event.pages;
    m_hooks.showLoading(std::nullopt);
    try {
        const int index = std::clamp(state().pageIndex, 0, std::max(0, int(event.pages.size()) - 1));
        auto decoding = runPageWork<QList<ImageModel>>([pages = event.pages, lazy = event.renderer || event.folder,
                                                        index] {
            QList<ImageModel> models;
            for (qsizetype i = 0; i < pages.size(); ++i) {
                const QByteArray &bytes = pages.at(i);
                if (bytes.isEmpty() && lazy) {
                    // Rendered, or read from disk, when it is previewed or printed.
                    models.append(ImageModel{});
                    continue;
                }
                try {
                    ImageModel model = pageModel(PageImageUtil::decode(bytes));
                    // Every page is read once, so that a page list that cannot be printed is
                    // refused here; only the pages near the one shown stay decoded.
                    models.append(std::abs(i - index) <= keptPagesAround ? std::move(model) : ImageModel{});
                } catch (const PageImageError &) {
                    // A page list with a page that cannot be read is no document to print.
                    return QList<ImageModel>();
                }
            }
            return models;
        });
        QList<ImageModel> models = co_await decoding;
        if (models.isEmpty()) {
            m_hooks.dismissLoading();
            showError(S::current().pdf_choose_doc());
            co_return;
        }
        emitState(state().copyWith({.imageList = std::move(models), .pageIndex = index}));
        // The paper is that of the first page that can be made, from the page shown on: a page
        // that cannot be made (too large, too slow, damaged) says so in its place, while the
        // others are shown and printed on a paper of their own size. Only a few pages are tried,
        // each within the renderer's bounds, so a document of failing pages is told in seconds.
        const int count = int(state().imageList.size());
        std::optional<ImageModel> first;
        std::optional<QString> shownError;
        std::exception_ptr firstFailure;
        for (int step = 0; step < std::min(count, pagesTriedForPaper) && !first && !m_closed; ++step) {
            const int page = (index + step) % count;
            try {
                auto making = shownPage(page);
                first = co_await making;
            } catch (const PageFailure &failure) {
                if (page == index) {
                    shownError = shownPageErrorText(failure);
                }
                if (!firstFailure) {
                    firstFailure = std::current_exception();
                }
                if (!failure.ofThisPageAlone()) {
                    // No other page would fare better.
                    break;
                }
            }
        }
        m_hooks.dismissLoading();
        if (m_closed) {
            // The screen closed meanwhile.
            co_return;
        }
        if (!first) {
            // The page shown says why in its place, and the first failure is told; a paper set
            // by hand still prints the pages that can be made.
            if (shownError) {
                emitState(state().copyWith({.pageError = *shownError}));
            }
            failed(firstFailure);
            co_return;
        }
        const QSizeF paper = entryPaper(*first);
        const DocumentEditorState entered = state().copyWith({.paperSize = paper,
                                                              .customWidth = paper.width(),
                                                              .customHeight = paper.height()});
        if (shownError) {
            // Asked for again on a click, or when the page is shown again.
            emitState(entered.copyWith({.pageError = *shownError}));
        } else {
            emitAndRedraw(entered);
        }
    } catch (...) {
        m_hooks.dismissLoading();
        failed();
    }
}

DocumentEditorState DocumentEditorBloc::keepingPagesNear(DocumentEditorState state)
{
    const auto far = [&state](qsizetype i) {
        return std::abs(i - state.pageIndex) > keptPagesAround && !state.imageList.at(i).image.isNull();
    };
    for (qsizetype i = 0; i < state.imageList.size(); ++i) {
        if (far(i)) {
            // Made again from the given page, the page folder or the renderer when shown.
            state.imageList[i] = ImageModel{};
        }
    }
    return state;
}

DocumentEditorBloc::PageSource DocumentEditorBloc::sourceOf(int index) const
{
    return PageSource{m_pages.value(index), m_renderer, m_folder};
}

QCoro::Task<ImageModel> DocumentEditorBloc::makePage(int index, PageSource source)
{
    // Whatever keeps the page from being made is this page's failure: the others may be made.
    try {
        QByteArray png = std::move(source.given);
        if (png.isEmpty() && source.folder && source.folder->contains(index)) {
            auto reading = runPageWork<QByteArray>([folder = source.folder, index] {
                return asPageOf<QByteArray>(index, [&folder, index] { return folder->load(index); });
            });
            png = co_await reading;
        } else if (png.isEmpty()) {
            if (!source.renderer) {
                throw PageImageError("No renderer for the pages");
            }
            auto rendering = source.renderer->render(index);
            png = co_await rendering;
        }
        auto decoding = runPageWork<ImageModel>([png = std::move(png), index] {
            return asPageOf<ImageModel>(index, [&png] { return pageModel(PageImageUtil::decode(png)); });
        });
        ImageModel page = co_await decoding;
        co_return page;
    } catch (const PageFailure &) {
        throw;
    } catch (const PageImageError &cause) {
        throw PageFailure(index, cause);
    }
}

QCoro::Task<ImageModel> DocumentEditorBloc::shownPage(int index)
{
    const auto self = shared_from_this();
    ImageModel held = state().imageList.value(index);
    if (!held.image.isNull()) {
        co_return held;
    }
    auto making = makePage(index, sourceOf(index));
    ImageModel model = co_await making;
    if (m_closed) {
        throw PageImageError("The page editor closed");
    }
    // Held only while it is near the page shown: the screen may have moved on meanwhile.
    if (index < state().imageList.size() && std::abs(index - state().pageIndex) <= keptPagesAround) {
        QList<ImageModel> pages = state().imageList;
        pages[index] = model;
        emitState(keepingPagesNear(state().copyWith({.imageList = std::move(pages)})));
    }
    co_return model;
}

QCoro::Task<> DocumentEditorBloc::on(const editor_event::PageIndexChangeEvent &event)
{
    if (event.index >= 0 && event.index < state().imageList.size()) {
        // Another page is asked for afresh, even one that failed before.
        emitAndRedraw(keepingPagesNear(
            state().copyWith({.pageIndex = event.index, .pageError = zuno::Optional<QString>()})));
    }
    co_return;
}

QCoro::Task<> DocumentEditorBloc::on(const editor_event::RetryPageEvent &)
{
    if (state().pageError) {
        emitAndRedraw(state().copyWith({.pageError = zuno::Optional<QString>()}));
    }
    co_return;
}

QCoro::Task<> DocumentEditorBloc::on(const editor_event::PaperSizeTypeChangeEvent &event)
{
    const QSizeF paper = fixedPaperSize(event.type).value_or(QSizeF(state().customWidth, state().customHeight));
    emitAndRedraw(state().copyWith({.paperSize = paper, .paperSizeType = event.type}));
    co_return;
}

QCoro::Task<> DocumentEditorBloc::on(const editor_event::SetPaperWidthEvent &event)
{
    emitAndRedraw(state().copyWith({.paperSize = QSizeF(event.width, state().paperSize.height()),
                                    .customWidth = event.width}));
    co_return;
}

QCoro::Task<> DocumentEditorBloc::on(const editor_event::SetPaperHeightEvent &event)
{
    emitAndRedraw(state().copyWith({.paperSize = QSizeF(state().paperSize.width(), event.height),
                                    .customHeight = event.height}));
    co_return;
}

QCoro::Task<> DocumentEditorBloc::on(const editor_event::PrintEffectTypeChangeEvent &event)
{
    emitAndRedraw(state().copyWith({.printEffectType = event.type}));
    co_return;
}

QCoro::Task<> DocumentEditorBloc::on(const editor_event::ImageQualityChangeEvent &event)
{
    emitState(state().copyWith({.imageQuality = event.value}));
    co_return;
}

QCoro::Task<> DocumentEditorBloc::on(const editor_event::ImageBuildChangeEvent &event)
{
    emitAndRedraw(state().copyWith({.imageQuality = event.value}));
    co_return;
}

QCoro::Task<> DocumentEditorBloc::on(const editor_event::PrintArrangeTypeChangeEvent &event)
{
    emitAndRedraw(state().copyWith({.printArrangeType = event.type}));
    co_return;
}

QCoro::Task<> DocumentEditorBloc::on(const editor_event::PrintPageTypeEvent &event)
{
    emitState(state().copyWith({.pageType = event.type}));
    co_return;
}

QCoro::Task<> DocumentEditorBloc::on(const editor_event::PrintPageRangeStrChangeEvent &event)
{
    emitState(state().copyWith({.printPageRangeStr = event.text}));
    co_return;
}

QCoro::Task<> DocumentEditorBloc::on(const editor_event::ShowImageChangeEvent &)
{
    if (state().imageList.isEmpty() || state().pageError) {
        // A page that could not be made is asked for again only on a click or when it is shown
        // again, not on every change of the settings.
        co_return;
    }
    const int generation = ++m_previewGeneration;
    const int index = state().pageIndex;
    try {
        // A page not held is made first; one that cannot be made says why in its place.
        ImageModel page;
        try {
            auto completing = shownPage(index);
            page = co_await completing;
        } catch (const PageFailure &failure) {
            if (generation == m_previewGeneration && state().pageIndex == index) {
                emitState(state().copyWith({.pageError = shownPageErrorText(failure)}));
            }
            co_return;
        }
        if (generation != m_previewGeneration) {
            co_return;
        }
        const DocumentEditorState current = state();
        auto rendering = runPageWork<std::optional<QByteArray>>(
            [page, effect = current.printEffectType, threshold = current.imageQuality,
             arrangement = current.printArrangeType, paper = current.paperSize] {
                return renderPreview(page, effect, threshold, arrangement, paper);
            });
        std::optional<QByteArray> preview = co_await rendering;
        // A later redraw owns the preview; a paper under a pixel keeps the last one.
        if (generation == m_previewGeneration && preview) {
            emitState(state().copyWith({.currentImageData = std::move(*preview)}));
        }
    } catch (...) {
        if (generation == m_previewGeneration) {
            failed();
        }
    }
}

QCoro::Task<> DocumentEditorBloc::on(const editor_event::CancelEvent &)
{
    ++m_cancels;
    if (m_renderer) {
        m_renderer->interrupt();
    }
    emitState(state().loadingMsgState(std::nullopt));
    co_return;
}

QCoro::Task<> DocumentEditorBloc::on(const editor_event::PrintEvent &event)
{
    emitState(state().loadingMsgState(S::current().preparing()));
    const print::PrinterManageState printer = m_dispatcher->state();
    const int cancels = m_cancels;
    try {
        const QList<int> chosen = pageChoice(int(state().imageList.size()), state().pageType, state().pageIndex,
                                             state().printPageRangeStr);
        if (printer.connectType == ConnectType::Socket
            || (printer.connectType == ConnectType::Usb && !printer.useSystemPrint && !printer.usbPrinter)
            || (printer.connectType == ConnectType::Ble
                && (!printer.blePrinter || printer.blePrinter->status() != PrinterConnectStatus::Connected))) {
            showError(S::current().printer_connect_device());
            co_return;
        }
        if (chosen.isEmpty()) {
            // Nothing chosen is nothing printed, not an empty job reported as printed.
            showError(S::current().pdf_page_range_hint());
            co_return;
        }
        if (printer.connectType == ConnectType::Usb) {
            // The pages are rendered, laid and written one at a time as the PDF is made.
            auto printing = printUsb(state(), chosen, cancels);
            co_await printing;
        } else {
            // Each page is made when the printer reaches it, and let go once it is sent.
            auto printing = printBle(state(), chosen, event.context, cancels);
            co_await printing;
        }
    } catch (const PaperTooSmall &) {
        showError(S::current().printer_print_fail());
    } catch (...) {
        if (cancels == m_cancels) {
            failed();
        }
    }
}

QCoro::Task<QImage> DocumentEditorBloc::printPage(int index,
                                                   DocumentEditorState settings,
                                                   PrintDirectionType direction,
                                                   PageSource source)
{
    const auto self = shared_from_this();
    ImageModel page = state().imageList.value(index);
    if (page.image.isNull()) {
        auto making = makePage(index, std::move(source));
        page = co_await making;
    }
    auto laying = runPageWork<QImage>([page = std::move(page), settings, direction] {
        return usbPage(printEffect(settings, page), settings.paperSize, direction, settings.printArrangeType);
    });
    QImage laid = co_await laying;
    co_return laid;
}

QCoro::Task<> DocumentEditorBloc::printUsb(DocumentEditorState settings, QList<int> chosen, int cancels)
{
    const auto self = shared_from_this();
    const print::PrinterManageState printer = m_dispatcher->state();
    const PrintDirectionType direction = printer.direction;
    // The pages the screen holds are not pinned by the print.
    settings.imageList.clear();
    settings.currentImageData.reset();
    // Why a page could not be made, told as the user sees it once the print has stopped.
    auto failure = std::make_shared<std::exception_ptr>();
    // A page the screen has not rendered is rendered for the print alone and let go with it.
    PrintingUtil::PageStream stream{
        .count = int(chosen.size()),
        .page = [this, self, chosen, settings, direction, failure](int i) -> QCoro::Task<std::optional<QImage>> {
            try {
                auto making = printPage(chosen.at(i), settings, direction, sourceOf(chosen.at(i)));
                QImage page = co_await making;
                co_return page;
            } catch (...) {
                *failure = std::current_exception();
                throw;
            }
        },
        .copies = std::max(1, printer.copies),
        // Document mode is black and white already; a picture keeps its greys.
        .ink = settings.printEffectType == PrintEffectType::DocumentMode ? PrintingUtil::PageInk::Mono
                                                                         : PrintingUtil::PageInk::Grey,
        .progress =
            [this, self, cancels](int done, int total) {
                if (printStopped(cancels)) {
                    // Cancel took the overlay away.
                    return;
                }
                // After the last page the job is on its way to the print service.
                emitState(state().loadingMsgState(done < total ? S::current().print_pages_prepared(done, total)
                                                               : S::current().print_handing_over()));
            },
        .cancelled = [this, self, cancels] { return printStopped(cancels); },
    };
    // A turned page goes on a page of its own shape, not shrunk into the unturned one.
    const QSizeF paper = usbPaperMm(settings.paperSize, direction);
    const double width = paper.width();
    const double height = paper.height();
    PrintingUtil::PrintOutcome outcome;
    if (printer.useSystemPrint) {
        auto printing = PrintingUtil::driveBatchPrint(std::move(stream), width, height, m_documentName);
        outcome = co_await printing;
    } else {
        auto printing = PrintingUtil::directBatchPrint(std::move(stream), *printer.usbPrinter, width, height,
                                                       m_documentName);
        outcome = co_await printing;
    }
    if (printStopped(cancels)) {
        // Cancelled, or the page was left (which cancels its print), and the overlay is gone
        // already. A job the print service took and did not give back is said; a cancelled
        // print is never said as printed. The withdrawal may end some seconds after the page
        // went: then it is one of the application's notices, wherever the person is now.
        if (const std::optional<QString> kept = PrintingUtil::outcomeText(PrintingUtil::cancelledOutcome(outcome))) {
            if (m_closed) {
                m_hooks.error(*kept);
            } else {
                showError(*kept);
            }
        }
        co_return;
    }
    if (*failure) {
        std::rethrow_exception(*failure);
    }
    // Where the print went, or why it did not print; a cancelled dialog only closes the overlay.
    const std::optional<QString> text = PrintingUtil::outcomeText(outcome);
    if (text && !outcome.handedOver()) {
        showError(*text);
        co_return;
    }
    emitState(state().loadingMsgState(std::nullopt));
    if (text) {
        m_hooks.success(*text);
    }
}

QCoro::Task<> DocumentEditorBloc::printBle(DocumentEditorState settings,
                                           QList<int> chosen,
                                           QPointer<QWidget> context,
                                           int cancels)
{
    const print::PrinterManageState printer = m_dispatcher->state();
    const PrintDirectionType direction = printer.direction;
    // A paper under one dot fails here, before anything is sent.
    const QSize canvas = blePaper(settings.paperSize, printer.blePrinter->dpi(), direction);
    if (!context) {
        // The screen is gone: nothing is sent.
        emitState(state().loadingMsgState(std::nullopt));
        co_return;
    }
    // The pages the screen holds are not pinned by the job.
    settings.imageList.clear();
    settings.currentImageData.reset();
    PrintSettings printSettings;
    printSettings.position = printer.position;
    printSettings.isLabelOrBlackMark = printer.paperType != PaperType::ContinuousType;
    printSettings.compressMode = zuno::protocol::CompressMode::LzoSlice;
    printSettings.imageProcess = ImageProcess::Binary;
    printSettings.copies = printer.copies;
    const std::weak_ptr<DocumentEditorBloc> weak = std::static_pointer_cast<DocumentEditorBloc>(shared_from_this());
    // Why a page could not be made, told as the user sees it once the job has ended.
    auto failure = std::make_shared<std::exception_ptr>();
    const int total = int(chosen.size());
    QList<PrintTask::ImageSupplier> suppliers;
    suppliers.reserve(total);
    for (int i = 0; i < total; ++i) {
        suppliers.append([weak, cancels, index = chosen.at(i), number = i + 1, total, settings, canvas, direction,
                          source = sourceOf(chosen.at(i)), failure] {
            return blePrintPage(weak, cancels, index, number, total, settings, canvas, direction, source, failure);
        });
    }
    m_dispatcher->add(print::manage::Print{
        .group = PrintTaskGroup::commonSettings(suppliers, printSettings),
        .done = [weak, cancels, failure](const std::optional<QString> &failed) {
            const std::shared_ptr<DocumentEditorBloc> bloc = weak.lock();
            if (!bloc || bloc->printStopped(cancels)) {
                // Cancelled: the overlay is gone already.
                return;
            }
            if (*failure) {
                try {
                    std::rethrow_exception(*failure);
                } catch (...) {
                    bloc->failed();
                }
            } else if (failed) {
                bloc->showError(*failed);
            } else {
                bloc->emitState(bloc->state().loadingMsgState(std::nullopt));
            }
        }});
}

QCoro::Task<QImage> DocumentEditorBloc::blePrintPage(std::weak_ptr<DocumentEditorBloc> weak,
                                                     int cancels,
                                                     int index,
                                                     int number,
                                                     int total,
                                                     DocumentEditorState settings,
                                                     QSize canvas,
                                                     PrintDirectionType direction,
                                                     PageSource source,
                                                     std::shared_ptr<std::exception_ptr> failure)
{
    try {
        ImageModel page;
        {
            const std::shared_ptr<DocumentEditorBloc> bloc = weak.lock();
            if (!bloc || bloc->printStopped(cancels)) {
                throw PrintStopped();
            }
            bloc->emitState(bloc->state().loadingMsgState(S::current().printer_print_progress(number, total)));
            // A page the screen holds is taken as it is; any other is made for the print alone.
            page = bloc->state().imageList.value(index);
        }
        if (page.image.isNull()) {
            auto making = makePage(index, std::move(source));
            page = co_await making;
        }
        const std::shared_ptr<DocumentEditorBloc> bloc = weak.lock();
        if (!bloc || bloc->printStopped(cancels)) {
            throw PrintStopped();
        }
        auto laying = runPageWork<QImage>([page = std::move(page), settings, canvas, direction]() mutable {
            // The page is let go once its effect is made: a colour page is the largest picture
            // of a job, and three of them at once is the peak a long print reaches.
            QImage effected = printEffect(settings, page);
            page = ImageModel{};
            return blePage(std::move(effected), canvas, direction, settings.printArrangeType);
        });
        QImage laid = co_await laying;
        co_return laid;
    } catch (const PrintStopped &) {
        throw;
    } catch (...) {
        *failure = std::current_exception();
        throw;
    }
}

} // namespace tessivane::document
