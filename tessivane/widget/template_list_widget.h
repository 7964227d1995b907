#pragma once

#include "model/entity/template_data.h"
#include "tessivane_export.h"

#include <QList>
#include <QPointF>
#include <QScrollArea>

#include <functional>

namespace tessivane {

class TemplateCard;

/// Where a press on a template card happened: in window (global) and in card coordinates.
struct TemplateTapDetails
{
    QPointF globalPosition;
    QPointF localPosition;
};

/// A press on card `index`; `item` is the card, for placing a menu beside it.
using TemplateTapCallback =
    std::function<void(int index, const TemplateTapDetails &details, QWidget *item)>;

/// The grid of template cards of the home page and the template pages: as many columns as 210
/// pixels fit into the window's width (at least one), cells 5 apart in the proportion 200 : 245,
/// each card a preview, the name and the size. The card under the pointer grows to fill its
/// cell. A press is reported as the button goes down; what it does is the owner's.
class TESSIVANE_EXPORT TemplateListWidget : public QScrollArea
{
    Q_OBJECT

public:
    TemplateListWidget(QList<TemplateData> templates,
                       TemplateTapCallback onTap,
                       TemplateTapCallback onSecondaryTap,
                       QWidget *parent = nullptr);
    ~TemplateListWidget() override;

    /// Shows another list (the owner's state changed).
    void setTemplates(QList<TemplateData> templates);
    const QList<TemplateData> &templates() const { return m_templates; }

    int columnCount() const;
    /// The columns of a grid in a window `windowWidth` pixels wide.
    static int columnsFor(int windowWidth);
    /// The card under the pointer, -1 when none.
    int hoveredIndex() const { return m_hovered; }
    QWidget *card(int index) const;

    static constexpr int kSpacing = 5;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    friend class TemplateCard;
    void rebuildCards();
    void layoutCards();
    void setHovered(int index);
    void pressed(int index, const QMouseEvent &event);

    QList<TemplateData> m_templates;
    TemplateTapCallback m_onTap;
    TemplateTapCallback m_onSecondaryTap;
    QWidget *m_content;
    QList<TemplateCard *> m_cards;
    QWidget *m_watchedWindow = nullptr;
    int m_hovered = -1;
};

} // namespace tessivane
