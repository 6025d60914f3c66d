/*
 * Holds the installation-parameter dialogs. TFormGroupe asks which drive a group of applications
 * goes on. TFormLinux edits the InterBase path and the local paths of the shared units on a Linux
 * server. TFormParametres edits the location of the parameter file, the establishment codes, the
 * drive of each group and the code that the administrator password is derived from.
 * TFormParametres edits group drives in a working map, m_units, and the code list in lstCodes, and
 * writes both to m_main only when OK runs Save. MoveFile and ChangeSource save at once, so Cancel
 * does not undo them. TFormLinux changes the effective parameter set only when its own OK calls
 * Apply.
 */
#include "tools/installer/FParametres.h"

#include "maintlib/FSelectUnite.h"
#include "maintlib/UCryptage.h"
#include "maintlib/UIbManager.h"
#include "maintlib/UParamInstall.h"
#include "platform/base/Settings.h"
#include "platform/ui/MessageService.h"
#include "tools/installer/FCodeEtab.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace maint;
using tlm::ui::MessageService;

namespace installer {

namespace {

// Returns a word-wrapping label owned by parent, so long French sentences fit the dialog's width
// instead of widening it.
QLabel *Wrapped(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// Builds the right-aligned OK/Annuler row. OK is handed back through the reference, so each dialog
// can connect it to its own accept logic. Annuler always rejects. OK is the default button, so
// Enter triggers it.
QHBoxLayout *OkCancel(QDialog *dialog, QPushButton *&ok)
{
    ok = new QPushButton("OK", dialog);
    ok->setObjectName("bbtOk");
    ok->setDefault(true);
    auto *cancel = new QPushButton("Annuler", dialog);
    cancel->setObjectName("bbtAnnuler");
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

// The local kind lists fixed drives with no server name. Any other kind lists the remote drives
// mapped to the given server.
QStringList DrivesOf(int unitKind, const QString &server)
{
    return ListDrives(unitKind == ukLocal ? DRIVE_FIXED : DRIVE_REMOTE, unitKind == ukLocal ? QString() : server);
}

} // namespace

// Reports whether any .zip exists under <drive>\WinData\ORV_Inst. left(2) keeps only "X:" even
// when a full path is passed in. MoveFile uses these packages to refuse moving a parameter file
// that earlier installations still refer to.
bool HasUninstallPackages(const QString &drive)
{
    TFileList zips(IncludeBackslash(drive.left(2)) + "WinData\\ORV_Inst", faAnyFile & ~faDirectory, "*.zip");
    zips.Scan(true);
    return zips.Count() > 0;
}

// ---------------------------------------------------------------------------

TFormGroupe::TFormGroupe(const TGroupeAppli &group, int unitKind, const QStringList &drives, const QString &preset,
                         QWidget *parent)
    : QDialog(parent)
{
    setObjectName("FormGroupe");
    setWindowTitle("Paramètres du groupe " + group.Code);
    // "@@@" becomes the unit kind and "###" becomes the group caption, so one sentence serves both
    // local and network installs.
    QString question = "Sur quelle unité @@@ souhaitez-vous installer les applications du groupe \"###\" ?";
    question.replace("@@@", unitKind == ukLocal ? "locale" : "réseau").replace("###", group.Caption());
    cbxUnite = new QComboBox(this);
    cbxUnite->setObjectName("cbxUnite");
    cbxUnite->addItems(drives);
    cbxUnite->setCurrentIndex(int(drives.indexOf(preset)));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Wrapped(question, this));
    layout->addWidget(cbxUnite);
    layout->addWidget(Wrapped("(Vous pourrez retrouver toutes ces informations en cliquant sur le bouton "
                              "\"Paramètres\" de l'écran suivant)",
                              this));
    layout->addLayout(OkCancel(this, bbtOk));
    setMinimumWidth(420);
    bbtOk->setEnabled(cbxUnite->currentIndex() >= 0);
    connect(cbxUnite, &QComboBox::currentIndexChanged, this, [this](int i) { bbtOk->setEnabled(i >= 0); });
    connect(bbtOk, &QPushButton::clicked, this, &QDialog::accept);
}

// Returns an empty string when there is no drive or the user cancels, so callers must treat empty
// as no answer. With exactly one drive, that drive is returned without showing the dialog.
// Otherwise the preset is the group's current unit letter, falling back to "C:" for local and "F:"
// for network.
QString TFormGroupe::Ask(const TGroupeAppli &group, int unitKind, const QString &server, QWidget *parent)
{
    const QStringList drives = DrivesOf(unitKind, server);
    if (drives.isEmpty())
        return {};
    if (drives.size() == 1)
        return drives.first();
    const QString preset = group.Unite ? group.Unite->Lettre : QString(unitKind == ukLocal ? "C:" : "F:");
    TFormGroupe form(group, unitKind, drives, preset, parent);
    if (ExecDialog(&form) != QDialog::Accepted)
        return {};
    return form.cbxUnite->currentText();
}

// ---------------------------------------------------------------------------

TFormLinux::TFormLinux(TParamInstall &params, QWidget *parent) : QDialog(parent), m_params(params)
{
    setObjectName("FormLinux");
    setWindowTitle("Paramètres LINUX du serveur " + params.HostIBServer);
    // Shown in lower case and normalised when editing ends, so the text seen is the text Apply
    // stores.
    edtIbPath = new QLineEdit(params.IbPath().toLower(), this);
    edtIbPath->setObjectName("edtIbPath");
    connect(edtIbPath, &QLineEdit::editingFinished, this,
            [this] { edtIbPath->setText(NormalizePath(edtIbPath->text())); });
    auto *ibBox = new QGroupBox(" Répertoire d'installation d'Interbase ", this);
    (new QVBoxLayout(ibBox))->addWidget(edtIbPath);

    grdUnites = new QTableWidget(0, 3, this);
    grdUnites->setObjectName("grdUnites");
    grdUnites->setHorizontalHeaderLabels({"Unité", "Chemin UNC", "Chemin local"});
    grdUnites->horizontalHeader()->setStretchLastSection(true);
    grdUnites->verticalHeader()->hide();
    // Rows are keyed by drive letter. Apply later finds each unit again through the text in column
    // 0.
    for (TLecteurReseau *unit : params.Unites) {
        // Only the units that exist on this machine.
        const int type = DriveType(unit->Lettre);
        if (type < DRIVE_REMOVABLE) // unknown, or no such drive
            continue;
        const int row = grdUnites->rowCount();
        grdUnites->insertRow(row);
        auto *letter = new QTableWidgetItem(unit->Lettre);
        // Letter and UNC path are read-only. Only the local path in column 2 can be edited.
        letter->setFlags(letter->flags() & ~Qt::ItemIsEditable);
        auto *unc = new QTableWidgetItem(unit->UnitPath(1));
        unc->setFlags(unc->flags() & ~Qt::ItemIsEditable);
        grdUnites->setItem(row, 0, letter);
        grdUnites->setItem(row, 1, unc);
        grdUnites->setItem(row, 2, new QTableWidgetItem(unit->CheminLocal));
    }
    grdUnites->resizeColumnsToContents();
    // setText fires itemChanged again, but the second pass finds the text already normalised, so
    // the recursion stops after one round.
    connect(grdUnites, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        const QString n = NormalizePath(item->text());
        if (item->column() == 2 && n != item->text())
            item->setText(n);
    });
    auto *unitBox = new QGroupBox(" Chemin local correspondant aux répertoires partagés ", this);
    (new QVBoxLayout(unitBox))->addWidget(grdUnites);

