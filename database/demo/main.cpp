// tlm_demo: writes a demonstration main database (a realistic collège over one
// school year and its history) from the built empty image.
//
//   tlm_demo --out <file.gdb> [--pupils N] [--visits N] [--staff N]
//            [--history-years N] [--seed S] [--year YYYY] [--image telmora.gdb] [--force]
//            [--firebird-root DIR]
#include "database/demo/DemoGenerator.h"
#include "platform/db/FbDatabase.h"
#include "platform/db/FbRuntime.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

// Exit status is 2 for a missing --out or a rejected option value, 1 for file or database
// failures, and 0 once the finished base has been renamed into place and its counts printed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tlm_demo"));
    QCommandLineParser cl;
    cl.setApplicationDescription(QStringLiteral("Génère une base de démonstration TELMORA."));
    cl.addHelpOption();
    const QCommandLineOption out({QStringLiteral("o"), QStringLiteral("out")}, QStringLiteral("Base à écrire."),
                                 QStringLiteral("fichier"));
    const QCommandLineOption pupils(QStringLiteral("pupils"), QStringLiteral("Nombre d'élèves."), QStringLiteral("n"),
                                    QStringLiteral("600"));
    const QCommandLineOption visits(QStringLiteral("visits"), QStringLiteral("Nombre de passages de l'année."),
                                    QStringLiteral("n"), QStringLiteral("4000"));
    const QCommandLineOption staff(QStringLiteral("staff"), QStringLiteral("Nombre de personnels."),
                                   QStringLiteral("n"), QStringLiteral("60"));
    const QCommandLineOption history(QStringLiteral("history-years"), QStringLiteral("Années d'historique."),
                                     QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Graine du tirage."), QStringLiteral("n"),
                                  QStringLiteral("1"));
    const QCommandLineOption year(QStringLiteral("year"), QStringLiteral("Année scolaire (première année civile)."),
                                  QStringLiteral("aaaa"), QStringLiteral("0"));
    const QCommandLineOption image(QStringLiteral("image"), QStringLiteral("Base vide de départ."),
                                   QStringLiteral("fichier"), QStringLiteral(TELMORA_IMAGE_DIR "/telmora.gdb"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Remplacer la base existante."));
    const QCommandLineOption fbRootOption(
        QStringLiteral("firebird-root"),
        QStringLiteral("Racine Firebird privée à utiliser (sinon une racine temporaire)."), QStringLiteral("dossier"));
    cl.addOptions({out, pupils, visits, staff, history, seed, year, image, force, fbRootOption});
    // QCommandLineParser::process answers --help itself and stops on unknown options, so no file
    // has been touched by then.
    cl.process(app);

    QTextStream err(stderr);
    QTextStream outStream(stdout);
    if (!cl.isSet(out)) {
        err << "tlm_demo: --out est obligatoire\n";
        return 2;
    }
    tlm::demo::DemoOptions o;
    // Each toInt call resets ok, so every option's check is folded into all right after its own
    // conversion. For example, --pupils 0 converts cleanly but fails pupils > 0, making all false.
    bool ok = true, all = true;
    o.pupils = cl.value(pupils).toInt(&ok);
    all &= ok && o.pupils > 0;
    o.visits = cl.value(visits).toInt(&ok);
    all &= ok && o.visits >= 0;
    o.staff = cl.value(staff).toInt(&ok);
    all &= ok && o.staff >= 0;
    o.historyYears = cl.value(history).toInt(&ok);
    // History is limited to between zero and five previous years.
    all &= ok && o.historyYears >= 0 && o.historyYears <= 5;
    o.seed = cl.value(seed).toUInt(&ok);
    all &= ok;
    // The default 0 passes this check and, per DemoOptions, lets the generator take the school
    // year of today.
    o.schoolYear = cl.value(year).toInt(&ok);
    all &= ok;
    if (!all) {
        err << "tlm_demo: valeur d'option incorrecte\n";
        return 2;
    }
    // The path is made absolute so the .part name and the messages point at the same file whatever
    // the working directory.
    const QString target = QFileInfo(cl.value(out)).absoluteFilePath();
    if (QFileInfo::exists(target)) {
        if (!cl.isSet(force)) {
            err << "tlm_demo: " << target << " existe déjà (--force pour le remplacer)\n";
            return 1;
        }
        // With --force the existing base is deleted here, before the copy and generation, so it is
        // not kept if a later step fails.
        QFile::remove(target);
    }
    // Written under a temporary name, renamed when complete.
    const QString partial = target + QStringLiteral(".part");
    // A leftover .part from an interrupted run is removed first because QFile::copy does not
    // overwrite an existing destination.
    QFile::remove(partial);
    if (!QFile::copy(cl.value(image), partial)) {
        err << "tlm_demo: copie impossible de " << cl.value(image) << '\n';
        return 1;
    }
    // Owner and group get read and write access so the copy can be opened for writing whatever
    // permissions the image file carries.
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);

    // The new file is ours alone until renamed: a root of our own unless the
    // caller shares one with us.
    QTemporaryDir fbRoot;
    // The temporary directory is created in every case and deleted with its contents when main
    // returns. When --firebird-root is given it simply goes unused.
    const QString rootDir =
        cl.isSet(fbRootOption) ? cl.value(fbRootOption) : fbRoot.filePath(QStringLiteral("firebird"));

    QElapsedTimer timer;
    timer.start();
    try {
        // The runtime root is configured before any database object is opened.
        tlm::db::FbRuntime::configure(rootDir);
        // Written without forced writes, then switched back to forced writes
        // as every TELMORA database has them.
        tlm::db::FbDatabase db;
        db.setDatabaseName(partial);
        db.setUserName(QStringLiteral("TELMORA"));
        db.setPassword(QStringLiteral("telmora"));
        // Forced writes stay off for the bulk generation only.
        db.setForcedWrites(0);
        db.open();
        const tlm::demo::DemoCounts c = tlm::demo::generateDemo(db, o);
        db.close();
        db.setForcedWrites(1);
        // This open and close does no reading or writing; it only brings the forced-writes setting
        // into effect on the file.
        db.open();
        db.close();
        // The rename happens only after the last close, so the target name never names an
        // unfinished file.
        if (!QFile::rename(partial, target)) {
            err << "tlm_demo: impossible de renommer " << partial << '\n';
            return 1;
        }
        // The school year is shown as a pair of calendar years, e.g. a schoolYear of 2024 prints
        // 2024-2025.
        outStream << "Base de démonstration : " << target << '\n'
                  << "Année scolaire " << c.schoolYear << '-' << c.schoolYear + 1 << '\n'
                  << c.pupils << " élèves, " << c.staff << " personnels, " << c.visits << " passages, " << c.accidents
                  << " accidents, " << c.exemptions << " dispenses, " << c.screenings << " dépistages, " << c.notices
                  << " avis, " << c.sheets << " fiches infirmerie, " << c.vaccinations << " vaccinations, "
                  << c.activities << " activités, " << c.historyVisits << " passages historisés\n"
                  << "Durée : " << timer.elapsed() << " ms\n";
    } catch (const tlm::db::FbError &e) {
        // On a database error the partial copy is deleted, so no incomplete base remains under the
        // .part name.
        QFile::remove(partial);
        err << "tlm_demo: " << e.text() << '\n';
        return 1;
    }
    return 0;
}
