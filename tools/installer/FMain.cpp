/*
 * Runs the installation wizard. TFormMain loads the catalogue into List, walks the welcome, kind,
 * module-list, summary and progress pages, and hands List to TInstallation, while TFormDetail
 * ticks the components of one application. Choosing a kind clears the ticks and applies
 * SetInstallKind. Leaving the kind page loads that kind's parameter files and asks for missing
 * group units, and only then does FillList build the module list. List items hold raw TAppliOrvand
 * or TComposant pointers under RoleApp. m_filling mutes itemChanged while the code itself sets
 * check states.
 */
#include "tools/installer/FMain.h"

#include "maintlib/UIbManager.h"
#include "maintlib/UTools.h"
#include "maintlib/USelectParamDrive.h"
#include "platform/machine/Registry.h"
#include "platform/report/Measure.h"
#include "platform/report/PageModel.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/MessageService.h"
#include "tools/installer/FCodeEtab.h"
#include "tools/installer/FParametres.h"
#include "tools/installer/UInstallation.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QRegularExpression>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace maint;
using namespace catalogue;
using tlm::ui::MessageService;

namespace installer {

namespace {

// The three arrays are indexed by installation kind 0 to 3 and must keep the same order as the
// radio buttons. The comments use "\n\r" pairs, which ChooseKind turns into line breaks.
const char *const kCaptions[] = {"Installation d'un poste serveur", "Installation d'un poste client en réseau",
                                 "Installation d'un poste client autonome", "Installation d'un poste administrateur"};
const char *const kWhere[] = {"le serveur", "ce poste client", "ce poste", "ce poste administrateur"};
const char *const kComments[] = {
    "Ce type d'installation copiera sur le serveur l'ensemble des fichiers nécessaires au bon fonctionnement des "
    "applications executées en mode réseau sur les postes clients.",
    "Ce type d'installation copiera le strict minimum des fichiers nécessaires au bon fonctionnement des logiciels "
    "installés sur ce poste.\n\r\n\rL'utilisation des logiciels installés nécessitera que le poste soit correctement "
    "connecté au réseau de l'établissement et que le serveur hébergeant les fichiers soit accessible.",
    "Ce type d'installation copiera l'ensemble des fichiers nécessaires au bon fonctionnement des logiciels installés "
    "sur ce poste.\n\r\n\rL'utilisation des logiciels installés ne nécessitera pas de connexion au réseau de "
    "l'établissement.",
    "Ce type d'installation copiera l'ensemble des fichiers nécessaires au bon fonctionnement des outils "
    "d'administration du Ministère de l'Orvandie.\n\r\n\rL'utilisation de ces applications sera réservée aux seuls "
    "utilisateurs ayant le profil \"Administrateur\"."};

// The roles start above Qt::UserRole, so they do not clash with Qt's own item roles.
enum Role : int {
    RoleApp = Qt::UserRole + 1,
    RoleLastOfGroup
};

// Group colours and the black line under each group's last entry.
class TModuleDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Default painting comes first, so the group line is drawn over it, selected rows
        // included. save and restore keep the pen change local.
        QStyledItemDelegate::paint(painter, option, index);
        if (index.data(RoleLastOfGroup).toBool()) {
            painter->save();
            painter->setPen(Qt::black);
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            painter->restore();
        }
    }
};

QLabel *Title(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

QLabel *Text(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

QString Html(const QString &text)
{
    // Escaping comes first, so markup in captions shows as text. "\r\n" is replaced before the
    // single characters, so "a\r\nb" gives "a<br>b" rather than two breaks.
    return text.toHtmlEscaped()
        .replace("\r\n", "<br>")
        .replace("\n\r", "<br>")
        .replace('\n', "<br>")
        .replace('\r', "<br>");
}

} // namespace

TFormDetail::TFormDetail(TListAppliOrvand &list, TAppliOrvand &app, QWidget *parent)
    : QDialog(parent), m_list(list), m_app(app)
{
    setObjectName("FormDetail");
    setWindowTitle(app.Caption());
    lstComposants = new QListWidget(this);
    lstComposants->setObjectName("lstComposants");
    lblCompte = new QLabel(this);
    lblCompte->setObjectName("lblCompte");
    bbtRetour = new QPushButton("&Retour", this);
    bbtRetour->setObjectName("bbtRetour");
    for (TComposant *c : app.CurrentDetail().Composants) {
        auto *item = new QListWidgetItem(c->Caption(), lstComposants);
        item->setData(RoleApp, QVariant::fromValue<void *>(c));
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Title("Détail des composants de l'application " + app.Caption(), this));
    layout->addWidget(Text("Veuillez sélectionner ci-dessous les composants à installer", this));
    layout->addWidget(Text("Certains composants sont obligatoires et ne peuvent donc être désélectionnés.", this));
    layout->addWidget(new QLabel("Liste des composants disponibles", this));
    layout->addWidget(lstComposants, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblCompte, 1);
    bottom->addWidget(bbtRetour);
    layout->addLayout(bottom);
    resize(460, 360);
    connect(bbtRetour, &QPushButton::clicked, this, &QDialog::accept);
    // A user click flips the component's Etat instead of reading the check box. Consistency may
    // then change other components, so Refresh rereads every state.
    connect(lstComposants, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // Refresh's own setCheckState calls also emit itemChanged and must not toggle anything.
        if (m_filling)
            return;
        auto *c = static_cast<TComposant *>(item->data(RoleApp).value<void *>());
        // Any Etat other than 1 becomes 1.
        c->SetState(c->Etat == 1 ? 0 : 1);
        m_list.Consistency();
        Refresh();
    });
    Refresh();
}

