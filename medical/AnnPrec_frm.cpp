/*
 * Builds the previous-years window and its two dialogs. create() asks for the year through
 * TfrmChoixAnnee and opens that year's visits in a TdmdAnnPrec. It then hands the data module to
 * the window, whose read-only grids read its queries directly. Selecting a visit moves the visit
 * query to that row and refreshes the detail grids, the notes and screening buttons and the weight
 * group. The year, notes, screening and observations dialogs run through replaceable hooks, and
 * closing the window closes the data module.
 */
#include "medical/AnnPrec_frm.h"
#include "platform/ui/DialogButtons.h"

#include "core/Main_dmd.h"
#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "medical/RensgtMed_frm.h"
#include "platform/db/ETelmora.h"
#include "platform/db/FbTableModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageService.h"
#include "visits/Dialogs_frm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tlm::medical {

namespace {

// Sets the object name and returns the same pointer, so a widget can be made, named and stored in
// one expression.
template <typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Function-local static shared by every create() call; it runs exec() until setYearChooser
// replaces it for all later windows.
std::function<int(TfrmChoixAnnee &)> &yearChooser()
{
    static std::function<int(TfrmChoixAnnee &)> chooser = [](TfrmChoixAnnee &d) { return d.exec(); };
    return chooser;
}

QTableView *grid(const char *name, db::FbTableModel *model)
{
    auto *g = named(new QTableView, name);
    ui::readOnlyRows(g);
    // The columns start narrow and are widened to their title and data
    // below, rather than all at the header's default width: the grids are
    // small and would cut their last columns. What is still wider than the
    // grid scrolls.
    g->horizontalHeader()->setDefaultSectionSize(g->horizontalHeader()->minimumSectionSize());
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    g->setModel(model);
    ui::styleGrid(g);
    ui::keepColumnsFitted(g);
    return g;
}

// Makes a table model over q with one column per (field, title, width) triple, in list order;
// titles are read as UTF-8 because they hold accented letters such as "Dép.".
std::unique_ptr<db::FbTableModel> model(db::FbQuery *q, const QList<std::tuple<const char *, const char *, int>> &cols)
{
    auto m = std::make_unique<db::FbTableModel>(q);
    for (const auto &[field, title, width] : cols)
        m->addColumn(QString::fromLatin1(field), QString::fromUtf8(title), width);
    return m;
}

} // namespace

// ------------------------------------------------------------------ year dialog

TfrmChoixAnnee::TfrmChoixAnnee(const QStringList &years, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChoixAnnee"));
    setWindowTitle(QStringLiteral("Choix d'une année scolaire"));
    auto *v = new QVBoxLayout(this);
    lbxAnnees = named(new QListWidget, "lbxAnnees");
    // Row 0 is the all-years entry, so the given years start at row 1, and year() maps row 0 to an
    // empty string.
    lbxAnnees->addItem(QStringLiteral("Toutes les années"));
    lbxAnnees->addItems(years);
    // Preselected, so accepting without a click means all years.
    lbxAnnees->setCurrentRow(0);
    v->addWidget(lbxAnnees);
    const ui::OkCancelButtons buttons = ui::makeOkCancel(this);
    bbtOk = buttons.ok;
    bbtAnnuler = buttons.cancel;
    bbtAide = named(buttons.box->addButton(QStringLiteral("Aide"), QDialogButtonBox::HelpRole), "bbtAide");
    v->addWidget(buttons.box);
    // The help button only emits topic 98; whoever connects to helpRequested shows it.
    connect(bbtAide, &QPushButton::clicked, this, [this] { emit helpRequested(98); });
    // A double-click accepts with the clicked row already current, so year() reads that row.
    connect(lbxAnnees, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(260, 260);
}

QString TfrmChoixAnnee::year() const
{
    const int row = lbxAnnees->currentRow();
    // Row 0 ("Toutes les années") and -1 (no current row) both give an empty string, which
    // openVisits takes as all years; row 2 gives the second entry of the list passed in.
    return row <= 0 ? QString() : lbxAnnees->item(row)->text();
}

// ------------------------------------------------------------------ archived screening

TfrmDepistageHisto::TfrmDepistageHisto(db::FbDataSet *screening, int pnum, const QString &caption, const QString &name,
                                       report::ReportPrinter *printer, const QList<visits::PickItem> &requestedBy,
                                       const QList<visits::PickItem> &noticeBy, const QString &weight,
                                       const QString &height, QWidget *parent)
    : QDialog(parent), m_ds(screening), m_pnum(pnum), m_name(name), m_printer(printer)
{
    setObjectName(QStringLiteral("frmDepistageHisto"));
    setWindowTitle(caption);
    auto *v = new QVBoxLayout(this);
    view = new visits::TDepistView(requestedBy, noticeBy, this);
    view->setScreening(screening, pnum, weight, height, true);
    // The observations are opened by the dialog's own button below.
    view->bbtObservations->hide();
    v->addWidget(view);
    auto *box = new QDialogButtonBox;
    bbtObservations =
        named(box->addButton(QStringLiteral("Observations"), QDialogButtonBox::ActionRole), "bbtObservations");
    bbtFermer = named(box->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole), "bbtFermer");
    v->addWidget(box);
    connect(bbtFermer, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbtObservations, &QPushButton::clicked, this, [this] {
        // The observations dialog reads the same archived dataset and visit number, and runs
        // through the execObservations hook.
        visits::TfrmDepistObs dlg(m_ds, m_pnum, m_name, m_printer, true, this);
        execObservations(dlg);
    });
}

