/*
 * Drives the ECOLE import from a dialog: the user names a delimited file, chooses which items the
 * file's columns hold by moving them between two lists, checks a field of any line in a preview,
 * picks the codings, then runs TdmdECOLE::execute inside an ImportRun. The destination list's
 * order is the column order, so its n-th entry is read from field n of every line. m_lines holds
 * the file's lines, reloaded on every change of the name, and m_current the previewed line; both
 * feed the preview and the check made when an item is added. registerEcole adds the menu command
 * that builds the data module and this window and shows it modally.
 */
#include "imports/Ecole_frm.h"

#include "core/ETelmora.h"
#include "frame/FrameHost.h"
#include "imports/ImportCommon.h"
#include "imports/ImportSteps.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace tlm::imports {

using ui::MessageService;

namespace {

// The role under which each list entry stores its EcoleItem, so the caption text never has to be
// parsed back into an item.
constexpr int kItemRole = Qt::UserRole;

// The label beside the buttons while a run has not yet named its school.
const QString kRunningText = QStringLiteral("Récupération en cours");

// The first entry is selected, so codings() returns each list's first entry until the user picks
// another.
QComboBox *makeCombo(QWidget *parent, const char *name, const QStringList &entries)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(entries);
    c->setCurrentIndex(0);
    return c;
}

// A list entry showing the item's caption and carrying the item under kItemRole, which itemOf
// reads back.
QListWidgetItem *makeItem(EcoleItem item)
{
    auto *i = new QListWidgetItem(TdmdECOLE::itemCaption(item));
    i->setData(kItemRole, int(item));
    return i;
}

EcoleItem itemOf(const QListWidgetItem *i)
{
    return EcoleItem(i->data(kItemRole).toInt());
}

} // namespace

