#pragma once
// The visits of one person in the current-year tables (every nature, every
// establishment), by date and arrival, with a summary per kind of child data
// computed by the database in the same statement.

#include "platform/db/FbQuery.h"

#include <QObject>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::visits {

class TdmdPassHisto : public QObject
{
    Q_OBJECT
public:
    // kind: 'E' pupil, 'P' staff.
    TdmdPassHisto(core::TdmdMain *main, int personId, QChar kind, QObject *parent = nullptr);
    ~TdmdPassHisto() override;

    db::FbTransaction IBtrnHisto;
    db::FbQuery IBqryPerson; // the person row (F_ELE or F_IND)
    // PNUM, PNAT, PDA, PHA, PHD, DESTID, PSY, PSD, POBS, PERSNUM and the
    // summaries NATURE, DEPART, ORIENTATION, AREVOIR, DISPENSE, DEPISTAGE, AVIS.
    db::FbQuery IBqryPassag;

    int personId() const { return m_personId; }
    bool isPupil() const { return m_kind == QLatin1Char('E'); }
    QChar personKind() const { return m_kind; }
    // Surname and first names joined by one blank ("" when the person is gone).
    QString personName() const;

    // Reads the person and the visits, the cursor on the last visit. ETelmora
    // "Impossible d'ouvrir l'historique" when the statements fail.
    void open();
    // Reads the visits again and goes back to the visit that was current
    // (the last one when it is gone).
    void refresh();
    // The current visit's number (0: no visit).
    int currentVisit() const;
    bool locateVisit(int pnum);
    // Whether the visit of that row is a "Passage erroné" (drawn in red).
    bool isErroneous(int row) const;
    void closeAll();

private:
    void openVisits();
    int m_personId;
    QChar m_kind;
};

} // namespace tlm::visits
