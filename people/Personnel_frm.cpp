/*
 * Staff list window and its entry dialog. create opens a TdmdPersonnel and gives it to the window,
 * which adds an Informations tab refreshed on each row change. Ajouter and Modifier build a
 * TfrmSaisiePersonnel from a default or current entry and run it through runEntry; Supprimer asks
 * for confirmation, then deletes. On OK the dialog gathers its fields into an Entry and runs the
 * module's checkEntry. It stays open on a refusal, so runEntry only receives entries that passed.
 */
#include "people/Personnel_frm.h"
#include "platform/ui/DialogButtons.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/base/Clock.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tlm::people {

using ui::MessageService;

namespace {

// The sort numbers index TdmdPersonnel::listConfig's sorts: 0 to 2 are the name sorts, 3 to 5 the
// count sorts after them. A double click on a name opens a visit; on a count it opens the
// accidents, the current year's history or the previous years.
QList<ListColumn> staffColumns()
{
    return {
        {QStringLiteral("AINOMU"), QStringLiteral("Nom"), 20, 0, ColumnAction::Visit},
        {QStringLiteral("AIPREN"), QStringLiteral("Prénom"), 15, 1, ColumnAction::Visit},
        {QStringLiteral("AINOMN"), QStringLiteral("Patronyme"), 20, 2, ColumnAction::Visit},
        {QStringLiteral("ACCIDENT"), QStringLiteral("Accident"), 4, 3, ColumnAction::Accidents},
        {QStringLiteral("HISTO"), QStringLiteral("Ann. en cours"), 4, 4, ColumnAction::History},
        {QStringLiteral("ANNPREC"), QStringLiteral("Ann. préc."), 4, 5, ColumnAction::PreviousYears},
    };
}

} // namespace

TfrmSaisiePersonnel::TfrmSaisiePersonnel(const TdmdPersonnel::Entry &entry, bool adding, QWidget *parent, Check check)
    : QDialog(parent), m_entry(entry), m_check(std::move(check))
{
    setObjectName(QStringLiteral("frmSaisiePersonnel"));
    setWindowTitle(adding ? QStringLiteral("Nouveau personnel") : QStringLiteral("Mise à jour d'une personne"));
    auto *form = new QFormLayout(this);
    // The two names and the birth name are turned to capitals as typed; the other fields keep the
    // case typed.
    edtNom = entryEdit(20, "edtNom", true);
    edtPrenom = entryEdit(15, "edtPrenom", true);
    edtPatronyme = entryEdit(20, "edtPatronyme", true);
    medNaissance = birthDateEdit();
    edtTelephone = entryEdit(10, "edtTelephone", false);
    QHBoxLayout *sexe = sexChoice(rbtM, rbtF);
    edtAdresse = entryEdit(29, "edtAdresse", false);
    edtCommune = entryEdit(23, "edtCommune", false);
    edtCodePostal = entryEdit(5, "edtCodePostal", false);
    edtResidence = entryEdit(29, "edtResidence", false);
    chkExterieur = new QCheckBox(QStringLiteral("Extérieur à l'établissement"));
    chkExterieur->setObjectName(QStringLiteral("chkExterieur"));
    form->addRow(QStringLiteral("Nom"), edtNom);
    form->addRow(QStringLiteral("Prénom"), edtPrenom);
    form->addRow(QStringLiteral("Nom de naissance"), edtPatronyme);
    form->addRow(QStringLiteral("Date de naissance"), medNaissance);
    form->addRow(QStringLiteral("Téléphone"), edtTelephone);
    form->addRow(QStringLiteral("Sexe"), sexe);
    form->addRow(QStringLiteral("Adresse"), edtAdresse);
    form->addRow(QStringLiteral("Commune"), edtCommune);
    form->addRow(QStringLiteral("Code postal"), edtCodePostal);
    form->addRow(QStringLiteral("Résidence administrative"), edtResidence);
    form->addRow(chkExterieur);
    addOkCancelRow(this, form, bbtOk, bbtAnnuler);

    edtNom->setText(entry.nom);
    edtPrenom->setText(entry.prenom);
    edtPatronyme->setText(entry.patronyme);
    // A null date leaves the date field blank. Sex "2" checks F; any other value, including the
    // default "1", checks M.
    if (entry.naissance.isValid())
        medNaissance->setDate(entry.naissance);
    edtTelephone->setText(entry.telephone);
    (entry.sexe == QLatin1String("2") ? rbtF : rbtM)->setChecked(true);
    // QLineEdit cuts a text set beyond its maximum length, so the limit is first raised to the
    // length of a longer imported address. The module holds the address to its column's width only
    // when it is changed.
    edtAdresse->setMaxLength(qMax(29, entry.adresse.size()));
    edtAdresse->setText(entry.adresse);
    edtCommune->setText(entry.commune);
    edtCodePostal->setText(entry.codePostal);
    edtResidence->setText(entry.residence);
    chkExterieur->setChecked(entry.exterieur);
}

