// Saving a design locally: a new template file and preview picture on every save, indexed by a
// record of the local store found by its name; the files the record held before are removed
// once it holds the new ones.
#include "feature/editor/bloc/editor_bloc.h"

#include "generated/l10n.h"
#include "model/repository/local_template_repository.h"
#include "util/dir_holder.h"
#include "util/string_util.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace tessivane {

namespace {

/// Removes `path` when it is a file directly inside `folder` (one of the application's own
/// folders of saved templates and previews) and not `kept`. A record may name a file elsewhere
/// (an old record, a path typed into the store): that is not ours to remove.
void removeOwnFile(const QString &path, const QString &folder, const QString &kept)
{
    if (path.isEmpty() || path == kept) {
        return;
    }
    const QFileInfo file(path);
    if (file.isSymLink() || !file.isFile()
        || QFileInfo(file.absolutePath()).canonicalFilePath() != QFileInfo(folder).canonicalFilePath()) {
        return;
    }
    QFile::remove(file.absoluteFilePath());
}

} // namespace

bool EditorBloc::refuseUnopenedSave()
{
    if (!m_designUnopened) {
        return false;
    }
    notice(m_notices.error, S::current().editor_save_unopened());
    return true;
}

QCoro::Task<> EditorBloc::on(const editor::SaveLocalTemplateCheckExistEvent &event)
{
    const QString name = event.name;
    if (name.isEmpty()) {
        notice(m_notices.error, S::current().label_input_hint());
        co_return;
    }
    emitState(state().copyWith({.saveTemplateType = SaveTemplateType::Local, .localTemplateName = name}));
    QCoro::Task<std::optional<TemplateData>> looking = m_localTemplateRepository->checkLocalTemplateIsExist(name);
    const std::optional<TemplateData> existing = co_await looking;
    if (existing) {
        emitState(state().copyWith({.isShowCoverDialog = true}));
    } else {
        add(editor::SaveLocalTemplateEvent{});
    }
}

QCoro::Task<> EditorBloc::on(const editor::SaveLocalTemplateEvent &event)
{
    const QPointer<Controller> held = controller();
    if (!held || held->getElementList().isEmpty()) {
        notice(m_notices.error, S::current().editor_save_empty());
        co_return;
    }
    if (refuseUnopenedSave()) {
        co_return;
    }
    const TemplateData design = state().templateData.value_or(TemplateData());
    const QString name = state().localTemplateName.isEmpty() ? design.name : state().localTemplateName;
    // The record of that name, asked for before any file is written: a save over another
    // design's record must be what the user chose.
    QCoro::Task<std::optional<TemplateData>> looking = m_localTemplateRepository->checkLocalTemplateIsExist(name);
    const std::optional<TemplateData> existing = co_await looking;
    if (!stillOpen(held)) {
        co_return;
    }
    if (existing && !event.overwriteConfirmed && existing->localTemplateId != design.localTemplateId) {
        emitState(state().copyWith({.saveTemplateType = SaveTemplateType::Local, .isShowCoverDialog = true}));
        co_return;
    }

    // A success is told by this flag turning true: it starts false for every save.
    emitState(state().copyWith({.isSaveSuccess = false}));
    QString imagePath;
    QString templatePath;
    try {
        QCoro::Task<QString> rendering = state().getCanvasImage();
        imagePath = co_await rendering;
        if (!stillOpen(held)) {
            co_return;
        }
        templatePath = state().getTemplateFile();
    } catch (const std::exception &e) {
        // Files of a save that did not finish are no one's.
        removeOwnFile(imagePath, DirHolder::getTemplateImageDic(), QString());
        notice(m_notices.error, S::current().editor_save_fail(QString::fromUtf8(e.what())));
        co_return;
    }

    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate).left(19).replace(u'T', u' ');
    try {
        if (!existing) {
            TemplateData record;
            record.templateId = 0;
            record.name = name;
            record.parentId = 0;
            record.width = design.width;
            record.height = design.height;
            record.row = 1;
            record.column = 1;
            record.rowSpace = 0;
            record.columnSpace = 0;
            record.addTime = now;
            record.updateTime = now;
            record.templateUnit = design.templateUnit;
            record.localTemplateId = QDateTime::currentMSecsSinceEpoch();
            record.localTemplatePath = templatePath;
            record.localImagePath = imagePath;
            QCoro::Task<qint64> storing = m_localTemplateRepository->saveTemplateIfNotExist(record);
            co_await storing;
        } else {
            QCoro::Task<std::optional<TemplateData>> again = m_localTemplateRepository->getFirstWithTemplate(*existing);
            std::optional<TemplateData> record = co_await again;
            if (record) {
                record->name = name;
                record->width = design.width;
                record->height = design.height;
                record->templateUnit = design.templateUnit;
                record->updateTime = now;
                const QString previousImage = std::exchange(record->localImagePath, imagePath);
                const QString previousTemplate = std::exchange(record->localTemplatePath, templatePath);
                QCoro::Task<qint64> storing = m_localTemplateRepository->updateLocalTemplate(*record);
                co_await storing;
                // The record now names the new files: the ones it named before belong to nothing
                // (a copy of a template has files of its own).
                removeOwnFile(previousTemplate, DirHolder::getTemplateDic(), templatePath);
                removeOwnFile(previousImage, DirHolder::getTemplateImageDic(), imagePath);
            }
        }
    } catch (const std::exception &e) {
        removeOwnFile(templatePath, DirHolder::getTemplateDic(), QString());
        removeOwnFile(imagePath, DirHolder::getTemplateImageDic(), QString());
        notice(m_notices.error, S::current().editor_save_fail(QString::fromUtf8(e.what())));
        co_return;
    }
    notice(m_notices.success, S::current().save_success());
    emitState(state().copyWith({.localTemplateName = QString(), .isSaveSuccess = true}));
}

} // namespace tessivane
