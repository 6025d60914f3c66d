/*
 * Small builders shared by the import windows. Each widget gets the object name its caller passes.
 * Buttons never become the default, so Return does not press them. Texts stored with "\r\n" breaks
 * are turned into the "\n" breaks a label shows.
 */
#include "imports/ImportCommon.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tlm::imports {

QString unexpectedFailureText(const QString &importName)
{
    return QStringLiteral("Problème avec la récupération ") + importName;
}

void setupImportDialog(QDialog *dialog, const char *name, const QString &caption)
{
    dialog->setObjectName(QLatin1String(name));
    dialog->setWindowTitle(caption);
    // ApplicationModal blocks input to every other window of the application while the import
    // window is open, not only to its parent.
    dialog->setWindowModality(Qt::ApplicationModal);
    // Only the context-help hint is cleared; the other flags the dialog already has are kept.
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, a button that gets the focus does not become the default, so Return
    // does not press it.
    b->setAutoDefault(false);
    return b;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, bool bold)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QPushButton *makeBrowseButton(QWidget *parent)
{
    QPushButton *b = makeButton(parent, "bbtParcourir", QStringLiteral("..."));
    b->setFixedWidth(32);
    return b;
}

QLineEdit *makeYearEdit(QWidget *parent, const QString &year)
{
    auto *e = new QLineEdit(year, parent);
    e->setObjectName(QStringLiteral("edtAnnee"));
    // The year is two characters long: its last two digits, e.g. "24".
    e->setMaxLength(2);
    e->setFixedWidth(48);
    QFont bold = e->font();
    bold.setBold(true);
    e->setFont(bold);
    return e;
}

QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    // The stretch goes in first, so it pushes the buttons to the right edge; they keep the order
    // given.
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

QString onScreen(QString text)
{
    // "\r\n" is replaced before a lone "\r", so "a\r\nb" gives "a\nb" rather than "a\n\nb".
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace tlm::imports
