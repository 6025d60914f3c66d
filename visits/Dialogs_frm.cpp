/*
 * Builds three modal dialogs in code. Each one works directly on the dataset or query its caller
 * passes in, without a copy. The accident grid keeps the query's current row in step with its
 * selection, so chosenVisit reads the highlighted accident. The notice dialog writes RETOUR on
 * each toggle, and writes RAPPEL and QUAINF on OK, but leaves posting to the caller. The
 * observations dialog writes every change of the memo into DEPOBS, starting a screening row when
 * there is none, and posts on close.
 */
#include "visits/Dialogs_frm.h"

#include "platform/db/FbDataSet.h"
#include "platform/db/FbTableModel.h"
#include "platform/report/Report.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MaskedDateEdit.h"
#include "visits/Passage_dmd.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tlm::visits {

namespace {

// Each button gets an object name so it can be found by name, as the other widgets are.
QPushButton *button(QDialogButtonBox *box, const QString &text, const char *name, QDialogButtonBox::ButtonRole role)
{
    QPushButton *b = box->addButton(text, role);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// ------------------------------------------------------------ accidents

TfrmAccident::TfrmAccident(db::FbQuery *accidents, const QString &name, QWidget *parent)
    : QDialog(parent), m_query(accidents)
{
    setObjectName(QStringLiteral("frmAccident"));
    setWindowTitle(QStringLiteral("Fiche accident"));
    auto *v = new QVBoxLayout(this);
    auto *lbl = new QLabel(name);
    lbl->setObjectName(QStringLiteral("lblNom"));
    v->addWidget(lbl);
    grdAccidents = new QTableView;
    grdAccidents->setObjectName(QStringLiteral("grdAccidents"));
    ui::readOnlyRows(grdAccidents);
    grdAccidents->verticalHeader()->hide();
    m_model = std::make_unique<db::FbTableModel>(accidents);
    m_model->addColumn(QStringLiteral("NATURE"), QStringLiteral("Nature"), 30);
    m_model->addColumn(QStringLiteral("ACCDATE"), QStringLiteral("Date"), 10);
    m_model->addColumn(QStringLiteral("ACCHEURE"), QStringLiteral("Heure"), 6);
    grdAccidents->setModel(m_model.get());
    grdAccidents->horizontalHeader()->setStretchLastSection(true);
    ui::styleGrid(grdAccidents);
    ui::keepColumnsFitted(grdAccidents);
    v->addWidget(grdAccidents);
    auto *box = new QDialogButtonBox;
    bbtOk = button(box, QStringLiteral("OK"), "bbtOk", QDialogButtonBox::AcceptRole);
    bbtFermer = button(box, QStringLiteral("Fermer"), "bbtFermer", QDialogButtonBox::RejectRole);
    bbtAide = button(box, QStringLiteral("Aide"), "bbtAide", QDialogButtonBox::HelpRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // 97 is the help topic sent with the signal; the dialog itself shows nothing.
    connect(bbtAide, &QPushButton::clicked, this, [this] { emit helpRequested(97); });
    connect(grdAccidents, &QTableView::doubleClicked, this, &QDialog::accept);
    // Moving the grid's current row moves the query's row, and chosenVisit depends on that.
    connect(grdAccidents->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                if (i.isValid())
                    m_query->setRowIndex(i.row());
            });
    v->addWidget(box);
    // The first accident is made current at opening. With an empty query no row is current, and
    // chosenVisit returns 0.
    if (!accidents->isEmpty()) {
        accidents->first();
        grdAccidents->setCurrentIndex(m_model->index(0, 0));
    }
    resize(440, 260);
}

TfrmAccident::~TfrmAccident() = default;

int TfrmAccident::chosenVisit() const
{
    return m_query->isEmpty() ? 0 : m_query->value(QStringLiteral("PNUM")).toInt();
}

// ------------------------------------------------------------ notice answer

TfrmAvisRet::TfrmAvisRet(db::FbDataSet *notice, const QString &label, QWidget *parent) : QDialog(parent), m_ds(notice)
{
    setObjectName(QStringLiteral("frmAvisRet"));
    setWindowTitle(QStringLiteral("Mise à jour avis - ") + label);
    auto *v = new QVBoxLayout(this);
    auto *retour = new QGroupBox(QStringLiteral(" Retour "));
    auto *rf = new QFormLayout(retour);
    chkRetour = new QCheckBox(QStringLiteral("Retour"));
    chkRetour->setObjectName(QStringLiteral("chkRetour"));
    // Only "O", after trimming, counts as checked; any other stored value shows unchecked.
    chkRetour->setChecked(notice->text(QStringLiteral("RETOUR")).trimmed() == QLatin1String("O"));
    edtQualite = new QLineEdit(notice->text(QStringLiteral("QUAINF")).trimmed());
    edtQualite->setObjectName(QStringLiteral("edtQualite"));
    edtQualite->setMaxLength(30);
    rf->addRow(chkRetour);
    rf->addRow(QStringLiteral("Qualité retour information"), edtQualite);
    v->addWidget(retour);
    auto *nonRetour = new QGroupBox(QStringLiteral(" Non retour "));
    auto *nf = new QFormLayout(nonRetour);
    medRappel = new ui::MaskedDateEdit;
    medRappel->setObjectName(QStringLiteral("medRappel"));
    medRappel->setDate(notice->value(QStringLiteral("RAPPEL")).toDate());
    nf->addRow(QStringLiteral("Date de rappel"), medRappel);
    v->addWidget(nonRetour);
    auto *box = new QDialogButtonBox;
    bbtOk = button(box, QStringLiteral("OK"), "bbtOk", QDialogButtonBox::AcceptRole);
    bbtAnnuler = button(box, QStringLiteral("Annuler"), "bbtAnnuler", QDialogButtonBox::RejectRole);
    bbtAide = button(box, QStringLiteral("Aide"), "bbtAide", QDialogButtonBox::HelpRole);
    v->addWidget(box);
    // The row changes on each toggle, even when the dialog is later cancelled; undoing it rests on
    // the caller abandoning the edit.
    connect(chkRetour, &QCheckBox::toggled, this, [this](bool on) {
        m_ds->setValue(QStringLiteral("RETOUR"), on ? QStringLiteral("O") : QStringLiteral("N"));
    });
    connect(medRappel, &QLineEdit::editingFinished, this, &TfrmAvisRet::writeReminder);
    // The reminder is written again on OK because leaving the date field may not have raised
    // editingFinished before the button was pressed.
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        writeReminder();
        m_ds->setValue(QStringLiteral("QUAINF"), edtQualite->text());
        accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(bbtAide, &QPushButton::clicked, this, [this] { emit helpRequested(96); });
}

void TfrmAvisRet::writeReminder()
{
    // A blank or invalid date stores null rather than a partial date.
    m_ds->setValue(QStringLiteral("RAPPEL"),
                   medRappel->isBlank() || !medRappel->isValidDate() ? QVariant() : QVariant(medRappel->date()));
}

// ------------------------------------------------------------ screening observations

TfrmDepistObs::TfrmDepistObs(db::FbDataSet *screening, int pnum, const QString &name, report::ReportPrinter *printer,
                             bool readOnly, QWidget *parent)
    : QDialog(parent), m_ds(screening), m_pnum(pnum), m_name(name), m_printer(printer), m_readOnly(readOnly)
{
    setObjectName(QStringLiteral("frmDepistObs"));
    setWindowTitle(QStringLiteral("Observations"));
    auto *v = new QVBoxLayout(this);
    auto *lbl = new QLabel(name);
    lbl->setObjectName(QStringLiteral("lblNom"));
    v->addWidget(lbl);
    memObservations = new QPlainTextEdit;
    memObservations->setObjectName(QStringLiteral("memObservations"));
    // m_loading stops typed() from counting the initial setPlainText as an edit by the user.
    m_loading = true;
    if (!screening->isEmpty())
        memObservations->setPlainText(screening->value(QStringLiteral("DEPOBS")).toString());
    m_loading = false;
    memObservations->setReadOnly(readOnly);
    v->addWidget(memObservations);
    auto *box = new QDialogButtonBox;
    bbtImprimer = button(box, QStringLiteral("Imprimer"), "bbtImprimer", QDialogButtonBox::ActionRole);
    bbtFermer = button(box, QStringLiteral("Fermer"), "bbtFermer", QDialogButtonBox::RejectRole);
    v->addWidget(box);
    connect(memObservations, &QPlainTextEdit::textChanged, this, &TfrmDepistObs::typed);
    // Fermer goes through the overridden done(), so any pending edit is posted.
    connect(bbtFermer, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(bbtImprimer, &QPushButton::clicked, this, [this] {
        // With no printer, Imprimer does nothing.
        if (!m_printer)
            return;
        report::ReportDefinition def;
        def.name = QStringLiteral("ObservationsDepistage");
        def.detail.heightMm = 20;
        def.detail.add(report::fieldElement(QStringLiteral("NOM"), QRectF(0, 0, 197, 6), QStringLiteral("NOM"),
                                            report::FontSpec{QStringLiteral("Arial"), 11, true}));
        report::Element obs =
            report::fieldElement(QStringLiteral("DEPOBS"), QRectF(0, 10, 197, 5), QStringLiteral("DEPOBS"));
        obs.wordWrap = true;
        obs.stretch = true;
        def.detail.add(obs);
        // The memo's current text is printed, whatever has been stored in the row.
        report::Record r{{QStringLiteral("NOM"), m_name}, {QStringLiteral("DEPOBS"), memObservations->toPlainText()}};
        m_printer->print(report::layoutReport(def, report::Rows{r}));
    });
    resize(460, 320);
}

void TfrmDepistObs::typed()
{
    if (m_loading || m_readOnly)
        return;
    QString t = memObservations->toPlainText();
    // Pasting 1200 characters leaves the first 1000, with the cursor at the end. m_loading keeps
    // the textChanged raised by setPlainText from re-entering this method.
    if (t.size() > 1000) {
        // At most 1000 characters.
        m_loading = true;
        t = t.left(1000);
        memObservations->setPlainText(t);
        memObservations->moveCursor(QTextCursor::End);
        m_loading = false;
    }
    // An empty dataset gets a new screening for m_pnum. A browsing row is put in edit, and a row
    // already being inserted or edited is written as it is.
    if (m_ds->isEmpty())
        TdmdPassage::startScreening(*m_ds, m_pnum);
    else if (m_ds->state() == db::FbDataSetState::Browse)
        m_ds->edit();
    m_ds->setValue(QStringLiteral("DEPOBS"), t);
    m_edited = true;
}

void TfrmDepistObs::done(int)
{
    // The row is posted only when this dialog changed it and it is still being edited or inserted.
    if (m_edited && m_ds->state() != db::FbDataSetState::Browse)
        m_ds->post();
    // The requested result is ignored. Only non-blank text gives Accepted, so a memo holding only
    // spaces closes as Rejected.
    QDialog::done(memObservations->toPlainText().trimmed().isEmpty() ? QDialog::Rejected : QDialog::Accepted);
}

} // namespace tlm::visits
