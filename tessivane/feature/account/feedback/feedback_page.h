#pragma once

#include "tessivane_export.h"

#include <QString>
#include <QWidget>

namespace tessivane {

/// The feedback dialog: problem type, description, contact, up to three screenshots (each
/// uploaded as it is picked), Cancel and Submit. Neither a click beside it nor Escape closes it.
class TESSIVANE_EXPORT FeedbackPage
{
public:
    /// `tag`: a new random version-4 UUID per opening.
    explicit FeedbackPage(QString tag);

    /// Opens the dialog over `context`, on the `FeedbackBloc` found from there.
    void show(QWidget *context) const;
    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
};

/// The same form as the page of the route "/feedBackPage", centred on the page; closing it, or
/// a submission, leaves the route.
class TESSIVANE_EXPORT FeedbackRoutePage final : public QWidget
{
    Q_OBJECT

public:
    explicit FeedbackRoutePage(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_built = false;
};

} // namespace tessivane
