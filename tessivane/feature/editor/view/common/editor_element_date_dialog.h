#pragma once

#include "feature/editor/view/common/editor_popup_card.h"
#include "tessivane_export.h"

#include <QDate>
#include <QString>

#include <memory>

class QCalendarWidget;
class QLabel;

namespace tessivane {

class EditorBloc;
class EditorWheelPicker;
namespace editor {
struct EditorState;
}

/// The pop-up in which a date element's fixed moment is chosen: the date and the time on top, a
/// month calendar (1970-01-01 to 2050-01-01) and, on request, an hour and minute wheel over it.
/// The picked date, the time confirmed under the wheel and whether the wheel shows live on in the
/// editor state, so the next opening starts where this one ended. Only the main confirm changes
/// the element: the primary selection, when it is a date element, takes the moment.
class TESSIVANE_EXPORT EditorElementDateDialog
{
public:
    /// `dateText` ("yyyy-MM-dd") and `timeText` ("HH:mm"): the editor state's; empty ones start
    /// at today and now.
    EditorElementDateDialog(QString tag, QString dateText, QString timeText);

    /// Opens the dialog below `target`, centred under it.
    void show(QWidget *target) const;
    const QString &tag() const { return m_tag; }

    static constexpr int kWidth = 185;
    static constexpr int kHeight = 240;

private:
    QString m_tag;
    QString m_dateText;
    QString m_timeText;
};

/// The view of the date dialog (what `EditorElementDateDialog::show` puts on screen).
class TESSIVANE_EXPORT EditorElementDateView final : public EditorPopupCard
{
    Q_OBJECT

public:
    EditorElementDateView(QString tag, const QString &dateText, const QString &timeText,
                          std::shared_ptr<EditorBloc> bloc, QWidget *parent = nullptr);

    const QString &dateText() const { return m_dateText; }
    const QString &timeText() const { return m_timeText; }
    QCalendarWidget *calendar() const { return m_calendar; }
    QWidget *timeBox() const;
    QWidget *timeWheel() const { return m_wheelBox; }
    EditorWheelPicker *hourWheel() const { return m_hours; }
    EditorWheelPicker *minuteWheel() const { return m_minutes; }

    /// Taps a day as the user would.
    void pickDay(const QDate &day);
    /// The main confirm: the moment goes to the primary date element, then the dialog closes.
    void confirm();

    static const QDate kFirstDay;
    static const QDate kLastDay;

private:
    void render(const editor::EditorState &state);
    void syncWheel();

    QString m_tag;
    std::shared_ptr<EditorBloc> m_bloc;
    QString m_dateText;
    QString m_timeText;
    QLabel *m_dateBox = nullptr;
    QLabel *m_timeBox = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QWidget *m_wheelBox = nullptr;
    EditorWheelPicker *m_hours = nullptr;
    EditorWheelPicker *m_minutes = nullptr;
};

} // namespace tessivane
