/*
 * Returns one process-wide thread pool, built on the first call with a name and at least two
 * threads, even where the ideal thread count is one.
 */
#include "zuno_editor/utils/work_pool.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace zuno::editor {

QThreadPool *workPool()
{
    static QThreadPool *const pool = [] {
        auto *created = new QThreadPool;
        created->setObjectName(QStringLiteral("tessivane-work"));
        created->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return created;
    }();
    return pool;
}

} // namespace zuno::editor
