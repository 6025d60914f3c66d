/*
 * Builds the two server dialogs: a list from which one server line is chosen, and a form asking
 * for a new server's host and platform. In both, OK is enabled only while something is chosen, and
 * the caller reads the choice back through the accessors after exec() returns. A shared helper
 * lays out the bottom row of buttons for both.
 */
#include "maintlib/FSelectServeur.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace maint {

// Puts the optional extra button at the left edge and OK and Cancel at the right, with a stretch
// between them, so a wider window only widens the gap.
static QHBoxLayout *ButtonRow(QPushButton *ok, QPushButton *cancel, QPushButton *extra = nullptr)
{
    auto *row = new QHBoxLayout;
    if (extra)
        row->addWidget(extra);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

TFormSelectServeur::TFormSelectServeur(QWidget *parent) : QDialog(parent)
{
    setObjectName("FormSelectServeur");
    setWindowTitle("Serveurs Interbase disponibles");
    lblQuestion = new QLabel("Avec quel serveur Interbase souhaitez-vous travailler ?", this);
    lblQuestion->setObjectName("lblQuestion");
    lbxServeurs = new QListWidget(this);
    lbxServeurs->setObjectName("lbxServeurs");
    bbtOk = new QPushButton("OK", this);
    bbtOk->setObjectName("bbtOk");
    bbtOk->setDefault(true);
    bbtAnnuler = new QPushButton("Annuler", this);
    bbtAnnuler->setObjectName("bbtAnnuler");
    bbtAjouter = new QPushButton("Ajouter un serveur", this);
    bbtAjouter->setObjectName("bbtAjouter");
    // Hidden by default; a caller that offers adding a server has to show it and connect it
    // itself.
    bbtAjouter->setVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblQuestion);
    layout->addWidget(lbxServeurs);
    layout->addLayout(ButtonRow(bbtOk, bbtAnnuler, bbtAjouter));
    // Both signals are watched because the current row and the selection can change apart from
    // each other; Selected() reads the selection, so OK follows whichever changes.
    connect(lbxServeurs, &QListWidget::currentRowChanged, this, [this] { UpdateOk(); });
    connect(lbxServeurs, &QListWidget::itemSelectionChanged, this, [this] { UpdateOk(); });
    // A double-click accepts with the clicked row selected, so Selected() then gives that row.
    connect(lbxServeurs, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(bbtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    // With the list still empty this leaves OK disabled until a line is chosen.
    UpdateOk();
}

void TFormSelectServeur::SetLines(const QStringList &lines)
{
    lbxServeurs->clear();
    lbxServeurs->addItems(lines);
    // Only a single line is chosen for the user; with two or more, the user must click one.
    if (lines.size() == 1)
        lbxServeurs->setCurrentRow(0);
    UpdateOk();
}

void TFormSelectServeur::AddLine(const QString &line, bool select)
{
    lbxServeurs->addItem(line);
    // count() - 1 is the line just added.
    if (select)
        lbxServeurs->setCurrentRow(lbxServeurs->count() - 1);
    UpdateOk();
}

int TFormSelectServeur::Selected() const
{
    const auto items = lbxServeurs->selectedItems();
    // -1 when nothing is selected, which is what keeps OK disabled.
    return items.isEmpty() ? -1 : lbxServeurs->row(items.first());
}

void TFormSelectServeur::UpdateOk()
{
    bbtOk->setEnabled(Selected() >= 0);
}

TFormAjoutServeur::TFormAjoutServeur(const QStringList &servers, QWidget *parent) : QDialog(parent)
{
    setObjectName("FormAjoutServeur");
    setWindowTitle("Serveur Interbase");
    lblQuestion = new QLabel("Sur quelle machine est hébergé le serveur Interbase ?", this);
    lblQuestion->setObjectName("lblQuestion");
    cbxServeur = new QComboBox(this);
    cbxServeur->setObjectName("cbxServeur");
    cbxServeur->addItems(servers);
    auto *box = new QGroupBox("Il s'agit d'un serveur", this);
    box->setObjectName("grpPlateforme");
    rbtNovell = new QRadioButton("Novell", box);
    rbtNovell->setObjectName("rbtNovell");
    rbtNovell->setChecked(true);
    rbtLinux = new QRadioButton("Linux", box);
    rbtLinux->setObjectName("rbtLinux");
    auto *boxLayout = new QHBoxLayout(box);
    boxLayout->addWidget(rbtNovell);
    boxLayout->addWidget(rbtLinux);
    bbtOk = new QPushButton("OK", this);
    bbtOk->setObjectName("bbtOk");
    bbtOk->setDefault(true);
    bbtAnnuler = new QPushButton("Annuler", this);
    bbtAnnuler->setObjectName("bbtAnnuler");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblQuestion);
    layout->addWidget(cbxServeur);
    layout->addWidget(box);
    layout->addLayout(ButtonRow(bbtOk, bbtAnnuler));
    // The combo box is not made editable, so an empty server list leaves index -1 and OK disabled,
    // and no host can be typed instead.
    auto update = [this] { bbtOk->setEnabled(cbxServeur->currentIndex() >= 0); };
    connect(cbxServeur, &QComboBox::currentIndexChanged, this, update);
    connect(bbtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    update();
}

QString TFormAjoutServeur::Host() const
{
    return cbxServeur->currentText();
}
QString TFormAjoutServeur::Platform() const
{
    // Only the Linux button is tested: Novell is checked at construction and radio buttons sharing
    // the group box exclude each other, so any other state reads as Novell.
    return rbtLinux->isChecked() ? "LINUX" : "NOVELL";
}
QString TFormAjoutServeur::PlatformCaption() const
{
    return rbtLinux->isChecked() ? "Linux" : "Novell";
}

} // namespace maint
