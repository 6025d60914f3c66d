/*
 * Builds the pupils list window of one establishment on top of the shared person list, with detail
 * tabs for each pupil. It also builds the entry dialog for hand-entered pupils and the read-only
 * establishment sheet. TfrmEleve::create opens a TdmdEleve first and only then makes the window,
 * which then owns it. Each time the current pupil changes, currentChanged asks the data module to
 * refresh its detail queries, picks the tabs to show and fills their labels from the list row and
 * those queries. Add, change, delete and clearing "A revoir" call the data module's matching
 * methods and then reselect a row.
 */
#include "people/Eleve_frm.h"
#include "platform/ui/DialogButtons.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/base/Clock.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/MessageService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHash>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tlm::people {

using ui::MessageService;

namespace {

// Each entry gives the list row's field, its header, a width, its position from 0 to 9 and the
// action started from that column.
QList<ListColumn> pupilColumns()
{
    return {
        {QStringLiteral("ELENOM"), QStringLiteral("Nom"), 25, 0, ColumnAction::Visit},
        {QStringLiteral("ELEPRE"), QStringLiteral("Prénoms"), 25, 1, ColumnAction::Visit},
        {QStringLiteral("DIVCOD"), QStringLiteral("Division"), 5, 2, ColumnAction::Visit},
        {QStringLiteral("AREVOIR"), QStringLiteral("A revoir"), 3, 3, ColumnAction::ToSeeAgain},
        {QStringLiteral("FICHINF"), QStringLiteral("F. Inf."), 7, 4, ColumnAction::MedicalI},
        {QStringLiteral("FICHPAT"), QStringLiteral("F. Path."), 4, 5, ColumnAction::MedicalP},
        {QStringLiteral("VACCIN"), QStringLiteral("Vacc."), 3, 6, ColumnAction::MedicalV},
        {QStringLiteral("ACCIDENT"), QStringLiteral("Accident"), 4, 7, ColumnAction::Accidents},
        {QStringLiteral("HISTO"), QStringLiteral("Ann. en cours"), 4, 8, ColumnAction::History},
        {QStringLiteral("ANNPREC"), QStringLiteral("Ann. préc."), 4, 9, ColumnAction::PreviousYears},
    };
}

} // namespace

// ---------------------------------------------------------------- entry

TfrmSaisieEleve::TfrmSaisieEleve(TdmdEleve *dmd, bool adding, QWidget *parent) : QDialog(parent), m_dmd(dmd)
{
    setObjectName(QStringLiteral("frmSaisieEleve"));
    setWindowTitle(adding ? QStringLiteral("Nouvel élève") : QStringLiteral("Mise à jour d'un élève"));
    auto *form = new QFormLayout(this);
    edtNom = entryEdit(25, "edtNom", true);
    edtPrenom = entryEdit(25, "edtPrenom", true);
    medNaissance = birthDateEdit();
    QHBoxLayout *sexe = sexChoice(rbtM, rbtF);
    cbxRegime = new QComboBox;
    cbxRegime->setObjectName(QStringLiteral("cbxRegime"));
    // Régime choices come from the already opened IBqryRegimes: the label TABLIL is shown and the
    // code TABCOD is kept as item data; a closed query leaves the box empty.
    for (dmd->IBqryRegimes.first(); dmd->IBqryRegimes.isOpen() && !dmd->IBqryRegimes.eof(); dmd->IBqryRegimes.next())
        cbxRegime->addItem(dmd->IBqryRegimes.text(QStringLiteral("TABLIL")).trimmed(),
                           dmd->IBqryRegimes.text(QStringLiteral("TABCOD")).trimmed());
    cbxDivision = new QComboBox;
    cbxDivision->setObjectName(QStringLiteral("cbxDivision"));
    // Division is editable so that a code outside the establishment's divisions can be typed,
    // limited to 5 characters.
    cbxDivision->setEditable(true);
    cbxDivision->lineEdit()->setMaxLength(5);
    for (dmd->IBqryDivisions.first(); dmd->IBqryDivisions.isOpen() && !dmd->IBqryDivisions.eof();
         dmd->IBqryDivisions.next())
        cbxDivision->addItem(dmd->IBqryDivisions.text(QStringLiteral("DIVCOD")).trimmed());
    memDivers = new QPlainTextEdit;
    memDivers->setObjectName(QStringLiteral("memDivers"));
    form->addRow(QStringLiteral("Nom"), edtNom);
    form->addRow(QStringLiteral("Prénoms"), edtPrenom);
    form->addRow(QStringLiteral("Date de naissance"), medNaissance);
    form->addRow(QStringLiteral("Sexe"), sexe);
    form->addRow(QStringLiteral("Régime"), cbxRegime);
    form->addRow(QStringLiteral("Division"), cbxDivision);
    form->addRow(QStringLiteral("Données diverses"), memDivers);
    addOkCancelRow(this, form, bbtOk, bbtAnnuler);

    // A new pupil starts from Entry's defaults (sex M, regime "0", division AUTRE); an edit starts
    // from the current pupil's values.
    m_entry = adding ? TdmdEleve::Entry{} : dmd->currentEntry();
    edtNom->setText(m_entry.nom);
    edtPrenom->setText(m_entry.prenom);
    // A null or invalid birth date is not set, so the date widget keeps its initial state.
    if (m_entry.naissance.isValid())
        medNaissance->setDate(m_entry.naissance);
    (m_entry.sexe == QLatin1String("F") ? rbtF : rbtM)->setChecked(true);
    // findData gives -1 for a regime code that is not in the box, which leaves no item selected;
    // accept then keeps the entry's original code.
    const int reg = cbxRegime->findData(m_entry.regime);
    cbxRegime->setCurrentIndex(reg);
    // An empty division is shown as AUTRE, the same value a new entry starts with.
    cbxDivision->setEditText(m_entry.division.isEmpty() ? QStringLiteral("AUTRE") : m_entry.division);
    memDivers->setPlainText(m_entry.divers);
}

