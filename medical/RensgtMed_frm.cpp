/*
 * Shows a pupil's medical information on three tabs (infirmary sheet, pathology sheet,
 * vaccinations) and passes every write to the TdmdRensgtMed module, showing what it refuses.
 * create() opens the module, builds the window and loads all three tabs, so the module's queries
 * must be open before the widgets are built from them. Edits mark the current tab changed and
 * light its indicator; leaving a tab, or OK and Fermer, first saves that tab through savePage,
 * which refuses to move on when a rule or write fails. m_loading is shared by every handler: it is
 * raised while the code itself fills widgets, so those changes are not taken as user edits. m_elfi
 * and m_path keep each sheet as loaded plus the fields that have no widget. TfrmMemo is the
 * observations dialog opened from the infirmary tab.
 */
#include "medical/RensgtMed_frm.h"

#include "core/Main_dmd.h"
#include "frame/FrameHost.h"
#include "frame/WorkContext.h"
#include "people/PersMed_frm.h"
#include "platform/db/ETelmora.h"
#include "platform/db/FbTableModel.h"
#include "platform/report/Report.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tlm::medical {

using ui::MessageService;

namespace {

// Indexed by m_page, so the order must match the order in which the constructor adds the tabs.
const QString kPageCaptions[3] = {QStringLiteral("Fiche Infirmerie"), QStringLiteral("Fiche Pathologie"),
                                  QStringLiteral("Vaccin(s)")};

// Returns the same pointer, so a widget can be created, named and stored in one expression.
template <typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The name is given by the caller, and is "chk" plus the column for the sheet boxes.
QCheckBox *box(const QString &text, const QString &name)
{
    auto *c = new QCheckBox(text);
    c->setObjectName(name);
    return c;
}

QLineEdit *lineEdit(int maxLength, const char *name)
{
    auto *e = named(new QLineEdit, name);
    e->setMaxLength(maxLength);
    return e;
}

// Blank or unparsable text gives a null QDate, so a half-typed date reaches the module's checks as
// "no date".
QDate dateOf(const ui::MaskedDateEdit *e)
{
    return e->isBlank() || !e->isValidDate() ? QDate() : e->date();
}

// A null date clears the edit rather than writing an invalid date into it.
void setDate(ui::MaskedDateEdit *e, const QDate &d)
{
    if (d.isValid())
        e->setDate(d);
    else
        e->clear();
}

// Draws a new 12x12 green disc on a transparent pixmap on each call; setIndicator puts it on the
// tab of a sheet that exists or has been edited.
QIcon indicatorIcon()
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 128, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 10, 10);
    return QIcon(pm);
}

} // namespace

// ------------------------------------------------------------------ memo dialog

TfrmMemo::TfrmMemo(const QString &title, const QString &name, const QString &text, int maxLength, bool readOnly,
                   report::ReportPrinter *printer, QWidget *parent)
    : QDialog(parent), m_max(maxLength)
{
    // The dialog only reports back through text() and edited(); the caller decides what to keep.
    setObjectName(QStringLiteral("frmMemo"));
    setWindowTitle(title);
    auto *v = new QVBoxLayout(this);
    lblNom = named(new QLabel(name), "lblNom");
    v->addWidget(lblNom);
    memTexte = named(new QPlainTextEdit, "memTexte");
    memTexte->setPlainText(text);
    memTexte->setReadOnly(readOnly);
    v->addWidget(memTexte);
    auto *buttons = new QDialogButtonBox;
    bbtImprimer = named(buttons->addButton(QStringLiteral("Imprimer"), QDialogButtonBox::ActionRole), "bbtImprimer");
    // The print handler calls printer without checking it, so the button is shown only when a
    // printer was given.
    bbtImprimer->setVisible(printer != nullptr);
    bbtFermer = named(buttons->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole), "bbtFermer");
    v->addWidget(buttons);
    connect(bbtFermer, &QPushButton::clicked, this, &QDialog::reject);
    // Cuts pasted or typed text to m_max characters (1250 characters with m_max 1200 keep the
    // first 1200, cursor at the end). m_loading stops the setPlainText below from running this
    // handler a second time. m_max 0 or below means no limit, and a read-only dialog is never
    // marked edited.
    connect(memTexte, &QPlainTextEdit::textChanged, this, [this, readOnly] {
        if (m_loading || readOnly)
            return;
        const QString t = memTexte->toPlainText();
        if (m_max > 0 && t.size() > m_max) {
            m_loading = true;
            memTexte->setPlainText(t.left(m_max));
            memTexte->moveCursor(QTextCursor::End);
            m_loading = false;
        }
        m_edited = true;
    });
    // Prints one record: the name in bold, with the text below it wrapped and allowed to grow
    // downwards.
    connect(bbtImprimer, &QPushButton::clicked, this, [this, printer, name] {
        report::ReportDefinition def;
        def.name = QStringLiteral("Observations");
        def.detail.heightMm = 20;
        def.detail.add(report::fieldElement(QStringLiteral("NOM"), QRectF(0, 0, 197, 6), QStringLiteral("NOM"),
                                            report::FontSpec{QStringLiteral("Arial"), 11, true}));
        report::Element obs =
            report::fieldElement(QStringLiteral("TEXTE"), QRectF(0, 10, 197, 5), QStringLiteral("TEXTE"));
        obs.wordWrap = true;
        obs.stretch = true;
        def.detail.add(obs);
        report::Record r{{QStringLiteral("NOM"), name}, {QStringLiteral("TEXTE"), memTexte->toPlainText()}};
        printer->print(report::layoutReport(def, report::Rows{r}));
    });
    resize(460, 320);
}

// The current text, whether or not it was edited.
QString TfrmMemo::text() const
{
    return memTexte->toPlainText();
}

