/*
 * Holds the setters of the working context. Each one compares the new value with the stored one
 * and returns without signalling when nothing changed, so every signal marks a real change. The
 * single-field setters forward to the paired ones (setUser, setCurrentEtab, setCurrentPerson), so
 * each pair is compared and signalled as one change.
 */
#include "frame/WorkContext.h"

namespace tlm::frame {

TWorkContext::TWorkContext(QObject *parent) : QObject(parent) {}

TWorkContext::~TWorkContext() = default;

void TWorkContext::setAppDir(const QString &dir)
{
    if (dir == m_appDir)
        return;
    m_appDir = dir;
    emit foldersChanged();
}

void TWorkContext::setDataDir(const QString &dir)
{
    if (dir == m_dataDir)
        return;
    m_dataDir = dir;
    emit foldersChanged();
}

void TWorkContext::setTmpDir(const QString &dir)
{
    if (dir == m_tmpDir)
        return;
    m_tmpDir = dir;
    emit foldersChanged();
}

// The change day and the school year share schoolYearChanged, so a listener reads both again.
void TWorkContext::setYearChangeDay(const QString &dayMonth)
{
    if (dayMonth == m_yearChangeDay)
        return;
    m_yearChangeDay = dayMonth;
    emit schoolYearChanged();
}

void TWorkContext::setSchoolYear(int year)
{
    if (year == m_schoolYear)
        return;
    m_schoolYear = year;
    emit schoolYearChanged();
}

// Name and MIFID are compared together; changing either, or both, emits userChanged exactly once.
void TWorkContext::setUser(const QString &name, int mifId)
{
    if (name == m_userName && mifId == m_userMifId)
        return;
    m_userName = name;
    m_userMifId = mifId;
    emit userChanged();
}

void TWorkContext::setUserName(const QString &name)
{
    setUser(name, m_userMifId);
}

void TWorkContext::setUserMifId(int mifId)
{
    setUser(m_userName, mifId);
}

void TWorkContext::setCurrentEtab(const QString &uaarne, int uaaid)
{
    if (uaarne == m_currentEtab && uaaid == m_currentEtabId)
        return;
    m_currentEtab = uaarne;
    m_currentEtabId = uaaid;
    emit currentEtabChanged();
}

// Keeps the current UAARNE and changes only the UAAID.
void TWorkContext::setCurrentEtabId(int uaaid)
{
    setCurrentEtab(m_currentEtab, uaaid);
}

void TWorkContext::setCurrentPerson(int id, QChar kind)
{
    if (id == m_personId && kind == m_personKind)
        return;
    m_personId = id;
    m_personKind = kind;
    emit currentPersonChanged();
}

void TWorkContext::setCurrentPersonId(int id)
{
    setCurrentPerson(id, m_personKind);
}

void TWorkContext::setCurrentPersonKind(QChar kind)
{
    setCurrentPerson(m_personId, kind);
}

// The signal carries the new value. No range is checked, so a value outside 0..8 is stored as
// well.
void TWorkContext::setToolbarState(int state)
{
    if (state == m_toolbarState)
        return;
    m_toolbarState = state;
    emit toolbarStateChanged(state);
}

// The printer's own name is the only stored copy, so the comparison reads it back from the printer
// itself.
void TWorkContext::setPrinterName(const QString &name)
{
    if (name == m_printer.printerName())
        return;
    m_printer.setPrinterName(name);
    emit printerChanged();
}

} // namespace tlm::frame