void TFormDetail::Refresh()
{
    m_filling = true;
    int ticked = 0;
    for (int i = 0; i < lstComposants->count(); ++i) {
        QListWidgetItem *item = lstComposants->item(i);
        auto *c = static_cast<TComposant *>(item->data(RoleApp).value<void *>());
        ticked += c->Etat == 1 ? 1 : 0;
        item->setCheckState(c->Etat == 1 ? Qt::Checked : Qt::Unchecked);
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        // A ticked component stays checkable even when CanInstall is false, so it can be unticked.
        // An unticked component that cannot be installed is locked.
        if (c->CanInstall() || c->Etat == 1)
            flags |= Qt::ItemIsUserCheckable;
        item->setFlags(flags);
    }
    lblCompte->setText(CountText(ticked, "composant@ sélectionné@ sur " + QString::number(lstComposants->count())));
    m_filling = false;
}

QString KindCaption(int kind)
{
    // Out-of-range kinds, such as -1 before a choice is made, give an empty caption.
    return kind >= 0 && kind < 4 ? QString(kCaptions[kind]) : QString();
}

TFormMain::TFormMain(const QString &catalogPath, QWidget *parent) : QWidget(parent)
{
    setObjectName("FormMain");
    setWindowTitle("Installation - Ministère de l'Orvandie - v" + FileVersionText({}, false));
    // Both start at MainParams. LoadParams moves EffectiveParams to NetworkParams for the
    // administrator kind only.
    List.MainParams = &MainParams;
    List.EffectiveParams = &MainParams;
    List.AskEtabCode = [this] { return TFormCodeEtab::Ask(this); };
    List.ChooseEtab = [this](const QStringList &codes) { return TFormSelectEtab::Choose(codes, this); };
    List.OnEtabChanged = [this](const QString &code) {
        lblEtab->setText(code);
        pnlEtab->setVisible(!code.isEmpty());
    };
    List.OnLog = [this](const QString &line) {
        QTextCursor cursor(memLog->document());
        cursor.movePosition(QTextCursor::End);
        if (!memLog->document()->isEmpty())
            cursor.insertBlock();
        cursor.insertText(QString(line).replace("\r\n", "\n"));
        memLog->ensureCursorVisible();
        // The installation runs on this thread inside Install. This lets the log repaint and lets
        // a click on Annuler reach Cancel during the run.
        QApplication::processEvents();
    };
    UseUninstaller(List);
    // Built before the rest of the constructor, which touches rbType and, through the callbacks
    // above, memLog, lblEtab and pnlEtab.
    BuildPages();

    // 1. The catalogue: what could be read is kept.
    QString path = catalogPath;
    if (path.isEmpty()) {
        // The medium's catalogue, relative to the current folder (native when
        // the medium lies outside the machine's drives).
        const QString windows = WindowsPath(QDir::currentPath());
        // A Windows form starting with "/" means the current folder has no drive form, so the
        // native path is used instead.
        path = windows.startsWith('/') ? QDir::currentPath() + "/Catalogue/catalog.inf"
                                       : IncludeBackslash(windows) + "Catalogue\\catalog.inf";
    }
    if (!List.LoadCatalog(path))
        MessageService::showError(List.Message);
    // 2. The older InterBase key, for setups that still read it.
    const TAppliOrvand *local = List.Find("LocalIB");
    const TAppliOrvand *client = List.Find("ClientIB");
    if (local && client) {
        const QString sig = local->Expand(local->Signature);
        const QString beside = ExtractFilePath(client->Expand(client->Signature)) + ExtractFileName(sig);
        if (!FileExists(sig) && FileExists(beside)) {
            try {
                tlm::machine::Registry reg(tlm::machine::RootKey::LocalMachine);
                QString root;
                if (reg.openKeyReadOnly(QString("\\") + kIbRegistryKey))
                    root = reg.readString("RootDirectory");
                reg.closeKey();
                if (reg.openKey(QString("\\") + kIbRegistryKeyOld, true))
                    reg.writeString("RootDirectory", root);
            } catch (const tlm::machine::RegistryError &) {
            }
        }
    }
    // 3. A catalogue for single workstations only skips the kind page.
    int apps = 0;
    // Tools and the entry coded ORV_SVG are ignored. The flag survives only if every other entry
    // has single-workstation components and none of another kind. An entry with no components at
    // all also clears it. For example, two entries that are monoposte-only give true, and one with
    // server components gives false.
    m_singleOnly = true;
    for (TAppliOrvand *app : List) {
        if (app->Outil || app->Code.compare("ORV_SVG", Qt::CaseInsensitive) == 0)
            continue;
        bool other = false, mono = !app->Details[ikMonoposte].Composants.isEmpty();
        for (int k = ikServeur; k <= ikAdmin; ++k)
            other = other || (k != ikMonoposte && !app->Details[k].Composants.isEmpty());
        if (mono || other)
            ++apps;
        if (other || !mono)
            m_singleOnly = false;
    }
    // An empty catalogue, where apps is 0, does not count as single-workstation.
    m_singleOnly = m_singleOnly && apps > 0;
    if (m_singleOnly) {
        // The kind is fixed here, and Next then goes from the welcome page straight to
        // LeaveKindPage.
        m_kind = ikMonoposte;
        SetInstallKind(ikMonoposte);
        rbType[ikMonoposte]->setChecked(true);
    }
    ShowPage(pgBienvenue);
    resize(640, 480);
}

