// bench_secure generate <file> <megabytes>
//   writes a database-like file: 4 KiB pages of records, numbers, free space
//   and some noise, so that it compresses about as much as a real database.
// bench_secure cycle <folder> [level]
//   times TSecure::Ouvrir then TSecure::Fermer on the folder (which holds a
//   secured "telmora.zip") and prints the seconds of each.

#include "core/Secure.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>

namespace {

int generate(const QString &path, qint64 megabytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    QRandomGenerator rng(20261213);
    static const char *words[] = {"DUPONT",        "MARTIN",
                                  "BERNARD",       "PETIT",
                                  "DURAND",        "LEROY",
                                  "MOREAU",        "Passage",
                                  "Séjour",        "Douleur abdominale",
                                  "Céphalée",      "Retour en classe",
                                  "Appel famille", "0601",
                                  "CM2",           "6EME A",
                                  "Plaie",         "Glace"};
    const qint64 pages = megabytes * 256;
    QByteArray page(4096, '\0');
    for (qint64 p = 0; p < pages; ++p) {
        page.fill('\0');
        int pos = 16;
        for (int i = 0; i < 16; ++i)
            page[i] = char(rng.generate());
        const int used = 1500 + int(rng.bounded(2400));
        while (pos < used) {
            // A record: a few fields of text and binary numbers.
            const char *w = words[rng.bounded(int(std::size(words)))];
            const int len = int(qstrlen(w));
            if (pos + len + 12 >= 4096)
                break;
            memcpy(page.data() + pos, w, size_t(len));
            pos += len;
            const quint32 n = rng.generate();
            memcpy(page.data() + pos, &n, 4);
            pos += 4 + int(rng.bounded(8));
        }
        if (f.write(page) != page.size())
            return 1;
    }
    return f.flush() ? 0 : 1;
}

int cycle(const QString &folder, int level)
{
    tlm::ui::MessageService::setRecording(true);
    tlm::core::TSecure secure;
    secure.setBaseDirectory(folder);
    secure.setCompressionLevel(level);
    QElapsedTimer t;
    t.start();
    if (!secure.Ouvrir())
        return 1;
    const double open = t.nsecsElapsed() / 1e9;
    t.restart();
    if (!secure.Fermer())
        return 1;
    const double close = t.nsecsElapsed() / 1e9;
    std::printf("ouvrir %.3f\nfermer %.3f\ntotal %.3f\n", open, close, open + close);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("generate"))
        return generate(args[2], args[3].toLongLong());
    if (args.size() >= 3 && args[1] == QLatin1String("cycle"))
        return cycle(args[2], args.size() >= 4 ? args[3].toInt() : 0);
    std::fprintf(stderr, "usage: bench_secure generate <file> <MB> | cycle <folder> [level]\n");
    return 2;
}
