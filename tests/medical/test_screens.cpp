// Pictures of the medical windows and the transfer dialog, written into the
// build folder (screens/) to be looked at: nothing clipped, nothing missing.

#include "MedicalFixture.h"

#include "medical/AnnPrec_frm.h"
#include "medical/RensgtMed_frm.h"
#include "people/Transfert_frm.h"

#include <QDir>
#include <QHeaderView>
#include <QMdiArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace tlm;
using medicaltest::Scene;

namespace {

// Builds the output path from TELMORA_BINARY_DIR, or the system temp folder when that variable is
// unset, and creates it on every call; mkpath also succeeds when the folder already exists.
QString screens()
{
    const QString dir = qEnvironmentVariable("TELMORA_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screens");
    QDir().mkpath(dir);
    return dir;
}

// Shows the widget and waits 50 ms so layout and painting are done before grabbing. QVERIFY fails
// the running test if the PNG cannot be written, but it returns only from this helper, so the
// caller carries on.
void save(QWidget *w, const QString &name)
{
    w->show();
    QTest::qWait(50);
    QVERIFY(w->grab().save(screens() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

} // namespace

class TestScreens : public QObject
{
    Q_OBJECT
private slots:
    void medicalPages()
    {
        Scene s;
        // A fixed 800×500 area gives every picture the same size.
        s.host.area().resize(800, 500);
        // The infirmary sheet and two vaccinations, one with a null date, give the pages something
        // to show.
        s.v.tdb().addInfirmarySheet(s.v.pupilId, true, false, true);
        s.v.tdb().addVaccination(s.v.pupilId, 10, QDate(2015, 1, 5), QStringLiteral("I1"));
        s.v.tdb().addVaccination(s.v.pupilId, 1, QDate(), QStringLiteral("AJ"));
        auto *w = s.open<medical::TfrmRensgtMed>(frame::ChildKind::Medical, s.v.pupilId);
        QVERIFY(w);
        // The names follow the page indexes 0 to 2 of pgcRensgt; each pass switches the page and
        // saves the same window again.
        const char *names[] = {"medical_infirmerie", "medical_pathologie", "medical_vaccins"};
        for (int i = 0; i < 3; ++i) {
            w->pgcRensgt->setCurrentIndex(i);
            save(w, QString::fromLatin1(names[i]));
        }
    }

    void previousYears()
    {
        Scene s;
        s.host.area().resize(800, 500);
        // A single history visit with every part filled in (reasons, links, notices, one empty
        // exemption, weight row, screening), so each grid of the previous-years window has a row.
        test::TestDatabase::HistoryVisit h;
        h.persnum = s.v.pupilId;
        h.rne = s.v.rne;
        h.symptomes = QStringLiteral("Maux de tête");
        h.soins = QStringLiteral("Repos");
        h.notes = QStringLiteral("Notes");
        h.motifs = {{QStringLiteral("T"), 1}};
        h.liaisons = {1};
        h.avis = {1};
        h.dispenses = {{}};
        h.poidsRow = true;
        h.poids = QStringLiteral("32,5");
        h.taille = QStringLiteral("1,40");
        h.depistage = true;
        s.v.tdb().addHistoryVisit(h);
        QStringList listed;
        // The chooser hook takes the place of the modal year dialog: it saves a picture of it and
        // answers Accepted, so the window opens without anyone clicking. The hook is static, so
        // the normal exec() is put back at the end.
        medical::TfrmAnnPrec::setYearChooser([&](medical::TfrmChoixAnnee &d) {
            save(&d, QStringLiteral("annprec_choix"));
            return int(QDialog::Accepted);
        });
        // The window is opened without an id, so the pupil is made current first.
        s.host.context().setCurrentPerson(s.v.pupilId, QLatin1Char('E'));
        auto *w = qobject_cast<medical::TfrmAnnPrec *>(s.host.open(frame::ChildKind::PreviousYears));
        QVERIFY(w);
        save(w, QStringLiteral("annprec"));
        // At the window's opening size the visit and notice grids show every
        // column; a grid whose columns are wider than its place scrolls to them.
        const auto inView = [](QTableView *g) { return g->horizontalHeader()->length() <= g->viewport()->width(); };
        QVERIFY(inView(w->grdPassages));
        QVERIFY(inView(w->grdAvis));
        // Every other grid must either fit or show its horizontal scroll bar; the grid's object
        // name labels a failure.
        for (QTableView *g : w->findChildren<QTableView *>())
            QVERIFY2(inView(g) || g->horizontalScrollBar()->isVisible(), qPrintable(g->objectName()));
        medical::TfrmAnnPrec::setYearChooser([](medical::TfrmChoixAnnee &d) { return d.exec(); });
    }

    void transferDialog()
    {
        Scene s;
        s.v.pupil(QStringLiteral("MARTIN"), QStringLiteral("Léa"));
        s.host.context().setCurrentPerson(s.v.pupilId, QLatin1Char('E'));
        auto *list = s.host.open(frame::ChildKind::PupilList);
        QVERIFY(list);
        list->locatePerson(s.v.pupilId);
        // The runner saves a picture of the transfer dialog and answers Rejected, so no transfer
        // is carried out; the normal runner is set back afterwards.
        people::setTransferRunner([](people::TfrmTransfert &d) {
            save(&d, QStringLiteral("transfert"));
            return int(QDialog::Rejected);
        });
        QVERIFY(s.host.runCommand(QStringLiteral("mniTransfert")));
        people::setTransferRunner([](people::TfrmTransfert &d) { return d.exec(); });
    }
};

QTEST_MAIN(TestScreens)
#include "test_screens.moc"
