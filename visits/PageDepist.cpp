/*
 * Shows and edits one screening row. TDepistView is a widget with requester and notice combos,
 * four boxes, an observations button with an indicator, and a grid of screening items with three
 * exclusive columns. It also holds weight and height fields with a body mass index. setScreening
 * fills the view from a dataset with m_loading set; user edits emit edited, and moving an item
 * into or out of the "Avis famille" column emits noticeToggled. TPageDepist hosts the view, turns
 * edited into markChanged, writes notice toggles at once through the data module, checks the
 * measures before a save and writes the entries in writePupilRows.
 */
#include "visits/PageDepist.h"

#include "frame/WorkContext.h"
#include "platform/db/ETelmora.h"
#include "platform/db/FbDataSet.h"
#include "platform/ui/MessageService.h"
#include "visits/Dialogs_frm.h"
#include "visits/PageAvis.h"
#include "visits/PageWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tlm::visits {

using ui::MessageService;

namespace {
// Column c of the item grid matches code kItemCodes[c] in both setScreening and entries.
const char *const kColumns[3] = {"Effectué", "Avis famille", "Non effectué"};
}

TDepistView::TDepistView(const QList<PickItem> &requestedBy, const QList<PickItem> &noticeBy, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DepistView"));
    auto *grid = new QGridLayout(this);

    auto *lists = new QFormLayout;
    cbxDemande = pickCombo("cbxDemande", requestedBy);
    cbxAvisPar = pickCombo("cbxAvisPar", noticeBy);
    lists->addRow(QStringLiteral("A la demande de :"), cbxDemande);
    lists->addRow(QStringLiteral("Avis fait par :"), cbxAvisPar);
    grid->addLayout(lists, 0, 0);

    auto *boxes = new QVBoxLayout;
    chkSM = named("chkSM", new QCheckBox(QStringLiteral("Signalement médecin")));
    chkDI = named("chkDI", new QCheckBox(QStringLiteral("Dépistage infirmier")));
    chkCS = named("chkCS", new QCheckBox(QStringLiteral("Conseils en santé")));
    chkVM = named("chkVMDep", new QCheckBox(QStringLiteral("Visite médicale")));
    for (QCheckBox *c : {chkSM, chkDI, chkCS, chkVM})
        boxes->addWidget(c);
    auto *obs = new QHBoxLayout;
    bbtObservations = named("bbtObservations", new QPushButton(QStringLiteral("Observations")));
    chkObservations = named("chkObservations", new QCheckBox);
    // The indicator takes no mouse or focus; only setScreening and openObservations change it.
    chkObservations->setAttribute(Qt::WA_TransparentForMouseEvents);
    chkObservations->setFocusPolicy(Qt::NoFocus);
    obs->addWidget(bbtObservations);
    obs->addWidget(chkObservations);
    obs->addStretch();
    boxes->addLayout(obs);
    boxes->addStretch();
    grid->addLayout(boxes, 1, 0);

    auto *ig = new QGridLayout;
    for (int c = 0; c < 3; ++c)
        ig->addWidget(new QLabel(QString::fromUtf8(kColumns[c])), 0, c + 1, Qt::AlignHCenter);
    const QList<ScreeningItem> &list = screeningItems();
    for (int r = 0; r < list.size(); ++r) {
        ig->addWidget(new QLabel(QString::fromUtf8(list[r].label)), r + 1, 0);
        // Row r of items holds the three boxes of screeningItems()[r].
        std::array<QCheckBox *, 3> row{};
        for (int c = 0; c < 3; ++c) {
            row[c] = new QCheckBox;
            row[c]->setObjectName(QStringLiteral("chkItem%1_%2").arg(r).arg(c));
            ig->addWidget(row[c], r + 1, c + 1, Qt::AlignHCenter);
            connect(row[c], &QCheckBox::clicked, this, [this, r, c](bool on) { itemClicked(r, c, on); });
        }
        items << row;
    }
    ig->setVerticalSpacing(2);
    grid->addWidget(named("grpItems", groupOf(QString(), ig)), 0, 1, 3, 1, Qt::AlignTop);

    auto *imc = new QGridLayout;
    edtPoids = named("edtPoids", new QLineEdit);
    edtTaille = named("edtTaille", new QLineEdit);
    edtPoids->setMaxLength(6);
    edtTaille->setMaxLength(5);
    edtPoids->setMaximumWidth(70);
    edtTaille->setMaximumWidth(70);
    bbtIMC = named("bbtIMC", new QPushButton(QStringLiteral("Calcul de l' I.M.C.")));
    lblIMC = named("lblIMC", new QLabel);
    imc->addWidget(new QLabel(QStringLiteral("Poids")), 0, 0);
    imc->addWidget(edtPoids, 0, 1);
    imc->addWidget(new QLabel(QStringLiteral("KG")), 0, 2);
    imc->addWidget(new QLabel(QStringLiteral("Taille")), 1, 0);
    imc->addWidget(edtTaille, 1, 1);
    imc->addWidget(new QLabel(QStringLiteral("M")), 1, 2);
    imc->addWidget(bbtIMC, 2, 0, 1, 3);
    imc->addWidget(lblIMC, 3, 0, 1, 3);
    grid->addWidget(named("grpIMC", groupOf(QStringLiteral(" Indice de masse corporelle "), imc)), 2, 0);
    grid->setColumnStretch(1, 1);

    // Ignored while setScreening fills the view. Otherwise it clears the index label when the form
    // becomes empty and then emits edited.
    const auto changed = [this] {
        if (m_loading)
            return;
        refreshIndicatorLabel();
        emit edited();
    };
    for (QComboBox *c : {cbxDemande, cbxAvisPar})
        connect(c, &QComboBox::currentIndexChanged, this, changed);
    // toggled also fires on setChecked, so the m_loading guard matters while setScreening runs.
    for (QCheckBox *c : {chkSM, chkDI, chkCS, chkVM})
        connect(c, &QCheckBox::toggled, this, changed);
    for (QLineEdit *e : {edtPoids, edtTaille})
        connect(e, &QLineEdit::textEdited, this, changed);
    // Leaving a measure rewrites it in its pattern.
    connect(edtPoids, &QLineEdit::editingFinished, this, [this] {
        // The weight is rewritten only when its digits are non-empty and parse; otherwise the text
        // stays as typed.
        const QString digits = weightDigits(edtPoids->text());
        if (const auto v = parseDecimal(digits); v && !digits.isEmpty())
            edtPoids->setText(formatWeight(*v));
    });
    connect(edtTaille, &QLineEdit::editingFinished, this, [this] {
        // The height is rewritten whenever the text parses.
        if (const auto v = parseDecimal(edtTaille->text()))
            edtTaille->setText(formatHeight(*v));
    });
    connect(bbtIMC, &QPushButton::clicked, this, &TDepistView::computeIndex);
    connect(bbtObservations, &QPushButton::clicked, this, &TDepistView::openObservations);
}