void TfrmSaisieEleve::accept()
{
    // Starting from m_entry keeps the original regime when nothing is selected in the box.
    TdmdEleve::Entry e = m_entry;
    e.nom = edtNom->text();
    e.prenom = edtPrenom->text();
    // A blank date gives a null QDate, and the typed text is kept beside it, so checkEntry
    // receives both.
    e.naissance = medNaissance->isBlank() ? QDate() : medNaissance->date();
    e.naissanceTyped = medNaissance->displayText();
    e.sexe = rbtF->isChecked() ? QStringLiteral("F") : QStringLiteral("M");
    if (cbxRegime->currentIndex() >= 0)
        e.regime = cbxRegime->currentData().toString();
    e.division = core::UpperCopy(cbxDivision->currentText());
    e.divers = memDivers->toPlainText();
    // On a refusal the dialog stays open: the refusal's field key picks the widget to show it on,
    // and a key outside this table gives a null widget.
    if (const auto refusal = m_dmd->checkEntry(e)) {
        const QHash<QString, QWidget *> fields = {{QStringLiteral("nom"), edtNom},
                                                  {QStringLiteral("prenom"), edtPrenom},
                                                  {QStringLiteral("naissance"), medNaissance},
                                                  {QStringLiteral("division"), cbxDivision},
                                                  {QStringLiteral("divers"), memDivers}};
        showRefusal(*refusal, fields.value(refusal->field));
        return;
    }
    // Only an entry that checkEntry let through is kept, so entry() returns it after the dialog
    // closes.
    m_entry = e;
    QDialog::accept();
}

// ---------------------------------------------------------------- sheet

TfrmFicheEtab::TfrmFicheEtab(db::FbQuery &eto, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFicheEtab"));
    setWindowTitle(QStringLiteral("Fiche établissement"));
    auto *form = new QFormLayout(this);
    const std::pair<const char *, const char *> fields[] = {
        {"Code RNE", "ETOCOD"},
        {"Sigle", "ETOSIG"},
        {"Dénomination", "ETONOM"},
        {"Lieu distribué", "ETOLDS"},
        {"Adresse", "ETOADR"},
        {"Code Postal", "ETOCPL"},
        {"Libellé d'acheminement", "ETOBDS"},
        {"Secteur", "ETOSECT"},
    };
    for (const auto &f : fields) {
        // With no F_ETO row every field stays blank; otherwise each column's trimmed text is shown
        // read-only in an edit named edt plus the column, e.g. edtETOCOD.
        auto *e = new QLineEdit(eto.isEmpty() ? QString() : eto.text(QString::fromLatin1(f.second)).trimmed());
        e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(f.second));
        e->setReadOnly(true);
        form->addRow(QString::fromUtf8(f.first), e);
    }
    auto *box = new QHBoxLayout;
    auto *fermer = new QPushButton(QStringLiteral("Fermer"));
    fermer->setObjectName(QStringLiteral("bbtFermer"));
    auto *aide = new QPushButton(QStringLiteral("Aide"));
    aide->setObjectName(QStringLiteral("bbtAide"));
    box->addWidget(aide);
    box->addWidget(fermer);
    form->addRow(box);
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
    // Help is only asked for through the signal, with topic 40, the same topic the pupil list is
    // built with; the window that opens the sheet forwards it.
    connect(aide, &QPushButton::clicked, this, [this] { emit helpRequested(40); });
}

