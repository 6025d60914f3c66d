// ORV_Inst's wizard: welcome, installation kind, application list, summary
// and progress pages over the catalogue and its installation run.
#pragma once

#include "maintlib/UParamInstall.h"
#include "platform/report/ReportPrinter.h"
#include "tools/catalogue/UListAppliOrvand.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTextEdit;
class QWidget;

namespace installer {

enum TPage : int {
    pgBienvenue = 0,
    pgType = 1,
    pgListe = 2,
    pgResume = 3,
    pgProgression = 4
};

class TFormMain : public QWidget
{
    Q_OBJECT
public:
    // catalogPath: the medium's catalogue ("Catalogue\catalog.inf" of the
    // current folder when empty).
    explicit TFormMain(const QString &catalogPath = {}, QWidget *parent = nullptr);
    ~TFormMain() override;

    catalogue::TListAppliOrvand List;
    maint::TParamInstall MainParams;
    maint::TParamInstall NetworkParams; // the effective set of the administration kind

    // Where "&Imprimer" prints (a "dir:<folder>" printer writes PDF files).
    QString PrinterName = tlm::report::ReportPrinter::defaultName();

    int Kind() const { return m_kind; }
    int CurrentPage() const;
    bool SingleWorkstationOnly() const { return m_singleOnly; }
    QListWidgetItem *ItemOf(const QString &code) const;

    QStackedWidget *pages;
    QPushButton *bbtPrecedent, *bbtSuivant, *bbtInstaller, *bbtAnnuler, *bbtFermer, *bbtParametres, *bbtImprimer;
    QRadioButton *rbType[4];
    QTextEdit *memCommentaires;
    QLabel *lblTypeListe, *lblSelection, *lblTaille;
    QListWidget *lstModules;
    QTextEdit *memDescription;
    QWidget *pnlEtab;
    QLabel *lblEtab;
    QCheckBox *chkExpert;
    QPushButton *bbtDetail;
    QTextEdit *memResume;
    QTextEdit *memLog;
    QProgressBar *prgCopie;

    void ChooseKind(int kind);
    void Next();
    void Previous();
    void Install();
    void Cancel();
    void OpenParameters();
    void Print();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildPages();
    void ShowPage(int page);
    void UpdateButtons();
    bool LeaveKindPage();
    bool LoadParams();
    void FillList();
    void RefreshList();
    void ShowDescription();
    void BuildSummary();
    QList<catalogue::TAppliOrvand *> Listed() const;

    int m_kind = -1;
    bool m_singleOnly = false;
    bool m_running = false;
    bool m_cancelAsked = false;
    bool m_failed = false;
    bool m_closing = false;
    bool m_filling = false;
    maint::TParamInstall *m_effective = &MainParams;
};

// "&Detail" (expert mode): the components of one application in the kind,
// ticked with the same rules as the application list.
class TFormDetail : public QDialog
{
    Q_OBJECT
public:
    TFormDetail(catalogue::TListAppliOrvand &list, catalogue::TAppliOrvand &app, QWidget *parent = nullptr);
    QListWidget *lstComposants;
    QLabel *lblCompte;
    QPushButton *bbtRetour;

private:
    void Refresh();
    catalogue::TListAppliOrvand &m_list;
    catalogue::TAppliOrvand &m_app;
    bool m_filling = false;
};

// The kinds' captions and comments.
QString KindCaption(int kind);

} // namespace installer
