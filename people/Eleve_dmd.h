#pragma once
// The pupils of one establishment: the list with its indicators (infirmary
// file, pathologies, vaccinations, to see again, counts of visits and
// accidents), the sorts through the work table T_ELE, the details of the
// current pupil, the hand entry of pupils and the clearing of "A revoir".

#include "people/PersonList_dmd.h"

#include <QDate>

namespace tlm::people {

class TdmdEleve : public TdmdPersonList
{
    Q_OBJECT
public:
    TdmdEleve(core::TdmdMain *main, const QString &etab, QObject *parent = nullptr);

    static PersonListConfig listConfig();

    // Detail queries following the current pupil.
    db::FbQuery IBqryResp;      // guardians (F_ERE)
    db::FbQuery IBqryEtabPrec;  // previous establishment (F_ETO, ETOCOD_EP)
    db::FbQuery IBqryEtabAD;    // last year's establishment (F_ETO, ETOCOD_AD)
    db::FbQuery IBqryAdresse;   // the pupil's own address (F_EAP)
    db::FbQuery IBqryRegimes;   // regimes (F_TABN "RG")
    db::FbQuery IBqryLiens;     // family links (F_TABN "LP")
    db::FbQuery IBqryDivisions; // the establishment's divisions
    db::FbQuery IBqryMef;       // training labels (F_MEF)
    db::FbQuery IBqryFicheEtab; // "Fiche établissement"

    // Opens the list and the detail queries (ETelmora "Impossible d'accéder
    // aux informations des élèves").
    void openAll();
    void updateDetails();

    // Only pupils entered by hand (PRESENT "A") can be changed or deleted.
    bool currentIsHandEntered() const;
    bool hasAddress() const; // an F_EAP row with EAPADRE
    QString regimeLabel(const QString &code) const;
    QString linkLabel(const QString &code) const;
    QString mefLabel() const;

    // ---- hand entry (Ajouter / Modifier / Supprimer)
    bool canAdd() const { return sort() == 0; }
    // Inserts a new row with its defaults (ETelmora when not sorted by name).
    void beginInsert();
    // Edits the current pupil (ETelmora when not entered by hand).
    void beginEdit();
    struct Entry
    {
        QString nom, prenom;
        QDate naissance;        // null: blank, or not a date
        QString naissanceTyped; // the birth date's text as typed
        QString sexe = QStringLiteral("M");
        QString regime = QStringLiteral("0");
        QString division = QStringLiteral("AUTRE");
        QString divers;
    };
    Entry currentEntry() const;
    // The rules of an entry (surname, first names and a real birth date not
    // after today; every text within its column); nothing when it may be
    // saved. Imports and the year change apply the same rules.
    std::optional<PersonRefusal> checkEntry(const Entry &e) const;
    // Refused as checkEntry says (ETelmora with the refusal's message,
    // nothing written). Writes the entry into the row being inserted or edited, saves and
    // commits, reopens the list on the pupil and empties T_ELE. On failure:
    // everything rolled back, list reopened, ETelmora (creation or update).
    void saveEntry(const Entry &e);
    // Deletes the current pupil (entered by hand only). ETelmora
    // "Impossible de supprimer l'élève".
    void deleteCurrent();

    // Clears "A revoir" of the current pupil in this establishment; the
    // sort and the current pupil stay.
    void clearToSeeAgain();
    // The F_ETO row of that code (ETelmora "Impossible d'ouvrir la fiche établissement").
    void openFicheEtab(const QString &code);

protected:
    void computeOwnIndicators(QHash<int, PersonIndicators> &ind) override;
    void bindWorkRow(db::FbStatement &st, int id, const PersonIndicators &ind) override;
    void fillCalculated(db::FbRecord &rec, const PersonIndicators &ind) override;

private:
    void openQuery(db::FbQuery &q, const QString &sql, const QList<QPair<QString, QVariant>> &params);
};

// "PU-PAI-PPS" of an infirmary file (flags "O"), "*" with none.
QString infirmaryIndicator(const QString &pu, const QString &pai, const QString &hand);
// "A-M", "A", "M" or "*" for a pathology file.
QString pathologyIndicator(const QString &allergies, const QString &medicines);

} // namespace tlm::people