// ---------------------------------------------------------------- list

TfrmEleve *TfrmEleve::create(core::TdmdMain *main, const QString &etab, QWidget *parent)
{
    // The data module is opened before the window exists: if openAll throws, the unique_ptr frees
    // it and no window is made. Once the window is built, it takes the module as a QObject child.
    auto dmd = std::make_unique<TdmdEleve>(main, etab);
    dmd->openAll();
    auto *w = new TfrmEleve(dmd.get(), parent);
    dmd.release()->setParent(w);
    return w;
}

TfrmEleve::TfrmEleve(TdmdEleve *dmd, QWidget *parent)
    : TfrmPersonList(frame::ChildKind::PupilList, dmd, QStringLiteral("élève(s)"), QStringLiteral("Elèves"),
                     pupilColumns(), 40, parent),
      m_eleve(dmd)
{
    setObjectName(QStringLiteral("frmEleve"));
    setWindowTitle(QStringLiteral("Liste des élèves"));
    chkQuitte = new QCheckBox(QStringLiteral("Afficher les élèves ayant quitté l'établissement"));
    chkQuitte->setObjectName(QStringLiteral("chkQuitte"));
    // Relies on the first page of pgcListe having a QVBoxLayout; the check box goes below what
    // that page already holds.
    static_cast<QVBoxLayout *>(pgcListe->widget(0)->layout())->addWidget(chkQuitte);
    // Showing or hiding pupils who left goes through the data module; whatever the outcome, a row
    // is reselected and the search text is selected for typing.
    connect(chkQuitte, &QCheckBox::toggled, this, [this](bool on) {
        showFailure([&] { m_eleve->setShowLeft(on); });
        selectRow();
        cbxRecherche->setFocus();
        cbxRecherche->lineEdit()->selectAll();
    });
    // Each detail tab is a page with one selectable label; the label's name drops the first three
    // letters, e.g. "tabScolarite" gives "lblScolarite".
    const auto makeTab = [this](const char *name, QLabel *&label) {
        auto *t = new QWidget;
        t->setObjectName(QString::fromLatin1(name));
        auto *l = new QVBoxLayout(t);
        label = new QLabel;
        label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name).mid(3));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->addWidget(label);
        l->addStretch();
        return t;
    };
    // The tabs are made here but not added; currentChanged adds the ones the current pupil needs.
    tabScolarite = makeTab("tabScolarite", lblScolarite);
    bbtEtabPrec = new QPushButton(QStringLiteral("?"));
    bbtEtabPrec->setObjectName(QStringLiteral("bbtEtabPrec"));
    bbtEtabAD = new QPushButton(QStringLiteral("?"));
    bbtEtabAD->setObjectName(QStringLiteral("bbtEtabAD"));
    tabScolarite->layout()->addWidget(bbtEtabPrec);
    tabScolarite->layout()->addWidget(bbtEtabAD);
    // Each "?" button opens the sheet of the establishment its own query holds.
    connect(bbtEtabPrec, &QPushButton::clicked, this, [this] { openFicheEtab(m_eleve->IBqryEtabPrec); });
    connect(bbtEtabAD, &QPushButton::clicked, this, [this] { openFicheEtab(m_eleve->IBqryEtabAD); });
    tabResponsables = makeTab("tabResponsables", lblResponsables);
    tabContacts = makeTab("tabContacts", lblContacts);
    tabAdresse = makeTab("tabAdresse", lblAdresse);
    tabInformations = makeTab("tabInformations", lblInformations);
    updateCount();
    selectRow();
}

