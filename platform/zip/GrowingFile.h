#pragma once
// A file compressed while another program is still writing it (a database
// tool writing its backup image): a thread of ours follows the file as it
// grows and deflates it beside the writer, so that the archive later takes
// the compressed bytes as they are instead of compressing the whole file
// once the writer has finished.

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tlm::zip {

// What a finished compression left: the raw deflate stream of the whole file
// in deflatedPath, and what an archive entry records of it.
struct DeflatedFile
{
    QString source;       // the file compressed
    QString deflatedPath; // its raw deflate stream
    qint64 size = 0;      // bytes of the source
    qint64 compressedSize = 0;
    quint32 crc = 0; // CRC-32 of the source's bytes
};

class GrowingFileDeflater
{
public:
    // Starts following `source` (which may not exist yet) at deflate level
    // 1..9, writing the stream to `deflatedPath`.
    GrowingFileDeflater(const QString &source, const QString &deflatedPath, int level = 6);
    // Abandons a compression not finished and waits for the thread.
    ~GrowingFileDeflater();
    GrowingFileDeflater(const GrowingFileDeflater &) = delete;
    GrowingFileDeflater &operator=(const GrowingFileDeflater &) = delete;

    // The writer has ended; `complete`: its file is whole. Waits for the
    // thread to compress what remains. True when the deflated stream holds
    // the whole file (false after an abandon or a read or write failure).
    bool finish(bool complete);
    const DeflatedFile &result() const { return m_result; }
    // Why finish() returned false ("" after an abandon).
    QString errorString() const { return m_error; }

private:
    void run(int level);
    // Waits a little for the writer; true once it has ended (complete or not).
    bool writerEnded(bool *complete);

    DeflatedFile m_result;
    QString m_error;
    bool m_ok = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    bool m_complete = false;
    std::thread m_thread;
};

} // namespace tlm::zip
