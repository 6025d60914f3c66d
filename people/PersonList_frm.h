#pragma once
// What the pupils and the staff list windows share: the list tab with its
// search box (searched 500 ms after the last key), count, sort caption and
// grid whose column titles sort the list, the actions of a double click by
// column, and the dialogue with the main window (current person, toolbar
// state, visit window, medical record, history, previous years).

#include "frame/ChildWindow.h"
#include "people/PersonList_dmd.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace tlm::db {
class FbQuery;
class FbTableModel;
} // namespace tlm::db

namespace tlm::ui {
class MaskedDateEdit;
}

class QLineEdit;

namespace tlm::people {

// A named entry field of at most maxLength characters; with upper, what is
// typed is turned to capitals as the user types, keeping the caret.
QLineEdit *entryEdit(int maxLength, const char *name, bool upper);
// The birth date field of an entry dialog ("medNaissance").
ui::MaskedDateEdit *birthDateEdit();
// The sex of an entry dialog: "M" ("rbtM") and "F" ("rbtF") side by side in
// the layout returned.
QHBoxLayout *sexChoice(QRadioButton *&rbtM, QRadioButton *&rbtF);
// The "OK" / "Annuler" pair as the last row of an entry dialog's form.
void addOkCancelRow(QDialog *dialog, QFormLayout *form, QPushButton *&bbtOk, QPushButton *&bbtAnnuler);
// A refused entry: its message shown, then its field focused (none: the
// dialog has no such field).
void showRefusal(const PersonRefusal &refusal, QWidget *field);

// Shows the accidents of a person (the accident query is open on them) and
// returns the visit number chosen, 0 for none. The visits subsystem gives it
// when it registers its windows; without one the list opens nothing.
using AccidentChooser = std::function<int(QWidget *parent, db::FbQuery &accidents, const QString &name)>;
void setAccidentChooser(AccidentChooser chooser);

// What a double click on a column does.
enum class ColumnAction {
    Visit,
    ToSeeAgain,
    MedicalI,
    MedicalP,
    MedicalV,
    Accidents,
    History,
    PreviousYears
};

struct ListColumn
{
    QString field, title;
    int width = 10;
    int sort = -1; // sort of its title (-1: none)
    ColumnAction action = ColumnAction::Visit;
};

class TfrmPersonList : public frame::TChildWindow
{
    Q_OBJECT
public:
    TfrmPersonList(frame::ChildKind kind, TdmdPersonList *dmd, const QString &countCaption, const QString &listTab,
                   const QList<ListColumn> &columns, int helpBase, QWidget *parent = nullptr);
    ~TfrmPersonList() override;

    QTabWidget *pgcListe = nullptr;
    QComboBox *cbxRecherche = nullptr;
    QLabel *lblNombre = nullptr;
    QLabel *lblTri = nullptr;
    QTableView *grdListe = nullptr;
    QPushButton *bbtFermer = nullptr, *bbtAide = nullptr, *bbtOk = nullptr;
    QTimer tmrRecherche;

    TdmdPersonList *dmd() const { return m_dmd; }
    int lastToolbarState() const { return m_toolbarState; }

    // Sorts on the column's sort; the messages of failures are shown.
    void sortOnColumn(int column);
    // The double click / Enter / OK on the current row, at that column.
    void activateColumn(int column);
    // Positions on a person (the main window's LocatePerson).
    void locatePerson(int id) override;
    void refreshData() override;
    void showAccidents() override;
    int rowCount() const override;
    QVariant currentValue(const QString &field) const override;
    int helpTopic() const override;
    // Every edit command but printing.
    bool handles(EditCommand cmd) const override;
    // Dialogs are run through this hook (tests answer them).
    std::function<int(QDialog &)> execDialog = [](QDialog &d) { return d.exec(); };

protected:
    void activated() override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

    // Called after every row change (details, tabs, toolbar state).
    virtual void currentChanged();
    virtual int toolbarStateForCurrent() const;
    virtual void activateToSeeAgain() {}
    void setToolbarState(int state);
    void updateCount();
    void runSearch();
    void selectRow();
    void resetSearchBox();
    // Shows an ETelmora (or any failure) in an error box.
    static void showFailure(const std::function<void()> &f);
    // The hand entry of a person on `dmd`: begun (a new row when adding),
    // the dialog made by makeDialog run, the entry saved when it is accepted
    // (then `saved`) and cancelled otherwise; failures shown, the row
    // selected again.
    template <class Module, class MakeDialog>
    void runEntry(Module *dmd, bool adding, MakeDialog makeDialog, const std::function<void()> &saved = {})
    {
        showFailure([&] {
            if (adding)
                dmd->beginInsert();
            else
                dmd->beginEdit();
            const auto dlg = makeDialog();
            if (execDialog(*dlg) == QDialog::Accepted) {
                dmd->saveEntry(dlg->entry());
                if (saved)
                    saved();
            } else {
                dmd->cancelEntry();
            }
        });
        selectRow();
    }

    TdmdPersonList *m_dmd;
    std::unique_ptr<db::FbTableModel> m_model;
    QList<ListColumn> m_columns;
    QString m_countCaption;
    int m_helpBase;
    int m_toolbarState = 0;
    bool m_positioning = false;
};

} // namespace tlm::people
