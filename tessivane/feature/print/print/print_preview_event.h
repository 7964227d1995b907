#pragma once

#include "common/base_bloc_event.h"
#include "feature/print/print/print_data_model.h"
#include "feature/print/print/print_preview_state.h"
#include "model/data/print_set_model.h"
#include "model/entity/template_data.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <variant>

namespace tessivane {
class PrintPreviewBloc;
}

namespace tessivane::print {

namespace preview {

/// The dialog opened: a new preview of `templateData` with the background image at
/// `canvasImageIndex`, shown by `context`.
struct InitEditorConfigControllerEvent
{
    TemplateData templateData;
    int canvasImageIndex = 0;
    QPointer<QObject> context;
};
/// Fetches the cloud template file of the record, then opens it.
struct DownloadTemplateEvent
{
    TemplateData templateData;
};
/// Loads the template file at `path` into the preview's controller, then counts the records.
struct OpenTemplateEvent
{
    QString path;
};
/// Counts the records of the loaded design, then builds them.
struct GetPrintTotalCountEvent
{};
/// Builds `count` records, then shows the first page.
struct GetAllPrintPageEvent
{
    int count = 1;
};
/// The record selection dialog confirmed: all records with their selection marks.
struct PrintDataListChangeEvent
{
    QList<PrintDataModel> dataList;
};
/// Shows page `index` (from 0) in the print direction of the printer settings.
struct PrintIndexChangeEvent
{
    int index = 0;
    /// Sent after the records were built or chosen anew: `pagesReady` follows the page.
    bool afterRecords = false;
};
/// The printer panel chose another print direction: the page on show is turned anew.
struct PrintDirectionTypeChangedEvent
{
    PrintDirectionTypeModel option;
};
/// The dialog's page choice.
struct PrintPageTypeEvent
{
    PageType type = PageType::All;
};
/// The page-range input changed.
struct PrintPageRangeChangeEvent
{
    QString text;
};
/// The print button: the chosen pages go to the system printer or the Bluetooth printer.
struct SubmitPrintEvent
{};
/// The progress overlay's cancel during a system print: the pages stop being made and nothing
/// is sent.
struct CancelPrintEvent
{};

} // namespace preview

/// The events of the print preview's state machine, sent by the preview dialog and the record
/// selection dialog.
struct PrintPreviewEvent
    : std::variant<preview::InitEditorConfigControllerEvent,
                   preview::DownloadTemplateEvent,
                   preview::OpenTemplateEvent,
                   preview::GetPrintTotalCountEvent,
                   preview::GetAllPrintPageEvent,
                   preview::PrintDataListChangeEvent,
                   preview::PrintIndexChangeEvent,
                   preview::PrintDirectionTypeChangedEvent,
                   preview::PrintPageTypeEvent,
                   preview::PrintPageRangeChangeEvent,
                   preview::SubmitPrintEvent,
                   preview::CancelPrintEvent>
    , BaseBlocEvent<PrintPreviewBloc, PrintPreviewEvent>
{
    using variant::variant;

    static PrintPreviewEvent openTemplateEvent(const QString &path)
    {
        return preview::OpenTemplateEvent{path};
    }
    static PrintPreviewEvent downloadTemplate(const TemplateData &templateData)
    {
        return preview::DownloadTemplateEvent{templateData};
    }
    static PrintPreviewEvent printDataListChange(const QList<PrintDataModel> &dataList)
    {
        return preview::PrintDataListChangeEvent{dataList};
    }
    static PrintPreviewEvent printIndexChange(int index)
    {
        return preview::PrintIndexChangeEvent{index};
    }
    static PrintPreviewEvent printDirectionTypeChanged(const PrintDirectionTypeModel &option)
    {
        return preview::PrintDirectionTypeChangedEvent{option};
    }
};

} // namespace tessivane::print
