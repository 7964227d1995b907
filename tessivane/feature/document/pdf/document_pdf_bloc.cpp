#include "feature/document/pdf/document_pdf_bloc.h"

#include "exception/app_exception.h"
#include "ext/error_ext.h"
#include "feature/document/editor/document_editor_event.h"
#include "feature/document/page_image_util.h"
#include "feature/document/page_work.h"
#include "feature/document/pdf_renderer.h"
#include "generated/l10n.h"
#include "model/repository/resource_repository.h"
#include "common/router_extension.h"
#include "util/file_utils.h"
#include "util/string_util.h"
#include "zuno_editor/public/ordinary_file.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace tessivane::document {

namespace {

constexpr int kReplyOk = 200;

/// The conversion reply's body; its "code" must be a whole number.
QJsonObject conversionReply(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject reply = document.object();
    const QJsonValue code = reply.value(QStringLiteral("code"));
    if (!document.isObject() || !code.isDouble() || code.toDouble() != double(code.toInt())) {
        throw ParseException(QStringLiteral("The conversion reply has no code"));
    }
    return reply;
}

} // namespace

DocumentPdfBloc::DocumentPdfBloc(std::shared_ptr<ResourceRepository> resourceRepository,
                                 DocumentHooks hooks)
    : Bloc(DocumentPdfState{})
    , m_resourceRepository(std::move(resourceRepository))
    , m_hooks(hooks.withDefaults())
{
    // Leaving the page ends the renderers of the document being opened and of the open one.
    connect(this, &BlocBase::closed, this, [this] {
        if (m_pictureStop) {
            m_pictureStop->store(true);
        }
        if (m_opening) {
            m_opening->cancel();
        }
        if (state().pageRenderer) {
            state().pageRenderer->cancel();
        }
    });
}

QString DocumentPdfBloc::extensionOf(const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).remove(QLatin1Char('.'));
}

int DocumentPdfBloc::claim(int generation)
{
    if (generation == 0 && m_pictureStop) {
        m_pictureStop->store(true); // a new opening: the picture being read is not wanted
    }
    return generation != 0 ? generation : ++m_generation;
}

void DocumentPdfBloc::failed(int generation, std::exception_ptr error)
{
    if (!isCurrent(generation)) {
        return;
    }
    m_hooks.dismissLoading();
    const std::optional<QString> text = ErrorExt::dispatchExceptionMsg(pageWorkError(error));
    if (text && state().errorMsg == text) {
        // The same text again is a new error: the tip closes and opens anew.
        emitState(state().errorMsgState(std::nullopt));
    }
    emitState(state().errorMsgState(text));
}

QCoro::Task<> DocumentPdfBloc::on(const pdf_event::SelectFileEvent &event)
{
    const std::optional<QString> file = event.type == SelectDocumentType::Select
                                            ? m_hooks.pickDocument()
                                            : std::optional<QString>(event.file);
    if (file && !file->isEmpty()) {
        add(pdf_event::DocumentTypeEvent{*file});
    }
    co_return;
}

QCoro::Task<> DocumentPdfBloc::on(const pdf_event::DocumentTypeEvent &event)
{
    const QString extension = extensionOf(event.file);
    if (!FileUtils::documentFormatList().contains(extension)) {
        m_hooks.warn(S::current().pdf_choose_doc());
        co_return;
    }
    const int generation = claim(event.generation);
    if (state().loadMsg) {
        // What an earlier opening still showed belongs to it.
        emitState(state().loadingMsgState(std::nullopt));
    }
    if (StringUtil::isPdfSuffix(extension)) {
        add(pdf_event::OpenPdfFileEvent{event.file, generation});
    } else if (StringUtil::isImageSuffix(extension)) {
        add(pdf_event::OpenImageEvent{event.file, generation});
    } else {
        add(pdf_event::UploadFileEvent{event.file, generation});
    }
}