// ------------------------------------------------------------------ window

TfrmRensgtMed *TfrmRensgtMed::create(core::TdmdMain *main, int eleid, QChar page, QWidget *parent)
{
    // The module sits in a unique_ptr so it is freed if open() throws. Once the window exists,
    // ownership passes to the window as QObject parent and the module is deleted with it.
    auto dmd = std::make_unique<TdmdRensgtMed>(main, eleid);
    dmd->open();
    auto *w = new TfrmRensgtMed(dmd.get(), parent);
    dmd.release()->setParent(w);
    // 'P' opens on the pathology tab, 'V' on vaccinations, and any other character on the first
    // tab.
    const int index = page == QLatin1Char('P') ? PagePathologie : page == QLatin1Char('V') ? PageVaccins : 0;
    // Raising m_loading makes pageChanged return at once, so nothing is saved or loaded before the
    // pages have data; m_page is then set by hand.
    w->m_loading = true;
    w->pgcRensgt->setCurrentIndex(index);
    w->m_loading = false;
    w->m_page = index;
    // All three tabs are loaded now, so every tab indicator is right from the first display.
    try {
        w->loadElfi();
        w->loadPath();
        w->loadVaccins();
    } catch (...) {
        // Deleting the window also deletes the module, which is its child; the error is raised
        // again with the initialisation message.
        delete w;
        throw ETelmora::fromCurrent(QStringLiteral("Impossible d'initialiser les renseignements médicaux"));
    }
    w->updateButtons();
    return w;
}

TfrmRensgtMed::TfrmRensgtMed(TdmdRensgtMed *dmd, QWidget *parent)
    : TChildWindow(frame::ChildKind::Medical, parent), m_dmd(dmd)
{
    // Closing destroys the window and, with it, the module whose close() runs in closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmRensgtMed%1").arg(dmd->eleid()));
    setPersonId(dmd->eleid());
    setWindowTitle(dmd->pupilName() + QStringLiteral(" - Renseignements médicaux"));
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    pgcRensgt = named(new QTabWidget, "pgcRensgt");
    pgcRensgt->addTab(buildInfirmerie(), kPageCaptions[0]);
    pgcRensgt->addTab(buildPathologie(), kPageCaptions[1]);
    pgcRensgt->addTab(buildVaccins(), kPageCaptions[2]);
    v->addWidget(pgcRensgt);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    lblValidation = named(new QLabel(QStringLiteral("Validation pour l'onglet en cours :")), "lblValidation");
    bbtOk = named(new QPushButton(QStringLiteral("OK")), "bbtOk");
    bbtAnnuler = named(new QPushButton(QStringLiteral("Annuler")), "bbtAnnuler");
    bbtFermer = named(new QPushButton(QStringLiteral("Fermer")), "bbtFermer");
    for (QWidget *w : {static_cast<QWidget *>(lblValidation), static_cast<QWidget *>(bbtOk),
                       static_cast<QWidget *>(bbtAnnuler), static_cast<QWidget *>(bbtFermer)})
        buttons->addWidget(w);
    v->addLayout(buttons);
    setWidget(body);
    resize(776, 462);
    move(0, 0);

    connect(pgcRensgt, &QTabWidget::currentChanged, this, &TfrmRensgtMed::pageChanged);
    // OK saves only the current tab; if the rules or the write refuse, the window stays open with
    // the user's entry.
    connect(bbtOk, &QPushButton::clicked, this, [this] {
        if (!savePage(m_page))
            return;
        refreshLists();
        close();
    });
    connect(bbtAnnuler, &QPushButton::clicked, this, [this] {
        // Asks only when the current sheet has unsaved edits; the vaccination tab never asks,
        // because sheetChanged is false for it. Closing without saving leaves closeEvent to roll
        // the transactions back.
        if (sheetChanged(m_page) &&
            !MessageService::askYesNo(kPageCaptions[m_page] +
                                      QStringLiteral(" : des modifications ont été effectuées. ") +
                                      QStringLiteral("Confirmez-vous l'annulation ?")))
            return;
        close();
    });
    // Fermer is only shown on the vaccination tab: it writes the up-to-date boxes, and the list
    // windows are refreshed only if an act or up-to-date row changed while the window was open.
    connect(bbtFermer, &QPushButton::clicked, this, [this] {
        if (!savePage(PageVaccins))
            return;
        if (m_vaccChanged)
            refreshLists();
        close();
    });
}

TfrmRensgtMed::~TfrmRensgtMed() = default;