TfrmEleve::~TfrmEleve() = default;

void TfrmEleve::openFicheEtab(db::FbQuery &q)
{
    // Nothing opens when the pupil's establishment was not found in F_ETO; currentChanged has
    // disabled the button in that case too.
    if (q.isEmpty())
        return;
    showFailure([&] {
        // The code is read from the detail query, then the data module loads that row into
        // IBqryFicheEtab, which the modal sheet reads; a failure in either step goes through
        // showFailure.
        m_eleve->openFicheEtab(q.text(QStringLiteral("ETOCOD")).trimmed());
        TfrmFicheEtab sheet(m_eleve->IBqryFicheEtab, this);
        connect(&sheet, &TfrmFicheEtab::helpRequested, this, [this](int topic) { askHelp(topic); });
        execDialog(sheet);
    });
}

void TfrmEleve::setTabShown(QWidget *tab, const QString &title, bool shown)
{
    // Adds the tab at the end or removes it; a tab already in the wanted state is left alone, and
    // the title only matters when adding.
    const int at = pgcListe->indexOf(tab);
    if (shown && at < 0)
        pgcListe->addTab(tab, title);
    else if (!shown && at >= 0)
        pgcListe->removeTab(at);
}

int TfrmEleve::toolbarStateForCurrent() const
{
    // Only two toolbar states: 8 for a hand-entered pupil, 1 otherwise.
    return m_eleve->currentIsHandEntered() ? 8 : 1;
}

void TfrmEleve::currentChanged()
{
    // A failure to refresh the detail queries is ignored here, so the tabs and labels are still
    // rebuilt from whatever those queries hold.
    try {
        m_eleve->updateDetails();
    } catch (...) {
    }
    // A current id of 0 means the list has no current pupil.
    const bool any = m_eleve->currentId() != 0;
    const bool hand = m_eleve->currentIsHandEntered();
    // Tabs in their order: the imported pupils' details, or the hand entry's.
    for (QWidget *t : {tabScolarite, tabResponsables, tabContacts, tabAdresse, tabInformations})
        setTabShown(t, QString(), false);
    // Imported pupils get schooling, guardians and contacts, plus the address tab only when they
    // have an F_EAP address. A hand-entered pupil gets only Informations, and with no pupil no tab
    // is shown. Removing every tab first keeps this order each time.
    if (any && !hand) {
        setTabShown(tabScolarite, QStringLiteral("Scolarité"), true);
        setTabShown(tabResponsables, QStringLiteral("Responsable(s)"), true);
        setTabShown(tabContacts, QStringLiteral("Contact(s)"), true);
        setTabShown(tabAdresse, QStringLiteral("Adresse"), m_eleve->hasAddress());
    } else if (hand) {
        setTabShown(tabInformations, QStringLiteral("Informations"), true);
    }
    const auto &d = m_eleve->IBdtsList;
    const auto t = [&d](const char *f) { return d.text(QString::fromLatin1(f)).trimmed(); };
    // Labels are refilled only when there is a current pupil; otherwise they keep their last text,
    // but their tabs are hidden.
    if (any) {
        const auto &prec = m_eleve->IBqryEtabPrec;
        const auto &ad = m_eleve->IBqryEtabAD;
        // An establishment found in F_ETO is shown by its name, otherwise by the raw code from the
        // list row; a null entry date gives an empty text.
        lblScolarite->setText(
            QStringLiteral("Division : %1\nFormation : %2\nRégime : %3\nEntrée : %4\n"
                           "Etablissement précédent : %5\nEtablissement l'an dernier : %6")
                .arg(t("DIVCOD"), m_eleve->mefLabel(), m_eleve->regimeLabel(t("ELEREG")),
                     d.value(QStringLiteral("ELEDEE")).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                     prec.isEmpty() ? t("ETOCOD_EP") : prec.text(QStringLiteral("ETONOM")).trimmed(),
                     ad.isEmpty() ? t("ETOCOD_AD") : ad.text(QStringLiteral("ETONOM")).trimmed()));
        bbtEtabPrec->setEnabled(!prec.isEmpty());
        bbtEtabAD->setEnabled(!ad.isEmpty());
        const auto &r = m_eleve->IBqryResp;
        // Every guardian field is blank when the pupil has no F_ERE row.
        const auto rt = [&r](const char *f) {
            return r.isEmpty() ? QString() : r.text(QString::fromLatin1(f)).trimmed();
        };
        // The first arg call fills %1 to %9; the second fills %10, the lowest placeholder left,
        // with the second guardian's link.
        lblResponsables->setText(QStringLiteral("%1 %2 (%3)\n%4 %5\n%6 %7\n\n%8 %9 (%10)")
                                     .arg(rt("ERENOM"), rt("EREPRE"), m_eleve->linkLabel(t("ELELI")), rt("EREADR"),
                                          rt("EREADRS"), rt("ERECLD"), rt("ERELCOM"), rt("EREANOM"), rt("EREAPRE"))
                                     .arg(m_eleve->linkLabel(t("ELEALI"))));
        QStringList contacts;
        // Three contact slots read from numbered columns: i = 2 reads ERENP2, ERELP2, ERETP2 and
        // EREMEL2. A contact's link code comes from the guardians' row, not from the list row.
        for (int i = 1; i <= 3; ++i) {
            const QByteArray n = QByteArray::number(i);
            contacts << QStringLiteral("%1 (%2) %3 %4")
                            .arg(rt(("ERENP" + n).constData()), m_eleve->linkLabel(rt(("ERELP" + n).constData())),
                                 rt(("ERETP" + n).constData()), rt(("EREMEL" + n).constData()));
        }
        lblContacts->setText(contacts.join(QLatin1Char('\n')));
        const auto &a = m_eleve->IBqryAdresse;
        // The address stays blank without an F_EAP row.
        lblAdresse->setText(
            a.isEmpty()
                ? QString()
                : QStringLiteral("%1\n%2 %3\n%4")
                      .arg(a.text(QStringLiteral("EAPADRE")).trimmed(), a.text(QStringLiteral("EAPCLD")).trimmed(),
                           a.text(QStringLiteral("EAPLCOM")).trimmed(), a.text(QStringLiteral("EAPTEL")).trimmed()));
        // Filled for every pupil, although its tab is shown only for hand-entered ones.
        lblInformations->setText(
            QStringLiteral("Date de naissance : %1\nSexe : %2\nRégime : %3\nDivision : %4\n"
                           "Données diverses : %5")
                .arg(d.value(QStringLiteral("ELEDATNAIS")).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                     t("ELESEXE"), m_eleve->regimeLabel(t("ELEREG")), t("DIVCOD"), t("DIVERS")));
    }
    // The shared list's own update runs last, after the tabs are set.
    TfrmPersonList::currentChanged();
}

