/*
 * Lists the backup, restore and optimisation history of every parameter set on three tabs, one
 * tree per kind. Remplir reloads each set's history through the shared catalogue module, copies
 * each operation with its server text into the page's row vector, and Afficher redraws a tree from
 * that vector; Trier reorders the vector and redraws. Each tree row is drawn in vector order, so a
 * row's index in the tree is its index in the vector, which Detail relies on. Epurer purges, then
 * refills only when something was removed.
 */
#include "tools/backup/FHistorique.h"

#include "tools/backup/FDetailOperation.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace svg {

using namespace maint;

TFormHistorique::TFormHistorique(TDMSvg &svg, TListParamInstall &sets, QWidget *parent)
    : QDialog(parent), m_svg(svg), m_sets(sets)
{
    setObjectName("FormHistorique");
    setWindowTitle("Historique des opérations");
    setMinimumSize(760, 360);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel("Double-cliquez sur une ligne pour obtenir le détail correspondant", this), 1);
    bbtEpuration = new QPushButton("Epuration", this);
    bbtEpuration->setObjectName("bbtEpuration");
    top->addWidget(bbtEpuration);
    layout->addLayout(top);

    pgcHistorique = new QTabWidget(this);
    pgcHistorique->setObjectName("pgcHistorique");
    const QStringList pages{"Sauvegardes", "Restaurations", "Optimisations"};
    // The loop index p is both the tab position and the page constant, pgSauvegardes to
    // pgOptimisations, and the lambdas capture it so each tree sorts and opens details on its own
    // page.
    for (int p = 0; p < 3; ++p) {
        auto *list = new QTreeWidget(pgcHistorique);
        list->setObjectName("lvOperations" + QString::number(p));
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setHeaderLabels({"N°", "Date", "Groupe", "Application", "Installée sur", "Commentaires"});
        list->setColumnWidth(0, 50);
        list->setColumnWidth(1, 130);
        list->setColumnWidth(2, 110);
        list->setColumnWidth(3, 130);
        list->setColumnWidth(4, 100);
        list->header()->setSectionsClickable(true);
        list->header()->setSortIndicatorShown(false);
        connect(list->header(), &QHeaderView::sectionClicked, this, [this, p](int column) { Trier(p, column); });
        connect(list, &QTreeWidget::itemDoubleClicked, this,
                [this, p, list](QTreeWidgetItem *item) { Detail(p, list->indexOfTopLevelItem(item)); });
        lvOperations[p] = list;
        pgcHistorique->addTab(list, pages[p]);
    }
    layout->addWidget(pgcHistorique, 1);

    auto *bottom = new QHBoxLayout;
    bbtImprimer = new QPushButton("Imprimer", this);
    bbtImprimer->setObjectName("bbtImprimer");
    // The print button stays hidden and disabled, and no handler is connected to it.
    bbtImprimer->setEnabled(false);
    bbtImprimer->setVisible(false);
    bbtOk = new QPushButton("OK", this);
    bbtOk->setObjectName("bbtOk");
    bottom->addStretch();
    bottom->addWidget(bbtImprimer);
    bottom->addWidget(bbtOk);
    layout->addLayout(bottom);
    connect(bbtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtEpuration, &QPushButton::clicked, this, &TFormHistorique::Epurer);

    Remplir();
}

void TFormHistorique::Remplir()
{
    // The sort state is reset as well, so after a refill the next click on any column sorts
    // ascending.
    for (TPage &page : m_pages) {
        page.lignes.clear();
        page.column = -1;
        page.descending = false;
    }
    for (TParamInstall *params : m_sets) {
        m_svg.LoadHistory(*params);
        m_svg.Disconnect();
        // Disconnect is called after each set's history is read and before the next set is loaded.
        const QString server =
            IsBlank(params->HostIBServer) ? QStringLiteral("Poste local") : TrimText(params->HostIBServer);
        // Rows are appended set by set, so before any sort a page lists the first set's
        // operations, then the second's, and so on.
        const std::pair<int, const TXList<TDMSvgOperation> *> lists[] = {{pgSauvegardes, &m_svg.Backups},
                                                                         {pgRestaurations, &m_svg.Restores},
                                                                         {pgOptimisations, &m_svg.Optimisations}};
        for (const auto &[page, list] : lists)
            for (const TDMSvgOperation *op : *list)
                m_pages[page].lignes.push_back({*op, server});
    }
    for (int p = 0; p < 3; ++p)
        Afficher(p);
}

void TFormHistorique::Afficher(int p)
{
    QTreeWidget *list = lvOperations[p];
    list->clear();
    for (const TLigne &l : m_pages[p].lignes)
        new QTreeWidgetItem(list, {QString::number(l.Op.OpId), l.Op.When.toString("dd/MM/yyyy - hh:mm"),
                                   l.Op.GroupCaption, l.Op.ModuleName, l.Serveur, l.Op.Comment});
}

void TFormHistorique::Trier(int p, int column)
{
    TPage &page = m_pages[p];
    // Clicking the same column as last time flips the direction; a new column starts ascending.
    // Example: clicking Date, Date, then Groupe gives ascending date, descending date, then
    // ascending group.
    page.descending = page.column == column ? !page.descending : false;
    page.column = column;
    // Dates compare to the minute, as they are displayed, so operations at 10:15:05 and 10:15:50
    // compare equal.
    auto minutes = [](const QDateTime &d) { return d.toSecsSinceEpoch() / 60; };
    auto compare = [&](const TLigne &a, const TLigne &b) -> int {
        switch (column) {
        case 0:
            return a.Op.OpId - b.Op.OpId;
        case 1: {
            const qint64 x = minutes(a.Op.When), y = minutes(b.Op.When);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case 2:
            return a.Op.GroupCaption.compare(b.Op.GroupCaption, Qt::CaseInsensitive);
        case 3:
            return a.Op.ModuleName.compare(b.Op.ModuleName, Qt::CaseInsensitive);
        case 4:
            return a.Serveur.compare(b.Serveur, Qt::CaseInsensitive);
        default:
            return a.Op.Comment.compare(b.Op.Comment, Qt::CaseInsensitive);
        }
    };
    // stable_sort keeps equal rows in their previous order, so among ties the order from the
    // previous sort survives; descending swaps the arguments instead of negating the result.
    std::stable_sort(page.lignes.begin(), page.lignes.end(), [&](const TLigne &a, const TLigne &b) {
        return page.descending ? compare(b, a) < 0 : compare(a, b) < 0;
    });
    Afficher(p);
}

void TFormHistorique::Detail(int p, int row)
{
    // Guards against indexOfTopLevelItem returning -1 for an item that is not in the tree.
    if (row < 0 || row >= int(m_pages[p].lignes.size()))
        return;
    const TLigne &l = m_pages[p].lignes[std::size_t(row)];
    TFormDetailOperation form(l.Op, l.Serveur, this);
    form.exec();
}

void TFormHistorique::Epurer()
{
    bool purged = false;
    for (TParamInstall *params : m_sets) {
        // PurgeHistory is called before the ||, so every set is purged even after an earlier one
        // has reported a purge.
        purged = m_svg.PurgeHistory(*params) || purged;
        m_svg.Disconnect();
    }
    if (purged)
        Remplir();
}

} // namespace svg