TFormMain::~TFormMain() = default;

void TFormMain::BuildPages()
{
    // Pages are added in wizard order. Previous relies on that order when it steps back with page
    // - 1.
    pages = new QStackedWidget(this);
    pages->setObjectName("pages");

    // Welcome.
    auto *welcome = new QWidget;
    welcome->setObjectName("pgBienvenue");
    welcome->setAutoFillBackground(true);
    QPalette pal = welcome->palette();
    pal.setColor(QPalette::Window, Qt::white);
    welcome->setPalette(pal);
    auto *picture = new QLabel(welcome);
    picture->setObjectName("imgBienvenue");
    picture->setFixedWidth(160);
    picture->setStyleSheet("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1c4f8c, stop:1 #7fb2e5);");
    auto *welcomeText = new QVBoxLayout;
    welcomeText->addWidget(Title("Bienvenue dans le programme d'installation du Ministère de l'Orvandie", welcome));
    welcomeText->addSpacing(12);
    welcomeText->addWidget(Text("Vous êtes sur le point d'accéder à la procédure d'installation des applications du "
                                "Ministère de l'Orvandie.",
                                welcome));
    welcomeText->addWidget(Text("Il est fortement recommandé de fermer tous les programmes en cours d'exécution avant "
                                "de continuer. Ceci peut s'avérer utile afin d'éviter tout conflit durant "
                                "l'installation.",
                                welcome));
    welcomeText->addWidget(Text("Cliquez sur le bouton \"Suivant\" pour continuer ou sur le bouton \"Annuler\" pour "
                                "quitter l'installation.",
                                welcome));
    welcomeText->addStretch();
    auto *welcomeLayout = new QHBoxLayout(welcome);
    welcomeLayout->setContentsMargins(0, 0, 12, 0);
    welcomeLayout->addWidget(picture);
    welcomeLayout->addLayout(welcomeText, 1);
    pages->addWidget(welcome);

    // Installation kind.
    auto *kind = new QWidget;
    kind->setObjectName("pgType");
    auto *kindLayout = new QVBoxLayout(kind);
    kindLayout->addWidget(Title("Type d'installation", kind));
    kindLayout->addWidget(Text("Le programme d'installation des applications du Ministère de l'Orvandie vous donne la "
                               "possibilité d'effectuer 4 types d'installations différents.",
                               kind));
    for (int k = 0; k < 4; ++k) {
        rbType[k] = new QRadioButton(kCaptions[k], kind);
        rbType[k]->setObjectName(QString("rbType%1").arg(k));
        kindLayout->addWidget(rbType[k]);
        // clicked is emitted only by the user and not by setChecked, so ChooseKind's own
        // setChecked calls do not re-enter it.
        connect(rbType[k], &QRadioButton::clicked, this, [this, k] { ChooseKind(k); });
    }
    auto *commentBox = new QGroupBox("Commentaires", kind);
    memCommentaires = new QTextEdit(commentBox);
    memCommentaires->setObjectName("memCommentaires");
    memCommentaires->setReadOnly(true);
    memCommentaires->setPlainText("Sélectionnez un type d'installation");
    (new QVBoxLayout(commentBox))->addWidget(memCommentaires);
    kindLayout->addWidget(commentBox, 1);
    pages->addWidget(kind);

    // Application list.
    auto *listPage = new QWidget;
    listPage->setObjectName("pgListe");
    lblTypeListe = Title({}, listPage);
    lblTypeListe->setObjectName("lblTypeListe");
    lblSelection = Text({}, listPage);
    lblSelection->setObjectName("lblSelection");
    lstModules = new QListWidget(listPage);
    lstModules->setObjectName("lstModules");
    lstModules->setItemDelegate(new TModuleDelegate(lstModules));
    memDescription = new QTextEdit(listPage);
    memDescription->setObjectName("memDescription");
    memDescription->setReadOnly(true);
    lblTaille = new QLabel(listPage);
    lblTaille->setObjectName("lblTaille");
    pnlEtab = new QWidget(listPage);
    pnlEtab->setObjectName("pnlEtab");
    lblEtab = new QLabel(pnlEtab);
    lblEtab->setObjectName("lblEtab");
    QFont bold = lblEtab->font();
    bold.setBold(true);
    lblEtab->setFont(bold);
    auto *etabRow = new QHBoxLayout(pnlEtab);
    etabRow->setContentsMargins(0, 0, 0, 0);
    etabRow->addWidget(new QLabel("Etablissement concerné par cette session :", pnlEtab));
    etabRow->addWidget(lblEtab);
    etabRow->addStretch();
    // Hidden until OnEtabChanged reports a non-empty establishment code.
    pnlEtab->setVisible(false);
    chkExpert = new QCheckBox("Mode &Expert", listPage);
    chkExpert->setObjectName("chkExpert");
    chkExpert->setVisible(false);
    bbtDetail = new QPushButton("&Detail", listPage);
    bbtDetail->setObjectName("bbtDetail");
    bbtDetail->setVisible(false);
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel("Liste des modules disponibles :", listPage));
    left->addWidget(lstModules, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel("Description", listPage));
    right->addWidget(memDescription, 1);
    right->addWidget(bbtDetail, 0, Qt::AlignRight);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel("Espace disque nécessaire :", listPage));
    sizeRow->addWidget(lblTaille);
    sizeRow->addStretch();
    sizeRow->addWidget(chkExpert);
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->addWidget(lblTypeListe);
    listLayout->addWidget(lblSelection);
    listLayout->addWidget(Text("Certains modules sont obligatoires et ne peuvent donc être désélectionnés.", listPage));
    listLayout->addLayout(columns, 1);
    listLayout->addLayout(sizeRow);
    listLayout->addWidget(pnlEtab);
    pages->addWidget(listPage);
    // A click turns state 0 into 1 and any other state, including partial, into 0. Consistency
    // then settles the dependent entries before the list is redrawn.
    connect(lstModules, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        auto *app = static_cast<TAppliOrvand *>(item->data(RoleApp).value<void *>());
        app->SetState(app->State() == 0 ? 1 : 0);
        List.Consistency();
        RefreshList();
    });
    connect(lstModules, &QListWidget::currentItemChanged, this, [this] { ShowDescription(); });
    connect(bbtDetail, &QPushButton::clicked, this, [this] {
        QListWidgetItem *item = lstModules->currentItem();
        if (!item)
            return;
        // The detail window changes component ticks, so the module list is refreshed after it
        // closes.
        TFormDetail detail(List, *static_cast<TAppliOrvand *>(item->data(RoleApp).value<void *>()), this);
        ExecDialog(&detail);
        RefreshList();
    });
    // Listed shows tools only in expert mode, so the whole list is rebuilt.
    connect(chkExpert, &QCheckBox::toggled, this, [this](bool on) {
        List.ExpertMode = on;
        FillList();
    });

    // Summary.
    auto *summary = new QWidget;
    summary->setObjectName("pgResume");
    memResume = new QTextEdit(summary);
    memResume->setObjectName("memResume");
    memResume->setReadOnly(true);
    auto *summaryLayout = new QVBoxLayout(summary);
    summaryLayout->addWidget(Title("Prêt pour l'installation", summary));
    summaryLayout->addWidget(Text("Le programme est maintenant prêt à lancer l'installation des applications que vous "
                                  "avez sélectionnées.",
                                  summary));
    summaryLayout->addWidget(Text("Cliquez sur \"Installer\" pour lancer l'installation, ou sur \"Précédent\" pour "
                                  "revoir ou modifier vos choix.",
                                  summary));
    summaryLayout->addWidget(memResume, 1);
    pages->addWidget(summary);

    // Progress.
    auto *progress = new QWidget;
    progress->setObjectName("pgProgression");
    memLog = new QTextEdit(progress);
    memLog->setObjectName("memLog");
    memLog->setReadOnly(true);
    prgCopie = new QProgressBar(progress);
    prgCopie->setObjectName("prgCopie");
    // A 0..0 range makes the bar a busy indicator with no percentage.
    prgCopie->setRange(0, 0);
    prgCopie->setTextVisible(false);
    prgCopie->setVisible(false);
    auto *progressLayout = new QVBoxLayout(progress);
    progressLayout->addWidget(Title("Installation en cours", progress));
    progressLayout->addWidget(
        Text("Veuillez patienter pendant que le programme procède à l'installation des applications.", progress));
    progressLayout->addWidget(memLog, 1);
    progressLayout->addWidget(prgCopie);
    pages->addWidget(progress);

    // The bottom bar.
    auto button = [this](QPushButton *&b, const QString &text, const QString &name) {
        b = new QPushButton(text, this);
        b->setObjectName(name);
    };
    button(bbtParametres, "Paramètres", "bbtParametres");
    button(bbtImprimer, "&Imprimer", "bbtImprimer");
    button(bbtPrecedent, "< &Précédent", "bbtPrecedent");
    button(bbtSuivant, "&Suivant >", "bbtSuivant");
    button(bbtInstaller, "&Installer", "bbtInstaller");
    button(bbtAnnuler, "&Annuler", "bbtAnnuler");
    button(bbtFermer, "&Fermer", "bbtFermer");
    auto *bar = new QHBoxLayout;
    bar->addWidget(bbtParametres);
    bar->addWidget(bbtImprimer);
    bar->addStretch();
    for (QPushButton *b : {bbtPrecedent, bbtSuivant, bbtInstaller, bbtAnnuler, bbtFermer})
        bar->addWidget(b);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addWidget(line);
    layout->addLayout(bar);
    connect(bbtSuivant, &QPushButton::clicked, this, &TFormMain::Next);
    connect(bbtPrecedent, &QPushButton::clicked, this, &TFormMain::Previous);
    connect(bbtInstaller, &QPushButton::clicked, this, &TFormMain::Install);
    connect(bbtAnnuler, &QPushButton::clicked, this, &TFormMain::Cancel);
    connect(bbtFermer, &QPushButton::clicked, this, [this] {
        // m_closing lets closeEvent accept the close without asking.
        m_closing = true;
        close();
    });
    connect(bbtParametres, &QPushButton::clicked, this, &TFormMain::OpenParameters);
    connect(bbtImprimer, &QPushButton::clicked, this, &TFormMain::Print);
}