TfrmECOLE::TfrmECOLE(TdmdECOLE *dmd, QWidget *parent) : QDialog(parent), m_dmd(dmd)
{
    setupImportDialog(this, "frmECOLE", QStringLiteral("Récupération des données d'une école"));

    edtFichier = new QLineEdit(this);
    edtFichier->setObjectName(QStringLiteral("edtFichier"));
    bbtParcourir = makeBrowseButton(this);

    // Items.
    auto *gbxRubriques = new QGroupBox(QStringLiteral(" Choix des rubriques à récupérer  "), this);
    gbxRubriques->setObjectName(QStringLiteral("gbxRubriques"));
    lstSource = new QListWidget(gbxRubriques);
    lstSource->setObjectName(QStringLiteral("lstSource"));
    lstDest = new QListWidget(gbxRubriques);
    lstDest->setObjectName(QStringLiteral("lstDest"));
    // The first kEcoleRequiredCount items (Code, Nom, Prenom, DateNais) start in the destination
    // list, so by default fields 0 to 3 hold them; the other items wait in the source list.
    for (int i = 0; i < kEcoleItemCount; ++i)
        (i < kEcoleRequiredCount ? lstDest : lstSource)->addItem(makeItem(EcoleItem(i)));
    bbtAjouter = makeButton(gbxRubriques, "bbtAjouter", QStringLiteral(">"));
    bbtAjouterTout = makeButton(gbxRubriques, "bbtAjouterTout", QStringLiteral(">>"));
    bbtRetirer = makeButton(gbxRubriques, "bbtRetirer", QStringLiteral("<"));
    bbtRetirerTout = makeButton(gbxRubriques, "bbtRetirerTout", QStringLiteral("<<"));
    bbtMonter = makeButton(gbxRubriques, "bbtMonter", QStringLiteral("▲"));
    bbtDescendre = makeButton(gbxRubriques, "bbtDescendre", QStringLiteral("▼"));
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton *b : {bbtAjouter, bbtAjouterTout, bbtRetirer, bbtRetirerTout}) {
        b->setFixedWidth(40);
        middle->addWidget(b);
    }
    middle->addStretch();
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    for (QPushButton *b : {bbtMonter, bbtDescendre}) {
        b->setFixedWidth(32);
        arrows->addWidget(b);
    }
    arrows->addStretch();
    auto *items = new QHBoxLayout(gbxRubriques);
    items->addWidget(lstSource, 1);
    items->addLayout(middle);
    items->addWidget(lstDest, 1);
    items->addLayout(arrows);

    // Preview.
    auto *gbxControle = new QGroupBox(QStringLiteral(" Contrôle des rubriques "), this);
    gbxControle->setObjectName(QStringLiteral("gbxControle"));
    lblNumero = new QLabel(QStringLiteral("1"), gbxControle);
    lblNumero->setObjectName(QStringLiteral("lblNumero"));
    edtContenu = new QLineEdit(gbxControle);
    edtContenu->setObjectName(QStringLiteral("edtContenu"));
    edtContenu->setReadOnly(true);
    bbtPremier = makeButton(gbxControle, "bbtPremier", QStringLiteral("|<"));
    bbtPrecedent = makeButton(gbxControle, "bbtPrecedent", QStringLiteral("<"));
    bbtSuivant = makeButton(gbxControle, "bbtSuivant", QStringLiteral(">"));
    bbtDernier = makeButton(gbxControle, "bbtDernier", QStringLiteral(">|"));
    auto *control = new QGridLayout(gbxControle);
    control->addWidget(new QLabel(QStringLiteral("Numéro d'enregistrement :"), gbxControle), 0, 0);
    control->addWidget(lblNumero, 0, 1);
    auto *nav = new QHBoxLayout;
    for (QPushButton *b : {bbtPremier, bbtPrecedent, bbtSuivant, bbtDernier}) {
        b->setFixedWidth(36);
        nav->addWidget(b);
    }
    nav->addStretch();
    control->addLayout(nav, 0, 2);
    control->addWidget(new QLabel(QStringLiteral("Contenu de la rubrique sélectionnée : "), gbxControle), 1, 0);
    control->addWidget(edtContenu, 1, 1, 1, 2);
    control->setColumnStretch(2, 1);

    // Codings.
    cbxSeparateur = makeCombo(this, "cbxSeparateur", TdmdECOLE::separators());
    cbxFormatDate = makeCombo(this, "cbxFormatDate", TdmdECOLE::dateFormats());
    cbxSexeF = makeCombo(this, "cbxSexeF", TdmdECOLE::femaleCodings());
    cbxSexeM = makeCombo(this, "cbxSexeM", TdmdECOLE::maleCodings());
    cbxRegExt = makeCombo(this, "cbxRegExt", TdmdECOLE::dayPupilCodings());
    cbxRegDP = makeCombo(this, "cbxRegDP", TdmdECOLE::halfBoarderCodings());
    auto *codings = new QGridLayout;
    codings->addWidget(new QLabel(QStringLiteral("Séparateur de champ :"), this), 0, 0);
    codings->addWidget(cbxSeparateur, 0, 1);
    codings->addWidget(new QLabel(QStringLiteral("Format des dates :"), this), 0, 2);
    codings->addWidget(cbxFormatDate, 0, 3, 1, 2);
    codings->addWidget(new QLabel(QStringLiteral("Codage sexe :"), this), 1, 0);
    codings->addWidget(new QLabel(QStringLiteral("Féminin"), this), 1, 1);
    codings->addWidget(cbxSexeF, 1, 2);
    codings->addWidget(new QLabel(QStringLiteral("Masculin"), this), 1, 3);
    codings->addWidget(cbxSexeM, 1, 4);
    codings->addWidget(new QLabel(QStringLiteral("Codage régime : "), this), 2, 0);
    codings->addWidget(new QLabel(QStringLiteral("Externe"), this), 2, 1);
    codings->addWidget(cbxRegExt, 2, 2);
    codings->addWidget(new QLabel(QStringLiteral("Demi-pension"), this), 2, 3);
    codings->addWidget(cbxRegDP, 2, 4);

    lblRecup = makeLabel(this, "lblRecup", kRunningText, true);
    lblRecup->setVisible(false);
    bbtExecuter = makeButton(this, "bbtExecuter", QStringLiteral("Exécuter"));
    bbtAnnuler = makeButton(this, "bbtAnnuler", QStringLiteral("Annuler"));
    bbtAide = makeButton(this, "bbtAide", QStringLiteral("Aide"));
    stbStatus = new QStatusBar(this);
    stbStatus->setObjectName(QStringLiteral("stbStatus"));
    stbStatus->setSizeGripEnabled(false);

    auto *file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("Fichier de récupération :"), this));
    file->addWidget(edtFichier, 1);
    file->addWidget(bbtParcourir);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblRecup);
    buttons->addStretch();
    buttons->addWidget(bbtExecuter);
    buttons->addWidget(bbtAnnuler);
    buttons->addWidget(bbtAide);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addWidget(gbxRubriques, 1);
    layout->addWidget(gbxControle);
    layout->addLayout(codings);
    layout->addLayout(buttons);
    layout->addWidget(stbStatus);
    resize(720, 560);

    // Each change of the name, typed or chosen through the browse button, reloads the lines
    // through fileChanged.
    connect(edtFichier, &QLineEdit::textChanged, this, &TfrmECOLE::fileChanged);
    connect(bbtParcourir, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getOpenFileName(this, windowTitle(), edtFichier->text());
        if (!name.isEmpty())
            edtFichier->setText(name);
    });
    connect(bbtAjouter, &QPushButton::clicked, this, &TfrmECOLE::add);
    connect(bbtAjouterTout, &QPushButton::clicked, this, &TfrmECOLE::addAll);
    connect(bbtRetirer, &QPushButton::clicked, this, &TfrmECOLE::remove);
    connect(bbtRetirerTout, &QPushButton::clicked, this, &TfrmECOLE::removeAll);
    connect(bbtMonter, &QPushButton::clicked, this, [this] { move(-1); });
    connect(bbtDescendre, &QPushButton::clicked, this, [this] { move(1); });
    connect(bbtPremier, &QPushButton::clicked, this, [this] { go(0); });
    connect(bbtPrecedent, &QPushButton::clicked, this, [this] { go(m_current - 1); });
    connect(bbtSuivant, &QPushButton::clicked, this, [this] { go(m_current + 1); });
    connect(bbtDernier, &QPushButton::clicked, this, [this] { go(int(m_lines.size()) - 1); });
    // The preview follows the selected destination row and the separator; the date format and the
    // sex and regime codings do not affect it.
    connect(lstDest, &QListWidget::currentRowChanged, this, &TfrmECOLE::updatePreview);
    connect(cbxSeparateur, &QComboBox::currentIndexChanged, this, &TfrmECOLE::updatePreview);
    // activated fires only on a choice made by the user, so the check compares the newly chosen
    // coding with the other sex's.
    connect(cbxSexeF, &QComboBox::activated, this, [this] { sexChanged(cbxSexeF, cbxSexeM); });
    connect(cbxSexeM, &QComboBox::activated, this, [this] { sexChanged(cbxSexeM, cbxSexeF); });
    connect(cbxRegExt, &QComboBox::activated, this, &TfrmECOLE::regimeChanged);
    connect(bbtExecuter, &QPushButton::clicked, this, &TfrmECOLE::execute);
    connect(bbtAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbtAide, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpButtonTopic); });
}

