/*
 * Fills a tree with one node per catalogue module and maps the current node back to its backup or
 * restore set. Fill keeps ownership of every set in m_sets and stores only the raw pointer in the
 * node's user data. SetOf reads that pointer back, so a set stays valid only while the TArbreAppli
 * lives.
 */
#include "tools/backup/UArbreAppli.h"

#include <QTreeWidget>

namespace svg {

using namespace maint;

void TArbreAppli::Fill(TDMSvg &svg, TListParamInstall &sets, const QString &filter, TKindSet kind)
{
    for (TParamInstall *params : sets) {
        svg.LoadCatalogue(*params);
        svg.Disconnect();
        for (const TDMSvgGroupe *groupe : svg.Groupes) {
            QTreeWidgetItem *root = nullptr;
            // A root of the same caption is reused, so a group met under two parameter sets gets a
            // single root.
            for (int i = 0; i < m_tree->topLevelItemCount() && !root; ++i)
                if (m_tree->topLevelItem(i)->text(0) == groupe->Caption())
                    root = m_tree->topLevelItem(i);
            for (const TDMSvgModule *module : *groupe) {
                if (!filter.isEmpty() && module->Appli.toUpper() != filter.toUpper())
                    continue;
                // The root is created only for the first module kept, so a group whose modules are
                // all filtered out adds no root.
                if (!root) {
                    root = new QTreeWidgetItem(m_tree, {groupe->Caption()});
                }
                QString caption = module->Caption();
                // With several parameter sets the server name tells apart the same module on
                // different servers, e.g. "Compta sur SRV1".
                if (sets.Count() > 1)
                    caption += " sur " + TrimText(params->HostIBServer);
                std::unique_ptr<TOrvandApp> set;
                if (kind == TKindSet::Sauvegarde)
                    set = std::make_unique<TOrvandAppBackup>(params, module);
                else
                    set = std::make_unique<TOrvandAppRestore>(params, module);
                auto *node = new QTreeWidgetItem(root, {caption});
                // Only module nodes carry user data; a root's empty data reads back as 0, which
                // SetOf returns as null.
                node->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(set.get())));
                m_sets.push_back(std::move(set));
            }
        }
    }
    m_tree->expandAll();
}

TOrvandApp *TArbreAppli::SetOf(QTreeWidgetItem *item) const
{
    return item ? reinterpret_cast<TOrvandApp *>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

TOrvandApp *TArbreAppli::Selected() const
{
    return SetOf(m_tree->currentItem());
}

} // namespace svg
