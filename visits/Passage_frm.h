#pragma once
// The visit window: one visit of one person on tab pages, written in one go
// at "Ok". Each page is a small object the window holds: it loads its
// entries from the visit, tells whether it holds data (its indicator) and its
// toolbar state, may refuse to be left, and takes part in the save steps the
// window runs in order. Pages added later (accident, exemptions, screening,
// notices) plug into the same hooks.

#include "frame/ChildWindow.h"
#include "visits/Passage_dmd.h"

#include <QDialog>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QGridLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tlm::ui {
class MaskedDateEdit;
class MaskedTimeEdit;
} // namespace tlm::ui

namespace tlm::visits {

class TfrmPassage;
class TPageAccident;
class TPageDispense;
class TPageDepist;
class TPageAvis;

// One page of the visit window.
class TPassagePage : public QWidget
{
    Q_OBJECT
public:
    TPassagePage(TfrmPassage *window, const QString &objectName, const QString &caption, int helpContext);

    QString caption() const { return m_caption; }
    int helpContext() const { return m_helpContext; }
    bool isChanged() const { return m_changed; }
    void setChanged(bool on) { m_changed = on; }

    // Fills the page from the visit (new or existing); the window clears the
    // changed flag afterwards.
    virtual void load() {}
    // Whether the page holds data (its indicator).
    virtual bool hasData() const { return false; }
    // The main-window toolbar state while the page is shown.
    virtual int toolbarState() const { return 0; }
    // Whether the nurse may leave the page (shows the refusal itself).
    virtual bool canLeave() { return true; }
    // Save steps that belong to pages: checks of the entries (false stops the
    // save), the pupil's rows and the accident.
    virtual bool checkEntries() { return true; }
    virtual void writePupilRows() {}
    virtual void writeAccident() {}
    // Edition commands of the main window on this page.
    virtual bool handles(frame::TChildWindow::EditCommand) const { return false; }
    virtual void run(frame::TChildWindow::EditCommand) {}

signals:
    void edited();

protected:
    // Any edit of the page: the page is changed, the window recomputes the
    // indicator and the toolbar state.
    void markChanged();
    TfrmPassage *m_window;

private:
    QString m_caption;
    int m_helpContext;
    bool m_changed = false;
};

// "Passage": nature, date and times, orientation, urgent call, doctor, people
// to see again, liaisons, certificate.
class TPagePassage : public TPassagePage
{
    Q_OBJECT
public:
    explicit TPagePassage(TfrmPassage *window);
    void load() override;

    QButtonGroup *rgpNature = nullptr;
    ui::MaskedDateEdit *medDate = nullptr;
    ui::MaskedTimeEdit *medHA = nullptr, *medHD = nullptr;
    QLabel *lblHD = nullptr;
    QListWidget *lbxDest = nullptr, *lbxVM = nullptr, *lbxARevoir = nullptr, *lbxLiaisons = nullptr;
    QCheckBox *chkAU = nullptr, *chkVM = nullptr, *chkCertif = nullptr;
    QPushButton *bbtMedecin = nullptr;
    QLabel *lblMedecin = nullptr, *lblProfession = nullptr;

    QChar nature() const;
    void setNature(QChar nature);
    int doctor() const { return m_doctor; }
    // The doctor picked in the window (the picker's answer).
    void setDoctor(int mifid);
    void pickDoctor();
    TdmdPassage::VisitRow visitRow() const;

private:
    void natureChosen(QChar nature);
    void seenByDoctor(bool on);
    int m_doctor = 0;
    QChar m_nature;
    bool m_loading = false;
};

// "Besoin(s)": needs (two at most), one follow-up, an observation.
class TPageBesoin : public TPassagePage
{
    Q_OBJECT
public:
    explicit TPageBesoin(TfrmPassage *window);
    void load() override;
    bool hasData() const override;
    bool canLeave() override;

    QListWidget *lbxBesoins = nullptr, *lbxSuivi = nullptr;
    QLineEdit *edtObservations = nullptr;
    // The chosen needs and follow-up, as keys of F_PASMOT.
    QSet<QString> chosen() const;
    QList<QVariant> domain() const;

private:
    void needsChanged();
    void followUpClicked(int row);
    QSet<int> m_needRows;
    int m_followUp = -1;
    bool m_loading = false;
};

// "Confidentiel": symptoms, care given, observations and notes.
class TPageConfid : public TPassagePage
{
    Q_OBJECT
public:
    explicit TPageConfid(TfrmPassage *window);
    void load() override;
    bool hasData() const override;
    int toolbarState() const override;
    bool handles(frame::TChildWindow::EditCommand c) const override;
    void run(frame::TChildWindow::EditCommand c) override;

