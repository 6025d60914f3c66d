#pragma once
// The three modal windows of the KDM import, one shown at a time: the year
// and the archive's folder (TfrmKDM), the choice of an establishment when the
// archive holds several (TfrmKDMEtab), and the run with its steps and end
// panel (TfrmKDMExec). runKdmImport leads from one to the next by their modal
// results: "Précédent" (neither cancel nor retry) shows the previous window
// again, cancel closes every window, retry goes back to the first one for
// another import. The work is TdmdKDM's.

#include "imports/Kdm_dmd.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tlm::frame {
class TFrameRegistry;
}

namespace tlm::imports {

// Modal results of the three windows.
enum KdmModalResult {
    mrKdmCancel = QDialog::Rejected,
    mrKdmPrevious = 2,
    mrKdmRetry = 3,
};

inline const QString kKdmCaption = QStringLiteral("Récupération des données K.D.M.");

class TfrmKDM : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 140;
    explicit TfrmKDM(TdmdKDM *dmd, QWidget *parent = nullptr);

    // After "Suivant" accepted the window: the year typed and the
    // establishments of the unpacked archive.
    QString year() const { return m_year; }
    const QList<KdmEtab> &etabs() const { return m_etabs; }

signals:
    void helpRequested(int topic);

private:
    void next();
    void browse();

    TdmdKDM *m_dmd;
    QString m_year;
    QList<KdmEtab> m_etabs;
    QLineEdit *edtAnnee, *edtChemin;
    QPushButton *bbtParcourir, *bbtSuivant, *bbtAnnuler, *bbtAide;
};

class TfrmKDMEtab : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKDMEtab(const QList<KdmEtab> &etabs, QWidget *parent = nullptr);
    // The establishment chosen, once "Suivant" accepted the window.
    QString code() const { return m_code; }

private:
    void next();

    QString m_code;
    QListWidget *lstEtab;
    QPushButton *bbtPrecedent, *bbtSuivant, *bbtAnnuler;
};

class TfrmKDMExec : public QDialog
{
    Q_OBJECT
public:
    // ETelmora "Le fichier descriptif de l'établissement X est inaccessible"
    // when the establishment cannot be read.
    TfrmKDMExec(TdmdKDM *dmd, const QString &code, const QString &year, QWidget *parent = nullptr);

private:
    void execute();

    TdmdKDM *m_dmd;
    QString m_code, m_year;
    QListWidget *lstEtapes;
    QProgressBar *pgbEtape;
    QWidget *pnlFin;
    QPushButton *bbtPrecedent, *bbtExecuter, *bbtAnnuler, *bbtOui, *bbtNon;
};

// The whole import, from the first window to its last answer.
void runKdmImport(TdmdKDM &dmd, QWidget *parent, const std::function<void(int)> &help = {});

// The "mniKdm" command of the main window.
void registerKdm(frame::TFrameRegistry &frame);

} // namespace tlm::imports
