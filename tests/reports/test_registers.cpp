// The exemption lists, the notices to families, the accident registers and
// the vaccination lists, read through their page models.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "core/CoreFixture.h"
#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/base/Clock.h"
#include "platform/report/Render.h"
#include "platform/ui/MaskedDateEdit.h"
// #include "reports/ImpAvis_frm.h"
#include "reports/ImpDispense_frm.h"
// #include "reports/ImpRegAcc_frm.h"
// #include "reports/ImpVaccin_frm.h"

using namespace tlm;
using namespace tlm::reports;
using tlm::coretest::Installation;
using Pupil = tlm::test::TestDatabase::Pupil;
using Visit = tlm::test::TestDatabase::Visit;

namespace {

const QString kEtab = QStringLiteral("0691234A");

QStringList texts(const report::PageModel &m, const QString &tag)
{
    QStringList out;
    for (const report::PageItem *i : m.find(tag))
        out << i->text;
    return out;
}

QStringList messages()
{
    QStringList out;
    for (const ui::MessageRecord &r : ui::MessageService::transcript())
        out << r.text;
    return out;
}

// An installation with the establishment and a connected main data module.
struct Site
{
    Installation inst;
    core::TdmdMain dmd;
    QTemporaryDir out;
    report::ReportPrinter printer{report::ReportPrinter::folderPrefix() + out.path()};

    Site()
    {
        inst.tdb.addEtab(kEtab, QStringLiteral("COLLEGE LES TILLEULS"), QStringLiteral("CLG"));
        inst.tdb.addEtab(QStringLiteral("0699999Z"), QStringLiteral("LYCEE VOISIN"));
        for (const char *d : {"3A", "3B", "4A"})
            inst.tdb.addDivision(kEtab, QLatin1String(d));
    }
    void connect()
    {
        dmd.setDatabaseName(inst.tdb.databasePath());
        dmd.Connect();
    }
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
    int visit(int persnum, const QDate &date, const QString &rne = kEtab)
    {
        Visit v;
        v.persnum = persnum;
        v.rne = rne;
        v.date = date;
        return inst.tdb.addVisit(v);
    }
    int jobs() const { return QDir(out.path()).entryList({QStringLiteral("*.pdf")}).size(); }
};

// Records the previews of a window.
struct Previews
{
    std::vector<report::PageModel> models;
    Previews()
    {
        TfrmImpBase::setPreviewHook([this](const report::PageModel &m, int) { models.push_back(m); });
    }
    ~Previews() { TfrmImpBase::setPreviewHook({}); }
};

void writePng(const report::PageModel &m, const QString &name)
{
    // Pages for looking at, in the build folder.
    const QString dir = qEnvironmentVariable("TELMORA_BINARY_DIR") + QStringLiteral("/pages");
    QDir().mkpath(dir);
    report::exportPdf(m, dir + QLatin1Char('/') + name + QStringLiteral(".pdf"));
}

} // namespace

