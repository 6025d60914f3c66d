#pragma once
// Zip archives spanning several removable disks, in the PKWARE split format
// (the split signature first, each header whole on one volume, offsets of the
// central directory relative to the volume holding what they point at). libzip
// reads and writes single files only: an image is built as one ordinary zip,
// cut into volumes here, and the volumes are joined back into one ordinary
// zip before it is read.

#include <QList>
#include <QString>

#include <functional>

namespace tlm::zip {

// Where volume n (1-based) goes and how many bytes it may hold; false
// cancels the writing.
using VolumeTarget = std::function<bool(int volume, QString *nativePath, qint64 *capacity)>;

// Cuts the ordinary zip sourcePath into volumes given by target. Headers are
// never cut; file data may be. *volumes receives the number written.
// On failure (or cancel) false with *error (empty when cancelled).
bool writeSpanned(const QString &sourcePath, const VolumeTarget &target, int *volumes, QString *error);

// Number of volumes of the archive whose last volume is that file: the
// number of its disk + 1 (1 for an ordinary zip); 0 when the file does not
// end with a zip end record.
int spannedVolumeCount(const QString &lastVolumePath);

// Joins local copies of every volume (first to last) into one ordinary zip
// at outPath. false with *error on a malformed set.
bool joinSpanned(const QStringList &volumePaths, const QString &outPath, QString *error);

} // namespace tlm::zip
