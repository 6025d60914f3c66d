// ORV_Unst's windows as a user meets them: the access window, the kinds and
// the list of one kind.
#include "tools/uninstaller/FAcces.h"
#include "tools/uninstaller/FMain.h"
#include "tools/uninstaller/UUnInstalleur.h"

#include "UninstallFixture.h"
#include "maintlib/UAccesExpert.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

using namespace maint;
using namespace uninst;
using tlm::ui::MessageService;
using uninst_test::Entries;
using uninst_test::UninstallFixture;

// Drives the uninstaller's windows through simulated clicks and keystrokes; each test gets a fresh
// machine through init and cleanup.
class TestFenetres : public QObject
{
    Q_OBJECT
    UninstallFixture f;

    void localPackage(const QString &code)
    {
        Entries e;
        // SupprLibre set to true plus a ModeLocal entry make the package local, so a form without
        // full access still lists it.
        e[code + ".inf"] = UninstallFixture::inf(code, "Application " + code, {}, true);
        e["ModeLocal"] = "";
        e[code + "/lisezmoi.txt"] = "x";
        f.package(code + ".zip", e);
    }
    static void grab(QWidget *w, const QString &name)
    {
        // Saves a screenshot to the binary folder for visual inspection; nothing is asserted on
        // it.
        w->grab().save(qEnvironmentVariable("TELMORA_BINARY_DIR") + "/" + name + ".png");
    }

private slots:
    void init() { f.setUp(); }
    void cleanup()
    {
        // The hook is cleared before tearDown so that a lambda capturing a finished test's locals
        // is never called by a later Ask().
        TFormAcces::ShownHook() = nullptr;
        f.tearDown();
    }

    // Ask() shows the access form and calls ShownHook once it is visible; the hook then plays the
    // user and decides what Ask() returns.
    void accessWindow()
    {
        int shown = 0;
        bool granted = false;
        // shown and granted are captured by reference, so the hook's effects can be checked after
        // Ask() returns.
        TFormAcces::ShownHook() = [&](TFormAcces *form) {
            ++shown;
            QCOMPARE(form->lblCode->text(), form->Challenge());
            QCOMPARE(form->Challenge().size(), 8);
            QCOMPARE(form->lblContact->text(), QString("Pour accèder au module complet, veuillez contacter un "
                                                       "technicien du NUVRA en lui indiquant le code suivant :"));
            QCOMPARE(form->bbtLocal->text(), QString("Désinstallation des applications locales"));
            grab(form, "uninstaller_acces");
            QTest::keyClicks(form->edtMdp, "faux");
            // The password field upper-cases typed text, so "faux" reads back as "FAUX".
            QCOMPARE(form->edtMdp->text(), QString("FAUX"));
            QTest::mouseClick(form->bbtOk, Qt::LeftButton);
            QCOMPARE(f.messages(), QStringList{"Mot de passe incorrect"});
            // A wrong password only shows a message; the form stays open for another try.
            QVERIFY(form->isVisible());
            form->edtMdp->clear();
            // The expert password is typed in lower case and still accepted, because the field
            // upper-cases it as it is typed.
            QTest::keyClicks(form->edtMdp, ExpertPassword(form->Challenge()).toLower());
            QTest::mouseClick(form->bbtOk, Qt::LeftButton);
        };
        granted = TFormAcces::Ask();
        QCOMPARE(shown, 1);
        QVERIFY(granted);

        // Choosing the local uninstall closes the form without access, so Ask() returns false.
        TFormAcces::ShownHook() = [](TFormAcces *form) { QTest::mouseClick(form->bbtLocal, Qt::LeftButton); };
        QVERIFY(!TFormAcces::Ask());
    }

