/*
 * Runs the main MDI frame: it builds the menus and toolbar from the command table, sends each
 * command through its refusals to a handler, and opens child windows through factories registered
 * by kind. The shared context m_context and the data module m_dmd carry the current user,
 * establishment, person and toolbar state that the handlers and child windows read. The
 * constructor builds everything, then start runs the start sequence. addCommand and addFactory
 * make a command usable once its handler or factory is known. Every ending path goes through
 * shutdown, which runs only once; it closes the database and secures the container again.
 */
#include "mainwin/Main_frm.h"

#include "core/BackupReminder.h"
#include "core/ETelmora.h"
#include "core/LoginDialog.h"
#include "core/MDP_dmd.h"
#include "core/Main_dmd.h"
#include "core/ProgramLog.h"
#include "mainwin/Application.h"
#include "mainwin/ChoixEtab_frm.h"
#include "mainwin/Etablissement_frm.h"
#include "mainwin/MDP_frm.h"
#include "core/RegistryVariable.h"
#include "platform/db/FbError.h"
#include "platform/machine/Paths.h"
#include "platform/report/PrinterSetup.h"
#include "platform/machine/Registry.h"
#include "platform/base/Clock.h"
#include "platform/ui/HelpViewer.h"
#include "platform/ui/MessageService.h"
#if __has_include("platform/machine/Keyboard.h")
#include "platform/machine/Keyboard.h"
#include "platform/machine/TerminationSignals.h"
// Marks that the keyboard and termination-signal headers are present; start and shutdown save and
// restore the repeat speed only under this flag.
#define TLM_HAVE_KEYBOARD 1
#endif

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSessionManager>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tlm::mainwin {

using namespace tlm::core;
using frame::CommandSpec;
using frame::Refusal;
using tlm::ui::Clock;
using tlm::ui::MessageService;

namespace {

const QString kAppTitle = QStringLiteral("Telmora V7.2");
const QString kVersionLabel = QStringLiteral("TELMORA V7.2");
const QString kNoEtab = QStringLiteral("Veuillez sélectionner un établissement");
// OpenVisitWindow and OpenMedicalRecord show this once more than 10 child windows are open.
const QString kTooMany = QStringLiteral("Trop de fenêtres ouvertes");
const QString kAdminNoVisit = QStringLiteral("L'utilisateur \"admin\" ne peut pas créer de passage");
const QString kUpdateWindows =
    QStringLiteral("Une ou plusieurs fenêtres sont ouvertes en mise à jour. Toutes les informations saisies "
                   "seront perdues. \rVoulez-vous continuer ?");
// Compared with the trimmed login name, exactly and case-sensitively.
const QString kAdmin = QStringLiteral("admin");
// The height restoreChild gives a window back after hideOtherEtabWindows collapsed it to 0.
const int kRestoredHeight = 462;

// Names of the windows that stay visible whatever the establishment.
const QStringList kKeptVisible = {
    QStringLiteral("frmEtablissement"), QStringLiteral("frmPersMed"),   QStringLiteral("frmActAE"),
    QStringLiteral("frmActRE"),         QStringLiteral("frmActMPDA"),   QStringLiteral("frmActReunion"),
    QStringLiteral("frmActFormation"),  QStringLiteral("frmActDivers"), QStringLiteral("frmActProjet")};

// Which edit commands each toolbar state enables: A, M, S, I.
constexpr bool kStates[9][4] = {{false, false, false, false}, {true, false, false, false}, {false, false, true, false},
                                {false, false, false, true},  {false, true, true, false},  {false, true, false, true},
                                {false, false, true, true},   {false, true, true, true},   {true, true, true, false}};

// The frame an unchosen exit() must still secure (null when none).
TfrmMain *g_liveFrame = nullptr;

} // namespace

// ------------------------------------------------------------------ settings

QString TfrmMain::readSetting(const QString &name)
{
    return AppRegistry::read(name);
}

void TfrmMain::writeSetting(const QString &name, const QString &value)
{
    AppRegistry::write(name, value);
}

// ------------------------------------------------------------------ window

TfrmMain::TfrmMain(TdmdMain *dmd, QWidget *parent) : QMainWindow(parent), m_dmd(dmd)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("TELMORA"));
    resize(1024, 720);
    // terminate is the last step of closeEvent and fatalExit; by default it ends the event loop
    // with the given code.
    terminate = [](int code) { QCoreApplication::exit(code); };

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    layout->addWidget(m_mdi, 1);
    lblAnneeWarning =
        new QLabel(QStringLiteral("ATTENTION : LE CHANGEMENT D'ANNÉE SCOLAIRE N'A PAS ÉTÉ EFFECTUÉ"), central);
    lblAnneeWarning->setObjectName(QStringLiteral("lblAnneeWarning"));
    lblAnneeWarning->setAlignment(Qt::AlignCenter);
    lblAnneeWarning->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblAnneeWarning->hide();
    layout->addWidget(lblAnneeWarning);
    setCentralWidget(central);

    // Six status panels in order: 0 current establishment code, 1 user, 2 school year, 3 last
    // backup, 4 today's date, 5 scripted answers notice. Only the last one stretches.
    for (int i = 0; i < 6; ++i) {
        auto *p = new QLabel(this);
        p->setObjectName(QStringLiteral("pnlStatus%1").arg(i));
        statusBar()->addWidget(p, i == 5 ? 1 : 0);
        m_panels << p;
    }
    m_panels[4]->setText(Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
    buildActions();
    // The application's handler for unexpected exceptions and the termination signals both end
    // through this frame's fatalExit; the destructor removes the hook.
    TApplication::setFatalExit([this](int code) { fatalExit(code); });
    // Every way out re-secures the container: the desktop session ending
    // (log-off or shutdown: no question asked) and an exit() the program did
    // not choose, such as Qt's when the display connection breaks.
#ifndef QT_NO_SESSIONMANAGER
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
        ProgramLog::write(QStringLiteral("Fin de la session du bureau"));
        shutdown();
    });
#endif
    // The atexit handler below reaches the frame only through this pointer. The static flag
    // registers the handler once per process, however many frames are built.
    g_liveFrame = this;
    static const bool registered =
        std::atexit([] {
            if (TfrmMain *frame = g_liveFrame) {
                ProgramLog::write(
                    QStringLiteral("Sortie du programme sans fermeture (connexion à l'affichage perdue ?)"));
                // shutdown does nothing once m_shutDown is set, so a normal close followed by
                // exit() does not run it twice.
                frame->shutdown();
            }
        }) == 0;
    Q_UNUSED(registered);
    // When the last window closes, or activation moves off every subwindow, the edit commands
    // return to state 0.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *) {
        if (!m_mdi->activeSubWindow())
            SetToolbarState(0);
    });
}

TfrmMain::~TfrmMain()
{
    // The frame's children are destroyed after this window's own members: the
    // MDI area must not call back into a window that is half gone.
    if (m_mdi)
        disconnect(m_mdi, nullptr, this, nullptr);
    // Nor may a child window reach it any longer.
    for (TChildWindow *w : childWindows())
        w->attach(nullptr, nullptr);
    // The hook is cleared before shutdown, so a later fatal exit falls back to the event loop's
    // exit rather than calling into this destroyed window.
    TApplication::setFatalExit(nullptr);
    shutdown();
    // Only this frame clears the pointer, so a newer frame stays registered.
    if (g_liveFrame == this)
        g_liveFrame = nullptr;
}

// The named members are checked first; then the menu bar's direct children, which include menus
// that makeAction created for names the table did not list.
QMenu *TfrmMain::menuNamed(const QString &objectName) const
{
    for (QMenu *m :
         {mnuFichier, mnuEdition, mnuPassage, mnuMedical, mnuActivites, mnuEtats, mnuStats, mnuFenetre, mnuAide})
        if (m && m->objectName() == objectName)
            return m;
    return menuBar()->findChild<QMenu *>(objectName, Qt::FindDirectChildrenOnly);
}

