// The detail of one operation of the history (read-only).
#pragma once

#include "maintlib/UDMSvg.h"

#include <QDialog>

class QLineEdit;

namespace svg {

class TFormDetailOperation : public QDialog
{
    Q_OBJECT
public:
    TFormDetailOperation(const maint::TDMSvgOperation &op, const QString &server, QWidget *parent = nullptr);
    // "Optimisation", "Restauration" or "Sauvegarde".
    static QString TypeOf(const maint::TDMSvgOperation &op);
    // The zip's size, or "information non disponible" when it is gone.
    static QString TailleOf(const QString &zip);

    QLineEdit *edtGroupe;
    QLineEdit *edtApplication;
    QLineEdit *edtServeur;
    QLineEdit *edtNumero;
    QLineEdit *edtType;
    QLineEdit *edtDate;
    QLineEdit *edtMachine;
    QLineEdit *edtUtilisateur;
    QLineEdit *edtSauvegarde;
    QLineEdit *edtTaille;
    QLineEdit *edtCommentaires;
};

} // namespace svg
