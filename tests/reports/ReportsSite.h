#pragma once
// What the printed lists' tests share: an installation holding the
// establishment, its divisions and a neighbouring establishment, with a main
// data module connected once the rows are written and a folder printer; the
// previews a window shows; the texts of a page model.

#include "core/CoreFixture.h"
#include "core/Main_dmd.h"
#include "platform/report/Render.h"
#include "platform/report/ReportPrinter.h"
#include "reports/ImpBase_frm.h"

#include <QDir>
#include <QTemporaryDir>

#include <initializer_list>
#include <vector>

namespace tlm::reportstest {

inline const QString kEtab = QStringLiteral("0691234A");
inline const QString kNeighbour = QStringLiteral("0699999Z");

using Pupil = test::TestDatabase::Pupil;
using Visit = test::TestDatabase::Visit;

// The texts of every item of a page model with this tag, page after page.
inline QStringList texts(const report::PageModel &m, const QString &tag)
{
    QStringList out;
    for (const report::PageItem *i : m.find(tag))
        out << i->text;
    return out;
}

// Pages for looking at: <build>/pages/<name>.pdf.
inline void writePdf(const report::PageModel &m, const QString &name)
{
    const QString dir = qEnvironmentVariable("TELMORA_BINARY_DIR") + QStringLiteral("/pages");
    QDir().mkpath(dir);
    report::exportPdf(m, dir + QLatin1Char('/') + name + QStringLiteral(".pdf"));
}

// Records the previews of the print windows while it lives.
struct Previews
{
    std::vector<report::PageModel> models;
    Previews()
    {
        reports::TfrmImpBase::setPreviewHook([this](const report::PageModel &m, int) { models.push_back(m); });
    }
    ~Previews() { reports::TfrmImpBase::setPreviewHook({}); }
};

struct Site
{
    coretest::Installation inst;
    core::TdmdMain dmd;
    QTemporaryDir out;
    report::ReportPrinter printer{report::ReportPrinter::folderPrefix() + out.path()};

    explicit Site(std::initializer_list<const char *> divisions = {"3A", "3B", "4A"})
    {
        inst.tdb.addEtab(kEtab, QStringLiteral("COLLEGE LES TILLEULS"), QStringLiteral("CLG"));
        inst.tdb.addEtab(kNeighbour, QStringLiteral("LYCEE VOISIN"));
        for (const char *d : divisions)
            inst.tdb.addDivision(kEtab, QLatin1String(d));
    }
    void connect()
    {
        dmd.setDatabaseName(inst.tdb.databasePath());
        dmd.Connect();
    }
    // A pupil "Jean" of the establishment; "N": left.
    int pupil(const QString &nom, const QString &division, const QString &present = QStringLiteral("O"),
              const QString &rne = kEtab)
    {
        Pupil p;
        p.nom = nom;
        p.prenom = QStringLiteral("Jean");
        p.division = division;
        p.present = present;
        p.rne = rne;
        return inst.tdb.addPupil(p);
    }
    // A visit of the person on that day, to be completed and added.
    static Visit visitOn(int persnum, const QDate &date, const QString &rne = kEtab)
    {
        Visit v;
        v.persnum = persnum;
        v.rne = rne;
        v.date = date;
        return v;
    }
    // The documents the folder printer received.
    int jobs() const { return QDir(out.path()).entryList({QStringLiteral("*.pdf")}).size(); }
};

} // namespace tlm::reportstest
