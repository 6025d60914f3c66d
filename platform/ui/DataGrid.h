#pragma once
// The look of the list grids of the suite: one line per row, rows as high as
// their text, long texts elided rather than wrapped, and columns as wide as
// their title and their data (up to a limit), kept so when the rows change.

class QTableView;

namespace tlm::ui {

void styleGrid(QTableView *grid);

// A list grid: whole rows, one selected at a time, never edited in place.
void readOnlyRows(QTableView *grid);

// Widens each column to its title and the longest text of the first
// sampleRows rows, at most maxWidth pixels (never narrows below the present
// width); the last column keeps stretching when the header stretches it.
void fitColumns(QTableView *grid, int maxWidth = 320, int sampleRows = 200);

// fitColumns now and each time the grid's model is reset or replaced rows.
void keepColumnsFitted(QTableView *grid, int maxWidth = 320);

} // namespace tlm::ui
