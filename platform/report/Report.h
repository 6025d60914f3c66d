#pragma once
// The report engine in one include.
//
// How a printed document is made:
//   1. The data module fills the rows completely (Rows: records of QVariant
//      fields by name, with named child sets for sub-lists); marks, totals and
//      numbering are computed there, as plain functions over the rows.
//   2. The window builds a ReportDefinition in code: page (size, orientation,
//      margins in mm), bands (title, page header, column header, groups with
//      their header and footer, detail, summary, page footer) and their
//      elements (text, line, box, image, sub-list, bar chart), each with a
//      stable tag. Column titles written vertically are TRotatedLabel
//      elements at 90 degrees. Page numbers and dates are system texts:
//      "{page}", "{pages}", "{grouppage}", "{grouppages}", "{date}", "{time}".
//   3. layoutReport() gives the page model, measured once on the reference
//      device (1/600 inch, fonts without hinting).
//   4. The page model goes to showPreview() ("Aperçu"), to
//      ReportPrinter::print() ("OK": no dialog unless asked), to exportPdf(),
//      or to PageModel::writeJson().
//
// The application's printer is a ReportPrinter named by the registry value
// Imprimante: "Default", an installed printer, or "dir:<folder>" (each job
// written there as job-NNNN.pdf and job-NNNN.json). choosePrinter() is the
// "&Configurer l'imprimante" dialog. A printer that is missing or fails shows
// the printing error through the message service; the program goes on.
//
// Layout, measuring and rendering run on the user-interface thread.

#include "platform/report/Layout.h"
#include "platform/report/Measure.h"
#include "platform/report/PageModel.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/Render.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportDefinition.h"
#include "platform/report/ReportMessages.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/RotatedLabel.h"
