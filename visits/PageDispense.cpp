/*
 * Builds the "Dispense(s)" page and runs its edits: a grid of the exemptions from the pupil's
 * other visits, an entry panel (type list, dates, author, observations) and a grid of this visit's
 * exemptions. "Enregistrer" checks the panel with checkExemption, then either adds one row per
 * selected type or, after Modifier, updates the current row. m_editing is the shared mode flag: it
 * locks the type list and the visit grid, blanks the toolbar state and blocks Supprimer, and
 * resetPanel is the one place that clears it. Every write goes through data(); an ETelmora failure
 * is shown and the panel is left as typed.
 */
#include "visits/PageDispense.h"

#include "frame/WorkContext.h"
#include "platform/base/Clock.h"
#include "platform/db/ETelmora.h"
#include "platform/db/FbTableModel.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/MessageService.h"
#include "reports/PagePrints.h"
#include "visits/PageWidgets.h"
#include "visits/PassagePages_dmd.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tlm::visits {

using frame::TChildWindow;
using ui::MessageService;

TPageDispense::TPageDispense(TfrmPassage *w)
    : TPassagePage(w, QStringLiteral("tbsDisp"), QStringLiteral("Dispense(s)"), 75)
{
    TdmdPassagePages &d = data();
    auto *grid = new QGridLayout(this);

    // Both grids keep their models in unique_ptr members, so each model lives as long as the page
    // whose QTableView shows it.
    m_histoModel = std::make_unique<db::FbTableModel>(&d.IBqryDispHisto);
    m_histoModel->addColumn(QStringLiteral("DISPL"), QStringLiteral("Libellé"), 20);
    m_histoModel->addColumn(QStringLiteral("DISPDD"), QStringLiteral("Date début"), 10);
    m_histoModel->addColumn(QStringLiteral("DISPDF"), QStringLiteral("Date fin"), 10);
    m_histoModel->addColumn(QStringLiteral("AUTEUR"), QStringLiteral("Auteur"), 20);
    m_histoModel->addColumn(QStringLiteral("PDA"), QStringLiteral("Date passage"), 10);
    m_histoModel->addColumn(QStringLiteral("PHA"), QStringLiteral("Heure passage"), 6);
    grdHisto = dataGrid("grdHisto", m_histoModel.get());
    auto *h = new QVBoxLayout;
    h->addWidget(grdHisto);
    grid->addWidget(groupOf(QStringLiteral(" Historique (autres passages) "), h), 0, 0, 1, 2);

    lbxTypes = named("lbxTypesDisp", new QListWidget);
    // Several types can be recorded in one "Enregistrer", because addExemptions receives every
    // selected id. Each item keeps its id under Qt::UserRole, and Enregistrer and Modifier read it
    // back from there.
    lbxTypes->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const PickItem &i : d.exemptionTypes()) {
        auto *it = new QListWidgetItem(i.label, lbxTypes);
        it->setData(Qt::UserRole, i.id);
    }
    lbxTypes->setMaximumWidth(200);
    auto *panel = new QFormLayout;
    medDebut = named("medDebut", new ui::MaskedDateEdit);
    medFin = named("medFin", new ui::MaskedDateEdit);
    medDebut->setMaximumWidth(90);
    medFin->setMaximumWidth(90);
    // Enregistrer treats a null comboValue of this combo as "no author" and refuses the entry.
    cbxAuteur = pickCombo("cbxAuteur", w->dmd().codes(QStringLiteral("DI")));
    memObservations = named("memObsDisp", new QPlainTextEdit);
    memObservations->setMaximumHeight(50);
    panel->addRow(QStringLiteral("Date début"), medDebut);
    panel->addRow(QStringLiteral("Date fin"), medFin);
    panel->addRow(QStringLiteral("Auteur"), cbxAuteur);
    panel->addRow(QStringLiteral("Observations :"), memObservations);
    auto *buttons = new QHBoxLayout;
    bbtEnregistrer = named("bbtEnregistrer", new QPushButton(QStringLiteral("Enregistrer")));
    bbtEffacer = named("bbtEffacer", new QPushButton(QStringLiteral("Effacer")));
    buttons->addStretch();
    buttons->addWidget(bbtEnregistrer);
    buttons->addWidget(bbtEffacer);
    panel->addRow(buttons);
    auto *entry = new QHBoxLayout;
    entry->addWidget(lbxTypes);
    entry->addLayout(panel, 1);
    grid->addLayout(entry, 1, 0, 1, 2);

    m_model = std::make_unique<db::FbTableModel>(&d.IBdtsDisp);
    m_model->addColumn(QStringLiteral("DISPL"), QStringLiteral("Libellé"), 20);
    m_model->addColumn(QStringLiteral("DISPDD"), QStringLiteral("Date début"), 10);
    m_model->addColumn(QStringLiteral("DISPDF"), QStringLiteral("Date fin"), 10);
    m_model->addColumn(QStringLiteral("AUTEUR"), QStringLiteral("Auteur"), 20);
    m_model->addColumn(QStringLiteral("DISPOBS"), QStringLiteral("Observation(s)"), 30);
    // Only the first line of the observation.
    m_model->setColumnFormat(QStringLiteral("DISPOBS"),
                             [](const QVariant &v) { return v.toString().section(QLatin1Char('\n'), 0, 0); });
    // The grid shows only the first line of DISPOBS. Enregistrer and Modifier always move the full
    // text.
    grdDispenses = dataGrid("grdDispenses", m_model.get());
    grid->addWidget(grdDispenses, 2, 0, 1, 2);
    // Only the two grids share the spare height; the entry row between them keeps its natural
    // size.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);

    connect(bbtEnregistrer, &QPushButton::clicked, this, &TPageDispense::Enregistrer);
    connect(bbtEffacer, &QPushButton::clicked, this, &TPageDispense::Effacer);
    connect(grdDispenses, &QTableView::doubleClicked, this, &TPageDispense::Modifier);
    // Caps the observation at 100 characters; pasting 120 keeps the first 100. The QSignalBlocker
    // stops setPlainText from firing textChanged back into this lambda. The cursor is moved to the
    // end because setPlainText resets it.
    connect(memObservations, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = memObservations->toPlainText();
        if (t.size() > 100) {
            QSignalBlocker block(memObservations);
            memObservations->setPlainText(t.left(100));
            memObservations->moveCursor(QTextCursor::End);
        }
    });
}

