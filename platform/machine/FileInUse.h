#pragma once
// Whether a database file is in use by a program: an embedded Firebird
// attachment (SuperClassic) holds a shared lock on its file for as long as it
// is attached, so an exclusive, non-blocking lock attempt fails while any
// process, this one included, has the file open.

#include <QString>

namespace tlm::machine {

enum class FileUse {
    Free,    // nobody holds it (or the file does not exist)
    InUse,   // another open file holds a lock on it
    Unknown, // the file could not be opened to find out
};

// Probes a Windows-form or native path. The probe lock is released at once.
FileUse fileUse(const QString &path);

// True unless the file is known to be free: what callers use before they
// move or delete a database.
inline bool isFileInUse(const QString &path)
{
    return fileUse(path) != FileUse::Free;
}

} // namespace tlm::machine
