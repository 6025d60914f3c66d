#include "tools/backup/FOptimiser.h"

#include "platform/ui/MessageService.h"
#include "tools/backup/UPanneau.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace svg {

using namespace maint;

TFormOptimiser::TFormOptimiser(TDMSvg &svg, TListParamInstall &sets, const QString &filter, QWidget *parent)
    : QDialog(parent), tvApplis(new QTreeWidget(this)), m_arbre(tvApplis)
{
    setObjectName("FormOptimiser");
    setWindowTitle("Optimisation des bases de données");
    auto *layout = new QVBoxLayout(this);
    QGroupBox *p1 = PanneauArbre("Sélectionner les bases de données à optimiser :", tvApplis, 420, 200, this);
    layout->addWidget(p1);
    auto *buttons = new QHBoxLayout;
    bbtExecuter = new QPushButton("Exécuter", this);
    bbtExecuter->setObjectName("bbtExecuter");
    bbtFermer = new QPushButton("Fermer", this);
    bbtFermer->setObjectName("bbtFermer");
    buttons->addStretch();
    buttons->addWidget(bbtExecuter);
    buttons->addWidget(bbtFermer);
    layout->addLayout(buttons);
    connect(tvApplis, &QTreeWidget::currentItemChanged, this, [this] { bbtExecuter->setEnabled(m_arbre.Selected()); });
    connect(bbtExecuter, &QPushButton::clicked, this, &TFormOptimiser::Executer);
    connect(bbtFermer, &QPushButton::clicked, this, &QDialog::accept);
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