void TDepistView::setPerson(const QString &name, std::function<report::ReportPrinter *()> printer)
{
    m_name = name;
    m_printer = std::move(printer);
}

void TDepistView::setScreening(db::FbDataSet *screening, int pnum, const QString &weight, const QString &height,
                               bool readOnly)
{
    m_loading = true;
    m_ds = screening;
    m_pnum = pnum;
    m_readOnly = readOnly;
    // With no dataset or an empty one, every text field reads as blank and the view shows an empty
    // screening.
    const bool row = screening && !screening->isEmpty();
    const auto text = [&](const char *f) {
        return row ? screening->text(QString::fromLatin1(f)).trimmed() : QString();
    };
    // A blank code gives a null QVariant, so the combo takes its empty choice.
    setComboValue(cbxDemande, text("DEPTYP").isEmpty() ? QVariant() : QVariant(text("DEPTYP")));
    setComboValue(cbxAvisPar, text("DEPAV").isEmpty() ? QVariant() : QVariant(text("DEPAV")));
    chkSM->setChecked(text("DEPSM") == QLatin1String("O"));
    chkDI->setChecked(text("DEPI") == QLatin1String("O"));
    chkCS->setChecked(text("DEPCS") == QLatin1String("O"));
    chkVM->setChecked(text("DEPVM") == QLatin1String("O"));
    chkObservations->setChecked(row && !screening->value(QStringLiteral("DEPOBS")).toString().trimmed().isEmpty());
    const QList<ScreeningItem> &list = screeningItems();
    for (int r = 0; r < list.size(); ++r) {
        // Each item's field is compared with each column code. When no code matches, all three
        // boxes of that row stay unchecked.
        const QString code = text(list[r].field);
        for (int c = 0; c < 3; ++c)
            items[r][c]->setChecked(code == QLatin1String(&kItemCodes[c], 1));
    }
    const QString w = weightDigits(weight);
    const auto wv = parseDecimal(w);
    // A parsable weight is shown in its pattern; otherwise the trimmed raw text is kept.
    edtPoids->setText(wv && !w.isEmpty() ? formatWeight(*wv) : weight.trimmed());
    const auto hv = parseDecimal(height);
    edtTaille->setText(hv ? formatHeight(*hv) : height.trimmed());
    const BodyMassIndex bmi = bodyMassIndex(edtPoids->text(), edtTaille->text());
    // The label stays blank when the index cannot be computed or comes out as the zero label.
    lblIMC->setText(bmi.ok && bmi.label != QLatin1String("I.M.C. = 00,00") ? bmi.label : QString());
    // bbtObservations is left enabled, so the dialog still opens in read-only mode, where it
    // receives readOnly.
    for (QWidget *wdg : std::initializer_list<QWidget *>{cbxDemande, cbxAvisPar, chkSM, chkDI, chkCS, chkVM, edtPoids,
                                                         edtTaille, bbtIMC})
        wdg->setEnabled(!readOnly);
    for (auto &r : items)
        for (QCheckBox *c : r)
            c->setEnabled(!readOnly);
    m_loading = false;
}