QWidget *TfrmRensgtMed::buildInfirmerie()
{
    auto *page = named(new QWidget, "tabInfirmerie");
    auto *grid = new QGridLayout(page);
    // ELFICMU and ELFIAS are placed in their own groups further down, so the loop below leaves
    // them out of the left column.
    const QList<std::pair<const char *, const char *>> flags = {{"ELFIFM", "Fiche de renseignement"},
                                                                {"ELFIPU", "Protocole d'Urgence"},
                                                                {"ELFIPAI", "P.A.I."},
                                                                {"ELFIACCO", "Accompagnement"},
                                                                {"ELFIHAND", "P.P.S."},
                                                                {"ELFICMU", "Couverture maladie universelle"},
                                                                {"ELFIAS", "Autorisation de sortie"}};
    auto *left = new QVBoxLayout;
    for (const auto &[col, label] : flags) {
        const QString column = QString::fromLatin1(col);
        QCheckBox *c = box(QString::fromUtf8(label), QStringLiteral("chk") + column);
        // Keyed by column name: loadElfi, collectElfi and exclusiveBox reach the boxes through
        // this map.
        chkElfi.insert(column, c);
        if (column != QLatin1String("ELFIAS") && column != QLatin1String("ELFICMU"))
            left->addWidget(c);
        // Every tick goes through exclusiveBox, which applies the Protocole d'Urgence / P.A.I.
        // exclusion before counting it as an edit.
        connect(c, &QCheckBox::toggled, this, [this, column](bool on) {
            if (m_loading)
                return;
            exclusiveBox(column, on);
        });
    }
    left->addStretch();
    grid->addLayout(left, 0, 0, 3, 1);

    auto *cmu = named(new QGroupBox, "grpCmu");
    auto *cmuForm = new QFormLayout(cmu);
    cmuForm->addRow(chkElfi[QStringLiteral("ELFICMU")]);
    edtCmuNumero = lineEdit(20, "edtCmuNumero");
    edtMutuelle = lineEdit(20, "edtMutuelle");
    cmuForm->addRow(QStringLiteral("N° couverture maladie universelle"), edtCmuNumero);
    cmuForm->addRow(QStringLiteral("N° CAFAT ou mutuelle"), edtMutuelle);
    auto *dates = named(new QGroupBox(QStringLiteral(" Dates de validité ")), "grpValidite");
    auto *dl = new QHBoxLayout(dates);
    medCmuDebut = named(new ui::MaskedDateEdit, "medCmuDebut");
    medCmuFin = named(new ui::MaskedDateEdit, "medCmuFin");
    dl->addWidget(new QLabel(QStringLiteral("Début")));
    dl->addWidget(medCmuDebut);
    dl->addWidget(new QLabel(QStringLiteral("Fin")));
    dl->addWidget(medCmuFin);
    cmuForm->addRow(dates);
    grid->addWidget(cmu, 0, 1);

    auto *sortie = new QHBoxLayout;
    sortie->addWidget(chkElfi[QStringLiteral("ELFIAS")]);
    sortie->addWidget(new QLabel(QStringLiteral("date")));
    medSortie = named(new ui::MaskedDateEdit, "medSortie");
    sortie->addWidget(medSortie);
    sortie->addStretch();
    grid->addLayout(sortie, 1, 1);

    auto *resp = named(new QGroupBox(QStringLiteral(" Responsable ")), "grpResponsable");
    auto *rl = new QHBoxLayout(resp);
    cbxResponsable = named(new QComboBox, "cbxResponsable");
    // The blank first entry, with empty data, means "no responsible"; loadElfi falls back to it
    // when a code is not found.
    cbxResponsable->addItem(QString(), QString());
    // Fills from IBqryQualite, which the module opens in open(); the window must not be built
    // before that call.
    for (m_dmd->IBqryQualite.first(); !m_dmd->IBqryQualite.eof(); m_dmd->IBqryQualite.next())
        cbxResponsable->addItem(m_dmd->IBqryQualite.text(QStringLiteral("TABLIL")),
                                m_dmd->IBqryQualite.text(QStringLiteral("TABCOD")));
    rl->addWidget(cbxResponsable);
    grid->addWidget(resp, 2, 1);

    auto *doc = named(new QGroupBox(QStringLiteral(" Médecin de famille ")), "grpMedecin");
    auto *docl = new QHBoxLayout(doc);
    auto *docText = new QVBoxLayout;
    lblMedecin = named(new QLabel, "lblMedecin");
    lblProfession = named(new QLabel, "lblProfession");
    docText->addWidget(lblMedecin);
    docText->addWidget(lblProfession);
    docl->addLayout(docText, 1);
    bbtMedecin = named(new QPushButton(QStringLiteral(">>")), "bbtMedecin");
    bbtMedecin->setMaximumWidth(40);
    docl->addWidget(bbtMedecin);
    grid->addWidget(doc, 3, 1);

    auto *obs = new QHBoxLayout;
    // Not user-editable: it only shows whether the observations text is non-empty, and is set by
    // loadElfi and openObservations.
    chkObservations = box(QString(), QStringLiteral("chkObservations"));
    chkObservations->setEnabled(false);
    bbtObservations = named(new QPushButton(QStringLiteral("Observations")), "bbtObservations");
    obs->addWidget(chkObservations);
    obs->addWidget(bbtObservations);
    obs->addStretch();
    grid->addLayout(obs, 3, 0);
    grid->setColumnStretch(1, 1);

    // The date edits are QLineEdits, so one textChanged connection covers them. The changes made
    // by loadElfi also fire it, and elfiEdited ignores them through m_loading.
    for (QLineEdit *e : {edtCmuNumero, edtMutuelle, static_cast<QLineEdit *>(medCmuDebut),
                         static_cast<QLineEdit *>(medCmuFin), static_cast<QLineEdit *>(medSortie)})
        connect(e, &QLineEdit::textChanged, this, [this] { elfiEdited(); });
    // activated fires only on a user choice, not on the setCurrentIndex made in loadElfi.
    connect(cbxResponsable, &QComboBox::activated, this, [this] { elfiEdited(); });
    connect(bbtObservations, &QPushButton::clicked, this, &TfrmRensgtMed::openObservations);
    connect(bbtMedecin, &QPushButton::clicked, this, &TfrmRensgtMed::pickDoctor);
    return page;
}

