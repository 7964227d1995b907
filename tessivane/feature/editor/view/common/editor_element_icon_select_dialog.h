#pragma once

#include "feature/editor/bloc/editor_state.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;

namespace tessivane {

class EditorBloc;

/// The icon picker the element palette's icon tile opens: a small card beside the tile with the
/// icon library's categories on the left and the icons of the chosen sub-category on the right.
/// Pressing an icon hands its address to the opener and closes the picker. It works with the
/// editor state machine above the tile, which loads the library when the picker opens.
class EditorElementIconSelectDialog
{
public:
    using OnSelect = std::function<void(const QString &url)>;

    /// A picker under a new tag.
    explicit EditorElementIconSelectDialog(OnSelect onSelect);

    /// Opens the picker on the right of `anchor`, vertically centred on it.
    void show(QWidget *anchor) const;

    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
    OnSelect m_onSelect;
};

namespace editor {

/// The picker's card: the category tree and the icon grid, drawn from the editor state.
class IconSelectView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCardWidth = 240;
    static constexpr int kCardHeight = 180;
    static constexpr int kTreeWidth = 88;
    static constexpr int kRowHeight = 30;
    static constexpr int kCell = 30;
    static constexpr int kGap = 5;
    static constexpr int kColumns = 4;
    static constexpr int kShadow = 12;

    IconSelectView(QString tag,
                   EditorElementIconSelectDialog::OnSelect onSelect,
                   std::shared_ptr<EditorBloc> bloc,
                   QWidget *parent = nullptr);
    ~IconSelectView() override;

    /// The card inside the view (the rest is its shadow).
    QRect card() const { return QRect(kShadow, kShadow, kCardWidth, kCardHeight); }

    /// A row of the category tree: a category header or one of its sub-categories.
    struct Row
    {
        int category = -1;
        int sub = -1; ///< -1 for the header
    };
    /// The tree's rows as shown now, top first.
    QList<Row> rows() const;
    /// Where row `index` lies in this view's coordinates (the tree scrolled as it is).
    QRect rowRect(int index) const;
    /// Where icon `index` lies in this view's coordinates.
    QRect cellRect(int index) const;
    int iconCount() const;

private:
    class Tree;
    class Grid;

    void render(const EditorState *previous, const EditorState &current);
    void pressRow(int index);
    void pressIcon(int index);

    QString m_tag;
    EditorElementIconSelectDialog::OnSelect m_onSelect;
    std::shared_ptr<EditorBloc> m_bloc;
    /// The categories with the open flags of this picker.
    QList<IconClassData> m_categories;
    std::optional<IconClassData> m_selected;
    QList<IconListData> m_icons;
    QHash<QString, QImage> m_pictures;
    Tree *m_tree;
    Grid *m_grid;
    QScrollArea *m_treeScroll;
    QScrollArea *m_gridScroll;
    QLabel *m_title;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace editor

} // namespace tessivane
