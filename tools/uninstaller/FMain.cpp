/*
 * Builds the uninstaller's main window: a title panel and a stack of two pages, one with a button
 * per installation kind and one listing the packages of the chosen kind. Start reads the machine's
 * installation key to enable kinds, and opens the single enabled kind directly. OpenKind loads the
 * parameter set from the drive SelectParamDrive finds into m_params, which the TUnInstalleur
 * engine shares, and then lists that kind's packages through the engine. Removing runs the engine
 * on the selected row and lists again. The engine reports a kind left empty through OnKindEmpty,
 * which disables that kind's button.
 */
#include "tools/uninstaller/FMain.h"

#include "maintlib/USelectParamDrive.h"
#include "maintlib/UTools.h"
#include "platform/machine/Registry.h"
#include "platform/ui/MessageService.h"
#include "tools/uninstaller/UUnInstalleur.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace maint;
using tlm::ui::MessageService;

namespace uninst {

// The kind's value indexes the table directly, so a value of 2 gives "Poste client autonome";
// values outside ikServeur..ikAdmin give an empty text.
QString TFormMain::Caption(int installKind)
{
    static const char *const kCaptions[] = {"Poste serveur", "Poste client en réseau", "Poste client autonome",
                                            "Poste administrateur"};
    return installKind >= ikServeur && installKind <= ikAdmin ? QString::fromUtf8(kCaptions[installKind]) : QString();
}

QString TFormMain::Instruction(int installKind)
{
    static const char *const kTexts[] = {
        "Pour supprimer une application installée sur le serveur, sélectionnez-la dans la liste et appuyez sur "
        "Supprimer :",
        "Pour supprimer l'accès depuis ce poste à une application installée sur le serveur, sélectionnez-la dans la "
        "liste et appuyez sur Supprimer :",
        "Pour supprimer une application installée sur ce poste autonome, sélectionnez-la dans la liste et appuyez sur "
        "Supprimer :",
        "Pour supprimer une application installée sur ce poste administrateur, sélectionnez-la dans la liste et "
        "appuyez sur Supprimer :"};
    // Instruction uses the same direct indexing and the same empty result as Caption.
    return installKind >= ikServeur && installKind <= ikAdmin ? QString::fromUtf8(kTexts[installKind]) : QString();
}

// Creates a label owned by parent that carries the given object name.
static QLabel *NewLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

static QPushButton *NewButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

TFormMain::TFormMain(bool fullAccess, const QString &version, QWidget *parent)
    : QWidget(parent), m_fullAccess(fullAccess), m_engine(std::make_unique<TUnInstalleur>(&m_params))
{
    setObjectName("FormMain");
    setWindowTitle("Désinstallation des applications du Ministère de l'Orvandie - v" + version);
    m_engine->Parent = this;
    // The engine calls this after it deletes a kind's registry value; the range check keeps the
    // btnKinds index in bounds.
    m_engine->OnKindEmpty = [this](int kind) {
        if (kind >= ikServeur && kind <= ikAdmin)
            btnKinds[kind]->setEnabled(false);
    };

    // Left panel.
    auto *pnlGauche = new QFrame(this);
    pnlGauche->setObjectName("pnlGauche");
    pnlGauche->setFrameShape(QFrame::StyledPanel);
    auto *left = new QVBoxLayout(pnlGauche);
    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    for (const char *word : {"Désinstallation", "des", "applications"}) {
        // Each object name is "lbl" plus the word's first four characters: lblDési, lbldes and
        // lblappl.
        QLabel *l = NewLabel(QString("lbl") + QString::fromUtf8(word).left(4), QString::fromUtf8(word), pnlGauche);
        l->setFont(big);
        l->setAlignment(Qt::AlignCenter);
        left->addWidget(l);
    }
    left->addSpacing(12);
    lblModeExpert = NewLabel("lblModeExpert", "Mode expert", pnlGauche);
    QFont bold = font();
    bold.setBold(true);
    lblModeExpert->setFont(bold);
    lblModeExpert->setAlignment(Qt::AlignCenter);
    lblModeExpert->setStyleSheet("color: red;");
    // The expert label is visible only with full access.
    lblModeExpert->setVisible(fullAccess);
    left->addWidget(lblModeExpert);
    left->addStretch();

    // Kinds page.
    pnlTypes = new QWidget(this);
    pnlTypes->setObjectName("pnlTypes");
    auto *types = new QVBoxLayout(pnlTypes);
    lblSelection = NewLabel("lblSelection",
                            "Sélectionnez le type de poste sur lequel vous voulez supprimer des applications du "
                            "Ministère de l'Orvandie :",
                            pnlTypes);
    lblSelection->setWordWrap(true);
    types->addWidget(lblSelection);
    static const char *const kNames[] = {"btnServeur", "btnClient", "btnMonoposte", "btnAdmin"};
    for (int kind = ikServeur; kind <= ikAdmin; ++kind) {
        // Each button's index in btnKinds is the kind's value, the same index that Caption and
        // OnKindEmpty use.
        btnKinds[kind] = NewButton(kNames[kind], Caption(kind), pnlTypes);
        btnKinds[kind]->setMinimumHeight(32);
        types->addWidget(btnKinds[kind]);
        // kind is captured by value, so each button opens its own kind.
        connect(btnKinds[kind], &QPushButton::clicked, this, [this, kind] { OpenKind(kind); });
    }
    types->addStretch();

    // List page.
    pnlListe = new QWidget(this);
    pnlListe->setObjectName("pnlListe");
    auto *list = new QVBoxLayout(pnlListe);
    // The title and the instruction stay empty until OpenKind fills them.
    lblTitreListe = NewLabel("lblTitreListe", {}, pnlListe);
    lblTitreListe->setFont(bold);
    lblConsigne = NewLabel("lblConsigne", {}, pnlListe);
    lblConsigne->setWordWrap(true);
    lstApplis = new QListWidget(pnlListe);
    lstApplis->setObjectName("lstApplis");
    bbtSupprimer = NewButton("bbtSupprimer", "Supprimer", pnlListe);
    bbtRetour = NewButton("bbtRetour", "Retour", pnlListe);
    bbtRetour->setToolTip("Retour aux différents types de poste");
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(bbtRetour);
    listButtons->addStretch();
    listButtons->addWidget(bbtSupprimer);
    list->addWidget(lblTitreListe);
    list->addWidget(lblConsigne);
    list->addWidget(lstApplis, 1);
    list->addLayout(listButtons);
    connect(bbtSupprimer, &QPushButton::clicked, this, &TFormMain::RemoveSelected);
    connect(bbtRetour, &QPushButton::clicked, this, &TFormMain::ShowKinds);
    // Supprimer follows the selection; currentRow is -1 when nothing is selected or the list is
    // empty.
    connect(lstApplis, &QListWidget::currentRowChanged, this, [this](int row) { bbtSupprimer->setEnabled(row >= 0); });

    pages = new QStackedWidget(this);
    pages->setObjectName("pages");
    pages->addWidget(pnlTypes);
    pages->addWidget(pnlListe);

    bbtQuitter = NewButton("bbtQuitter", "&Quitter", this);
    // Escape triggers Quitter, which closes the window.
    bbtQuitter->setShortcut(Qt::Key_Escape);
    connect(bbtQuitter, &QPushButton::clicked, this, &QWidget::close);

    auto *right = new QVBoxLayout;
    right->addWidget(pages, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(bbtQuitter);
    right->addLayout(bottom);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(pnlGauche);
    layout->addLayout(right, 1);
    resize(640, 400);
}

TFormMain::~TFormMain() = default;

void TFormMain::Start()
{
    // The registry is opened read-only. If the key cannot be opened, every kind counts as absent
    // and all buttons end up disabled.
    tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine, tlm::machine::Registry::Access::ReadOnly);
    const bool open = reg.openKeyReadOnly(kOrvInstKey);
    int enabled = 0;
    int last = -1;
    for (int kind = ikServeur; kind <= ikAdmin; ++kind) {
        // A kind is present when its trimmed value is exactly "O". Monoposte is enabled at any
        // access level, other kinds only with full access. Example: with Serveur=O and Monoposte=O
        // and no full access, only Monoposte is enabled, so enabled is 1 and that kind opens at
        // once.
        const bool present = open && TrimText(reg.readString(KindValueName(kind))) == "O";
        const bool on = present && (kind == ikMonoposte || m_fullAccess);
        btnKinds[kind]->setEnabled(on);
        if (on) {
            ++enabled;
            last = kind;
        }
    }
    // Retour is hidden only when exactly one kind is enabled; with zero kinds it stays visible.
    bbtRetour->setVisible(enabled != 1);
    if (enabled == 1)
        OpenKind(last);
}

bool TFormMain::OpenKind(int installKind)
{
    // The kind, title and instruction are set before anything can fail, so they stay set even when
    // opening fails below.
    SetInstallKind(installKind);
    lblTitreListe->setText(Caption(installKind));
    lblConsigne->setText(Instruction(installKind));
    try {
        // Only the server kind looks for the network parameter drive; every other kind uses a
        // local one. Both failures become EOrvand, so one handler shows them and returns false
        // with the page unchanged.
        const QString drive = SelectParamDrive(installKind == ikServeur ? ukReseau : ukLocal, this);
        if (drive.isEmpty())
            throw EOrvand("Impossible de déterminer l'unité du fichier de paramètres");
        if (!m_params.LoadUnit(drive))
            throw EOrvand("Impossible de charger le fichier de paramètre sur l'unité " + drive);
    } catch (const EOrvand &e) {
        MessageService::showError(e.Message());
        return false;
    }
    // A failed listing has already shown its message in ScanPackages.
    if (!Refill())
        return false;
    // The "nothing installed" message appears only when the list page is not yet current; if it
    // is, an empty list is simply shown.
    if (lstApplis->count() == 0 && pages->currentWidget() != pnlListe) {
        MessageService::showInformation("Aucune application du Ministère n'a été installée sur ce poste");
        return false;
    }
    pages->setCurrentWidget(pnlListe);
    return true;
}

bool TFormMain::Refill()
{
    lstApplis->clear();
    // ScanPackages clears the engine's packages first, so row i matches engine index i as
    // RemoveSelected needs; after a failure no row is added.
    const bool listed = m_engine->ScanPackages(m_fullAccess);
    for (int i = 0; listed && i < m_engine->Count(); ++i)
        lstApplis->addItem(m_engine->NameOf(i));
    // Selecting row 0 also enables Supprimer through currentRowChanged; the explicit setEnabled
    // below covers the empty list.
    if (lstApplis->count() > 0)
        lstApplis->setCurrentRow(0);
    bbtSupprimer->setEnabled(lstApplis->currentRow() >= 0);
    return listed;
}

void TFormMain::RemoveSelected()
{
    const int row = lstApplis->currentRow();
    if (row < 0)
        return;
    // Supprimer is disabled while the removal runs its dialogs; Refill enables it again when rows
    // remain.
    bbtSupprimer->setEnabled(false);
    m_engine->Uninstall(row);
    // The list is rebuilt whatever the outcome, because a removal may have deleted the package
    // file, and an emptied kind loses its registry value during the rescan.
    Refill();
}

void TFormMain::ShowKinds()
{
    pages->setCurrentWidget(pnlTypes);
}

} // namespace uninst