QAction *TfrmMain::makeAction(const CommandSpec &spec)
{
    QMenu *menu = menuNamed(spec.menu);
    if (!menu) {
        // A menu the table does not know: after the others, before Fenêtre.
        menu = new QMenu(spec.menu, menuBar());
        menu->setObjectName(spec.menu);
        // With mnuFenetre still null, insertMenu is given a null before-action and the new menu is
        // appended at the end.
        menuBar()->insertMenu(mnuFenetre ? mnuFenetre->menuAction() : nullptr, menu);
    }
    if (spec.separatorBefore)
        menu->addSeparator();
    auto *a = new QAction(spec.caption, this);
    a->setObjectName(spec.action);
    a->setShortcut(spec.shortcut);
    menu->addAction(a);
    // The same QAction is also added to a second menu. An unknown second menu name is skipped
    // without error.
    if (!spec.alsoIn.isEmpty())
        if (QMenu *other = menuNamed(spec.alsoIn))
            other->addAction(a);
    // The object name is the key for action(), runCommand and addCommand. A second spec with the
    // same name replaces the stored action and spec.
    m_actions.insert(spec.action, a);
    m_specs.insert(spec.action, spec);
    // adminDenied is read by ApplyUserRights and addFactory when they enable or disable the action
    // for the admin user.
    a->setProperty("adminDenied", spec.refusals.testFlag(Refusal::Admin));
    // childKind links the action to a factory, so addFactory can enable it later.
    if (spec.opens)
        a->setProperty("childKind", int(*spec.opens));
    const QString name = spec.action;
    // Only the name is captured, so the handler and spec that addCommand installs later are the
    // ones that run.
    connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    return a;
}

QAction *TfrmMain::action(const QString &objectName) const
{
    return m_actions.value(objectName);
}

// A snapshot of what the refusals check: admin restriction, pending year change, current
// establishment, the user's id and every open child window.
frame::RefusalState TfrmMain::refusalState() const
{
    frame::RefusalState st;
    st.admin = m_adminRestricted;
    st.yearChangeDue = m_yearChangeDue;
    st.currentEtab = m_context.CurrentEtab();
    st.userMifId = m_context.UserMifId();
    for (TChildWindow *w : childWindows())
        st.children << w;
    return st;
}

// An action with no handler does nothing. A refused command never reaches its handler; how a
// refusal is reported is up to passRefusals.
void TfrmMain::runCommand(const QString &name)
{
    const auto h = m_handlers.value(name);
    if (!h)
        return;
    // The refusals of the command come first.
    if (!frame::passRefusals(m_specs.value(name), refusalState()))
        return;
    h();
}

// An empty action name or an empty handler is ignored. An existing action keeps its menu place and
// gets the new caption, shortcut, admin refusal and spec.
void TfrmMain::addCommand(const CommandSpec &spec, frame::CommandHandler handler)
{
    if (spec.action.isEmpty() || !handler)
        return;
    QAction *a = action(spec.action);
    if (!a) {
        a = makeAction(spec);
    } else {
        a->setText(spec.caption);
        a->setShortcut(spec.shortcut);
        a->setProperty("adminDenied", spec.refusals.testFlag(Refusal::Admin));
        m_specs.insert(spec.action, spec);
    }
    // The request is built on each run, so the handler sees the context and data module as they
    // are at that moment, not as they were at registration.
    m_handlers.insert(spec.action, [this, handler = std::move(handler)] {
        const frame::CommandRequest req{*this, m_context, *m_dmd, this};
        handler(req);
    });
    a->setProperty("implemented", true);
    // The enabled state is computed once here; the menu aboutToShow handlers and user changes
    // recompute it later.
    a->setEnabled(frame::commandEnabled(spec, refusalState()));
}

// Every action whose childKind matches becomes implemented. It is enabled unless admin is logged
// in and the action is denied to admin.
void TfrmMain::addFactory(ChildKind kind, ChildFactory factory)
{
    m_factories.insert(kind, std::move(factory));
    for (QAction *a : std::as_const(m_actions)) {
        if (a->property("childKind").isValid() && a->property("childKind").toInt() == int(kind)) {
            a->setProperty("implemented", true);
            a->setEnabled(!m_adminRestricted || !a->property("adminDenied").toBool());
        }
    }
    // The two toolbar buttons are not in m_actions, so they are matched here. They stay disabled
    // while admin is logged in.
    if (kind == ChildKind::PupilList || kind == ChildKind::StaffList)
        for (QAction *t : {tbtEleves, tbtPersonnels})
            if (t->property("childKind").toInt() == int(kind)) {
                t->setProperty("implemented", true);
                t->setEnabled(!m_adminRestricted);
            }
}

bool TfrmMain::isImplemented(QAction *a) const
{
    return a->property("implemented").toBool();
}

void TfrmMain::setCommandEnabled(QAction *a, bool on)
{
    // An action with no handler or factory stays disabled whatever on says.
    a->setEnabled(on && isImplemented(a));
}

