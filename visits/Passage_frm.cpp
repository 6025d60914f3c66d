/*
 * Builds the visit window and its pages on top of TdmdPassage. The constructor creates the data
 * module, reads the person and adds the pages in tab order, with three pupil-only pages last. It
 * then opens either a new visit or an existing one, and every page loads its widgets from the
 * module. Pages report user edits through markChanged, which the window turns into tab marks and
 * toolbar state, and leaving a page asks it canLeave. Ok runs save, which checks the times, the
 * needs and each page's entries, writes the visit row and its child families through the module
 * and commits them together, rolling all back on a failure. Closing the window always closes every
 * transaction of the module.
 */
#include "visits/Passage_frm.h"

#include "core/Main_dmd.h"
#include "core/ProgramLog.h"
#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "people/PersMed_dmd.h"
#include "people/PersMed_frm.h"
#include "platform/base/Clock.h"
#include "platform/db/ETelmora.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/MaskedTimeEdit.h"
#include "platform/ui/MessageService.h"
#include "reports/VisitPrints.h"
#include "visits/PageAccident.h"
#include "visits/PageAvis.h"
#include "visits/PageDepist.h"
#include "visits/PageDispense.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tlm::visits {

using frame::TChildWindow;
using ui::MessageService;

namespace {

// One nature of visit: the character stored in PNAT and the caption of its radio button; the
// character also serves as the button's id in the group.
struct NatureSpec
{
    char code;
    const char *label;
};
// Laid out in this order, three buttons per row of the nature box.
const NatureSpec kNatures[] = {{'P', "Passage"},
                               {'S', "Séjour temporaire"},
                               {'A', "Elève présent la nuit"},
                               {'H', "Hors présence"},
                               {'E', "Passage erroné"}};

// Sets the object name and hands the label back, so that a label can be named where it is created.
QLabel *named(QLabel *l, const char *name)
{
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Same as named, for any widget type; returns the widget it was given.
template <typename W>
W *make(const char *name, W *w)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A list of id/label items; rows shown gives its height.
QListWidget *pickListWidget(const char *name, const QList<PickItem> &items, bool multi, int rowsShown)
{
    auto *l = make(name, new QListWidget);
    l->setSelectionMode(multi ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    for (const PickItem &i : items) {
        auto *it = new QListWidgetItem(i.label, l);
        // The key is kept under Qt::UserRole; selectedKeys, allKeys, selectKeys and rowOfKey read
        // it back from there.
        it->setData(Qt::UserRole, i.id);
    }
    // One font line per row shown plus 8 pixels; e.g. 4 rows with a 15-pixel font give 68 pixels.
    l->setMinimumHeight(rowsShown * l->fontMetrics().height() + 8);
    return l;
}

// Keys of the selected items, trimmed by keyText so that they compare with the text of
// TChildRows::keys().
QSet<QString> selectedKeys(const QListWidget *l)
{
    QSet<QString> out;
    for (int r = 0; r < l->count(); ++r)
        if (l->item(r)->isSelected())
            out.insert(TChildRows::keyText(l->item(r)->data(Qt::UserRole)));
    return out;
}

// Every key of the list in row order, untrimmed: the domain a sync acts on, so rows whose key is
// not in the list are left alone.
QList<QVariant> allKeys(const QListWidget *l)
{
    QList<QVariant> out;
    for (int r = 0; r < l->count(); ++r)
        out << l->item(r)->data(Qt::UserRole);
    return out;
}

// Selects exactly the items whose trimmed key is in keys and unselects every other item.
void selectKeys(QListWidget *l, const QSet<QString> &keys)
{
    for (int r = 0; r < l->count(); ++r)
        l->item(r)->setSelected(keys.contains(TChildRows::keyText(l->item(r)->data(Qt::UserRole))));
}

// Row of the first item whose trimmed key equals the trimmed key given, or -1; e.g. a stored "3 "
// still finds the item keyed 3.
int rowOfKey(const QListWidget *l, const QVariant &key)
{
    for (int r = 0; r < l->count(); ++r)
        if (TChildRows::keyText(l->item(r)->data(Qt::UserRole)) == TChildRows::keyText(key))
            return r;
    return -1;
}

// Wraps one widget in a titled group box with 4-pixel margins.
QGroupBox *framed(const QString &title, QWidget *inner)
{
    auto *g = new QGroupBox(title);
    auto *v = new QVBoxLayout(g);
    v->setContentsMargins(4, 4, 4, 4);
    v->addWidget(inner);
    return g;
}

} // namespace

// ------------------------------------------------------------ page base

TPassagePage::TPassagePage(TfrmPassage *window, const QString &objectName, const QString &caption, int helpContext)
    : m_window(window), m_caption(caption), m_helpContext(helpContext)
{
    // The caption becomes the tab text in addPage, and the help context is what helpTopic returns
    // while this page is current.
    setObjectName(objectName);
}

// Every user edit of a page ends here: the flag feeds anyChanged, and the signal lets the window
// refresh the tab mark and the toolbar.
void TPassagePage::markChanged()
{
    m_changed = true;
    emit edited();
}

// ------------------------------------------------------------ "Passage"

TPagePassage::TPagePassage(TfrmPassage *w) : TPassagePage(w, QStringLiteral("tbsPassag"), QStringLiteral("Passage"), 70)
{
    // The pick lists are read once, while the page is built; load only selects among the items
    // already there.
    TdmdPassage &d = w->dmd();
    auto *grid = new QGridLayout(this);

    auto *natureBox = make("grpNature", new QGroupBox(QStringLiteral("Nature")));
    auto *ng = new QGridLayout(natureBox);
    // The group's ids are the nature characters, so checkedId gives the stored code directly.
    rgpNature = new QButtonGroup(this);
    int i = 0;
    for (const NatureSpec &n : kNatures) {
        auto *rb = new QRadioButton(QString::fromUtf8(n.label));
        rb->setObjectName(QStringLiteral("rbtNat") + QLatin1Char(n.code));
        rgpNature->addButton(rb, n.code);
        // i / 3 and i % 3 put the five buttons in a row of three, then a row of two.
        ng->addWidget(rb, i / 3, i % 3);
        ++i;
    }
    grid->addWidget(natureBox, 0, 0, 1, 3);

    auto *times = new QHBoxLayout;
    medDate = make("medDate", new ui::MaskedDateEdit);
    medHA = make("medHA", new ui::MaskedTimeEdit);
    medHD = make("medHD", new ui::MaskedTimeEdit);
    // The three masked edits derive from QLineEdit, which gives them a common width cap and
    // textEdited signal.
    for (QLineEdit *e :
         {static_cast<QLineEdit *>(medDate), static_cast<QLineEdit *>(medHA), static_cast<QLineEdit *>(medHD)})
        e->setMaximumWidth(80);
    times->addWidget(named(new QLabel(QStringLiteral("Date :")), "lblDate"));
    times->addWidget(medDate);
    times->addWidget(named(new QLabel(QStringLiteral("Arrivée :")), "lblHA"));
    times->addWidget(medHA);
    lblHD = named(new QLabel(QStringLiteral("Départ :")), "lblHD");
    times->addWidget(lblHD);
    times->addWidget(medHD);
    times->addStretch();
    chkAU = make("chkAU", new QCheckBox(QStringLiteral("Appel urgent")));
    times->addWidget(chkAU);
    grid->addLayout(times, 1, 0, 1, 3);

    // One destination at most, four rows high.
    lbxDest = pickListWidget("lbxDest", d.destinations(), false, 4);
    grid->addWidget(framed(QStringLiteral(" Orientation "), lbxDest), 2, 0);

    auto *doc = new QWidget;
    auto *dv = new QVBoxLayout(doc);
    dv->setContentsMargins(0, 0, 0, 0);
    auto *dh = new QHBoxLayout;
    chkVM = make("chkVM", new QCheckBox(QStringLiteral("Vu par médecin")));
    bbtMedecin = make("bbtMedecin", new QPushButton(QStringLiteral(">>")));
    dh->addWidget(chkVM);
    dh->addStretch();
    dh->addWidget(bbtMedecin);
    dv->addLayout(dh);
    // Seen-by categories from code table VM, one at most.
    lbxVM = pickListWidget("lbxVM", d.codes(QStringLiteral("VM")), false, 5);
    dv->addWidget(lbxVM);
    lblMedecin = named(new QLabel, "lblMedecin");
    lblProfession = named(new QLabel, "lblProfession");
    dv->addWidget(lblMedecin);
    dv->addWidget(lblProfession);
    grid->addWidget(doc, 2, 1, 2, 1);

    // People to see again and liaisons take several choices each; their keys become PasAR and
    // LiaiEl rows on save.
    lbxARevoir = pickListWidget("lbxARevoir", d.codes(QStringLiteral("AR")), true, 4);
    grid->addWidget(framed(QStringLiteral(" A revoir "), lbxARevoir), 3, 0);
    lbxLiaisons = pickListWidget("lbxLiaisons", d.liaisons(), true, 6);
    grid->addWidget(framed(QStringLiteral(" Liaison(s) engagée(s) "), lbxLiaisons), 2, 2, 2, 1);
    chkCertif = make("chkCertif", new QCheckBox(QStringLiteral("Certificat médical")));
    grid->addWidget(chkCertif, 4, 2);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);

    // Shared slot: changes made while load fills the widgets are not counted as edits.
    const auto changed = [this] {
        if (!m_loading)
            markChanged();
    };
    // A click goes through natureChosen, which may also reset the departure time and the
    // destination.
    connect(rgpNature, &QButtonGroup::idClicked, this, [this](int id) { natureChosen(QChar(id)); });
    for (QLineEdit *e :
         {static_cast<QLineEdit *>(medDate), static_cast<QLineEdit *>(medHA), static_cast<QLineEdit *>(medHD)})
        connect(e, &QLineEdit::textEdited, this, changed);
    for (QListWidget *l : {lbxDest, lbxVM, lbxARevoir, lbxLiaisons})
        connect(l, &QListWidget::itemSelectionChanged, this, changed);
    for (QCheckBox *c : {chkAU, chkCertif})
        connect(c, &QCheckBox::toggled, this, changed);
    // Unchecking hides and clears the doctor choice before the change is counted.
    connect(chkVM, &QCheckBox::toggled, this, [this, changed](bool on) {
        seenByDoctor(on);
        changed();
    });
    connect(bbtMedecin, &QPushButton::clicked, this, &TPagePassage::pickDoctor);
}

QChar TPagePassage::nature() const
{
    // checkedId is -1 when no button is checked; the nature then defaults to P.
    const int id = rgpNature->checkedId();
    return id > 0 ? QChar(id) : QLatin1Char('P');
}

void TPagePassage::setNature(QChar n)
{
    // m_nature remembers the current nature so that natureChosen can ignore a click on it.
    m_nature = n;
    // button() gives null for a character with no button, leaving the radio buttons as they were.
    if (QAbstractButton *b = rgpNature->button(n.unicode()))
        b->setChecked(true);
    // Nature H has no departure time and no destination: both are hidden or disabled.
    const bool outside = n == QLatin1Char('H');
    medHD->setVisible(!outside);
    lblHD->setVisible(!outside);
    lbxDest->setEnabled(!outside);
}

void TPagePassage::natureChosen(QChar n)
{
    // A click on the nature already chosen changes nothing.
    if (n == m_nature)
        return;
    // setNature first, so that the visibility follows the new nature before the fields are reset.
    const bool outside = n == QLatin1Char('H');
    setNature(n);
    // Choosing H clears the departure and the destination; choosing any other nature fills the
    // departure with the clock's current time.
    if (outside) {
        medHD->clear();
        lbxDest->clearSelection();
    } else {
        medHD->setTimeText(TdmdPassage::timeText(base::Clock::time()));
    }
    if (!m_loading)
        markChanged();
}

// Shows or hides the doctor choice; hiding also forgets the picked professional and empties the
// labels, so visitRow writes no doctor.
void TPagePassage::seenByDoctor(bool on)
{
    lbxVM->setVisible(on);
    bbtMedecin->setVisible(on);
    if (!on) {
        lbxVM->clearSelection();
        lblMedecin->clear();
        lblProfession->clear();
        m_doctor = 0;
    }
}

// The name label set here is what visitRow checks: when healthStaff finds no one, the label is
// empty and no doctor is written.
void TPagePassage::setDoctor(int mifid)
{
    m_doctor = mifid;
    const auto who = m_window->dmd().healthStaff(mifid);
    lblMedecin->setText(who.first);
    lblProfession->setText(who.second);
}

void TPagePassage::pickDoctor()
{
    try {
        // A separate data module of health staff is opened for the dialog and destroyed when this
        // method returns.
        people::TdmdPersMed pm(m_window->dmd().main());
        pm.open();
        // The current doctor, if any, is the dialog's starting row.
        if (m_doctor)
            pm.locate(m_doctor);
        people::TfrmChoixPersMed dlg(&pm, this);
        // A dialog accepted with no current person (id 0) changes nothing.
        if (dlg.exec() == QDialog::Accepted && pm.currentId()) {
            setDoctor(pm.currentId());
            markChanged();
        }
    } catch (...) {
        // Any failure, of the module or of the dialog, ends in this one error; the page stays as
        // it was.
        MessageService::showError(QStringLiteral("Impossible d'ouvrir le fichier des personnels de santé"));
    }
}

void TPagePassage::load()
{
    // m_loading keeps the change slots from marking the page while the fields are filled.
    m_loading = true;
    TdmdPassage &d = m_window->dmd();
    medDate->setDate(d.value(QStringLiteral("PDA")).toDate());
    medHA->setTimeText(d.text(QStringLiteral("PHA")));
    medHD->setTimeText(d.text(QStringLiteral("PHD")));
    const QString nat = d.text(QStringLiteral("PNAT"));
    // An empty PNAT falls back to P; setNature rather than natureChosen, so the stored departure
    // is not replaced by the clock time.
    setNature(nat.isEmpty() ? QLatin1Char('P') : nat.at(0));
    lbxDest->clearSelection();
    // A null DESTID leaves no destination selected.
    if (!d.value(QStringLiteral("DESTID")).isNull())
        if (const int r = rowOfKey(lbxDest, d.value(QStringLiteral("DESTID"))); r >= 0)
            lbxDest->item(r)->setSelected(true);
    // PAU holds "O" for an urgent call; any other text leaves the box unchecked.
    chkAU->setChecked(d.text(QStringLiteral("PAU")) == QLatin1String("O"));

    // The doctor: a seen-by category, a health professional, or neither.
    const QString pvmt = d.text(QStringLiteral("PVMT"));
    const int imifme = d.value(QStringLiteral("IMIFME")).toInt();
    // Seen when a category PVMT or a professional IMIFME is stored; e.g. an empty PVMT with IMIFME
    // 12 checks the box and shows professional 12.
    const bool seen = !pvmt.isEmpty() || imifme != 0;
    chkVM->setChecked(seen);
    seenByDoctor(seen);
    lbxVM->clearSelection();
    if (const int r = rowOfKey(lbxVM, pvmt); r >= 0)
        lbxVM->item(r)->setSelected(true);
    // With a professional the labels show the person; with only a category, a fixed text in the
    // profession label.
    if (imifme)
        setDoctor(imifme);
    else if (!pvmt.isEmpty())
        lblProfession->setText(QStringLiteral("Médecin non préçisé"));

    selectKeys(lbxARevoir, d.PasAR.keys());
    selectKeys(lbxLiaisons, d.LiaiEl.keys());
    // The certificate box mirrors an F_PASMOT row with motif 33.
    chkCertif->setChecked(d.PasMot.has(TdmdPassage::CertificateMotif));
    m_loading = false;
}

TdmdPassage::VisitRow TPagePassage::visitRow() const
{
    TdmdPassage::VisitRow r;
    r.date = medDate->date();
    r.arrival = medHA->timeText();
    r.departure = medHD->timeText();
    r.nature = nature();
    const QList<QListWidgetItem *> dest = lbxDest->selectedItems();
    // 0 stands for no destination, which writeVisit stores as null.
    r.destid = dest.isEmpty() ? 0 : dest.first()->data(Qt::UserRole).toInt();
    r.urgent = chkAU->isChecked();
    const QList<QListWidgetItem *> vm = lbxVM->selectedItems();
    // A category only when the box is checked and a row is picked; otherwise empty, which is
    // stored as null.
    r.pvmt = chkVM->isChecked() && !vm.isEmpty() ? vm.first()->data(Qt::UserRole).toString() : QString();
    // The doctor shown: picked here or the visit's; none when no name shows.
    r.doctor = lblMedecin->text().trimmed().isEmpty() ? 0 : m_doctor;
    return r;
}

// ------------------------------------------------------------ "Besoin(s)"

TPageBesoin::TPageBesoin(TfrmPassage *w) : TPassagePage(w, QStringLiteral("tbsBesoin"), QStringLiteral("Besoin(s)"), 71)
{
    TdmdPassage &d = w->dmd();
    auto *grid = new QGridLayout(this);
    // Needs take several selections, capped at two by needsChanged.
    lbxBesoins = pickListWidget("lbxBesoins", d.motifs(MotifKind::Need), true, 10);
    grid->addWidget(framed(QStringLiteral(" Besoin(s) "), lbxBesoins), 0, 0, 2, 1);
    lbxSuivi = pickListWidget("lbxSuivi", d.motifs(MotifKind::FollowUp), false, 5);
    // Follow-up rows are never selected; they carry a check mark set by followUpClicked, on one
    // row at most.
    lbxSuivi->setSelectionMode(QAbstractItemView::NoSelection);
    auto *suivi = new QWidget;
    auto *sv = new QVBoxLayout(suivi);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->addWidget(named(new QLabel(QStringLiteral("Suivi infirmier :")), "lblSuivi"));
    sv->addWidget(lbxSuivi);
    grid->addWidget(suivi, 0, 1);
    edtObservations = make("edtObsBesoin", new QLineEdit);
    edtObservations->setMaxLength(100);
    grid->addWidget(framed(QStringLiteral(" Observations "), edtObservations), 2, 0, 1, 2);
    connect(lbxBesoins, &QListWidget::itemSelectionChanged, this, &TPageBesoin::needsChanged);
    connect(lbxSuivi, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *it) { followUpClicked(lbxSuivi->row(it)); });
    connect(edtObservations, &QLineEdit::textEdited, this, [this] { markChanged(); });
}

