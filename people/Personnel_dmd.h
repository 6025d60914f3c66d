#pragma once
// The staff of one establishment (F_IND): the list with its counts of visits
// and accidents and its sorts through the work table T_IND, the address line
// shown and edited, and the hand entry of staff members.

#include "people/PersonList_dmd.h"

#include <QDate>

namespace tlm::people {

class TdmdPersonnel : public TdmdPersonList
{
    Q_OBJECT
public:
    TdmdPersonnel(core::TdmdMain *main, const QString &etab, QObject *parent = nullptr);

    static PersonListConfig listConfig();

    // ADRESSE: AIADCO then, for each non-blank of AIADNO, AIADBI, AIADNV,
    // AIADDV, one blank and the value (one more blank after the number).
    static QString addressLine(const QString &aiadco, const QString &no, const QString &bis, const QString &kind,
                               const QString &street);
    QString currentAddress() const;

    bool canAdd() const { return sort() == 0; }
    void beginInsert(); // ETelmora when not sorted by name
    void beginEdit();
    struct Entry
    {
        QString nom, prenom, patronyme;
        QDate naissance;        // null: blank, or not a date
        QString naissanceTyped; // the birth date's text as typed
        QString telephone;
        QString sexe = QStringLiteral("1");
        QString adresse, commune, codePostal, residence;
        bool exterieur = false;
    };
    Entry currentEntry() const;
    // The rules of an entry (name and first name filled, a real birth date
    // not after today, every text within its column); nothing when it may be
    // saved. An import applies the same rules.
    std::optional<PersonRefusal> checkEntry(const Entry &e) const;
    // Writes and saves the entry (refused as checkEntry says: ETelmora with
    // the refusal's message, nothing written). The address line goes whole into AIADCO
    // (the street columns cleared) only when it was changed. Failure: all
    // rolled back, list reopened, ETelmora.
    void saveEntry(const Entry &e);
    void deleteCurrent();

protected:
    void bindWorkRow(db::FbStatement &st, int id, const PersonIndicators &ind) override;
    void fillCalculated(db::FbRecord &rec, const PersonIndicators &ind) override;

private:
    QString m_shownAddress;
};

} // namespace tlm::people
