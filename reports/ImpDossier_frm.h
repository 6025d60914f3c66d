#pragma once
// "Dossier des élèves": the seven documents of the pupils' files.

#include "reports/ImpDossier_dmd.h"
#include "reports/ImpList_frm.h"

class QCheckBox;

namespace tlm::reports {

class TfrmImpDossier : public TfrmImpList
{
    Q_OBJECT
public:
    TfrmImpDossier(core::TdmdMain *main, const QString &etab, report::ReportPrinter *printer,
                   QWidget *parent = nullptr);
    ~TfrmImpDossier() override;

    TdmdImpDossier *dmd() const { return m_dmd.get(); }
    // The box of a document (documents are numbered in the printing order of DossierDoc).
    QCheckBox *box(DossierDoc doc) const { return documentBox(int(doc)); }
    QCheckBox *cbxTriDate = nullptr; // "Triée par date"

protected:
    std::optional<report::PageModel> buildDocument(int doc) override;

private:
    std::unique_ptr<TdmdImpDossier> m_dmd;
};

void registerImpDossier(frame::TFrameRegistry &frame);

} // namespace tlm::reports
