#pragma once
// "&Configurer l'imprimante": the choice of the reports' printer. The main
// window writes the name chosen to the registry value Imprimante.

#include <QDialog>
#include <optional>

class QComboBox;

namespace tlm::report {

class PrinterSetupDialog : public QDialog
{
    Q_OBJECT
public:
    // `current`: the printer name in use ("Default", an installed printer or a
    // folder pseudo-printer "dir:<folder>").
    explicit PrinterSetupDialog(const QString &current, QWidget *parent = nullptr);
    QString selectedPrinter() const;
    QComboBox *printerList() const { return list_; }
    // Adds (and selects) a folder pseudo-printer.
    void addFolder(const QString &folder);

private:
    QComboBox *list_;
};

// Shows the dialog; the printer name chosen, or nothing when cancelled.
std::optional<QString> choosePrinter(QWidget *parent, const QString &current);

} // namespace tlm::report