// ------------------------------------------------------------------ window

void TfrmAnnPrec::setYearChooser(std::function<int(TfrmChoixAnnee &)> chooser)
{
    // Replaces the shared runner for every later create() call, not only the next one.
    yearChooser() = std::move(chooser);
}

TfrmAnnPrec *TfrmAnnPrec::create(core::TdmdMain *main, int person, QChar kind, const QString &etab, QWidget *parent)
{
    // Owned by the unique_ptr until the window takes it, so a throw from years(), openVisits() or
    // personName() below destroys it.
    auto dmd = std::make_unique<TdmdAnnPrec>(main, person, kind, etab);
    TfrmChoixAnnee choix(dmd->years(), parent);
    // Cancel closes the data module before throwing ChildCancelled, so no window is made.
    if (yearChooser()(choix) != QDialog::Accepted) {
        dmd->close();
        throw frame::ChildCancelled{};
    }
    const QString year = choix.year();
    dmd->openVisits(year);
    const QString name = dmd->personName();
    // An empty year gives "<name> - Historique des années précédentes"; otherwise "<name> -
    // Historique: année <year>".
    const QString caption = year.isEmpty() ? name + QStringLiteral(" - Historique des années précédentes")
                                           : name + QStringLiteral(" - Historique: année ") + year;
    // The window is built while the unique_ptr still owns the data module, so a throw from the
    // constructor frees it; only afterwards does ownership pass to the window as its QObject
    // child.
    auto *w = new TfrmAnnPrec(dmd.get(), caption, nullptr);
    dmd.release()->setParent(w);
    w->setPersonId(person);
    return w;
}

