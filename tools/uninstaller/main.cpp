// ORV_Unst: removes the maker's applications installed on this machine.
#include "maintlib/UTools.h"
#include "platform/ui/French.h"
#include "tools/uninstaller/FAcces.h"
#include "tools/uninstaller/FMain.h"

#include <QApplication>
#include <QTimer>

// The access question is answered before the main window is built, so the window starts with the
// access level already known.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tlm::ui::installFrench(&app);
    const bool fullAccess = uninst::TFormAcces::Ask();
    uninst::TFormMain form(fullAccess, maint::FileVersionText({}, false));
    form.show();
    // The zero-delay timer calls Start only once the event loop runs, after the window is shown.
    QTimer::singleShot(0, &form, &uninst::TFormMain::Start);
    return app.exec();
}
