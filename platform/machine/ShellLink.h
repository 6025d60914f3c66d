#pragma once
// Shell links ("shortcuts") written as freedesktop .desktop entries under the
// name the caller gives (a "...\Telmora.lnk" stays "Telmora.lnk", so that the
// programs that later look for it or delete it find it). The Windows-form
// fields are kept verbatim in X-Telmora-* keys; Exec, Path and Icon carry the
// native translation for the desktop.

#include <QString>

#include <optional>

namespace tlm::machine {

enum class LinkShowState {
    Normal,
    Maximized,
    MinimizedNoActivate
};

struct ShellLink
{
    QString description;
    QString target;    // Windows form or native
    QString arguments; // a Windows command-line tail
    QString workingFolder;
    QString iconFile;
    int iconIndex = 0;
    LinkShowState showState = LinkShowState::Normal;
    quint16 hotKey = 0; // the shell's hot-key word, 0 for none

    // Writes the link file (a Windows-form or native path); its folder must exist.
    bool save(const QString &linkPath, QString *error = nullptr) const;
    // Reads a link written by save; nullopt when missing or not a link.
    static std::optional<ShellLink> load(const QString &linkPath);
};

} // namespace tlm::machine
