#pragma once

#include "tessivane_export.h"

#include <QWidget>

#include <functional>

namespace tessivane {
class SvgIcon;
}

namespace tessivane::document {

/// A check box with its text ("Whether to apply to the entire document"): a tap anywhere on it
/// reports; the owner sets what it shows.
class TESSIVANE_EXPORT DocumentCheckBox final : public QWidget
{
    Q_OBJECT

public:
    DocumentCheckBox(const QString &text, std::function<void()> onTap, QWidget *parent = nullptr);

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);

private:
    SvgIcon *m_box;
    bool m_checked = false;
};

} // namespace tessivane::document
