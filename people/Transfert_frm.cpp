/*
 * Builds the record-transfer dialog over a TdmdTransfert and registers the menu command that
 * drives it. The command takes the active pupils or staff list and uses its current person as the
 * destination. It opens the data module and runs the dialog through the replaceable runner. After
 * acceptance, it refuses the move while a visit or medical window of either person is open, and
 * otherwise calls transfer and refreshes the list windows. In the dialog, the grid follows the
 * candidate query: selecting a row moves the query, and a successful search moves the query, which
 * the grid then shows.
 */
#include "people/Transfert_frm.h"
#include "platform/ui/DialogButtons.h"

#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "people/PersonList_frm.h"
#include "platform/db/ETelmora.h"
#include "platform/db/FbTableModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tlm::people {

using ui::MessageService;

namespace {

// A function-local static, so the default runner exists before setTransferRunner replaces it; the
// default shows the dialog modally and returns its result code.
TransferRunner &runner()
{
    static TransferRunner r = [](TfrmTransfert &d) { return d.exec(); };
    return r;
}

// Sets the Qt object name and returns the same pointer, so a widget can be created, named and
// stored in one expression.
template <typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Whether a visit or medical-information window of one of these people is
// open in the establishment of the list.
bool recordWindowOpen(const frame::TChildWindow *list, const QList<int> &people)
{
    // A list window outside any MDI area has no sibling windows, so nothing blocks the transfer.
    QMdiArea *area = list->mdiArea();
    if (!area)
        return false;
    for (QMdiSubWindow *s : area->subWindowList()) {
        auto *w = qobject_cast<frame::TChildWindow *>(s);
        // All three tests must hold for a window to block: the same tag as the list, a visit or
        // medical kind, and a person among those given.
        if (w && w->tag() == list->tag() &&
            (w->kind() == frame::ChildKind::Visit || w->kind() == frame::ChildKind::Medical) &&
            people.contains(w->personId()))
            return true;
    }
    return false;
}

} // namespace

QString transferRefusalText()
{
    return QStringLiteral("Impossible de transférer le dossier : une fenêtre est ouverte pour cette personne");
}

// The runner stays in force for every later command until replaced again; only a result of
// QDialog::Accepted lets the transfer go ahead.
void setTransferRunner(TransferRunner r)
{
    runner() = std::move(r);
}