QCoro::Task<> DocumentPdfBloc::on(const pdf_event::UploadFileEvent &event)
{
    const int generation = claim(event.generation);
    // A pipe, a device or a folder named as an office file is refused as a PDF would be, before
    // anything is sent (the upload itself sends only an ordinary file, but says so less plainly).
    if (zuno::editor::OrdinaryFile::open(event.file).outcome() == zuno::editor::OrdinaryFile::Outcome::NotAFile) {
        failed(generation,
               std::make_exception_ptr(PageImageError("Only ordinary files are sent", PageImageError::Reason::NotAFile)));
        co_return;
    }
    emitState(state().loadingMsgState(S::current().uploading()));
    try {
        auto converting = m_resourceRepository->fileToPdf(
            event.file, [this, generation](qint64 sent, qint64 total) {
                if (!isCurrent(generation) || total <= 0) {
                    return;
                }
                emitState(state().loadingMsgState(
                    S::current().downloading(static_cast<int>(sent * 100 / total))));
                if (sent == total) {
                    emitState(state().loadingMsgState(std::nullopt));
                }
            });
        const HttpResponse response = co_await converting;
        if (!isCurrent(generation)) {
            co_return;
        }
        if (response.statusCode != kReplyOk) {
            emitState(state().errorMsgState(QString::fromUtf8(response.reasonPhrase)));
            co_return;
        }
        emitState(state().loadingMsgState(std::nullopt));
        const QJsonObject reply = conversionReply(response.body);
        if (reply.value(QStringLiteral("code")).toInt() == kReplyOk) {
            const QJsonValue url = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("url"));
            if (!url.isString() || url.toString().isEmpty()) {
                throw ParseException(QStringLiteral("The conversion reply has no address"));
            }
            add(pdf_event::DownloadFileEvent{url.toString(), generation});
        } else if (const QJsonValue message = reply.value(QStringLiteral("message")); message.isString()) {
            emitState(state().errorMsgState(message.toString()));
        }
    } catch (...) {
        failed(generation);
    }
}

QCoro::Task<> DocumentPdfBloc::on(const pdf_event::DownloadFileEvent &event)
{
    const int generation = claim(event.generation);
    QString target;
    try {
        target = StringUtil::getPdfPath(StringUtil::urlExtension(event.url, QStringLiteral("pdf")));
        // Shown from the start: a server that gives no length reports no progress.
        emitState(state().loadingMsgState(S::current().downloading(0)));
        auto downloading = m_resourceRepository->download(event.url, target, [this, generation](double received) {
            if (isCurrent(generation)) {
                emitState(state().loadingMsgState(
                    S::current().downloading(static_cast<int>(received * 100))));
            }
        });
        co_await downloading;
    } catch (...) {
        failed(generation);
        co_return;
    }
    if (!isCurrent(generation)) {
        QFile::remove(target);
        co_return;
    }
    // The file is complete and in place: only now is it opened.
    emitState(state().loadingMsgState(std::nullopt));
    add(pdf_event::OpenPdfFileEvent{target, generation});
}

QCoro::Task<> DocumentPdfBloc::on(const pdf_event::OpenPdfFileEvent &event)
{
    const int generation = claim(event.generation);
    // The document is read in a renderer process of its own, bounded in time and memory, which
    // the viewer shares; an opening that a later one replaced ends at once.
    if (m_opening) {
        m_opening->cancel();
    }
    const std::shared_ptr<PdfRenderer> renderer = m_hooks.makeRenderer();
    m_opening = renderer;
    auto opening = renderer->open(event.file);
    if (!state().pdfController) {
        add(pdf_event::InitPdfControllerEvent{event.file, renderer});
    } else {
        state().pdfController->show(renderer);
    }
    emitState(state().loadingMsgState(S::current().processing()));
    try {
        // The document opens on its page count: the viewer renders the page it shows, and a page
        // that cannot be rendered (too slow, too large) fails alone there, with its own text and
        // a retry, while the other pages can be shown and printed. No page is rendered at
        // its printing resolution until printing, trimming or cutting needs it, so a document of
        // thousands of pages, or of one very large page, opens as cheaply as one of a small page.
        const int count = co_await opening;
        QList<QByteArray> pages(count);
        if (!isCurrent(generation)) {
            co_return;
        }
        m_opening.reset();
        zuno::Optional<QString> noText;
        emitState(state().copyWith({.file = event.file,
                                    .isImage = false,
                                    .imageDataList = std::move(pages),
                                    .pageFolder = std::make_shared<PageFolder>(),
                                    .loadMsg = noText,
                                    .pageRenderer = renderer}));
    } catch (...) {
        if (m_opening == renderer) {
            m_opening.reset();
        }
        if (isCurrent(generation)) {
            showOpenDocument();
        }
        failed(generation);
    }
}

