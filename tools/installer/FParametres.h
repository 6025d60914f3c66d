// The installation parameters windows: the unit of one application group,
// the parameters window with its four boxes, and the Linux server's paths.
#pragma once

#include <QDialog>

#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace maint {
class TGroupeAppli;
class TParamInstall;
} // namespace maint

namespace installer {

class TFrameCodeEtab;

// "Paramètres du groupe ": the unit a group of applications goes on.
class TFormGroupe : public QDialog
{
    Q_OBJECT
public:
    TFormGroupe(const maint::TGroupeAppli &group, int unitKind, const QStringList &drives, const QString &preset,
                QWidget *parent = nullptr);
    QComboBox *cbxUnite;
    QPushButton *bbtOk;
    // The unit of the group: a single drive is taken without the window;
    // empty when none or cancelled.
    static QString Ask(const maint::TGroupeAppli &group, int unitKind, const QString &server,
                       QWidget *parent = nullptr);
};

// "Paramètres LINUX du serveur ".
class TFormLinux : public QDialog
{
    Q_OBJECT
public:
    TFormLinux(maint::TParamInstall &params, QWidget *parent = nullptr);
    QLineEdit *edtIbPath;
    QTableWidget *grdUnites;
    // Lower case, "/" separators, a leading "/", no trailing "/".
    static QString NormalizePath(const QString &path);
    void Apply();

private:
    maint::TParamInstall &m_params;
};

// "Paramètres d'installation": parameter file place, establishment codes,
// group units and the InterBase administrator.
class TFormParametres : public QDialog
{
    Q_OBJECT
public:
    // main: the set saved on OK; effective: the one whose server and
    // password source are shown (the same except for the administration kind).
    TFormParametres(maint::TParamInstall &main, maint::TParamInstall &effective, int unitKind,
                    const QStringList &skipGroups, QWidget *parent = nullptr);

    QLabel *lblEmplacement;
    QPushButton *bbtDeplacer;
    QListWidget *lstCodes;
    TFrameCodeEtab *frmCode;
    QPushButton *bbtAjouter;
    QListWidget *lstGroupes;
    QLabel *lblGroupe;
    QComboBox *cbxUnite;
    QLabel *lblUNC;
    QLabel *lblSourceMDP;
    QPushButton *bbtModifier;
    QLabel *lblServeur;
    QPushButton *bbtLinux;
    QPushButton *bbtOk;

    void MoveFile();
    void AddCode();
    void ChangeSource(const QString &code);
    void Save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowGroup();
    void UpdateLabels();
    maint::TParamInstall &m_main;
    maint::TParamInstall &m_effective;
    int m_unitKind;
    std::map<QString, QString> m_units; // working copy: group code -> drive
};

// True when "\WinData\ORV_Inst" of the drive holds a ".zip" at any depth.
bool HasUninstallPackages(const QString &drive);

} // namespace installer