void TDepistView::itemClicked(int row, int column, bool checked)
{
    if (m_readOnly)
        return;
    const int avisid = screeningItems()[row].avisid;
    // For a click on the notice column, that box's state before the click is the opposite of its
    // new one.
    const bool noticeBefore = column == 1 ? !checked : items[row][1]->isChecked();
    // Checking a column unchecks the other two in the row. Unchecking just leaves the row empty.
    if (checked)
        for (int c = 0; c < 3; ++c)
            if (c != column)
                items[row][c]->setChecked(false);
    // For example, ticking "Non effectué" while "Avis famille" is ticked gives before true and
    // after false, so the notice is turned off. Ticking "Avis famille" over "Effectué" gives false
    // then true, so it is turned on.
    const bool noticeAfter = items[row][1]->isChecked();
    if (noticeBefore != noticeAfter)
        emit noticeToggled(avisid, noticeAfter);
    refreshIndicatorLabel();
    emit edited();
}

ScreeningEntries TDepistView::entries() const
{
    ScreeningEntries e;
    e.requestedBy = comboValue(cbxDemande).toString();
    e.noticeBy = comboValue(cbxAvisPar).toString();
    e.doctor = chkSM->isChecked();
    e.nurse = chkDI->isChecked();
    e.advice = chkCS->isChecked();
    e.visit = chkVM->isChecked();
    e.observations = chkObservations->isChecked();
    for (const auto &r : items) {
        // A null QChar stands for a row with no column checked; if several are checked, the last
        // column wins.
        QChar code;
        for (int c = 0; c < 3; ++c)
            if (r[c]->isChecked())
                code = QLatin1Char(kItemCodes[c]);
        e.items << code;
    }
    return e;
}

bool TDepistView::hasData() const
{
    // A blank or zero weight or height does not count as data.
    return entries().anythingSet() || !isBlankOrZero(edtPoids->text()) || !isBlankOrZero(edtTaille->text());
}

void TDepistView::refreshIndicatorLabel()
{
    // This only clears the label; computeIndex is the only place that sets it.
    if (!hasData())
        lblIMC->clear();
}

