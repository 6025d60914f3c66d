/*
 * Free helpers that give a QTableView its list-grid behaviour: readOnlyRows sets selection and
 * editing, styleGrid sets single-line rows of fixed height, and fitColumns widens columns to their
 * content. keepColumnsFitted runs fitColumns once and again whenever the model resets or gains
 * rows.
 */
#include "platform/ui/DataGrid.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

namespace tlm::ui {

void readOnlyRows(QTableView *grid)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void styleGrid(QTableView *grid)
{
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    QHeaderView *rows = grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font height plus 6 pixels and may shrink to plus 2; for a 14-pixel
    // font that is 20 and 16.
    rows->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    rows->setMinimumSectionSize(grid->fontMetrics().height() + 2);
}

void fitColumns(QTableView *grid, int maxWidth, int sampleRows)
{
    const QAbstractItemModel *model = grid->model();
    if (!model)
        return;
    QHeaderView *header = grid->horizontalHeader();
    const int columns = model->columnCount();
    const int rows = qMin(model->rowCount(), sampleRows);
    const QFontMetrics cell = grid->fontMetrics();
    const QFontMetrics title = header->fontMetrics();
    for (int c = 0; c < columns; ++c) {
        // Hidden columns and a stretched last column are left to the header.
        if (header->isSectionHidden(c) || (c == columns - 1 && header->stretchLastSection()))
            continue;
        // The title gets 16 pixels of padding and cell texts 12; sampling stops as soon as a
        // column reaches maxWidth.
        int wanted = title.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 16;
        for (int r = 0; r < rows && wanted < maxWidth; ++r)
            wanted = qMax(wanted, cell.horizontalAdvance(model->index(r, c).data().toString()) + 12);
        wanted = qMin(wanted, maxWidth);
        // Only widens: a column the user dragged wider than its content keeps its width.
        if (wanted > header->sectionSize(c))
            header->resizeSection(c, wanted);
    }
}

void keepColumnsFitted(QTableView *grid, int maxWidth)
{
    fitColumns(grid, maxWidth);
    // Call after setModel: the connections go to the model present now, and with the grid as
    // context they end when the grid is destroyed.
    if (QAbstractItemModel *model = grid->model()) {
        QObject::connect(model, &QAbstractItemModel::modelReset, grid,
                         [grid, maxWidth] { fitColumns(grid, maxWidth); });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, grid,
                         [grid, maxWidth] { fitColumns(grid, maxWidth); });
    }
}

} // namespace tlm::ui
