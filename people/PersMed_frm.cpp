/*
 * Builds the windows over TdmdPersMed: the health staff list child window with its information
 * tab, the modal entry dialog for adding or modifying a member, and the modal picker. The list and
 * the picker use a grid from persMedGrid on the module's IBdtsPersMed, and a change of the grid's
 * current row moves the dataset's row, so currentId and currentEntry follow the selection.
 * Ajouter, Modifier and Supprimer run the entry dialog or a confirmation, call the module inside
 * showFailure, then afterChange puts the grid and the information tab back in step.
 * TfrmPersMed::create opens the module before building the window, which then owns it.
 */
#include "people/PersMed_frm.h"
#include "platform/ui/DialogButtons.h"
#include "people/PersonList_frm.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "core/ProgramLog.h"
#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "core/NouvLogin_frm.h"
#include "platform/db/FbTableModel.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/DataGrid.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tlm::people {

using ui::MessageService;

namespace {

// Runs f and shows any std::exception it throws through core::showFailure, so a failed database
// action does not leave the slot; other exception types still propagate.
void showFailure(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        core::showFailure(e);
    }
}

// The grid of the health staff ("grdListe": name, first name, profession),
// one row selected at a time, read only; `model` becomes its model.
QTableView *persMedGrid(TdmdPersMed *dmd, std::unique_ptr<db::FbTableModel> &model)
{
    auto *grid = new QTableView;
    grid->setObjectName(QStringLiteral("grdListe"));
    ui::readOnlyRows(grid);
    // The model reads the module's dataset directly, so a list and a picker built on the same
    // module show the same rows and the same current record; the caller's unique_ptr owns the
    // model and must outlive the grid's use of it.
    model = std::make_unique<db::FbTableModel>(&dmd->IBdtsPersMed);
    for (const auto &[field, title] : {std::pair{"MIFNOM", "Nom"}, {"MIFPRE", "Prénom"}, {"PROFESSION", "Profession"}})
        model->addColumn(QString::fromLatin1(field), QString::fromUtf8(title), 30);
    grid->setModel(model.get());
    ui::styleGrid(grid);
    ui::keepColumnsFitted(grid);
    return grid;
}

} // namespace

// ---------------------------------------------------------------- entry

TfrmSaisiePersMed::TfrmSaisiePersMed(TdmdPersMed *dmd, bool adding, QWidget *parent)
    : QDialog(parent), m_dmd(dmd), m_adding(adding)
{
    setObjectName(QStringLiteral("frmSaisiePersMed"));
    setWindowTitle(adding ? QStringLiteral("Nouveau personnel de santé")
                          : QStringLiteral("Mise à jour d'un personnel de santé"));
    auto *form = new QFormLayout(this);
    edtNom = entryEdit(30, "edtNom", false);
    // Upper-cases the name while it is typed and restores the cursor, which setText would
    // otherwise move to the end; setText does not emit textEdited, so the handler does not call
    // itself.
    connect(edtNom, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = edtNom->cursorPosition();
        edtNom->setText(core::UpperCopy(t));
        edtNom->setCursorPosition(pos);
    });
    edtPrenom = entryEdit(30, "edtPrenom", false);
    edtAdresse = entryEdit(45, "edtAdresse", false);
    edtVille = entryEdit(30, "edtVille", false);
    edtCP = entryEdit(5, "edtCP", false);
    edtTel = entryEdit(10, "edtTel", false);
    cbxProfession = new QComboBox;
    cbxProfession->setObjectName(QStringLiteral("cbxProfession"));
    auto &pro = dmd->IBqryPro;
    // Each item carries PROID as its data, in the query's own order; when the query is not open
    // the combo stays empty.
    for (pro.first(); pro.isOpen() && !pro.eof(); pro.next())
        cbxProfession->addItem(pro.text(QStringLiteral("PROLI")).trimmed(), pro.value(QStringLiteral("PROID")).toInt());
    lblProfil = new QLabel(QStringLiteral("Créer un profil utilisateur"));
    lblProfil->setObjectName(QStringLiteral("lblProfil"));
    bbtLogin = new QPushButton(QStringLiteral(">>"));
    bbtLogin->setObjectName(QStringLiteral("bbtLogin"));
    auto *profil = new QHBoxLayout;
    profil->addWidget(lblProfil);
    profil->addWidget(bbtLogin);
    form->addRow(QStringLiteral("Nom"), edtNom);
    form->addRow(QStringLiteral("Prénom"), edtPrenom);
    form->addRow(QStringLiteral("Profession"), cbxProfession);
    form->addRow(profil);
    form->addRow(QStringLiteral("Adresse"), edtAdresse);
    form->addRow(QStringLiteral("Ville"), edtVille);
    form->addRow(QStringLiteral("Code postal"), edtCP);
    form->addRow(QStringLiteral("Téléphone"), edtTel);
    addOkCancelRow(this, form, bbtOk, bbtAnnuler);

    // Without mainModule no login dialog opens and false is returned; otherwise TfrmNouvLogin is
    // filled with the typed name and first name, and only its acceptance stores a login and hash
    // through setLogin.
    prepareLogin = [](TfrmSaisiePersMed &d) {
        if (!d.mainModule)
            return false;
        core::TfrmNouvLogin dlg(d.mainModule, d.userName, d.edtNom->text(), d.edtPrenom->text(), &d);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        d.setLogin(dlg.login(), dlg.passwordHash());
        return true;
    };
    // The result of prepareLogin is ignored here; what it prepared is only seen later through
    // login() in accept and by the caller.
    connect(bbtLogin, &QPushButton::clicked, this, [this] { prepareLogin(*this); });

    // A new entry starts with no profession; index -1 gives proid 0 in accept.
    if (adding) {
        cbxProfession->setCurrentIndex(-1);
    } else {
        m_entry = dmd->currentEntry();
        edtNom->setText(m_entry.nom);
        edtPrenom->setText(m_entry.prenom);
        edtAdresse->setText(m_entry.adresse);
        edtVille->setText(m_entry.ville);
        edtCP->setText(m_entry.cp);
        edtTel->setText(m_entry.tel);
        // findData gives -1 when the stored PROID is not among the listed professions, leaving no
        // selection.
        cbxProfession->setCurrentIndex(cbxProfession->findData(m_entry.proid));
    }
    // Connected after the fields are filled, then called once, so the login row's visibility
    // matches the starting profession.
    connect(cbxProfession, &QComboBox::currentIndexChanged, this, [this] { professionChanged(); });
    professionChanged();
}