TPageDispense::~TPageDispense() = default;

TdmdPassagePages &TPageDispense::data() const
{
    return TdmdPassagePages::of(m_window->dmd());
}

void TPageDispense::load()
{
    // The exemptions are opened before resetPanel, so the grids show this visit's rows when the
    // panel is cleared.
    data().openExemptions();
    resetPanel();
}

bool TPageDispense::hasData() const
{
    return !data().IBdtsDisp.isEmpty();
}

int TPageDispense::toolbarState() const
{
    // Returns state 0 while a row is being modified or when the visit has no exemption; otherwise
    // the state depends only on whether the window is read-only.
    if (m_editing || !hasData())
        return 0;
    return m_window->isReadOnly() ? 3 : 7;
}

void TPageDispense::resetPanel()
{
    m_editing = false;
    lbxTypes->clearSelection();
    lbxTypes->setEnabled(true);
    // Both dates default to today, so a one-day exemption passes checkExemption without retyping
    // (an end equal to the start is accepted).
    medDebut->setDate(base::Clock::today());
    medFin->setDate(base::Clock::today());
    cbxAuteur->setCurrentIndex(0);
    memObservations->clear();
    grdDispenses->setEnabled(true);
}

void TPageDispense::Enregistrer()
{
    // Ids are collected in list order. In edit mode the list is disabled and shows only the row's
    // own type, so the ids matter only when adding.
    QList<int> types;
    for (int r = 0; r < lbxTypes->count(); ++r)
        if (lbxTypes->item(r)->isSelected())
            types << lbxTypes->item(r)->data(Qt::UserRole).toInt();
    ExemptionEntries e;
    e.start = medDebut->date();
    e.end = medFin->date();
    e.typesChosen = int(types.size());
    e.authorChosen = !comboValue(cbxAuteur).isNull();
    // The first failing check wins, in this order: start, end, end before start, no type, no
    // author.
    if (const QString refusal = checkExemption(e); !refusal.isEmpty()) {
        MessageService::showError(refusal);
        return;
    }
    const ExemptionEntry entry{e.start, e.end, comboValue(cbxAuteur).toString(), memObservations->toPlainText()};
    try {
        // An update is given only the entry, with no row id, so it acts on the current row of
        // IBdtsDisp; Modifier keeps that row current by disabling the grid.
        if (m_editing)
            data().updateExemption(entry);
        else
            data().addExemptions(types, entry);
    } catch (const ETelmora &x) {
        // On failure the panel and the edit mode stay as they are, so the user can correct and
        // retry; markChanged is not called.
        MessageService::showError(x.message());
        return;
    }
    resetPanel();
    markChanged();
}

