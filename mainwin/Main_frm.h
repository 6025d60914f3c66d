#pragma once
// The main window of TELMORA: the MDI frame, its start sequence (folders,
// container, login, version and school-year checks, choice of the
// establishment), the working context every window reads, the menus and the
// toolbar, the rules of the child windows and every way out of the program,
// each of which closes the database and secures the container again.

#include "core/Secure.h"
#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "mainwin/StartSequence.h"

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
} // namespace tlm::core

namespace tlm::mainwin {

using core::TdmdMain;
using core::TLoginDialog;
using core::TSecure;
using frame::ChildFactory;
using frame::ChildKind;
using frame::ChildRequest;
using frame::TChildWindow;

class TfrmMain : public QMainWindow, public frame::TFrameHost, public frame::TFrameRegistry, private TStartScreen
{
    Q_OBJECT
public:
    explicit TfrmMain(TdmdMain *dmd, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Runs the start sequence. false: the program must end (the container
    // has been secured again and the keyboard repeat speed restored).
    bool start();

    // ---- working context
    frame::TWorkContext &context() override { return m_context; }
    TdmdMain &database() override { return *m_dmd; }
    QWidget *dialogParent() override { return this; }
    // UAAID of the current establishment.
    int tag() const { return m_context.CurrentEtabId(); }
    void setTag(int uaaid) { m_context.setCurrentEtabId(uaaid); }
    TdmdMain *dmd() const { return m_dmd; }
    TSecure &secure() { return m_secure; }
    QMdiArea *mdiArea() const { return m_mdi; }

    // ---- operations used by the other windows
    void SetToolbarState(int state) override;
    void SetCurrentEtab(const QString &uaarne) override;
    void setCurrentPerson(int id, QChar kind) override { m_context.setCurrentPerson(id, kind); }
    void OpenVisitWindow(QChar mode, int visitNumber) override;
    void OpenVisitHistory() override;
    void OpenPreviousYears() override;
    void OpenMedicalRecord(QChar page) override;
    TChildWindow *OpenHealthStaffList() override;
    void OpenPersonList(QChar kind) override;
    void RefreshListWindows() override;
    void LocatePerson(int id) override;
    void BuildEtabMenu() override;
    void BuildUserMenu() override;
    void ApplyUserRights(const QString &user);
    void CheckSchoolYear() override;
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
    void addFactory(ChildKind kind, ChildFactory factory) override;
    bool hasChildFactory(ChildKind kind) const { return m_factories.contains(kind); }
    QList<TChildWindow *> childWindows() const; // in creation order
    TChildWindow *activeChild() const override;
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
    // Gives a command its handler (an entry of the command table or a new
    // one); commands without one stay disabled.
    using frame::TFrameRegistry::addCommand;
    void addCommand(const frame::CommandSpec &spec, frame::CommandHandler handler) override;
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
    // empty (core::LastBackupDate).
    QString LastBackupDate();
    void CheckLastBackup();
    // "&Sauvegarde": the backup tool of RepSVG, not waited for.
    void startBackupTool();
    void updateBackupPanel();

    // Status bar panels 0..5 and the school-year warning.
    QLabel *panel(int index) const { return m_panels.value(index); }
    QLabel *lblAnneeWarning = nullptr;

    // Help topics.
    void showHelp(int topic) override;

    // Registry values of the application (HKLM "Software\ORVANDIE\TELMORA",
    // default "Default" written back when missing).
    static QString readSetting(const QString &name);
    static void writeSetting(const QString &name, const QString &value);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    QAction *makeAction(const frame::CommandSpec &spec);
    QMenu *menuNamed(const QString &objectName) const;
    frame::RefusalState refusalState() const;
    void runCommand(const QString &name);
    void setCommandEnabled(QAction *a, bool on);
    bool isImplemented(QAction *a) const;
    // The start sequence's questions and what it tells the window.
    bool askLogin(QString *user, QString *password) override;
    void loggedIn(const QString &user) override;
    void schoolYearKnown(int year, bool changeDue) override;
    bool chooseEtab() override;
    void ready() override;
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
    // The message shown when a window of that kind cannot be made.
    static QString openFailure(ChildKind kind, QChar mode);
    TChildWindow *findChildWindow(ChildKind kind, int tag, int personId = -1) const;
    void aboutBox();
    void rememberUserChecked();

    TdmdMain *m_dmd;
    frame::TWorkContext m_context;
    TSecure m_secure;
    TStartSequence m_start{*m_dmd, m_secure, m_context, *this};
    QMdiArea *m_mdi = nullptr;
    QList<QLabel *> m_panels;
    bool m_started = false;
    bool m_shutDown = false;
    bool m_closing = false;
    bool m_forceClose = false;
    bool m_adminRestricted = false; // the restrictions of "admin" are in force
    bool m_yearChangeDue = false;
    int m_keptRepeatSpeed = -1;
    QString m_previousUser;
    QHash<QString, QAction *> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    QHash<QString, frame::CommandSpec> m_specs;
    QHash<ChildKind, ChildFactory> m_factories;
    QHash<QAction *, ChildKind> m_activityActions;
    QMenu *mnuFichier = nullptr, *mnuEdition = nullptr, *mnuPassage = nullptr, *mnuMedical = nullptr,
          *mnuActivites = nullptr, *mnuEtats = nullptr, *mnuStats = nullptr, *mnuFenetre = nullptr, *mnuAide = nullptr,
          *mnuEtab = nullptr, *mnuUsers = nullptr;
    QActionGroup *m_etabGroup = nullptr, *m_userGroup = nullptr;
    QList<QAction *> m_toolbarEdit; // toolbar Ajouter, Modifier, Supprimer, Imprimer
    QAction *tbtEleves = nullptr, *tbtPersonnels = nullptr;
};

// Installs SIGTERM and SIGHUP handlers that close the program through
// TApplication::fatalExit (from the event loop, never inside the handler).
void installTerminationSignals();

} // namespace tlm::mainwin