// F1 asks for the window's help topic; the Aide button uses kHelpButtonTopic. Every other key goes
// to QDialog, where Escape rejects.
void TfrmECOLE::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        emit helpRequested(kHelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Row n of the destination list becomes the item read from field n, from top to bottom.
QList<EcoleItem> TfrmECOLE::columns() const
{
    QList<EcoleItem> list;
    for (int i = 0; i < lstDest->count(); ++i)
        list << itemOf(lstDest->item(i));
    return list;
}

// The separator is the first character of the selected entry; the other codings are the combo
// texts as shown.
EcoleCodings TfrmECOLE::codings() const
{
    EcoleCodings c;
    c.separator = cbxSeparateur->currentText().at(0);
    c.dateFormat = cbxFormatDate->currentText();
    c.female = cbxSexeF->currentText();
    c.male = cbxSexeM->currentText();
    c.dayPupil = cbxRegExt->currentText();
    c.halfBoarder = cbxRegDP->currentText();
    return c;
}

// Removing the quotes rewrites the field with the signals blocked, so setText does not call
// fileChanged again; fileExists then reads the name without quotes.
void TfrmECOLE::fileChanged(const QString &text)
{
    const QString name = TdmdECOLE::stripQuotes(text);
    if (name != text) {
        const QSignalBlocker block(edtFichier);
        edtFichier->setText(name);
    }
    // Cleared first, so a name that is not an existing file, or one that fails to load, leaves no
    // lines and the preview and checks see an empty file.
    m_lines.clear();
    // Only a name of an existing file is loaded: a name being typed is not
    // an error at every keystroke.
    if (fileExists()) {
        try {
            m_lines = TdmdECOLE::loadLines(name);
        } catch (const ETelmora &e) {
            MessageService::showError(e.message());
        }
    }
    // The line number is kept from one file to the next, within the new file.
    if (!m_lines.isEmpty() && m_current >= m_lines.size())
        m_current = int(m_lines.size()) - 1;
    updatePreview();
}

// True only for an existing regular file; a directory or a partly typed name gives false.
bool TfrmECOLE::fileExists() const
{
    return QFileInfo(edtFichier->text()).isFile();
}

// Reports the reason itself and returns false, so callers just return.
bool TfrmECOLE::fileReady()
{
    if (!fileExists()) {
        MessageService::showError(QStringLiteral("Fichier d'export inexistant"));
        return false;
    }
    if (m_lines.isEmpty()) {
        MessageService::showError(QStringLiteral("Fichier d'export vide"));
        return false;
    }
    return true;
}

// The new item joins the end of the destination list, so its column is the current count; the
// field at that index of the current line is extracted first and the item moves only if it exists.
// With 4 items chosen, adding a fifth needs field 4; a shorter line leaves it in the source list
// with a warning. Returns whether it moved, which ends addAll's loop.
bool TfrmECOLE::addItem(int sourceRow)
{
    QListWidgetItem *item = lstSource->item(sourceRow);
    const int column = lstDest->count();
    try {
        const QString value =
            TdmdECOLE::extractField(m_lines.value(m_current), codings().separator, column, item->text());
        lstDest->addItem(makeItem(itemOf(item)));
        // A new entry was added to the destination list, so the source entry taken out here is
        // freed.
        delete lstSource->takeItem(sourceRow);
        lstDest->setCurrentRow(column);
        edtContenu->setText(value);
        return true;
    } catch (const ETelmora &e) {
        MessageService::showWarning(e.message());
        return false;
    } catch (const std::exception &) {
        MessageService::showError(QStringLiteral("Impossible de prendre en compte la rubrique."));
        return false;
    }
}

// Acts only on a current row that is also selected, and only once the file exists and has lines.
void TfrmECOLE::add()
{
    const int row = lstSource->currentRow();
    if (row < 0 || !lstSource->item(row)->isSelected() || !fileReady())
        return;
    addItem(row);
}

void TfrmECOLE::addAll()
{
    if (lstSource->count() == 0 || !fileReady())
        return;
    // Stops at the first item whose field the current line lacks, leaving it and those after it in
    // the source list.
    while (lstSource->count() > 0 && addItem(0)) {
    }
}

// No field check: the entry moves as it is to the end of the source list, and every item below it
// in the destination list is read one field earlier.
void TfrmECOLE::remove()
{
    const int row = lstDest->currentRow();
    if (row < 0)
        return;
    lstSource->addItem(lstDest->takeItem(row));
    updatePreview();
}

void TfrmECOLE::removeAll()
{
    while (lstDest->count() > 0)
        lstSource->addItem(lstDest->takeItem(0));
    updatePreview();
}

// by is -1 or 1; a move past either end is ignored. Moving an item swaps the fields the two items
// are read from.
void TfrmECOLE::move(int by)
{
    const int row = lstDest->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= lstDest->count())
        return;
    QListWidgetItem *item = lstDest->takeItem(row);
    lstDest->insertItem(to, item);
    lstDest->setCurrentRow(to);
}

