// The lines of a run's trace, kept compressed in a temporary file until the
// run ends: a script looping for hours runs in flat memory and takes little
// disk (the lines of a loop repeat and compress well).
#pragma once

#include <QByteArray>

#include <memory>

class QIODevice;
class QTemporaryFile;

namespace tlm::launcher {

class TTraceSpool
{
public:
    TTraceSpool();
    ~TTraceSpool(); // removes the temporary file
    TTraceSpool(const TTraceSpool &) = delete;
    TTraceSpool &operator=(const TTraceSpool &) = delete;

    // Adds bytes; false once anything could not be written (the spool then
    // drops what follows and stays failed).
    bool Append(const QByteArray &bytes);
    bool Failed() const { return m_failed; }
    // Writes everything appended so far, as it was given, to out.
    bool CopyTo(QIODevice &out);

private:
    struct Stream;
    bool Open();
    bool Deflate(const char *data, qsizetype size, int flush);
    std::unique_ptr<QTemporaryFile> m_file;
    std::unique_ptr<Stream> m_stream;
    bool m_failed = false;
};

} // namespace tlm::launcher
