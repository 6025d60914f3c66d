/*
 * Lets the user pick one application in a tree and optimise its databases. The tree helper m_arbre
 * fills the tree and reports the selection. Executer runs only when an application is selected,
 * and it shows errors without closing the window.
 */
#include "tools/backup/FOptimiser.h"

#include "platform/ui/MessageService.h"
#include "tools/backup/UPanneau.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace svg {

using namespace maint;

// tvApplis is declared before m_arbre, so it is built first and the tree exists when m_arbre
// receives it.
TFormOptimiser::TFormOptimiser(TDMSvg &svg, TListParamInstall &sets, const QString &filter, QWidget *parent)
    : QDialog(parent), tvApplis(new QTreeWidget(this)), m_arbre(tvApplis)
{
    QVBoxLayout *layout = FenetreArbre(this, "FormOptimiser", "Optimisation des bases de données",
                                       "Sélectionner les bases de données à optimiser :", tvApplis, 420, 200);
    PiedExecuterFermer(this, layout, bbtExecuter, bbtFermer, [this] { Executer(); });
    connect(tvApplis, &QTreeWidget::currentItemChanged, this, [this] { bbtExecuter->setEnabled(m_arbre.Selected()); });
    m_arbre.Fill(svg, sets, filter, TKindSet::Sauvegarde);
    bbtExecuter->setEnabled(false);
}

void TFormOptimiser::Executer()
{
    TOrvandApp *set = m_arbre.Selected();
    if (!set)
        return;
    try {
        OptimiseApp(3, *set->Params, set->Code, false);
    } catch (const EOrvand &e) {
        tlm::ui::MessageService::showError(e.Message());
    }
}

} // namespace svg