QWidget *TfrmRensgtMed::buildPathologie()
{
    auto *page = named(new QWidget, "tabPathologie");
    auto *v = new QVBoxLayout(page);
    auto *boxes = new QGridLayout;
    int i = 0;
    // Four boxes per row: the sixth box (i = 5) goes to row 1, column 1.
    for (const auto &[column, label] : TdmdRensgtMed::pathologyBoxes()) {
        QCheckBox *c = box(label, QStringLiteral("chk") + column);
        chkPath.insert(column, c);
        boxes->addWidget(c, i / 4, i % 4);
        // Boxes set during loadPath are ignored by pathEdited through m_loading.
        connect(c, &QCheckBox::toggled, this, [this] { pathEdited(); });
        ++i;
    }
    v->addLayout(boxes);
    auto *texts = new QGridLayout;
    edtMedicaments = lineEdit(100, "edtMedicaments");
    edtAutresMaladies = lineEdit(100, "edtAutresMaladies");
    edtAllergies = lineEdit(100, "edtAllergies");
    edtIntChirurgicales = lineEdit(100, "edtIntChirurgicales");
    const QList<std::pair<const char *, QLineEdit *>> rows = {{"Médicaments", edtMedicaments},
                                                              {"Autres maladies", edtAutresMaladies},
                                                              {"Allergies", edtAllergies},
                                                              {"Int. chirurgicales", edtIntChirurgicales}};
    int r = 0;
    for (const auto &[label, edit] : rows) {
        // Two label/edit pairs per row: r = 3 puts its label in row 1, column 2, and its edit in
        // column 3.
        texts->addWidget(new QLabel(QString::fromUtf8(label)), r / 2, (r % 2) * 2);
        texts->addWidget(edit, r / 2, (r % 2) * 2 + 1);
        connect(edit, &QLineEdit::textChanged, this, [this] { pathEdited(); });
        ++r;
    }
    v->addLayout(texts);
    auto *obs = new QHBoxLayout;
    obs->addWidget(new QLabel(QStringLiteral("Observations")));
    memPathObs = named(new QPlainTextEdit, "memPathObs");
    memPathObs->setMaximumHeight(70);
    obs->addWidget(memPathObs);
    v->addLayout(obs);
    // Cuts the observations to 1000 characters; m_loading blocks both the loading case and the
    // second signal caused by setPlainText.
    connect(memPathObs, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        if (memPathObs->toPlainText().size() > 1000) {
            m_loading = true;
            memPathObs->setPlainText(memPathObs->toPlainText().left(1000));
            memPathObs->moveCursor(QTextCursor::End);
            m_loading = false;
        }
        pathEdited();
    });
    auto *maj = new QHBoxLayout;
    maj->addWidget(new QLabel(QStringLiteral("Dernière mise à jour :")));
    lblMaj = named(new QLabel, "lblMaj");
    maj->addWidget(lblMaj);
    maj->addStretch();
    v->addLayout(maj);
    return page;
}

QWidget *TfrmRensgtMed::buildVaccins()
{
    auto *page = named(new QWidget, "tabVaccins");
    auto *grid = new QGridLayout(page);
    // These boxes only light the tab indicator here; the up-to-date rows are written by savePage
    // on the vaccination tab.
    auto *ajour = named(new QGroupBox(QStringLiteral(" Vaccins à jour  ")), "grpAJour");
    auto *al = new QHBoxLayout(ajour);
    chkBCG = box(QStringLiteral("B.C.G."), QStringLiteral("chkBCG"));
    chkDTP = box(QStringLiteral("D.T.P."), QStringLiteral("chkDTP"));
    chkHepB = box(QStringLiteral("Hépatite B"), QStringLiteral("chkHepB"));
    for (QCheckBox *c : {chkBCG, chkDTP, chkHepB}) {
        al->addWidget(c);
        connect(c, &QCheckBox::toggled, this, [this] {
            if (!m_loading)
                setIndicator(PageVaccins, true);
        });
    }
    grid->addWidget(ajour, 0, 0);
    auto *tri = named(new QGroupBox(QStringLiteral(" Tri par ")), "grpTri");
    auto *tl = new QHBoxLayout(tri);
    rbtTriType = named(new QRadioButton(QStringLiteral("Type")), "rbtTriType");
    rbtTriDate = named(new QRadioButton(QStringLiteral("Date")), "rbtTriDate");
    // Default order is by vaccine type; openActs receives whether "Date" is checked.
    rbtTriType->setChecked(true);
    tl->addWidget(rbtTriType);
    tl->addWidget(rbtTriDate);
    grid->addWidget(tri, 0, 1);

    grdVaccins = named(new QTableView, "grdVaccins");
    ui::readOnlyRows(grdVaccins);
    // The grid reads IBqryVaccins directly, so reopening the query in refreshActs changes what it
    // shows.
    m_acts = std::make_unique<db::FbTableModel>(&m_dmd->IBqryVaccins);
    m_acts->addColumn(QStringLiteral("VACCLIB"), QStringLiteral("Type"), 30);
    m_acts->addColumn(QStringLiteral("VACCDAT"), QStringLiteral("Date"), 10);
    m_acts->addColumn(QStringLiteral("TABLIL"), QStringLiteral("Nature"), 20);
    m_acts->addColumn(QStringLiteral("VACCEE"), QStringLiteral("Hors etb."), 8);
    grdVaccins->setModel(m_acts.get());
    ui::styleGrid(grdVaccins);
    ui::keepColumnsFitted(grdVaccins);
    grid->addWidget(grdVaccins, 1, 0);

    auto *entry = named(new QGroupBox, "grpSaisie");
    auto *form = new QFormLayout(entry);
    cbxType = named(new QComboBox, "cbxType");
    // Data 0 stands for "no type chosen" in the act handed to saveAct.
    cbxType->addItem(QString(), 0);
    for (m_dmd->IBqryVacc.first(); !m_dmd->IBqryVacc.eof(); m_dmd->IBqryVacc.next())
        cbxType->addItem(m_dmd->IBqryVacc.text(QStringLiteral("VACCLIB")),
                         m_dmd->IBqryVacc.value(QStringLiteral("VACCID")).toInt());
    cbxNature = named(new QComboBox, "cbxNature");
    cbxNature->addItem(QString(), QString());
    for (const VaccNature &n : vaccNatures())
        cbxNature->addItem(n.label, n.code);
    medVaccin = named(new ui::MaskedDateEdit, "medVaccin");
    chkHorsEtab = box(QStringLiteral("Hors établissement"), QStringLiteral("chkHorsEtab"));
    form->addRow(QStringLiteral("Type"), cbxType);
    form->addRow(QStringLiteral("Nature"), cbxNature);
    form->addRow(QStringLiteral("Date"), medVaccin);
    form->addRow(chkHorsEtab);
    auto *eb = new QHBoxLayout;
    bbtEnregistrer = named(new QPushButton(QStringLiteral("Enregistrer")), "bbtEnregistrer");
    bbtEffacer = named(new QPushButton(QStringLiteral("Effacer")), "bbtEffacer");
    eb->addWidget(bbtEnregistrer);
    eb->addWidget(bbtEffacer);
    form->addRow(eb);
    grid->addWidget(entry, 1, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);

    // The two radio buttons share a parent and are exclusive, so any change toggles rbtTriType and
    // the list is reread once.
    connect(rbtTriType, &QRadioButton::toggled, this, [this] { refreshActs(); });
    connect(bbtEnregistrer, &QPushButton::clicked, this, &TfrmRensgtMed::enregistrer);
    connect(bbtEffacer, &QPushButton::clicked, this, &TfrmRensgtMed::resetEntry);
    connect(grdVaccins, &QTableView::doubleClicked, this, [this] { Modifier(); });
    // Moving the grid's current row moves the query's row, which is where currentAct, Modifier and
    // the deletion read the act.
    connect(grdVaccins->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        if (i.isValid())
            m_dmd->IBqryVaccins.setRowIndex(i.row());
    });
    return page;
}

