#pragma once
// The working context of the main program: the folders, the school year, the
// logged user, the current establishment and person, the toolbar state and
// the printer of every report. The frame owns one and hands it to every child
// window and command; whoever changes a value does so through its setter, and
// every change is signalled.

#include "platform/report/ReportPrinter.h"

#include <QChar>
#include <QObject>
#include <QString>

namespace tlm::frame {

class TWorkContext : public QObject
{
    Q_OBJECT
public:
    explicit TWorkContext(QObject *parent = nullptr);
    ~TWorkContext() override;

    // Folders: application (RepAppli), databases and container (RepData),
    // work files and help (RepTmp).
    QString AppDir() const { return m_appDir; }
    QString DataDir() const { return m_dataDir; }
    QString TmpDir() const { return m_tmpDir; }
    void setAppDir(const QString &dir);
    void setDataDir(const QString &dir);
    void setTmpDir(const QString &dir);

    // Day of the school-year change, "dd/mm"; first calendar year of the
    // current school year (2024 for 2024-2025).
    QString YearChangeDay() const { return m_yearChangeDay; }
    int SchoolYear() const { return m_schoolYear; }
    void setYearChangeDay(const QString &dayMonth);
    void setSchoolYear(int year);

    // The logged user: login (PASSLOG) and MIFID (0 when the user has none,
    // the case of "admin").
    QString UserName() const { return m_userName; }
    int UserMifId() const { return m_userMifId; }
    void setUser(const QString &name, int mifId);
    void setUserName(const QString &name);
    void setUserMifId(int mifId);

    // The current establishment: UAARNE (empty until one is chosen) and UAAID
    // (the frame's tag, the tag of the windows it opens for it).
    QString CurrentEtab() const { return m_currentEtab; }
    int CurrentEtabId() const { return m_currentEtabId; }
    void setCurrentEtab(const QString &uaarne, int uaaid);
    void setCurrentEtabId(int uaaid);

    // The person of the active list or visit window: id and kind ('E' pupil,
    // 'P' staff member).
    int CurrentPersonId() const { return m_personId; }
    QChar CurrentPersonKind() const { return m_personKind; }
    void setCurrentPerson(int id, QChar kind);
    void setCurrentPersonId(int id);
    void setCurrentPersonKind(QChar kind);

    // The last state given to the toolbar (0..8; another value is kept too).
    int ToolbarState() const { return m_toolbarState; }
    void setToolbarState(int state);

    // The printer of every printed report (registry value Imprimante).
    report::ReportPrinter &ReportPrinter() { return m_printer; }
    QString PrinterName() const { return m_printer.printerName(); }
    void setPrinterName(const QString &name);

signals:
    void foldersChanged();
    void schoolYearChanged();
    void userChanged();
    void currentEtabChanged();
    void currentPersonChanged();
    void toolbarStateChanged(int state);
    void printerChanged();

private:
    QString m_appDir, m_dataDir, m_tmpDir;
    QString m_yearChangeDay = QStringLiteral("01/09");
    int m_schoolYear = 0;
    QString m_userName;
    int m_userMifId = 0;
    QString m_currentEtab;
    int m_currentEtabId = 0;
    int m_personId = 0;
    QChar m_personKind;
    int m_toolbarState = 0;
    report::ReportPrinter m_printer;
};

} // namespace tlm::frame
