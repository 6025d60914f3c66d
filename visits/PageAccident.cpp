/*
 * Builds and runs the accident page of a visit window: a form with date, time, place, lesion and
 * circumstance combos, the person involved, observations, two nature boxes with declaration dates,
 * and a checkable list of accident types. The constructor wires every widget to edited(), which
 * marks the page changed and deletes the stored accident as soon as the screen becomes empty.
 * load() opens the accident through the page data module and refills the form with m_loading set.
 * check() validates the dates before leaving or saving, and writeAccident() hands the entries, the
 * chosen type and the deletion flag to the data module. Type and nature clicks get their rules
 * from free functions and apply the box and visibility state those functions return.
 */
#include "visits/PageAccident.h"

#include "frame/WorkContext.h"
#include "platform/base/Clock.h"
#include "platform/db/ETelmora.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/MaskedTimeEdit.h"
#include "platform/ui/MessageService.h"
#include "reports/PagePrints.h"
#include "visits/PageWidgets.h"
#include "visits/PassagePages_dmd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tlm::visits {

using frame::TChildWindow;
using ui::MessageService;

// Lays out a grid. Row 0 is the date, time and place line across all three columns. Rows 1 to 3
// hold lesions, circumstances and person in column 0, nature and declaration in column 1, and the
// type list in column 2. Row 4 holds the observations across the full width.
TPageAccident::TPageAccident(TfrmPassage *w) : TPassagePage(w, QStringLiteral("tbsAcc"), QStringLiteral("Accident"), 74)
{
    TdmdPassagePages &d = data();
    auto *grid = new QGridLayout(this);

    auto *top = new QHBoxLayout;
    medDate = named("medDateAcc", new ui::MaskedDateEdit);
    medHeure = named("medHeureAcc", new ui::MaskedTimeEdit);
    medDate->setMaximumWidth(90);
    medHeure->setMaximumWidth(60);
    cbxLieu = pickCombo("cbxLieu", d.places());
    top->addWidget(new QLabel(QStringLiteral("Date")));
    top->addWidget(medDate);
    top->addWidget(new QLabel(QStringLiteral("Heure")));
    top->addWidget(medHeure);
    top->addWidget(new QLabel(QStringLiteral("Lieu")));
    top->addWidget(cbxLieu, 1);
    grid->addLayout(top, 0, 0, 1, 3);

    auto *les = new QFormLayout;
    cbxSiege = pickCombo("cbxSiege", d.seats());
    // Situation takes its list from the window data module's "AS" codes, while the other combos
    // are filled from the page data module.
    cbxSituation = pickCombo("cbxSituation", w->dmd().codes(QStringLiteral("AS")));
    cbxNature = pickCombo("cbxNatureLesion", d.lesionNatures());
    les->addRow(QStringLiteral("Siège"), cbxSiege);
    les->addRow(QStringLiteral("Situation"), cbxSituation);
    les->addRow(QStringLiteral("Nature"), cbxNature);
    grid->addWidget(named("grpLesions", groupOf(QStringLiteral(" Lésions "), les)), 1, 0);

    auto *circ = new QFormLayout;
    cbxPrincipale = pickCombo("cbxPrincipale", d.mainCircumstances());
    // Secondary starts with no items and is only filled by mainCircumstanceChosen from the
    // principal value.
    cbxSecondaire = pickCombo("cbxSecondaire", {});
    circ->addRow(QStringLiteral("Principale"), cbxPrincipale);
    circ->addRow(QStringLiteral("Secondaire"), cbxSecondaire);
    // Kept as a member because typeClicked, clearEntries and load show or hide it.
    grpCirconstances = named("grpCirconstances", groupOf(QStringLiteral(" Circonstances détaillées "), circ));
    grid->addWidget(grpCirconstances, 2, 0);

    auto *pers = new QFormLayout;
    edtNom = named("edtNomTi", new QLineEdit);
    edtPrenoms = named("edtPrenomTi", new QLineEdit);
    edtNom->setMaxLength(30);
    edtPrenoms->setMaxLength(30);
    pers->addRow(QStringLiteral("Nom"), edtNom);
    pers->addRow(QStringLiteral("Prénoms"), edtPrenoms);
    grid->addWidget(named("grpPersonne", groupOf(QStringLiteral(" Personne impliquée "), pers)), 3, 0);

    auto *obs = new QVBoxLayout;
    memObservations = named("memObsAcc", new QPlainTextEdit);
    memObservations->setMaximumHeight(70);
    obs->addWidget(memObservations);
    grid->addWidget(named("grpObservations", groupOf(QStringLiteral(" Observations "), obs)), 4, 0, 1, 3);

    auto *right = new QVBoxLayout;
    auto *nat = new QHBoxLayout;
    chkBenin = named("chkBenin", new QCheckBox(QStringLiteral("Bénin")));
    chkDeclare = named("chkDeclare", new QCheckBox(QStringLiteral("Déclaré")));
    nat->addWidget(chkBenin);
    nat->addWidget(chkDeclare);
    right->addWidget(named("grpNature", groupOf(QStringLiteral(" Nature "), nat)));
    auto *dec = new QFormLayout;
    medDCI = named("medDCI", new ui::MaskedDateEdit);
    medDCF = named("medDCF", new ui::MaskedDateEdit);
    medDPFS = named("medDPFS", new ui::MaskedDateEdit);
    medDFS = named("medDFS", new ui::MaskedDateEdit);
    dec->addRow(QStringLiteral("Certificat initial"), medDCI);
    dec->addRow(QStringLiteral("Certificat final"), medDCF);
    dec->addRow(QStringLiteral("Fin présumée des soins"), medDPFS);
    dec->addRow(QStringLiteral("Fin des soins"), medDFS);
    // Untitled, and kept as a member so that the nature boxes and type choices can show or hide
    // the four declaration dates.
    grpDeclaration = named("grpDeclaration", groupOf(QString(), dec));
    right->addWidget(grpDeclaration);
    auto *typ = new QVBoxLayout;
    lbxType = named("lbxType", new QListWidget);
    // Rows are never selected; the single chosen type is shown by check states that typeClicked
    // rewrites, while itemClicked still fires on each click.
    lbxType->setSelectionMode(QAbstractItemView::NoSelection);
    for (const PickItem &i : w->dmd().motifs(MotifKind::AccidentType)) {
        auto *it = new QListWidgetItem(i.label, lbxType);
        // The motif id is stored in UserRole, and selectedType, load and writeAccident read it
        // back from there.
        it->setData(Qt::UserRole, i.id);
        it->setCheckState(Qt::Unchecked);
    }
    // Every type shown without scrolling.
    lbxType->setMinimumHeight(lbxType->sizeHintForRow(0) * lbxType->count() + 2 * lbxType->frameWidth() + 4);
    typ->addWidget(lbxType);
    right->addStretch();
    grid->addLayout(right, 1, 1, 3, 1);
    auto *types = named("grpType", groupOf(QStringLiteral(" Type "), typ));
    grid->addWidget(types, 1, 2, 3, 1, Qt::AlignTop);
    // The 3:2:2 stretch gives the left column three sevenths of any spare width.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);

    // Both groups start hidden; type choices and nature boxes reveal them later.
    grpCirconstances->hide();
    grpDeclaration->hide();

    // A click on the already checked row reaches typeClicked with the same row index, which
    // unselects it.
    connect(lbxType, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) { typeClicked(lbxType->row(it)); });
    // The first argument tells natureClicked which box was clicked (true for Bénin); the second is
    // its new state.
    connect(chkBenin, &QCheckBox::clicked, this, [this](bool on) { natureClicked(true, on); });
    connect(chkDeclare, &QCheckBox::clicked, this, [this](bool on) { natureClicked(false, on); });
    // The secondary list is refilled before edited(), so isEmpty judges the page with the new
    // secondary list.
    connect(cbxPrincipale, &QComboBox::currentIndexChanged, this, [this] {
        mainCircumstanceChosen();
        edited();
    });
    // currentIndexChanged also fires on programmatic changes, which is why edited ignores calls
    // made while m_loading is set.
    for (QComboBox *c : {cbxLieu, cbxSiege, cbxSituation, cbxNature, cbxSecondaire})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { edited(); });
    // textEdited fires only on user typing, so setText and setDate calls in load do not reach
    // edited.
    for (QLineEdit *e :
         std::initializer_list<QLineEdit *>{medDate, medHeure, medDCI, medDCF, medDPFS, medDFS, edtNom, edtPrenoms})
        connect(e, &QLineEdit::textEdited, this, [this] { edited(); });
    // Caps observations at 1000 characters; pasting 1200 keeps the first 1000. Signals are blocked
    // so that setPlainText does not re-enter this handler, and the cursor goes to the end.
    connect(memObservations, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = memObservations->toPlainText();
        if (t.size() > 1000) {
            QSignalBlocker block(memObservations);
            memObservations->setPlainText(t.left(1000));
            memObservations->moveCursor(QTextCursor::End);
        }
        edited();
    });
}