void TfrmSaisiePersMed::professionChanged()
{
    // The login row is shown only while adding a member whose profession is NurseProfession; in
    // modify mode it is always hidden.
    const bool nurse = m_adding && cbxProfession->currentData().toInt() == TdmdPersMed::NurseProfession;
    lblProfil->setVisible(nurse);
    bbtLogin->setVisible(nurse);
}

void TfrmSaisiePersMed::accept()
{
    TdmdPersMed::Entry e = m_entry;
    e.nom = edtNom->text();
    e.prenom = edtPrenom->text();
    e.adresse = edtAdresse->text();
    e.ville = edtVille->text();
    e.cp = edtCP->text();
    e.tel = edtTel->text();
    // With no selection the profession is 0 rather than whatever currentData holds.
    e.proid = cbxProfession->currentIndex() < 0 ? 0 : cbxProfession->currentData().toInt();
    // A refused entry keeps the dialog open with the refusal's message, and m_entry keeps its
    // earlier value.
    if (const auto refusal = m_dmd->checkEntry(e)) {
        MessageService::showError(refusal->message);
        return;
    }
    const int proid = e.proid;
    // A nurse being added without a prepared login needs confirmation: Yes saves without a login,
    // No closes the dialog as rejected so nothing is added, and Cancel or any other answer keeps
    // the dialog open with focus on the login button.
    if (m_adding && proid == TdmdPersMed::NurseProfession && m_login.isEmpty()) {
        const ui::MsgButton answer = MessageService::messageDlg(
            QStringLiteral("Aucun profil utilisateur (login et mot de passe) n'a été enregistré. Sans login, "
                           "l'infirmier(ère) ne pourra pas se connecter à l'application. voulez-vous ajouter cet "
                           "utilisateur sans login ?"),
            ui::MsgType::Confirmation, ui::mbYes | ui::mbNo | ui::mbCancel);
        if (answer == ui::mbNo) {
            QDialog::reject();
            return;
        }
        if (answer != ui::mbYes) {
            bbtLogin->setFocus();
            return;
        }
    }
    // m_entry changes only here, once every check has passed, so entry() gives the edited values
    // only after acceptance.
    m_entry = e;
    QDialog::accept();
}

// ---------------------------------------------------------------- list

TfrmPersMed *TfrmPersMed::create(core::TdmdMain *main, QWidget *parent)
{
    // The module is opened before any window exists; on ETelmora its detailed message is shown, a
    // generic ETelmora is thrown and the unique_ptr deletes the module, while other exception
    // types pass through unchanged.
    auto dmd = std::make_unique<TdmdPersMed>(main);
    try {
        dmd->open();
    } catch (const ETelmora &e) {
        MessageService::showError(e.message());
        throw ETelmora(QStringLiteral("Le fichier des personnels de santé est inaccessible"));
    }
    auto *w = new TfrmPersMed(dmd.get(), parent);
    // From here the window owns the module as its QObject child, so it is deleted with the window
    // when it closes.
    dmd.release()->setParent(w);
    return w;
}

