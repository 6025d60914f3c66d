// ORV_Svg: backs up, restores and optimises the databases of the maker's
// applications, interactively or as the one task its command line asks for.

#include "maintlib/UDMSvg.h"
#include "platform/machine/TerminationSignals.h"
#include "platform/ui/French.h"
#include "tools/backup/FMain.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tlm::ui::installFrench(&app);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Sauvegarde et restauration"));

    // A technician's kill, or the session ending, closes the windows as the
    // user would (a backup under way ends first) and exits normally. Taken
    // before any database is opened (the engine's threads must not take it);
    // one that comes while the main window is being made ends the program
    // before it shows (nothing has begun then).
    svg::TFormMain *mainForm = nullptr;
    bool closeAtOnce = false;
    tlm::machine::onTerminationSignal([&] {
        if (mainForm)
            mainForm->RequestClose();
        else
            closeAtOnce = true;
    });
    maint::TDMSvg svg; // made before the main window, lives until the end
    const svg::TSvgCommande commande = svg::ParseCommande(app.arguments().mid(1));
    svg::TFormMain form(svg, commande);
    mainForm = &form;
    if (closeAtOnce)
        return form.ExitCode();
    form.show();
    app.exec();
    return form.ExitCode();
}
