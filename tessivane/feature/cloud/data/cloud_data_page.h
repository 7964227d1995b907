#pragma once

#include "tessivane_export.h"

#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLabel;
class QListView;
class QStackedWidget;

namespace tessivane {

class CloudDataBloc;
class CloudFileListModel;
class ProgressDialog;
class TipDialog;
namespace cloud_data {
struct CloudDataState;
}

/// The main window's page of the user's cloud data: the search field, upload and new-folder
/// buttons; the data folders as a row of chips; the chosen folder's files (or the search
/// results) with their icons or pictures, names and dates, the sort control and a menu per
/// folder and per file. The main window keeps it while it shows its other pages.
class TESSIVANE_EXPORT CloudDataPage final : public QWidget
{
    Q_OBJECT

public:
    explicit CloudDataPage(QWidget *parent = nullptr);
    ~CloudDataPage() override;

    /// The file rows (for tests and the gallery).
    QListView *fileList() const { return m_list; }
    CloudFileListModel *fileModel() const { return m_model; }

    /// Row height and the drawn size of a row's icon or picture.
    static constexpr int kRowHeight = 45;
    static constexpr int kIconSize = 25;

private:
    void render(const cloud_data::CloudDataState &previous, const cloud_data::CloudDataState &current);
    void rebuildFolders(const cloud_data::CloudDataState &state);
    void rebuildFiles(const cloud_data::CloudDataState &state);
    void openFolderMenu(int index, QPoint globalPosition);
    void openFileMenu(int row, QPoint globalPosition);
    void openSort();

    std::shared_ptr<CloudDataBloc> m_bloc;
    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
    QWidget *m_folderStrip = nullptr;
    QHBoxLayout *m_folderRow = nullptr;
    QWidget *m_sort = nullptr;
    QLabel *m_sortText = nullptr;
    QStackedWidget *m_stack = nullptr;
    QListView *m_list = nullptr;
    CloudFileListModel *m_model = nullptr;
};

} // namespace tessivane