TdmdPassagePages &TPageAccident::data() const
{
    return TdmdPassagePages::of(m_window->dmd());
}

// Returns the UserRole id of the checked row, or 0 when no row is checked (m_type is -1).
int TPageAccident::selectedType() const
{
    return m_type >= 0 ? lbxType->item(m_type)->data(Qt::UserRole).toInt() : 0;
}

bool TPageAccident::isEmpty() const
{
    // Non-empty as soon as a type is checked, a nature box is ticked, one of these five combos
    // holds a non-null value, or a name or the observations hold non-blank text.
    if (m_type >= 0 || chkBenin->isChecked() || chkDeclare->isChecked())
        return false;
    for (const QComboBox *c : {cbxLieu, cbxSiege, cbxNature, cbxPrincipale, cbxSecondaire})
        if (!comboValue(c).isNull())
            return false;
    return edtNom->text().trimmed().isEmpty() && edtPrenoms->text().trimmed().isEmpty() &&
           memObservations->toPlainText().trimmed().isEmpty();
}

int TPageAccident::toolbarState() const
{
    // An empty page gives state 0 even when the window is read-only.
    if (isEmpty())
        return 0;
    return m_window->isReadOnly() ? 3 : 6;
}

void TPageAccident::edited()
{
    // load, clearEntries calls from Supprimer, and other programmatic fills set m_loading, so
    // their signals neither delete the stored row nor mark the page changed.
    if (m_loading)
        return;
    // An accident emptied on screen is no longer stored.
    if (isEmpty() && data().hasAccident()) {
        try {
            // The deletion goes to the database immediately instead of waiting for Ok. If it
            // fails, the error is shown and the page is still marked changed below.
            data().deleteAccidentNow();
        } catch (const ETelmora &e) {
            MessageService::showError(e.message());
        }
    }
    markChanged();
}

