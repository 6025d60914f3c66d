/*
 * Builds the activity entry dialog, choosing its widgets from the data module's group and group
 * spec. Every optional widget pointer not created for that group stays null and is skipped later.
 * The constructor fills the widgets from an ActEntry and entry() reads them back into a new one.
 * accept() checks that entry with validateEntry; on a refusal it shows the warning or error,
 * focuses the named field and keeps the dialog open. showKind shows or hides the Formation boxes
 * as the kind radio changes.
 */
#include "activities/ActSaisie_frm.h"
#include "platform/ui/DialogButtons.h"

#include "platform/base/Clock.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/MessageService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tlm::activities {

using ui::MessageService;

namespace {

QLineEdit *textEdit(const QString &name, int length, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    // Caps typed length: 30 characters for the theme and observations, 10 for the code.
    e->setMaxLength(length);
    return e;
}

QLineEdit *countEdit(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    // The validator allows 0 to 999999 and still accepts an empty field, which countOf reads as no
    // value.
    e->setValidator(new QIntValidator(0, 999999, e));
    e->setMaximumWidth(80);
    return e;
}

std::optional<int> countOf(const QLineEdit *e)
{
    // A missing widget or blank text gives nullopt, so groups without the field yield no count; "
    // 12 " gives 12.
    if (!e || e->text().trimmed().isEmpty())
        return std::nullopt;
    return e->text().trimmed().toInt();
}

QString countText(const std::optional<int> &v)
{
    // Inverse of countOf: no value shows as an empty field.
    return v ? QString::number(*v) : QString();
}

QButtonGroup *radios(QWidget *parent, QBoxLayout *into, const QStringList &captions, const QStringList &names)
{
    auto *g = new QButtonGroup(parent);
    for (int i = 0; i < captions.size(); ++i) {
        auto *r = new QRadioButton(captions[i], parent);
        r->setObjectName(names[i]);
        // Button ids equal the caption position, which entry() relies on to index spec.lists and
        // the "APN" and "NADE" letter strings; names needs at least as many items as captions.
        g->addButton(r, i);
        into->addWidget(r);
    }
    return g;
}

} // namespace