// Keys are the field names used in checkEntry's refusals. An unknown key gives null (sex and the
// external box have no key), and showRefusal then focuses nothing.
QWidget *TfrmSaisiePersonnel::fieldNamed(const QString &field) const
{
    const QHash<QString, QWidget *> fields = {{QStringLiteral("nom"), edtNom},
                                              {QStringLiteral("prenom"), edtPrenom},
                                              {QStringLiteral("patronyme"), edtPatronyme},
                                              {QStringLiteral("naissance"), medNaissance},
                                              {QStringLiteral("telephone"), edtTelephone},
                                              {QStringLiteral("adresse"), edtAdresse},
                                              {QStringLiteral("commune"), edtCommune},
                                              {QStringLiteral("codePostal"), edtCodePostal},
                                              {QStringLiteral("residence"), edtResidence}};
    return fields.value(field);
}

void TfrmSaisiePersonnel::accept()
{
    TdmdPersonnel::Entry e = m_entry;
    e.nom = edtNom->text();
    e.prenom = edtPrenom->text();
    e.patronyme = edtPatronyme->text();
    // A blank field gives a null date. The typed text is kept as well, so checkEntry can tell a
    // blank from an unreadable date.
    e.naissance = medNaissance->isBlank() ? QDate() : medNaissance->date();
    e.naissanceTyped = medNaissance->displayText();
    e.telephone = edtTelephone->text();
    e.sexe = rbtF->isChecked() ? QStringLiteral("2") : QStringLiteral("1");
    e.adresse = edtAdresse->text();
    e.commune = edtCommune->text();
    e.codePostal = edtCodePostal->text();
    e.residence = edtResidence->text();
    e.exterieur = chkExterieur->isChecked();
    // Without a check, every entry is accepted.
    if (m_check) {
        if (const auto refusal = m_check(e)) {
            showRefusal(*refusal, fieldNamed(refusal->field));
            return;
        }
    }
    // m_entry, which entry() returns, changes only after the checks pass, so a refused or
    // cancelled dialog keeps the entry it started with.
    m_entry = e;
    QDialog::accept();
}

TfrmPersonnel *TfrmPersonnel::create(core::TdmdMain *main, const QString &etab, QWidget *parent)
{
    // The module is opened before the window exists; if open throws, the unique_ptr deletes the
    // module and no window is made. Once the window is made, it becomes the module's parent and
    // the module is deleted with it.
    auto dmd = std::make_unique<TdmdPersonnel>(main, etab);
    dmd->open();
    auto *w = new TfrmPersonnel(dmd.get(), parent);
    dmd.release()->setParent(w);
    return w;
}

