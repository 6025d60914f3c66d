// The VERLIS import of a generated export (2,000 pupils, about 3,000 persons,
// 4,000 links) into a copy of the empty database, from "Exécuter" to the end
// of the run, against a baseline on another copy: the same final rows of the
// eight tables written by prepared inserts in one transaction through our
// Firebird layer. Each round works on new copies; the rounds after the first
// take turns at which side goes first, and the best of each side counts (the
// machine is shared: the best round is the least disturbed one). Prints the
// time of each phase of the best import, the row counts of both and the
// ratio last.
//
//   bench_verlis [pupils] [dump file] [rounds]
//
// With a dump file, every row the import left (one line each, sorted) and its
// log entries are written there, so that two builds can be compared.

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "imports/Verlis_dmd.h"
#include "platform/db/FbRuntime.h"
#include "platform/db/FbStatement.h"
#include "platform/machine/Machine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using tlm::db::FbDatabase;
using tlm::db::FbStatement;
using tlm::db::FbTransaction;

namespace {

// Wall time, processor time and write calls of the process (the engine runs
// in it): with forced writes, each page written to the database file is one
// synchronous write call. The count also holds the cheap writes of the
// engine's temporary files (pages of the work tables) and of the log.
struct Mark
{
    qint64 wall, cpu, writes;
};

qint64 cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

qint64 writeCalls()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("syscw:"))
            return line.mid(6).trimmed().toLongLong();
    return 0;
}

const QStringList kTables = {"F_UAA", "F_ETO", "F_DIV", "F_MEF", "F_TABN", "F_ELE", "F_EAP", "F_ERE"};

QString counts(FbDatabase &db)
{
    QStringList out;
    for (const QString &t : kTables)
        out << t + "=" + db.selectValue("select count(*) from " + t).toString();
    return out.join(' ');
}

// Every row of the tables as the import left them.
QList<QPair<QString, QPair<QStringList, QList<QVariantList>>>> readRows(FbDatabase &db)
{
    QList<QPair<QString, QPair<QStringList, QList<QVariantList>>>> out;
    FbTransaction tr(&db);
    for (const QString &t : kTables) {
        FbStatement st(&db, &tr);
        st.setSql("select * from " + t);
        st.execute();
        QStringList columns;
        for (int i = 0; i < st.fieldCount(); ++i)
            columns << st.field(i).name;
        QList<QVariantList> rows;
        while (st.next())
            rows << QVariantList(st.values().begin(), st.values().end());
        out << qMakePair(t, qMakePair(columns, rows));
    }
    tr.commit();
    return out;
}

using Rows = QList<QPair<QString, QPair<QStringList, QList<QVariantList>>>>;

// A copy of the empty database, ready for one side of a round.
QString freshCopy(const QTemporaryDir &dir, const QString &name)
{
    const QString f = dir.filePath(name);
    QFile::remove(f);
    QFile::copy(TELMORA_IMAGE_DIR "/telmora.gdb", f);
    QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
    return f;
}

struct ImportRun
{
    qint64 ms = -1;
    QList<Mark> marks;
    QStringList entries;
    Rows rows;
    QString counts;
};

// The import from "Exécuter" to its end; empty marks when it did not run through.
ImportRun runImport(const QTemporaryDir &dir, const QString &database, const QString &zip)
{
    ImportRun run;
    tlm::core::TdmdMain main;
    main.setDatabaseName(database);
    main.Connect();
    tlm::imports::TdmdVERLIS verlis(&main, dir.filePath("tmp"));
    const QString refusal = verlis.prepare("24", zip);
    if (!refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(refusal));
        return run;
    }
    QElapsedTimer t;
    t.start();
    auto mark = [&] { run.marks << Mark{t.elapsed(), cpuMs(), writeCalls()}; };
    tlm::imports::VerlisObserver obs;
    obs.phaseStarted = [&](int, int) { mark(); };
    obs.committing = mark;
    const auto result = verlis.execute(obs);
    mark();
    run.ms = run.marks.last().wall;
    if (result != tlm::imports::VerlisResult::Done || run.marks.size() != 11) {
        std::fprintf(stderr, "the import did not run through\n");
        run.marks.clear();
        return run;
    }
    run.entries = verlis.logEntries();
    run.rows = readRows(main.IBTelmora);
    run.counts = counts(main.IBTelmora);
    return run;
}

struct BaselineRun
{
    qint64 ms = -1, cpu = 0, writes = 0;
    QString counts;
};