void TfrmECOLE::go(int line)
{
    if (!fileExists() || m_lines.isEmpty() || lstDest->count() == 0)
        return;
    m_current = qBound(0, line, int(m_lines.size()) - 1);
    updatePreview();
}

// The number shown counts from 1; the content is the field whose index is the selected destination
// row, empty when no row is selected, m_current is past the last line or the line lacks that
// field.
void TfrmECOLE::updatePreview()
{
    lblNumero->setText(QString::number(m_current + 1));
    const int column = lstDest->currentRow();
    QString value;
    if (column >= 0 && m_current < m_lines.size()) {
        try {
            value =
                TdmdECOLE::extractField(m_lines[m_current], codings().separator, column, lstDest->item(column)->text());
        } catch (const ETelmora &) {
            // The line lacks that field: nothing to show.
        }
    }
    edtContenu->setText(value);
}

// Only warns: the choice stays, and codings() hands both values to the import as they are.
void TfrmECOLE::sexChanged(QComboBox *changed, QComboBox *other)
{
    if (changed->currentText() == other->currentText())
        MessageService::showError(QStringLiteral("Le codage des deux sexes ne peut pas être identique."));
}

void TfrmECOLE::regimeChanged()
{
    if (cbxRegExt->currentText() == cbxRegDP->currentText())
        MessageService::showError(QStringLiteral("Le codage des deux régimes ne peut pas être identique."));
}