void TfrmMain::buildActions()
{
    // The menus and their commands, from the command table.
    for (const auto &[name, caption] : frame::menus()) {
        // Menus are created first so makeAction finds them by object name; only the names listed
        // here get a member pointer.
        QMenu *m = menuBar()->addMenu(caption);
        m->setObjectName(name);
        if (name == QLatin1String("mnuFichier"))
            mnuFichier = m;
        else if (name == QLatin1String("mnuEdition"))
            mnuEdition = m;
        else if (name == QLatin1String("mnuPassage"))
            mnuPassage = m;
        else if (name == QLatin1String("mnuMedical"))
            mnuMedical = m;
        else if (name == QLatin1String("mnuActivites"))
            mnuActivites = m;
        else if (name == QLatin1String("mnuEtats"))
            mnuEtats = m;
        else if (name == QLatin1String("mnuStats"))
            mnuStats = m;
        else if (name == QLatin1String("mnuFenetre"))
            mnuFenetre = m;
        else if (name == QLatin1String("mnuAide"))
            mnuAide = m;
    }
    for (const CommandSpec &spec : frame::menuCommands()) {
        QAction *a = makeAction(spec);
        // Activity and project commands get their handlers from this map and are enabled by
        // onActivitiesMenu according to whether their window is already open.
        if (spec.opens && (isActivityKind(*spec.opens) || *spec.opens == ChildKind::ActProjet))
            m_activityActions.insert(a, *spec.opens);
    }
    // onFenetreMenu keeps the first two entries of this menu and rebuilds the open-window list
    // after them.
    mnuFenetre->addSeparator();

    // The commands the frame runs itself.
    using EC = TChildWindow::EditCommand;
    // These handlers are stored by action name; a later addCommand with the same name replaces one
    // of them.
    const QList<std::pair<const char *, std::function<void()>>> own = {
        {"mniEleves", [this] { openListWindow(ChildKind::PupilList); }},
        {"mniPersonnels", [this] { openListWindow(ChildKind::StaffList); }},
        {"mniEtablissements", [this] { openListWindow(ChildKind::Etablissement); }},
        {"mniPersMed", [this] { openListWindow(ChildKind::PersMed); }},
        {"mniUtilisateur", [this] { changeUser(); }},
        {"mniMotDePasse",
         [this] {
             // The password data module lives on the stack and is destroyed once the dialog
             // returns.
             TdmdMDP dmd(m_dmd);
             TfrmMDP dlg(&dmd, m_context.UserName(), this);
             dlg.exec();
         }},
        {"mniImprimante",
         [this] {
             // Cancelling the printer choice changes nothing; a chosen name goes both into the
             // context and into the Imprimante setting.
             const std::optional<QString> chosen = report::choosePrinter(this, m_context.PrinterName());
             if (!chosen)
                 return;
             m_context.setPrinterName(*chosen);
             writeSetting(QStringLiteral("Imprimante"), *chosen);
         }},
        {"mniImprimer", [this] { editCommand(EC::Imprimer); }},
        {"mniSauvegarde", [this] { startBackupTool(); }},
        {"mniQuitter", [this] { close(); }},
        {"mniAjouter", [this] { editCommand(EC::Ajouter); }},
        {"mniModifier", [this] { editCommand(EC::Modifier); }},
        {"mniSupprimer", [this] { editCommand(EC::Supprimer); }},
        {"mniNouveau", [this] { OpenVisitWindow(QLatin1Char('N'), 0); }},
        {"mniHistorique", [this] { OpenVisitHistory(); }},
        {"mniAccidents",
         [this] {
             // Only a pupil or staff list window shows accidents; any other active window ignores
             // the command.
             if (TChildWindow *w = activeChild())
                 if (w->kind() == ChildKind::PupilList || w->kind() == ChildKind::StaffList)
                     w->showAccidents();
         }},
        {"mniAnneesPrec", [this] { OpenPreviousYears(); }},
        {"mniSynthese",
         [this] {
             if (!requireEtab())
                 return;
             // An open synthesis of the current establishment is restored instead of opening a
             // second one.
             if (TChildWindow *w = findChildWindow(ChildKind::Synthesis, m_context.CurrentEtabId())) {
                 restoreChild(w);
                 return;
             }
             ChildRequest req;
             req.kind = ChildKind::Synthesis;
             // An ETelmora keeps its own text; any other exception is replaced by the generic
             // synthesis message. A missing factory or a cancelled window returns without a
             // message.
             try {
                 openFromFactory(ChildKind::Synthesis, req);
             } catch (const ETelmora &) {
                 throw; // the window's own text ("Impossible d'ouvrir le fichier des passages")
             } catch (...) {
                 throw ETelmora(QStringLiteral("Impossible d'ouvrir la synthèse des passages"));
             }
         }},
        {"mniInfirmerie", [this] { OpenMedicalRecord(QLatin1Char('I')); }},
        {"mniPathologie", [this] { OpenMedicalRecord(QLatin1Char('P')); }},
        {"mniVaccins", [this] { OpenMedicalRecord(QLatin1Char('V')); }},
        {"mniToutFermer", [this] { ToutFermer(); }},
        {"mniRecherche", [this] { showHelp(0); }},
        {"mniEnLigne",
         [this] {
             TChildWindow *w = activeChild();
             showHelp(w && w->helpTopic() > 0 ? w->helpTopic() : 1);
         }},
        {"mniAPropos", [this] { aboutBox(); }},
    };
    for (const auto &[name, handler] : own)
        m_handlers.insert(QLatin1String(name), handler);
    for (auto it = m_activityActions.cbegin(); it != m_activityActions.cend(); ++it) {
        const ChildKind k = it.value();
        m_handlers.insert(it.key()->objectName(), [this, k] { openActivity(k); });
    }
    // A command opening a kind of window works once its factory is known;
    // the others once they have a handler.
    for (QAction *a : std::as_const(m_actions)) {
        // Every action in m_actions came from makeAction, which stored its spec under the same
        // name, so this lookup finds it.
        const CommandSpec &spec = m_specs[a->objectName()];
        // For example, a command that opens a kind with no registered factory stays disabled until
        // addFactory registers one, even if it has a handler.
        a->setProperty("implemented",
                       spec.opens ? m_factories.contains(*spec.opens) : m_handlers.contains(a->objectName()));
        if (!isImplemented(a))
            a->setEnabled(false);
    }
    // These menus recompute their commands' enabled state each time they drop down, from the
    // active window and the current user.
    connect(mnuFichier, &QMenu::aboutToShow, this, &TfrmMain::onFichierMenu);
    connect(mnuPassage, &QMenu::aboutToShow, this, &TfrmMain::onPassageMenu);
    connect(mnuMedical, &QMenu::aboutToShow, this, &TfrmMain::onMedicalMenu);
    connect(mnuActivites, &QMenu::aboutToShow, this, &TfrmMain::onActivitiesMenu);
    connect(mnuFenetre, &QMenu::aboutToShow, this, &TfrmMain::onFenetreMenu);

    // Toolbar: person kinds, edit commands, establishment and user.
    auto *tb = addToolBar(QStringLiteral("Barre d'outils"));
    tb->setObjectName(QStringLiteral("tlbMain"));
    // Both person buttons start disabled; addFactory or ApplyUserRights turns them on.
    tbtEleves = tb->addAction(QStringLiteral("&Elèves"), this, [this] { openListWindow(ChildKind::PupilList); });
    tbtEleves->setObjectName(QStringLiteral("tbtEleves"));
    tbtEleves->setProperty("childKind", int(ChildKind::PupilList));
    tbtPersonnels =
        tb->addAction(QStringLiteral("Pers&onnels"), this, [this] { openListWindow(ChildKind::StaffList); });
    tbtPersonnels->setObjectName(QStringLiteral("tbtPersonnels"));
    tbtPersonnels->setProperty("childKind", int(ChildKind::StaffList));
    tbtEleves->setEnabled(false);
    tbtPersonnels->setEnabled(false);
    tb->addSeparator();
    const QList<std::pair<const char *, const char *>> edits = {{"tbtAjouter", "Ajouter"},
                                                                {"tbtModifier", "&Modifier / Consulter"},
                                                                {"tbtSupprimer", "Supprimer"},
                                                                {"tbtImprimer", "Imprimer"}};
    for (int i = 0; i < edits.size(); ++i) {
        // A separator goes before the fourth button, Imprimer.
        if (i == 3)
            tb->addSeparator();
        // The index becomes the command, so this list must follow the enum's order: Ajouter,
        // Modifier, Supprimer, Imprimer.
        const auto cmd = TChildWindow::EditCommand(i);
        QAction *a = tb->addAction(QString::fromUtf8(edits[i].second), this, [this, cmd] { editCommand(cmd); });
        a->setObjectName(QLatin1String(edits[i].first));
        m_toolbarEdit << a;
    }
    tb->addSeparator();
    auto *etabButton = new QToolButton(tb);
    etabButton->setObjectName(QStringLiteral("tbtEtab"));
    // Clicking the button runs the establishment list command; its arrow drops down the
    // per-establishment menu that onEtabMenu checks.
    etabButton->setDefaultAction(action(QStringLiteral("mniEtablissements")));
    mnuEtab = new QMenu(etabButton);
    mnuEtab->setObjectName(QStringLiteral("pmnEtab"));
    etabButton->setMenu(mnuEtab);
    etabButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(mnuEtab, &QMenu::aboutToShow, this, &TfrmMain::onEtabMenu);
    tb->addWidget(etabButton);
    auto *userButton = new QToolButton(tb);
    userButton->setObjectName(QStringLiteral("tbtUser"));
    // The button runs the change-user command; its drop-down holds the logins listed by
    // BuildUserMenu.
    userButton->setDefaultAction(action(QStringLiteral("mniUtilisateur")));
    mnuUsers = new QMenu(userButton);
    mnuUsers->setObjectName(QStringLiteral("pmnUsers"));
    userButton->setMenu(mnuUsers);
    userButton->setPopupMode(QToolButton::MenuButtonPopup);
    tb->addWidget(userButton);

    SetToolbarState(0);
}

// ------------------------------------------------------------------ toolbar, context