void TfrmEleve::Ajouter()
{
    // Adding needs the list sorted by name, which is sort 0.
    if (!m_eleve->canAdd()) {
        MessageService::showInformation(
            QStringLiteral("La liste doit être triée par nom pour pouvoir ajouter un élève"));
        return;
    }
    // The dialog is built only when needed; the last callback clears the search text.
    runEntry(
        m_eleve, true, [this] { return std::make_unique<TfrmSaisieEleve>(m_eleve, true, this); },
        [this] { cbxRecherche->setEditText(QString()); });
}

void TfrmEleve::Modifier()
{
    // Imported pupils cannot be changed, so the action does nothing for them.
    if (!m_eleve->currentIsHandEntered())
        return;
    runEntry(m_eleve, false, [this] { return std::make_unique<TfrmSaisieEleve>(m_eleve, false, this); });
}

void TfrmEleve::Supprimer()
{
    if (!m_eleve->currentIsHandEntered())
        return;
    if (!MessageService::askYesNo(QStringLiteral("Etes-vous sûr de vouloir supprimer l'élève ?")))
        return;
    // Whatever the outcome of the delete, the search text is cleared and a row is reselected.
    showFailure([this] { m_eleve->deleteCurrent(); });
    cbxRecherche->setEditText(QString());
    selectRow();
}

void TfrmEleve::activateToSeeAgain()
{
    // An empty AREVOIR means the pupil is not marked to see again, so there is nothing to clear.
    if (m_eleve->IBdtsList.text(QStringLiteral("AREVOIR")).isEmpty())
        return;
    if (!MessageService::askYesNo(QStringLiteral("Voulez-vous que l' élève ne soit plus à revoir ?")))
        return;
    showFailure([this] { m_eleve->clearToSeeAgain(); });
    selectRow();
}

} // namespace tlm::people
