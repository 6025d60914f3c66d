/*
 * Shows the establishment list as an MDI child window with tag 0, built over the same query and
 * grid helpers as the start-up choice. OK or a double click runs choose. The query is placed on
 * the selected row, its code and id go to the main window, and this window closes. The main window
 * then hides the other establishments' windows, resets the edit commands and brings back the
 * chosen establishment's windows. Activating or closing this window also sets the toolbar back to
 * state 0.
 */
#include "mainwin/Etablissement_frm.h"

#include "mainwin/ChoixEtab_frm.h"
#include "core/Main_dmd.h"
#include "mainwin/Main_frm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tlm::mainwin {

using namespace tlm::core;

TfrmEtablissement::TfrmEtablissement(TfrmMain *main, QWidget *parent)
    : TChildWindow(ChildKind::Etablissement, parent), m_main(main)
{
    setObjectName(QStringLiteral("frmEtablissement"));
    setWindowTitle(QStringLiteral("Liste des établissements"));
    // With tag 0 the main window's activeChild and window menu treat this window as belonging to
    // every establishment.
    setTag(0);
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    TdmdMain *dmd = m_main->dmd();
    if (!dmd->IBqryEtab.isOpen())
        dmd->IBqryEtab.open();
    grdEtab = makeEtabGrid(dmd, content, nullptr);
    layout->addWidget(grdEtab);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), content);
    ok->setObjectName(QStringLiteral("bbtOk"));
    auto *close = new QPushButton(QStringLiteral("Fermer"), content);
    close->setObjectName(QStringLiteral("bbtFermer"));
    auto *help = new QPushButton(QStringLiteral("Aide"), content);
    help->setObjectName(QStringLiteral("bbtAide"));
    row->addWidget(ok);
    row->addWidget(close);
    row->addWidget(help);
    layout->addLayout(row);
    setWidget(content);
    resize(520, 320);
    connect(ok, &QPushButton::clicked, this, &TfrmEtablissement::choose);
    connect(grdEtab, &QTableView::doubleClicked, this, &TfrmEtablissement::choose);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(help, &QPushButton::clicked, this, [this] { m_main->showHelp(helpTopic()); });
    // Becoming the active window sets the main toolbar state to 0.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
        if (now & Qt::WindowActive)
            m_main->SetToolbarState(0);
    });
}

void TfrmEtablissement::choose()
{
    TdmdMain *dmd = m_main->dmd();
    // An empty list or no usable row leaves the current establishment unchanged and the window
    // open.
    if (!placeEtabQuery(dmd, grdEtab))
        return;
    const int uaaid = dmd->IBqryEtab.value(QStringLiteral("UAAID")).toInt();
    m_main->SetCurrentEtab(TrimRight(dmd->IBqryEtab.value(QStringLiteral("UAARNE")).toString()));
    m_main->setTag(uaaid);
    close();
    m_main->hideOtherEtabWindows();
    m_main->SetToolbarState(0);
    m_main->showEtabWindows();
}

void TfrmEtablissement::closeEvent(QCloseEvent *event)
{
    m_main->SetToolbarState(0);
    TChildWindow::closeEvent(event);
}

} // namespace tlm::mainwin