void TPageDispense::Effacer()
{
    resetPanel();
    // Effacer writes nothing, so it calls only pageEdited and never markChanged; resetPanel has
    // already left edit mode.
    m_window->pageEdited(this);
}

void TPageDispense::Modifier()
{
    db::FbDataSet &ds = data().IBdtsDisp;
    if (m_window->isReadOnly() || ds.isEmpty())
        return;
    // Only the item whose id equals the row's DISPI is selected. If none matches, nothing is
    // selected, and the next "Enregistrer" is refused with "Indiquer au moins un type de
    // dispense".
    const int dispi = ds.value(QStringLiteral("DISPI")).toInt();
    lbxTypes->clearSelection();
    for (int r = 0; r < lbxTypes->count(); ++r)
        if (lbxTypes->item(r)->data(Qt::UserRole).toInt() == dispi)
            lbxTypes->item(r)->setSelected(true);
    medDebut->setDate(ds.value(QStringLiteral("DISPDD")).toDate());
    medFin->setDate(ds.value(QStringLiteral("DISPDF")).toDate());
    // The author code is read from DISPMF and trimmed before the combo is set, while the grid
    // shows AUTEUR.
    setComboValue(cbxAuteur, ds.text(QStringLiteral("DISPMF")).trimmed());
    memObservations->setPlainText(ds.value(QStringLiteral("DISPOBS")).toString());
    lbxTypes->setEnabled(false);
    grdDispenses->setEnabled(false);
    m_editing = true;
    m_window->pageEdited(this);
}

void TPageDispense::Supprimer()
{
    // Deletion is silently ignored while a row is being modified, so the row under edit cannot
    // vanish before it is saved.
    if (m_window->isReadOnly() || m_editing || data().IBdtsDisp.isEmpty())
        return;
    if (!MessageService::askYesNo(QStringLiteral("Etes-vous sûr de vouloir supprimer la dispense ?")))
        return;
    try {
        data().deleteExemption();
    } catch (const ETelmora &x) {
        MessageService::showError(x.message());
        return;
    }
    resetPanel();
    markChanged();
}

bool TPageDispense::handles(TChildWindow::EditCommand c) const
{
    // Only these three toolbar commands reach run; any other command is left to the window.
    return c == TChildWindow::EditCommand::Modifier || c == TChildWindow::EditCommand::Supprimer ||
           c == TChildWindow::EditCommand::Imprimer;
}

void TPageDispense::run(TChildWindow::EditCommand c)
{
    switch (c) {
    case TChildWindow::EditCommand::Modifier:
        Modifier();
        break;
    case TChildWindow::EditCommand::Supprimer:
        Supprimer();
        break;
    case TChildWindow::EditCommand::Imprimer:
        printForm();
        break;
    default:
        break;
    }
}

void TPageDispense::printForm()
{
    db::FbDataSet &ds = data().IBdtsDisp;
    if (ds.isEmpty()) {
        MessageService::showInformation(QStringLiteral("Aucune dispense à imprimer"));
        return;
    }
    const QDate start = ds.value(QStringLiteral("DISPDD")).toDate();
    // The form looks at every exemption row of the visit, keeping those whose start date equals
    // the current row's start date.
    const ExemptionForm f = exemptionForm(data().exemptionRows(), start);
    if (!f.atelier && !f.eps) {
        MessageService::showInformation(
            QStringLiteral("Aucune dispense ponctuelle (Ateliers ou EPS) établie par l'infirmière à imprimer"));
        return;
    }
    frame::TWorkContext *ctx = m_window->context();
    // Without a work context there is no printer, so nothing is printed and no message is shown.
    if (!ctx)
        return;
    reports::ExemptionFormData d;
    d.name = m_window->person().fullName();
    d.division = m_window->person().division;
    d.atelier = f.atelier;
    d.eps = f.eps;
    d.start = start;
    d.printed = base::Clock::today();
    // The nurse named on the form is the logged-in user, not the author stored on the rows.
    d.nurse = m_window->dmd().nurseName(m_window->dmd().userMifId());
    reports::printExemptionForm(ctx->ReportPrinter(), d);
}

} // namespace tlm::visits
