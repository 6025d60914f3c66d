#pragma once
// What the three pupil imports (VERLIS, KDM, ECOLE) say and do alike: their
// shared texts and the small builders of their windows.

#include <QString>

#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tlm::imports {

// Shown (information) when the user stops a run: the import transaction
// has been rolled back.
inline const QString kCancelledText = QStringLiteral("Récupération annulée : aucune donnée n'a été modifiée.");

// The end panel of the VERLIS and KDM runs, over its "Oui" and "Non".
inline const QString kFinishedText =
    QStringLiteral("Récupération terminée.\r\nVoulez-vous relancer une autre récupération ?");

// "Problème avec la récupération VERLIS" / "... KDM" / "... ECOLE": the text of
// an unexpected error escaping one of the import windows.
QString unexpectedFailureText(const QString &importName);

// An import window: named, captioned, application-modal, without the title
// bar's "?".
void setupImportDialog(QDialog *dialog, const char *name, const QString &caption);

// A named button that does not become the default one when it has the focus.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &text);
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, bool bold = false);
// The "..." button beside a file or folder ("bbtParcourir").
QPushButton *makeBrowseButton(QWidget *parent);
// The two digits of the school year ("edtAnnee", bold).
QLineEdit *makeYearEdit(QWidget *parent, const QString &year);
// Buttons in a row, to the right.
QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons);

// A text with its "\r\n" (or "\r") line breaks, as a label shows it.
QString onScreen(QString text);

} // namespace tlm::imports
