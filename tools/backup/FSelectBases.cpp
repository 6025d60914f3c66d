/*
 * Shows the databases of a TListBaseRestore as check boxes and writes the ticks back into the list
 * when the dialog closes.
 */
#include "tools/backup/FSelectBases.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace svg {

TFormSelectBases::TFormSelectBases(maint::TListBaseRestore &bases, QWidget *parent) : QDialog(parent), m_bases(bases)
{
    setObjectName("FormSelectBases");
    setWindowTitle("Bases à restaurer");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Sélectionnez le(s) base(s) à restaurer :", this));
    clbBases = new QListWidget(this);
    clbBases->setObjectName("clbBases");
    // One item per base in list order, so item i in done maps back to base i.
    for (int i = 0; i < bases.Count(); ++i) {
        auto *item = new QListWidgetItem(bases.Strings(i), clbBases);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(bases.Ticked(i) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(clbBases);
    bbtOk = new QPushButton("OK", this);
    bbtOk->setObjectName("bbtOk");
    bbtOk->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtOk);
    layout->addLayout(buttons);
    connect(bbtOk, &QPushButton::clicked, this, &QDialog::accept);
}

// done runs on accept, reject and closing the window alike, so the ticks are always written back;
// the loop stops at the shorter of the two counts.
void TFormSelectBases::done(int result)
{
    for (int i = 0; i < clbBases->count() && i < m_bases.Count(); ++i)
        m_bases.SetTicked(i, clbBases->item(i)->checkState() == Qt::Checked);
    QDialog::done(result);
}

} // namespace svg