int TFormMain::CurrentPage() const
{
    return pages->currentIndex();
}

void TFormMain::ShowPage(int page)
{
    pages->setCurrentIndex(page);
    UpdateButtons();
}

void TFormMain::UpdateButtons()
{
    const int page = CurrentPage();
    bbtPrecedent->setVisible(page > pgBienvenue && page != pgProgression && !(page == pgListe && false));
    // Suivant shows on every page before the summary, Installer only on the summary, and
    // Paramètres only on the list page outside the client kind. After a failure Annuler gives way
    // to Fermer and Imprimer.
    bbtSuivant->setVisible(page < pgResume);
    bbtInstaller->setVisible(page == pgResume);
    bbtParametres->setVisible(page == pgListe && m_kind != ikClient);
    bbtAnnuler->setVisible(!m_failed);
    bbtFermer->setVisible(m_failed);
    bbtImprimer->setVisible(m_failed);
}

void TFormMain::ChooseKind(int kind)
{
    // Choosing the same kind again keeps the current ticks.
    if (kind == m_kind)
        return;
    const QString problem = CheckInterbase(List, kind);
    if (!problem.isEmpty()) {
        MessageService::showError(problem);
        m_kind = -1;
        // An exclusive radio button cannot be unchecked while it is exclusive. Exclusivity is
        // therefore lifted around setChecked(false), leaving no kind chosen.
        for (QRadioButton *b : rbType)
            b->setAutoExclusive(false), b->setChecked(false), b->setAutoExclusive(true);
        memCommentaires->setPlainText("Sélectionnez un type d'installation");
        return;
    }
    // A new kind starts with no ticks left over from the previous one.
    List.ClearTicks();
    m_kind = kind;
    SetInstallKind(kind);
    rbType[kind]->setChecked(true);
    memCommentaires->setPlainText(QString(kComments[kind]).replace("\n\r", "\n"));
    lblTypeListe->setText(kCaptions[kind]);
    lblSelection->setText(
        QString("Veuillez sélectionner ci-dessous les modules à installer sur @@@..").replace("@@@", kWhere[kind]));
    List.ForgetEtab();
}

