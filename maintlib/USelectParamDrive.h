// Choice of the drive that holds the installation parameter file.
#pragma once

#include <QString>

class QWidget;

namespace maint {

// unitKind 4 (network, the installer and the uninstaller) or 3 (local).
// Returns the chosen drive "X:", or empty when none was chosen (the
// network messages are shown here). The local failures raise EOrvand.
QString SelectParamDrive(int unitKind, QWidget *parent = nullptr);

// The running program's file name (tests may set another); the server
// add step is offered only in the installer ("ORV_INST.EXE").
QString ProgramFileName();
void SetProgramFileName(const QString &name);

} // namespace maint
