#pragma once
// Documents printed from the visit window: the confidential notes of a visit
// and the visit document, whole or in its notice form for the family (the
// establishment's name and locality under the title, without liaisons,
// needs and the confidential part). Printed directly on the application's
// printer; a printer failure shows its own error.

#include "platform/report/Report.h"

#include <QDate>

namespace tlm::db {
class FbTransaction;
}

namespace tlm::core {
class TdmdMain;
}

namespace tlm::reports {

report::ReportDefinition confidentialNotesDefinition();
report::PrintResult printConfidentialNotes(report::ReportPrinter &printer, const QString &name, const QDate &date,
                                           const QString &arrival, const QString &notes);

// The identity block of the visit documents (name, date and times,
// division, boarding status, nurse) from `y` mm down; returns the y below it.
double addVisitIdentity(report::Band &band, double y);

// The visit document. notice: the family's notice form.
report::ReportDefinition visitDocumentDefinition(bool notice);
// The row of the visit document; ETelmora "Problème dans le fichier des
// passages" when the visit cannot be read. The identity fields are those
// addVisitIdentity() prints; PERSNUM is the visit's person.
report::Record visitDocumentRecord(core::TdmdMain &main, int pnum, bool notice);
report::Record visitDocumentRecord(core::TdmdMain &main, db::FbTransaction &tr, int pnum, bool notice);
report::PrintResult printVisitNotice(core::TdmdMain &main, report::ReportPrinter &printer, int pnum);

} // namespace tlm::reports