    QLineEdit *edtSymptomes = nullptr, *edtSoins = nullptr, *edtObservations = nullptr;
    QPlainTextEdit *memNotes = nullptr;
    QPushButton *bbtSymptomes = nullptr, *bbtSoins = nullptr;
    void pickLabels(const QString &tabnat, QLineEdit *field);
    void printNotes();
};

// The check list "Liste des symptômes" / "Liste des médicaments".
class TfrmListeChoix : public QDialog
{
    Q_OBJECT
public:
    TfrmListeChoix(const QString &caption, const QList<PickItem> &items, QWidget *parent = nullptr);
    QListWidget *lbxListe = nullptr;
    QPushButton *bbtFermer = nullptr;
    QStringList checkedLabels() const;
};

class TfrmPassage : public frame::TChildWindow
{
    Q_OBJECT
public:
    struct Opening
    {
        QString etab;
        int userMifId = 0;
        int personId = 0;
        QChar personKind = QLatin1Char('E');
        QChar mode = QLatin1Char('N');
        int visitNumber = 0;
        bool readOnly = false;
    };
    // Throws ETelmora when the window cannot be made.
    TfrmPassage(core::TdmdMain *main, const Opening &opening, QWidget *parent = nullptr);
    ~TfrmPassage() override;

    enum PageIndex {
        PagePassag = 0,
        PageBesoin = 1,
        PageConfid = 2,
        PageAcc = 3,
        PageDisp = 4,
        PageDepist = 5,
        PageAvis = 6
    };

    TdmdPassage &dmd() { return *m_dmd; }
    const VisitPerson &person() const { return m_person; }
    QChar personKind() const { return m_opening.personKind; }
    bool isPupil() const { return m_opening.personKind == QLatin1Char('E'); }
    bool isReadOnly() const { return m_readOnly; }
    bool isNewVisit() const { return m_dmd->isNew(); }
    bool found() const { return m_found; }
    QString personCaption() const;

    QTabWidget *pgcPassage = nullptr;
    TPagePassage *tbsPassag = nullptr;
    TPageBesoin *tbsBesoin = nullptr;
    TPageConfid *tbsConfid = nullptr;
    TPageAccident *tbsAcc = nullptr;
    // Pupils only (null for staff).
    TPageDispense *tbsDisp = nullptr;
    TPageDepist *tbsDepist = nullptr;
    TPageAvis *tbsAvis = nullptr;
    QPushButton *bbtOk = nullptr, *bbtAnnuler = nullptr, *bbtAide = nullptr;
    QLabel *lblValidation = nullptr, *lblInfirmier = nullptr;
    QList<TPassagePage *> pages() const { return m_pages; }

    // "Ok" and "Annuler".
    void Ok();
    void Annuler();
    // Shows a page and focuses a control of it.
    void showPage(TPassagePage *page, QWidget *focus = nullptr);
    // Recomputes a page's indicator and, for the shown page, the toolbar state.
    void pageEdited(TPassagePage *page);
    int currentToolbarState() const;

    // TChildWindow
    bool isUpdateMode() const override { return !m_readOnly; }
    bool handles(EditCommand c) const override;
    void Modifier() override;
    void Supprimer() override;
    void Imprimer() override;
    int rowCount() const override { return m_found ? 1 : 0; }
    int helpTopic() const override;

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildHeader(QGridLayout *grid);
    void addPage(TPassagePage *page);
    void openNew();
    void openExisting();
    void focusForMode();
    void pageChanging(int index);
    bool save();
    bool anyChanged() const;
    void printNotice();

    std::unique_ptr<TdmdPassage> m_dmd;
    Opening m_opening;
    VisitPerson m_person;
    QList<TPassagePage *> m_pages;
    bool m_readOnly = false;
    bool m_found = true;
    int m_lastPage = 0;
    bool m_switching = false;
};

} // namespace tlm::visits
