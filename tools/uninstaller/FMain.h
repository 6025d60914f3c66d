// The uninstaller's main window: the installation kinds the machine holds,
// then the applications of one kind and their removal.
#pragma once

#include "maintlib/UParamInstall.h"

#include <QWidget>

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace uninst {

class TUnInstalleur;

class TFormMain : public QWidget
{
    Q_OBJECT
public:
    TFormMain(bool fullAccess, const QString &version, QWidget *parent = nullptr);
    ~TFormMain() override;

    QLabel *lblModeExpert;
    QLabel *lblSelection;
    QPushButton *btnKinds[4]; // by installation kind
    QPushButton *bbtQuitter;
    QStackedWidget *pages;
    QWidget *pnlTypes;
    QWidget *pnlListe;
    QLabel *lblTitreListe;
    QLabel *lblConsigne;
    QListWidget *lstApplis;
    QPushButton *bbtSupprimer;
    QPushButton *bbtRetour;

    // Enables the kind buttons from the registry; a single enabled kind is
    // opened at once, without a way back.
    void Start();
    // Opens the list of a kind; false when nothing is listed.
    bool OpenKind(int installKind);
    void RemoveSelected();
    bool FullAccess() const { return m_fullAccess; }
    TUnInstalleur &Engine() { return *m_engine; }

    static QString Caption(int installKind);
    static QString Instruction(int installKind);

private:
    // Lists the kind's packages again; false when the listing failed (shown).
    bool Refill();
    void ShowKinds();
    bool m_fullAccess;
    maint::TParamInstall m_params;
    std::unique_ptr<TUnInstalleur> m_engine;
};

} // namespace uninst
