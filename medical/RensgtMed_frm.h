#pragma once
// "Renseignements médicaux" of a pupil: the infirmary sheet, the pathology
// sheet and the vaccinations on three pages, each saved when it is left; and
// the small memo dialog of observations and notes.

#include "frame/ChildWindow.h"
#include "medical/RensgtMed_dmd.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace tlm::db {
class FbTableModel;
}
namespace tlm::report {
class ReportPrinter;
}
namespace tlm::ui {
class MaskedDateEdit;
}
namespace tlm::people {
class TfrmPersMed;
}

namespace tlm::medical {

// A memo in a modal dialog: the person's name, the text (at most maxLength
// characters, 0: no limit), "Imprimer" when a printer is given and "Fermer".
// Read-only: nothing can be typed and the text given stays as it was.
class TfrmMemo : public QDialog
{
    Q_OBJECT
public:
    TfrmMemo(const QString &title, const QString &name, const QString &text, int maxLength, bool readOnly,
             report::ReportPrinter *printer, QWidget *parent = nullptr);
    QLabel *lblNom = nullptr;
    QPlainTextEdit *memTexte = nullptr;
    QPushButton *bbtImprimer = nullptr, *bbtFermer = nullptr;
    QString text() const;
    bool edited() const { return m_edited; }

private:
    int m_max;
    bool m_edited = false;
    bool m_loading = false;
};

class TfrmRensgtMed : public frame::TChildWindow
{
    Q_OBJECT
public:
    enum Page {
        PageInfirmerie,
        PagePathologie,
        PageVaccins
    };
    // Opens the data module for the pupil (ETelmora when it cannot) and shows
    // the page of the letter 'I', 'P' or 'V'.
    static TfrmRensgtMed *create(core::TdmdMain *main, int eleid, QChar page, QWidget *parent = nullptr);
    ~TfrmRensgtMed() override;

    TdmdRensgtMed *dmd() const { return m_dmd; }

    QTabWidget *pgcRensgt = nullptr;
    // infirmary sheet
    QHash<QString, QCheckBox *> chkElfi; // by column
    QLineEdit *edtCmuNumero = nullptr, *edtMutuelle = nullptr;
    ui::MaskedDateEdit *medCmuDebut = nullptr, *medCmuFin = nullptr, *medSortie = nullptr;
    QComboBox *cbxResponsable = nullptr;
    QLabel *lblMedecin = nullptr, *lblProfession = nullptr;
    QPushButton *bbtMedecin = nullptr, *bbtObservations = nullptr;
    QCheckBox *chkObservations = nullptr;
    // pathology sheet
    QHash<QString, QCheckBox *> chkPath;
    QLineEdit *edtMedicaments = nullptr, *edtAutresMaladies = nullptr, *edtAllergies = nullptr,
              *edtIntChirurgicales = nullptr;
    QPlainTextEdit *memPathObs = nullptr;
    QLabel *lblMaj = nullptr;
    // vaccinations
    QCheckBox *chkBCG = nullptr, *chkDTP = nullptr, *chkHepB = nullptr;
    QTableView *grdVaccins = nullptr;
    QRadioButton *rbtTriType = nullptr, *rbtTriDate = nullptr;
    QComboBox *cbxType = nullptr, *cbxNature = nullptr;
    ui::MaskedDateEdit *medVaccin = nullptr;
    QCheckBox *chkHorsEtab = nullptr;
    QPushButton *bbtEnregistrer = nullptr, *bbtEffacer = nullptr;
    // buttons
    QLabel *lblValidation = nullptr;
    QPushButton *bbtOk = nullptr, *bbtAnnuler = nullptr, *bbtFermer = nullptr;

    bool handles(EditCommand cmd) const override;
    void Modifier() override;
    void Supprimer() override;
    void Imprimer() override;
    int helpTopic() const override;

    // Whether the page's indicator is shown.
    bool indicatorShown(int page) const;
    bool sheetChanged(int page) const;
    bool editingAct() const { return m_editing.has_value(); }
    int lastToolbarState() const { return m_toolbarState; }
    // The doctor picked in the health staff list.
    void setDoctor(int mifid, const QString &name, const QString &profession);
    // The memo dialog is run through this hook (tests fill it).
    std::function<void(TfrmMemo &)> execMemo = [](TfrmMemo &d) { d.exec(); };

protected:
    void activated() override;
    void closeEvent(QCloseEvent *e) override;

private:
    TfrmRensgtMed(TdmdRensgtMed *dmd, QWidget *parent);
    QWidget *buildInfirmerie();
    QWidget *buildPathologie();
    QWidget *buildVaccins();
    void loadElfi();
    void loadPath();
    void loadVaccins();
    void elfiEdited();
    void pathEdited();
    TdmdRensgtMed::Elfi collectElfi() const;
    TdmdRensgtMed::Path collectPath() const;
    // Saves the page; false (message shown) when the page must stay.
    bool savePage(int page);
    void pageChanged(int index);
    void updateButtons();
    void updateState();
    void setIndicator(int page, bool on);
    void exclusiveBox(const QString &column, bool checked);
    void openObservations();
    void pickDoctor();
    void enregistrer();
    void resetEntry();
    void refreshActs();
    void refreshLists();

    TdmdRensgtMed *m_dmd;
    std::unique_ptr<db::FbTableModel> m_acts;
    TdmdRensgtMed::Elfi m_elfi;
    TdmdRensgtMed::Path m_path;
    bool m_elfiChanged = false, m_pathChanged = false, m_vaccChanged = false;
    bool m_loading = false;
    int m_page = 0;
    int m_toolbarState = 0;
    bool m_indicators[3] = {false, false, false};
    std::optional<TdmdRensgtMed::Act> m_editing;
    QPointer<people::TfrmPersMed> m_persMed;
};

} // namespace tlm::medical
