// The application tree of the backup, restore and optimisation windows:
// one root per group (shared by caption between parameter sets), one node
// per module owning the backup or restore set built from it.
#pragma once

#include "maintlib/UOrvandApp.h"

#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace svg {

enum class TKindSet {
    Sauvegarde,
    Restauration
};

class TArbreAppli
{
public:
    explicit TArbreAppli(QTreeWidget *tree) : m_tree(tree) {}
    // Loads the catalogue of each parameter set (its connection closed
    // again) and adds the nodes; with a filter, only that application's
    // modules. The catalogue module's errors are shown or raised as it is set.
    void Fill(maint::TDMSvg &svg, maint::TListParamInstall &sets, const QString &filter, TKindSet kind);
    // The set of a module node; null for a group root or no node.
    maint::TOrvandApp *SetOf(QTreeWidgetItem *item) const;
    maint::TOrvandApp *Selected() const;

private:
    QTreeWidget *m_tree;
    std::vector<std::unique_ptr<maint::TOrvandApp>> m_sets;
};

} // namespace svg
