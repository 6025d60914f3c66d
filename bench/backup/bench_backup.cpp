// bench_backup <database.gdb> [rounds]
//   Installs a machine in a temporary folder with that database as TELMORA's,
//   then, each round, times a backup through the backup tool's path (the
//   backup set of the backup window: default place, history recorded)
//   against bare "gbak -b" of the same database followed by "zip" of the
//   .gbk. Prints each round, the best of each, and the ratio last.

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

using namespace maint;

namespace {

double ours(tlm::test::InstalledMachine &m)
{
    TDMSvg svg;
    svg.Silent = true;
    svg.LoadCatalogue(m.params());
    svg.Disconnect();
    TOrvandAppBackup set(&m.params(), svg.FindModule("TELMORA"));
    set.Comment = "bench";
    set.DefaultPlace = true;
    set.Silent = true;
    QElapsedTimer t;
    t.start();
    set.RunBackup("C:\\WinData\\Svg\\TELMORA");
    const double s = t.elapsed() / 1000.0;
    QFile::remove(NativePath(set.ZipName));
    return s;
}

double reference(const QString &database, const QString &work, bool verbose = false)
{
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    QElapsedTimer t;
    t.start();
    QProcess gbak;
    gbak.setProcessEnvironment(tlm::db::FbRuntime::childEnvironment("SYSDBA", tlm::settings::IbFactoryPassword()));
    QStringList args{"-b", database, work + "/telmora.gbk"};
    if (verbose)
        args.insert(1, "-verbose");
    gbak.setStandardOutputFile(QProcess::nullDevice());
    gbak.start(tlm::db::FbRuntime::toolPath("gbak"), args);
    if (!gbak.waitForFinished(-1) || gbak.exitCode() != 0)
        return -1;
    QProcess zip;
    zip.setWorkingDirectory(work);
    zip.start("zip", {"-q", "image.zip", "telmora.gbk"});
    if (!zip.waitForFinished(-1) || zip.exitCode() != 0)
        return -1;
    return t.elapsed() / 1000.0;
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
    double bestOurs = 1e9, bestRef = 1e9;
    for (int i = 1; i <= rounds; ++i) {
        double o = -1;
        try {
            o = ours(m);
        } catch (const EOrvand &e) {
            std::fprintf(stderr, "backup: %s\n", qPrintable(e.Message()));
            return 1;
        }
        const double r = reference(database, work);
        if (r < 0) {
            std::fprintf(stderr, "gbak + zip failed\n");
            return 1;
        }
        const double v = reference(database, work, true);
        std::printf("round %d: backup tool %.2fs | gbak -b + zip %.2fs | gbak -b -verbose + zip %.2fs\n", i, o, r, v);
        bestOurs = qMin(bestOurs, o);
        bestRef = qMin(bestRef, r);
    }
    std::printf("best: %.2fs vs %.2fs\n", bestOurs, bestRef);
    std::printf("ratio backup tool / (gbak -b + zip): %.2f (goal <= 1.1)\n", bestOurs / bestRef);
    return 0;
}
