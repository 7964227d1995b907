/*
 * Builds a print job whose pages share one settings value and one page storage, so consecutive
 * pages can reuse the same memory.
 */
#include "printing/printer_manage/print_task_group.h"

namespace tessivane {

PrintTaskGroup PrintTaskGroup::commonSettings(const QList<PrintTask::ImageSupplier> &imageSuppliers,
                                              const PrintSettings &settings)
{
    PrintTaskGroup group;
    group.tasks.reserve(imageSuppliers.size());
    // One storage per job, made even when there are no suppliers.
    const auto storage = std::make_shared<PageStorage>();
    for (const PrintTask::ImageSupplier &supplier : imageSuppliers) {
        group.tasks.append(PrintTask{supplier, settings, storage});
    }
    return group;
}

} // namespace tessivane