void TDepistView::computeIndex()
{
    const BodyMassIndex bmi = bodyMassIndex(edtPoids->text(), edtTaille->text());
    if (!bmi.ok) {
        MessageService::showError(bmi.message);
        return;
    }
    lblIMC->setText(bmi.label);
}

void TDepistView::openObservations()
{
    if (!m_ds)
        return;
    // The printer callback runs when the dialog opens, so the context is looked up then and may be
    // null.
    TfrmDepistObs dlg(m_ds, m_pnum, m_name, m_printer ? m_printer() : nullptr, m_readOnly, this);
    const bool withText = dlg.exec() == QDialog::Accepted;
    // In read-only mode the indicator and the page are left as they were.
    if (m_readOnly)
        return;
    const bool before = chkObservations->isChecked();
    chkObservations->setChecked(withText);
    // Emits edited when the dialog was accepted, reports edits, or changes the indicator.
    if (withText || dlg.edited() || before != withText)
        emit edited();
}

// ------------------------------------------------------------ page

TPageDepist::TPageDepist(TfrmPassage *w) : TPassagePage(w, QStringLiteral("tbsDepist"), QStringLiteral("Dépistage"), 76)
{
    auto *v = new QVBoxLayout(this);
    // The requester list comes from the "DD" codes and the notice-by list from the "AF" codes.
    view = new TDepistView(w->dmd().codes(QStringLiteral("DD")), w->dmd().codes(QStringLiteral("AF")));
    v->addWidget(view);
    connect(view, &TDepistView::edited, this, [this] { markChanged(); });
    // Notice changes are written at once rather than on save. The notice page is flagged edited
    // even when the write failed.
    connect(view, &TDepistView::noticeToggled, this, [this](int avisid, bool on) {
        try {
            data().setNotice(avisid, on);
        } catch (const ETelmora &e) {
            MessageService::showError(e.message());
        }
        if (m_window->tbsAvis)
            m_window->pageEdited(m_window->tbsAvis);
    });
}

TdmdPassagePages &TPageDepist::data() const
{
    return TdmdPassagePages::of(m_window->dmd());
}

void TPageDepist::load()
{
    TdmdPassagePages &d = data();
    d.openScreening();
    const auto imc = [&d](const char *f) {
        return d.IBdtsImc.isEmpty() ? QString() : d.IBdtsImc.text(QString::fromLatin1(f)).trimmed();
    };
    // Weight and height come from the index dataset and are blank when it has no row.
    view->setScreening(&d.IBdtsDep, d.visit().visitNumber(), imc("IMCPOIDS"), imc("IMCTAILLE"), m_window->isReadOnly());
    // The printer is looked up only when the observations dialog opens, not at load time.
    view->setPerson(m_window->person().fullName(), [this]() -> report::ReportPrinter * {
        frame::TWorkContext *ctx = m_window->context();
        return ctx ? &ctx->ReportPrinter() : nullptr;
    });
}

bool TPageDepist::checkEntries()
{
    if (!isChanged())
        return true;
    // A weight or height that is not a number stops the save on its field.
    const BodyMassIndex bmi = bodyMassIndex(view->edtPoids->text(), view->edtTaille->text());
    // The save passes when no field is at fault or when the only fault is a zero height.
    if (bmi.focus == MeasureField::None || bmi.message == QLatin1String("Taille nulle"))
        return true;
    // It also passes when weight and height are both blank or zero. Otherwise the page is shown
    // with the faulty field focused.
    if (isBlankOrZero(view->edtPoids->text()) && isBlankOrZero(view->edtTaille->text()))
        return true;
    m_window->showPage(this, bmi.focus == MeasureField::Weight ? view->edtPoids : view->edtTaille);
    MessageService::showError(bmi.message);
    return false;
}

void TPageDepist::writePupilRows()
{
    if (!isChanged())
        return;
    // Weight and height are passed as their displayed text, together with the view's entries.
    data().writeScreening(view->entries(), view->edtPoids->text(), view->edtTaille->text());
}

} // namespace tlm::visits
