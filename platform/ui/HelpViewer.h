#pragma once
// The help of the programs: HTML topics keyed by number ("<n>.html") in a
// help folder, shown by a small viewer window. Topic 0 is the index (the
// search page): "index.html" when present, else the list of the topics.

#include <QDialog>
#include <QStringList>

class QTextBrowser;

namespace tlm::ui {

class HelpViewer : public QDialog
{
    Q_OBJECT
public:
    explicit HelpViewer(QWidget *parent = nullptr);

    // Shows a topic from the first folder that holds it (one viewer per
    // program, reused); a missing topic shows a short French notice.
    static HelpViewer *showTopic(const QStringList &folders, int topic, QWidget *parent = nullptr);
    // The file of a topic in the folders ("" when none holds it).
    static QString topicFile(const QStringList &folders, int topic);

    void setFolders(const QStringList &folders) { m_folders = folders; }
    void openTopic(int topic);
    int currentTopic() const { return m_topic; }
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
    QStringList m_folders;
    int m_topic = -1;
};

} // namespace tlm::ui