TfrmActSaisie::TfrmActSaisie(TdmdActBase *dmd, bool isNew, const ActEntry &e, QWidget *parent)
    : QDialog(parent), m_dmd(dmd), m_group(dmd->group())
{
    const ActGroupSpec &spec = dmd->spec();
    setObjectName(QStringLiteral("frmActSaisie"));
    setWindowTitle(isNew ? spec.createCaption : spec.changeCaption);
    auto *main = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    main->addLayout(form);

    // A kind radio appears only for groups whose spec has two lists.
    if (spec.lists.size() == 2) {
        auto *box = new QGroupBox(m_group == ActGroup::Formation ? QStringLiteral(" Formation ") : QString(), this);
        auto *h = new QHBoxLayout(box);
        kindGroup = radios(box, h, spec.kindCaptions, {QStringLiteral("rbtKind0"), QStringLiteral("rbtKind1")});
        // The second button is checked only when the entry's kind is the second list's kind; any
        // other kind, unknown ones included, checks the first.
        const int idx = spec.lists[1].kind == e.kind ? 1 : 0;
        kindGroup->button(idx)->setChecked(true);
        form->addRow(box);
        // The clicked id indexes spec.lists, turning the button into the kind that showKind
        // expects.
        connect(kindGroup, &QButtonGroup::idClicked, this, [this](int id) { showKind(m_dmd->spec().lists[id].kind); });
    }

    if (m_group == ActGroup::AE) {
        cbxProjet = new QComboBox(this);
        cbxProjet->setObjectName(QStringLiteral("cbxProjet"));
        // The leading blank item carries id 0 and stands for "no project" or "no theme".
        cbxProjet->addItem(QString(), 0);
        cbxTheme = new QComboBox(this);
        cbxTheme->setObjectName(QStringLiteral("cbxTheme"));
        cbxTheme->addItem(QString(), 0);
        auto fill = [](QComboBox *c, const db::FbQuery &q, const char *id, const char *label) {
            for (int r = 0; r < q.recordCount(); ++r)
                c->addItem(q.valueAt(r, q.fieldIndex(QLatin1String(label))).toString().trimmed(),
                           q.valueAt(r, q.fieldIndex(QLatin1String(id))));
        };
        fill(cbxProjet, dmd->IBqryProjet, "PROJID", "PROJLIB");
        fill(cbxTheme, dmd->IBqryTheme, "THEMEID", "THEMELIB");
        // findData returns -1 for an id missing from the list; the max clamps it to the blank
        // item.
        cbxProjet->setCurrentIndex(std::max(0, cbxProjet->findData(e.projectId)));
        cbxTheme->setCurrentIndex(std::max(0, cbxTheme->findData(e.themeId)));
        // An entry with no theme id but with a theme text is matched by text instead, again
        // falling back to blank.
        if (e.themeId == 0 && !e.theme.isEmpty())
            cbxTheme->setCurrentIndex(std::max(0, cbxTheme->findText(e.theme)));
        form->addRow(QStringLiteral("Projet"), cbxProjet);
        form->addRow(QStringLiteral("Thème"), cbxTheme);
    } else if (m_group != ActGroup::MPDA) {
        const QString caption = m_group == ActGroup::Reunion ? QStringLiteral("Objet")
                                : m_group == ActGroup::RE    ? QStringLiteral("Thème ")
                                                             : QStringLiteral("Thème");
        edtTheme = textEdit(QStringLiteral("edtTheme"), 30, this);
        edtTheme->setText(e.theme);
        form->addRow(caption, edtTheme);
    }
    medDate = new ui::MaskedDateEdit(this);
    medDate->setObjectName(QStringLiteral("medDate"));
    // A new entry starts on today's date; an existing one keeps its own.
    medDate->setDate(isNew ? ui::Clock::today() : e.date);
    form->addRow(QStringLiteral("Date"), medDate);

    if (m_group == ActGroup::AE || m_group == ActGroup::RE) {
        cbxType = new QComboBox(this);
        cbxType->setObjectName(QStringLiteral("cbxType"));
        cbxType->addItems({QString(), QStringLiteral("Division"), QStringLiteral("Etablissement"),
                           QStringLiteral("Groupe"), QStringLiteral("MEF")});
        // The stored letter maps to the combo index through " DEGM": ' ' gives 0, 'G' gives 3
        // (Groupe). A null letter is looked up as '#', which is absent, so -1 is clamped to the
        // blank item.
        const int t = QStringLiteral(" DEGM").indexOf(e.groupType.isNull() ? QLatin1Char('#') : e.groupType);
        cbxType->setCurrentIndex(std::max(0, t));
        edtCode = textEdit(QStringLiteral("edtCode"), 10, this);
        edtCode->setText(e.groupCode);
        edtNombre = countEdit(QStringLiteral("edtNombre"), this);
        edtNombre->setText(countText(e.pupils));
        form->addRow(QStringLiteral("Type"), cbxType);
        form->addRow(QStringLiteral("Code"), edtCode);
        form->addRow(QStringLiteral("Nombre d'élèves concernés"), edtNombre);
    }
    if (m_group == ActGroup::AE) {
        auto *box = new QGroupBox(QStringLiteral("Evaluation"), this);
        auto *v = new QVBoxLayout(box);
        evalGroup =
            radios(box, v,
                   {QStringLiteral("Objectif(s) atteint(s)"), QStringLiteral("Objectif(s) partiellement atteint(s)"),
                    QStringLiteral("Objectif(s) non atteint(s)")},
                   {QStringLiteral("rbtEvalA"), QStringLiteral("rbtEvalP"), QStringLiteral("rbtEvalN")});
        // "APN" maps the stored letter to a button; a null or unknown letter leaves none checked,
        // so entry() then leaves the evaluation unset.
        const int i = QStringLiteral("APN").indexOf(e.evaluation.isNull() ? QLatin1Char('#') : e.evaluation);
        if (i >= 0)
            evalGroup->button(i)->setChecked(true);
        form->addRow(box);
        chkSeul = new QCheckBox(QStringLiteral("Activité Seul(e)"), this);
        chkSeul->setObjectName(QStringLiteral("chkSeul"));
        chkSeul->setChecked(e.alone);
        form->addRow(chkSeul);
    }
    if (m_group == ActGroup::RE) {
        auto *box = new QGroupBox(QStringLiteral("Origine"), this);
        auto *v = new QVBoxLayout(box);
        origineGroup = radios(box, v,
                              {QStringLiteral("Nationale"), QStringLiteral("Académique"),
                               QStringLiteral("Départementale"), QStringLiteral("Etab. ou école")},
                              {QStringLiteral("rbtOrigN"), QStringLiteral("rbtOrigA"), QStringLiteral("rbtOrigD"),
                               QStringLiteral("rbtOrigE")});
        // Same scheme through "NADE": 'D' checks Départementale; anything else checks nothing.
        const int i = QStringLiteral("NADE").indexOf(e.origin.isNull() ? QLatin1Char('#') : e.origin);
        if (i >= 0)
            origineGroup->button(i)->setChecked(true);
        form->addRow(box);
    }
    if (m_group == ActGroup::MPDA) {
        auto *box = new QGroupBox(QStringLiteral("Dispositifs"), this);
        box->setObjectName(QStringLiteral("gbxDispositifs"));
        auto *v = new QVBoxLayout(box);
        const QStringList caps = {QStringLiteral("Evènement grave"), QStringLiteral("Maladie transmissible"),
                                  QStringLiteral("Maltraitance"), QStringLiteral("Violence sexuelle"),
                                  QStringLiteral("Hygiène, sécurité, ergonomie")};
        // Five boxes, written to and read from arrangements[0] to arrangements[4] in this order.
        for (int i = 0; i < 5; ++i) {
            auto *c = new QCheckBox(caps[i], box);
            c->setObjectName(QStringLiteral("chkDispositif%1").arg(i));
            c->setChecked(e.arrangements[i]);
            v->addWidget(c);
            chkDispositifs << c;
        }
        form->addRow(box);
        auto *who = new QGroupBox(this);
        auto *h = new QHBoxLayout(who);
        aloneGroup = radios(who, h, {QStringLiteral("Par infirmière"), QStringLiteral("En partenariat")},
                            {QStringLiteral("rbtInfirmiere"), QStringLiteral("rbtPartenariat")});
        // A new entry or one done alone starts on "Par infirmière" (id 0), otherwise on "En
        // partenariat"; entry() sets alone from id 0.
        aloneGroup->button(e.alone || isNew ? 0 : 1)->setChecked(true);
        form->addRow(who);
    }
    if (m_group == ActGroup::Formation) {
        gbxPopulation = new QGroupBox(QStringLiteral(" Population "), this);
        gbxPopulation->setObjectName(QStringLiteral("gbxPopulation"));
        auto *grid = new QFormLayout(gbxPopulation);
        grid->addRow(new QLabel(QString(), gbxPopulation),
                     new QLabel(QStringLiteral(" Nb de personnes concernées "), gbxPopulation));
        const QStringList caps = {QStringLiteral("Elèves et étudiants"), QStringLiteral("Personnels"),
                                  QStringLiteral("Etudiants infirmiers"), QStringLiteral("Tutorats")};
        // Four ticks, each paired with its count field at the same index in chkPopulations and
        // edtCounts.
        for (int i = 0; i < 4; ++i) {
            auto *c = new QCheckBox(caps[i], gbxPopulation);
            c->setObjectName(QStringLiteral("chkPopulation%1").arg(i));
            c->setChecked(e.populations[i]);
            auto *n = countEdit(QStringLiteral("edtCount%1").arg(i), gbxPopulation);
            n->setText(countText(e.counts[i]));
            // Unticking empties the count; ticking moves to it.
            connect(c, &QCheckBox::toggled, this, [n](bool on) {
                if (on)
                    n->setFocus();
                else
                    n->clear();
            });
            grid->addRow(c, n);
            chkPopulations << c;
            edtCounts << n;
        }
        form->addRow(gbxPopulation);
        gbxJours = new QGroupBox(QStringLiteral(" Nb de jours "), this);
        gbxJours->setObjectName(QStringLiteral("gbxJours"));
        auto *h = new QHBoxLayout(gbxJours);
        edtJours = countEdit(QStringLiteral("edtJours"), gbxJours);
        edtJours->setText(countText(e.days));
        h->addWidget(edtJours);
        form->addRow(gbxJours);
    }
    edtObs = textEdit(QStringLiteral("edtObs"), 30, this);
    edtObs->setText(e.observations);
    form->addRow(QStringLiteral("Observations"), edtObs);

    const ui::OkCancelButtons buttons = ui::makeOkCancel(this);
    buttons.ok->setDefault(true);
    main->addWidget(buttons.box);
    // Called last so every box already exists when its visibility is set for the starting kind.
    showKind(e.kind);
}

