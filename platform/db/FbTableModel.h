#pragma once
// A table model over a query or editing dataset, for the list grids. The
// window chooses the columns (field, title, width in characters, visibility);
// hidden columns are not shown by the model. The model follows the dataset
// live: open/close/refresh, posted and deleted rows, the current row.
//
//   FbTableModel model(&ds);
//   model.addColumn("ELENOM", "Nom", 25);
//   model.addColumn("ELEPRE", "Prénoms", 25);
//   view->setModel(&model);

#include "platform/db/FbQuery.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>

namespace tlm::db {

class FbTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Raw value of a cell (EditRole gives it too).
    static constexpr int ValueRole = Qt::UserRole + 1;
    // Width of a column in characters (header data).
    static constexpr int WidthRole = Qt::UserRole + 2;

    struct Column
    {
        QString field;
        QString title;
        int width = 0; // characters; 0: the field's own width
        bool visible = true;
        std::function<QString(const QVariant &)> format; // display text; default formatting when empty
    };

    explicit FbTableModel(FbQuery *dataSet, QObject *parent = nullptr);

    FbQuery *dataSet() const { return m_ds; }

    // Columns; without any, every field is shown under its own name.
    int addColumn(const QString &field, const QString &title, int width = 0, bool visible = true);
    void setColumns(const QList<Column> &columns);
    QList<Column> columns() const { return m_columns; }
    void setColumnVisible(const QString &field, bool visible);
    void setColumnTitle(const QString &field, const QString &title);
    void setColumnWidth(const QString &field, int width);
    void setColumnFormat(const QString &field, std::function<QString(const QVariant &)> format);
    // Column of the model showing a field (-1 when hidden or absent), and back.
    int columnOfField(const QString &field) const;
    QString fieldOfColumn(int column) const;
    int columnWidth(int column) const;

    // Default text of a value: dates dd/mm/yyyy, times hh:mm, a timestamp
    // at midnight as its date.
    static QString displayText(const QVariant &value, const FbField &field);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The dataset's current row moved (views follow it).
    void currentRowChanged(int row);
    // Computing a calculated field failed while a view read it; the cell is
    // shown empty and the window reports the message (after the paint).
    void calculationFailed(const QString &message);

private:
    void rebuild();
    const Column *visibleColumn(int column) const;
    int fieldOfVisible(int column) const;

    QPointer<FbQuery> m_ds;
    QList<Column> m_columns;
    QVector<int> m_visible; // indexes in m_columns of the visible columns
    bool m_explicit = false;
};

} // namespace tlm::db