// The file is checked again because it may have been removed since it was loaded.
void TfrmECOLE::execute()
{
    if (!fileExists()) {
        MessageService::showError(QStringLiteral("Fichier d'export inexistant"));
        return;
    }
    if (m_lines.isEmpty()) {
        MessageService::showError(QStringLiteral("Le fichier d'export est vide."));
        return;
    }
    // Reset so a previous run's school name is not shown before this run's first line names its
    // school.
    lblRecup->setText(kRunningText);
    ImportRun run(
        {.window = this, .buttons = {bbtExecuter, bbtAnnuler, bbtAide}, .busy = lblRecup, .status = stbStatus});
    // The maximum matches the line numbers lineDone receives, 1 to the line count.
    run.setMaximum(int(m_lines.size()));
    // school captures run by reference; this holds because the observer is used only inside
    // run.exec below.
    const EcoleObserver observer{
        .warning = [](const QString &text) { MessageService::showWarning(text); },
        .school =
            [&](const QString &text) {
                lblRecup->setText(text);
                run.setMessage(text);
            },
        .status =
            [this](const QString &text) {
                if (text.isEmpty())
                    stbStatus->clearMessage();
                else
                    stbStatus->showMessage(text);
            },
        .lineDone = run.recordDone,
    };
    // columns() and codings() are read when the run starts. Any result other than Done, a cancel
    // or a failure, returns without the question below.
    if (run.exec([&] { return m_dmd->execute(m_lines, columns(), codings(), observer); }) != ImportRunEnd::Done)
        return;
    // No closes the window as accepted; yes keeps it open, with the same file and settings, ready
    // for another run.
    if (!MessageService::askYesNo(QStringLiteral("La récupération est terminée. Voulez-vous en lancer une autre ?"),
                                  true)) {
        accept();
        return;
    }
    run.setRunning(false);
}

// The data module and the window live on the stack for the command only; the window holds a
// pointer to the module and, declared after it, is destroyed first. The establishment menu is
// rebuilt after the window closes, whichever button closed it. A std::exception, even one from
// building them, ends the command with the failure text naming ECOLE.
void registerEcole(frame::TFrameRegistry &frame)
{
    frame.addCommand(QStringLiteral("mniEcole"), [](const frame::CommandRequest &r) {
        try {
            TdmdECOLE dmd(&r.dmd);
            TfrmECOLE frm(&dmd, r.parent);
            QObject::connect(&frm, &TfrmECOLE::helpRequested, &frm, [&r](int topic) { r.host.showHelp(topic); });
            frm.exec();
            // The establishments may have changed: the frame reads them again.
            r.host.BuildEtabMenu();
        } catch (const std::exception &) {
            MessageService::showError(unexpectedFailureText(QStringLiteral("ECOLE")));
        }
    });
}

} // namespace tlm::imports
