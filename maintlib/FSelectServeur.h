// The windows of the network parameter-file choice: the list of servers
// that have a parameter file, and the question for a new server's host.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace maint {

class TFormSelectServeur : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSelectServeur(QWidget *parent = nullptr);
    // Lines "SERVER (PLATFORM)"; a single line is preselected.
    void SetLines(const QStringList &lines);
    void AddLine(const QString &line, bool select);
    int Selected() const;

    QLabel *lblQuestion;
    QListWidget *lbxServeurs;
    QPushButton *bbtOk;
    QPushButton *bbtAnnuler;
    QPushButton *bbtAjouter; // "Ajouter un serveur"

private:
    void UpdateOk();
};

class TFormAjoutServeur : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAjoutServeur(const QStringList &servers, QWidget *parent = nullptr);
    QString Host() const;
    // "NOVELL" or "LINUX".
    QString Platform() const;
    // "Novell" or "Linux", as the buttons read.
    QString PlatformCaption() const;

    QLabel *lblQuestion;
    QComboBox *cbxServeur;
    QRadioButton *rbtNovell;
    QRadioButton *rbtLinux;
    QPushButton *bbtOk;
    QPushButton *bbtAnnuler;
};

} // namespace maint