// The same final rows by prepared inserts in one transaction.
BaselineRun runBaseline(const QString &database, const Rows &rows)
{
    BaselineRun run;
    tlm::core::TdmdMain baseMain;
    baseMain.setDatabaseName(database);
    baseMain.Connect();
    FbDatabase &b = baseMain.IBTelmora;
    QElapsedTimer bt;
    bt.start();
    const qint64 baseCpu = cpuMs(), baseWrites = writeCalls();
    FbTransaction tr(&b);
    b.execute("delete from F_TABN", {}, &tr);
    for (const auto &table : rows) {
        QStringList marksSql;
        for (int i = 0; i < table.second.first.size(); ++i)
            marksSql << "?";
        FbStatement ins(&b, &tr);
        ins.setSql("insert into " + table.first + " (" + table.second.first.join(',') + ") values (" +
                   marksSql.join(',') + ")");
        for (const QVariantList &row : table.second.second)
            ins.execute(row);
    }
    tr.commit();
    run.ms = bt.elapsed();
    run.cpu = cpuMs() - baseCpu;
    run.writes = writeCalls() - baseWrites;
    run.counts = counts(b);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pupils = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const int rounds = argc > 3 ? std::max(1, QString::fromLocal8Bit(argv[3]).toInt()) : 5;
    QTemporaryDir dir;
    tlm::db::FbRuntime::configure(dir.filePath("firebird"));
    tlm::machine::Machine::setRoot(dir.filePath("orv"));
    QDir().mkpath(dir.filePath("orv"));
    QDir().mkpath(dir.filePath("tmp"));
    QDir().mkpath(dir.filePath("in"));
    const QString zip = dir.filePath("in/ExportXML_TELMORA_0999001A.zip");
    QProcess gen;
    gen.start("python3", {TELMORA_SOURCE_DIR "/tests/fixtures/make_verlis_export.py", zip,
                          QStringLiteral("pupils=%1").arg(pupils)});
    if (!gen.waitForFinished(300000) || gen.exitCode() != 0) {
        std::fprintf(stderr, "export: %s\n", gen.readAllStandardError().constData());
        return 1;
    }
    try {
        ImportRun best, first;
        BaselineRun bestBase;
        for (int round = 1; round <= rounds; ++round) {
            // The first round's import gives the rows every baseline writes.
            const bool importFirst = round == 1 || round % 2 == 0;
            ImportRun imp;
            BaselineRun base;
            if (importFirst) {
                imp = runImport(dir, freshCopy(dir, "ours.gdb"), zip);
                if (imp.marks.isEmpty())
                    return 1;
                if (round == 1)
                    first = imp;
                base = runBaseline(freshCopy(dir, "baseline.gdb"), first.rows);
            } else {
                base = runBaseline(freshCopy(dir, "baseline.gdb"), first.rows);
                imp = runImport(dir, freshCopy(dir, "ours.gdb"), zip);
                if (imp.marks.isEmpty())
                    return 1;
            }
            std::printf("round %d: import %lld ms, baseline %lld ms\n", round, imp.ms, base.ms);
            if (best.ms < 0 || imp.ms < best.ms)
                best = imp;
            if (bestBase.ms < 0 || base.ms < bestBase.ms)
                bestBase = base;
        }

        QStringList items = tlm::imports::TdmdVERLIS::phaseItems();
        // The last item's span ends when the commits begin: it holds the drop of the work tables.
        items.last() += QStringLiteral(", drop");
        items << QStringLiteral("commits");
        std::printf("best import (%d log entries):  wall ms, cpu ms, write calls\n", int(best.entries.size()));
        for (int i = 0; i < items.size(); ++i)
            std::printf("  %-32s %6lld %6lld %6lld\n", qPrintable(items[i]), best.marks[i + 1].wall - best.marks[i].wall,
                        best.marks[i + 1].cpu - best.marks[i].cpu, best.marks[i + 1].writes - best.marks[i].writes);
        std::printf("  total %lld ms\n", best.ms);

        if (argc > 2 && QByteArray(argv[2]) != "-") {
            QStringList lines;
            for (const auto &table : first.rows)
                for (const QVariantList &row : table.second.second) {
                    QStringList cells;
                    for (const QVariant &v : row)
                        cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                    lines << table.first + QLatin1Char('|') + cells.join(QLatin1Char('|'));
                }
            lines.sort();
            lines += first.entries;
            QFile out(QString::fromLocal8Bit(argv[2]));
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(lines.join('\n').toUtf8()) < 0) {
                std::fprintf(stderr, "cannot write %s\n", argv[2]);
                return 1;
            }
        }
        std::printf("best baseline (prepared inserts, one transaction): %lld ms, cpu %lld ms, %lld write calls\n",
                    bestBase.ms, bestBase.cpu, bestBase.writes);
        std::printf("rows after the import:   %s\nrows after the baseline: %s%s\n", qPrintable(first.counts),
                    qPrintable(bestBase.counts), first.counts == bestBase.counts ? "" : "  (DIFFER)");
        std::printf("ratio import/baseline (best of %d rounds each): %.2f (goal <= 2)\n", rounds,
                    double(best.ms) / double(std::max<qint64>(bestBase.ms, 1)));
        return first.counts == bestBase.counts ? 0 : 1;
    } catch (const tlm::db::FbError &e) {
        std::fprintf(stderr, "database: %s\n", qPrintable(e.text()));
    } catch (const tlm::ETelmora &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    }
    return 1;
}