void TFormMain::Next()
{
    const int page = CurrentPage();
    if (page == pgBienvenue) {
        // The kind page was skipped, so the welcome page leads straight to the parameters and then
        // the list.
        if (m_singleOnly) {
            if (LeaveKindPage())
                ShowPage(pgListe);
            return;
        }
        ShowPage(pgType);
    } else if (page == pgType) {
        if (LeaveKindPage())
            ShowPage(pgListe);
    } else if (page == pgListe) {
        // At least one catalogue entry, listed or not, must have a non-zero state.
        bool any = false;
        for (TAppliOrvand *app : List)
            any = any || app->State() != 0;
        if (!any) {
            MessageService::showWarning("Veuillez sélectionner au moins un module à installer");
            return;
        }
        BuildSummary();
        ShowPage(pgResume);
    }
}

void TFormMain::Previous()
{
    const int page = CurrentPage();
    // In single-workstation mode the kind page was never shown, so the list goes back to the
    // welcome page. The welcome and progress pages do not go back.
    if (page == pgListe && m_singleOnly)
        ShowPage(pgBienvenue);
    else if (page > pgBienvenue && page < pgProgression)
        ShowPage(page - 1);
}

bool TFormMain::LoadParams()
{
    // Reset on each call, so an earlier administrator choice does not leave NetworkParams
    // effective.
    m_effective = &MainParams;
    List.EffectiveParams = &MainParams;
    // Failures are reported by throwing EOrvand and are caught in LeaveKindPage. The function
    // itself only ever returns true.
    auto network = [this](TParamInstall &set) {
        const QString drive = SelectParamDrive(ukReseau, this);
        if (drive.isEmpty())
            throw EOrvand("Impossible de déterminer l'unité du fichier de paramètres");
        if (!set.LoadUnit(drive))
            throw EOrvand(set.Message);
    };
    auto local = [this](TParamInstall *set) {
        const QString drive = SelectParamDrive(ukLocal, this);
        if (drive.isEmpty())
            throw EOrvand("Impossible de déterminer l'unité locale du fichier de paramètres");
        if (set && !set->LoadUnit(drive))
            throw EOrvand(set->Message);
    };
    switch (m_kind) {
    case ikServeur:
        network(MainParams);
        break;
    case ikClient:
        network(MainParams);
        // For a client, the local drive only has to be found; no local file is loaded.
        local(nullptr);
        break;
    case ikMonoposte:
        local(&MainParams);
        break;
    case ikAdmin:
        local(&MainParams);
        network(NetworkParams);
        m_effective = &NetworkParams;
        List.EffectiveParams = &NetworkParams;
        break;
    default:
        // Reached only for a kind outside 0..3, since LeaveKindPage refuses -1 first.
        throw EOrvand("(Load Param) Type d'installation inconnu");
    }
    return true;
}

