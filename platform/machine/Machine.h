#pragma once
// The emulated Windows machine: every registry hive, drive, share and system
// folder of the suite lives below one root folder (ORV_ROOT).

#include <QString>

namespace tlm::machine {

class Machine
{
public:
    // The machine's root folder: ORV_ROOT when set, else a per-user folder
    // under the XDG data folder. Always absolute, without trailing slash.
    static QString root();
    // Overrides the root for this process (tests); an empty path restores the default.
    static void setRoot(const QString &path);

    // Files of the machine below the root.
    static QString registryFolder(); // root/registry
    static QString drivesFile();     // root/drives.json

    // The computer's name (upper-cased, at most 15 characters, like a NetBIOS name)
    // and the logged user's name (empty when unknown).
    static QString computerName();
    static QString userName();
};

} // namespace tlm::machine
