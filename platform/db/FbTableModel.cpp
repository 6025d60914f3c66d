/*
 * Adapts an FbQuery dataset to a Qt table model. The constructor turns the dataset's reset,
 * insert, remove, row-change and current-row signals into the matching model notifications, so
 * views follow the dataset live. Columns come from the dataset's fields until one is chosen
 * explicitly; after that they come from the list built by addColumn, setColumns and the setColumn*
 * calls. rebuild() recomputes m_visible, which maps each model column to its entry in m_columns. A
 * cell is read by mapping the model column to its entry, then to the dataset field by name, then
 * asking the dataset for that row's value.
 */
#include "platform/db/FbTableModel.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QSize>

namespace tlm::db {

FbTableModel::FbTableModel(FbQuery *dataSet, QObject *parent) : QAbstractTableModel(parent), m_ds(dataSet)
{
    connect(dataSet, &FbQuery::aboutToReset, this, [this] { beginResetModel(); });
    // In implicit mode the columns are rebuilt from the new fields between the begin and end of
    // the reset, so views accept a changed column count.
    connect(dataSet, &FbQuery::reset, this, [this] {
        if (!m_explicit)
            rebuild();
        endResetModel();
    });
    connect(dataSet, &FbQuery::rowAboutToBeInserted, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(dataSet, &FbQuery::rowInserted, this, [this] { endInsertRows(); });
    connect(dataSet, &FbQuery::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(dataSet, &FbQuery::rowRemoved, this, [this] { endRemoveRows(); });
    // Refreshes every visible column of the row; with no visible column, index(row, -1) would be
    // invalid, so nothing is emitted.
    connect(dataSet, &FbQuery::rowChanged, this, [this](int row) {
        if (!m_visible.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_visible.size()) - 1));
    });
    connect(dataSet, &FbQuery::currentRowChanged, this, &FbTableModel::currentRowChanged);
    rebuild();
}

// In implicit mode each dataset field becomes a visible column titled with its own name and width
// 0; in explicit mode m_columns is kept. Example: A visible, B hidden, C visible gives m_visible
// {0, 2}.
void FbTableModel::rebuild()
{
    if (!m_explicit) {
        m_columns.clear();
        if (m_ds)
            for (const FbField &f : m_ds->fields())
                m_columns.append({f.name, f.name, 0, true, {}});
    }
    m_visible.clear();
    for (int k = 0; k < m_columns.size(); ++k)
        if (m_columns.at(k).visible)
            m_visible << k;
}

int FbTableModel::addColumn(const QString &field, const QString &title, int width, bool visible)
{
    beginResetModel();
    // The first explicit column drops the implicit ones, so the model shows only the chosen
    // columns from then on.
    if (!m_explicit) {
        m_explicit = true;
        m_columns.clear();
    }
    m_columns.append({field.toUpper(), title, width, visible, {}});
    rebuild();
    endResetModel();
    // Index in m_columns, which counts hidden columns, so it is not always the model column.
    return int(m_columns.size()) - 1;
}

void FbTableModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_explicit = true;
    m_columns = columns;
    for (Column &c : m_columns)
        c.field = c.field.toUpper();
    rebuild();
    endResetModel();
}

namespace {
// Applies f to every column whose field matches ignoring case: a field listed twice changes in
// both places, and an unknown field changes nothing.
template <typename F>
void changeColumn(QList<FbTableModel::Column> &cols, const QString &field, F f)
{
    for (FbTableModel::Column &c : cols)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            f(c);
}
} // namespace

void FbTableModel::setColumnVisible(const QString &field, bool visible)
{
    // Visibility changes the column count, so it needs a reset; title and width changes only
    // signal header data.
    beginResetModel();
    m_explicit = true;
    changeColumn(m_columns, field, [visible](Column &c) { c.visible = visible; });
    rebuild();
    endResetModel();
}

void FbTableModel::setColumnTitle(const QString &field, const QString &title)
{
    // Setting m_explicit keeps these columns at the next dataset reset instead of rebuilding them
    // from the fields.
    m_explicit = true;
    changeColumn(m_columns, field, [&title](Column &c) { c.title = title; });
    if (!m_visible.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_visible.size()) - 1);
}