// ------------------------------------------------------------------ loading

void TfrmRensgtMed::loadElfi()
{
    // m_loading is raised first so filling the widgets is not taken as an edit, and is lowered
    // before rethrowing so the window does not stay deaf to edits.
    m_loading = true;
    try {
        m_elfi = m_dmd->loadElfi();
    } catch (...) {
        m_loading = false;
        throw ETelmora::fromCurrent(QStringLiteral("Impossible d'initialiser les renseignements médicaux"));
    }
    // A column missing from the sheet's flags reads as unticked.
    for (auto it = chkElfi.cbegin(); it != chkElfi.cend(); ++it)
        it.value()->setChecked(m_elfi.flag(it.key()));
    edtCmuNumero->setText(m_elfi.cmun);
    edtMutuelle->setText(m_elfi.cmum);
    setDate(medCmuDebut, m_elfi.cmud);
    setDate(medCmuFin, m_elfi.cmuf);
    setDate(medSortie, m_elfi.das);
    // findData gives -1 for an empty or unknown code; std::max turns that into the blank first
    // entry.
    cbxResponsable->setCurrentIndex(std::max(0, cbxResponsable->findData(m_elfi.qualid)));
    lblMedecin->setText(m_elfi.doctorName);
    lblProfession->setText(m_elfi.doctorProfession);
    chkObservations->setChecked(!m_elfi.obs.trimmed().isEmpty());
    // Cleared only after the widgets are filled, because filling them would otherwise have counted
    // as edits.
    m_elfiChanged = false;
    m_loading = false;
    // After a load the indicator shows only whether a stored sheet exists, dropping any light left
    // by unsaved edits.
    setIndicator(PageInfirmerie, m_elfi.exists);
}

void TfrmRensgtMed::loadPath()
{
    m_loading = true;
    m_path = m_dmd->loadPath();
    for (auto it = chkPath.cbegin(); it != chkPath.cend(); ++it)
        it.value()->setChecked(m_path.flag(it.key()));
    edtMedicaments->setText(m_path.medi);
    edtAutresMaladies->setText(m_path.amal);
    edtAllergies->setText(m_path.alle);
    edtIntChirurgicales->setText(m_path.ic);
    memPathObs->setPlainText(m_path.obse);
    // A null PATHDMAJ gives an empty label.
    lblMaj->setText(m_path.dmaj.toString(QStringLiteral("dd/MM/yyyy")));
    m_pathChanged = false;
    m_loading = false;
    setIndicator(PagePathologie, m_path.exists);
}

// 1, 10 and 19 are the vaccines of kUpToDateVaccines; the boxes must keep that pairing with
// savePage.
void TfrmRensgtMed::loadVaccins()
{
    m_loading = true;
    const QSet<int> ajour = m_dmd->loadUpToDate();
    chkBCG->setChecked(ajour.contains(1));
    chkDTP->setChecked(ajour.contains(10));
    chkHepB->setChecked(ajour.contains(19));
    m_loading = false;
    refreshActs();
    // Any act being edited is dropped when the tab is reloaded.
    resetEntry();
}

void TfrmRensgtMed::refreshActs()
{
    // Errors are shown here and not raised, so the tab still finishes loading with whatever the
    // query holds.
    try {
        m_dmd->openActs(rbtTriDate->isChecked());
    } catch (const ETelmora &e) {
        MessageService::showError(e.message());
    } catch (...) {
        MessageService::showError(QStringLiteral("Impossible d'afficher les vaccins"));
    }
    // Puts the grid's current cell back on the query's current row after the reopen.
    if (!m_dmd->IBqryVaccins.isEmpty())
        grdVaccins->setCurrentIndex(m_acts->index(m_dmd->IBqryVaccins.rowIndex(), 0));
    // An indicator already lit by unsaved up-to-date ticks stays lit; Supprimer clears it first so
    // that after a deletion only stored data counts.
    setIndicator(PageVaccins, m_dmd->hasVaccinations() || m_indicators[PageVaccins]);
    updateState();
}

// ------------------------------------------------------------------ edits

void TfrmRensgtMed::elfiEdited()
{
    if (m_loading)
        return;
    m_elfiChanged = true;
    setIndicator(PageInfirmerie, true);
    updateState();
}

