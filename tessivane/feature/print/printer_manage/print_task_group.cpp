/*
 * Builds a print task group in which each image supplier becomes one task carrying the same
 * settings.
 */
#include "feature/print/printer_manage/print_task_group.h"

namespace tessivane {

PrintTaskGroup PrintTaskGroup::commonSettings(const QList<PrintTask::ImageSupplier> &imageSuppliers,
                                              const PrintSettings &settings)
{
    PrintTaskGroup group;
    group.tasks.reserve(imageSuppliers.size());
    // The tasks keep the suppliers' order, and an empty list gives a group with no tasks.
    for (const PrintTask::ImageSupplier &supplier : imageSuppliers) {
        group.tasks.append(PrintTask{supplier, settings});
    }
    return group;
}

} // namespace tessivane
