#include "platform/zip/GrowingFile.h"

#include <QFile>

#include <zlib.h>

#include <chrono>

namespace tlm::zip {

namespace {

constexpr int kChunk = 256 * 1024;
// How long the thread waits for the writer between two looks at the file.
constexpr auto kPoll = std::chrono::milliseconds(5);

} // namespace

GrowingFileDeflater::GrowingFileDeflater(const QString &source, const QString &deflatedPath, int level)
{
    m_result.source = source;
    m_result.deflatedPath = deflatedPath;
    m_thread = std::thread([this, level] { run(level); });
}

GrowingFileDeflater::~GrowingFileDeflater()
{
    if (m_thread.joinable())
        finish(false);
}

bool GrowingFileDeflater::finish(bool complete)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_ended) {
            m_ended = true;
            m_complete = complete;
        }
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    return m_ok;
}

bool GrowingFileDeflater::writerEnded(bool *complete)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_ended)
        m_changed.wait_for(lock, kPoll, [this] { return m_ended; });
    *complete = m_complete;
    return m_ended;
}

void GrowingFileDeflater::run(int level)
{
    auto failed = [this](const QString &what) { m_error = what; };

    // The writer may not have made its file yet. Read unbuffered: a read
    // that found the end once finds what the writer adds afterwards.
    QFile in(m_result.source);
    bool complete = false;
    for (;;) {
        // Whether the writer had ended is read before the file is opened: a
        // writer that ends after this look is waited for again.
        const bool ended = writerEnded(&complete);
        if (in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            break;
        if (ended)
            return failed(complete ? m_result.source + QStringLiteral(": fichier introuvable") : QString());
    }
    QFile out(m_result.deflatedPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed(m_result.deflatedPath + QStringLiteral(": création impossible"));

    z_stream z{};
    if (deflateInit2(&z, level >= 1 && level <= 9 ? level : 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return failed(QStringLiteral("compression impossible"));
    struct End
    {
        z_stream *z;
        ~End() { deflateEnd(z); }
    } end{&z};

    QByteArray inBuf(kChunk, Qt::Uninitialized);
    QByteArray outBuf(kChunk, Qt::Uninitialized);
    uLong crc = crc32(0, nullptr, 0);
    qint64 size = 0;
    auto pump = [&](int flush) {
        do {
            z.next_out = reinterpret_cast<Bytef *>(outBuf.data());
            z.avail_out = uInt(outBuf.size());
            if (deflate(&z, flush) == Z_STREAM_ERROR)
                return false;
            const qint64 produced = outBuf.size() - qint64(z.avail_out);
            if (out.write(outBuf.constData(), produced) != produced)
                return false;
        } while (z.avail_out == 0);
        return true;
    };

    bool ended = false;
    for (;;) {
        // The end is known only from a look taken before a read that found
        // nothing more: the writer's last bytes are in the file by then.
        const qint64 n = in.read(inBuf.data(), inBuf.size());
        if (n < 0)
            return failed(m_result.source + QStringLiteral(": erreur de lecture"));
        if (n > 0) {
            crc = crc32(crc, reinterpret_cast<const Bytef *>(inBuf.constData()), uInt(n));
            size += n;
            z.next_in = reinterpret_cast<Bytef *>(inBuf.data());
            z.avail_in = uInt(n);
            if (!pump(Z_NO_FLUSH))
                return failed(m_result.deflatedPath + QStringLiteral(": erreur d'écriture"));
            continue;
        }
        if (ended)
            break; // nothing more after the writer had ended
        ended = writerEnded(&complete);
    }
    if (!complete)
        return failed(QString()); // abandoned: the writer's file is not whole
    z.avail_in = 0;
    if (!pump(Z_FINISH) || !out.flush())
        return failed(m_result.deflatedPath + QStringLiteral(": erreur d'écriture"));
    m_result.size = size;
    m_result.compressedSize = qint64(z.total_out);
    m_result.crc = quint32(crc);
    m_ok = true;
}

} // namespace tlm::zip
