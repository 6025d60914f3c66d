#pragma once
// Moving everything the infirmary recorded for one person (the source) onto
// another person of the same establishment (the destination): visits,
// accidents, history visits and, for pupils, the medical records and weights.
// The whole move is one transaction: it happens entirely or not at all.

#include "platform/db/FbDatabase.h"
#include "platform/db/FbQuery.h"

#include <QDate>
#include <QObject>
#include <QString>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::people {

class TdmdTransfert : public QObject
{
    Q_OBJECT
public:
    // kind: 'E' pupils, 'P' staff; destination: the person current in the list.
    TdmdTransfert(core::TdmdMain *main, const QString &etab, QChar kind, int destination, QObject *parent = nullptr);
    ~TdmdTransfert() override;

    db::FbTransaction IBtrnTransfert;
    db::FbQuery IBqryCandidats; // the other people of the establishment
    db::FbQuery IBqryDestination;

    // Opens the candidates and reads the destination. ETelmora "Fusion impossible".
    void open();
    bool isPupil() const { return m_kind == QLatin1Char('E'); }
    int destination() const { return m_dest; }
    QString idField() const;
    QString nameField() const;
    QString firstNameField() const;
    QString birthField() const;

    // Surname and first names, trailing blanks removed, one blank between.
    QString destinationName() const;
    QDate destinationBirth() const;
    QString destinationDivision() const;
    QString candidateName() const;
    int candidateId() const;

    // The first candidate whose surname starts with text (upper case) becomes
    // current; false when none.
    bool search(const QString &text);
    // The confirmation asked before moving the current candidate.
    QString question() const;

    // Moves the source's records onto the destination in one transaction and
    // commits. ETelmora "Fusion impossible" with nothing moved.
    void transfer(int source);

private:
    core::TdmdMain *m_main;
    QString m_etab;
    QChar m_kind;
    int m_dest;
};

} // namespace tlm::people
