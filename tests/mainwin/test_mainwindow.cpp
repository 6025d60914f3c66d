// The main window as a person uses it: start, login, rights, child windows,
// establishments, closing, passwords. Each test runs on its own installation
// (registry, secured container, fresh database).

#include "core/ETelmora.h"
#include "core/MDP_dmd.h"
#include "core/Main_dmd.h"
#include "mainwin/Application.h"
#include "mainwin/ChoixEtab_frm.h"
#include "mainwin/Etablissement_frm.h"
#include "mainwin/Main_frm.h"
#include "core/NouvLogin_frm.h"
#include "core/PasswordCodec.h"
#include "platform/base/Clock.h"
#include "core/CoreFixture.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>

#include <sys/stat.h>

using namespace tlm;
using namespace tlm::core;
using namespace tlm::frame;
using namespace tlm::mainwin;
using tlm::coretest::Installation;
using tlm::coretest::ModalDriver;
using tlm::coretest::transcriptTexts;
using tlm::ui::MessageService;

namespace {

// A child window standing for the windows of later work.
class StubChild : public TChildWindow
{
public:
    // The tag ties the window to an establishment and the person id to a visit; the name defaults
    // to frmStub and doubles as the title.
    StubChild(ChildKind kind, int tag, int person = 0, bool update = false, const QString &name = QString())
        : TChildWindow(kind), m_update(update)
    {
        setTag(tag);
        setPersonId(person);
        setObjectName(name.isEmpty() ? QStringLiteral("frmStub") : name);
        setWidget(new QWidget);
        setWindowTitle(objectName());
        resize(300, 200);
    }
    // A window reporting update mode makes closing the main window ask the user first, as
    // childWindowRules checks.
    bool isUpdateMode() const override { return m_update; }
    bool m_update;
    // Set by the Visit factory in childWindowRules from the request.
    bool readOnly = false;
};

// A pupils list counting what the frame asks of it.
class CountingList : public StubChild
{
public:
    // Named frmEleve and of kind PupilList, it claims every edit command and counts each one that
    // reaches it, so a count of zero proves the frame routed none to it.
    CountingList(int tag) : StubChild(ChildKind::PupilList, tag, 0, false, QStringLiteral("frmEleve")) {}
    bool handles(EditCommand) const override { return true; }
    void Ajouter() override { ++asked; }
    void Modifier() override { ++asked; }
    void Supprimer() override { ++asked; }
    void Imprimer() override { ++asked; }
    void showAccidents() override { ++asked; }
    int rowCount() const override { return 1; }
    int asked = 0;
};

// An installation with an infirmary login "anne", sealed in its container.
struct Fixture
{
    Installation inst;
    int anneMif = 0;
    QStringList etabs; // UAARNE
    // The ids addEtab returned, in the same order as etabs; establishmentChoiceAndSwitch uses them
    // as window tags.
    QList<int> etabIds;