void TfrmMain::SetToolbarState(int state)
{
    // The state is stored even when out of range. A value outside 0 to 8 then leaves every edit
    // command as it was.
    m_context.setToolbarState(state);
    if (state < 0 || state > 8)
        return;
    const QList<QAction *> menuEdit = {action(QStringLiteral("mniAjouter")), action(QStringLiteral("mniModifier")),
                                       action(QStringLiteral("mniSupprimer")), action(QStringLiteral("mniImprimer"))};
    // Column i of the state's row drives both the Edition menu command and the toolbar button at
    // the same position.
    for (int i = 0; i < 4; ++i) {
        menuEdit[i]->setEnabled(kStates[state][i]);
        if (i < m_toolbarEdit.size())
            m_toolbarEdit[i]->setEnabled(kStates[state][i]);
    }
}

void TfrmMain::SetCurrentEtab(const QString &uaarne)
{
    // Choosing the same code again changes neither the context, the panel nor the title.
    if (uaarne == m_context.CurrentEtab())
        return;
    m_context.setCurrentEtab(uaarne, m_context.CurrentEtabId());
    m_panels[0]->setText(uaarne);
    QString name;
    // The name is read from the query's current row, so callers place the query on the chosen
    // establishment first. With the query closed, the title ends after the dash.
    if (m_dmd->IBqryEtab.isOpen())
        name = TrimRight(m_dmd->IBqryEtab.value(QStringLiteral("UAADNP")).toString());
    setWindowTitle(QStringLiteral("TELMORA - ") + name);
}

void TfrmMain::ForceDirectory(const QString &folder)
{
    // An empty name is ignored; mkpath also creates every missing parent folder.
    if (!folder.isEmpty() && !QFileInfo::exists(folder))
        QDir().mkpath(folder);
}

void TfrmMain::DeleteTree(const QString &folder)
{
    QFileInfo info(folder);
    // A symbolic link, a file or a missing path is left alone, so deletion never follows a link
    // out of the tree.
    if (folder.isEmpty() || !info.exists() || info.isSymLink() || !info.isDir())
        return;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        // Linked folders inside the tree are removed as links, not entered.
        if (e.isDir() && !e.isSymLink()) {
            DeleteTree(e.absoluteFilePath());
        } else {
            QFile f(e.absoluteFilePath());
            // Owner write permission is added first so read-only files can be removed too.
            f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
            f.remove();
        }
    }
    // rmdir fails without a message if any entry could not be removed.
    QDir().rmdir(folder);
}

// ------------------------------------------------------------------ start

bool TfrmMain::start()
{
    // 1. The activation handler refreshes the date of the last backup.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        // After shutdown the handler no longer reads the backup date.
        if (s == Qt::ApplicationActive && !m_shutDown)
            updateBackupPanel();
    });
    ProgramLog::write(QStringLiteral("Démarrage de ") + kAppTitle);
    // Boxes answered by script say so, in the status bar and the log.
    if (MessageService::environmentScripting()) {
        m_panels[5]->setText(QStringLiteral("Réponses automatiques actives (TELMORA_SCRIPTED)"));
        ProgramLog::write(QStringLiteral("Réponses automatiques actives (TELMORA_SCRIPTED=1)"));
    } else if (MessageService::environmentScriptingIgnored()) {
        ProgramLog::write(QStringLiteral("TELMORA_MESSAGES / TELMORA_ANSWERS ignorés sans TELMORA_SCRIPTED=1"));
    }
    // 2. Title. 3. The two-digit-year window is the masked date edits' own.
    QGuiApplication::setApplicationDisplayName(kAppTitle);
    // 4. Keyboard repeat speed, restored on every exit.
#ifdef TLM_HAVE_KEYBOARD
    m_keptRepeatSpeed = machine::Keyboard::repeatSpeed();
    // The previous speed, read just before, is what shutdown puts back.
    machine::Keyboard::setRepeatSpeed(5);
#endif
    // 5 to 15: folders, login, backup reminder, school year, establishment, menus.
    m_start.setStep(TStartSequence::Step::BackupReminder, [this] { CheckLastBackup(); });
    // Only Started returns true. Cancelled sets m_forceClose so closeEvent accepts without asking
    // about open windows. Every outcome other than Started ends in shutdown.
    switch (m_start.run()) {
    case TStartSequence::Outcome::Started:
        m_started = true;
        return true;
    case TStartSequence::Outcome::Cancelled:
        m_forceClose = true;
        close();
        break;
    case TStartSequence::Outcome::GaveUp:
    case TStartSequence::Outcome::Failed:
        break;
    }
    shutdown();
    return false;
}

bool TfrmMain::askLogin(QString *user, QString *password)
{
    TLoginDialog dlg(this);
    dlg.setLabel(QStringLiteral("Informations utilisateur"));
    // The password field is emptied and focus goes to the user name before the dialog opens. On
    // cancel the two outputs are left untouched.
    dlg.edtPassword->clear();
    dlg.edtUserName->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    *user = dlg.userName();
    *password = dlg.password();
    return true;
}

void TfrmMain::loggedIn(const QString &user)
{
    // The status bar turns bold once a user is logged in, and the date panel is refreshed.
    QFont f = statusBar()->font();
    f.setBold(true);
    statusBar()->setFont(f);
    m_panels[1]->setText(user);
    m_panels[4]->setText(Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
}

bool TfrmMain::chooseEtab()
{
    // The establishment menu is built before the choice dialog opens.
    BuildEtabMenu();
    TfrmChoixEtab dlg(m_dmd, this);
    return dlg.exec() == QDialog::Accepted;
}

void TfrmMain::ready()
{
    // The user list is built only now, so the logged user can be checked in it.
    BuildUserMenu();
    SetToolbarState(0);
    ApplyUserRights(m_context.UserName());
}

void TfrmMain::CheckSchoolYear()
{
    lblAnneeWarning->hide();
    // The warning is hidden first, and schoolYearKnown shows it again only when a change is due.
    const bool changeDue = m_start.checkSchoolYear(Clock::today());
    schoolYearKnown(m_context.SchoolYear(), changeDue);
}

void TfrmMain::schoolYearKnown(int year, bool changeDue)
{
    QAction *yearChange = action(QStringLiteral("mniChangAnnee"));
    m_yearChangeDue = changeDue;
    lblAnneeWarning->setVisible(changeDue);
    // The year-change command is enabled only while a change is due, and never for admin.
    // Otherwise it is disabled whether implemented or not.
    if (changeDue)
        setCommandEnabled(yearChange, !m_adminRestricted);
    else
        yearChange->setEnabled(false);
    // For example, year 2023 shows as 2023-2024.
    m_panels[2]->setText(QStringLiteral(" Année scolaire TELMORA en cours : ") + QString::number(year) +
                         QLatin1Char('-') + QString::number(year + 1));
}

void TfrmMain::ApplyUserRights(const QString &user)
{
    // Logging in as admin disables the edit commands, both person buttons and every command denied
    // to admin.
    if (user == kAdmin) {
        SetToolbarState(0);
        tbtEleves->setEnabled(false);
        tbtPersonnels->setEnabled(false);
        for (QAction *a : std::as_const(m_actions))
            if (a->property("adminDenied").toBool())
                a->setEnabled(false);
        m_adminRestricted = true;
    } else if (m_adminRestricted) {
        // Leaving admin re-enables through setCommandEnabled, so unimplemented commands stay off.
        // The context's saved toolbar state comes back, and the school year check re-decides the
        // year-change command. Going from one non-admin user to another only changes the name.
        m_adminRestricted = false;
        for (QAction *t : {tbtEleves, tbtPersonnels})
            t->setEnabled(m_factories.contains(ChildKind(t->property("childKind").toInt())));
        for (QAction *a : std::as_const(m_actions))
            if (a->property("adminDenied").toBool())
                setCommandEnabled(a, true);
        SetToolbarState(m_context.ToolbarState());
        CheckSchoolYear();
    }
    m_context.setUserName(user);
    m_panels[1]->setText(user);
}

// ------------------------------------------------------------------ users

void TfrmMain::BuildUserMenu()
{
    // The previous logins and their group are removed first, so rebuilding never duplicates
    // entries.
    mnuUsers->clear();
    delete m_userGroup;
    m_userGroup = new QActionGroup(this);
    m_userGroup->setExclusive(true);
    try {
        db::FbQuery &q = m_dmd->IBqryUsers;
        if (q.isOpen())
            q.close();
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString login = q.value(QStringLiteral("PASSLOG")).toString();
            auto *a = mnuUsers->addAction(login);
            // NewGeneralId gives each login action an object name distinct from the others.
            a->setObjectName(QStringLiteral("mniLog") + QString::number(m_dmd->NewGeneralId()));
            a->setCheckable(true);
            a->setActionGroup(m_userGroup);
            // The check mark compares the trimmed login with the context's user name.
            a->setChecked(TrimRight(login) == m_context.UserName());
            // Choosing a login opens the change-user dialog already filled with it; the marks are
            // reset afterwards whatever the outcome.
            connect(a, &QAction::triggered, this, [this, login] {
                changeUser(login);
                rememberUserChecked();
            });
        }
        q.close();
    } catch (...) {
        // A failure closes the query and warns. The logins added before the failure remain in the
        // menu.
        if (m_dmd->IBqryUsers.isOpen())
            m_dmd->IBqryUsers.close();
        MessageService::showWarning(QStringLiteral("Impossible d'établir la liste des utilisateurs"));
    }
}