void TfrmRensgtMed::pathEdited()
{
    if (m_loading)
        return;
    m_pathChanged = true;
    setIndicator(PagePathologie, true);
    updateState();
}

// Only ticking can be refused. The checked column is set back to false in the copy, so
// exclusionRefusal judges the sheet as it was before this tick. On a refusal the box is unticked
// under m_loading, so the untick does not come back here, and no edit is recorded.
void TfrmRensgtMed::exclusiveBox(const QString &column, bool checked)
{
    if (checked) {
        TdmdRensgtMed::Elfi current = collectElfi();
        current.flags[column] = false;
        if (const auto refusal = TdmdRensgtMed::exclusionRefusal(column, current)) {
            m_loading = true;
            chkElfi[column]->setChecked(false);
            m_loading = false;
            MessageService::showError(*refusal);
            return;
        }
    }
    elfiEdited();
}

// Starts from m_elfi, so fields without widgets (observations, doctor, exists, aiu, daiu) carry
// over unchanged.
TdmdRensgtMed::Elfi TfrmRensgtMed::collectElfi() const
{
    TdmdRensgtMed::Elfi s = m_elfi;
    for (auto it = chkElfi.cbegin(); it != chkElfi.cend(); ++it)
        s.flags[it.key()] = it.value()->isChecked();
    s.cmun = edtCmuNumero->text();
    s.cmum = edtMutuelle->text();
    s.cmud = dateOf(medCmuDebut);
    s.cmuf = dateOf(medCmuFin);
    s.das = dateOf(medSortie);
    s.qualid = cbxResponsable->currentData().toString();
    // With no doctor name shown, the sheet is saved with no family doctor (mifid 0).
    if (lblMedecin->text().trimmed().isEmpty())
        s.mifid = 0;
    return s;
}

TdmdRensgtMed::Path TfrmRensgtMed::collectPath() const
{
    // Starts from m_path, so flag columns without a box on the tab keep their stored values.
    TdmdRensgtMed::Path s = m_path;
    for (auto it = chkPath.cbegin(); it != chkPath.cend(); ++it)
        s.flags[it.key()] = it.value()->isChecked();
    s.medi = edtMedicaments->text();
    s.amal = edtAutresMaladies->text();
    s.alle = edtAllergies->text();
    s.ic = edtIntChirurgicales->text();
    s.obse = memPathObs->toPlainText();
    return s;
}

void TfrmRensgtMed::openObservations()
{
    // Without a work context the dialog has no print button.
    report::ReportPrinter *printer = context() ? &context()->ReportPrinter() : nullptr;
    TfrmMemo dlg(QStringLiteral("Observations"), m_dmd->pupilName(), m_elfi.obs, 1200, false, printer, this);
    execMemo(dlg);
    const bool hasText = !dlg.text().trimmed().isEmpty();
    // The observations are replaced only when the user typed in the dialog.
    if (dlg.edited())
        m_elfi.obs = dlg.text();
    chkObservations->setChecked(hasText);
    // The sheet is also marked changed when the text is non-empty but untouched, so opening and
    // closing existing observations leaves the sheet to be saved.
    if (hasText || dlg.edited())
        elfiEdited();
}

void TfrmRensgtMed::pickDoctor()
{
    // The doctor is picked in the health staff list window, which reports the choice back through
    // onPicked.
    if (!host())
        return;
    auto *list = qobject_cast<people::TfrmPersMed *>(host()->OpenHealthStaffList());
    if (!list)
        return;
    m_persMed = list;
    list->bbtOk->show();
    // Records which window waits for the pick, so closeEvent only detaches the callback while it
    // still belongs to this window.
    list->setProperty("pickingFor", QVariant::fromValue<QObject *>(this));
    // The choice goes back to this window, whichever medical window is open.
    QPointer<TfrmRensgtMed> self(this);
    // The QPointer makes a pick that arrives after this window is destroyed do nothing.
    list->onPicked = [self](int mifid, const QString &name, const QString &profession) {
        if (self)
            self->setDoctor(mifid, name, profession);
    };
}

void TfrmRensgtMed::setDoctor(int mifid, const QString &name, const QString &profession)
{
    // Stored in m_elfi because collectElfi starts from it; the labels only display it.
    m_elfi.mifid = mifid;
    m_elfi.doctorName = name;
    m_elfi.doctorProfession = profession;
    lblMedecin->setText(name);
    lblProfession->setText(profession);
    elfiEdited();
}

// ------------------------------------------------------------------ saving and pages

bool TfrmRensgtMed::sheetChanged(int page) const
{
    // The vaccination tab has no pending sheet: its acts are written at once and its up-to-date
    // boxes are saved without asking.
    switch (page) {
    case PageInfirmerie:
        return m_elfiChanged;
    case PagePathologie:
        return m_pathChanged;
    default:
        return false;
    }
}

bool TfrmRensgtMed::savePage(int page)
{
    // Returns false when the rules refuse or a write fails, and callers then stay on the tab or
    // keep the window open.
    try {
        if (page == PageInfirmerie) {
            // An unchanged sheet is simply reread, which also resets its indicator to the stored
            // state.
            if (!m_elfiChanged) {
                loadElfi();
                return true;
            }
            const TdmdRensgtMed::Elfi s = collectElfi();
            // The date rules are checked before anything is written; on a refusal the user's entry
            // stays on screen.
            if (const auto refusal = TdmdRensgtMed::checkElfi(s)) {
                MessageService::showError(*refusal);
                return false;
            }
            try {
                m_dmd->saveElfi(s);
            } catch (const ETelmora &) {
                loadElfi();
                throw;
            }
            loadElfi();
        } else if (page == PagePathologie) {
            if (!m_pathChanged) {
                loadPath();
                return true;
            }
            try {
                m_dmd->savePath(collectPath());
            } catch (const ETelmora &) {
                loadPath();
                throw;
            }
            loadPath();
        } else {
            // The ticked boxes become the set of up-to-date VACCIDs; saveUpToDate inserts the
            // missing rows and deletes the unticked ones.
            QSet<int> ticked;
            if (chkBCG->isChecked())
                ticked.insert(1);
            if (chkDTP->isChecked())
                ticked.insert(10);
            if (chkHepB->isChecked())
                ticked.insert(19);
            if (m_dmd->saveUpToDate(ticked))
                m_vaccChanged = true;
        }
    } catch (const ETelmora &e) {
        MessageService::showError(e.message());
        return false;
    }
    updateState();
    return true;
}

