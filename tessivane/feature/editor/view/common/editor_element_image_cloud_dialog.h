#pragma once

#include "feature/editor/bloc/editor_state.h"
#include "tessivane_export.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class QScrollArea;

namespace tessivane {

class EditorBloc;

/// The picker of a picture kept in the user's cloud, opened under the image panel's button:
/// first the user's cloud folders, then the pictures of the folder tapped. A back arrow returns
/// to the folders already loaded; tapping a picture puts it into the selected image elements and
/// closes the picker. It works with the editor state machine above the button.
class TESSIVANE_EXPORT EditorElementImageCloudDialog
{
public:
    /// A picker under a new tag.
    EditorElementImageCloudDialog();

    /// Opens the picker 2 below `button`, centred under it.
    void show(QWidget *button) const;

    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
};

namespace editor {

/// The picker's card: a list of folder names or of pictures, redrawn from the editor state.
class TESSIVANE_EXPORT ImageCloudView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 185;
    static constexpr int kHeight = 200;
    static constexpr int kRowHeight = 40;
    static constexpr int kPicture = 30;
    static constexpr int kBack = 15;

    ImageCloudView(QString tag, std::shared_ptr<EditorBloc> bloc, QWidget *parent = nullptr);
    ~ImageCloudView() override;

    /// The rows shown now: folders or pictures.
    int rowCount() const;
    bool showsFolders() const { return m_type == DataListType::FolderList; }
    /// The row under the pointer, or -1.
    int hoveredRow() const { return m_hovered; }
    /// Where row `index` lies in this view's coordinates (the list scrolled as it is).
    QRect rowRect(int index) const;
    QWidget *backArrow() const { return m_back; }
    /// The picture of row `index` once it has loaded (a null image before).
    QImage picture(int index) const;

    void pressRow(int index);
    void pressBack();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class ImageCloudList;
    void render(const EditorState *previous, const EditorState &current);
    void setHovered(int row);

    QString m_tag;
    std::shared_ptr<EditorBloc> m_bloc;
    DataListType m_type = DataListType::FolderList;
    QList<FolderData> m_folders;
    QList<CloudFileData> m_files;
    QHash<QString, QImage> m_pictures;
    int m_hovered = -1;
    QWidget *m_list = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_back = nullptr;
};

} // namespace editor

} // namespace tessivane