TfrmPersMed::TfrmPersMed(TdmdPersMed *dmd, QWidget *parent)
    : TChildWindow(frame::ChildKind::PersMed, parent), m_dmd(dmd)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmPersMed"));
    setWindowTitle(QStringLiteral("Liste des personnels de santé"));
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    pgcListe = new QTabWidget;
    pgcListe->setObjectName(QStringLiteral("pgcListe"));
    grdListe = persMedGrid(dmd, m_model);
    pgcListe->addTab(grdListe, QStringLiteral("Personnels de santé"));
    lblInformations = new QLabel;
    lblInformations->setObjectName(QStringLiteral("lblInformations"));
    pgcListe->addTab(lblInformations, QStringLiteral("Informations"));
    v->addWidget(pgcListe);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bbtOk = new QPushButton(QStringLiteral("OK"));
    bbtOk->setObjectName(QStringLiteral("bbtOk"));
    // OK stays hidden here; when clicked it reports the current member through onPicked only if
    // there is one, and closes the window in every case.
    bbtOk->hide();
    bbtAide = new QPushButton(QStringLiteral("Aide"));
    bbtAide->setObjectName(QStringLiteral("bbtAide"));
    bbtFermer = new QPushButton(QStringLiteral("Fermer"));
    bbtFermer->setObjectName(QStringLiteral("bbtFermer"));
    buttons->addWidget(bbtOk);
    buttons->addWidget(bbtAide);
    buttons->addWidget(bbtFermer);
    v->addLayout(buttons);
    setWidget(body);
    resize(606, 462);
    move(0, 0);
    connect(bbtFermer, &QPushButton::clicked, this, [this] { close(); });
    connect(bbtAide, &QPushButton::clicked, this, [this] { askHelp(helpTopic()); });
    connect(bbtOk, &QPushButton::clicked, this, [this] {
        // currentId 0 means an empty list, so nothing is reported; the name joins the
        // right-trimmed name and first name with one space, e.g. "DUPONT  " and "Marie" give
        // "DUPONT Marie".
        if (m_dmd->currentId() && onPicked) {
            const auto e = m_dmd->currentEntry();
            onPicked(m_dmd->currentId(), core::TrimRight(e.nom) + QLatin1Char(' ') + core::TrimRight(e.prenom),
                     m_dmd->IBdtsPersMed.text(QStringLiteral("PROFESSION")));
        }
        close();
    });
    // An invalid index leaves the dataset's row as it was, but the information tab is refreshed
    // either way.
    connect(grdListe->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        if (i.isValid())
            m_dmd->IBdtsPersMed.setRowIndex(i.row());
        showCurrent();
    });
    // Selects the dataset's current row and fills the information tab before the window is first
    // shown.
    afterChange();
}

TfrmPersMed::~TfrmPersMed() = default;

int TfrmPersMed::rowCount() const
{
    // A closed dataset counts as no rows.
    return m_dmd->IBdtsPersMed.isOpen() ? m_dmd->IBdtsPersMed.recordCount() : 0;
}

int TfrmPersMed::userMifId() const
{
    // An override of 0 or more wins over the context; the default -1 falls back to the context's
    // user, and to 0 when there is no context.
    if (userMifIdOverride >= 0)
        return userMifIdOverride;
    return context() ? context()->UserMifId() : 0;
}

void TfrmPersMed::fromFrame(TfrmSaisiePersMed &dlg) const
{
    // Outside a frame host and context, mainModule stays null, so prepareLogin makes no login.
    if (host() && context()) {
        dlg.mainModule = &host()->database();
        dlg.userName = context()->UserName();
    }
}

void TfrmPersMed::showCurrent()
{
    const auto e = m_dmd->currentEntry();
    // The profession is read from the dataset only when it has a record; other fields come from
    // currentEntry.
    lblInformations->setText(
        QStringLiteral("%1 %2\n%3\n%4\n%5 %6\n%7")
            .arg(e.nom, e.prenom,
                 m_dmd->IBdtsPersMed.isEmpty() ? QString() : m_dmd->IBdtsPersMed.text(QStringLiteral("PROFESSION")),
                 e.adresse, e.cp, e.ville, e.tel));
}