TfrmAnnPrec::TfrmAnnPrec(TdmdAnnPrec *dmd, const QString &caption, QWidget *parent)
    : TChildWindow(frame::ChildKind::PreviousYears, parent), m_dmd(dmd)
{
    // Deleted as soon as it is closed, after closeEvent has closed the data module.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmAnnPrec"));
    setWindowTitle(caption);
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    // Each model reads a query of the data module directly, so those queries must outlive the
    // models; see the destructor.
    m_visits = model(&dmd->IBqryPassages, {{"PDA", "Date", 10},
                                           {"PHA", "Arr.", 5},
                                           {"PHD", "Dép.", 5},
                                           {"PNAT", "Séj.", 4},
                                           {"PSY", "Symptômes", 25},
                                           {"PSD", "Soins donnés", 25},
                                           {"POBS", "Observations", 25},
                                           {"PAU", "Urg.", 4}});
    grdPassages = grid("grdPassages", m_visits.get());
    // Stretch 3 against 4 for the details group below.
    v->addWidget(grdPassages, 3);

    grpDetails = named(new QGroupBox(QStringLiteral(" Détails ")), "grpDetails");
    auto *d = new QGridLayout(grpDetails);
    m_besoins = model(&dmd->IBqryMotifs, {{"MOTLIB", "Besoin(s)", 30}});
    m_liaisons = model(&dmd->IBqryLiaisons, {{"LIAILIB", "Liaison(s)", 25}});
    m_dispenses =
        model(&dmd->IBqryDispenses,
              {{"DISPL", "Dispense(s)", 18}, {"DISPDD", "Début", 10}, {"DISPDF", "Fin", 10}, {"TABLIL", "Auteur", 12}});
    m_avis = model(&dmd->IBqryAvis, {{"AVISLIB", "Avis", 20}, {"RETOUR", "Retour", 6}, {"RAPPEL", "Rappel", 10}});
    grdBesoins = grid("grdBesoins", m_besoins.get());
    grdLiaisons = grid("grdLiaisons", m_liaisons.get());
    grdDispenses = grid("grdDispenses", m_dispenses.get());
    grdAvis = grid("grdAvis", m_avis.get());
    d->addWidget(grdBesoins, 0, 0);
    d->addWidget(grdLiaisons, 0, 1);
    d->addWidget(grdDispenses, 1, 0);
    d->addWidget(grdAvis, 1, 1);
    auto *side = new QVBoxLayout;
    auto *notes = new QHBoxLayout;
    chkNotes = named(new QCheckBox, "chkNotes");
    // Display only: the checkboxes show whether the current visit has notes or a screening, and
    // the buttons beside them open these.
    chkNotes->setEnabled(false);
    bbtNotes = named(new QPushButton(QStringLiteral("Notes")), "bbtNotes");
    notes->addWidget(chkNotes);
    notes->addWidget(bbtNotes);
    side->addLayout(notes);
    auto *dep = new QHBoxLayout;
    chkDepistage = named(new QCheckBox, "chkDepistage");
    chkDepistage->setEnabled(false);
    bbtDepistage = named(new QPushButton(QStringLiteral("Dépistage")), "bbtDepistage");
    dep->addWidget(chkDepistage);
    dep->addWidget(bbtDepistage);
    side->addLayout(dep);
    grpPoids = named(new QGroupBox, "grpPoids");
    auto *pl = new QVBoxLayout(grpPoids);
    lblPoids = named(new QLabel, "lblPoids");
    lblTaille = named(new QLabel, "lblTaille");
    lblImc = named(new QLabel, "lblImc");
    pl->addWidget(lblPoids);
    pl->addWidget(lblTaille);
    pl->addWidget(lblImc);
    side->addWidget(grpPoids);
    side->addStretch();
    // The side column sits in the third column and spans both grid rows.
    d->addLayout(side, 0, 2, 2, 1);
    v->addWidget(grpDetails, 4);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bbtFermer = named(new QPushButton(QStringLiteral("Fermer")), "bbtFermer");
    buttons->addWidget(bbtFermer);
    v->addLayout(buttons);
    setWidget(body);
    resize(776, 462);
    move(0, 0);

    // Screening belongs to pupils only, so staff never see its checkbox or button.
    if (!dmd->isPupil()) {
        chkDepistage->hide();
        bbtDepistage->hide();
    }
    connect(bbtFermer, &QPushButton::clicked, this, [this] { close(); });
    connect(bbtNotes, &QPushButton::clicked, this, &TfrmAnnPrec::showNotes);
    connect(bbtDepistage, &QPushButton::clicked, this, &TfrmAnnPrec::showScreening);
    // The grid's current row drives the visit query's row. On an invalid index the query stays
    // where it is, but the details are still refreshed.
    connect(grdPassages->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        if (i.isValid())
            m_dmd->IBqryPassages.setRowIndex(i.row());
        showDetails();
    });
    // Connected above first, so making row 0 current fires that handler and loads row 0's details.
    if (!dmd->IBqryPassages.isEmpty())
        grdPassages->setCurrentIndex(m_visits->index(0, 0));
    // Also runs when there are no visits, so the buttons and the weight group match an empty list.
    showDetails();
}

// Defaulted here, where FbTableModel is complete. The model members are destroyed before the base
// destructor deletes the QObject children (the data module among them), so each model goes before
// the query it reads.
TfrmAnnPrec::~TfrmAnnPrec() = default;

