#pragma once
// The ECOLE import's window: the file, the mapping of its columns (source
// and destination lists), a preview of the selected column line by line, the
// codings of separator, dates, sex and regime, and "Exécuter" with its
// progress window. The rules and the import are TdmdECOLE's.

#include "imports/Ecole_dmd.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace tlm::frame {
class TFrameRegistry;
}

namespace tlm::imports {

class TfrmECOLE : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 141;       // the window's
    static constexpr int kHelpButtonTopic = 142; // its "Aide" button's

    explicit TfrmECOLE(TdmdECOLE *dmd, QWidget *parent = nullptr);

    // The mapping chosen, in column order.
    QList<EcoleItem> columns() const;
    EcoleCodings codings() const;
    int currentLine() const { return m_current; }
    const QStringList &lines() const { return m_lines; }

signals:
    void helpRequested(int topic);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fileChanged(const QString &text);
    bool fileExists() const;
    // The checks of ">" and ">>": false (error shown) when the file is missing or empty.
    bool fileReady();
    // Moves the source item to the destination when the current line has its
    // field; otherwise warns and leaves it in the source list.
    bool addItem(int sourceRow);
    void add();
    void addAll();
    void remove();
    void removeAll();
    void move(int by);
    void go(int line);
    void updatePreview();
    void sexChanged(QComboBox *changed, QComboBox *other);
    void regimeChanged();
    void execute();

    TdmdECOLE *m_dmd;
    QStringList m_lines;
    int m_current = 0;
    QLineEdit *edtFichier, *edtContenu;
    QListWidget *lstSource, *lstDest;
    QLabel *lblNumero, *lblRecup;
    QComboBox *cbxSeparateur, *cbxFormatDate, *cbxSexeF, *cbxSexeM, *cbxRegExt, *cbxRegDP;
    QPushButton *bbtParcourir, *bbtAjouter, *bbtAjouterTout, *bbtRetirer, *bbtRetirerTout, *bbtMonter, *bbtDescendre,
        *bbtPremier, *bbtPrecedent, *bbtSuivant, *bbtDernier, *bbtExecuter, *bbtAnnuler, *bbtAide;
    QStatusBar *stbStatus;
};

// The "mniEcole" command of the main window.
void registerEcole(frame::TFrameRegistry &frame);

} // namespace tlm::imports