    QPushButton *ok = nullptr;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ibBox);
    layout->addWidget(unitBox);
    layout->addLayout(OkCancel(this, ok));
    resize(560, 360);
    // Apply runs only on OK, so Cancel leaves the parameter set untouched.
    connect(ok, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
}

// Turns a path into a lower-case, slash-separated path with a leading "/" and no trailing "/". For
// example, "Opt\Interbase\" becomes "opt/interbase/", then "/opt/interbase/", then
// "/opt/interbase". Empty stays empty, and "/" is kept whole because of the size check.
QString TFormLinux::NormalizePath(const QString &path)
{
    QString p = TrimText(path).toLower();
    p.replace('\\', '/');
    if (p.isEmpty())
        return p;
    if (!p.startsWith('/'))
        p.prepend('/');
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    return p;
}

void TFormLinux::Apply()
{
    // Normalised again here, since the field may still hold raw text if editingFinished never
    // fired.
    m_params.HostIBPath = NormalizePath(edtIbPath->text());
    // Rows whose letter no longer matches a unit are skipped without error.
    for (int row = 0; row < grdUnites->rowCount(); ++row)
        if (TLecteurReseau *unit = m_params.Unites.Find(grdUnites->item(row, 0)->text()))
            unit->CheminLocal = NormalizePath(grdUnites->item(row, 2)->text());
}

// ---------------------------------------------------------------------------

TFormParametres::TFormParametres(TParamInstall &main, TParamInstall &effective, int unitKind,
                                 const QStringList &skipGroups, QWidget *parent)
    : QDialog(parent), m_main(main), m_effective(effective), m_unitKind(unitKind)
{
    setObjectName("FormParametres");
    QString caption = "Paramètres d'installation";
    // A blank server name means a standalone workstation, and the caption says so.
    if (!IsBlank(effective.HostIBServer))
        caption += " sur le serveur " + effective.HostIBServer + " (" + effective.HostPlateforme + ")";
    else
        caption += " sur ce poste autonome";
    setWindowTitle(caption);

    // Where the parameter file is.
    lblEmplacement = new QLabel(this);
    lblEmplacement->setObjectName("lblEmplacement");
    bbtDeplacer = new QPushButton("Déplacer le fichier", this);
    bbtDeplacer->setObjectName("bbtDeplacer");
    auto *placeBox = new QGroupBox(" Emplacement du fichier de paramètres ", this);
    auto *placeRow = new QHBoxLayout(placeBox);
    placeRow->addWidget(lblEmplacement, 1);
    placeRow->addWidget(bbtDeplacer);

    // Establishment codes.
    lstCodes = new QListWidget(this);
    lstCodes->setObjectName("lstCodes");
    // lstCodes is a working copy. Save later replaces m_main's establishments with its contents.
    lstCodes->addItems(main.Etablissements.List());
    // Lets eventFilter catch the Delete key on the code list.
    lstCodes->installEventFilter(this);
    frmCode = new TFrameCodeEtab(this);
    bbtAjouter = new QPushButton("Ajouter", this);
    bbtAjouter->setObjectName("bbtAjouter");
    // Stays disabled until the code frame signals a change with true.
    bbtAjouter->setEnabled(false);
    auto *codesBox = new QGroupBox(" Codes établissements ", this);
    auto *codesLayout = new QVBoxLayout(codesBox);
    codesLayout->addWidget(Wrapped("Saisissez ici les codes des établissements pour lesquels vous êtes susceptibles "
                                   "d'installer des applications du Ministère de l'Orvandie :",
                                   this));
    codesLayout->addWidget(lstCodes);
    auto *newRow = new QHBoxLayout;
    newRow->addWidget(new QLabel("Nouveau code :", this));
    newRow->addWidget(frmCode, 1);
    newRow->addWidget(bbtAjouter);
    codesLayout->addLayout(newRow);

    // Groups of applications (a working copy of their units).
    lstGroupes = new QListWidget(this);
    lstGroupes->setObjectName("lstGroupes");
    // Groups named in skipGroups are neither listed nor put in m_units, so Save leaves their
    // drives alone. An empty string in m_units means the group has no unit.
    for (TGroupeAppli *g : main.Groupes) {
        if (skipGroups.contains(g->Code, Qt::CaseInsensitive))
            continue;
        auto *item = new QListWidgetItem(g->Caption(), lstGroupes);
        item->setData(Qt::UserRole, g->Code);
        m_units[g->Code] = g->Unite ? g->Unite->Lettre : QString();
    }
    lblGroupe = new QLabel(this);
    lblGroupe->setObjectName("lblGroupe");
    cbxUnite = new QComboBox(this);
    cbxUnite->setObjectName("cbxUnite");
    // The drive list is built once, for the server of the effective set.
    cbxUnite->addItems(DrivesOf(unitKind, effective.HostIBServer));
    lblUNC = new QLabel(this);
    lblUNC->setObjectName("lblUNC");
    auto *groupsBox = new QGroupBox(" Groupes d'applications ", this);
    auto *groupsLayout = new QVBoxLayout(groupsBox);
    groupsLayout->addWidget(Wrapped("Modifiez ici les paramètres d'installation associés à chaque groupe "
                                    "d'applications du Ministère de l'Orvandie :",
                                    this));
    auto *groupsRow = new QHBoxLayout;
    groupsRow->addWidget(lstGroupes, 1);
    auto *groupForm = new QFormLayout;
    groupForm->addRow("Groupe d'applications :", lblGroupe);
    groupForm->addRow("Unité d'installation :", cbxUnite);
    groupForm->addRow("Chemin UNC :", lblUNC);
    groupsRow->addLayout(groupForm, 1);
    groupsLayout->addLayout(groupsRow);

    // The InterBase administrator.
    lblSourceMDP = new QLabel(this);
    lblSourceMDP->setObjectName("lblSourceMDP");
    bbtModifier = new QPushButton("Modifier", this);
    bbtModifier->setObjectName("bbtModifier");
    lblServeur = new QLabel(this);
    lblServeur->setObjectName("lblServeur");
    bbtLinux = new QPushButton("Paramètres LINUX", this);
    bbtLinux->setObjectName("bbtLinux");
    // Shown only for a Linux platform with a named server, because TFormLinux edits server-side
    // paths.
    bbtLinux->setVisible(effective.IsLinux() && !IsBlank(effective.HostIBServer));
    auto *adminBox = new QGroupBox(" Administrateur Interbase ", this);
    auto *adminForm = new QGridLayout(adminBox);
    adminForm->addWidget(new QLabel("Code établissement à l'origine du mot de passe :", this), 0, 0);
    adminForm->addWidget(lblSourceMDP, 0, 1);
    adminForm->addWidget(bbtModifier, 0, 2);
    adminForm->addWidget(new QLabel("Machine hébergeant le serveur Interbase :", this), 1, 0);
    adminForm->addWidget(lblServeur, 1, 1);
    adminForm->addWidget(bbtLinux, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(placeBox);
    layout->addWidget(codesBox);
    layout->addWidget(groupsBox);
    layout->addWidget(adminBox);
    layout->addLayout(OkCancel(this, bbtOk));
    resize(620, 640);

    connect(bbtDeplacer, &QPushButton::clicked, this, &TFormParametres::MoveFile);
    connect(frmCode, &TFrameCodeEtab::changed, bbtAjouter, &QPushButton::setEnabled);
    // Return adds the code only when the frame says it is valid. The Ajouter button relies on
    // AddCode's own check instead.
    connect(frmCode->edtCode, &QLineEdit::returnPressed, this, [this] {
        if (frmCode->IsValid())
            AddCode();
    });
    connect(bbtAjouter, &QPushButton::clicked, this, &TFormParametres::AddCode);
    connect(lstGroupes, &QListWidget::currentRowChanged, this, [this] { ShowGroup(); });
    // activated fires only on a user choice, not on the setCurrentIndex in ShowGroup, so showing a
    // group never writes its drive back into m_units.
    connect(cbxUnite, &QComboBox::activated, this, [this] {
        if (QListWidgetItem *item = lstGroupes->currentItem())
            m_units[item->data(Qt::UserRole).toString()] = cbxUnite->currentText();
        ShowGroup();
    });
    connect(bbtModifier, &QPushButton::clicked, this, [this] {
        const QString code = TFormCodeEtab::Ask(this);
        if (!code.isEmpty())
            ChangeSource(code);
    });
    connect(bbtLinux, &QPushButton::clicked, this, [this] {
        TFormLinux linux(m_effective, this);
        ExecDialog(&linux);
    });
    connect(bbtOk, &QPushButton::clicked, this, &TFormParametres::Save);
    // Selecting the first row fires currentRowChanged, which fills the group fields through
    // ShowGroup.
    if (lstGroupes->count() > 0)
        lstGroupes->setCurrentRow(0);
    UpdateLabels();
}

void TFormParametres::UpdateLabels()
{
    lblEmplacement->setText("Actuellement, le fichier de paramètres est stocké sur l'unité" +
                            ExtractFileDrive(m_main.FileName));
    lblSourceMDP->setText(m_effective.SourceMDP);
    lblServeur->setText(IsBlank(m_effective.HostIBServer) ? QString("Serveur local") : m_effective.HostIBServer);
}

void TFormParametres::ShowGroup()
{
    QListWidgetItem *item = lstGroupes->currentItem();
    if (!item)
        return;
    const QString drive = m_units[item->data(Qt::UserRole).toString()];
    lblGroupe->setText(item->text());
    // findText returns -1 for an empty or unlisted drive, which leaves the combo blank.
    cbxUnite->setCurrentIndex(cbxUnite->findText(drive));
    // The UNC path is computed from the drive root, and only when the group has a drive.
    lblUNC->setText(drive.isEmpty() ? QString() : ExpandUNC(drive + "\\"));
}

bool TFormParametres::eventFilter(QObject *watched, QEvent *event)
{
    // The Delete key removes the selected code. takeItem hands over ownership, hence the delete.
    // Returning true keeps the key from reaching the list.
    if (watched == lstCodes && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete && lstCodes->currentItem()) {
        delete lstCodes->takeItem(lstCodes->currentRow());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormParametres::AddCode()
{
    const QString code = frmCode->Code();
    if (!IsEtabCode(code))
        return;
    // MatchFixedString ignores case by default, so "abc" and "ABC" count as duplicates.
    const auto found = lstCodes->findItems(code, Qt::MatchFixedString);
    if (!found.isEmpty()) {
        lstCodes->setCurrentItem(found.first());
        MessageService::showInformation("Ce code figure déjà dans la liste");
        return;
    }
    lstCodes->addItem(code);
    // The list is kept sorted. The entry frame is cleared only after a successful add.
    lstCodes->sortItems();
    frmCode->Clear();
}

void TFormParametres::MoveFile()
{
    const QString drive = ExtractFileDrive(m_main.FileName);
    // The move is refused once installations have left uninstall packages on the current drive.
    if (HasUninstallPackages(drive)) {
        MessageService::showWarning("Cette opération n'est pas possible,\r\ndes installations faisant référence à ce "
                                    "fichier ont déjà été effectuées");
        return;
    }
    const QString question =
        m_unitKind == ukReseau
            ? "Attention\r\n\r\nTous les postes clients du réseau pointent actuellement sur l'unité " + drive + "\r\n" +
                  "Si vous déplacez le fichier de paramètres sur une autre unité," + "\r\n" +
                  "les autres postes doivent pouvoir y accéder." + "\r\n\r\n" + "Confirmez-vous cette opération ?"
            : QString("Etes-vous certain de vouloir déplacer le fichier de paramètres sur ce poste ?");
    if (!MessageService::askYesNo(question))
        return;
    const QString message = m_unitKind == ukReseau
                                ? QString("Veuillez indiquer l'unité réseau du serveur %1 où le programme pourra "
                                          "enregistrer les paramètres pour ce type d'installation.")
                                      .arg(m_effective.HostIBServer)
                                : QString("Veuillez indiquer le disque local où le programme pourra enregistrer les "
                                          "paramètres pour ce type d'installation.");
    const QString target =
        SelectUnite(m_unitKind, message, m_unitKind == ukReseau ? m_effective.HostIBServer : "", drive, this);
    // Nothing happens when the user cancels or picks the drive that already holds the file.
    if (target.isEmpty() || target.compare(drive, Qt::CaseInsensitive) == 0)
        return;
    const QString folder = target + kParamFileFolder;
    if (!ForceDirectories(folder)) {
        MessageService::showError("Impossible de créer le répertoire " + folder);
        return;
    }
    const QString old = m_main.FileName;
    // FileName is put back on failure, so the labels and later saves still point at the old file.
    if (!m_main.Save(target + kParamFileRelative)) {
        m_main.FileName = old;
        MessageService::showError("Echec de l'enregistrement du fichier de paramètres à son nouvel emplacement");
        return;
    }
    // A failed registry write is only reported. The file has already been saved at the target, and
    // the old folder below is still deleted.
    try {
        TRegParamDrive::Write(m_unitKind, target);
    } catch (const EOrvand &e) {
        MessageService::showError(e.Message());
    }
    // Removes the old drive's copy of the parameter folder now that the file lives on the target
    // drive.
    DeleteFolderTree(drive + "\\WinAppli\\ORV_Inst");
    UpdateLabels();
}

// Changes the code that the SYSDBA password is derived from. The code is kept only if the server
// password and the parameter file both follow. Choosing the current code does nothing.
void TFormParametres::ChangeSource(const QString &code)
{
    const QString old = m_effective.SourceMDP;
    if (code == old)
        return;
    // Every kind except the standalone one needs a server host. The standalone kind gives
    // TIbManager an empty host, meaning the local server.
    if (InstallKind() != ikMonoposte && IsBlank(m_effective.HostIBServer)) {
        MessageService::showError("Le nom de la machine hébergeant le serveur Interbase n'est pas renseigné");
        return;
    }
    const bool local = InstallKind() == ikMonoposte;
    TIbManager ib(local ? QString() : m_effective.HostIBServer, m_effective.HostPlateforme, m_effective.IbPath());
    // Without gfix, the server password is left as it is, and only the new source code is saved.
    const bool withGfix = ib.HasGfix();
    // Sets the administrator's password to target, authenticating with the
    // password of "from", then with the factory one.
    auto setPassword = [&](const QString &target, const QString &from) {
        ib.Password = from;
        // An empty "from" skips straight to the factory password.
        if (!from.isEmpty() && ib.SetUserPassword("SYSDBA", target, true))
            return true;
        ib.Password = tlm::settings::IbFactoryPassword();
        return ib.SetUserPassword("SYSDBA", target, true);
    };
    m_effective.SourceMDP = code;
    // If the password cannot be set, the old code is restored in memory, so the file and the
    // server still agree.
    if (withGfix && !setPassword(DerivePassword(code), DerivePassword(old))) {
        m_effective.SourceMDP = old;
        MessageService::showError("Echec de la procédure, mot de passe actuel indéterminé");
        return;
    }
    // On a save failure, the server password is turned back to the old code's one, this time
    // authenticating with the new code's password.
    if (!m_effective.Save()) {
        // The server must not keep a password whose source is lost.
        if (withGfix)
            setPassword(DerivePassword(old), DerivePassword(code));
        m_effective.SourceMDP = old;
        MessageService::showError(m_effective.Message);
        return;
    }
    UpdateLabels();
}

void TFormParametres::Save()
{
    // Writes the working drives into m_main. An empty drive clears the group's unit, and codes not
    // found among the groups are ignored. The establishment list is then replaced with lstCodes in
    // its shown order. If saving fails, the error is shown and the dialog stays open.
    for (const auto &[code, drive] : m_units)
        if (TGroupeAppli *g = m_main.Groupes.Find(code))
            g->Unite = drive.isEmpty() ? nullptr : m_main.Unites.Add(drive);
    m_main.Etablissements.Clear();
    for (int i = 0; i < lstCodes->count(); ++i)
        m_main.Etablissements.Add(lstCodes->item(i)->text());
    if (!m_main.Save()) {
        MessageService::showError(m_main.Message);
        return;
    }
    accept();
}

} // namespace installer
