// The help viewer: topics by number from the help folders.

#include "platform/ui/HelpViewer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

using tlm::ui::HelpViewer;

class TestHelpViewer : public QObject
{
    Q_OBJECT

    static void write(const QString &path, const QByteArray &html)
    {
        // The parent folders are made first because the topic files sit in nested subfolders of
        // the temporary directory.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(html);
    }

private slots:
    void topicsFromTheFirstFolderHoldingThem()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("tmp/Telmora.hlp"));
        const QString second = dir.filePath(QStringLiteral("appli/help"));
        write(first + QStringLiteral("/1.html"), "<p>Sommaire <a href=\"93.html\">Etablissements</a></p>");
        write(second + QStringLiteral("/93.html"), "<p>Liste des établissements</p>");
        write(second + QStringLiteral("/1.html"), "<p>autre sommaire</p>");
        // Folders are searched in list order, and topic 1 exists in both, so the copy in the first
        // folder must be the one found.
        const QStringList folders = {first, second};
        QCOMPARE(HelpViewer::topicFile(folders, 1), first + QStringLiteral("/1.html"));
        QCOMPARE(HelpViewer::topicFile(folders, 93), second + QStringLiteral("/93.html"));
        // A number that no folder holds gives an empty path rather than an error.
        QCOMPARE(HelpViewer::topicFile(folders, 7), QString());

        // showTopic returns a viewer allocated on the heap, and the test deletes it at the end.
        HelpViewer *v = HelpViewer::showTopic(folders, 1);
        QVERIFY(v->browser()->toPlainText().contains(QStringLiteral("Sommaire")));
        // Emitting anchorClicked by hand stands in for a click on the relative link in topic 1.
        // The link resolves by number to topic 93, which only the second folder has.
        emit v->browser()->anchorClicked(QUrl(QStringLiteral("93.html")));
        QCOMPARE(v->currentTopic(), 93);
        QVERIFY(v->browser()->toPlainText().contains(QStringLiteral("Liste des établissements")));
        // A link out of the help is not followed.
        emit v->browser()->anchorClicked(QUrl(QStringLiteral("http://example.invalid/x")));
        // The current topic is still 93, so the outside link changed nothing.
        QCOMPARE(v->currentTopic(), 93);
        v->openTopic(7);
        // When a topic is missing, the page is replaced by a French not-found line that names the
        // number.
        QCOMPARE(v->browser()->toPlainText(), QStringLiteral("La rubrique d'aide 7 est introuvable."));
        v->openTopic(0);
        // Number 0 is not treated as missing: its text must mention 93.html rather than show the
        // not-found message.
        QVERIFY(v->browser()->toPlainText().contains(QStringLiteral("93.html")));
        delete v;
    }
};

QTEST_MAIN(TestHelpViewer)
#include "test_helpviewer.moc"
