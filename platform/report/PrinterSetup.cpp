/*
 * Lets the user pick the reports' printer from a combo box whose item data holds the printer name.
 * The first entry is the default printer, followed by the installed printers and folder
 * pseudo-printers. choosePrinter runs the dialog modally and reads the selection afterwards.
 */
#include "platform/report/PrinterSetup.h"
#include "platform/ui/DialogButtons.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/report/ReportPrinter.h"

namespace tlm::report {

PrinterSetupDialog::PrinterSetupDialog(const QString &current, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgConfigImprimante"));
    setWindowTitle(QStringLiteral("Configuration de l'impression"));
    list_ = new QComboBox(this);
    list_->setObjectName(QStringLiteral("cbxImprimante"));
    list_->addItem(QStringLiteral("Imprimante par défaut"), ReportPrinter::defaultName());
    for (const QString &name : ReportPrinter::installedPrinters())
        list_->addItem(name, name);
    // A blank current name counts as the default printer.
    const QString cur = current.trimmed().isEmpty() ? ReportPrinter::defaultName() : current.trimmed();
    int index = list_->findData(cur);
    // The lookup is exact, so "default" written with other letter case still selects the first
    // entry.
    if (index < 0 && cur.compare(ReportPrinter::defaultName(), Qt::CaseInsensitive) == 0)
        index = 0;
    // The unknown name is added as its own entry, so accepting the dialog without changes gives
    // back the same name.
    if (index < 0) { // a folder, or a printer not installed any more: kept visible
        list_->addItem(cur, cur);
        index = list_->count() - 1;
    }
    list_->setCurrentIndex(index);

    QDialogButtonBox *buttons = ui::makeOkCancel(this).box;
    auto *folder = buttons->addButton(QStringLiteral("Dossier..."), QDialogButtonBox::ActionRole);
    folder->setObjectName(QStringLiteral("bbtDossier"));
    connect(folder, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Dossier d'impression"));
        if (!dir.isEmpty())
            addFolder(dir);
    });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Imprimante :"), list_);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(buttons);
}

void PrinterSetupDialog::addFolder(const QString &folder)
{
    // The folder gets the pseudo-printer prefix; choosing the same folder again selects its
    // existing entry instead of adding a duplicate.
    const QString name = ReportPrinter::folderPrefix() + folder;
    int index = list_->findData(name);
    if (index < 0) {
        list_->addItem(name, name);
        index = list_->count() - 1;
    }
    list_->setCurrentIndex(index);
}

QString PrinterSetupDialog::selectedPrinter() const
{
    return list_->currentData().toString();
}

std::optional<QString> choosePrinter(QWidget *parent, const QString &current)
{
    PrinterSetupDialog dlg(current, parent);
    // Any result other than Accepted, including closing the window, counts as cancelled.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.selectedPrinter();
}

} // namespace tlm::report
