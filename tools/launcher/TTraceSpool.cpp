/*
 * Keeps appended bytes deflate-compressed in a temporary file and gives them back uncompressed.
 * The file and the deflate stream are created on the first Append. Append compresses without
 * flushing. CopyTo first sync-flushes so the file holds everything given so far, inflates the file
 * from its start into the device and seeks back to its end, which leaves the same deflate stream
 * open for further appends.
 */
#include "tools/launcher/TTraceSpool.h"

#include <QDir>
#include <QTemporaryFile>

#include <zlib.h>

namespace tlm::launcher {

namespace {
constexpr int kChunk = 64 * 1024;
}

// Owns the deflate state; open is set only once deflateInit has succeeded, so the destructor ends
// only an initialised stream.
struct TTraceSpool::Stream
{
    z_stream z{};
    bool open = false;
    ~Stream()
    {
        if (open)
            deflateEnd(&z);
    }
};

TTraceSpool::TTraceSpool() = default;
TTraceSpool::~TTraceSpool() = default;

bool TTraceSpool::Open()
{
    // Outside the machine's folders: a script clearing its TEMP never reaches it.
    m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/ZVLaunch-XXXXXX.log.z"));
    m_stream = std::make_unique<Stream>();
    // The fastest level: the trace's lines repeat, even it packs them tightly.
    if (!m_file->open() || deflateInit(&m_stream->z, Z_BEST_SPEED) != Z_OK) {
        // Both are dropped on failure, and Append then marks the spool failed, so opening is never
        // retried.
        m_file.reset();
        m_stream.reset();
        return false;
    }
    m_stream->open = true;
    return true;
}

bool TTraceSpool::Deflate(const char *data, qsizetype size, int flush)
{
    z_stream &z = m_stream->z;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = uInt(size);
    char out[kChunk];
    // Repeats while deflate filled the whole chunk (more output may be pending) or input is left;
    // a sync flush with no input therefore loops until all the flushed bytes are written.
    do {
        z.next_out = reinterpret_cast<Bytef *>(out);
        z.avail_out = kChunk;
        if (deflate(&z, flush) == Z_STREAM_ERROR)
            return false;
        const qint64 produced = kChunk - z.avail_out;
        if (produced > 0 && m_file->write(out, produced) != produced)
            return false;
    } while (z.avail_out == 0 || z.avail_in > 0);
    return true;
}

bool TTraceSpool::Append(const QByteArray &bytes)
{
    if (m_failed)
        return false;
    if (!m_stream && !Open()) {
        m_failed = true;
        return false;
    }
    if (!Deflate(bytes.constData(), bytes.size(), Z_NO_FLUSH))
        m_failed = true;
    return !m_failed;
}

bool TTraceSpool::CopyTo(QIODevice &out)
{
    if (m_failed)
        return false;
    if (!m_stream)
        return true; // nothing appended
    // Everything given so far reaches the file; the stream goes on afterwards.
    if (!Deflate(nullptr, 0, Z_SYNC_FLUSH) || !m_file->flush()) {
        m_failed = true;
        return false;
    }
    const qint64 end = m_file->pos();
    if (!m_file->seek(0))
        return false;
    z_stream in{};
    if (inflateInit(&in) != Z_OK) {
        m_file->seek(end);
        return false;
    }
    bool ok = true;
    char packed[kChunk];
    char plain[kChunk];
    for (qint64 done = 0; ok && done < end;) {
        const qint64 n = m_file->read(packed, qMin<qint64>(kChunk, end - done));
        if (n <= 0) {
            ok = false;
            break;
        }
        done += n;
        in.next_in = reinterpret_cast<Bytef *>(packed);
        in.avail_in = uInt(n);
        do {
            in.next_out = reinterpret_cast<Bytef *>(plain);
            in.avail_out = kChunk;
            const int r = inflate(&in, Z_NO_FLUSH);
            const qint64 produced = kChunk - in.avail_out;
            // The deflate stream is never finished, so Z_STREAM_END counts as a failure too;
            // Z_BUF_ERROR is normal when a chunk's input runs out, but not when input is left and
            // nothing came out.
            if ((r != Z_OK && r != Z_BUF_ERROR) || (r == Z_BUF_ERROR && produced == 0 && in.avail_in > 0)) {
                ok = false;
                break;
            }
            if (produced > 0 && out.write(plain, produced) != produced)
                ok = false;
        } while (ok && (in.avail_in > 0 || in.avail_out == 0));
    }
    inflateEnd(&in);
    // Seeks back to the end whatever happened, so later appends follow the existing data; a
    // failure here makes the copy fail but does not mark the spool failed.
    ok = m_file->seek(end) && ok;
    return ok;
}

} // namespace tlm::launcher