// setChecked does not emit clicked, so this never re-enters natureClicked.
void TPageAccident::applyBoxes(NatureBoxes boxes, bool showDates, bool clearDates)
{
    chkBenin->setChecked(boxes.benin);
    chkDeclare->setChecked(boxes.declare);
    grpDeclaration->setVisible(showDates);
    if (clearDates)
        for (ui::MaskedDateEdit *e : {medDCI, medDCF, medDPFS, medDFS})
            e->clear();
}

void TPageAccident::natureClicked(bool benin, bool checked)
{
    // The boxes before the click: the clicked one had the other state.
    NatureBoxes before{chkBenin->isChecked(), chkDeclare->isChecked()};
    (benin ? before.benin : before.declare) = !checked;
    // The accident kind decides the outcome, and the returned boxes and date visibility are
    // applied before the refusal is checked. A refused click therefore still takes the returned
    // state, but it shows the message and does not mark the page edited.
    const NatureClick r = visits::natureClicked(m_kind, before, benin, checked);
    applyBoxes(r.boxes, r.showDates, r.clearDates);
    if (!r.refusal.isEmpty()) {
        MessageService::showError(r.refusal);
        return;
    }
    edited();
}

void TPageAccident::typeClicked(int row)
{
    // The boxes are read before anything changes, because typeSelected decides the new boxes from
    // them.
    const NatureBoxes before{chkBenin->isChecked(), chkDeclare->isChecked()};
    TypeChoice c;
    // Clicking the checked row clears the type and the kind. Any other row becomes the type, and
    // its kind is derived from its id.
    if (row == m_type) {
        m_type = -1;
        m_kind = AccidentKind::None;
        c = typeUnselected();
    } else {
        m_type = row;
        m_kind = accidentKind(selectedType());
        c = typeSelected(m_kind, before);
    }
    // Rewrites every row so that at most one stays checked; with row 0 checked, a click on row 2
    // leaves only row 2 checked.
    for (int r = 0; r < lbxType->count(); ++r)
        lbxType->item(r)->setCheckState(r == m_type ? Qt::Checked : Qt::Unchecked);
    {
        // Blocking keeps cbxPrincipale's handler from refilling the secondary list and calling
        // edited in the middle of the update; edited runs once at the end.
        QSignalBlocker b1(cbxPrincipale), b2(cbxSecondaire);
        if (c.clearCircumstances) {
            cbxPrincipale->setCurrentIndex(0);
            fillCombo(cbxSecondaire, {});
        }
    }
    grpCirconstances->setVisible(c.showCircumstances);
    // The declaration dates are visible exactly when the returned boxes have Déclaré ticked.
    applyBoxes(c.boxes, c.boxes.declare, c.clearDates);
    edited();
}