class TestRegisters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
    void init() { ui::Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 0))); }
    void cleanup() { ui::Clock::reset(); }

    void exemptionLists()
    {
        Site s;
        const int a = s.pupil(QStringLiteral("ALBERT"), QStringLiteral("3A"));
        const int b = s.pupil(QStringLiteral("BERNARD"), QStringLiteral("3B"));
        const int c = s.pupil(QStringLiteral("CLEMENT"), QString());
        auto exempt = [&](int pupil, int type, const QDate &from, const QDate &to, const QString &rne = kEtab) {
            Visit v;
            v.persnum = pupil;
            v.rne = rne;
            v.date = from;
            v.dispenses = {{type, from, to, QStringLiteral("02"), QStringLiteral("genou")}};
            s.inst.tdb.addVisit(v);
        };
        exempt(a, 3, QDate(2026, 3, 1), QDate(2026, 3, 31));              // 31 days
        exempt(b, 1, QDate(2025, 10, 1), QDate(2025, 10, 1).addDays(90)); // exactly 90 after: not long
        exempt(b, 2, QDate(2025, 10, 1), QDate(2025, 10, 1).addDays(91)); // long
        exempt(c, 4, QDate(2025, 9, 1), QDate(2025, 9, 1).addDays(100));  // long
        exempt(c, 4, QDate(2026, 1, 1), QDate(2026, 1, 1).addDays(120));  // long, same type
        exempt(c, 4, QDate(2024, 9, 1), QDate(2024, 9, 1).addDays(95), QStringLiteral("0699999Z"));
        s.connect();
        TfrmImpDispense frm(&s.dmd, kEtab, &s.printer);
        QCOMPARE(frm.windowTitle(), QStringLiteral("Impression des dispenses"));
        QCOMPARE(frm.rgDivision->cbxDivision->count(), 3);

        const QDate today = ui::Clock::today();
        PreparedList all = frm.dmd()->prepareEnreg({}, today);
        report::PageModel m = all.layout();
        writePng(m, QStringLiteral("dispenses-toutes"));
        QCOMPARE(texts(m, QStringLiteral("titre")), QStringList{"LISTE DE TOUTES LES DISPENSES ENREGISTRÉES"});
        QCOMPARE(texts(m, QStringLiteral("sousTitre1")), QStringList{"Au : 15/03/2026 (toutes les divisions)"});
        QCOMPARE(texts(m, QStringLiteral("UAADNP")), QStringList{"COLLEGE LES TILLEULS"});
        QCOMPARE(texts(m, QStringLiteral("NOMPRE")),
                 (QStringList{"CLEMENT Jean", "CLEMENT Jean", "ALBERT Jean", "BERNARD Jean", "BERNARD Jean"}));
        QStringList days = texts(m, QStringLiteral("NBJRS"));
        days.sort();
        QCOMPARE(days, (QStringList{"101", "121", "31", "91", "92"}));
        QCOMPARE(texts(m, QStringLiteral("col_NBJRS")), QStringList{"Nb jrs"});
        QCOMPARE(texts(m, QStringLiteral("TABLIL")).value(0), QStringLiteral("Infirmier(ère)"));

        DivisionChoice byDiv{DivisionChoice::ByDivision, QStringLiteral("3A"), {}};
        m = frm.dmd()->prepareEnreg(byDiv, today).layout();
        QCOMPARE(texts(m, QStringLiteral("NOMPRE")), QStringList{"ALBERT Jean"});
        QCOMPARE(texts(m, QStringLiteral("sousTitre1")), QStringList{"Au : 15/03/2026 (Division 3A)"});
        DivisionChoice without{DivisionChoice::ByDivision, {}, {}};
        m = frm.dmd()->prepareEnreg(without, today).layout();
        QCOMPARE(texts(m, QStringLiteral("NOMPRE")), (QStringList{"CLEMENT Jean", "CLEMENT Jean"}));
        QCOMPARE(texts(m, QStringLiteral("sousTitre1")), QStringList{"Au : 15/03/2026 (sans division)"});

        // Over three months: one line per pupil and type; the sum spans establishments.
        m = frm.dmd()->prepareLong(today).layout();
        writePng(m, QStringLiteral("dispenses-longues"));
        QCOMPARE(texts(m, QStringLiteral("NOMPRE")), (QStringList{"BERNARD Jean", "CLEMENT Jean"}));
        QCOMPARE(texts(m, QStringLiteral("DISPL")), (QStringList{"Autre enseignement", "E.P.S. totale"}));
        QCOMPARE(texts(m, QStringLiteral("NOMBRE")), (QStringList{"1", "2"}));
        QCOMPARE(texts(m, QStringLiteral("CUMUL")), (QStringList{"92", QString::number(101 + 121 + 96)}));

        // Running on a date: every division whatever the choice; E.P.S. only types 3 and 4.
        frm.rgDivision->rbParDivision->click();
        frm.rgDivision->cbxDivision->setCurrentIndex(0);
        frm.medEnCours->setDate(QDate(2026, 3, 10));
        frm.medSport->setDate(QDate(2025, 10, 5));
        Previews pv;
        frm.previewButton(2)->click();
        frm.previewButton(3)->click();
        QCOMPARE(pv.models.size(), size_t(2));
        QCOMPARE(texts(pv.models[0], QStringLiteral("NOMPRE")), (QStringList{"CLEMENT Jean", "ALBERT Jean"}));
        QCOMPARE(texts(pv.models[0], QStringLiteral("sousTitre1")), QStringList{"En cours le : 10/03/2026"});
        QCOMPARE(pv.models[1].setup.orientation, report::Orientation::Landscape);
        QCOMPARE(texts(pv.models[1], QStringLiteral("NOMPRE")), QStringList{"CLEMENT Jean"});
        QCOMPARE(texts(pv.models[1], QStringLiteral("DISPOBS")), QStringList{"genou"});
        writePng(pv.models[1], QStringLiteral("dispenses-eps"));
    }

    void exemptionMessages()
    {
        Site s;
        s.connect();
        TfrmImpDispense frm(&s.dmd, kEtab, &s.printer);
        frm.okButton()->click();
        frm.medEnCours->setDate(QDate(2026, 3, 10));
        for (int doc = 0; doc < 4; ++doc)
            frm.documentBox(doc)->setChecked(true);
        frm.okButton()->click();
        QCOMPARE(messages(),
                 (QStringList{"Veuillez cocher au moins une liste à imprimer", "Aucune dispense enregistrée",
                              "Aucune dispense supérieure à 3 mois", "Aucune dispense enregistrée à la date donnée",
                              "Aucune dispense E.P.S. à la date donnée"}));
        QCOMPARE(ui::MessageService::transcript().value(1).type, ui::MsgType::Warning);
        QCOMPARE(s.jobs(), 0);
    }
};

QTEST_MAIN(TestRegisters)
#include "test_registers.moc"
