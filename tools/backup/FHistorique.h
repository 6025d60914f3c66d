// The history of backups, restores and optimisations of every parameter set.
#pragma once

#include "maintlib/UDMSvg.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace svg {

class TFormHistorique : public QDialog
{
    Q_OBJECT
public:
    TFormHistorique(maint::TDMSvg &svg, maint::TListParamInstall &sets, QWidget *parent = nullptr);

    struct TLigne
    {
        maint::TDMSvgOperation Op; // a copy: the catalogue's lists are reloaded
        QString Serveur;
    };
    enum : int {
        pgSauvegardes = 0,
        pgRestaurations = 1,
        pgOptimisations = 2
    };

    // Reads every set's history again and fills the three pages.
    void Remplir();
    // A click on a column: sorts by it, or reverses when it is the column
    // sorted last.
    void Trier(int page, int column);
    // The detail window of a row.
    void Detail(int page, int row);
    const std::vector<TLigne> &Lignes(int page) const { return m_pages[page].lignes; }

    QTabWidget *pgcHistorique;
    QTreeWidget *lvOperations[3];
    QPushButton *bbtEpuration;
    QPushButton *bbtImprimer;
    QPushButton *bbtOk;

public slots:
    void Epurer();

private:
    struct TPage
    {
        std::vector<TLigne> lignes;
        int column = -1;
        bool descending = false;
    };
    void Afficher(int page);
    maint::TDMSvg &m_svg;
    maint::TListParamInstall &m_sets;
    TPage m_pages[3];
};

} // namespace svg