void TPageAccident::mainCircumstanceChosen()
{
    // Blocked so that refilling does not trigger the secondary combo's edited handler. Both the
    // principal combo handler and load call this.
    QSignalBlocker block(cbxSecondaire);
    fillCombo(cbxSecondaire, data().secondaryCircumstances(comboValue(cbxPrincipale)));
}

// Resets everything except the date and time fields. The combo resets emit signals, so each caller
// sets m_loading around this call.
void TPageAccident::clearEntries()
{
    m_type = -1;
    m_kind = AccidentKind::None;
    for (int r = 0; r < lbxType->count(); ++r)
        lbxType->item(r)->setCheckState(Qt::Unchecked);
    for (QComboBox *c : {cbxLieu, cbxSiege, cbxSituation, cbxNature, cbxPrincipale})
        c->setCurrentIndex(0);
    fillCombo(cbxSecondaire, {});
    edtNom->clear();
    edtPrenoms->clear();
    memObservations->clear();
    applyBoxes({}, false, true);
    grpCirconstances->hide();
}

void TPageAccident::load()
{
    m_loading = true;
    TdmdPassagePages &d = data();
    // The accident must be opened before hasAccident and accident are read. Date and time default
    // to today and now, and a stored row overwrites them.
    d.openAccident();
    clearEntries();
    m_deleted = false;
    medDate->setDate(base::Clock::today());
    medHeure->setTimeText(TdmdPassage::timeText(base::Clock::time()));
    if (d.hasAccident()) {
        QList<QVariant> listed;
        for (int r = 0; r < lbxType->count(); ++r)
            listed << lbxType->item(r)->data(Qt::UserRole);
        // Returns a type id for the ids shown. The row with that id gets checked; when no row
        // matches, m_type stays -1 while m_kind still comes from the id.
        const int type = d.accidentType(listed);
        for (int r = 0; r < lbxType->count(); ++r)
            if (lbxType->item(r)->data(Qt::UserRole).toInt() == type) {
                m_type = r;
                lbxType->item(r)->setCheckState(Qt::Checked);
            }
        m_kind = accidentKind(type);
        const AccidentRow a = d.accident();
        medDate->setDate(a.date);
        medHeure->setTimeText(a.time);
        setComboValue(cbxLieu, a.lieu);
        setComboValue(cbxSiege, a.siege);
        setComboValue(cbxSituation, a.situation);
        setComboValue(cbxNature, a.lesion);
        setComboValue(cbxPrincipale, a.circP);
        // Called explicitly because setComboValue emits no signal when the index does not change;
        // the secondary value can only be set once its list is filled.
        mainCircumstanceChosen();
        setComboValue(cbxSecondaire, a.circS);
        edtNom->setText(a.nomTi);
        edtPrenoms->setText(a.prenomTi);
        memObservations->setPlainText(a.obs);
        // Nature code "01" ticks Bénin and "02" ticks Déclaré and shows the dates; any other value
        // ticks neither. Dates are not cleared because the stored ones are set next.
        const bool declared = a.nature == QLatin1String("02");
        applyBoxes({a.nature == QLatin1String("01"), declared}, declared, false);
        medDCI->setDate(a.dci);
        medDCF->setDate(a.dcf);
        medDPFS->setDate(a.dpfs);
        medDFS->setDate(a.dfs);
        // On load, the circumstances show only for work accidents.
        grpCirconstances->setVisible(m_kind == AccidentKind::Work);
    }
    m_loading = false;
}

