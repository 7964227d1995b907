// Opening a design: its cloud file downloaded, its missing fonts downloaded one after another,
// the file loaded into the canvas, the downloaded fonts registered, its cloud spreadsheets
// fetched and its background pictures listed.
#include "feature/editor/bloc/editor_bloc.h"

#include "model/sql/database_util.h"
#include "model/sql/download_util.h"
#include "generated/l10n.h"
#include "model/repository/resource_repository.h"
#include "util/dir_holder.h"
#include "util/font_loader.h"
#include "model/data/singleton.h"

#include <zuno_editor/file/data_model_app_utils.h>

#include <log_util/log_util.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace tessivane {

namespace DataModelAppUtils = zuno::editor::DataModelAppUtils;

namespace {

// Truncates rather than rounds: 0.756 gives 75, and 1.0 gives 100.
int percentOf(double progress)
{
    return int(progress * 100);
}

} // namespace

// Starts opening a design. A record with a local file goes straight to the font check; otherwise
// the cloud file is downloaded first, with a progress overlay.
QCoro::Task<> EditorBloc::on(const editor::EditorTemplateDataEvent &event)
{
    const TemplateData record = event.templateData;
    emitState(state().copyWith({.templateData = record}));
    // Only a downloaded design has its background pictures listed here; for a local file just the
    // font check is sent.
    if (!record.localTemplatePath.isEmpty()) {
        add(editor::CheckTemplateFontEvent{record.localTemplatePath});
        co_return;
    }
    emitState(state().loadingMsgState(S::current().preparing()));
    // Each progress report replaces the overlay text with the current percentage.
    auto progress = [this](double p) {
        emitState(state().loadingMsgState(S::current().downloading(percentOf(p))));
    };
    QCoro::Task<std::optional<QString>> downloading = DownloadUtil::downloadTemplate(record.fileWeb,
                                                                                     progress);
    // An empty result means the download failed.
    const std::optional<QString> path = co_await downloading;
    // The overlay ends with the download, whether or not the server gave its length.
    emitState(state().loadingMsgState(std::nullopt));
    if (!path) {
        // The notice told why; the design is not there, so nothing may be saved over it.
        m_designUnopened = true;
        co_return;
    }
    // The font check leads on to the load, and the picture listing runs as its own event; both
    // read the same downloaded file.
    add(editor::CheckTemplateFontEvent{*path});
    add(editor::GetTemplateCanvasImageEvent{*path});
}

QCoro::Task<> EditorBloc::on(const editor::CheckTemplateFontEvent &event)
{
    const QString path = event.path;
    QStringList missing;
    try {
        // Families other than the editor's default whose expected font file is absent locally are
        // collected. An unreadable design leaves the list as it stood, and the design then opens
        // directly.
        for (const QString &family : DataModelAppUtils::getFontFamilyList(path)) {
            if (family != zuno::editor::defaultFontFamily() && !QFileInfo::exists(DownloadUtil::fontFilePath(family))) {
                missing << family;
            }
        }
    } catch (const std::exception &e) {
        // The load reports an unreadable file.
        LogUtil::d(lcApp(), QStringLiteral("checkTemplateFont -> ") + QString::fromUtf8(e.what()));
    }

    QList<FontModel> fonts;
    if (!missing.isEmpty()) {
        // The cached catalogue is used when it is filled. Otherwise it is fetched from the
        // repository for this check only; the shown code does not store it back into the cache.
        QList<FontModel> catalogue = Singleton::instance().fontList;
        if (catalogue.isEmpty()) {
            try {
                QCoro::Task<QList<FontData>> fetching = m_resourceRepository->getFontList();
                const QList<FontData> groups = co_await fetching;
                for (const FontData &group : groups) {
                    catalogue += group.list;
                }
            } catch (const std::exception &e) {
                LogUtil::d(lcApp(), QStringLiteral("getFontList -> ") + QString::fromUtf8(e.what()));
            }
        }
        // Indexed by font name; with duplicate names, the later catalogue entry replaces the
        // earlier one.
        QHash<QString, FontModel> byName;
        for (const FontModel &font : catalogue) {
            byName.insert(font.name, font);
        }
        // Missing families absent from the catalogue are dropped. The download order follows the
        // order of the missing families.
        for (const QString &family : missing) {
            if (byName.contains(family)) {
                fonts << byName.value(family);
            }
        }
    }
    // Nothing to download, so the design opens at once.
    if (fonts.isEmpty()) {
        add(editor::OpenTemplateEvent{path});
    } else {
        // The download chain always starts at position 0 of a non-empty list.
        add(editor::DownloadTemplateFontEvent{0, fonts, path});
    }
}