void TfrmRensgtMed::pageChanged(int index)
{
    // Ignored while the code itself switches tabs, in create() and when putting the tab back
    // below.
    if (m_loading)
        return;
    // The tab being left is saved first; if that fails, the old tab is shown again under m_loading
    // so this handler does not run for it.
    if (!savePage(m_page)) {
        m_loading = true;
        pgcRensgt->setCurrentIndex(m_page);
        m_loading = false;
        return;
    }
    m_page = index;
    // A failed load is shown but the new tab stays current.
    try {
        if (index == PageInfirmerie)
            loadElfi();
        else if (index == PagePathologie)
            loadPath();
        else
            loadVaccins();
    } catch (const ETelmora &e) {
        MessageService::showError(e.message());
    }
    updateButtons();
    updateState();
}

void TfrmRensgtMed::updateButtons()
{
    // The sheets use OK/Annuler; the vaccination tab, whose acts are already written, has only
    // Fermer.
    const bool sheets = m_page != PageVaccins;
    lblValidation->setVisible(sheets);
    bbtOk->setVisible(sheets);
    bbtAnnuler->setVisible(sheets);
    bbtFermer->setVisible(!sheets);
}

void TfrmRensgtMed::updateState()
{
    // The sheets report 2 when a sheet exists or is being edited and the vaccination tab 7 when
    // the pupil has vaccinations, 0 otherwise. The value is kept in m_toolbarState so activated()
    // can send it again.
    int state = 0;
    if (m_page == PageInfirmerie)
        state = m_elfi.exists || m_elfiChanged ? 2 : 0;
    else if (m_page == PagePathologie)
        state = m_path.exists || m_pathChanged ? 2 : 0;
    else
        state = m_dmd->hasVaccinations() ? 7 : 0;
    m_toolbarState = state;
    // Only the active child window may set the toolbar.
    if (isActiveChild())
        tellToolbarState(state);
}

void TfrmRensgtMed::setIndicator(int page, bool on)
{
    // m_indicators keeps the state the icon shows, because refreshActs reads it back.
    m_indicators[page] = on;
    pgcRensgt->setTabIcon(page, on ? indicatorIcon() : QIcon());
}

bool TfrmRensgtMed::indicatorShown(int page) const
{
    return m_indicators[page];
}

void TfrmRensgtMed::refreshLists()
{
    // Lets other windows reread what this window changed.
    if (host())
        host()->RefreshListWindows();
}

// ------------------------------------------------------------------ vaccination entry

void TfrmRensgtMed::resetEntry()
{
    // Leaves edit mode, so the next Enregistrer inserts a new act, and frees the grid that
    // Modifier locked.
    m_editing.reset();
    cbxType->setCurrentIndex(0);
    cbxNature->setCurrentIndex(0);
    medVaccin->clear();
    chkHorsEtab->setChecked(false);
    grdVaccins->setEnabled(true);
}

void TfrmRensgtMed::enregistrer()
{
    TdmdRensgtMed::Act act;
    // An unselected type gives VACCID 0, and an unselected nature an empty code, both left for the
    // module's checks.
    act.vaccid = cbxType->currentData().toInt();
    act.nature = cbxNature->currentData().toString();
    act.date = dateOf(medVaccin);
    act.outside = chkHorsEtab->isChecked();
    try {
        // m_editing is passed so that, after Modifier, the act being edited is changed rather than
        // a new one inserted.
        if (const auto refusal = m_dmd->saveAct(act, m_editing)) {
            // A duplicate clears the entry; any other refusal keeps it so the user can correct it.
            if (refusal->duplicate)
                resetEntry();
            MessageService::showError(refusal->message);
            return;
        }
    } catch (const ETelmora &e) {
        // After a failed write the list is reread so it matches the database.
        refreshActs();
        MessageService::showError(e.message());
        return;
    }
    // Recorded so that Fermer refreshes the list windows.
    m_vaccChanged = true;
    resetEntry();
    refreshActs();
}

bool TfrmRensgtMed::handles(EditCommand cmd) const
{
    // Supprimer and Modifier are claimed on every tab; Modifier itself does nothing outside the
    // vaccination tab.
    switch (cmd) {
    case EditCommand::Supprimer:
    case EditCommand::Modifier:
        return true;
    case EditCommand::Imprimer:
        return m_page == PageVaccins;
    default:
        return false;
    }
}

void TfrmRensgtMed::Modifier()
{
    if (m_page != PageVaccins || m_dmd->IBqryVaccins.isEmpty())
        return;
    try {
        // The act is read from the query's current row, which follows the grid's current row.
        const TdmdRensgtMed::Act act = m_dmd->currentAct();
        cbxType->setCurrentIndex(std::max(0, cbxType->findData(act.vaccid)));
        // A VACCID missing from the selectable vaccines is appended to the list and selected.
        if (cbxType->findData(act.vaccid) < 0) {
            // A retired vaccine: shown for the edit only.
            cbxType->addItem(m_dmd->IBqryVaccins.text(QStringLiteral("VACCLIB")), act.vaccid);
            cbxType->setCurrentIndex(cbxType->count() - 1);
        }
        // An unknown nature code falls back to the blank entry.
        cbxNature->setCurrentIndex(std::max(0, cbxNature->findData(act.nature)));
        setDate(medVaccin, act.date);
        chkHorsEtab->setChecked(act.outside);
        m_editing = act;
        // The grid is locked so the current row, and the act being edited, cannot change until
        // resetEntry.
        grdVaccins->setEnabled(false);
    } catch (...) {
        MessageService::showError(QStringLiteral("Impossible de modifier le vaccin"));
    }
}

