// Element value links between the elements of the document, and the document's data sources.
#include "zuno_editor/editor/label_editor_config_controller.h"

#include "zuno_editor/element/barcode/barcode_config_controller.h"
#include "zuno_editor/element/qrcode/qrcode_element_controller.h"
#include "zuno_editor/element/table/table_element_config.h"
#include "zuno_editor/element/text/text_element_controller.h"
#include "zuno_editor/utils/text_content_utils.h"

#include <log_util/log_util.h>

namespace zuno::editor {

namespace {

/// The sources of a kind that can link, or nothing for the others.
const QList<DataSource> *linkingSources(const BaseElementConfig &m)
{
    // Checks text, then barcode, then two-dimensional code. The returned pointer refers to the
    // element's own list and stays valid only while m lives. Tables and every other kind give
    // null.
    if (const auto *t = dynamic_cast<const TextElementConfig *>(&m)) {
        return &t->dataSourceList;
    }
    if (const auto *b = dynamic_cast<const BarCodeElementConfig *>(&m)) {
        return &b->dataSourceList;
    }
    if (const auto *q = dynamic_cast<const QRCodeElementConfig *>(&m)) {
        return &q->dataSourceList;
    }
    return nullptr;
}

} // namespace

ElementConfigPtr LabelEditorConfigController::getElement(const QString &elementId) const
{
    // Linear search of the document's elements that returns the first one whose elementId matches,
    // or null when none does, including for an empty document.
    for (const ElementConfigPtr &m : documentElementList()) {
        if (m->elementId == elementId) {
            return m;
        }
    }
    return nullptr;
}

// Collects the elements that may be offered as link targets: of the three linking kinds, only
// those with no ElementValue source. For example, a text whose sources include an ElementValue
// entry is left out, a barcode with only Normal sources is kept, and images or tables never
// appear.
QList<ElementConfigPtr> LabelEditorConfigController::getElementValueList() const
{
    QList<ElementConfigPtr> targets;
    for (const ElementConfigPtr &m : documentElementList()) {
        const QList<DataSource> *sources = linkingSources(*m);
        if (!sources) {
            continue;
        }
        const bool links = std::any_of(sources->begin(), sources->end(), [](const DataSource &s) {
            return s.type == TextDataSourceType::ElementValue;
        });
        if (!links) {
            targets.append(m);
        }
    }
    return targets;
}

QList<ElementWidgetPtr> LabelEditorConfigController::getAssociatedElementList(const QString &elementId) const
{
    QList<ElementWidgetPtr> linked;
    // Works on widgets rather than configs, and returns each one whose sources hold an
    // ElementValue entry pointing at elementId. An element with two such entries is still listed
    // once.
    for (const ElementWidgetPtr &view : getElementList()) {
        const QList<DataSource> *sources = linkingSources(*view->controller().value());
        if (sources && std::any_of(sources->begin(), sources->end(), [&](const DataSource &s) {
                return s.type == TextDataSourceType::ElementValue && s.elementId == elementId;
            })) {
            linked.append(view);
        }
    }
    return linked;
}

void LabelEditorConfigController::updateAssociatedElement(const QString &elementId)
{
    // Text and barcode followers refresh through updateController. A two-dimensional code is
    // refreshed by republishing its own source list in a new config.
    for (const ElementWidgetPtr &view : getAssociatedElementList(elementId)) {
        BaseElementController *c = &view->controller();
        if (auto *text = dynamic_cast<TextElementController *>(c)) {
            text->updateController();
        } else if (auto *barcode = dynamic_cast<BarCodeConfigController *>(c)) {
            barcode->updateController();
        } else if (auto *code = dynamic_cast<QRCodeElementController *>(c)) {
            LogUtil::d(lcEditor(), QStringLiteral("updateController"));
            QList<DataSource> list = code->config()->dataSourceList;
            // detach forces a deep copy, so the new config does not share the list's storage with
            // the old one.
            list.detach();
            code->setValue(code->config()->copyWith({.dataSourceList = list}));
        }
    }
}

void LabelEditorConfigController::deleteAssociatedElementReset()
{
    // Iterates over a copy of the selection list taken up front, not over the live list.
    for (const ElementWidgetPtr &selected : QList<ElementWidgetPtr>(selectElementList())) {
        const QString id = selected->controller().value()->elementId;
        for (const ElementWidgetPtr &view : getAssociatedElementList(id)) {
            BaseElementController *c = &view->controller();
            if (auto *text = dynamic_cast<TextElementController *>(c)) {
                text->resetController();
                continue;
            }
            // For barcodes and two-dimensional codes, the content they show now is frozen into one
            // Normal source. The element therefore keeps its current text once its link target is
            // gone, while texts use their own resetController.
            const QString content = TextContentUtils::getElementContent(*c->value());
            const QList<DataSource> fixed{DataSource::initializeDataSource(TextDataSourceType::Normal, content)};
            if (const auto barcode = c->valueAs<BarCodeElementConfig>()) {
                c->setValue(barcode->copyWith({.content = content, .dataSourceList = fixed}));
            } else if (const auto code = c->valueAs<QRCodeElementConfig>()) {
                c->setValue(code->copyWith({.content = content, .dataSourceList = fixed}));
            }
        }
    }
}

// Plain concatenation in document order. Tables add the sources of each cell, and duplicates are
// kept.
QList<DataSource> LabelEditorConfigController::getEditorAllDataSource() const
{
    QList<DataSource> all;
    for (const ElementConfigPtr &m : documentElementList()) {
        if (const QList<DataSource> *sources = linkingSources(*m)) {
            all += *sources;
        } else if (const auto *table = dynamic_cast<const TableElementConfig *>(m.get())) {
            for (const TextElementConfigPtr &cell : table->textList) {
                all += cell->dataSourceList;
            }
        }
    }
    return all;
}

} // namespace zuno::editor
