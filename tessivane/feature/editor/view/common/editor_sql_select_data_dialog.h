#pragma once

#include "tessivane_export.h"

#include <zuno_editor/public/data_source.h>

#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace tessivane {

class ProgressDialog;

namespace editor {
class SqlNameList;
}

/// The picker of the sheet (spreadsheet) or table (MySQL) and the column a database data source
/// shows: sheets or tables on the left, the columns of the chosen one on the right. Tapping a
/// column answers with the pair and closes the picker; closing it otherwise answers nothing.
/// The names are read afresh at each opening; the picker changes no model itself.
class TESSIVANE_EXPORT EditorSqlSelectDataDialog
{
public:
    using Answer = std::function<void(const QString &table, const QString &column)>;

    EditorSqlSelectDataDialog(zuno::editor::DataSource source, Answer onAnswer, QString tag);

    /// Opens the picker at the left side of `field` (the field that was tapped).
    void show(QWidget *field) const;
    const QString &tag() const { return m_tag; }

private:
    zuno::editor::DataSource m_source;
    Answer m_onAnswer;
    QString m_tag;
};

namespace editor {

/// The picker's card: the two name lists and what tapping them does.
class TESSIVANE_EXPORT SqlSelectDataView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 220;
    static constexpr int kRowHeight = 35;

    SqlSelectDataView(zuno::editor::DataSource source,
                      EditorSqlSelectDataDialog::Answer onAnswer,
                      QString tag,
                      QWidget *parent = nullptr);
    ~SqlSelectDataView() override;

    /// Reads the sheet names, then the columns of the sheet the source names (when listed).
    QCoro::Task<> loadSheetData();

    const QStringList &sheets() const { return m_sheets; }
    const QStringList &columns() const { return m_columns; }
    int selectedSheet() const { return m_selectedSheet; }
    /// The marked column, or -1 when none is.
    int selectedColumn() const { return m_selectedColumn; }
    bool isLoading() const { return m_loading > 0; }
    /// The "no data" line shown on the right while there are no columns.
    QWidget *emptyText() const { return m_empty; }
    editor::SqlNameList *sheetList() const { return m_sheetList; }
    editor::SqlNameList *columnList() const { return m_columnList; }

    void pressSheet(int index);
    void pressColumn(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> readColumns(int sheet);
    /// Logs a failed reading and tells the person when it was a workbook that could not be
    /// read (a database's readers say their own failures). Said each time a reading fails.
    void sayUnreadable(const std::exception &e) const;
    void redraw();
    void busy(bool on);

    zuno::editor::DataSource m_source;
    EditorSqlSelectDataDialog::Answer m_onAnswer;
    QString m_tag;
    QStringList m_sheets;
    QStringList m_columns;
    int m_selectedSheet = 0;
    int m_selectedColumn = -1;
    int m_loading = 0;
    /// Counts the sheet taps: only the latest one's columns are shown.
    int m_columnRead = 0;
    bool m_answered = false;
    SqlNameList *m_sheetList = nullptr;
    SqlNameList *m_columnList = nullptr;
    QWidget *m_empty = nullptr;
    std::unique_ptr<ProgressDialog> m_progress;
};

/// One column of the picker: a row 35 high per name, cut to one line, the hovered row shaded,
/// else the selected one; the sheet column shows an arrow at each row's end.
class TESSIVANE_EXPORT SqlNameList final : public QWidget
{
    Q_OBJECT

public:
    SqlNameList(bool arrows, std::function<void(int)> onPress, QWidget *parent = nullptr);

    void setNames(const QStringList &names, int selected);
    int hoveredRow() const { return m_hovered; }
    int selectedRow() const { return m_selected; }
    QRect rowRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int rowAt(QPoint point) const;

    bool m_arrows;
    std::function<void(int)> m_onPress;
    QStringList m_names;
    int m_selected = -1;
    int m_hovered = -1;
};

} // namespace editor

} // namespace tessivane
