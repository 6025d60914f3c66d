#pragma once
// The visits of previous school years of one person at one establishment, read
// from the history tables in one read-only transaction, with their reasons,
// liaisons, exemptions, notices, screening and weight. Labels come from the
// current nomenclatures, retired rows included.

#include "platform/db/FbDataSet.h"
#include "platform/db/FbDatabase.h"
#include "platform/db/FbQuery.h"
#include "visits/Passage_dmd.h"

#include <QObject>
#include <QStringList>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::medical {

class TdmdAnnPrec : public QObject
{
    Q_OBJECT
public:
    // kind: 'E' pupil, 'P' staff.
    TdmdAnnPrec(core::TdmdMain *main, int person, QChar kind, const QString &etab, QObject *parent = nullptr);
    ~TdmdAnnPrec() override;

    db::FbTransaction IBtrnAnnPrec;
    db::FbQuery IBqryAnnees;
    db::FbQuery IBqryPassages;
    db::FbQuery IBqryMotifs, IBqryLiaisons, IBqryDispenses, IBqryAvis, IBqryImc;
    db::FbDataSet IBdtsDepistage; // read only: the archived screening of the visit

    // Every person's years. ETelmora "Aucune année disponible".
    QStringList years();
    // The person's visits of the year (all years when empty). ETelmora
    // "Impossible d'afficher les passages de l'année précédente !".
    void openVisits(const QString &year);
    // The details of the current visit (nothing when there is none).
    void openDetails();
    int currentVisit() const;
    bool isPupil() const { return m_kind == QLatin1Char('E'); }
    QString personName();
    void close();
    // A nomenclature of F_TABNI by label, retired rows included: an archived
    // screening may name a code no longer offered.
    QList<visits::PickItem> codes(const QString &tabnat);

    bool hasNotes() const;
    bool hasScreening() const { return IBdtsDepistage.isOpen() && !IBdtsDepistage.isEmpty(); }
    bool hasWeight() const { return IBqryImc.isOpen() && !IBqryImc.isEmpty(); }

    // The weight group's three texts from the stored weight and height
    // ("32,5", "1,40"): "Poids = 32,5 KG", "Taille = 1,40 M", "I.M.C. = 16,58";
    // a text is empty when its value is missing (the index: unless both are
    // above zero).
    struct Weight
    {
        QString poids, taille, imc;
    };
    static Weight weightTexts(const QString &poids, const QString &taille);

private:
    core::TdmdMain *m_main;
    int m_person;
    QChar m_kind;
    QString m_etab;
};

} // namespace tlm::medical
