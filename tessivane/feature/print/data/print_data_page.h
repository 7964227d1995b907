#pragma once

#include "feature/print/data/print_data_state.h"
#include "feature/print/print/print_data_model.h"
#include "widget/dialog_with_tag.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QTableView;

namespace tessivane {

class PrintDataBloc;
class SearchInputWidget;

namespace print {

/// The record table of the selection dialog: a mark column, the record number and one column per
/// title, over the records the search leaves shown. Each row knows its record's place in the whole
/// list, so a mark tapped while rows are hidden reaches the right record.
class TESSIVANE_EXPORT PrintDataTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setState(const PrintDataState &state);
    /// The record's place in the whole list for table row `row`.
    int positionOf(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    PrintDataState m_state;
    QList<int> m_shown;
};

} // namespace print

/// The record selection dialog of the print preview: the records as a table with a mark each,
/// a search over their values and numbers, and Confirm, which hands all records with their marks
/// to `onConfirm`. Its state machine is the opener route's, so the marks and the search text
/// stay between openings.
class TESSIVANE_EXPORT PrintDataPage final : public DialogWithTag<bool>
{
    Q_OBJECT

public:
    PrintDataPage(QString tag,
                  QList<print::PrintDataModel> dataList,
                  QStringList columnNameList,
                  std::function<void(QList<print::PrintDataModel>)> onConfirm);
    ~PrintDataPage() override;

    QWidget *dialog(QWidget *context) override;

    QTableView *table() const { return m_table; }
    SearchInputWidget *search() const { return m_search; }

private:
    void render(const print::PrintDataState &state);

    QList<print::PrintDataModel> m_dataList;
    QStringList m_columnNameList;
    std::function<void(QList<print::PrintDataModel>)> m_onConfirm;
    std::shared_ptr<PrintDataBloc> m_bloc;
    print::PrintDataTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    SearchInputWidget *m_search = nullptr;
};

} // namespace tessivane