// Downloads one font per event, then sends itself for the next position. After the last font it
// clears the overlay and opens the design.
QCoro::Task<> EditorBloc::on(const editor::DownloadTemplateFontEvent &event)
{
    const int index = event.index;
    const QList<FontModel> fonts = event.fonts;
    const QString path = event.path;
    // `index` stays within the list: the chain starts at 0 on a non-empty list and advances only
    // while positions remain.
    const FontModel font = fonts.at(index);
    // For example, position 1 of 3 fonts shows "(2/3)".
    const QString counter = QStringLiteral("(%1/%2)").arg(index + 1).arg(fonts.size());
    // The fraction is ignored; the overlay shows only which font is downloading.
    auto progress = [this, counter](double) {
        emitState(state().copyWith({.loadMsg = zuno::Optional(S::current().downloading_font(counter))}));
    };
    QCoro::Task<std::optional<QString>> downloading = DownloadUtil::downloadFont(font.url, font.name,
                                                                                 progress);
    const std::optional<QString> file = co_await downloading;
    // A failed font clears the overlay but does not stop the chain.
    if (!file) {
        // The notice told why; the design opens with the fonts it has.
        emitState(state().loadingMsgState(std::nullopt));
    }
    // With 3 fonts, positions 0 and 1 each send the next event; position 2 falls through to open
    // the design.
    if (index < fonts.size() - 1) {
        add(editor::DownloadTemplateFontEvent{index + 1, fonts, path});
        co_return;
    }
    emitState(state().copyWith({.loadMsg = zuno::Optional<QString>()}));
    add(editor::OpenTemplateEvent{path});
}

QCoro::Task<> EditorBloc::on(const editor::OpenTemplateEvent &event)
{
    const QString path = event.path;
    // Sent before the load, whether or not the load succeeds, so fonts downloaded earlier get
    // registered.
    add(editor::InitDownloadFontEvent{});
    const QPointer<Controller> held = controller();
    if (!held) {
        co_return;
    }
    try {
        // Loads the file into the canvas controller. If it throws, the design is marked unopened
        // and an error is shown instead.
        DataModelAppUtils::getEditorConfigControllerWithFilePath(*held, path);
    } catch (const std::exception &e) {
        // What is on the canvas is not the design: nothing may be saved over it.
        m_designUnopened = true;
        emitState(state().errorMsgState(S::current().editor_parsing_failure() + QLatin1Char('\n')
                                        + QString::fromUtf8(e.what())));
        co_return;
    }
    QCoro::Task<QList<zuno::editor::DataSource>> reading
        = sql::DatabaseUtil::getAllSqlTypeDataSource(*held);
    // Collects the canvas's database sources to become the known connection list.
    QList<zuno::editor::DataSource> connections = co_await reading;
    if (!stillOpen(held)) {
        co_return;
    }
    // Cleared only after a successful load and the source scan, which is what lets saves go ahead
    // again.
    m_designUnopened = false;
    // The loaded label's row and column layout is copied into the record so that later saves and
    // printing use it.
    const auto &label = *held->value();
    TemplateData record = state().templateData.value_or(TemplateData());
    record.row = label.row;
    record.rowSpace = label.rowSpace;
    record.column = label.column;
    record.columnSpace = label.columnSpace;
    emitState(state().copyWith({.templateData = record, .sqlList = std::move(connections)}));
    // Cloud spreadsheets are fetched only after the connection list is in the state.
    add(editor::InitDownloadExcelEvent{});
}

// Registers every font file in the template font folder, each under the family name derived from
// its file.
QCoro::Task<> EditorBloc::on(const editor::InitDownloadFontEvent &)
{
    const QDir folder(DirHolder::getTemplateFontDir());
    // Only the fonts: a family note beside a font of a shortened name is no font.
    const QStringList files = folder.entryList({QStringLiteral("*.ttf")}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : files) {
        const QString file = folder.filePath(name);
        try {
            // The first file that fails to load stops registration of the remaining files.
            FontLoader::loadFont(file, DownloadUtil::fontFamilyOfFile(file));
        } catch (const std::exception &e) {
            LogUtil::d(lcApp(), QStringLiteral("initDownloadFont -> ") + QString::fromUtf8(e.what()));
            break;
        }
    }
    co_return;
}

QCoro::Task<> EditorBloc::on(const editor::InitDownloadExcelEvent &)
{
    const QPointer<Controller> held = controller();
    if (!held) {
        co_return;
    }
    try {
        // Failures are only logged; the design stays open with whatever data its elements already
        // show.
        QCoro::Task<> fetching = DownloadUtil::downloadExcelAndSetElementDataSource(*held);
        co_await fetching;
    } catch (const std::exception &e) {
        LogUtil::d(lcApp(), QStringLiteral("initDownloadExcel -> ") + QString::fromUtf8(e.what()));
    }
}

// Lists the design's background pictures.
QCoro::Task<> EditorBloc::on(const editor::GetTemplateCanvasImageEvent &event)
{
    QStringList addresses;
    try {
        addresses = DataModelAppUtils::getCanvasImageList(event.path);
    } catch (const std::exception &e) {
        LogUtil::d(lcApp(), QStringLiteral("getCanvasImageList -> ") + QString::fromUtf8(e.what()));
    }
    // When the file yields none or cannot be read, the record's own picture list is used instead.
    if (addresses.isEmpty()) {
        addresses = state().templateData.value_or(TemplateData()).canvasImg;
    }
    emitState(state().copyWith({.canvasImageList = addresses}));
    co_return;
}

} // namespace tessivane
