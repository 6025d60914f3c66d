#pragma once
// Documents printed from the visit window's pages, each from the values the
// page shows: the accident sheet, the nurse's one-off exemption form and the
// confidential notice to the parents after a screening. Printed directly on
// the application's printer.

#include "platform/report/Report.h"

#include <QDate>

namespace tlm::reports {

struct AccidentSheet
{
    QString name;
    QString division; // empty for staff: the line is left out
    bool staff = false;
    QString kindHeading; // "scolaire du :", "du travail du :", "non scolaire du :"
    QDate date;
    QString time, place, nature; // nature "bénin", "déclaré" or empty
    QString seat, lesion, situation;
    bool declared = false;
    QDate initialCertificate, finalCertificate, presumedEnd, endOfCare;
    QString involvedName, involvedFirstNames;
    bool work = false;
    QString mainCircumstance, secondaryCircumstance;
    QString observations;
};
report::ReportDefinition accidentSheetDefinition(const AccidentSheet &s);
report::Record accidentSheetRecord(const AccidentSheet &s);
report::PrintResult printAccidentSheet(report::ReportPrinter &printer, const AccidentSheet &s);

struct ExemptionFormData
{
    QString name, division;
    bool atelier = false, eps = false;
    QDate start;
    QDate printed;
    QString nurse;
};
report::ReportDefinition exemptionFormDefinition();
report::Record exemptionFormRecord(const ExemptionFormData &d);
report::PrintResult printExemptionForm(report::ReportPrinter &printer, const ExemptionFormData &d);

// What the notice to the parents takes from the installation: the issuing
// administration, its academy and the nurse's title. Defaults below;
// TELMORA_AVIS_ADMINISTRATION, TELMORA_AVIS_ACADEMIE and TELMORA_AVIS_TITRE
// override them.
struct NoticeSettings
{
    QString administration;
    QString academie;
    QString title;
    static NoticeSettings current();
};
inline constexpr const char *kDefaultNoticeAdministration = "MINISTERE DE L'EDUCATION NATIONALE";
inline constexpr const char *kDefaultNoticeAcademie = "";
inline constexpr const char *kDefaultNoticeTitle = "L'INFIRMIER(ERE) DE L'ETABLISSEMENT";

struct ParentNoticeData
{
    QString etabName, etabSign, etabAddress, etabLocality; // UAADNP, UAASIG, UAAADR, UAALDS
    QString name, division;
    QDate printed;
    QString nurse;
};
report::ReportDefinition parentNoticeDefinition(const NoticeSettings &settings);
report::Record parentNoticeRecord(const ParentNoticeData &d);
report::PrintResult printParentNotice(report::ReportPrinter &printer, const ParentNoticeData &d);

} // namespace tlm::reports