bool TFormMain::LeaveKindPage()
{
    if (m_kind < 0) {
        MessageService::showWarning("Veuillez sélectionner un type d'installation");
        return false;
    }
    try {
        LoadParams();
        // Without a SourceMDP the establishment code is asked for and saved into the effective
        // parameters. An empty code aborts leaving the page.
        if (IsBlank(m_effective->SourceMDP)) {
            const QString code = List.RunEtab();
            if (code.isEmpty())
                throw EOrvand("Aucun code établissement renseigné pour changer le mot de passe de SYSDBA");
            m_effective->SourceMDP = code;
            if (!m_effective->Save())
                throw EOrvand("Echec de l'enregistrement du code établissement principal");
        }
    } catch (const EOrvand &e) {
        MessageService::showError(e.Message());
        return false;
    }
    // The unit of each group that has applications in this kind.
    const int unitKind = m_kind == ikMonoposte || m_kind == ikAdmin ? ukLocal : ukReseau;
    bool asked = false;
    for (TAppliOrvand *app : List) {
        // Applications of one group share their Groupe. Once the first has set Unite, the others
        // skip it, so each group is asked once. A cancelled ask leaves the group without a unit.
        if (app->Outil || !app->HasComponentsInKind() || !app->Groupe || app->Groupe->Unite)
            continue;
        const QString drive = TFormGroupe::Ask(*app->Groupe, unitKind, m_effective->HostIBServer, this);
        if (drive.isEmpty())
            continue;
        // Units are always kept in MainParams, even when NetworkParams is the effective set.
        app->Groupe->Unite = MainParams.Unites.Add(drive);
        asked = true;
    }
    // MainParams is saved only when a unit was added.
    if (asked && !MainParams.Save()) {
        MessageService::showError(MainParams.Message);
        return false;
    }
    FillList();
    if (m_kind == ikServeur)
        lblTypeListe->setText("Installation du serveur " + m_effective->HostIBServer + " (" +
                              m_effective->HostPlateforme + ")");
    return true;
}

QList<TAppliOrvand *> TFormMain::Listed() const
{
    QList<TAppliOrvand *> out;
    for (TAppliOrvand *app : List) {
        // Entries with no components in this kind, and the one coded GDB_SVG, never appear. Tools
        // appear only in expert mode.
        if (!app->HasComponentsInKind() || app->Code.compare("GDB_SVG", Qt::CaseInsensitive) == 0)
            continue;
        if (app->Outil && !List.ExpertMode)
            continue;
        out << app;
    }
    return out;
}

