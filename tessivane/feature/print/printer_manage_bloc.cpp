/*
 * Loads the printer model catalogue into the print dispatcher's state when it is initialised. The
 * saved details file is read first, and the packaged copy only when that fails.
 */
#include "feature/print/printer_manage_bloc.h"

#include "util/dir_holder.h"

#include <QFile>
#include <QJsonDocument>

namespace tessivane {

namespace {

std::optional<QJsonArray> readModelList(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened, or whose contents are not a JSON array, gives none, so the
    // caller falls back.
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray()) {
        return std::nullopt;
    }
    return document.array();
}

} // namespace

PrinterManageBloc::PrinterManageBloc(std::shared_ptr<PrinterRepository> repository)
    : Bloc(print::PrinterManageState{})
    , m_repository(std::move(repository))
{}

QCoro::Task<> PrinterManageBloc::on(const print::PrinterManageInitEvent &)
{
    // The details saved from the last catalogue, else the ones the application ships.
    std::optional<QJsonArray> models = readModelList(DirHolder::getPrinterModelsDetailFile());
    if (!models) {
        models = readModelList(QStringLiteral(":/assets/config/printer_models_detail.json"));
    }
    // Every other setting is kept. Only the model list is replaced, and it is empty when neither
    // file gave an array.
    print::PrinterManageState next = state();
    next.printerModels = models.value_or(QJsonArray());
    emitState(next);
    co_return;
}

} // namespace tessivane
