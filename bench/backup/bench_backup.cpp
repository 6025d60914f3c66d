// bench_backup <database.gdb> [rounds]
//   Installs a machine in a temporary folder with that database as TELMORA's,
//   then, each round, times a backup through the backup tool's path (the
//   backup set of the backup window: default place, history recorded)
//   against bare "gbak -b" of the same database followed by "zip" of the
//   .gbk (zip's default level, the level of our images). The two take turns
//   at going first. Prints each round with the CPU time it cost (this
//   process and its tools), the best of each, and the ratio last.

#include "platform/base/Settings.h"
#include "maintlib/UOrvandApp.h"
#include "platform/db/FbRuntime.h"
#include "platform/ui/MessageService.h"
#include "support/InstalledMachine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

using namespace maint;

namespace {

// CPU seconds of this process and of its finished children.
double cpuSeconds()
{
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage r{};
        getrusage(who, &r);
        total += double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

struct Timing
{
    double wall = -1;
    double cpu = 0;
    double gbak = 0; // reference only: its two steps
    double zip = 0;
};

Timing ours(tlm::test::InstalledMachine &m)
{
    TDMSvg svg;
    svg.Silent = true;
    svg.LoadCatalogue(m.params());
    svg.Disconnect();
    TOrvandAppBackup set(&m.params(), svg.FindModule("TELMORA"));
    set.Comment = "bench";
    set.DefaultPlace = true;
    set.Silent = true;
    Timing t;
    const double cpu = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    set.RunBackup("C:\\WinData\\Svg\\TELMORA");
    t.wall = clock.elapsed() / 1000.0;
    t.cpu = cpuSeconds() - cpu;
    QFile::remove(NativePath(set.ZipName));
    return t;
}

Timing reference(const QString &database, const QString &work)
{
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    Timing t;
    const double cpu = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QProcess gbak;
    gbak.setProcessEnvironment(tlm::db::FbRuntime::childEnvironment("SYSDBA", tlm::settings::IbFactoryPassword()));
    gbak.setStandardOutputFile(QProcess::nullDevice());
    gbak.start(tlm::db::FbRuntime::toolPath("gbak"), {"-b", database, work + "/telmora.gbk"});
    if (!gbak.waitForFinished(-1) || gbak.exitCode() != 0)
        return t;
    t.gbak = clock.elapsed() / 1000.0;
    QProcess zip;
    zip.setWorkingDirectory(work);
    zip.start("zip", {"-q", "image.zip", "telmora.gbk"});
    if (!zip.waitForFinished(-1) || zip.exitCode() != 0)
        return t;
    t.wall = clock.elapsed() / 1000.0;
    t.zip = t.wall - t.gbak;
    t.cpu = cpuSeconds() - cpu;
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_backup <database.gdb> [rounds]\n");
        return 2;
    }
    const int rounds = argc > 2 ? QString(argv[2]).toInt() : 3;
    tlm::ui::MessageService::setRecording(true);
    tlm::test::InstalledMachine m(false);
    if (!m.isValid()) {
        std::fprintf(stderr, "machine: %s\n", qPrintable(m.error()));
        return 1;
    }
    const QString database = NativePath(tlm::test::InstalledMachine::mainDatabase());
    QFile::remove(database);
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), database)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    std::printf("database %lld bytes\n", QFileInfo(database).size());
    const QString work = m.main().rootDir() + "/reference";
    Timing bestOurs, bestRef;
    double cpuOurs = 0, cpuRef = 0;
    for (int i = 1; i <= rounds; ++i) {
        Timing o, r;
        try {
            if (i % 2) {
                o = ours(m);
                r = reference(database, work);
            } else {
                r = reference(database, work);
                o = ours(m);
            }
        } catch (const EOrvand &e) {
            std::fprintf(stderr, "backup: %s\n", qPrintable(e.Message()));
            return 1;
        }
        if (r.wall < 0) {
            std::fprintf(stderr, "gbak + zip failed\n");
            return 1;
        }
        std::printf("round %d: backup tool %.2fs (cpu %.2fs) | gbak -b %.2fs + zip %.2fs = %.2fs (cpu %.2fs)\n", i,
                    o.wall, o.cpu, r.gbak, r.zip, r.wall, r.cpu);
        cpuOurs += o.cpu;
        cpuRef += r.cpu;
        if (bestOurs.wall < 0 || o.wall < bestOurs.wall)
            bestOurs = o;
        if (bestRef.wall < 0 || r.wall < bestRef.wall)
            bestRef = r;
    }
    // On a busy machine the wall times wander; the CPU time each side cost
    // wanders less.
    std::printf("cpu ratio over all rounds: %.2f\n", cpuOurs / cpuRef);
    std::printf("best: %.2fs vs %.2fs\n", bestOurs.wall, bestRef.wall);
    std::printf("ratio backup tool / (gbak -b + zip): %.2f (goal <= 1.1)\n", bestOurs.wall / bestRef.wall);
    return 0;
}