void TfrmPersMed::afterChange()
{
    // After the dataset is reopened, the grid's current row is moved to the dataset's row so
    // selection and record agree; an empty list leaves the grid as it is.
    if (!m_dmd->IBdtsPersMed.isEmpty())
        grdListe->setCurrentIndex(m_model->index(m_dmd->IBdtsPersMed.rowIndex(), 0));
    showCurrent();
    if (isActiveChild())
        tellToolbarState(rowCount() == 0 ? 1 : 8);
}

void TfrmPersMed::activated()
{
    tellToolbarState(rowCount() == 0 ? 1 : 8);
}

void TfrmPersMed::closeEvent(QCloseEvent *e)
{
    // The module is closed before the close is accepted; the window is then deleted because of
    // WA_DeleteOnClose.
    m_dmd->close();
    tellToolbarState(0);
    e->accept();
}

void TfrmPersMed::Ajouter()
{
    TfrmSaisiePersMed dlg(m_dmd, true, this);
    fromFrame(dlg);
    // execDialog is a replaceable function; a rejected dialog leaves the data unchanged and skips
    // afterChange.
    if (execDialog(dlg) != QDialog::Accepted)
        return;
    // BuildUserMenu is reached only when addMember returned; afterChange runs whether or not the
    // addition failed.
    showFailure([&] {
        m_dmd->addMember(dlg.entry(), dlg.login(), dlg.passwordHash());
        if (auto *m = host())
            m->BuildUserMenu();
    });
    afterChange();
}

void TfrmPersMed::Modifier()
{
    // With an empty list there is no member to modify.
    if (m_dmd->currentId() == 0)
        return;
    TfrmSaisiePersMed dlg(m_dmd, false, this);
    fromFrame(dlg);
    if (execDialog(dlg) != QDialog::Accepted)
        return;
    showFailure([&] { m_dmd->modifyCurrent(dlg.entry()); });
    afterChange();
}

void TfrmPersMed::Supprimer()
{
    if (m_dmd->currentId() == 0)
        return;
    if (!MessageService::askYesNo(QStringLiteral("Etes-vous sûr de vouloir supprimer la personne ?")))
        return;
    showFailure([this] {
        // deleteCurrent receives the logged user's MIFID and makes the refusals itself; the menu
        // is rebuilt only after a deletion that did not throw.
        m_dmd->deleteCurrent(userMifId());
        if (auto *m = host())
            m->BuildUserMenu();
    });
    afterChange();
}

// ---------------------------------------------------------------- picker

TfrmChoixPersMed::TfrmChoixPersMed(TdmdPersMed *dmd, QWidget *parent) : QDialog(parent), m_dmd(dmd)
{
    setObjectName(QStringLiteral("frmChoixPersMed"));
    setWindowTitle(QStringLiteral("Personnel médical"));
    auto *v = new QVBoxLayout(this);
    // The picker builds its own model on the same dataset, so it opens on the rows and record the
    // module already holds.
    grdListe = persMedGrid(dmd, m_model);
    v->addWidget(grdListe);
    const ui::OkCancelButtons buttons = ui::makeOkCancel(this);
    bbtOk = buttons.ok;
    bbtAnnuler = buttons.cancel;
    v->addWidget(buttons.box);
    // A double click accepts; chosenId then reads the dataset's current id, which the row-change
    // handler below keeps in step.
    connect(grdListe, &QTableView::doubleClicked, this, &QDialog::accept);
    connect(grdListe->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        if (i.isValid())
            m_dmd->IBdtsPersMed.setRowIndex(i.row());
    });
    if (!dmd->IBdtsPersMed.isEmpty())
        grdListe->setCurrentIndex(m_model->index(dmd->IBdtsPersMed.rowIndex(), 0));
    grdListe->installEventFilter(this);
}

TfrmChoixPersMed::~TfrmChoixPersMed() = default;

void TfrmChoixPersMed::keyPressEvent(QKeyEvent *e)
{
    // A single letter A to Z jumps to the first MIFNOM starting with it, e.g. typing "d" looks for
    // "D"; the key is consumed even when nothing is found.
    const QString t = e->text().toUpper();
    if (t.size() == 1 && t.at(0) >= QLatin1Char('A') && t.at(0) <= QLatin1Char('Z')) {
        if (m_dmd->IBdtsPersMed.locate(QStringLiteral("MIFNOM"), t, db::FbLocateOption::PartialKey))
            grdListe->setCurrentIndex(m_model->index(m_dmd->IBdtsPersMed.rowIndex(), 0));
        return;
    }
    // Return and Enter accept with the current record as the choice.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    // Other keys go to QDialog, which rejects the dialog on Escape.
    QDialog::keyPressEvent(e);
}

} // namespace tlm::people
