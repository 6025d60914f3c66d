/*
 * Builds a group box of radio buttons that chooses which divisions a print covers, and turns their
 * state into a DivisionChoice. The constructor lays out an "all divisions" row, a "by division"
 * row with a combo box and, when asked, a "filter" row with a short text field. Signals and the
 * event filter keep the rows consistent: picking a division selects "by division", selecting
 * another mode clears the combo box, and focusing or clicking the filter field selects "filter".
 * setDivisions fills the combo box without selecting anything, and choice() reads the checked
 * button back.
 */
#include "reports/DivisionChooser.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

namespace tlm::reports {

TDivisionChooser::TDivisionChooser(const QString &caption, bool withFilter, QWidget *parent)
    : QGroupBox(caption, parent)
{
    setObjectName(QStringLiteral("rgDivision"));
    auto *g = new QGridLayout(this);
    // Every radio button has the group box as its parent, so Qt's auto-exclusivity among sibling
    // radio buttons lets only one of them be checked at a time.
    auto radio = [this](const char *name, const QString &text) {
        auto *r = new QRadioButton(text, this);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    rbToutes = radio("rbToutes", QStringLiteral("Toutes les divisions"));
    rbParDivision = radio("rbParDivision", QStringLiteral("Par division"));
    cbxDivision = new QComboBox(this);
    cbxDivision->setObjectName(QStringLiteral("cbxDivision"));
    cbxDivision->setMaxVisibleItems(15);
    QFont bold = cbxDivision->font();
    bold.setBold(true);
    cbxDivision->setFont(bold);
    cbxDivision->setMinimumWidth(90);
    g->addWidget(rbToutes, 0, 0);
    g->addWidget(rbParDivision, 1, 0);
    g->addWidget(cbxDivision, 1, 1);
    // The filter row exists only when withFilter is set. Otherwise rbFiltre and edtFiltre stay
    // null, and later code tests one of them before touching either.
    if (withFilter) {
        rbFiltre = radio("rbFiltre", QStringLiteral("Filtre sur les divisions"));
        edtFiltre = new QLineEdit(this);
        edtFiltre->setObjectName(QStringLiteral("edtFiltre"));
        edtFiltre->setMaxLength(5);
        g->addWidget(rbFiltre, 2, 0);
        g->addWidget(edtFiltre, 2, 1);
        // Focus and mouse presses on the filter field go through eventFilter, which checks the
        // filter button.
        edtFiltre->installEventFilter(this);
    }
    rbToutes->setChecked(true);
    // activated is emitted only on a user's pick, not on setCurrentIndex, so clearing the combo
    // box from code never switches the mode to "by division".
    connect(cbxDivision, &QComboBox::activated, this, [this](int) { rbParDivision->setChecked(true); });
    // The list also holds rbFiltre when it is null, hence the test. When "all" or "filter" becomes
    // checked, the combo box is emptied so that no stale division stays shown.
    for (QRadioButton *r : {rbToutes, rbFiltre})
        if (r)
            connect(r, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    cbxDivision->setCurrentIndex(-1);
            });
    cbxDivision->installEventFilter(this);
}

void TDivisionChooser::setDivisions(const QStringList &codes)
{
    cbxDivision->clear();
    cbxDivision->addItems(codes);
    // Index -1 leaves nothing selected, so choice() gives an empty division until the user picks
    // one.
    cbxDivision->setCurrentIndex(-1);
}

DivisionChoice TDivisionChooser::choice() const
{
    // When neither "by division" nor "filter" is checked, the DivisionChoice is returned as
    // default-constructed.
    DivisionChoice c;
    if (rbParDivision->isChecked()) {
        c.mode = DivisionChoice::ByDivision;
        // "By division" checked with no selection still gives ByDivision, with an empty division.
        c.division = cbxDivision->currentIndex() >= 0 ? cbxDivision->currentText() : QString();
    } else if (rbFiltre && rbFiltre->isChecked()) {
        c.mode = DivisionChoice::Filter;
        c.filter = edtFiltre->text();
    }
    return c;
}

bool TDivisionChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cbxDivision && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // Delete clears the selection but leaves the mode unchanged. Returning true stops the
        // combo box from also receiving the key.
        cbxDivision->setCurrentIndex(-1);
        return true;
    }
    // The event is not consumed, so the field still takes the focus or the click after the filter
    // button is checked.
    if (edtFiltre && watched == edtFiltre &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
        rbFiltre->setChecked(true);
    return QGroupBox::eventFilter(watched, event);
}

} // namespace tlm::reports