void TfrmMain::rememberUserChecked()
{
    for (QAction *a : mnuUsers->actions())
        a->setChecked(TrimRight(a->text()) == m_context.UserName());
}

void TfrmMain::changeUser(const QString &pickedName)
{
    // The change-user command's own refusals apply here too, whether it comes from the menu, the
    // button or a login in the drop-down.
    if (!frame::passRefusals(m_specs.value(QStringLiteral("mniUtilisateur")), refusalState()))
        return;
    TLoginDialog dlg(this);
    dlg.setLabel(QStringLiteral("Changement d'utilisateur"));
    dlg.setUserName(pickedName);
    // A failed login shows an error and reopens the dialog. Cancelling leaves the current user in
    // place.
    for (;;) {
        dlg.prepare();
        if (dlg.exec() != QDialog::Accepted) {
            rememberUserChecked();
            return;
        }
        const QString user = TrimRight(dlg.userName());
        // Admin is refused while any child window of any establishment is open.
        if (user == kAdmin && !childWindows().isEmpty()) {
            MessageService::showError(QStringLiteral(
                "Pour vous connecter en tant que 'admin', vous devez fermer toutes les fenêtres ouvertes, "
                "pour tous les établissements."));
            rememberUserChecked();
            return;
        }
        // An empty result means the login failed. A value, possibly 0, is stored as the user's id,
        // and OpenVisitWindow refuses new visits when that id is 0.
        const std::optional<int> mif = m_dmd->checkLogin(user, dlg.password());
        if (!mif) {
            MessageService::showError(QStringLiteral("Echec de la connexion"));
            continue;
        }
        m_context.setUser(m_context.UserName(), *mif);
        // ApplyUserRights records the new name and switches the admin restrictions.
        ApplyUserRights(user);
        rememberUserChecked();
        return;
    }
}

// ------------------------------------------------------------------ establishments

void TfrmMain::BuildEtabMenu()
{
    mnuEtab->clear();
    delete m_etabGroup;
    m_etabGroup = new QActionGroup(this);
    m_etabGroup->setExclusive(true);
    db::FbQuery &q = m_dmd->IBqryEtab;
    if (!q.isOpen())
        q.open();
    // The walk moves the query through every row, so its current row is put back afterwards; grids
    // and SetCurrentEtab read that row.
    const int keep = q.rowIndex();
    for (int row = 0; row < q.recordCount(); ++row) {
        q.setRowIndex(row);
        const QString rne = TrimRight(q.value(QStringLiteral("UAARNE")).toString());
        QString caption = TrimRight(q.value(QStringLiteral("UAADNP")).toString());
        // A blank name falls back to the establishment code as the caption.
        if (caption.isEmpty())
            caption = rne;
        auto *a = mnuEtab->addAction(caption);
        a->setObjectName(QStringLiteral("mni") + rne);
        a->setData(q.value(QStringLiteral("UAAID")).toInt());
        a->setCheckable(true);
        a->setActionGroup(m_etabGroup);
        const int uaaid = a->data().toInt();
        // Each entry carries the establishment id, which chooseEtab looks up again in the query.
        connect(a, &QAction::triggered, this, [this, uaaid] { chooseEtab(uaaid); });
    }
    if (keep >= 0)
        q.setRowIndex(keep);
}

void TfrmMain::onEtabMenu()
{
    // Checked state is recomputed from the current id each time the menu drops down.
    for (QAction *a : mnuEtab->actions())
        a->setChecked(a->data().toInt() == m_context.CurrentEtabId());
}

void TfrmMain::chooseEtab(int uaaid)
{
    db::FbQuery &q = m_dmd->IBqryEtab;
    if (!q.isOpen())
        q.open();
    // An id no longer in the query changes nothing.
    if (!q.locate(QStringLiteral("UAAID"), uaaid))
        return;
    // SetCurrentEtab reads the name from the located row, and the id is stored after it. The hide,
    // reset and show steps run in the same order as in the list window's choose.
    SetCurrentEtab(TrimRight(q.value(QStringLiteral("UAARNE")).toString()));
    m_context.setCurrentEtabId(uaaid);
    hideOtherEtabWindows();
    SetToolbarState(0);
    showEtabWindows();
}

void TfrmMain::reloadEtablissements()
{
    db::FbQuery &q = m_dmd->IBqryEtab;
    // The establishment menu is rebuilt from the reopened rows, and the query is put back on the
    // current code when there is one.
    Reopen(q);
    BuildEtabMenu();
    if (!m_context.CurrentEtab().isEmpty())
        q.locate(QStringLiteral("UAARNE"), m_context.CurrentEtab());
}

void TfrmMain::hideOtherEtabWindows()
{
    for (TChildWindow *w : childWindows()) {
        // Windows of the current establishment and those listed in kKeptVisible stay as they are.
        if (w->tag() == m_context.CurrentEtabId() || kKeptVisible.contains(w->objectName()))
            continue;
        // Hiding a window deactivates it.
        if (m_mdi->activeSubWindow() == w)
            m_mdi->setActiveSubWindow(nullptr);
        // Other windows are collapsed to zero height and disabled rather than hidden. activeChild
        // and the window menu then skip them, and restoreChild brings them back.
        w->showNormal();
        w->setMinimumHeight(0);
        w->setMaximumHeight(0);
        w->resize(w->width(), 0);
        w->setEnabled(false);
    }
    // Tiling rearranges the remaining visible windows.
    m_mdi->tileSubWindows();
}

void TfrmMain::showEtabWindows()
{
    // Every window tagged with the current id is restored; the last one restored ends up active.
    for (TChildWindow *w : childWindows())
        if (w->tag() == m_context.CurrentEtabId())
            restoreChild(w);
}

void TfrmMain::restoreChild(TChildWindow *w)
{
    w->setEnabled(true);
    // Lifting the maximum undoes the zero cap set by hideOtherEtabWindows. The window reopens at
    // the top left with the fixed height.
    w->setMaximumHeight(QWIDGETSIZE_MAX);
    w->showNormal();
    w->setGeometry(0, 0, w->width(), kRestoredHeight);
    w->raise();
    m_mdi->setActiveSubWindow(w);
}

// ------------------------------------------------------------------ child windows

