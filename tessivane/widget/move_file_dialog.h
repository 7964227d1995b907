#pragma once

#include "tessivane_export.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tessivane {

namespace detail {
/// Shows the folder chooser over the folder names; `onSave` gets the chosen row.
TESSIVANE_EXPORT QFuture<void> showMoveFileDialog(const QString &tag,
                                                  const QStringList &names,
                                                  std::function<void(int)> onSave,
                                                  QWidget *context);
} // namespace detail

/// The small dialog that moves a template or a file into another folder: the caller's folders
/// (records with a `name`) in a list whose first row is selected when it opens. Save closes the
/// dialog and then hands back the selected record unchanged; the close mark, Cancel and a click
/// beside the dialog close it without a call.
template<typename Folder>
class MoveFileDialog
{
public:
    MoveFileDialog(QList<Folder> folderList, std::function<void(const Folder &)> onSave, QString tag)
        : m_folderList(std::move(folderList))
        , m_onSave(std::move(onSave))
        , m_tag(std::move(tag))
    {}

    QFuture<void> show(QWidget *context = nullptr) const
    {
        QStringList names;
        for (const Folder &folder : m_folderList) {
            names.append(folder.name);
        }
        return detail::showMoveFileDialog(
            m_tag,
            names,
            [folders = m_folderList, onSave = m_onSave](int row) {
                if (onSave && row >= 0 && row < folders.size()) {
                    onSave(folders.at(row));
                }
            },
            context);
    }

    const QString &tag() const { return m_tag; }

private:
    QList<Folder> m_folderList;
    std::function<void(const Folder &)> m_onSave;
    QString m_tag;
};

} // namespace tessivane