    // Without withEtabs the database has no establishment, which makes start skip the choice
    // dialog.
    explicit Fixture(bool withEtabs = false)
    {
        inst.writeFolders();
        anneMif = inst.tdb.addHealthStaff(QStringLiteral("DUPONT"), QStringLiteral("Anne"));
        inst.tdb.addLogin(QStringLiteral("anne"), QStringLiteral("Secret1"), anneMif);
        if (withEtabs) {
            etabIds << inst.tdb.addEtab(QStringLiteral("0690001A"), QStringLiteral("COLLEGE A"));
            etabIds << inst.tdb.addEtab(QStringLiteral("0690002B"), QStringLiteral("COLLEGE B"));
            etabs << QStringLiteral("0690001A") << QStringLiteral("0690002B");
        }
        inst.seal();
    }
};

// The program: data module and main window, its end recorded.
struct Program
{
    TdmdMain dmd;
    TfrmMain frm{&dmd};
    // -1 until the frame calls terminate; then the code it passed, 0 on a normal close and 1 after
    // a fatal error in these cases.
    int terminated = -1;
    Program()
    {
        frm.terminate = [this](int code) { terminated = code; };
    }
};

// Collects the object names of the menu's enabled actions, separators left out; an empty result
// means no command of that menu can be used.
QStringList disabledCommands(QMenu *menu)
{
    QStringList on;
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && a->isEnabled())
            on << a->objectName();
    return on;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ui::Clock::reset(); }

    // With an empty installation start fails because the database is missing, but first writes
    // "Default" for each of the five values below.
    void firstStartOnAnEmptyKeyWritesDefaults()
    {
        Installation inst; // nothing in the registry, no container
        Program p;
        ModalDriver drv;
        drv.login(QStringLiteral("admin"), QStringLiteral("telmora"));
        QVERIFY(!p.frm.start());
        QVERIFY(drv.done());
        for (const char *name : {"Imprimante", "RepAppli", "RepData", "RepTmp", "JourChangAnn"}) {
            bool exists = false;
            QCOMPARE(coretest::readValue(QLatin1String(name), &exists), QStringLiteral("Default"));
            QVERIFY2(exists, name);
        }
        // The stored "Default" for JourChangAnn is read as "01/09", while the printer name keeps
        // "Default" as it is.
        QCOMPARE(p.frm.context().YearChangeDay(), QStringLiteral("01/09"));
        QCOMPARE(p.frm.context().PrinterName(), QStringLiteral("Default"));
        QCOMPARE(transcriptTexts(), QStringList{QStringLiteral("La base TELMORA est introuvable")});
    }

    void loginIsExactAndResecuresAfterEachFailure()
    {
        Fixture fx;
        Program p;
        ModalDriver drv;
        bool securedBetween = false;
        // The password is compared with its case: "SECRET1" fails.
        drv.login(QStringLiteral("anne"), QStringLiteral("SECRET1"));
        // Trailing blanks on both fields are dropped, so this second try logs in as "anne"; the
        // callback records the state as the retry begins, after the first failure.
        drv.login(QStringLiteral("anne  "), QStringLiteral("Secret1   "),
                  [&] { securedBetween = fx.inst.secured() && !p.dmd.isConnected(); });
        QVERIFY(p.frm.start());
        QVERIFY(drv.mismatches.isEmpty());
        // Between the two tries the database was back in its container and disconnected.
        QVERIFY(securedBetween);
        QCOMPARE(transcriptTexts(), QStringList{QStringLiteral("Echec de la connexion")});
        QCOMPARE(p.frm.context().UserName(), QStringLiteral("anne"));
        QCOMPARE(p.frm.context().UserMifId(), fx.anneMif);
        QCOMPARE(p.frm.panel(1)->text(), QStringLiteral("anne"));
        // Bold may be set on the panel itself or on the whole status bar.
        QVERIFY(p.frm.panel(1)->font().bold() || p.frm.statusBar()->font().bold());
        // After a login the database file sits outside its container and no container file
        // remains.
        QVERIFY(fx.inst.dataFiles().contains(QStringLiteral("telmora.gdb")));
        QVERIFY(!fx.inst.dataFiles().contains(QStringLiteral("telmora.zip")));
        // Without establishments the choice is skipped.
        QCOMPARE(p.frm.windowTitle(), QStringLiteral("TELMORA"));
        QVERIFY(p.frm.close());
        // A normal close ends with code 0 and seals the database again.
        QCOMPARE(p.terminated, 0);
        QVERIFY(fx.inst.secured());
    }

    void databaseVersion_data()
    {
        QTest::addColumn<QString>("numvers");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("6.5") << QStringLiteral("6.5") << false;
        // Trailing blanks in NUMVERS are ignored, so "7.0  " matches the expected 7.0.
        QTest::newRow("7.0 with blanks") << QStringLiteral("7.0  ") << true;
    }
    void databaseVersion()
    {
        QFETCH(QString, numvers);
        QFETCH(bool, accepted);
        Installation inst;
        // The installation as the installer leaves it: Windows-form folders,
        // here in another case than on the disk.
        QVERIFY(inst.tdb.installMachine());
        // For the 7.0 row start succeeds, so the data folder is found despite the case.
        coretest::setValue(QStringLiteral("RepData"), QStringLiteral("C:\\TELMORA\\DATA"));
        // The version is passed as a bound parameter.
        inst.db().execute(QStringLiteral("update F_VERSION set NUMVERS=?"), {numvers});
        inst.tdb.commit();
        inst.seal();
        Program p;
        ModalDriver drv;
        drv.login(QStringLiteral("admin"), QStringLiteral("telmora"));
        QCOMPARE(p.frm.start(), accepted);
        if (accepted) {
            QVERIFY(transcriptTexts().isEmpty());
            p.frm.close();
        } else {
            // A mismatch shows two messages in this order and leaves the database disconnected;
            // both rows end with it sealed again.
            QCOMPARE(transcriptTexts(),
                     QStringList({QStringLiteral("La version de la base de données (V6.5) ne correspond pas à la "
                                                 "version attendue par l'applicatif (V7.0)"),
                                  QStringLiteral("Opération abandonnée")}));
            QVERIFY(!p.dmd.isConnected());
        }
        QVERIFY(inst.secured());
    }

    void schoolYearFromTheClock()
    {
        Installation inst; // the database stays out of the container here
        // With no stored year, CheckSchoolYear works it out from the clock and the year-change
        // day.
        inst.db().execute(QStringLiteral("update F_VERSION set ANNEE=null"));
        inst.tdb.commit();
        Program p;
        // The data module is pointed at the database file and connected directly, so no login
        // happens.
        p.dmd.setDatabaseName(inst.tdb.databasePath());
        p.dmd.Connect();
        p.frm.context().setYearChangeDay(QStringLiteral("01/09"));
        bool ran = false;
        // Registering a handler under the action's name wires mniChangAnnee to it; trigger below
        // proves the link.
        p.frm.addCommand(QStringLiteral("mniChangAnnee"), [&](const CommandRequest &) { ran = true; });
        QAction *year = p.frm.action(QStringLiteral("mniChangAnnee"));

        // 31/08/2025 falls before the 01/09 change day, so the school year that began in 2024 is
        // current: 2024, stored in F_VERSION, and the year change is not yet offered.
        ui::Clock::setFixed(QDateTime(QDate(2025, 8, 31), QTime(10, 0)));
        p.frm.CheckSchoolYear();
        QCOMPARE(p.frm.context().SchoolYear(), 2024);
        QCOMPARE(inst.db().selectValue(QStringLiteral("select ANNEE from F_VERSION")).toString(),
                 QStringLiteral("2024"));
        QVERIFY(!year->isEnabled());
        QVERIFY(p.frm.lblAnneeWarning->isHidden());
        QCOMPARE(p.frm.panel(2)->text(), QStringLiteral(" Année scolaire TELMORA en cours : 2024-2025"));

        ui::Clock::setFixed(QDateTime(QDate(2025, 9, 1), QTime(8, 0)));
        // From 01/09 the stored year stays 2024, but the change is offered: the command is enabled
        // and the warning shows.
        p.frm.CheckSchoolYear();
        QCOMPARE(p.frm.context().SchoolYear(), 2024);
        QVERIFY(year->isEnabled());
        QVERIFY(!p.frm.lblAnneeWarning->isHidden());
        year->trigger();
        QVERIFY(ran);

        // A year-change day that does not exist every year still gives a date.
        p.frm.context().setYearChangeDay(QStringLiteral("29/02"));
        // 2025 has no 29 February; the check still finds a change date and, with the clock on 1
        // September, offers the change.
        p.frm.CheckSchoolYear();
        QVERIFY(year->isEnabled());
    }

    void adminRightsAndUserChange()
    {
        Fixture fx;
        Program p;
        // mniVerlis and the pupils list are given handlers so that their actions can be seen
        // enabled once anne logs in; for admin they stay off even so.
        p.frm.addCommand(QStringLiteral("mniVerlis"), [](const CommandRequest &) {});
        p.frm.addFactory(ChildKind::PupilList,
                         [](const ChildRequest &r) { return new StubChild(ChildKind::PupilList, r.tag); });
        ModalDriver drv;
        drv.login(QStringLiteral("admin"), QStringLiteral("telmora"));
        QVERIFY(p.frm.start());
        // admin has no health staff member, hence id 0.
        QCOMPARE(p.frm.context().UserMifId(), 0);
        // Each of these menus has no enabled command under admin.
        for (const char *menu : {"mnuEdition", "mnuPassage", "mnuMedical", "mnuActivites", "mnuEtats", "mnuStats"})
            QCOMPARE(disabledCommands(p.frm.findChild<QMenu *>(QLatin1String(menu))), QStringList());
        for (const char *name : {"mniVerlis", "mniEleves", "mniImprimer", "mniChangAnnee"})
            QVERIFY2(!p.frm.action(QLatin1String(name))->isEnabled(), name);
        // What admin keeps: establishments, user change, password, quitting and closing all.
        for (const char *name : {"mniEtablissements", "mniUtilisateur", "mniMotDePasse", "mniQuitter", "mniToutFermer"})
            QVERIFY2(p.frm.action(QLatin1String(name))->isEnabled(), name);
        QVERIFY(!p.frm.findChild<QAction *>(QStringLiteral("tbtEleves"))->isEnabled());

        QString label;
        // The handler runs when the next dialog named LoginDialog opens, here the one
        // mniUtilisateur brings up.
        drv.then(QStringLiteral("LoginDialog"), [&](QWidget *w) {
            label = w->findChild<QLabel *>(QStringLiteral("lblDatabase"))->text();
            auto *pwd = w->findChild<QLineEdit *>(QStringLiteral("edtPassword"));
            auto *user = w->findChild<QLineEdit *>(QStringLiteral("edtUserName"));
            // Both fields in bold, as the user types them.
            QVERIFY(user->font().bold() && QFontInfo(user->font()).bold());
            QVERIFY(pwd->font().bold() && QFontInfo(pwd->font()).bold());
            QTest::keyClicks(user, QStringLiteral("anne"));
            QTest::keyClicks(pwd, QStringLiteral("Secret1"));
            ModalDriver::click(w, QStringLiteral("bbtOk"));
        });
        p.frm.action(QStringLiteral("mniUtilisateur"))->trigger();
        QCOMPARE(label, QStringLiteral("Changement d'utilisateur"));
        QCOMPARE(p.frm.context().UserName(), QStringLiteral("anne"));
        QCOMPARE(p.frm.context().UserMifId(), fx.anneMif);
        for (const char *name : {"mniVerlis", "mniEleves"})
            QVERIFY2(p.frm.action(QLatin1String(name))->isEnabled(), name);
        QVERIFY(p.frm.findChild<QAction *>(QStringLiteral("tbtEleves"))->isEnabled());
        QVERIFY(!p.frm.action(QStringLiteral("mniCahier1"))->isEnabled()); // not wired here

        // The user menu lists the logins, the logged one checked.
        QMenu *users = p.frm.findChild<QMenu *>(QStringLiteral("pmnUsers"));
        QStringList checked;
        for (QAction *a : users->actions())
            if (a->isChecked())
                checked << a->text();
        QCOMPARE(checked, QStringList{QStringLiteral("anne")});

        // Refusals while windows are open (no dialog is shown).
        MessageService::clearTranscript();
        auto *visit = new StubChild(ChildKind::Visit, 0);
        p.frm.addChild(visit);
        // An open Passage window blocks the change before any dialog; the window is deleted right
        // after so that each refusal has one cause.
        p.frm.changeUser();
        delete visit;
        auto *act = new StubChild(ChildKind::ActAE, 0);
        p.frm.addChild(act);
        p.frm.changeUser();
        delete act;
        p.frm.addChild(new StubChild(ChildKind::PupilList, 0));
        // An open pupils list does not block the dialog: the refusal comes after "admin" is
        // entered, and anne stays logged in.
        drv.login(QStringLiteral("admin"), QStringLiteral("telmora"));
        p.frm.changeUser();
        QCOMPARE(transcriptTexts(),
                 QStringList({QStringLiteral("Impossible de changer d'utilisateur : une fenêtre Passage est ouverte"),
                              QStringLiteral("Impossible de changer d'utilisateur : une fenêtre Activité est ouverte"),
                              QStringLiteral("Pour vous connecter en tant que 'admin', vous devez fermer toutes les "
                                             "fenêtres ouvertes, pour tous les établissements.")}));
        QCOMPARE(p.frm.context().UserName(), QStringLiteral("anne"));
        QVERIFY(drv.mismatches.isEmpty());
        QVERIFY(drv.done());
        p.frm.close();
    }

    void childWindowRules()
    {
        Fixture fx;
        Program p;
        QList<ChildRequest> requests;
        // The factory records each request and makes a visit window in update mode exactly when
        // the request is not read-only.
        p.frm.addFactory(ChildKind::Visit, [&](const ChildRequest &r) {
            requests << r;
            auto *w = new StubChild(ChildKind::Visit, r.tag, r.personId, !r.readOnly);
            w->readOnly = r.readOnly;
            return w;
        });
        ModalDriver drv;
        drv.login(QStringLiteral("anne"), QStringLiteral("Secret1"));
        QVERIFY(p.frm.start());
        auto count = [&] { return p.frm.childWindows().size(); };

        // One writable visit window per person.
        p.frm.context().setCurrentPersonId(7);
        // 'N' for person 7 opens a writable window; the same call again is refused, since that
        // person already has one in update mode.
        p.frm.OpenVisitWindow(QLatin1Char('N'), 0);
        QCOMPARE(count(), 1);
        QVERIFY(!requests.last().readOnly);
        p.frm.OpenVisitWindow(QLatin1Char('N'), 0);
        QCOMPARE(count(), 1);
        // 'C' opens read-only, next to the writable one, and passes on the visit number 12.
        p.frm.OpenVisitWindow(QLatin1Char('C'), 12);
        QCOMPARE(count(), 2);
        QVERIFY(requests.last().readOnly);
        QCOMPARE(requests.last().visitNumber, 12);
        // A user without health staff member creates no visit.
        p.frm.context().setUserMifId(0);
        p.frm.context().setCurrentPersonId(9);
        // Person 9 has no window yet, so only the user rule refuses this one.
        p.frm.OpenVisitWindow(QLatin1Char('N'), 0);
        QCOMPARE(count(), 2);
        p.frm.context().setUserMifId(fx.anneMif);

        // The ceiling: with 10 windows a visit opens, with 11 it is refused.
        while (count() < 10)
            p.frm.addChild(new StubChild(ChildKind::Other, 0));
        p.frm.context().setCurrentPersonId(8);
        p.frm.OpenVisitWindow(QLatin1Char('C'), 3);
        QCOMPARE(count(), 11);
        p.frm.OpenVisitWindow(QLatin1Char('C'), 4);
        QCOMPARE(count(), 11);
        QCOMPARE(transcriptTexts(),
                 QStringList({QStringLiteral("Fenêtre passage déjà ouverte en mise à jour pour cette personne"),
                              QStringLiteral("L'utilisateur \"admin\" ne peut pas créer de passage"),
                              QStringLiteral("Trop de fenêtres ouvertes")}));
        // The last refusal is shown as an information box.
        QCOMPARE(MessageService::transcript().last().type, ui::MsgType::Information);

        // Closing: an update-mode visit window asks; No keeps everything open.
        MessageService::clearTranscript();
        MessageService::pushAnswer(ui::mbNo);
        // Only person 7's window is in update mode, so there is one question; its default is No,
        // and No leaves all 11 windows open and the database unsealed.
        QVERIFY(!p.frm.close());
        QCOMPARE(count(), 11);
        QCOMPARE(p.terminated, -1);
        QVERIFY(!fx.inst.secured());
        QCOMPARE(MessageService::transcript().size(), 1);
        QCOMPARE(MessageService::transcript().first().defaultButton, ui::mbNo);
        MessageService::pushAnswer(ui::mbYes);
        // Yes closes every window, ends with code 0 and seals the database.
        QVERIFY(p.frm.close());
        QCOMPARE(count(), 0);
        QCOMPARE(p.terminated, 0);
        QVERIFY(fx.inst.secured());
    }

    void establishmentChoiceAndSwitch()
    {
        Fixture fx(true);
        Program p;
        ModalDriver drv;
        drv.login(QStringLiteral("anne"), QStringLiteral("Secret1"));
        // The choice dialog opens inside start because the database now has two establishments;
        // the row order is not fixed here, so the test reads which one became current.
        drv.then(QStringLiteral("frmChoixEtab"), [](QWidget *w) {
            auto *grid = w->findChild<QTableView *>(QStringLiteral("grdEtab"));
            grid->selectRow(0);
            ModalDriver::click(w, QStringLiteral("bbtOk"));
        });
        QVERIFY(p.frm.start());
        QVERIFY(drv.mismatches.isEmpty());
        // The current establishment's row in IBqryEtab, used later to click the other row.
        const int rowA = p.dmd.IBqryEtab.rowIndex();
        QCOMPARE(p.frm.context().CurrentEtab(), p.dmd.IBqryEtab.text(QStringLiteral("UAARNE")));
        const bool aFirst = p.frm.context().CurrentEtab() == fx.etabs[0];
        // tag() is the id of the current establishment, the value child windows carry; tagB is the
        // other id.
        const int tagA = p.frm.tag(), tagB = aFirst ? fx.etabIds[1] : fx.etabIds[0];
        // The title appends the current row's UAADNP value.
        QCOMPARE(p.frm.windowTitle(), QStringLiteral("TELMORA - ") + p.dmd.IBqryEtab.text(QStringLiteral("UAADNP")));
        QCOMPARE(p.frm.panel(0)->text(), p.frm.context().CurrentEtab());
        QCOMPARE(p.frm.findChild<QMenu *>(QStringLiteral("pmnEtab"))->actions().size(), 2);

        p.frm.show();
        auto *a1 = new StubChild(ChildKind::Other, tagA, 0, false, QStringLiteral("frmA1"));
        auto *a2 = new StubChild(ChildKind::Other, tagA, 0, false, QStringLiteral("frmA2"));
        auto *b1 = new StubChild(ChildKind::Other, tagB, 0, false, QStringLiteral("frmB1"));
        auto *kept = new StubChild(ChildKind::PersMed, tagB, 0, false, QStringLiteral("frmPersMed"));
        for (auto *w : {a1, a2, b1, kept}) {
            p.frm.addChild(w);
            w->show();
        }
        // Windows of another establishment are hidden by shrinking them to height 0, not by
        // closing them.
        p.frm.hideOtherEtabWindows();
        QCOMPARE(b1->height(), 0);

        // The establishments list: pick the other one.
        p.frm.action(QStringLiteral("mniEtablissements"))->trigger();
        auto *list = p.frm.findChild<TfrmEtablissement *>(QStringLiteral("frmEtablissement"));
        QVERIFY(list);
        auto *grid = list->grdEtab;
        const QModelIndex other = grid->model()->index(rowA == 0 ? 1 : 0, 0);
        // Clicks the centre of the other row's cell to select it before OK.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(other).center());
        QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("bbtOk")), Qt::LeftButton);
        // After the switch A's windows are collapsed and disabled, and B's window comes back at
        // the top left.
        QCOMPARE(p.frm.tag(), tagB);
        QCOMPARE(p.frm.context().CurrentEtab(), aFirst ? fx.etabs[1] : fx.etabs[0]);
        QVERIFY(p.frm.windowTitle().endsWith(aFirst ? QStringLiteral("COLLEGE B") : QStringLiteral("COLLEGE A")));
        for (auto *w : {a1, a2}) {
            QCOMPARE(w->height(), 0);
            QVERIFY(!w->isEnabled());
        }
        QCOMPARE(b1->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(b1->height(), 462);
        QVERIFY(b1->isEnabled());
        // The PersMed window, tagged B, stays enabled and visible.
        QVERIFY(kept->isEnabled());
        QVERIFY(kept->height() > 0);
        // The switch resets the toolbar state to 0.
        QCOMPARE(p.frm.context().ToolbarState(), 0);

        // "Tout fermer" closes the current establishment's windows only.
        p.frm.ToutFermer();
        // Only A's two windows remain, in the order they were added.
        QCOMPARE(p.frm.childWindows(), (QList<TChildWindow *>{a1, a2}));
        p.frm.close();
        QVERIFY(fx.inst.secured());
    }

    void exceptionHandler()
    {
        Fixture fx;
        Program p;
        ModalDriver drv;
        drv.login(QStringLiteral("anne"), QStringLiteral("Secret1"));
        QVERIFY(p.frm.start());
        // An open child lets the fatal branch below show that it closes child windows.
        p.frm.addChild(new StubChild(ChildKind::Other, 0));
        // ETelmora: shown, and work goes on.
        TApplication::handleException(std::make_exception_ptr(ETelmora(QStringLiteral("Problème de test"))));
        QCOMPARE(transcriptTexts(), QStringList{QStringLiteral("Problème de test")});
        QCOMPARE(p.terminated, -1);
        QVERIFY(p.dmd.isConnected());
        // Anything else: shown, then the database is closed, the container
        // secured again and the program ends.
        TApplication::handleException(std::make_exception_ptr(std::runtime_error("panne")));
        QCOMPARE(transcriptTexts().last(), QStringLiteral("panne"));
        // The end code is 1, unlike the 0 of a normal close.
        QCOMPARE(p.terminated, 1);
        QVERIFY(!p.dmd.isConnected());
        QVERIFY(fx.inst.secured());
        QVERIFY(p.frm.childWindows().isEmpty());
    }

    void hiddenWindowOfAnotherEtabIsNeverTargeted()
    {
        Fixture fx(true);
        Program p;
        // Every pupils list is a CountingList, so commands that reach it show in asked.
        p.frm.addFactory(ChildKind::PupilList, [](const ChildRequest &r) { return new CountingList(r.tag); });
        ModalDriver drv;
        drv.login(QStringLiteral("anne"), QStringLiteral("Secret1"));
        // OK without choosing takes whatever row the dialog selects first; the test then reads
        // which tag that was.
        drv.then(QStringLiteral("frmChoixEtab"), [](QWidget *w) { ModalDriver::click(w, QStringLiteral("bbtOk")); });
        QVERIFY(p.frm.start());
        p.frm.show();
        const int tagB = p.frm.tag();
        const int tagA = tagB == fx.etabIds[0] ? fx.etabIds[1] : fx.etabIds[0];
        // B's pupils list, active, then A becomes the current establishment.
        p.frm.openListWindow(ChildKind::PupilList);
        auto *listB = p.frm.findChild<CountingList *>();
        QVERIFY(listB);
        // Activation arrives through the event loop, so the check is retried until it holds.
        QTRY_COMPARE(p.frm.activeChild(), static_cast<TChildWindow *>(listB));
        p.frm.chooseEtab(tagA);
        QCOMPARE(p.frm.tag(), tagA);
        // After switching to A no child is active, since B's list is hidden.
        QVERIFY(!p.frm.activeChild());
        // Passage and Edition commands, even forced on, leave B's list alone.
        p.frm.SetToolbarState(7);
        for (const char *name : {"mniAccidents", "mniAjouter", "mniModifier", "mniSupprimer", "mniImprimer"}) {
            QAction *a = p.frm.action(QLatin1String(name));
            a->setEnabled(true);
            a->trigger();
        }
        QCOMPARE(listB->asked, 0);
        // Back on B, its list takes the commands again.
        p.frm.chooseEtab(tagB);
        QTRY_COMPARE(p.frm.activeChild(), static_cast<TChildWindow *>(listB));
        p.frm.action(QStringLiteral("mniAccidents"))->setEnabled(true);
        p.frm.action(QStringLiteral("mniAccidents"))->trigger();
        // Back on B the list is active again and the one command reaches it.
        QCOMPARE(listB->asked, 1);
        p.frm.shutdown();
    }

    void factoryMakingNothingShowsTheWindowsFailure()
    {
        Installation inst;
        Program p;
        p.frm.addFactory(ChildKind::PupilList, [](const ChildRequest &) -> TChildWindow * { return nullptr; });
        p.frm.addFactory(ChildKind::Visit, [](const ChildRequest &) -> TChildWindow * { return nullptr; });
        // The context is set by hand: an establishment for the list and a non-zero health staff
        // id, so the visit request is not refused for the user, as id 0 is, and reaches the
        // factory.
        p.frm.context().setCurrentEtab(QStringLiteral("0690001A"), 1);
        p.frm.context().setUserMifId(3);
        const struct
        {
            std::function<void()> open;
            const char *text;
        } cases[] = {{[&] { p.frm.openListWindow(ChildKind::PupilList); }, "Impossible d'ouvrir la liste des élèves"},
                     {[&] { p.frm.OpenVisitWindow(QLatin1Char('N'), 0); }, "Impossible d'ouvrir un nouveau passage"}};
        for (const auto &c : cases) {
            try {
                // Each opener must throw ETelmora with its message; QFAIL runs only if it returns
                // normally.
                c.open();
                QFAIL("no failure");
            } catch (const ETelmora &e) {
                QCOMPARE(e.message(), QString::fromUtf8(c.text));
            }
        }
        // A failed open leaves no window registered.
        QVERIFY(p.frm.childWindows().isEmpty());
    }

    // Health data stay private: folders 0700 and files 0600 after a login and
    // after quitting; a securing killed half-way leaves nothing behind.
    void privateFilesAndStaleTemporaries()
    {
        Fixture fx;
        const QDir data(fx.inst.dataDir());
        // The folder's permissions are set by hand first, so the 0700 result comes from the
        // program rather than from how the fixture made the folder.
        QFile::setPermissions(data.path(), QFileDevice::Permissions(0x7755));
        // A hidden leftover next to the container, named after it with an extra suffix, which the
        // login must remove.
        QFile stale(data.filePath(QStringLiteral(".telmora.zip.k3x9")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        const auto mode = [](const QString &path) {
            struct stat st
            {};
            // Permission bits of the path, or -1 when stat fails.
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        Program p;
        ModalDriver drv;
        drv.login(QStringLiteral("anne"), QStringLiteral("Secret1"));
        QVERIFY(p.frm.start());
        // After login the folder is 0700 and the database file 0600.
        QCOMPARE(mode(data.path()), 0700);
        QCOMPARE(mode(data.filePath(QStringLiteral("telmora.gdb"))), 0600);
        QVERIFY(!QFileInfo::exists(stale.fileName()));
        p.frm.close();
        QVERIFY(fx.inst.secured());
        QCOMPARE(mode(data.filePath(QStringLiteral("telmora.zip"))), 0600);
        // After quitting no file, hidden ones included, keeps a group or other bit.
        for (const QString &name : data.entryList(QDir::Files | QDir::Hidden))
            QCOMPARE(mode(data.filePath(name)) & 077, 0);
    }

    void toolbarStates()
    {
        Installation inst;
        Program p;
        const QStringList names = {QStringLiteral("mniAjouter"), QStringLiteral("mniModifier"),
                                   QStringLiteral("mniSupprimer"), QStringLiteral("mniImprimer")};
        const char *expected[] = {"----", "A---", "--S-", "---I", "-MS-", "-M-I", "--SI", "-MSI", "AMS-"};
        for (int state = 0; state <= 8; ++state) {
            p.frm.SetToolbarState(state);
            QString got;
            for (int i = 0; i < 4; ++i)
                got += p.frm.action(names[i])->isEnabled() ? QStringLiteral("AMSI").at(i) : QLatin1Char('-');
            QCOMPARE(got, QLatin1String(expected[state]));
        }
        // 12 is beyond the nine states above: it is stored, but the actions stay as state 8 left
        // them, with Ajouter on.
        p.frm.SetToolbarState(12); // recorded, changes nothing
        QCOMPARE(p.frm.context().ToolbarState(), 12);
        QVERIFY(p.frm.action(QStringLiteral("mniAjouter"))->isEnabled());
    }

    void passwordChangeAndNewLogin()
    {
        Fixture fx;
        Program p;
        ModalDriver drv;
        drv.login(QStringLiteral("anne"), QStringLiteral("Secret1"));
        QVERIFY(p.frm.start());
        auto typeAll = [](QWidget *w, const QString &actuel, const QString &nouveau, const QString &confirmation) {
            // Each field is cleared first so the typed keys replace what it holds.
            for (auto [name, text] : {std::pair{"edtActuel", actuel}, std::pair{"edtNouveau", nouveau},
                                      std::pair{"edtConfirmation", confirmation}}) {
                auto *e = w->findChild<QLineEdit *>(QLatin1String(name));
                e->clear();
                QTest::keyClicks(e, text);
            }
            ModalDriver::click(w, QStringLiteral("bbtOk"));
        };
        QString caption;
        drv.then(QStringLiteral("frmMDP"), [&](QWidget *w) {
            caption = w->windowTitle();
            // "secret1" differs in case from the real password and is refused, the first message.
            typeAll(w, QStringLiteral("secret1"), QStringLiteral("Neuf"), QStringLiteral("Neuf"));
        });
        drv.then(QStringLiteral("frmMDP"), [&](QWidget *w) {
            // A new password of blanks counts as none: the second message.
            typeAll(w, QStringLiteral("Secret1"), QStringLiteral("   "), QStringLiteral("   "));
        });
        drv.then(QStringLiteral("frmMDP"), [&](QWidget *w) {
            typeAll(w, QStringLiteral("Secret1"), QStringLiteral("Neuf"), QStringLiteral("Neuf"));
        });
        // All three rounds are answered during this one trigger.
        p.frm.action(QStringLiteral("mniMotDePasse"))->trigger();
        QVERIFY(drv.done());
        QCOMPARE(caption, QStringLiteral("Changement du mot de passe pour 'anne'"));
        QCOMPARE(transcriptTexts(), QStringList({QStringLiteral("Mot de passe actuel incorrect"),
                                                 QStringLiteral("Vous devez entrer un nouveau mot de passe")}));
        // The new password now logs anne in.
        QCOMPARE(p.dmd.checkLogin(QStringLiteral("anne"), QStringLiteral("Neuf")).value_or(-1), fx.anneMif);

        // A new login differing from "admin" by case only is new; the logged
        // user confirms (a wrong password first), nothing reaches F_INFIRM.
        MessageService::clearTranscript();
        // The dialog gets the current user and the new person's name.
        TfrmNouvLogin dlg(&p.dmd, p.frm.context().UserName(), QStringLiteral("MARTIN"), QStringLiteral("Zoé"));
        drv.then(QStringLiteral("frmNouvLogin"), [](QWidget *w) {
            // "ADMIN" differs from "admin" by case only and is still accepted as a new login.
            QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("edtLogin")), QStringLiteral("ADMIN"));
            QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("edtMotDePasse")), QStringLiteral("x1y2z3"));
            QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("edtConfirmation")), QStringLiteral("x1y2z3"));
            ModalDriver::click(w, QStringLiteral("bbtOk"));
        });
        QString prefilled;
        drv.then(QStringLiteral("LoginDialog"), [&](QWidget *w) {
            // The confirmation login opens with the current user filled in.
            prefilled = w->findChild<QLineEdit *>(QStringLiteral("edtUserName"))->text();
            // Secret1 is no longer anne's password after the change above, so this first
            // confirmation fails with one message.
            QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("edtPassword")), QStringLiteral("Secret1"));
            ModalDriver::click(w, QStringLiteral("bbtOk"));
        });
        drv.then(QStringLiteral("LoginDialog"), [&](QWidget *w) {
            QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("edtPassword")), QStringLiteral("Neuf"));
            ModalDriver::click(w, QStringLiteral("bbtOk"));
        });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QVERIFY2(drv.mismatches.isEmpty(), qPrintable(drv.mismatches.join(QStringLiteral("; "))));
        QCOMPARE(prefilled, QStringLiteral("anne"));
        QCOMPARE(transcriptTexts(), QStringList{QStringLiteral("Echec de la connexion")});
        // The login comes back as typed, upper case kept, and the password as a hash PasswordCodec
        // accepts.
        QCOMPARE(dlg.login(), QStringLiteral("ADMIN"));
        QVERIFY(PasswordCodec::verify(QStringLiteral("x1y2z3"), dlg.passwordHash()));
        TdmdMDP mdp(&p.dmd);
        QVERIFY(!mdp.loginExists(QStringLiteral("ADMIN")));
        p.frm.close();
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
