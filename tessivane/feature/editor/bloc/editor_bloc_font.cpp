// Fonts in the editor: the list the font dialog offers, a chosen font downloaded on first use,
// registered with the text renderer and applied to the selection.
#include "feature/editor/bloc/editor_bloc.h"

#include "model/sql/download_util.h"
#include "generated/l10n.h"
#include "model/repository/resource_repository.h"
#include "util/font_loader.h"
#include "model/data/singleton.h"

#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/element/text/text_element_controller.h>

#include <log_util/log_util.h>

#include <QFileInfo>
#include <qcoro/qcorotimer.h>

namespace tessivane {


// Reuses the font list kept in `Singleton` whenever it is not empty, with no overlay and no
// request. Otherwise it asks the service for the font groups and flattens them in group order. For
// example, groups of 3 and 2 fonts give a five-entry list with the first group's fonts first.
QCoro::Task<> EditorBloc::on(const editor::EditorGetFontEvent &)
{
    if (!Singleton::instance().fontList.isEmpty()) {
        emitState(state().fontListState(Singleton::instance().fontList));
        co_return;
    }
    emitState(state().loadingMsgState(S::current().processing()));
    try {
        QCoro::Task<QList<FontData>> fetching = m_resourceRepository->getFontList();
        const QList<FontData> groups = co_await fetching;
        QList<FontModel> fonts;
        for (const FontData &group : groups) {
            fonts += group.list;
        }
        emitState(state().fontListState(fonts));
    } catch (...) {
        failed();
    }
}

// Does nothing without a canvas controller or a primary selected element. The kind of that
// element's controller picks the path. Text and barcode go through the canvas controller. A table
// updates itself and passes on `tableRecord`. Any other kind is left unchanged.
void EditorBloc::applyFontFamily(const QString &family, bool tableRecord)
{
    Controller *c = controller();
    const zuno::editor::ElementWidgetPtr primary = state().selectElement();
    if (c == nullptr || !primary) {
        return;
    }
    zuno::editor::BaseElementController &kind = primary->controller();
    if (dynamic_cast<zuno::editor::TextElementController *>(&kind)) {
        c->updateTextElementFontFamily(family);
    } else if (dynamic_cast<zuno::editor::BarCodeConfigController *>(&kind)) {
        c->updateBarCodeElementFontFamily(family);
    } else if (auto *table = dynamic_cast<zuno::editor::TableElementController *>(&kind)) {
        table->updateFontFamily(family, tableRecord);
    }
}

// Walks every element on the canvas, not only the selection, but touches text and barcode elements
// only. Their configured family must equal `family` exactly. Tables are not measured again here.
void EditorBloc::remeasureFamily(const QString &family)
{
    Controller *c = controller();
    if (c == nullptr) {
        return;
    }
    for (const zuno::editor::ElementWidgetPtr &view : c->getElementList()) {
        zuno::editor::BaseElementController &kind = view->controller();
        if (auto *text = dynamic_cast<zuno::editor::TextElementController *>(&kind)) {
            if (text->config()->fontFamily == family) {
                text->updateController();
            }
        } else if (auto *barcode = dynamic_cast<zuno::editor::BarCodeConfigController *>(&kind)) {
            if (barcode->config()->fontFamily == family) {
                barcode->updateController();
            }
        }
    }
}

QCoro::Task<> EditorBloc::on(const editor::EditorFontDataChangeEvent &event)
{
    const QList<FontModel> &fonts = state().fontList;
    // An index outside the list, such as -1 or `fonts.size()`, is ignored.
    if (event.index < 0 || event.index >= fonts.size()) {
        co_return;
    }
    const FontModel font = fonts.at(event.index);
    // The default family is applied directly and is never downloaded.
    if (font.name == zuno::editor::defaultFontFamily()) {
        // Undo restores whole documents: a table's cells need a record of their own here too.
        applyFontFamily(font.name, true);
        co_return;
    }
    // A font file already at its expected path skips the download. Otherwise the path travels with
    // the download event so both steps use the same file.
    const QString path = DownloadUtil::fontFilePath(font.name);
    if (QFileInfo::exists(path)) {
        add(editor::UseFontEvent{path, font.name});
    } else {
        add(editor::DownloadFontEvent{font, path});
    }
}

QCoro::Task<> EditorBloc::on(const editor::DownloadFontEvent &event)
{
    const FontModel font = event.font;
    const QString path = event.path;
    emitState(state().loadingMsgState(S::current().downloading(0)));
    // The progress fraction becomes a whole percent by truncation: 0.42 shows 42 and 0.999 shows
    // 99.
    auto progress = [this](double p) {
        emitState(state().loadingMsgState(S::current().downloading(int(p * 100))));
    };
    QCoro::Task<std::optional<QString>> downloading = DownloadUtil::downloadFont(font.url, font.name,
                                                                                 progress);
    const std::optional<QString> file = co_await downloading;
    // The overlay closes with the download, also when the server gave no length or it failed
    // (its notice says why).
    emitState(state().loadingMsgState(std::nullopt));
    if (!file) {
        co_return;
    }
    // The font is applied `fontApplyDelay` (500 ms) later, as a separate `UseFontEvent`, not
    // inline.
    co_await QCoro::sleepFor(fontApplyDelay);
    add(editor::UseFontEvent{*file, font.name});
}

QCoro::Task<> EditorBloc::on(const editor::UseFontEvent &event)
{
    // A font that cannot be registered is only logged. The user gets no notice, and nothing is
    // measured again or applied.
    try {
        FontLoader::loadFont(event.path, event.family);
    } catch (const std::exception &e) {
        LogUtil::d(lcApp(), QStringLiteral("useFont -> ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // Texts already in this family were measured with a stand-in font.
    remeasureFamily(event.family);
    // Runs after the re-measure, so the selection receives the font once it is registered.
    applyFontFamily(event.family, true);
    co_return;
}

} // namespace tessivane