bool TPageAccident::check()
{
    // An unchanged or empty page always passes. Otherwise the five dates are checked against today
    // by checkAccident.
    if (!isChanged() || isEmpty())
        return true;
    AccidentEntries e;
    e.dateBlank = medDate->isBlank();
    e.date = medDate->date();
    e.time = medHeure->timeText();
    e.initialCertificate = medDCI->date();
    e.finalCertificate = medDCF->date();
    e.presumedEnd = medDPFS->date();
    e.endOfCare = medDFS->date();
    const AccidentCheck c = checkAccident(e, base::Clock::today());
    if (c.ok)
        return true;
    QWidget *focus = nullptr;
    // Maps the failing field to its widget; None shows the page without moving the focus.
    switch (c.focus) {
    case AccidentField::Date:
        focus = medDate;
        break;
    case AccidentField::Time:
        focus = medHeure;
        break;
    case AccidentField::FinalCertificate:
        focus = medDCF;
        break;
    case AccidentField::EndOfCare:
        focus = medDFS;
        break;
    case AccidentField::PresumedEnd:
        focus = medDPFS;
        break;
    case AccidentField::None:
        break;
    }
    m_window->showPage(this, focus);
    MessageService::showError(c.message);
    return false;
}

bool TPageAccident::canLeave()
{
    // Leaving the page and saving both run the same check.
    return check();
}

bool TPageAccident::checkEntries()
{
    return check();
}

AccidentRow TPageAccident::entries() const
{
    AccidentRow r;
    r.date = medDate->date();
    r.time = medHeure->timeText();
    // Bénin wins when both boxes are ticked; a null string means neither is ticked. Names are
    // trimmed, but observations are kept as typed.
    r.nature = chkBenin->isChecked()     ? QStringLiteral("01")
               : chkDeclare->isChecked() ? QStringLiteral("02")
                                         : QString();
    r.nomTi = edtNom->text().trimmed();
    r.prenomTi = edtPrenoms->text().trimmed();
    r.obs = memObservations->toPlainText();
    r.dci = medDCI->date();
    r.dcf = medDCF->date();
    r.dpfs = medDPFS->date();
    r.dfs = medDFS->date();
    r.lieu = comboValue(cbxLieu);
    r.siege = comboValue(cbxSiege);
    r.situation = comboValue(cbxSituation);
    r.lesion = comboValue(cbxNature);
    r.circP = comboValue(cbxPrincipale);
    r.circS = comboValue(cbxSecondaire);
    return r;
}