void TFormMain::FillList()
{
    m_filling = true;
    lstModules->clear();
    // Preselect runs before listing, so the first refresh already shows its ticks.
    List.Preselect();
    const QList<TAppliOrvand *> apps = Listed();
    const QColor colours[2] = {QApplication::palette().color(QPalette::ToolTipBase), QColor(0xFF, 0xFF, 0xB3)};
    int colour = 0;
    for (int i = 0; i < apps.size(); ++i) {
        TAppliOrvand *app = apps[i];
        // The colour changes whenever adjacent entries differ in group. For groups G1, G1, G2, G3
        // the colours are 0, 0, 1, 0, and the last-of-group line marks the second, third and
        // fourth rows.
        if (i > 0 && apps[i - 1]->Groupe != app->Groupe)
            colour = 1 - colour;
        auto *item = new QListWidgetItem(app->Caption(), lstModules);
        item->setData(RoleApp, QVariant::fromValue<void *>(app));
        item->setBackground(colours[colour]);
        item->setData(RoleLastOfGroup, i + 1 == apps.size() || apps[i + 1]->Groupe != app->Groupe);
    }
    m_filling = false;
    RefreshList();
    if (lstModules->count() > 0)
        lstModules->setCurrentRow(0);
}

void TFormMain::RefreshList()
{
    m_filling = true;
    QList<TAppliOrvand *> requiredTools;
    // Required tools are gathered from every ticked entry of the catalogue, not only from the
    // listed ones.
    for (TAppliOrvand *app : List)
        if (app->State() != 0)
            requiredTools << app->RequiredTools();
    for (int i = 0; i < lstModules->count(); ++i) {
        QListWidgetItem *item = lstModules->item(i);
        auto *app = static_cast<TAppliOrvand *>(item->data(RoleApp).value<void *>());
        const int state = app->State();
        // Any state other than 0 or 1 shows as partially checked.
        item->setCheckState(state == 0 ? Qt::Unchecked : (state == 1 ? Qt::Checked : Qt::PartiallyChecked));
        // A ticked tool that is not yet installed and that a ticked entry requires is locked, so
        // its tick cannot be removed by hand.
        const bool locked =
            !app->CanInstall() || (app->Outil && !app->IsInstalled() && requiredTools.contains(app) && state != 0);
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (!locked)
            flags |= Qt::ItemIsUserCheckable;
        item->setFlags(flags);
        item->setForeground(locked ? QApplication::palette().color(QPalette::Disabled, QPalette::Text)
                                   : QApplication::palette().color(QPalette::Text));
    }
    lblTaille->setText(List.SelectedSize());
    m_filling = false;
    ShowDescription();
}

QListWidgetItem *TFormMain::ItemOf(const QString &code) const
{
    for (int i = 0; i < lstModules->count(); ++i) {
        auto *app = static_cast<TAppliOrvand *>(lstModules->item(i)->data(RoleApp).value<void *>());
        // The comparison ignores case and returns the first match, or nullptr when the code is not
        // listed.
        if (app->Code.compare(code, Qt::CaseInsensitive) == 0)
            return lstModules->item(i);
    }
    return nullptr;
}

void TFormMain::ShowDescription()
{
    QListWidgetItem *item = lstModules->currentItem();
    if (!item) {
        memDescription->clear();
        bbtDetail->setVisible(false);
        return;
    }
    auto *app = static_cast<TAppliOrvand *>(item->data(RoleApp).value<void *>());
    QStringList parts;
    QString head = app->Caption();
    if (!IsBlank(app->Version))
        head += "\r\nVersion : " + app->Version;
    parts << head;
    // The kind's own description takes precedence over the application's general one.
    const QString desc = !IsBlank(app->CurrentDetail().Desc) ? app->CurrentDetail().Desc : app->Description();
    if (!IsBlank(desc))
        parts << desc;
    if (!IsBlank(app->Message))
        parts << app->Message;
    for (TComposant *c : app->CurrentDetail().Composants)
        if (!IsBlank(c->Message))
            parts << c->Message;
    memDescription->setPlainText(parts.join("\r\n\r\n").replace("\r\n", "\n"));
    // The detail button needs expert mode and more than one component in this kind.
    bbtDetail->setVisible(List.ExpertMode && app->CurrentDetail().Composants.size() > 1);
}

void TFormMain::BuildSummary()
{
    // Every text passes through Html, so captions containing markup characters show as written.
    QString html = "<b>Type d'installation :</b><br>" + Html(KindCaption(m_kind)) + "<br><br>";
    if (!List.CurrentEtab().isEmpty())
        html += "<b>Etablissement concerné par cette session d'installation :</b><br>" + Html(List.CurrentEtab()) +
                "<br><br>";
    html += "<b>Applications à installer :</b><ul>";
    for (TAppliOrvand *app : List) {
        if (app->State() == 0 || app->Code.compare("GDB_SVG", Qt::CaseInsensitive) == 0)
            continue;
        html += "<li>" + Html(app->Caption());
        // Tools show only their name. Other entries add their unit, such as "C:\", and the
        // captions of their ticked components.
        if (!app->Outil) {
            QStringList ticked;
            for (TComposant *c : app->CurrentDetail().Composants)
                if (c->Etat == 1)
                    ticked << c->Caption();
            html += "<br>Unité : " + Html(app->UnitLetter() + ":\\") + "<br>Détail : " + Html(ticked.join(", "));
        }
        html += "</li>";
    }
    memResume->setHtml(html + "</ul>");
}