QList<TChildWindow *> TfrmMain::childWindows() const
{
    QList<TChildWindow *> out;
    // Subwindows that are not TChildWindow are skipped; order is creation order, oldest first.
    for (QMdiSubWindow *s : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (auto *w = qobject_cast<TChildWindow *>(s))
            out << w;
    return out;
}

TChildWindow *TfrmMain::activeChild() const
{
    // A window of another establishment (hidden by the switch) is never the
    // one the commands act on.
    auto *w = qobject_cast<TChildWindow *>(m_mdi->activeSubWindow());
    // Tag 0 marks windows shared by all establishments, which may be acted on whatever
    // establishment is current.
    if (!w || (w->tag() != 0 && w->tag() != m_context.CurrentEtabId()) || !w->isEnabled())
        return nullptr;
    return w;
}

void TfrmMain::addChild(TChildWindow *w)
{
    // The window is attached to this frame and its context before it enters the MDI area; the
    // destructor detaches it again.
    w->attach(this, &m_context);
    m_mdi->addSubWindow(w);
}

TChildWindow *TfrmMain::findChildWindow(ChildKind kind, int tag, int personId) const
{
    // A negative personId matches any person; otherwise kind, tag and person must all match.
    for (TChildWindow *w : childWindows())
        if (w->kind() == kind && w->tag() == tag && (personId < 0 || w->personId() == personId))
            return w;
    return nullptr;
}

QString TfrmMain::openFailure(ChildKind kind, QChar mode)
{
    // Only a new visit, mode N, has its own text among visits; every other case gets the generic
    // text.
    switch (kind) {
    case ChildKind::PupilList:
        return QStringLiteral("Impossible d'ouvrir la liste des élèves");
    case ChildKind::StaffList:
        return QStringLiteral("Impossible d'ouvrir la liste des personnels");
    case ChildKind::PersMed:
        return QStringLiteral("Impossible d'ouvrir la liste des personnels de santé");
    case ChildKind::History:
        return QStringLiteral("Impossible d'ouvrir l'historique des passages");
    case ChildKind::Synthesis:
        return QStringLiteral("Impossible d'ouvrir la synthèse des passages");
    case ChildKind::Visit:
        if (mode == QLatin1Char('N'))
            return QStringLiteral("Impossible d'ouvrir un nouveau passage");
        break;
    default:
        break;
    }
    // The windows whose failure has no text of its own.
    return QStringLiteral("Impossible d'ouvrir la fenêtre");
}

void TfrmMain::openFromFactory(ChildKind kind, const ChildRequest &request)
{
    // A kind with no registered factory opens nothing and shows no message.
    const ChildFactory factory = m_factories.value(kind);
    if (!factory)
        return;
    ChildRequest req = request;
    req.kind = kind;
    // Establishment-independent kinds (PersMed, activities, projects) keep tag 0 and so stay
    // visible across establishments; the others take the current id when the request gave none.
    if (req.tag == 0 && kind != ChildKind::PersMed && !isActivityKind(kind) && kind != ChildKind::ActProjet)
        req.tag = m_context.CurrentEtabId();
    req.etab = m_context.CurrentEtab();
    // A request without a person uses the context's current person; the person kind always comes
    // from the context.
    if (req.personId == 0)
        req.personId = m_context.CurrentPersonId();
    req.personKind = m_context.CurrentPersonKind();
    req.host = this;
    req.context = &m_context;
    req.dmd = m_dmd;
    TChildWindow *w = nullptr;
    try {
        w = factory(req);
    } catch (const frame::ChildCancelled &) {
        return;
    }
    if (!w)
        throw ETelmora(openFailure(kind, req.mode));
    // If tagging, attaching or showing throws, the window is deleted before the exception goes on.
    try {
        w->setTag(req.tag);
        addChild(w);
        w->show();
    } catch (...) {
        delete w;
        throw;
    }
}

void TfrmMain::openListWindow(ChildKind kind)
{
    if (kind == ChildKind::Etablissement) {
        // An open list is reused. Its enabled state is set back to true before it is shown and
        // activated.
        if (TChildWindow *w = findChildWindow(kind, 0)) {
            w->setEnabled(true);
            w->showNormal();
            m_mdi->setActiveSubWindow(w);
            return;
        }
        auto *w = new TfrmEtablissement(this);
        addChild(w);
        w->show();
        return;
    }
    if (kind == ChildKind::PersMed) {
        if (TChildWindow *w = findChildWindow(kind, 0)) {
            w->showNormal();
            m_mdi->setActiveSubWindow(w);
            return;
        }
        // Any failure, an ETelmora included, is replaced by the health staff text.
        try {
            ChildRequest req;
            openFromFactory(kind, req);
        } catch (...) {
            throw ETelmora(QStringLiteral("Impossible d'ouvrir la liste des personnels de santé"));
        }
        return;
    }
    // An open list of the current establishment is restored before the establishment requirement
    // is checked.
    if (TChildWindow *w = findChildWindow(kind, m_context.CurrentEtabId())) {
        restoreChild(w);
        return;
    }
    if (!requireEtab())
        return;
    // Any failure is reported with the pupil or the staff text, according to kind.
    try {
        openFromFactory(kind, ChildRequest{});
    } catch (...) {
        throw ETelmora(kind == ChildKind::PupilList ? QStringLiteral("Impossible d'ouvrir la liste des élèves")
                                                    : QStringLiteral("Impossible d'ouvrir la liste des personnels"));
    }
}

void TfrmMain::OpenPersonList(QChar kind)
{
    // P opens the staff list; any other letter opens the pupil list.
    openListWindow(kind == QLatin1Char('P') ? ChildKind::StaffList : ChildKind::PupilList);
}

void TfrmMain::OpenVisitWindow(QChar mode, int visitNumber)
{
    // With 11 or more child windows open, nothing opens.
    if (childWindows().size() > 10) {
        MessageService::showInformation(kTooMany);
        return;
    }
    bool readOnly = false;
    // An update-mode visit window for the same person and establishment blocks a new visit; any
    // other mode still opens, but read-only.
    for (TChildWindow *w : childWindows()) {
        if (w->kind() != ChildKind::Visit || w->personId() != m_context.CurrentPersonId() ||
            w->tag() != m_context.CurrentEtabId() || !w->isUpdateMode())
            continue;
        if (mode == QLatin1Char('N')) {
            MessageService::showInformation(
                QStringLiteral("Fenêtre passage déjà ouverte en mise à jour pour cette personne"));
            return;
        }
        readOnly = true;
    }
    // A user id of 0 may not create a visit; viewing in another mode is still allowed.
    if (mode == QLatin1Char('N') && m_context.UserMifId() == 0) {
        MessageService::showInformation(kAdminNoVisit);
        return;
    }
    ChildRequest req;
    req.mode = mode;
    req.visitNumber = visitNumber;
    req.readOnly = readOnly;
    openFromFactory(ChildKind::Visit, req);
}

void TfrmMain::OpenMedicalRecord(QChar page)
{
    if (childWindows().size() > 10) {
        MessageService::showError(kTooMany);
        return;
    }
    // An open record for the same establishment and person is restored; the page argument is then
    // not applied.
    if (TChildWindow *w = findChildWindow(ChildKind::Medical, m_context.CurrentEtabId(), m_context.CurrentPersonId())) {
        restoreChild(w);
        return;
    }
    ChildRequest req;
    req.page = page;
    // Database and standard exceptions become ETelmora with their own text; an ETelmora passes
    // unchanged.
    try {
        openFromFactory(ChildKind::Medical, req);
    } catch (const ETelmora &) {
        throw;
    } catch (const db::FbError &e) {
        throw ETelmora(e.text());
    } catch (const std::exception &e) {
        throw ETelmora(QString::fromUtf8(e.what()));
    }
}

TChildWindow *TfrmMain::OpenHealthStaffList()
{
    try {
        openListWindow(ChildKind::PersMed);
    } catch (const ETelmora &e) {
        MessageService::showError(e.message());
    }
    // The error is shown here rather than thrown. The caller gets the window, or null if it did
    // not open.
    return findChildWindow(ChildKind::PersMed, 0);
}

void TfrmMain::OpenVisitHistory()
{
    if (TChildWindow *w = findChildWindow(ChildKind::History, m_context.CurrentEtabId(), m_context.CurrentPersonId())) {
        restoreChild(w);
        return;
    }
    // An ETelmora keeps its own text; any other failure gets the history message.
    try {
        openFromFactory(ChildKind::History, ChildRequest{});
    } catch (const ETelmora &) {
        throw; // the window's own text ("Impossible d'ouvrir l'historique" when its queries fail)
    } catch (...) {
        throw ETelmora(QStringLiteral("Impossible d'ouvrir l'historique des passages"));
    }
}

void TfrmMain::OpenPreviousYears()
{
    if (TChildWindow *w =
            findChildWindow(ChildKind::PreviousYears, m_context.CurrentEtabId(), m_context.CurrentPersonId())) {
        restoreChild(w);
        return;
    }
    // Unlike the other openers, failures pass on unconverted.
    openFromFactory(ChildKind::PreviousYears, ChildRequest{});
}

void TfrmMain::openActivity(ChildKind kind)
{
    // Activity windows are matched by kind alone, so there is at most one of each across all
    // establishments.
    for (TChildWindow *w : childWindows())
        if (w->kind() == kind) {
            w->showNormal();
            m_mdi->setActiveSubWindow(w);
            return;
        }
    openFromFactory(kind, ChildRequest{});
}

void TfrmMain::RefreshListWindows()
{
    // The first window that throws stops the loop; the remaining windows are not refreshed, and
    // one warning is shown.
    try {
        for (TChildWindow *w : childWindows())
            if (w->tag() == m_context.CurrentEtabId() &&
                (w->kind() == ChildKind::PupilList || w->kind() == ChildKind::StaffList ||
                 w->kind() == ChildKind::History || w->kind() == ChildKind::Synthesis))
                w->refreshData();
    } catch (...) {
        MessageService::showWarning(QStringLiteral("Problème lors du rafraichissement des fenêtres actives"));
    }
}

// History windows are moved to the person too, but synthesis windows are not; a failure stops the
// loop with one warning.
void TfrmMain::LocatePerson(int id)
{
    try {
        for (TChildWindow *w : childWindows())
            if (w->tag() == m_context.CurrentEtabId() &&
                (w->kind() == ChildKind::PupilList || w->kind() == ChildKind::StaffList ||
                 w->kind() == ChildKind::History))
                w->locatePerson(id);
    } catch (...) {
        MessageService::showWarning(QStringLiteral("Problème lors du positionnement dans les fenêtres actives"));
    }
}

void TfrmMain::editCommand(TChildWindow::EditCommand cmd)
{
    TChildWindow *w = activeChild();
    // Nothing happens without an active window of the current establishment, or when the window
    // does not handle this command.
    if (!w || !w->handles(cmd))
        return;
    switch (cmd) {
    case TChildWindow::EditCommand::Ajouter:
        w->Ajouter();
        break;
    case TChildWindow::EditCommand::Modifier:
        w->Modifier();
        break;
    case TChildWindow::EditCommand::Supprimer:
        w->Supprimer();
        break;
    case TChildWindow::EditCommand::Imprimer:
        w->Imprimer();
        break;
    }
}

bool TfrmMain::requireEtab()
{
    // A blank current establishment code shows the error and refuses.
    if (IsBlank(m_context.CurrentEtab())) {
        MessageService::showError(kNoEtab);
        return false;
    }
    return true;
}

bool TfrmMain::requireNoChildren(const QString &warning)
{
    // Warns and refuses as long as any child window is open, whatever its establishment.
    if (!childWindows().isEmpty()) {
        MessageService::showWarning(warning);
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ menus that decide when they drop down

void TfrmMain::onFichierMenu()
{
    QAction *transfer = action(QStringLiteral("mniTransfert"));
    TChildWindow *w = activeChild();
    // Transfer is offered only over a pupil or staff list of the current establishment, and never
    // for admin.
    const bool list = w && w->tag() == m_context.CurrentEtabId() &&
                      (w->kind() == ChildKind::PupilList || w->kind() == ChildKind::StaffList);
    setCommandEnabled(transfer, list && !m_adminRestricted);
}

void TfrmMain::onPassageMenu()
{
    QAction *nouveau = action(QStringLiteral("mniNouveau")), *histo = action(QStringLiteral("mniHistorique")),
            *acc = action(QStringLiteral("mniAccidents")), *prec = action(QStringLiteral("mniAnneesPrec"));
    // All four start disabled, so each early return leaves them off.
    for (QAction *a : {nouveau, histo, acc, prec})
        a->setEnabled(false);
    if (m_adminRestricted)
        return;
    TChildWindow *w = activeChild();
    // A list window must be active, not minimized, and on a row.
    if (!w || w->isMinimized() || (w->kind() != ChildKind::PupilList && w->kind() != ChildKind::StaffList) ||
        !w->hasCurrentRow())
        return;
    setCommandEnabled(nouveau, true);
    // Each command needs the matching counter of the current row above 0, as in ACCIDENT for
    // accidents.
    setCommandEnabled(acc, w->currentValue(QStringLiteral("ACCIDENT")).toInt() > 0);
    setCommandEnabled(histo, w->currentValue(QStringLiteral("HISTO")).toInt() > 0);
    setCommandEnabled(prec, w->currentValue(QStringLiteral("ANNPREC")).toInt() > 0);
}

void TfrmMain::onMedicalMenu()
{
    TChildWindow *w = activeChild();
    bool on = false;
    // Pupil lists need at least one row. Visit windows also need the current person to be a pupil,
    // kind E.
    if (!m_adminRestricted && w && !w->isMinimized()) {
        if (w->kind() == ChildKind::PupilList)
            on = w->rowCount() > 0;
        else if (w->kind() == ChildKind::Visit)
            on = w->rowCount() > 0 && m_context.CurrentPersonKind() == QLatin1Char('E');
    }
    for (const char *n : {"mniInfirmerie", "mniPathologie", "mniVaccins"})
        setCommandEnabled(action(QLatin1String(n)), on);
}

void TfrmMain::onActivitiesMenu()
{
    // For admin the activity commands keep the state ApplyUserRights left them in.
    if (m_adminRestricted)
        return;
    for (auto it = m_activityActions.cbegin(); it != m_activityActions.cend(); ++it) {
        bool open = false;
        for (TChildWindow *w : childWindows())
            if (w->kind() == it.value())
                open = true;
        // Each activity is offered only while no window of its kind is open.
        setCommandEnabled(it.key(), !open);
    }
}

void TfrmMain::onFenetreMenu()
{
    const QList<QAction *> all = mnuFenetre->actions();
    // Entries after the first two are removed and deleted later, since the menu is about to be
    // shown and still holds them.
    for (int i = 2; i < all.size(); ++i) {
        mnuFenetre->removeAction(all[i]);
        all[i]->deleteLater();
    }
    TChildWindow *active = activeChild();
    for (TChildWindow *w : childWindows()) {
        // Windows of other establishments are left out, as in activeChild.
        if (w->tag() != 0 && w->tag() != m_context.CurrentEtabId())
            continue;
        auto *a = mnuFenetre->addAction(w->windowTitle());
        a->setObjectName(QStringLiteral("mni") + w->objectName());
        a->setCheckable(true);
        a->setChecked(w == active);
        const QString name = w->objectName();
        // The entry finds windows by object name when triggered, so it restores every open window
        // with that name.
        connect(a, &QAction::triggered, this, [this, name] {
            for (TChildWindow *c : childWindows())
                if (c->objectName() == name)
                    restoreChild(c);
        });
    }
}

// ------------------------------------------------------------------ closing

bool TfrmMain::askUpdateWindows(bool wholeProgram, bool *alreadyYes)
{
    const QList<TChildWindow *> windows = childWindows();
    // Windows are checked newest first, and the first one that qualifies decides; at most one
    // question is asked per call.
    for (int i = windows.size() - 1; i >= 0; --i) {
        TChildWindow *w = windows[i];
        // A medical window always qualifies, and a visit only in update mode; with wholeProgram
        // false, only the current establishment's windows count.
        const bool mine = wholeProgram || w->tag() == m_context.CurrentEtabId();
        const bool asks =
            (w->kind() == ChildKind::Visit && w->isUpdateMode() && mine) || (w->kind() == ChildKind::Medical && mine);
        if (!asks)
            continue;
        // A yes kept from an earlier call is reused without asking again; the answer is stored for
        // the next call.
        if (alreadyYes && *alreadyYes)
            return true;
        const bool yes = MessageService::askYesNo(kUpdateWindows);
        if (alreadyYes)
            *alreadyYes = yes;
        return yes;
    }
    return true;
}

void TfrmMain::ToutFermer()
{
    // A refusal to lose unsaved input cancels closing everything.
    if (!askUpdateWindows(false, nullptr))
        return;
    const QList<TChildWindow *> windows = childWindows();
    for (int i = windows.size() - 1; i >= 0; --i) {
        // QPointer guards against the window being deleted while events are processed.
        QPointer<TChildWindow> w = windows[i];
        // Windows of other establishments stay open.
        if (w->tag() != 0 && w->tag() != m_context.CurrentEtabId())
            continue;
        w->show();
        // Each window is shown and events processed before and after its close, so it handles its
        // close while visible.
        QCoreApplication::processEvents();
        if (w)
            w->close();
        QCoreApplication::processEvents();
    }
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // After shutdown, or when the close is forced, the window closes without questions.
    if (m_shutDown || m_forceClose) {
        event->accept();
        return;
    }
    bool yes = false;
    // A no keeps the program open with nothing closed.
    if (!askUpdateWindows(true, &yes)) {
        event->ignore();
        return;
    }
    const QList<TChildWindow *> windows = childWindows();
    for (int i = windows.size() - 1; i >= 0; --i) {
        QPointer<TChildWindow> w = windows[i];
        w->close();
        // Each window is closed newest first, and any window that survives its close is deleted
        // anyway.
        if (w) // a window that refused is closed all the same
            delete w.data();
    }
    // Any error while dropping the work tables is ignored, so shutdown still runs.
    try {
        if (m_dmd->isConnected())
            m_dmd->dropWorkTables();
    } catch (...) {
    }
    shutdown();
    event->accept();
    // The event loop is ended explicitly with code 0 after the close is accepted.
    if (terminate)
        terminate(0);
}

void TfrmMain::shutdown()
{
    // m_shutDown makes every later call return at once, whichever exit path called first.
    if (m_shutDown)
        return;
    m_shutDown = true;
    // Errors while closing the database are ignored, so securing the container, the log line and
    // the keyboard restore still happen.
    try {
        m_dmd->CloseAllQueries();
        m_dmd->CloseAllStatements();
        m_dmd->Disconnect();
    } catch (...) {
    }
    m_start.secureAgain();
    ProgramLog::write(QStringLiteral("Fin du programme"));
#ifdef TLM_HAVE_KEYBOARD
    // A negative saved speed means start never read one, so nothing is restored.
    if (m_keptRepeatSpeed >= 0)
        machine::Keyboard::setRepeatSpeed(m_keptRepeatSpeed);
#endif
}

void TfrmMain::fatalExit(int code)
{
    // Child windows are deleted without their close events, so nothing asks about unsaved input.
    for (TChildWindow *w : childWindows())
        delete w;
    shutdown();
    // m_forceClose makes a later closeEvent accept without asking.
    m_forceClose = true;
    if (terminate)
        terminate(code);
}

// ------------------------------------------------------------------ backup reminder

QString TfrmMain::LastBackupDate()
{
    return core::LastBackupDate();
}

void TfrmMain::startBackupTool()
{
    QString error;
    // A launch failure shows the text the backup module filled in.
    if (!core::StartBackupTool(readSetting(QStringLiteral("RepSVG")), &error))
        MessageService::showError(error);
}

void TfrmMain::CheckLastBackup()
{
    try {
        // FreqSvg is a number of days. For example, with 7 and a last backup 10 days old, 7 < 10
        // and the warning appears.
        const QString freq = readSetting(QStringLiteral("FreqSvg"));
        const QString last = LastBackupDate();
        qint64 age = 0;
        QDate lastDate;
        if (!last.isEmpty()) {
            m_panels[3]->setText(QStringLiteral("Dernière sauvegarde : ") + last);
            lastDate = QDate::fromString(last, QStringLiteral("dd/MM/yyyy"));
            // An unreadable date counts as age 0 and no warning is shown; with no date at all the
            // panel is cleared.
            age = lastDate.isValid() ? lastDate.daysTo(Clock::today()) : 0;
        } else {
            m_panels[3]->clear();
        }
        bool ok = false;
        const int days = freq.trimmed().toInt(&ok);
        // A setting that is not a number is rewritten as 3, and that run shows no warning.
        if (!ok) {
            writeSetting(QStringLiteral("FreqSvg"), QStringLiteral("3"));
        } else if (days < age) {
            MessageService::messageDlg(QStringLiteral("La dernière sauvegarde date du ") + last +
                                           QStringLiteral(".\r\rIL EST CONSEILLÉ D'EFFECTUER UNE SAUVEGARDE LE "
                                                          "PLUS RAPIDEMENT POSSIBLE !!"),
                                       ui::MsgType::Warning, ui::mbOK);
        }
    } catch (...) {
        m_panels[3]->clear();
    }
}

void TfrmMain::updateBackupPanel()
{
    try {
        const QString last = LastBackupDate();
        // Refreshed on each activation; any error clears the panel.
        m_panels[3]->setText(last.isEmpty() ? QString() : QStringLiteral("Dernière sauvegarde : ") + last);
    } catch (...) {
        m_panels[3]->clear();
    }
}

// ------------------------------------------------------------------ help, about

void TfrmMain::showHelp(int topic)
{
    QStringList folders;
    // The extracted help file in the temporary folder comes before the help folder beside the
    // program; an empty folder is skipped.
    if (!m_context.TmpDir().isEmpty())
        folders << QDir(m_context.TmpDir()).filePath(QStringLiteral("Telmora.hlp"));
    if (!m_context.AppDir().isEmpty())
        folders << QDir(m_context.AppDir()).filePath(QStringLiteral("help"));
    ui::HelpViewer::showTopic(folders, topic, this);
}

void TfrmMain::aboutBox()
{
    // The dialog lives on the stack and is gone when exec returns.
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("frmAbout"));
    dlg.setWindowTitle(QStringLiteral("A propos de ..."));
    auto *layout = new QVBoxLayout(&dlg);
    auto *version = new QLabel(kVersionLabel, &dlg);
    version->setObjectName(QStringLiteral("lblVersion"));
    QFont f = version->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    version->setFont(f);
    layout->addWidget(version);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    layout->addWidget(buttons);
    dlg.exec();
}

// ------------------------------------------------------------------ termination signals

void installTerminationSignals()
{
    // The machine layer brings the signals into the event loop; the first one
    // ends the program (secured), a later one finds the shutdown under way.
    machine::onTerminationSignal([] {
        // The static flag lets only the first signal start the fatal exit; later ones return at
        // once.
        static bool ending = false;
        if (ending)
            return;
        ending = true;
        TApplication::fatalExit(0);
    });
}

} // namespace tlm::mainwin
