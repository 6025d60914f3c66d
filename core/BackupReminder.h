// The main program's side of the backups: the date of the last backup,
// read from the maintenance programs' catalogue, and the start of the
// backup tool.
#pragma once

#include <QString>

namespace tlm::core {

// The date ("dd/mm/yyyy") of the most recent backup of TELMORA, found
// through the installation's uninstall package ("ORV_SVG.ZIP" and its
// "Param.txt"), its parameter file and the backup catalogue; empty when any
// of them is missing or fails. Never raises, never shows anything.
QString LastBackupDate();

// Starts "<repSvg>\ORV_Svg.exe" by that absolute path (never searched
// elsewhere) with "Mode=", "local", "Appli=telmora", "Tache=svg", in the
// folder repSvg, without waiting. False with the user's message in error
// when it cannot be started.
bool StartBackupTool(const QString &repSvg, QString *error = nullptr);

} // namespace tlm::core
