/*
 * Shows the visit's family notices in a grid over the data module's IBdtsAvis dataset. It lets the
 * user record the family's answer on the current row or print the notice to the parents. The page
 * owns the table model. A double click or the Modifier command opens the answer dialog, and a
 * saved answer marks both this page and the screening page as edited.
 */
#include "visits/PageAvis.h"

#include "frame/WorkContext.h"
#include "platform/base/Clock.h"
#include "platform/db/ETelmora.h"
#include "platform/db/FbTableModel.h"
#include "platform/ui/MessageService.h"
#include "reports/PagePrints.h"
#include "visits/Dialogs_frm.h"
#include "visits/PageDepist.h"
#include "visits/PageWidgets.h"
#include "visits/PassagePages_dmd.h"

#include <QTableView>
#include <QVBoxLayout>

namespace tlm::visits {

using frame::TChildWindow;
using ui::MessageService;

TPageAvis::TPageAvis(TfrmPassage *w) : TPassagePage(w, QStringLiteral("tbsAvis"), QStringLiteral("Avis"), 77)
{
    // The model reads the dataset directly. Each column is given by field name, heading and width.
    m_model = std::make_unique<db::FbTableModel>(&data().IBdtsAvis);
    m_model->addColumn(QStringLiteral("AVISLIB"), QStringLiteral("Libellé avis"), 30);
    m_model->addColumn(QStringLiteral("RETOUR"), QStringLiteral("Retour"), 6);
    m_model->addColumn(QStringLiteral("QUAINF"), QStringLiteral("Qualité retour information"), 30);
    m_model->addColumn(QStringLiteral("RAPPEL"), QStringLiteral("Rappel"), 10);
    // RETOUR shows "Oui" only when the trimmed value is "O"; a blank or any other value shows
    // "Non".
    m_model->setColumnFormat(QStringLiteral("RETOUR"), [](const QVariant &v) {
        return v.toString().trimmed() == QLatin1String("O") ? QStringLiteral("Oui") : QStringLiteral("Non");
    });
    grdAvis = dataGrid("grdAvis", m_model.get());
    auto *v = new QVBoxLayout(this);
    v->addWidget(grdAvis);
    connect(grdAvis, &QTableView::doubleClicked, this, &TPageAvis::Modifier);
}

TPageAvis::~TPageAvis() = default;

TdmdPassagePages &TPageAvis::data() const
{
    return TdmdPassagePages::of(m_window->dmd());
}

void TPageAvis::load()
{
    data().openNotices();
}

bool TPageAvis::hasData() const
{
    return !data().IBdtsAvis.isEmpty();
}

int TPageAvis::toolbarState() const
{
    // State 5 only when rows exist and the window is editable; otherwise 0.
    return hasData() && !m_window->isReadOnly() ? 5 : 0;
}

bool TPageAvis::handles(TChildWindow::EditCommand c) const
{
    return c == TChildWindow::EditCommand::Modifier || c == TChildWindow::EditCommand::Imprimer;
}

void TPageAvis::run(TChildWindow::EditCommand c)
{
    if (c == TChildWindow::EditCommand::Modifier)
        Modifier();
    else if (c == TChildWindow::EditCommand::Imprimer)
        printNotice();
}

void TPageAvis::Modifier()
{
    db::FbDataSet &ds = data().IBdtsAvis;
    if (m_window->isReadOnly() || ds.isEmpty())
        return;
    // The row is put in edit mode before the dialog, and a rejected dialog cancels the edit.
    ds.edit();
    TfrmAvisRet dlg(&ds, ds.text(QStringLiteral("AVISLIB")).trimmed(), this);
    if (dlg.exec() != QDialog::Accepted) {
        ds.cancel();
        return;
    }
    try {
        // If posting fails, the error is shown and neither page is marked edited.
        data().postNotice();
    } catch (const ETelmora &e) {
        MessageService::showError(e.message());
        return;
    }
    // The answers are saved with the screening.
    if (TPassagePage *depist = m_window->tbsDepist) {
        depist->setChanged(true);
        m_window->pageEdited(depist);
    }
    m_window->pageEdited(this);
}

void TPageAvis::printNotice()
{
    frame::TWorkContext *ctx = m_window->context();
    if (!ctx)
        return;
    reports::ParentNoticeData d;
    // The first four lines are taken as name, sign, address and locality; value() yields an empty
    // string for any line the block lacks.
    const QStringList etab = data().establishmentBlock();
    d.etabName = etab.value(0);
    d.etabSign = etab.value(1);
    d.etabAddress = etab.value(2);
    d.etabLocality = etab.value(3);
    d.name = m_window->person().fullName();
    d.division = m_window->person().division;
    d.printed = base::Clock::today();
    // The nurse printed is the current user of the data module.
    d.nurse = m_window->dmd().nurseName(m_window->dmd().userMifId());
    reports::printParentNotice(ctx->ReportPrinter(), d);
}

} // namespace tlm::visits