void TPageAccident::writeAccident()
{
    // Nothing is written unless the page changed since load.
    if (!isChanged())
        return;
    AccidentWrite w;
    w.empty = isEmpty();
    // 0 when no type is checked. w.deleted carries a confirmed Supprimer through to the save.
    w.type = selectedType();
    w.deleted = m_deleted;
    for (int r = 0; r < lbxType->count(); ++r)
        w.listedTypes << lbxType->item(r)->data(Qt::UserRole);
    w.kind = m_kind;
    w.row = entries();
    data().writeAccident(w);
}

bool TPageAccident::handles(TChildWindow::EditCommand c) const
{
    return c == TChildWindow::EditCommand::Supprimer || c == TChildWindow::EditCommand::Imprimer;
}

void TPageAccident::run(TChildWindow::EditCommand c)
{
    if (c == TChildWindow::EditCommand::Supprimer)
        Supprimer();
    else if (c == TChildWindow::EditCommand::Imprimer)
        printSheet();
}

void TPageAccident::Supprimer()
{
    // No-op when the window is read-only or the page is empty; the user must then confirm.
    if (m_window->isReadOnly() || isEmpty())
        return;
    if (!MessageService::askYesNo(QStringLiteral("Etes-vous sûr de vouloir supprimer l'accident ?")))
        return;
    try {
        data().deleteAccidentNow();
    } catch (const ETelmora &e) {
        MessageService::showError(e.message());
        // On failure the entries stay on screen and m_deleted stays unchanged.
        return;
    }
    // Clearing under m_loading keeps edited from running; date and time are not cleared by
    // clearEntries.
    m_loading = true;
    clearEntries();
    m_loading = false;
    m_deleted = true;
    markChanged();
}

void TPageAccident::printSheet()
{
    frame::TWorkContext *ctx = m_window->context();
    // Needs a work context and a non-empty page.
    if (!ctx || isEmpty())
        return;
    reports::AccidentSheet s;
    s.name = m_window->person().fullName();
    s.staff = !m_window->isPupil();
    s.division = m_window->person().division;
    // School and work kinds get their own headings; every other kind, including None, prints as
    // "non scolaire".
    s.kindHeading = m_kind == AccidentKind::School ? QStringLiteral("scolaire du :")
                    : m_kind == AccidentKind::Work ? QStringLiteral("du travail du :")
                                                   : QStringLiteral("non scolaire du :");
    s.date = medDate->date();
    s.time = medHeure->timeText();
    // The sheet prints the combos' displayed text, not their stored values.
    s.place = cbxLieu->currentText();
    s.nature = chkBenin->isChecked()     ? QStringLiteral("bénin")
               : chkDeclare->isChecked() ? QStringLiteral("déclaré")
                                         : QString();
    s.seat = cbxSiege->currentText();
    s.lesion = cbxNature->currentText();
    s.situation = cbxSituation->currentText();
    s.declared = chkDeclare->isChecked();
    s.initialCertificate = medDCI->date();
    s.finalCertificate = medDCF->date();
    s.presumedEnd = medDPFS->date();
    s.endOfCare = medDFS->date();
    s.involvedName = edtNom->text().trimmed();
    s.involvedFirstNames = edtPrenoms->text().trimmed();
    s.work = m_kind == AccidentKind::Work;
    s.mainCircumstance = cbxPrincipale->currentText();
    s.secondaryCircumstance = cbxSecondaire->currentText();
    s.observations = memObservations->toPlainText();
    reports::printAccidentSheet(ctx->ReportPrinter(), s);
}

} // namespace tlm::visits