TfrmPersonnel::TfrmPersonnel(TdmdPersonnel *dmd, QWidget *parent)
    : TfrmPersonList(frame::ChildKind::StaffList, dmd, QStringLiteral("personnel(s)"), QStringLiteral("Personnels"),
                     staffColumns(), 60, parent),
      m_pers(dmd)
{
    setObjectName(QStringLiteral("frmPersonnel"));
    setWindowTitle(QStringLiteral("Liste des personnels"));
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabInformations"));
    auto *l = new QVBoxLayout(tab);
    lblInformations = new QLabel;
    lblInformations->setObjectName(QStringLiteral("lblInformations"));
    chkExterieur = new QCheckBox(QStringLiteral("Extérieur à l'établissement"));
    chkExterieur->setObjectName(QStringLiteral("chkExterieur"));
    // The box only shows the current person's state; it is changed through the entry dialog.
    chkExterieur->setEnabled(false);
    l->addWidget(lblInformations);
    l->addWidget(chkExterieur);
    l->addStretch();
    pgcListe->addTab(tab, QStringLiteral("Informations"));
    // The count and current row are set only after lblInformations and chkExterieur exist, because
    // a row change reaches currentChanged, which writes into them.
    updateCount();
    selectRow();
}

TfrmPersonnel::~TfrmPersonnel() = default;

void TfrmPersonnel::currentChanged()
{
    const auto e = m_pers->currentEntry();
    // Sex is shown only when there is a current person, since an empty Entry still carries sex
    // "1"; a null birth date shows as empty.
    lblInformations->setText(
        QStringLiteral("Nom : %1\nPrénom : %2\nNom de naissance : %3\nDate de naissance : %4\nTéléphone : %5\n"
                       "Sexe : %6\nAdresse : %7\nCommune : %8\nCode postal : %9")
            .arg(e.nom, e.prenom, e.patronyme, e.naissance.toString(QStringLiteral("dd/MM/yyyy")), e.telephone,
                 m_pers->currentId() ? (e.sexe == QLatin1String("2") ? QStringLiteral("F") : QStringLiteral("M"))
                                     : QString(),
                 e.adresse, e.commune, e.codePostal) +
        QStringLiteral("\nRésidence : ") + e.residence);
    chkExterieur->setChecked(e.exterieur);
    // The base class handles tabs and toolbar state after the Informations tab is filled.
    TfrmPersonList::currentChanged();
}

void TfrmPersonnel::Ajouter()
{
    // The sort is checked here, so a wrong sort gives an information message instead of the error
    // box that beginInsert's ETelmora would cause.
    if (!m_pers->canAdd()) {
        MessageService::showInformation(
            QStringLiteral("La liste doit être triée par nom pour pouvoir ajouter un personnel"));
        return;
    }
    // After an addition is saved, the search text is selected.
    runEntry(
        m_pers, true, [this] { return entryDialog(true); }, [this] { cbxRecherche->lineEdit()->selectAll(); });
}

void TfrmPersonnel::Modifier()
{
    // With no current person, nothing happens.
    if (m_pers->currentId() == 0)
        return;
    runEntry(m_pers, false, [this] { return entryDialog(false); });
}

std::unique_ptr<TfrmSaisiePersonnel> TfrmPersonnel::entryDialog(bool adding)
{
    // A new person starts from a default Entry. The check calls the module's checkEntry, so the
    // dialog applies the same rules that saveEntry enforces.
    return std::make_unique<TfrmSaisiePersonnel>(
        adding ? TdmdPersonnel::Entry{} : m_pers->currentEntry(), adding, this,
        [this](const TdmdPersonnel::Entry &e) { return m_pers->checkEntry(e); });
}

void TfrmPersonnel::Supprimer()
{
    if (m_pers->currentId() == 0)
        return;
    // Deletion happens only after a yes. Failures go to an error box, and the row is selected
    // again either way.
    if (!MessageService::askYesNo(QStringLiteral("Etes-vous sûr de vouloir supprimer la personne ?")))
        return;
    showFailure([this] { m_pers->deleteCurrent(); });
    selectRow();
}

} // namespace tlm::people