    void expertModeShowsInRed()
    {
        UninstallFixture::setKindValue("Serveur", "O");
        TFormMain expert(true, "7.0.0");
        expert.show();
        QCOMPARE(expert.windowTitle(), QString("Désinstallation des applications du Ministère de l'Orvandie - v7.0.0"));
        QVERIFY(expert.lblModeExpert->isVisible());
        const QImage image = expert.lblModeExpert->grab().toImage();
        bool red = false;
        // Scans for any strongly red pixel, i.e. red above 200 with green and blue below 60.
        // (255,0,0) passes; (200,0,0) does not, because the test is strict.
        for (int y = 0; y < image.height() && !red; ++y)
            for (int x = 0; x < image.width() && !red; ++x) {
                const QColor c = image.pixelColor(x, y);
                red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        QVERIFY(red);
        // Serveur is set here and Monoposte in setUp, so only those two kind buttons are enabled
        // and Client stays disabled.
        expert.Start();
        QVERIFY(expert.btnKinds[ikServeur]->isEnabled());
        QVERIFY(expert.btnKinds[ikMonoposte]->isEnabled());
        QVERIFY(!expert.btnKinds[ikClient]->isEnabled());
        // Both outcomes are accepted: a visible return button, or a form still on the kinds page.
        QVERIFY(expert.bbtRetour->isVisible() || expert.pages->currentWidget() == expert.pnlTypes);
        grab(&expert, "uninstaller_main_expert");

        TFormMain limited(false, "7.0.0");
        limited.show();
        // Without full access the expert label stays hidden.
        QVERIFY(!limited.lblModeExpert->isVisible());
    }

    void singleKindOpensAtOnceAndLosesItsLastPackage()
    {
        UninstallFixture::setKindValue("Serveur", "O"); // not offered without full access
        localPackage("APPLI");
        TFormMain form(false, "7.0.0");
        form.show();
        form.Start();
        // Without full access the Serveur button stays disabled even though its value is "O".
        // Monoposte is then the only kind offered, so its list opens at once with no return
        // button.
        QVERIFY(!form.btnKinds[ikServeur]->isEnabled());
        QCOMPARE(form.pages->currentWidget(), form.pnlListe);
        QVERIFY(!form.bbtRetour->isVisible());
        QCOMPARE(form.lblTitreListe->text(), QString("Poste client autonome"));
        QCOMPARE(form.lblConsigne->text(), QString("Pour supprimer une application installée sur ce poste autonome, "
                                                   "sélectionnez-la dans la liste et appuyez sur Supprimer :"));
        QCOMPARE(form.lstApplis->count(), 1);
        QCOMPARE(form.lstApplis->item(0)->text(), QString("Application APPLI"));
        grab(&form, "uninstaller_liste");

        // Queues Yes for the confirmation that the Supprimer click raises.
        MessageService::pushAnswer(tlm::ui::mbYes);
        QTest::mouseClick(form.bbtSupprimer, Qt::LeftButton);
        QCOMPARE(f.messages(), QStringList{"Souhaitez-vous réellement supprimer l'application \"Application APPLI\" "
                                           "de votre ordinateur ?"});
        // Removing the last package empties the list, disables Supprimer and the Monoposte button,
        // and deletes Monoposte's value while leaving Serveur's in place.
        QCOMPARE(form.lstApplis->count(), 0);
        QVERIFY(!form.bbtSupprimer->isEnabled());
        QVERIFY(!form.btnKinds[ikMonoposte]->isEnabled());
        QVERIFY(!UninstallFixture::kindValueExists("Monoposte"));
        QVERIFY(UninstallFixture::kindValueExists("Serveur"));
    }

    void nothingInstalled()
    {
        // "N" does not count as installed. Admin is "O" but has no package on this machine, so its
        // button stays disabled.
        UninstallFixture::setKindValue("Monoposte", "N");
        UninstallFixture::setKindValue("Admin", "O");
        TFormMain form(true, "7.0.0");
        form.show();
        form.Start();
        QCOMPARE(form.pages->currentWidget(), form.pnlTypes);
        QVERIFY(!form.btnKinds[ikAdmin]->isEnabled());
        QVERIFY(form.bbtRetour->isHidden());
        // With nothing to remove, the form stays on the kinds page and says so in an Information
        // message.
        QCOMPARE(f.messages().last(), QString("Aucune application du Ministère n'a été installée sur ce poste"));
        QCOMPARE(MessageService::transcript().last().type, tlm::ui::MsgType::Information);
    }

    void returnButtonWithSeveralKinds()
    {
        // Admin plus Monoposte give two kinds, so the form opens on the kinds page rather than
        // going straight to a list.
        UninstallFixture::setKindValue("Admin", "O");
        localPackage("APPLI");
        TFormMain form(true, "7.0.0");
        form.show();
        form.Start();
        QCOMPARE(form.pages->currentWidget(), form.pnlTypes);
        QTest::mouseClick(form.btnKinds[ikMonoposte], Qt::LeftButton);
        QCOMPARE(form.pages->currentWidget(), form.pnlListe);
        // Because the list was reached from the kinds page, the return button shows and leads back
        // there.
        QVERIFY(form.bbtRetour->isVisible());
        QCOMPARE(form.bbtRetour->toolTip(), QString("Retour aux différents types de poste"));
        QTest::mouseClick(form.bbtRetour, Qt::LeftButton);
        QCOMPARE(form.pages->currentWidget(), form.pnlTypes);
    }
};

QTEST_MAIN(TestFenetres)
#include "test_fenetres.moc"
