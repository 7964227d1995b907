#pragma once

#include "model/bean/template_class_data.h"
#include "tessivane_export.h"

#include <QList>
#include <QScrollArea>

#include <functional>

class QGridLayout;

namespace tessivane {

/// The shared library's classes as a scrolling grid of cards: as many columns as the window's
/// width holds 180-pixel steps, 15 pixels between cards, cells of 150 to 140. A card shows the
/// class picture on a tile, the name and the remark (two lines at most); the card under the
/// pointer is raised with a shadow; pressing one calls back with its class.
class TESSIVANE_EXPORT ShareTemplateClassListWidget final : public QScrollArea
{
    Q_OBJECT

public:
    ShareTemplateClassListWidget(QList<TemplateClassData> classes,
                                 std::function<void(const TemplateClassData &)> onTap,
                                 QWidget *parent = nullptr);

    const QList<TemplateClassData> &classes() const { return m_classes; }
    int columnCount() const { return m_columns; }
    /// The columns for a window `windowWidth` pixels wide (at least one).
    static int columnsFor(int windowWidth);
    /// The packaged picture of a class `logo`: "<logo>.svg", or the generic one when the
    /// application carries no picture of that name.
    static QString pictureOf(const QString &logo);
    QList<QWidget *> cards() const { return m_cards; }

    static constexpr int kStep = 180;
    static constexpr int kSpacing = 15;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCards();

    QList<TemplateClassData> m_classes;
    std::function<void(const TemplateClassData &)> m_onTap;
    QWidget *m_content = nullptr;
    QList<QWidget *> m_cards;
    int m_columns = 0;
};

} // namespace tessivane
