/*
 * Builds and drives the small widgets the visit pages share: combo boxes whose index 0 is an empty
 * entry meaning no choice, grids bound to a table model whose dataset follows the selected row,
 * and titled group boxes. Combo values go in through fillCombo and setComboValue and come out
 * through comboValue, and all three treat index 0 as the null choice.
 */
#include "visits/PageWidgets.h"

#include "platform/db/FbTableModel.h"
#include "platform/ui/DataGrid.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTableView>

namespace tlm::visits {

void fillCombo(QComboBox *c, const QList<PickItem> &items)
{
    c->clear();
    // Index 0 is the empty entry with a null id; comboValue and setComboValue depend on it being
    // there.
    c->addItem(QString(), QVariant());
    for (const PickItem &i : items)
        c->addItem(i.label, i.id);
}

QComboBox *pickCombo(const char *name, const QList<PickItem> &items)
{
    auto *c = named(name, new QComboBox);
    fillCombo(c, items);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(12);
    return c;
}

QVariant comboValue(const QComboBox *c)
{
    // Both the empty entry (0) and no selection (-1) give null.
    return c->currentIndex() > 0 ? c->currentData() : QVariant();
}

void setComboValue(QComboBox *c, const QVariant &id)
{
    if (id.isNull()) {
        c->setCurrentIndex(0);
        return;
    }
    // Ids are compared through TChildRows::keyText rather than as QVariants, and the search starts
    // at 1 so the empty entry is never matched.
    const QString key = TChildRows::keyText(id);
    for (int i = 1; i < c->count(); ++i)
        if (TChildRows::keyText(c->itemData(i)) == key) {
            c->setCurrentIndex(i);
            return;
        }
    c->setCurrentIndex(0);
}

QTableView *dataGrid(const char *name, db::FbTableModel *model)
{
    auto *g = named(name, new QTableView);
    ui::readOnlyRows(g);
    g->verticalHeader()->hide();
    g->setModel(model);
    g->horizontalHeader()->setStretchLastSection(true);
    ui::styleGrid(g);
    ui::keepColumnsFitted(g);
    // The dataset follows the row chosen in the grid.
    QObject::connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, g, [model](const QModelIndex &i) {
        // The check skips the invalid index sent when the current row is cleared, and a model that
        // has no dataset.
        if (i.isValid() && model->dataSet())
            model->dataSet()->setRowIndex(i.row());
    });
    return g;
}

QGroupBox *groupOf(const QString &title, QLayout *layout)
{
    auto *g = new QGroupBox(title);
    g->setLayout(layout);
    return g;
}

} // namespace tlm::visits
