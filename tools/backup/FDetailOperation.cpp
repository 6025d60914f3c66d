/*
 * Shows one history operation in a read-only dialog with three framed panels: where the
 * application is installed, what the operation was, and its comment. Two static helpers turn raw
 * fields into display text, TypeOf for the kind and TailleOf for the archive size, and they can be
 * called without a window. The history window builds this dialog from its copied operation and the
 * server text it has already computed.
 */
#include "tools/backup/FDetailOperation.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace svg {

using namespace maint;

QString TFormDetailOperation::TypeOf(const TDMSvgOperation &op)
{
    // The optimisation comment wins over the kind, so an optimisation recorded with kind R still
    // reads Optimisation; any kind other than R, an empty one included, reads Sauvegarde.
    if (op.Comment == "Mode optimisation")
        return "Optimisation";
    return op.Kind == "R" ? "Restauration" : "Sauvegarde";
}

QString TFormDetailOperation::TailleOf(const QString &zip)
{
    // A blank path is tested first, so no file lookup is made for it; a zip deleted since the
    // operation gets the same text.
    if (IsBlank(zip) || !FileExists(zip))
        return "information non disponible";
    return SizeText(QFileInfo(NativePath(zip)).size());
}

TFormDetailOperation::TFormDetailOperation(const TDMSvgOperation &op, const QString &server, QWidget *parent)
    : QDialog(parent)
{
    setObjectName("FormDetailOperation");
    setWindowTitle("Détail d'une opération");
    setMinimumWidth(480);
    auto *layout = new QVBoxLayout(this);
    auto field = [this](QFormLayout *form, const QString &label, const QString &value, const char *name) {
        auto *edit = new QLineEdit(value, this);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        // The cursor is put at the start so a long path or comment shows its beginning rather than
        // its end.
        edit->setCursorPosition(0);
        form->addRow(label, edit);
        return edit;
    };
    auto panel = [this, layout] {
        auto *box = new QGroupBox(this);
        auto *form = new QFormLayout(box);
        layout->addWidget(box);
        return form;
    };
    QFormLayout *f1 = panel();
    edtGroupe = field(f1, "Groupe : ", op.GroupCaption, "edtGroupe");
    edtApplication = field(f1, "Application : ", op.ModuleName, "edtApplication");
    edtServeur = field(f1, "Installée sur : ", server, "edtServeur");
    QFormLayout *f2 = panel();
    edtNumero = field(f2, "Opération N° :", QString::number(op.OpId), "edtNumero");
    edtType = field(f2, "Type : ", TypeOf(op), "edtType");
    edtDate = field(f2, "Effectuée le :", op.When.toString("dd/MM/yyyy hh:mm"), "edtDate");
    edtMachine = field(f2, "Sur la machine :", op.Machine, "edtMachine");
    edtUtilisateur = field(f2, "Par l'utilisateur :", op.User, "edtUtilisateur");
    edtSauvegarde = field(f2, "Sauvegarde :", op.Zip, "edtSauvegarde");
    edtTaille = field(f2, "Taille du fichier :", TailleOf(op.Zip), "edtTaille");
    QFormLayout *f3 = panel();
    edtCommentaires = field(f3, "Commentaires : ", op.Comment, "edtCommentaires");
    auto *ok = new QPushButton("OK", this);
    ok->setObjectName("bbtOk");
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace svg
