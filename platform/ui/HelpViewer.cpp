/*
 * A non-modal help window around a QTextBrowser that opens numbered HTML topics from a list of
 * folders. showTopic keeps one viewer for the process in a QPointer and reuses it; openTopic
 * resolves the file with topicFile, and link clicks are parsed back into topic numbers and sent to
 * openTopic. When no file exists, topic 0 becomes a generated list of the folders' HTML files and
 * other topics a French notice.
 */
#include "platform/ui/HelpViewer.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tlm::ui {

namespace {
// Becomes null when the viewer is destroyed, so the next showTopic builds a new one.
QPointer<HelpViewer> g_viewer;
}

HelpViewer::HelpViewer(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Aide"));
    setModal(false);
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    // Links between topics stay inside the help folder; other links are not followed.
    m_browser->setOpenLinks(false);
    // Only the file name of the link counts: "../x/12.html" opens topic 12, "index.html" opens
    // topic 0, anything else is ignored.
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        static const QRegularExpression re(QStringLiteral("^(\\d+)\\.html$"));
        const auto m = re.match(url.fileName());
        if (m.hasMatch())
            openTopic(m.captured(1).toInt());
        else if (url.fileName() == QLatin1String("index.html"))
            openTopic(0);
    });
    layout->addWidget(m_browser);
}

QString HelpViewer::topicFile(const QStringList &folders, int topic)
{
    // Topic 0 maps to "index.html", topic 12 to "12.html"; the first folder in the list that holds
    // the file wins.
    const QString name = topic == 0 ? QStringLiteral("index.html") : QStringLiteral("%1.html").arg(topic);
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

void HelpViewer::openTopic(int topic)
{
    // Recorded even when the topic is missing, so currentTopic reports what was asked.
    m_topic = topic;
    const QString file = topicFile(m_folders, topic);
    if (!file.isEmpty()) {
        // The search path is the topic's own folder so relative images and links inside it
        // resolve.
        m_browser->setSearchPaths({QFileInfo(file).absolutePath()});
        m_browser->setSource(QUrl::fromLocalFile(file));
        return;
    }
    if (topic == 0) {
        QStringList items;
        // Files are listed folder by folder in name order, so a name present in two folders
        // appears twice.
        for (const QString &folder : m_folders) {
            const QStringList files = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
            for (const QString &f : files)
                items << QStringLiteral("<li><a href=\"%1\">%1</a></li>").arg(f.toHtmlEscaped());
        }
        m_browser->setHtml(QStringLiteral("<h3>Rubriques d'aide</h3><ul>") + items.join(QString()) +
                           QStringLiteral("</ul>"));
        return;
    }
    m_browser->setHtml(QStringLiteral("<p>La rubrique d'aide %1 est introuvable.</p>").arg(topic));
}

HelpViewer *HelpViewer::showTopic(const QStringList &folders, int topic, QWidget *parent)
{
    // The parent is used only when the viewer is first created.
    if (!g_viewer)
        g_viewer = new HelpViewer(parent);
    // Closing then only hides the viewer, so the same window is reused by the next call.
    g_viewer->setAttribute(Qt::WA_DeleteOnClose, false);
    g_viewer->setFolders(folders);
    g_viewer->openTopic(topic);
    g_viewer->show();
    g_viewer->raise();
    return g_viewer.data();
}

} // namespace tlm::ui
