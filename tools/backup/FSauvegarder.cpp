#include "tools/backup/FSauvegarder.h"

#include "platform/ui/MessageService.h"
#include "tools/backup/UPanneau.h"
#include "tools/backup/USvgCommande.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace svg {

using namespace maint;
using tlm::ui::MessageService;

TFormSauvegarder::TFormSauvegarder(TDMSvg &svg, TListParamInstall &sets, const QString &filter, QWidget *parent)
    : QDialog(parent), tvApplis(new QTreeWidget(this)), m_arbre(tvApplis)
{
    setObjectName("FormSauvegarder");
    setWindowTitle("Sauvegarde des bases de données");
    auto *layout = new QVBoxLayout(this);

    QGroupBox *p1 = PanneauArbre("Sélectionner les bases de données à sauvegarder :", tvApplis, 420, 160, this);
    layout->addWidget(p1);

    QGroupBox *p2 = Panneau("Définir le répertoire où placer les images de sauvegarde :", this);
    rbDefaut = new QRadioButton("Emplacement par défaut", p2);
    rbDefaut->setObjectName("rbDefaut");
    rbAutre = new QRadioButton("Autre emplacement :", p2);
    rbAutre->setObjectName("rbAutre");
    edtDossier = new QLineEdit(p2);
    edtDossier->setObjectName("edtDossier");
    btnDossier = new QPushButton("...", p2);
    btnDossier->setObjectName("btnDossier");
    btnDossier->setFixedWidth(32);
    auto *other = new QHBoxLayout;
    other->addWidget(rbAutre);
    other->addWidget(edtDossier, 1);
    other->addWidget(btnDossier);
    p2->layout()->addWidget(rbDefaut);
    static_cast<QVBoxLayout *>(p2->layout())->addLayout(other);
    layout->addWidget(p2);

    QGroupBox *p3 = Panneau("Donnez une description à l'image de sauvegarde :", this);
    edtCommentaire = new QLineEdit(p3);
    edtCommentaire->setObjectName("edtCommentaire");
    p3->layout()->addWidget(edtCommentaire);
    layout->addWidget(p3);

    auto *buttons = new QHBoxLayout;
    bbtExecuter = new QPushButton("Exécuter", this);
    bbtExecuter->setObjectName("bbtExecuter");
    bbtFermer = new QPushButton("Fermer", this);
    bbtFermer->setObjectName("bbtFermer");
    buttons->addStretch();
    buttons->addWidget(bbtExecuter);
    buttons->addWidget(bbtFermer);
    layout->addLayout(buttons);

    if (Mode() == kModeReseau) {
        rbAutre->setChecked(true);
        rbDefaut->setEnabled(false);
    } else {
        rbDefaut->setChecked(true);
    }

    connect(tvApplis, &QTreeWidget::currentItemChanged, this, [this] { MettreAJour(); });
    connect(rbDefaut, &QRadioButton::toggled, this, [this] { MettreAJour(); });
    connect(edtDossier, &QLineEdit::textChanged, this, [this] { MettreAJour(); });
    connect(btnDossier, &QPushButton::clicked, this, [this] {
        QString folder = edtDossier->text();
        if (BrowseFolder("choisissez votre dossier", folder))
            edtDossier->setText(folder);
    });
    connect(bbtExecuter, &QPushButton::clicked, this, &TFormSauvegarder::Executer);
    connect(bbtFermer, &QPushButton::clicked, this, &QDialog::accept);

    m_arbre.Fill(svg, sets, filter, TKindSet::Sauvegarde);
    MettreAJour();
}

QString TFormSauvegarder::NomSansExtension(const QString &path)
{
    const int slash = int(path.lastIndexOf('\\'));
    if (slash < 0)
        throw EOrvand("Chemin Non Valide !");
    const QString name = path.mid(slash + 1);
    return name.left(qMax(0, int(name.size()) - 4));
}

QString TFormSauvegarder::Destination() const
{
    const TOrvandApp *set = m_arbre.Selected();
    if (rbDefaut->isChecked())
        return set ? "C:\\WinData\\Svg\\" + set->Code : QString();
    return TrimText(edtDossier->text());
}

void TFormSauvegarder::MettreAJour()
{
    const bool other = rbAutre->isChecked();
    edtDossier->setEnabled(other);
    btnDossier->setEnabled(other);
    const bool place = rbDefaut->isChecked() || (!IsBlank(edtDossier->text()) && DirectoryExists(edtDossier->text()));
    bbtExecuter->setEnabled(m_arbre.Selected() && place);
}

void TFormSauvegarder::Executer()
{
    auto *set = dynamic_cast<TOrvandAppBackup *>(m_arbre.Selected());
    if (!set || !bbtExecuter->isEnabled())
        return;
    set->Comment = edtCommentaire->text();
    set->DefaultPlace = rbDefaut->isChecked();
    try {
        set->RunBackup(Destination());
    } catch (const EOrvand &e) {
        MessageService::showError(e.Message());
    }
}

} // namespace svg