void FbTableModel::setColumnWidth(const QString &field, int width)
{
    m_explicit = true;
    changeColumn(m_columns, field, [width](Column &c) { c.width = width; });
    if (!m_visible.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_visible.size()) - 1);
}

void FbTableModel::setColumnFormat(const QString &field, std::function<QString(const QVariant &)> format)
{
    m_explicit = true;
    changeColumn(m_columns, field, [&format](Column &c) { c.format = format; });
    if (rowCount() > 0 && !m_visible.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, int(m_visible.size()) - 1));
}

int FbTableModel::columnOfField(const QString &field) const
{
    // Counts only visible columns, so a hidden field gives -1 even though it is in m_columns.
    for (int k = 0; k < m_visible.size(); ++k)
        if (m_columns.at(m_visible.at(k)).field.compare(field, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

QString FbTableModel::fieldOfColumn(int column) const
{
    const Column *c = visibleColumn(column);
    return c ? c->field : QString();
}

const FbTableModel::Column *FbTableModel::visibleColumn(int column) const
{
    if (column < 0 || column >= m_visible.size())
        return nullptr;
    return &m_columns.at(m_visible.at(column));
}

int FbTableModel::fieldOfVisible(int column) const
{
    const Column *c = visibleColumn(column);
    return (c && m_ds) ? m_ds->fieldIndex(c->field) : -1;
}

int FbTableModel::columnWidth(int column) const
{
    const Column *c = visibleColumn(column);
    if (!c)
        return 0;
    // Width order: the column's own width, then the field's width while the dataset is open, then
    // the larger of 10 and the title length. Example: title "Nom" with no widths gives qMax(10, 3)
    // = 10.
    if (c->width > 0)
        return c->width;
    const int f = fieldOfVisible(column);
    if (f >= 0 && m_ds->isOpen() && m_ds->field(f).width > 0)
        return m_ds->field(f).width;
    return qMax(10, int(c->title.size()));
}

QString FbTableModel::displayText(const QVariant &value, const FbField &field)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    }
    case QMetaType::Double:
        // A negative scale fixes the decimals shown: scale -2 and value 3.5 give "3.50".
        if (field.scale < 0)
            return QString::number(value.toDouble(), 'f', -field.scale);
        return QString::number(value.toDouble());
    // A byte array (binary data) is shown empty.
    case QMetaType::QByteArray:
        return QString();
    default:
        return value.toString();
    }
}

int FbTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds || !m_ds->isOpen())
        return 0;
    return m_ds->recordCount();
}

int FbTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant FbTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_ds || !m_ds->isOpen())
        return QVariant();
    const int f = fieldOfVisible(index.column());
    if (f < 0)
        return QVariant();
    const FbField &field = m_ds->field(f);
    // Views read cells while painting: an error may not cross the event loop.
    auto cell = [this, &index, f]() -> QVariant {
        try {
            return m_ds->valueAt(index.row(), f);
        } catch (const std::exception &e) {
            const QString message = QString::fromUtf8(e.what());
            QMetaObject::invokeMethod(
                const_cast<FbTableModel *>(this),
                [this, message] { emit const_cast<FbTableModel *>(this)->calculationFailed(message); },
                Qt::QueuedConnection);
            return QVariant();
        }
    };
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = cell();
        const Column *c = visibleColumn(index.column());
        // A format replaces the default text entirely and gets the raw value.
        return c->format ? c->format(v) : displayText(v, field);
    }
    case Qt::EditRole:
    case ValueRole:
        return cell();
    case Qt::TextAlignmentRole:
        // A number shown through a format is a text (a label looked up).
        if (field.isNumeric() && !visibleColumn(index.column())->format)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant FbTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column *c = visibleColumn(section);
    if (!c)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return c->title;
    case WidthRole:
        return columnWidth(section);
    case Qt::SizeHintRole: {
        // Font metrics need a QGuiApplication; without one no size hint is given.
        if (!qGuiApp)
            return QVariant();
        const QFontMetrics fm(QGuiApplication::font());
        // Average character width times the width in characters, plus 8 pixels of margin; the
        // height is the font height plus 6.
        return QSize(fm.averageCharWidth() * columnWidth(section) + 8, fm.height() + 6);
    }
    default:
        return QVariant();
    }
}

} // namespace tlm::db
