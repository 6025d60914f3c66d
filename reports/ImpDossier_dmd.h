#pragma once
// The pupils' files: infirmary sheets, pathology sheets, the lists of pupils
// with a care plan, an emergency protocol or a schooling plan, the pupils to
// be seen again and the pupils' last body-mass index. Pupils who have left
// are never printed.

#include "reports/PrintLists.h"

namespace tlm::reports {

enum class DossierDoc {
    FichInf,
    FichPath,
    PAI,
    Urgence,
    PPS,
    ARevoir,
    IMC
};

// The title of a document for a division choice.
QString dossierTitle(DossierDoc doc, const DivisionChoice &choice);
// The message shown instead of a document without any row.
QString dossierEmptyMessage(DossierDoc doc, const DivisionChoice &choice);

// Numbers as printed in the body-mass list, with the locale's decimal separator.
QString printedWeight(const QVariant &poids);                         // "#00.0" of the digits and comma kept
QString printedHeight(const QVariant &taille);                        // "0.00"
QString bodyMassIndex(const QVariant &poids, const QVariant &taille); // "00.00", empty when unreadable or 0

class TdmdImpDossier : public TdmdImpList
{
    Q_OBJECT
public:
    using TdmdImpList::TdmdImpList;

    // `byDate`: the body-mass list sorted by the date of the last index.
    // ETelmora with the step's message on failure.
    PreparedList prepare(DossierDoc doc, const DivisionChoice &choice, const QDate &today, bool byDate = false);

private:
    report::Rows sheets(const DivisionChoice &choice);
    report::Rows pathologies(const DivisionChoice &choice);
    report::Rows plans(DossierDoc doc, const DivisionChoice &choice);
    report::Rows toSeeAgain(const DivisionChoice &choice);
    report::Rows bodyMass(const DivisionChoice &choice, bool byDate);
};

} // namespace tlm::reports
