#pragma once
// The visits of one establishment between two dates (erroneous visits left
// out), by date and arrival, with the person's name and class; a person who
// is gone reads as absent.

#include "platform/db/FbQuery.h"

#include <QDate>
#include <QObject>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::visits {

class TdmdSynthese : public QObject
{
    Q_OBJECT
public:
    TdmdSynthese(core::TdmdMain *main, const QString &etab, QObject *parent = nullptr);
    ~TdmdSynthese() override;

    db::FbTransaction IBtrnSynth;
    // PNUM, PERSNUM, PERSCAT, PDIVCOD, PDA, PHA and the calculated NOM,
    // PRENOM, CLASSE.
    db::FbQuery IBqrySynth;

    // Reads the visits of the period. ETelmora "Impossible d'ouvrir le fichier
    // des passages".
    void open(const QDate &from, const QDate &to);
    // Reads them again (the period given, or the last one when null), back on
    // the visit that was current. ETelmora "Erreur lors du rafraîchissment".
    void refresh(const QDate &from = {}, const QDate &to = {});
    void closeAll();

    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    int currentVisit() const;
    int currentPerson() const;
    QChar currentKind() const;
    // Whether the current row's person still exists. ETelmora "Impossible
    // d'obtenir les informations sur la personne" when it cannot be read.
    bool currentPersonExists();

private:
    void run(const QDate &from, const QDate &to);
    core::TdmdMain *m_main;
    QString m_etab;
    QDate m_from, m_to;
};

} // namespace tlm::visits
