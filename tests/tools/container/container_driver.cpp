// TLM_Rest's program with a login typed in, for tests that drive it as a
// process (termination signals, transcripts): each time the login dialog is
// up, the next "user:password" of TLM_TEST_LOGINS is typed and accepted;
// with none left, the dialog is cancelled.

#include "platform/ui/French.h"
#include "tools/container/FSecurisation.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tlm::ui::installFrench(&app);
    QStringList logins = qEnvironmentVariable("TLM_TEST_LOGINS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QTimer typer;
    QObject::connect(&typer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QStringLiteral("LoginDialog") || !w->isVisible())
            return;
        if (logins.isEmpty()) {
            w->findChild<QPushButton *>(QStringLiteral("bbtAnnuler"))->click();
            return;
        }
        const QString login = logins.takeFirst();
        const qsizetype colon = login.indexOf(QLatin1Char(':'));
        w->findChild<QLineEdit *>(QStringLiteral("edtUserName"))->setText(login.left(colon));
        w->findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(login.mid(colon + 1));
        w->findChild<QPushButton *>(QStringLiteral("bbtOk"))->click();
    });
    typer.start(20);
    return tlm::container::runSecurisation(tlm::container::TTache::Rst);
}