void TFormMain::Install()
{
    ShowPage(pgProgression);
    memLog->clear();
    // While m_running is set, Cancel flags List.Cancel instead of offering to quit.
    // RunInstallation returns only when the whole session ends.
    m_running = true;
    m_cancelAsked = false;
    bbtPrecedent->setVisible(false);
    prgCopie->setVisible(true);
    TInstallation run(List);
    const bool ok = run.RunInstallation();
    prgCopie->setVisible(false);
    m_running = false;
    if (!ok) {
        MessageService::showError("La session d'installation n'a pas abouti.\r\n\r\nConsulter les log pour plus "
                                  "d'informations");
        // m_failed swaps the buttons and lets closeEvent accept without asking.
        m_failed = true;
        UpdateButtons();
        return;
    }
    if (MessageService::messageDlg("Installation terminée.\r\n\r\nVoulez-vous relancer une autre session "
                                   "d'installation ?",
                                   tlm::ui::MsgType::Confirmation, tlm::ui::mbYes | tlm::ui::mbNo,
                                   tlm::ui::mbYes) != tlm::ui::mbYes) {
        m_closing = true;
        close();
        return;
    }
    // A new session keeps the kind, but clears the ticks and the establishment.
    List.ClearTicks();
    List.ForgetEtab();
    ShowPage(m_singleOnly ? pgBienvenue : pgType);
}

void TFormMain::Cancel()
{
    if (m_running) {
        // A second cancel request only reassures; List.Cancel is already set.
        if (m_cancelAsked) {
            MessageService::showInformation("Demande prise en compte, le programme termine la tâche en cours");
            return;
        }
        if (MessageService::askYesNo("Souhaitez-vous réellement interrompre le traitement ?")) {
            m_cancelAsked = true;
            List.Cancel = true;
        }
        return;
    }
    if (MessageService::askYesNo("L'installation des applications du ministère de\r\nl'Orvandie n'est pas "
                                 "terminée.\r\n\r\nEtes-vous certain de vouloir quitter le programme ?")) {
        m_closing = true;
        close();
    }
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    if (m_closing || m_failed) {
        event->accept();
        return;
    }
    // Every other close becomes a Cancel, which asks first, and which only sets the stop flag
    // during an installation.
    event->ignore();
    Cancel();
}

void TFormMain::OpenParameters()
{
    const int unitKind = m_kind == ikMonoposte || m_kind == ikAdmin ? ukLocal : ukReseau;
    TFormParametres form(MainParams, *m_effective, unitKind, {"OUTILS"}, this);
    // The parameters can change units, so the list is rebuilt after an accept.
    if (ExecDialog(&form) == QDialog::Accepted)
        FillList();
}

void TFormMain::Print()
{
    using namespace tlm::report;
    // Positions in points, scaled to the report engine's device units.
    const double k = kDeviceDpi / 72.0;
    PageModel model;
    model.name = "Déroulement de la session d'installation";
    model.dpi = kDeviceDpi;
    model.pageSize = QSizeF(595 * k, 842 * k);
    const double left = 36 * k, width = (595 - 72) * k, lineHeight = 12 * k, bottom = (842 - 36) * k;
    FontSpec body;
    body.pointSize = 9;
    FontSpec title;
    title.pointSize = 14;
    title.bold = true;
    QStringList lines;
    for (const QString &l : List.Log)
        lines << l.split(QRegularExpression("\r\n|\r|\n"));
    int index = 0;
    int number = 0;
    // number == 0 forces one page, which carries only the title, even when the log is empty.
    while (index < lines.size() || number == 0) {
        Page page;
        page.number = page.pageNumber = ++number;
        double y = 36 * k;
        if (number == 1) {
            PageItem t;
            t.tag = "titre";
            t.text = model.name;
            t.font = title;
            t.rect = QRectF(left, y, width, 24 * k);
            page.items.push_back(t);
            y += 36 * k;
        }
        while (index < lines.size() && y + lineHeight < bottom) {
            PageItem item;
            item.tag = "ligne";
            item.text = lines[index++];
            item.font = body;
            item.rect = QRectF(left, y, width, lineHeight);
            page.items.push_back(item);
            y += lineHeight;
        }
        model.pages.push_back(page);
    }
    ReportPrinter printer(PrinterName);
    PrintOptions options;
    // The print dialog is skipped when the printer is a folder printer.
    options.showDialog = !printer.isFolderPrinter();
    options.dialogCaption = model.name;
    options.parent = this;
    // Only a failure shows a message; any other result is silent.
    if (printer.print(model, options) == PrintResult::Failed)
        MessageService::showError(printer.lastError());
}

} // namespace installer