void TfrmActSaisie::showKind(int kind)
{
    // Only Formation creates these boxes: population shows for kTrainingGiven, days for
    // kTrainingReceived, and any other kind hides both.
    if (gbxPopulation)
        gbxPopulation->setVisible(kind == kTrainingGiven);
    if (gbxJours)
        gbxJours->setVisible(kind == kTrainingReceived);
}

ActEntry TfrmActSaisie::entry() const
{
    ActEntry e;
    const ActGroupSpec &spec = m_dmd->spec();
    // Without a kind radio the first list's kind is used; checkedId -1 is clamped to 0 likewise.
    e.kind = kindGroup ? spec.lists[std::max(0, kindGroup->checkedId())].kind : spec.lists[0].kind;
    if (edtTheme)
        e.theme = edtTheme->text();
    if (cbxTheme) {
        e.themeId = cbxTheme->currentData().toInt();
        // The theme text is kept only when a real theme (id > 0) is chosen, so the blank item
        // gives an empty theme.
        e.theme = e.themeId > 0 ? cbxTheme->currentText() : QString();
    }
    if (cbxProjet)
        e.projectId = cbxProjet->currentData().toInt();
    e.observations = edtObs->text();
    // A blank date gives a null QDate, while dateTyped keeps the displayed text as typed.
    e.date = medDate->isBlank() ? QDate() : medDate->date();
    e.dateTyped = medDate->displayText();
    // The type is stored as the first letter of its caption, e.g. "Etablissement" gives 'E',
    // matching the " DEGM" lookup; index 0 leaves it unset.
    if (cbxType && cbxType->currentIndex() > 0)
        e.groupType = cbxType->currentText().at(0);
    if (edtCode)
        e.groupCode = edtCode->text();
    // countOf tolerates a null edtNombre, so groups without it get no pupil count.
    e.pupils = countOf(edtNombre);
    if (evalGroup && evalGroup->checkedId() >= 0)
        e.evaluation = QStringLiteral("APN").at(evalGroup->checkedId());
    if (chkSeul)
        e.alone = chkSeul->isChecked();
    // chkSeul (AE) and aloneGroup (MPDA) never exist together, so only one of them sets alone.
    if (aloneGroup)
        e.alone = aloneGroup->checkedId() == 0;
    if (origineGroup && origineGroup->checkedId() >= 0)
        e.origin = QStringLiteral("NADE").at(origineGroup->checkedId());
    for (int i = 0; i < chkDispositifs.size(); ++i)
        e.arrangements[i] = chkDispositifs[i]->isChecked();
    for (int i = 0; i < chkPopulations.size(); ++i) {
        e.populations[i] = chkPopulations[i]->isChecked();
        e.counts[i] = countOf(edtCounts[i]);
    }
    e.days = countOf(edtJours);
    return e;
}

QWidget *TfrmActSaisie::fieldNamed(const QString &name) const
{
    // Maps validateEntry field names to widgets; unknown names give nullptr and nothing is
    // focused.
    if (name == QLatin1String("theme"))
        return edtTheme ? static_cast<QWidget *>(edtTheme) : cbxTheme;
    if (name == QLatin1String("date"))
        return medDate;
    if (name == QLatin1String("arrangements"))
        return chkDispositifs.value(0);
    // "population2" gives mid(10) "2", hence chkPopulations[2]; an index out of range gives
    // nullptr through value().
    if (name.startsWith(QLatin1String("population")))
        return chkPopulations.value(name.mid(10).toInt());
    return nullptr;
}

void TfrmActSaisie::accept()
{
    // The dialog stays open on any refusal; only a valid entry reaches QDialog::accept.
    if (auto r = validateEntry(m_group, entry())) {
        if (r->warning)
            MessageService::showWarning(r->message);
        else
            MessageService::showError(r->message);
        if (QWidget *w = fieldNamed(r->field))
            w->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace tlm::activities
