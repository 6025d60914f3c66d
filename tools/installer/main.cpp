// ORV_Inst: the installation wizard of the Ministère de l'Orvandie's applications.
#include "maintlib/USelectParamDrive.h"
#include "tools/installer/FMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("ORV_Inst");
    maint::SetProgramFileName("ORV_Inst.exe");
    installer::TFormMain form;
    form.show();
    return app.exec();
}
