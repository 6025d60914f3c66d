#pragma once
// The rows of the visit window's accident, exemption, screening and notice
// pages: the accident (F_ACC, its type in F_PASMOT), the exemptions
// (F_DISPEL) with the pupil's other ones, the screening (F_DEPINF), the weight
// (F_IMC) and the notices (F_PASAVI), each family in its own transaction,
// committed or rolled back with the visit's. Exemptions and notices are
// written at once, the accident, screening and weight at "Ok". No widget here.

#include "platform/db/FbDataSet.h"
#include "visits/PageRules.h"
#include "visits/Passage_dmd.h"

#include <QObject>
#include <QVariant>

namespace tlm::visits {

// The accident as entered (null QVariant: list left unchosen).
struct AccidentRow
{
    QDate date;
    QString time;
    QString nature; // "01" minor, "02" declared, empty: neither
    QString nomTi, prenomTi, obs;
    QDate dci, dcf, dpfs, dfs; // invalid: blank
    QVariant lieu, siege, situation, lesion, circP, circS;
};

// What the accident page hands to the save.
struct AccidentWrite
{
    bool empty = true;
    int type = 0;         // MOTID of the selected type, 0: none
    bool deleted = false; // "Supprimer" was used
    QList<QVariant> listedTypes;
    AccidentKind kind = AccidentKind::None;
    AccidentRow row;
};

// The screening as entered.
struct ScreeningEntries
{
    QString requestedBy, noticeBy; // DEPTYP, DEPAV codes, empty: none
    bool doctor = false, nurse = false, advice = false, visit = false;
    QList<QChar> items; // one per screening item: E, A, N or null
    bool observations = false;
    bool anythingSet() const;
};

// One exemption as entered in the panel.
struct ExemptionEntry
{
    QDate start, end;
    QString author;
    QString obs;
};

class TdmdPassagePages : public QObject
{
    Q_OBJECT
public:
    // The pages' data of a visit module, made once and owned by it.
    static TdmdPassagePages &of(TdmdPassage &visit);

    // ---- accident
    QList<PickItem> places();
    QList<PickItem> seats();
    QList<PickItem> lesionNatures();
    QList<PickItem> mainCircumstances();
    QList<PickItem> secondaryCircumstances(const QVariant &main);
    void openAccident();
    bool hasAccident() const { return !IBdtsAcc.isEmpty(); }
    AccidentRow accident() const;
    // The visit's accident type among its reasons: a listed one first, else
    // any accident-type row (a retired type); 0 when none.
    int accidentType(const QList<QVariant> &listedTypes) const;
    // An accident emptied on screen: its stored row goes at once, in the
    // accident transaction (committed at "Ok", rolled back by "Annuler").
    void deleteAccidentNow();
    // Save step 11; ETelmora "Impossible d'enregistrer l'accident".
    void writeAccident(const AccidentWrite &w);

    // ---- exemptions
    QList<PickItem> exemptionTypes();
    void openExemptions();
    // Records one row per type; ETelmora "Impossible de mettre à jour les
    // dispenses" with nothing written when one of them fails.
    void addExemptions(const QList<int> &types, const ExemptionEntry &e);
    // Rewrites the current exemption row (its type kept).
    void updateExemption(const ExemptionEntry &e);
    void deleteExemption();
    QList<ExemptionRow> exemptionRows() const;

    // ---- screening and weight
    void openScreening();
    // Save step 10 (pupils); ETelmora "Impossible d'enregistrer le dépistage".
    void writeScreening(const ScreeningEntries &e, const QString &weightField, const QString &heightField);

    // ---- notices
    void openNotices();
    bool hasNotice(int avisid) const;
    // The notice of a screening item inserted (RETOUR "N") or deleted at
    // once; ETelmora "Impossible de mettre à jour les avis".
    void setNotice(int avisid, bool present);
    // Posts (and writes) the notice the answer dialog edited.
    void postNotice();
    // The establishment's block of the notice to the parents: UAADNP,
    // UAASIG, UAAADR, UAALDS.
    QStringList establishmentBlock();

    db::FbTransaction IBtrnAcc;
    db::FbDataSet IBdtsAcc;
    db::FbTransaction IBtrnDisp;
    db::FbDataSet IBdtsDisp;
    db::FbQuery IBqryDispHisto;
    db::FbTransaction IBtrnDep;
    db::FbDataSet IBdtsDep, IBdtsImc;
    db::FbTransaction IBtrnAvis;
    db::FbDataSet IBdtsAvis;

    TdmdPassage &visit() const { return m_visit; }

private:
    explicit TdmdPassagePages(TdmdPassage &visit);
    int pnum() const { return m_visit.visitNumber(); }
    void reopen();
    TdmdPassage &m_visit;
};

} // namespace tlm::visits