void TPageBesoin::needsChanged()
{
    // Changes made by load, or by undoing a third choice, are ignored here.
    if (m_loading)
        return;
    QSet<int> rows;
    for (int r = 0; r < lbxBesoins->count(); ++r)
        if (lbxBesoins->item(r)->isSelected())
            rows.insert(r);
    if (rows.size() > 2) {
        // The third one is undone.
        m_loading = true;
        // Rows selected that were not in the last accepted set are unselected, bringing back
        // m_needRows; e.g. with rows 1 and 4 kept, picking row 7 unselects row 7 only.
        for (int r : rows)
            if (!m_needRows.contains(r))
                lbxBesoins->item(r)->setSelected(false);
        m_loading = false;
        MessageService::showError(QStringLiteral("Vous ne pouvez pas sélectionner plus de 2 besoins"));
        return;
    }
    m_needRows = rows;
    markChanged();
}

void TPageBesoin::followUpClicked(int row)
{
    // Clicking the checked row again unchecks it (m_followUp becomes -1); clicking another row
    // moves the single check there.
    m_followUp = row == m_followUp ? -1 : row;
    for (int r = 0; r < lbxSuivi->count(); ++r)
        lbxSuivi->item(r)->setCheckState(r == m_followUp ? Qt::Checked : Qt::Unchecked);
    markChanged();
}