QString TfrmAnnPrec::visitDate() const
{
    // A null or invalid date gives an empty string.
    return m_dmd->IBqryPassages.value(QStringLiteral("PDA")).toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

void TfrmAnnPrec::showDetails()
{
    // If openDetails throws, the message is shown and the controls keep their previous state.
    try {
        m_dmd->openDetails();
    } catch (...) {
        ui::MessageService::showError(QStringLiteral("Impossible d'afficher les passages de l'année précédente !"));
        return;
    }
    const bool visit = m_dmd->currentVisit() != 0;
    chkNotes->setChecked(m_dmd->hasNotes());
    // Notes can be opened for any current visit, even one with no notes yet; only the checkbox
    // tells whether some exist.
    bbtNotes->setEnabled(visit);
    chkDepistage->setChecked(m_dmd->hasScreening());
    bbtDepistage->setEnabled(m_dmd->hasScreening());
    // Shown for pupils only; for staff the group stays hidden even when IBqryImc has rows.
    const bool weight = m_dmd->isPupil() && m_dmd->hasWeight();
    grpPoids->setVisible(weight);
    if (weight) {
        const auto w = TdmdAnnPrec::weightTexts(m_dmd->IBqryImc.text(QStringLiteral("IMCPOIDS")),
                                                m_dmd->IBqryImc.text(QStringLiteral("IMCTAILLE")));
        lblPoids->setText(w.poids);
        lblTaille->setText(w.taille);
        lblImc->setText(w.imc);
    } else {
        // Cleared so that no earlier visit's values remain while the group is hidden.
        lblPoids->clear();
        lblTaille->clear();
        lblImc->clear();
    }
}

void TfrmAnnPrec::showNotes()
{
    // Without a current visit there is no PNP text to show.
    if (m_dmd->currentVisit() == 0)
        return;
    // Read-only memo of the current visit's PNP text, run through the execDialog hook.
    TfrmMemo dlg(QStringLiteral("Notes pour le passage du ") + visitDate(), m_dmd->personName(),
                 m_dmd->IBqryPassages.text(QStringLiteral("PNP")), 0, true, nullptr, this);
    execDialog(dlg);
}

void TfrmAnnPrec::showScreening()
{
    // Repeats the button's enabling rules, because showScreening is public and can be called
    // directly.
    if (!m_dmd->isPupil() || !m_dmd->hasScreening())
        return;
    try {
        const QString caption = QStringLiteral("Dépistage pour le passage du ") + visitDate() + QStringLiteral(" à ") +
                                m_dmd->IBqryPassages.text(QStringLiteral("PHA"));
        QString weight, height;
        // Weight and height stay empty when the visit has no weight row.
        if (m_dmd->hasWeight()) {
            weight = m_dmd->IBqryImc.text(QStringLiteral("IMCPOIDS"));
            height = m_dmd->IBqryImc.text(QStringLiteral("IMCTAILLE"));
        }
        // The "DD" and "AF" nomenclatures fill the requested-by and notice-by lists, in that
        // parameter order. The printer is null when the window has no context.
        TfrmDepistageHisto dlg(&m_dmd->IBdtsDepistage, m_dmd->currentVisit(), caption, m_dmd->personName(),
                               context() ? &context()->ReportPrinter() : nullptr, m_dmd->codes(QStringLiteral("DD")),
                               m_dmd->codes(QStringLiteral("AF")), weight, height, this);
        execDialog(dlg);
    } catch (...) {
        ui::MessageService::showError(QStringLiteral("Impossible d'éditer les dépistages"));
    }
}

void TfrmAnnPrec::activated()
{
    // Without a host, only the toolbar state is sent. The kind letter is rebuilt from isPupil():
    // 'E' for a pupil, 'P' otherwise.
    if (host())
        host()->setCurrentPerson(personId(), m_dmd->isPupil() ? QLatin1Char('E') : QLatin1Char('P'));
    tellToolbarState(0);
}

void TfrmAnnPrec::closeEvent(QCloseEvent *e)
{
    // The data module's queries and transaction are closed before WA_DeleteOnClose deletes the
    // window; the event is always accepted.
    m_dmd->close();
    e->accept();
}

} // namespace tlm::medical
