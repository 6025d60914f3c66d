#pragma once
// Translation between the Windows-form paths the programs speak ("C:\X\y.txt",
// "\\SERVER\share\a", "\rooted", "relative\path") and native paths, done at I/O.
//
// toNative: the drive or share gives the native folder; each existing component
// is looked up case-insensitively; "\\" inside a path and "." collapse, ".."
// climbs but never above the drive's root; a last component "X.exe" that does
// not exist is found as "X" when only "X" exists; "/" counts as a separator; a
// native absolute path ("/...") passes through unchanged. The result is empty
// when the drive or share is unknown or not ready: callers must treat an empty
// result as "no such file" (never as the current folder).

#include <QString>

namespace tlm::machine::Paths {

// Native absolute path of a Windows-form path; empty when it cannot be reached.
QString toNative(const QString &path);

// Windows form of a native path under a drive ("C:\X\y.txt") or a share
// ("\\SERVER\share\a"); any other path is returned unchanged. An absolute
// native path to a drive's root gives "X:\".
QString toWindows(const QString &nativePath);

// True for "/..." paths, which toNative leaves untouched.
bool isNative(const QString &path);

// A Windows-form relative path resolved below a native folder with the same
// lookup rules as toNative (case, "\\", ".exe").
QString resolveIn(const QString &nativeFolder, const QString &relativePath);

// The current folder in Windows form ("C:\..." when under a drive, else native).
QString currentFolder();

} // namespace tlm::machine::Paths