void TPageBesoin::load()
{
    m_loading = true;
    // Needs and follow-up share the PasMot family, so one key set serves both lists.
    const QSet<QString> keys = m_window->dmd().PasMot.keys();
    selectKeys(lbxBesoins, keys);
    m_needRows.clear();
    for (int r = 0; r < lbxBesoins->count(); ++r)
        if (lbxBesoins->item(r)->isSelected())
            m_needRows.insert(r);
    m_followUp = -1;
    for (int r = 0; r < lbxSuivi->count(); ++r) {
        // Only the first stored follow-up in list order is checked; any later one stays unchecked.
        const bool on = m_followUp < 0 && keys.contains(TChildRows::keyText(lbxSuivi->item(r)->data(Qt::UserRole)));
        if (on)
            m_followUp = r;
        lbxSuivi->item(r)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // PMOTE, the observations on needs, is kept on the visit row, not in a child family.
    edtObservations->setText(m_window->dmd().text(QStringLiteral("PMOTE")));
    m_loading = false;
}

bool TPageBesoin::hasData() const
{
    // Any one of three suffices: a need, a follow-up, or non-blank observations.
    return !m_needRows.isEmpty() || m_followUp >= 0 || !edtObservations->text().trimmed().isEmpty();
}

// Refuses to leave the page until hasData holds; the window does not ask a read-only page.
bool TPageBesoin::canLeave()
{
    if (hasData())
        return true;
    MessageService::showError(QStringLiteral("Sélectionner un besoin ou un suivi"));
    return false;
}

// Needs selected plus the checked follow-up, as trimmed keys for writeNeeds.
QSet<QString> TPageBesoin::chosen() const
{
    QSet<QString> out = selectedKeys(lbxBesoins);
    if (m_followUp >= 0)
        out.insert(TChildRows::keyText(lbxSuivi->item(m_followUp)->data(Qt::UserRole)));
    return out;
}

QList<QVariant> TPageBesoin::domain() const
{
    // Both lists form the domain, so the sync touches only motifs that appear in one of these two
    // lists and leaves the other PasMot rows alone.
    return allKeys(lbxBesoins) + allKeys(lbxSuivi);
}

// ------------------------------------------------------------ "Confidentiel"

TPageConfid::TPageConfid(TfrmPassage *w)
    : TPassagePage(w, QStringLiteral("tbsConfid"), QStringLiteral("Confidentiel"), 73)
{
    auto *grid = new QGridLayout(this);
    edtSymptomes = make("edtSymptomes", new QLineEdit);
    edtSoins = make("edtSoins", new QLineEdit);
    edtObservations = make("edtObservations", new QLineEdit);
    bbtSymptomes = make("bbtSymptomes", new QPushButton(QStringLiteral(">>")));
    bbtSoins = make("bbtSoins", new QPushButton(QStringLiteral(">>")));
    int row = 0;
    // Each row: a caption, a 60-character field and, except for the observations, a button opening
    // a pick list.
    for (auto [label, edit, button] :
         {std::tuple{"Symptômes", edtSymptomes, bbtSymptomes}, std::tuple{"Soins donnés", edtSoins, bbtSoins},
          std::tuple{"Observations", edtObservations, (QPushButton *)nullptr}}) {
        edit->setMaxLength(60);
        grid->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
        grid->addWidget(edit, row, 1);
        if (button)
            grid->addWidget(button, row, 2);
        connect(edit, &QLineEdit::textEdited, this, [this] { markChanged(); });
        ++row;
    }
    memNotes = make("memNotes", new QPlainTextEdit);
    grid->addWidget(framed(QStringLiteral(" Notes "), memNotes), row, 0, 1, 3);
    // Notes beyond 1000 characters are cut back with the edit's signals blocked, so this slot does
    // not run again on its own change.
    connect(memNotes, &QPlainTextEdit::textChanged, this, [this] {
        // At most 1000 characters.
        const QString t = memNotes->toPlainText();
        if (t.size() > 1000) {
            QSignalBlocker block(memNotes);
            memNotes->setPlainText(t.left(1000));
            memNotes->moveCursor(QTextCursor::End);
        }
        // Only a modified document counts as an edit; load clears the modified flag after filling
        // the notes.
        if (memNotes->document()->isModified())
            markChanged();
    });
    // SY and ME name the code tables whose labels these two buttons offer.
    connect(bbtSymptomes, &QPushButton::clicked, this, [this] { pickLabels(QStringLiteral("SY"), edtSymptomes); });
    connect(bbtSoins, &QPushButton::clicked, this, [this] { pickLabels(QStringLiteral("ME"), edtSoins); });
}

void TPageConfid::pickLabels(const QString &tabnat, QLineEdit *field)
{
    // Symptoms for SY, medicines for any other table.
    TfrmListeChoix dlg(tabnat == QLatin1String("SY") ? QStringLiteral("Liste des symptômes")
                                                     : QStringLiteral("Liste des médicaments"),
                       m_window->dmd().codes(tabnat), this);
    // The dialog's only button accepts; whichever way it closes, the checked labels are appended.
    dlg.exec();
    const QString text = TdmdPassage::appendLabels(field->text(), dlg.checkedLabels());
    // Only a non-blank result that differs from the field is written and counted as an edit.
    if (!text.trimmed().isEmpty() && text != field->text()) {
        field->setText(text);
        markChanged();
    }
}

void TPageConfid::load()
{
    TdmdPassage &d = m_window->dmd();
    edtSymptomes->setText(d.text(QStringLiteral("PSY")));
    edtSoins->setText(d.text(QStringLiteral("PSD")));
    edtObservations->setText(d.text(QStringLiteral("POBS")));
    // Signals blocked so that filling the notes is not taken for an edit.
    QSignalBlocker block(memNotes);
    memNotes->setPlainText(d.value(QStringLiteral("PNP")).toString());
    memNotes->document()->setModified(false);
}

bool TPageConfid::hasData() const
{
    for (const QLineEdit *e : {edtSymptomes, edtSoins, edtObservations})
        if (!e->text().trimmed().isEmpty())
            return true;
    return !memNotes->toPlainText().trimmed().isEmpty();
}

int TPageConfid::toolbarState() const
{
    // 0 with no notes, 3 with notes; handed to the host as the toolbar state of this page.
    return memNotes->toPlainText().trimmed().isEmpty() ? 0 : 3;
}

bool TPageConfid::handles(TChildWindow::EditCommand c) const
{
    // Printing is the only command this page handles; the window asks the current page through
    // handles before running one.
    return c == TChildWindow::EditCommand::Imprimer;
}

void TPageConfid::run(TChildWindow::EditCommand c)
{
    if (c == TChildWindow::EditCommand::Imprimer)
        printNotes();
}

void TPageConfid::printNotes()
{
    // Without a work context there is no printer, and nothing is printed.
    frame::TWorkContext *ctx = m_window->context();
    if (!ctx)
        return;
    // The print's date and arrival time come from the Passage page as typed, not as stored.
    const auto *page = m_window->tbsPassag;
    reports::printConfidentialNotes(ctx->ReportPrinter(), m_window->person().fullName(), page->medDate->date(),
                                    page->medHA->timeText(), memNotes->toPlainText());
}

// ------------------------------------------------------------ pick list

TfrmListeChoix::TfrmListeChoix(const QString &caption, const QList<PickItem> &items, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmListeChoix"));
    setWindowTitle(caption);
    auto *v = new QVBoxLayout(this);
    lbxListe = make("lbxListe", new QListWidget);
    for (const PickItem &i : items) {
        auto *it = new QListWidgetItem(i.label, lbxListe);
        // Items are checkable only; checkedLabels returns their labels, and their ids are not
        // kept.
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    v->addWidget(lbxListe);
    bbtFermer = make("bbtFermer", new QPushButton(QStringLiteral("Fermer")));
    connect(bbtFermer, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(bbtFermer, 0, Qt::AlignRight);
    resize(320, 380);
}

// Checked labels in list order.
QStringList TfrmListeChoix::checkedLabels() const
{
    QStringList out;
    for (int r = 0; r < lbxListe->count(); ++r)
        if (lbxListe->item(r)->checkState() == Qt::Checked)
            out << lbxListe->item(r)->text();
    return out;
}

// ------------------------------------------------------------ window

TfrmPassage::TfrmPassage(core::TdmdMain *main, const Opening &o, QWidget *parent)
    : TChildWindow(frame::ChildKind::Visit, parent), m_opening(o)
{
    // The object name carries the window's address in hexadecimal, so each open visit window has
    // its own name.
    setObjectName(QStringLiteral("frmPassage%1").arg(quintptr(this), 0, 16));
    // The window is deleted when it closes; closeEvent first closes the module's transactions.
    setAttribute(Qt::WA_DeleteOnClose);
    setPersonId(o.personId);
    try {
        // The module is built inside the try, so that a failure from here on closes whatever it
        // had opened before the exception leaves the constructor.
        m_dmd = std::make_unique<TdmdPassage>(main, o.etab, o.userMifId);
        // The person is read before the header is built, which shows it.
        m_person = m_dmd->readPerson(o.personId, o.personKind);

        auto *body = new QWidget;
        auto *v = new QVBoxLayout(body);
        auto *header = new QGridLayout;
        buildHeader(header);
        v->addLayout(header);
        pgcPassage = make("pgcPassage", new QTabWidget);
        v->addWidget(pgcPassage, 1);
        auto *buttons = new QHBoxLayout;
        lblValidation = named(new QLabel(QStringLiteral("Validation pour tous les onglets :")), "lblValidation");
        bbtOk = make("bbtOk", new QPushButton(QStringLiteral("Ok")));
        bbtAnnuler = make("bbtAnnuler", new QPushButton(QStringLiteral("Annuler")));
        bbtAide = make("bbtAide", new QPushButton(QStringLiteral("Aide")));
        buttons->addStretch();
        buttons->addWidget(lblValidation);
        buttons->addWidget(bbtOk);
        buttons->addWidget(bbtAnnuler);
        buttons->addWidget(bbtAide);
        v->addLayout(buttons);
        setWidget(body);

        // Pages in their order.
        addPage(tbsPassag = new TPagePassage(this));
        // Tab order is the order of these calls, and the index of a tab is also its index in
        // m_pages.
        addPage(tbsBesoin = new TPageBesoin(this));
        addPage(tbsConfid = new TPageConfid(this));
        addPage(tbsAcc = new TPageAccident(this));
        // Dispensation, screening and opinion pages exist only for a pupil; focusForMode tests
        // their pointers before use.
        if (isPupil()) {
            addPage(tbsDisp = new TPageDispense(this));
            addPage(tbsDepist = new TPageDepist(this));
            addPage(tbsAvis = new TPageAvis(this));
        }

        // Mode N creates a visit; every other mode opens the existing visit given by number.
        if (o.mode == QLatin1Char('N'))
            openNew();
        else
            openExisting();
    } catch (const ETelmora &e) {
        // An ETelmora keeps its own message: the module's transactions are closed and it is thrown
        // on unchanged.
        if (m_dmd)
            m_dmd->closeAll();
        throw;
    } catch (...) {
        if (m_dmd)
            m_dmd->closeAll();
        // Any other exception is wrapped in one ETelmora with a generic message.
        throw ETelmora::fromCurrent(QStringLiteral("Impossible d'initialiser le passage"));
    }
    // Loading marked nothing; clearing the flags and calling pageEdited once per page sets every
    // tab mark from the loaded data.
    for (TPassagePage *p : m_pages) {
        p->setChanged(false);
        pageEdited(p);
    }
    // Connected after loading, so the tabs added while building are never checked by pageChanging.
    connect(pgcPassage, &QTabWidget::currentChanged, this, &TfrmPassage::pageChanging);
    connect(bbtOk, &QPushButton::clicked, this, &TfrmPassage::Ok);
    connect(bbtAnnuler, &QPushButton::clicked, this, &TfrmPassage::Annuler);
    connect(bbtAide, &QPushButton::clicked, this, [this] { askHelp(helpTopic()); });
    resize(880, 600);
    move(0, 0);
    // Focus is chosen last, once every page exists and has loaded.
    focusForMode();
}

TfrmPassage::~TfrmPassage() = default;

void TfrmPassage::buildHeader(QGridLayout *g)
{
    const VisitPerson &p = m_person;
    QFont bold = font();
    bold.setBold(true);
    // Caption and value side by side; the values carry the object names.
    const auto pair = [&](int row, int col, const QString &caption, QLabel *value, bool strong = false) {
        g->addWidget(new QLabel(caption), row, col);
        if (strong)
            value->setFont(bold);
        g->addWidget(value, row, col + 1);
    };
    lblInfirmier = named(new QLabel, "lblInfirmier");
    pair(0, 0, QStringLiteral("Infirmier(ère) :"), lblInfirmier);
    pair(1, 0, QStringLiteral("Nom :"), named(new QLabel(p.nom), "lblNom"), true);
    pair(1, 2, QStringLiteral("Prénoms :"), named(new QLabel(p.prenom), "lblPrenom"), true);
    pair(0, 4, QStringLiteral("Né(e) le :"),
         named(new QLabel(p.naissance.toString(QStringLiteral("dd/MM/yyyy"))), "lblNaissance"));
    pair(1, 4, QStringLiteral("Sexe :"), named(new QLabel(p.sexe), "lblSexe"));
    // Division and diet are shown only for a pupil.
    if (isPupil()) {
        pair(0, 2, QStringLiteral("Division :"), named(new QLabel(p.division), "lblDivision"));
        pair(0, 6, QStringLiteral("Régime :"), named(new QLabel(p.regimeLabel), "lblRegime"));
    }
    // The value columns stretch; the caption columns keep their width.
    for (int c : {1, 3, 5, 7})
        g->setColumnStretch(c, 1);
}

void TfrmPassage::addPage(TPassagePage *page)
{
    // m_pages follows the tab order, so pgcPassage's indexes serve as indexes into m_pages.
    m_pages << page;
    pgcPassage->addTab(page, page->caption());
    // A page's edit signal refreshes its own tab mark and, when current, the toolbar.
    connect(page, &TPassagePage::edited, this, [this, page] { pageEdited(page); });
}

QString TfrmPassage::personCaption() const
{
    // A person not found shows as "Elève absent".
    return m_person.found ? m_person.fullName() : QStringLiteral("Elève absent");
}

void TfrmPassage::openNew()
{
    // The new row stays cached in the module until commitAll; the nurse shown is the current user.
    m_dmd->createVisit(m_opening.personId, m_opening.personKind, m_person);
    setWindowTitle(personCaption() + QStringLiteral(" - Nouveau passage"));
    lblInfirmier->setText(m_dmd->nurseName(m_opening.userMifId));
    for (TPassagePage *p : m_pages)
        p->load();
}

void TfrmPassage::openExisting()
{
    try {
        // m_found records whether the number named a stored visit.
        m_found = m_dmd->openVisit(m_opening.visitNumber);
        if (!m_found) {
            // Nothing to show: the window closes itself once shown.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            return;
        }
        // Read-only when the caller asks for it or when the user is not the nurse who created the
        // visit.
        m_readOnly = m_opening.readOnly || m_dmd->isReadOnlyFor(m_opening.userMifId);
        setWindowTitle(personCaption() + (m_readOnly ? QStringLiteral(" - Consultation passage")
                                                     : QStringLiteral(" - Mise à jour passage")));
        // The nurse shown is the visit's creator, IMIFIF, not the current user.
        lblInfirmier->setText(m_dmd->nurseName(m_dmd->value(QStringLiteral("IMIFIF")).toInt()));
        for (TPassagePage *p : m_pages)
            p->load();
    } catch (...) {
        // Any failure while opening becomes an ETelmora with a generic message; the constructor
        // then closes the module.
        throw ETelmora::fromCurrent(QStringLiteral("Impossible d'éditer le passage"));
    }
    // Read-only: no Ok, Annuler becomes Fermer, and every page is disabled.
    if (m_readOnly) {
        bbtOk->hide();
        bbtAnnuler->setText(QStringLiteral("Fermer"));
        lblValidation->hide();
        for (TPassagePage *p : m_pages)
            p->setEnabled(false);
    }
}

void TfrmPassage::focusForMode()
{
    // The opening mode picks the first page and field: e.g. A the arrival, D the departure when
    // shown, Y, S or B a field of Confidentiel, C the accident date; N and unknown modes keep the
    // date of Passage.
    const QChar m = m_opening.mode;
    TPagePassage *p = tbsPassag;
    QWidget *focus = p->medDate;
    TPassagePage *page = p;
    switch (m.unicode()) {
    case 'A':
        focus = p->medHA;
        break;
    case 'D':
        // Under nature H the departure is hidden, so no field takes the focus.
        focus = p->medHD->isVisible() ? p->medHD : nullptr;
        break;
    case 'T':
        focus = p->rgpNature->checkedButton();
        break;
    case 'O':
        focus = p->lbxDest;
        break;
    case 'R':
        focus = p->lbxARevoir;
        break;
    case 'Y':
    case 'S':
    case 'B':
        page = tbsConfid;
        focus = m == QLatin1Char('Y') ? tbsConfid->edtSymptomes
                                      : (m == QLatin1Char('S') ? tbsConfid->edtSoins : tbsConfid->edtObservations);
        break;
    case 'C':
        page = tbsAcc;
        focus = tbsAcc->medDate;
        break;
    case 'I':
    case 'E':
    case 'V':
        // The pupil's pages; a staff member's visit stays on "Passage".
        if (TPassagePage *pupilPage = m == QLatin1Char('I')   ? static_cast<TPassagePage *>(tbsDisp)
                                      : m == QLatin1Char('E') ? static_cast<TPassagePage *>(tbsDepist)
                                                              : static_cast<TPassagePage *>(tbsAvis)) {
            page = pupilPage;
            focus = nullptr;
        }
        break;
    default:
        break;
    }
    // A disabled page, in a read-only window, is shown without moving the focus into it.
    showPage(page, page->isEnabled() ? focus : nullptr);
}

void TfrmPassage::showPage(TPassagePage *page, QWidget *focus)
{
    // m_switching makes pageChanging ignore this change made in code, so m_lastPage is set here
    // instead.
    m_switching = true;
    pgcPassage->setCurrentWidget(page);
    m_switching = false;
    m_lastPage = pgcPassage->currentIndex();
    if (focus)
        focus->setFocus();
}

// Runs after the tab has already changed; a refusal switches back to the tab left.
void TfrmPassage::pageChanging(int index)
{
    if (m_switching)
        return;
    // value() gives null for an index out of range, such as -1.
    TPassagePage *left = m_pages.value(m_lastPage);
    if (left && !m_readOnly && left != m_pages.value(index) && !left->canLeave()) {
        m_switching = true;
        pgcPassage->setCurrentIndex(m_lastPage);
        m_switching = false;
        return;
    }
    m_lastPage = index;
    // The toolbar is reset to 0, then set to the state of the new page.
    if (isActiveChild()) {
        tellToolbarState(0);
        tellToolbarState(currentToolbarState());
    }
}

void TfrmPassage::pageEdited(TPassagePage *page)
{
    // The first tab, Passage, never gets the mark: its index is 0, and a page not added gives -1.
    const int i = pgcPassage->indexOf(page);
    if (i > 0)
        pgcPassage->setTabIcon(i, page->hasData() ? style()->standardIcon(QStyle::SP_DialogApplyButton) : QIcon());
    // The toolbar follows only the current page, and only while this window is the active child.
    if (page == m_pages.value(pgcPassage->currentIndex()) && isActiveChild())
        tellToolbarState(currentToolbarState());
}

int TfrmPassage::currentToolbarState() const
{
    const TPassagePage *p = m_pages.value(pgcPassage->currentIndex());
    return p ? p->toolbarState() : 0;
}

bool TfrmPassage::anyChanged() const
{
    // True as soon as one page has a user edit since it was last loaded or saved.
    for (const TPassagePage *p : m_pages)
        if (p->isChanged())
            return true;
    return false;
}

void TfrmPassage::Ok()
{
    if (m_readOnly)
        return;
    // An existing visit with no edit closes without a save; a new visit is always saved, even
    // untouched.
    if (!anyChanged() && !m_dmd->isNew()) {
        close();
        return;
    }
    if (!save())
        return;
    // Step 13: the notice; a print failure has shown its error and the visit
    // is stored all the same.
    if (MessageService::askYesNo(QStringLiteral("Voulez-vous imprimer un avis de passage ?"), true))
        printNotice();
    // List windows of the host are refreshed after the save.
    if (auto *h = host())
        h->RefreshListWindows();
    // The flags are cleared before close, once the save has succeeded.
    for (TPassagePage *p : m_pages)
        p->setChanged(false);
    close();
}

bool TfrmPassage::save()
{
    TPagePassage *pp = tbsPassag;
    // 1. Date and times.
    TimeEntries te;
    // The blank state travels apart from the date, since a blank and a mistyped date both give an
    // invalid QDate.
    te.dateBlank = pp->medDate->isBlank();
    te.date = pp->medDate->date();
    te.arrival = pp->medHA->timeText();
    te.departure = pp->medHD->timeText();
    te.nature = pp->nature();
    te.isNew = m_dmd->isNew();
    // Each question is Yes/No/Cancel with No as default, as checkTimes expects.
    const TimeCheck tc = TdmdPassage::checkTimes(te, base::Clock::today(), base::Clock::time(), [](const QString &q) {
        return MessageService::messageDlg(q, ui::MsgType::Confirmation, ui::mbYes | ui::mbNo | ui::mbCancel, ui::mbNo);
    });
    // The answers may change the nature or the departure; the page shows them even when the check
    // then refuses, and a nature change counts as an edit.
    if (tc.nature != te.nature) {
        pp->setNature(tc.nature);
        pp->setChanged(true);
    }
    if (tc.departure != te.departure)
        pp->medHD->setTimeText(tc.departure);
    // A refusal shows Passage, focuses the field named and shows the message if any; an empty
    // message means the user cancelled.
    if (!tc.ok) {
        QWidget *focus = tc.focus == VisitField::Date        ? static_cast<QWidget *>(pp->medDate)
                         : tc.focus == VisitField::Arrival   ? static_cast<QWidget *>(pp->medHA)
                         : tc.focus == VisitField::Departure ? static_cast<QWidget *>(pp->medHD)
                                                             : nullptr;
        showPage(pp, focus);
        if (!tc.message.isEmpty())
            MessageService::showError(tc.message);
        return false;
    }
    // 2. A need, a follow-up or an observation.
    if (!tbsBesoin->hasData()) {
        // Same rule as leaving Besoin(s), checked here as well because that page may never have
        // been left.
        MessageService::showError(QStringLiteral("Sélectionner un besoin ou un suivi"));
        return false;
    }
    // 3. The entries of the pages that check their own.
    for (TPassagePage *p : m_pages)
        if (!p->checkEntries())
            return false;
    // Steps 4 to 12 write into the module's transactions; any exception rolls all of them back
    // together.
    try {
        // 4. The visit row.
        TdmdPassage::VisitRow row = pp->visitRow();
        // Text fields of the Besoin(s) and Confidentiel pages also go on the visit row.
        row.pmote = tbsBesoin->edtObservations->text();
        row.psy = tbsConfid->edtSymptomes->text();
        row.psd = tbsConfid->edtSoins->text();
        row.pobs = tbsConfid->edtObservations->text();
        row.pnp = tbsConfid->memNotes->toPlainText();
        m_dmd->writeVisit(row);
        // 5 to 7. People to see again, liaisons, needs and follow-up.
        m_dmd->writeToSeeAgain(allKeys(pp->lbxARevoir), selectedKeys(pp->lbxARevoir));
        // The result tells whether a liaison satisfying the certificate rule was selected.
        const bool doctorLiaison = m_dmd->writeLiaisons(allKeys(pp->lbxLiaisons), selectedKeys(pp->lbxLiaisons));
        m_dmd->writeNeeds(tbsBesoin->domain(), tbsBesoin->chosen());
        // 8. A certificate needs a doctor or school-life liaison.
        if (pp->chkCertif->isChecked() && !doctorLiaison) {
            // Refused after the rows of steps 4 to 7 are written, before any commit.
            showPage(pp, pp->lbxLiaisons);
            MessageService::showError(QStringLiteral("\"Certificat médical\" a été coché : au moins un médecin ou "
                                                     "\"Vie scolaire\" doit être sélectionné dans les liaisons "
                                                     "engagées"));
            return false;
        }
        // 9. The certificate row.
        m_dmd->writeCertificate(pp->chkCertif->isChecked());
        // 10, 11. The pupil's screening and weight, the accident.
        if (isPupil())
            for (TPassagePage *p : m_pages)
                p->writePupilRows();
        // Every page is asked for its accident rows; the pupil rows above are asked only for a
        // pupil.
        for (TPassagePage *p : m_pages)
            p->writeAccident();
        // 12. Everything together.
        m_dmd->commitAll();
    } catch (...) {
        // The failure is captured before the rollback, so the error shown is that of the save, not
        // of the rollback.
        const auto failure = ETelmora::fromCurrent(QStringLiteral("Impossible d'enregistrer le passage"));
        bool reopened = true;
        try {
            // rollbackAll also reads the rows again so that the nurse can retry; when it fails,
            // the window closes.
            m_dmd->rollbackAll();
        } catch (...) {
            reopened = false;
        }
        // Every page is marked changed, so that Ok saves again and Annuler asks for confirmation.
        for (TPassagePage *p : m_pages)
            p->setChanged(true);
        // Shown, and logged with its cause (the failing step and the server's text).
        core::showFailure(failure);
        // Without its rows read again the window has nothing left to save.
        if (!reopened)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return false;
    }
    return true;
}

void TfrmPassage::printNotice()
{
    frame::TWorkContext *ctx = context();
    if (!ctx)
        return;
    try {
        // Prints from the committed visit, by its number.
        reports::printVisitNotice(*m_dmd->main(), ctx->ReportPrinter(), m_dmd->visitNumber());
    } catch (const ETelmora &e) {
        // Only an ETelmora is caught here; its message is shown, and Ok still closes the window
        // afterwards.
        MessageService::showError(e.message());
    }
}

void TfrmPassage::Annuler()
{
    // Confirmation is asked only when something could be lost: a writable window with edits, or a
    // new visit.
    if (!m_readOnly && (anyChanged() || m_dmd->isNew()) &&
        !MessageService::askYesNo(windowTitle() + QStringLiteral(" : confirmez-vous l'annulation ?")))
        return;
    close();
}

bool TfrmPassage::handles(EditCommand c) const
{
    // Edit commands go to the current page, and only when that page handles them.
    const TPassagePage *p = m_pages.value(pgcPassage->currentIndex());
    return p && p->handles(c);
}

void TfrmPassage::Modifier()
{
    // Each command runs only when the current page handles it; otherwise nothing happens.
    if (handles(EditCommand::Modifier))
        m_pages.value(pgcPassage->currentIndex())->run(EditCommand::Modifier);
}

void TfrmPassage::Supprimer()
{
    if (handles(EditCommand::Supprimer))
        m_pages.value(pgcPassage->currentIndex())->run(EditCommand::Supprimer);
}

void TfrmPassage::Imprimer()
{
    if (handles(EditCommand::Imprimer))
        m_pages.value(pgcPassage->currentIndex())->run(EditCommand::Imprimer);
}

int TfrmPassage::helpTopic() const
{
    const TPassagePage *p = m_pages.value(pgcPassage->currentIndex());
    // 70, the help context of the Passage page, when no page is current.
    return p ? p->helpContext() : 70;
}

bool TfrmPassage::event(QEvent *e)
{
    // On activation the host learns the visit's person and the toolbar state of the current page.
    if (e->type() == QEvent::WindowActivate)
        if (auto *h = host()) {
            h->setCurrentPerson(m_opening.personId, m_opening.personKind);
            h->SetToolbarState(currentToolbarState());
        }
    return TChildWindow::event(e);
}

void TfrmPassage::closeEvent(QCloseEvent *e)
{
    // Whatever closes the window, nothing uncommitted stays.
    m_dmd->closeAll();
    // The toolbar is reset to 0 as the window goes.
    tellToolbarState(0);
    e->accept();
}

} // namespace tlm::visits
