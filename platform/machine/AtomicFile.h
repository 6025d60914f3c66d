#pragma once
// Small files shared between processes: replaced atomically (write a temporary
// file, then rename it over the old one) under an exclusive lock, re-read under
// the lock before each change so that concurrent writers lose nothing.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tlm::machine::detail {

// Reads the whole file; a missing file reads as empty with ok = true.
QByteArray readSharedFile(const QString &path, bool *ok = nullptr, QString *error = nullptr);

// Locks "<path>.lock", reads the current content, passes it to update and, when
// update returns new content, replaces the file with it. Returns false (with the
// reason in error) when the lock, the read or the write fails or update returns
// an error (update sets *error and returns std::nullopt with failed = true).
struct UpdateResult
{
    std::optional<QByteArray> content; // new content; nullopt: leave the file as it is
    bool failed = false;
    QString error;
};
bool updateSharedFile(const QString &path, const std::function<UpdateResult(const QByteArray &current)> &update,
                      QString *error = nullptr);

} // namespace tlm::machine::detail