TfrmTransfert::TfrmTransfert(TdmdTransfert *dmd, QWidget *parent) : QDialog(parent), m_dmd(dmd)
{
    setObjectName(QStringLiteral("frmTransfert"));
    setWindowTitle(QStringLiteral("Transfert de dossier vers ") + dmd->destinationName());
    auto *v = new QVBoxLayout(this);
    lblTitre = named(new QLabel(dmd->isPupil() ? QStringLiteral("Transfert de dossier d'un élève")
                                               : QStringLiteral("Transfert de dossier d'un personnel")),
                     "lblTitre");
    QFont f = lblTitre->font();
    f.setBold(true);
    lblTitre->setFont(f);
    v->addWidget(lblTitre);

    // The grid reads the candidate query through an FbTableModel owned by m_model, which the
    // dialog keeps alive as long as the view.
    grdCandidats = named(new QTableView, "grdCandidats");
    ui::readOnlyRows(grdCandidats);
    m_model = std::make_unique<db::FbTableModel>(&dmd->IBqryCandidats);
    m_model->addColumn(dmd->nameField(), QStringLiteral("Nom"), 25);
    m_model->addColumn(dmd->firstNameField(), QStringLiteral("Prénom"), 25);
    grdCandidats->setModel(m_model.get());
    ui::styleGrid(grdCandidats);
    ui::keepColumnsFitted(grdCandidats);
    v->addWidget(grdCandidats);

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Rechercher")));
    edtRechercher = named(new QLineEdit, "edtRechercher");
    edtRechercher->setMaxLength(25);
    search->addWidget(edtRechercher);
    v->addLayout(search);

    lblExplication = named(
        new QLabel(dmd->isPupil()
                       ? QStringLiteral("Les données de l'élève sélectionné dans la grille ci-dessus vont être "
                                        "transférées vers :")
                       : QStringLiteral("Les données de la personne sélectionnée dans la grille ci-dessus vont être "
                                        "transférées vers :")),
        "lblExplication");
    lblExplication->setWordWrap(true);
    v->addWidget(lblExplication);
    auto *form = new QFormLayout;
    lblNom = named(new QLabel(dmd->destinationName()), "lblNom");
    lblNom->setFont(f);
    form->addRow(lblNom);
    lblNaissance = named(new QLabel(dmd->destinationBirth().toString(QStringLiteral("dd/MM/yyyy"))), "lblNaissance");
    form->addRow(QStringLiteral("Né(e) le :"), lblNaissance);
    lblDivision = named(new QLabel(dmd->destinationDivision()), "lblDivision");
    // The division row is added for pupils only; for staff the label still exists but is hidden,
    // so the member is never null.
    if (dmd->isPupil())
        form->addRow(QStringLiteral("Division :"), lblDivision);
    else
        lblDivision->hide();
    v->addLayout(form);

    const ui::OkCancelButtons buttons = ui::makeOkCancel(this);
    bbtOk = buttons.ok;
    bbtAnnuler = buttons.cancel;
    v->addWidget(buttons.box);
    // A double-click goes through the overridden accept, so it asks the same confirmation as OK.
    connect(grdCandidats, &QTableView::doubleClicked, this, &TfrmTransfert::accept);
    // Keeps the query's current row in step with the grid, because candidateId and question read
    // that row.
    connect(grdCandidats->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                if (i.isValid())
                    m_dmd->IBqryCandidats.setRowIndex(i.row());
            });
    // textEdited fires only on user edits, so the setText below does not re-enter this handler;
    // the cursor is put back because setText moves it to the end.
    connect(edtRechercher, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = edtRechercher->cursorPosition();
        edtRechercher->setText(t.toUpper());
        edtRechercher->setCursorPosition(pos);
        if (m_dmd->search(t))
            showCurrent();
    });
    // Selects the query's starting row once the model and connections exist.
    showCurrent();
    resize(460, 480);
}

TfrmTransfert::~TfrmTransfert() = default;

void TfrmTransfert::showCurrent()
{
    // An empty query has no row to select, and the grid keeps no current index.
    if (!m_dmd->IBqryCandidats.isEmpty())
        grdCandidats->setCurrentIndex(m_model->index(m_dmd->IBqryCandidats.rowIndex(), 0));
}

void TfrmTransfert::accept()
{
    // With no candidate (id 0), OK does nothing and the dialog stays open.
    if (m_dmd->candidateId() == 0)
        return;
    if (!MessageService::askYesNo(m_dmd->question()))
        return;
    QDialog::accept();
}

void registerTransfer(frame::TFrameRegistry &frame)
{
    frame.addCommand(QStringLiteral("mniTransfert"), [](const frame::CommandRequest &r) {
        auto *list = qobject_cast<TfrmPersonList *>(r.host.activeChild());
        // Any other kind of active window leaves the command without effect.
        if (!list || (list->kind() != frame::ChildKind::PupilList && list->kind() != frame::ChildKind::StaffList))
            return;
        // A list with no current person (id 0) gives no destination, so nothing is opened.
        const int dest = list->dmd()->currentId();
        if (dest == 0)
            return;
        try {
            TdmdTransfert dmd(&r.dmd, list->dmd()->etab(),
                              list->kind() == frame::ChildKind::PupilList ? QLatin1Char('E') : QLatin1Char('P'), dest);
            dmd.open();
            TfrmTransfert dlg(&dmd, r.parent);
            // Any result other than Accepted ends the command without moving or refreshing
            // anything.
            if (runner()(dlg) != QDialog::Accepted)
                return;
            // Read after the dialog has closed, from the query row the dialog left current.
            const int source = dmd.candidateId();
            // Checked after the dialog and just before moving, so windows opened while the dialog
            // was showing count too.
            if (recordWindowOpen(list, {source, dest})) {
                MessageService::showError(transferRefusalText());
                return;
            }
            dmd.transfer(source);
        } catch (const ETelmora &e) {
            MessageService::showError(e.message());
            return;
        }
        // Reached only after a transfer that did not throw, so a refused or failed move leaves the
        // lists as they were.
        r.host.RefreshListWindows();
        list->refreshData();
    });
}

} // namespace tlm::people