void DocumentPdfBloc::showOpenDocument()
{
    if (state().pdfController && state().file && !state().isImage && state().pageRenderer) {
        state().pdfController->show(state().pageRenderer);
    }
}

QCoro::Task<> DocumentPdfBloc::on(const pdf_event::CancelEvent &)
{
    // A later opening in all but name: what the one under way returns is dropped.
    ++m_generation;
    if (m_pictureStop) {
        m_pictureStop->store(true);
    }
    if (m_opening) {
        m_opening->cancel();
        m_opening.reset();
        showOpenDocument();
    }
    if (state().pageRenderer) {
        state().pageRenderer->interrupt();
    }
    emitState(state().loadingMsgState(std::nullopt));
    co_return;
}

QCoro::Task<> DocumentPdfBloc::on(const pdf_event::InitPdfControllerEvent &event)
{
    std::shared_ptr<PdfRenderer> renderer = event.renderer;
    if (!renderer) {
        renderer = m_hooks.makeRenderer();
        renderer->open(event.file);
    }
    auto controller = std::make_shared<DocumentPdfController>(renderer);
    emitState(state().copyWith({.pdfController = controller}));
    m_hooks.showLoading(S::current().pdf_loading());
    // For the controller's whole life, each time it stops loading, the indicator goes.
    QObject::connect(controller.get(), &DocumentPdfController::loadingChanged, this,
                     [dismiss = m_hooks.dismissLoading](bool loading) {
                         if (!loading) {
                             dismiss();
                         }
                     });
    if (!controller->isLoading()) {
        m_hooks.dismissLoading();
    }
    co_return;
}

QCoro::Task<> DocumentPdfBloc::on(const pdf_event::OpenImageEvent &event)
{
    const int generation = claim(event.generation);
    try {
        // Read and decoded on the pool, once: a pipe, a device or a picture past its budget is
        // refused there, and a large picture takes the pool's time, not the window's.
        const auto stop = std::make_shared<std::atomic_bool>(false);
        m_pictureStop = stop;
        auto reading = runPageWork<PageImageUtil::Picture>([file = event.file, stop] {
            return PageImageUtil::readPicture(file, [stop] { return stop->load(); });
        });
        PageImageUtil::Picture picture = co_await reading;
        switch (picture.fault) {
        case PageImageUtil::PictureFault::None:
            break;
        case PageImageUtil::PictureFault::NotAFile:
            throw AppException(S::current().pdf_not_a_file());
        case PageImageUtil::PictureFault::TooLarge:
            throw AppException(S::current().pdf_picture_too_large());
        case PageImageUtil::PictureFault::Unreadable:
            throw AppException(S::current().picture_unreadable());
        case PageImageUtil::PictureFault::TimedOut:
            throw AppException(S::current().picture_timeout());
        case PageImageUtil::PictureFault::Stopped:
            co_return; // replaced by a later opening, or the page was left
        }
        if (!isCurrent(generation)) {
            co_return;
        }
        emitState(state().copyWith({.file = event.file,
                                    .isImage = true,
                                    .imageDataList = QList<QByteArray>{std::move(picture.bytes)},
                                    .pageFolder = std::shared_ptr<PageFolder>(),
                                    .imagePreview = std::move(picture.preview)}));
    } catch (...) {
        failed(generation);
    }
}