void TfrmRensgtMed::Supprimer()
{
    try {
        // Each tab deletes only its own data, after a confirmation, then rereads what is stored.
        if (m_page == PageInfirmerie) {
            if (!MessageService::askYesNo(QStringLiteral("Etes-vous sûr de vouloir supprimer la fiche infirmerie ?")))
                return;
            m_dmd->deleteElfi();
            loadElfi();
        } else if (m_page == PagePathologie) {
            if (!MessageService::askYesNo(QStringLiteral("Etes-vous sûr de vouloir supprimer la fiche pathologie ?")))
                return;
            m_dmd->deletePath();
            loadPath();
        } else {
            if (m_dmd->IBqryVaccins.isEmpty())
                return;
            if (!MessageService::askYesNo(QStringLiteral("Etes-vous sûr de vouloir supprimer le vaccin ?")))
                return;
            m_dmd->deleteAct(m_dmd->currentAct());
            m_vaccChanged = true;
            // The indicator is cleared before refreshActs, which lights it again only if
            // vaccinations remain.
            setIndicator(PageVaccins, false);
            refreshActs();
        }
    } catch (const ETelmora &e) {
        MessageService::showError(e.message());
    }
    updateState();
}

void TfrmRensgtMed::Imprimer()
{
    // Only the vaccination list is printed, and only with a work context to print through.
    if (m_page != PageVaccins || !context())
        return;
    using namespace report;
    ReportDefinition def;
    def.name = QStringLiteral("ListeVaccins");
    const FontSpec bold{QStringLiteral("Arial"), 10, true};
    def.title.heightMm = 30;
    def.title.add(textElement(QStringLiteral("TITRE"), QRectF(0, 0, 190, 8), QStringLiteral("Liste des vaccins"),
                              FontSpec{QStringLiteral("Arial"), 14, true}));
    def.title.add(textElement(QStringLiteral("NOM"), QRectF(0, 10, 190, 6), m_dmd->pupilName(), bold));
    def.title.add(textElement(QStringLiteral("DIVISION"), QRectF(0, 17, 190, 6),
                              QStringLiteral("Division : ") + m_dmd->division()));
    def.columnHeader.heightMm = 7;
    // Each column's x position serves both its header and its detail field; the type field gets a
    // wider box (78) than the others (45).
    const QList<std::pair<QString, double>> cols = {{QStringLiteral("Type"), 0},
                                                    {QStringLiteral("Date"), 80},
                                                    {QStringLiteral("Nature"), 110},
                                                    {QStringLiteral("Hors étab."), 160}};
    for (const auto &[title, x] : cols)
        def.columnHeader.add(textElement(QStringLiteral("H") + title, QRectF(x, 0, 45, 6), title, bold));
    def.detail.heightMm = 6;
    const QStringList fields = {QStringLiteral("TYPE"), QStringLiteral("DATE"), QStringLiteral("NATURE"),
                                QStringLiteral("HORS")};
    for (int i = 0; i < fields.size(); ++i)
        def.detail.add(fieldElement(fields[i], QRectF(cols[i].second, 0, i == 0 ? 78 : 45, 5), fields[i]));
    Rows rows;
    db::FbQuery &q = m_dmd->IBqryVaccins;
    // Walking the query moves its current row, so the row is saved here and restored after the
    // loop, which keeps the grid's selection.
    const int keep = q.rowIndex();
    for (q.first(); !q.eof(); q.next())
        rows.push_back(Record{{QStringLiteral("TYPE"), q.text(QStringLiteral("VACCLIB"))},
                              {QStringLiteral("DATE"),
                               q.value(QStringLiteral("VACCDAT")).toDate().toString(QStringLiteral("dd/MM/yyyy"))},
                              {QStringLiteral("NATURE"), q.text(QStringLiteral("TABLIL"))},
                              {QStringLiteral("HORS"), q.text(QStringLiteral("VACCEE"))}});
    if (keep >= 0)
        q.setRowIndex(keep);
    context()->ReportPrinter().print(layoutReport(def, rows));
}

int TfrmRensgtMed::helpTopic() const
{
    // One help topic per tab, offset by the tab index.
    return 50 + m_page;
}

void TfrmRensgtMed::activated()
{
    // Tells the host that the current person is this pupil, with 'E' as the person kind.
    if (host())
        host()->setCurrentPerson(m_dmd->eleid(), QLatin1Char('E'));
    // The labels are refreshed from m_elfi, which setDoctor may have changed while another window
    // was active.
    lblMedecin->setText(m_elfi.doctorName);
    lblProfession->setText(m_elfi.doctorProfession);
    updateState();
    tellToolbarState(m_toolbarState);
}

void TfrmRensgtMed::closeEvent(QCloseEvent *e)
{
    // The staff list's OK button and callback are taken back only while it is still picking for
    // this window, so a pick started by another window keeps working.
    if (m_persMed && m_persMed->property("pickingFor").value<QObject *>() == this) {
        m_persMed->bbtOk->hide();
        m_persMed->onPicked = nullptr;
    }
    // Rolling the three transactions back drops anything not committed, then the toolbar is reset
    // to 0.
    m_dmd->close();
    tellToolbarState(0);
    e->accept();
}

} // namespace tlm::medical
