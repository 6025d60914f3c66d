#pragma once
// The main window of TELMORA: the MDI frame, its start sequence (folders,
// container, login, version and school-year checks, choice of the
// establishment), the working context every window reads, the menus and the
// toolbar, the rules of the child windows and every way out of the program,
// each of which closes the database and secures the container again.

#include "core/ChildWindow.h"
#include "core/Secure.h"
#include "platform/report/ReportPrinter.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <stdexcept>

class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMenu;
class QToolButton;

namespace tlm::core {

class TdmdMain;
class TLoginDialog;

// The run-time's silent abort ("Opération abandonnée").
class EAbort : public std::runtime_error
{
public:
    EAbort() : std::runtime_error("Opération abandonnée") {}
    static QString text() { return QStringLiteral("Opération abandonnée"); }
};

// What a child-window factory is given.
struct ChildRequest
{
    ChildKind kind = ChildKind::Other;
    int tag = 0;              // establishment (UAAID) of the window
    QString etab;             // its UAARNE
    int personId = 0;         // CurrentPersonId
    QChar personKind;         // CurrentPersonKind
    QChar mode;               // visit window: 'N', 'C', 'M', 'A'
    int visitNumber = 0;      // visit window
    bool readOnly = false;    // visit window
    QChar page;               // medical information: 'I', 'P', 'V'
};
using ChildFactory = std::function<TChildWindow *(const ChildRequest &)>;

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(TdmdMain *dmd, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The one main window (null when none).
    static TfrmMain *instance();

    // Runs the start sequence. false: the program must end (the container
    // has been secured again and the keyboard repeat speed restored).
    bool start();

    // ---- working context
    QString AppDir, DataDir, TmpDir, YearChangeDay;
    int SchoolYear = 0;
    QString UserName;
    int UserMifId = 0;
    QString CurrentEtab;
    int CurrentPersonId = 0;
    QChar CurrentPersonKind;
    int ToolbarState = 0;
    QString PrinterName;   // registry value Imprimante ("Default": the system's printer)
    // The printer of every printed report.
    report::ReportPrinter &ReportPrinter() { return m_printer; }
    int tag() const { return m_tag; }
    void setTag(int uaaid) { m_tag = uaaid; }
    TdmdMain *dmd() const { return m_dmd; }
    TSecure &secure() { return m_secure; }
    QMdiArea *mdiArea() const { return m_mdi; }

    // ---- operations used by the other windows
    void SetToolbarState(int state);
    void SetCurrentEtab(const QString &uaarne);
    void setCurrentPersonId(int id) { CurrentPersonId = id; }
    void setCurrentPersonKind(QChar kind) { CurrentPersonKind = kind; }
    void OpenVisitWindow(QChar mode, int visitNumber);
    void OpenVisitHistory();
    void OpenPreviousYears();
    void OpenMedicalRecord(QChar page);
    void RefreshListWindows();
    void LocatePerson(int id);
    void BuildEtabMenu();
    void BuildUserMenu();
    void ApplyUserRights(const QString &user);
    void CheckSchoolYear();
    void CheckDatabaseVersion();
    // The folder with its missing parents; removes a folder with all it holds.
    static void ForceDirectory(const QString &folder);
    static void DeleteTree(const QString &folder);

    // ---- establishments
    // Switches to the establishment of that UAAID (the list, the drop-down
    // menu): current establishment, tag, windows of the others hidden.
    void chooseEtab(int uaaid);
    // After an import: reopens the establishments, rebuilds their menu and
    // places the query again on the current one.
    void reloadEtablissements();

    // ---- child windows
    void registerChildFactory(ChildKind kind, ChildFactory factory);
    bool hasChildFactory(ChildKind kind) const { return m_factories.contains(kind); }
    QList<TChildWindow *> childWindows() const;       // in creation order
    TChildWindow *activeChild() const;
    // Adds a window made outside the factories (tests, lists) to the frame.
    void addChild(TChildWindow *w);
    // Opens (or shows) the list window of a kind: pupils, staff (one per
    // establishment), establishments, health staff (one for the program).
    void openListWindow(ChildKind kind);
    void hideOtherEtabWindows();
    void showEtabWindows();
    void restoreChild(TChildWindow *w);
    void ToutFermer();

    // ---- commands
    // Wires a command of the menus (by its object name, e.g. "mniVerlis")
    // to its handler; commands without one stay disabled.
    void registerCommand(const QString &actionName, std::function<void()> handler);
    QAction *action(const QString &objectName) const;
    void changeUser(const QString &pickedName = QString());

    // ---- exits
    // Closes the database, secures the container, restores the keyboard
    // repeat speed (once; every exit path runs it).
    void shutdown();
    bool isShutDown() const { return m_shutDown; }
    // What ends the program (QCoreApplication::exit by default; tests replace it).
    std::function<void(int)> terminate;
    // Unexpected exception or termination signal: shutdown and terminate.
    void fatalExit(int code);

    // ---- backup reminder
    // Date of the most recent backup of the application, as a short date, or
    // empty. The backup catalogue is not reachable from here yet: no date.
    QString LastBackupDate();
    void CheckLastBackup();
    void updateBackupPanel();

    // Status bar panels 0..5 and the school-year warning.
    QLabel *panel(int index) const { return m_panels.value(index); }
    QLabel *lblAnneeWarning = nullptr;

    // Help topics.
    void showHelp(int topic);

    // Registry values of the application (HKLM "Software\ORVANDIE\TELMORA",
    // default "Default" written back when missing).
    static QString readSetting(const QString &name);
    static void writeSetting(const QString &name, const QString &value);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    QAction *addCommand(QMenu *menu, const QString &name, const QString &caption,
                        std::function<void()> handler = nullptr);
    void setCommandEnabled(QAction *a, bool on);
    bool isImplemented(QAction *a) const;
    bool login();
    bool runLoginDialog(TLoginDialog &dlg, QString *user, int *mifId, bool atStart);
    bool chooseEtabAtStart();
    bool requireEtab();
    bool requireNoChildren(const QString &warning);
    bool askUpdateWindows(bool wholeProgram, bool *alreadyYes);
    void editCommand(TChildWindow::EditCommand cmd);
    void onPassageMenu();
    void onMedicalMenu();
    void onActivitiesMenu();
    void onFichierMenu();
    void onFenetreMenu();
    void onEtabMenu();
    void openActivity(ChildKind kind);
    void openFromFactory(ChildKind kind, const ChildRequest &req);
    TChildWindow *findChildWindow(ChildKind kind, int tag, int personId = -1) const;
    void aboutBox();
    void rememberUserChecked();

    TdmdMain *m_dmd;
    TSecure m_secure;
    report::ReportPrinter m_printer;
    QMdiArea *m_mdi = nullptr;
    QList<QLabel *> m_panels;
    int m_tag = 0;
    bool m_started = false;
    bool m_shutDown = false;
    bool m_closing = false;
    bool m_forceClose = false;
    bool m_unsecured = false;       // this program took the files out of the container
    bool m_adminRestricted = false; // the restrictions of "admin" are in force
    bool m_yearChangeDue = false;
    int m_keptRepeatSpeed = -1;
    QString m_previousUser;
    QHash<QString, QAction *> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    QHash<ChildKind, ChildFactory> m_factories;
    QHash<QAction *, ChildKind> m_activityActions;
    QMenu *mnuFichier = nullptr, *mnuEdition = nullptr, *mnuPassage = nullptr, *mnuMedical = nullptr,
          *mnuActivites = nullptr, *mnuEtats = nullptr, *mnuStats = nullptr, *mnuFenetre = nullptr,
          *mnuAide = nullptr, *mnuEtab = nullptr, *mnuUsers = nullptr;
    QActionGroup *m_etabGroup = nullptr, *m_userGroup = nullptr;
    QList<QAction *> m_toolbarEdit; // toolbar Ajouter, Modifier, Supprimer, Imprimer
    QAction *tbtEleves = nullptr, *tbtPersonnels = nullptr;
};

// Installs SIGTERM and SIGHUP handlers that close the program through
// TfrmMain::fatalExit (from the event loop, never inside the handler).
void installTerminationSignals();

} // namespace tlm::core