QCoro::Task<> DocumentPdfBloc::on(const pdf_event::SelectIndexChangeEvent &event)
{
    emitState(state().copyWith({.selectIndex = event.index}));
    co_return;
}

QCoro::Task<bool> DocumentPdfBloc::renderToFolder()
{
    const auto self = shared_from_this();
    const QList<QByteArray> pages = state().imageDataList;
    const std::shared_ptr<PdfRenderer> renderer = state().pageRenderer;
    const std::shared_ptr<PageFolder> folder = state().pageFolder;
    const int generation = m_generation;
    QList<int> missing;
    for (int i = 0; i < pages.size(); ++i) {
        if (pages.at(i).isEmpty() && !(folder && folder->contains(i))) {
            missing.append(i);
        }
    }
    if (missing.isEmpty()) {
        co_return true;
    }
    try {
        if (!renderer || !folder) {
            throw PageImageError("No renderer for the pages");
        }
        emitState(state().loadingMsgState(S::current().pdf_rendering_pages(0, int(missing.size()))));
        for (qsizetype done = 0; done < missing.size(); ++done) {
            const int index = missing.at(done);
            QByteArray page;
            try {
                auto rendering = renderer->render(index);
                page = co_await rendering;
            } catch (const PageImageError &cause) {
                // The work stops at this page, and says which page it is and why.
                throw PageFailure(index, cause);
            }
            auto storing = runPageWork<bool>([folder, index, page] {
                folder->store(index, page);
                return true;
            });
            co_await storing;
            if (!isCurrent(generation) || state().pageRenderer != renderer || m_closed) {
                co_return false;
            }
            emitState(state().loadingMsgState(
                S::current().pdf_rendering_pages(int(done) + 1, int(missing.size()))));
        }
    } catch (...) {
        if (state().pageRenderer == renderer) {
            failed(generation);
        }
        co_return false;
    }
    emitState(state().loadingMsgState(std::nullopt));
    co_return true;
}

QCoro::Task<> DocumentPdfBloc::on(const pdf_event::AutoCropEvent &)
{
    // The pages are rendered and trimmed one at a time through the disk: however long the
    // document, the application holds one page at its printing resolution at once.
    auto rendering = renderToFolder();
    if (!co_await rendering) {
        co_return;
    }
    const QList<QByteArray> pages = state().imageDataList;
    const std::shared_ptr<PageFolder> folder = state().pageFolder;
    m_hooks.showLoading(S::current().pdf_cutting());
    try {
        // A page held here is trimmed here; a page kept on disk is trimmed to disk.
        auto trimming = runPageWork<KeptPages>([pages, folder] {
            KeptPages trimmed;
            trimmed.pages = PageFolder::remake(pages, folder, &trimmed.folder, [](int, const QByteArray &page) {
                return QList<QByteArray>{PageImageUtil::trimPage(page)};
            });
            return trimmed;
        });
        KeptPages trimmed = co_await trimming;
        m_hooks.dismissLoading();
        emitState(state().copyWith({.cropImageList = std::move(trimmed.pages), .cropFolder = trimmed.folder}));
    } catch (...) {
        m_hooks.dismissLoading();
        failed(m_generation);
    }
}

QCoro::Task<> DocumentPdfBloc::on(const pdf_event::JumpToEditorPageEvent &event)
{
    if (!event.context) {
        co_return;
    }
    try {
        // The document's name goes along: its print jobs carry it.
        const QString name = state().file ? QFileInfo(*state().file).completeBaseName() : QString();
        auto editing = RouterExtension::push(event.context, QStringLiteral("/pdfEditor"),
                                             DocumentPages{event.pages, name, state().pageRenderer, event.folder});
        const QVariant result = co_await editing;
        // A document chosen there is opened here, as if it had been dropped.
        if (result.typeId() == QMetaType::QString && !result.toString().isEmpty()) {
            add(pdf_event::SelectFileEvent{SelectDocumentType::Drag, result.toString()});
        }
    } catch (...) {
        failed(m_generation);
    }
}

} // namespace tessivane::document
