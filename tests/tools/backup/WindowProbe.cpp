// A probe the program tests load into a program under test (LD_PRELOAD):
// once the program's application object exists, it writes what its windows
// show into the file named by TELMORA_WINDOW_PROBE, anew each time that
// changes (the file is replaced whole, never seen half-written). The program
// itself knows nothing of it.
//
// One JSON object per visible top-level window, in a list:
//   {"class", "name", "title", "modal",
//    "buttons": [{"name", "text", "enabled"}],
//    "trees": [{"name", "items": ["root", "root/child", ...]}]}

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace {

void addItems(QTreeWidgetItem *item, const QString &prefix, QJsonArray &out)
{
    const QString path = prefix.isEmpty() ? item->text(0) : prefix + "/" + item->text(0);
    out.append(path);
    for (int i = 0; i < item->childCount(); ++i)
        addItems(item->child(i), path, out);
}

QJsonObject describe(QWidget *window)
{
    QJsonArray buttons;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(window) && b->window() == window)
            buttons.append(QJsonObject{{"name", b->objectName()}, {"text", b->text()}, {"enabled", b->isEnabled()}});
    QJsonArray trees;
    for (QTreeWidget *tree : window->findChildren<QTreeWidget *>()) {
        if (tree->window() != window)
            continue;
        QJsonArray items;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            addItems(tree->topLevelItem(i), {}, items);
        trees.append(QJsonObject{{"name", tree->objectName()}, {"items", items}});
    }
    return {{"class", window->metaObject()->className()},
            {"name", window->objectName()},
            {"title", window->windowTitle()},
            {"modal", window->isModal()},
            {"buttons", buttons},
            {"trees", trees}};
}

void startProbe()
{
    const QString target = qEnvironmentVariable("TELMORA_WINDOW_PROBE");
    // The tools the program starts are not probed.
    ::unsetenv("LD_PRELOAD");
    if (target.isEmpty())
        return;
    auto *timer = new QTimer(QCoreApplication::instance());
    auto last = std::make_shared<QByteArray>();
    QObject::connect(timer, &QTimer::timeout, [target, last] {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return; // a program without windows
        QJsonArray windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                windows.append(describe(w));
        const QByteArray json = QJsonDocument(windows).toJson(QJsonDocument::Compact);
        if (json == *last)
            return;
        QFile f(target + ".part");
        if (!f.open(QIODevice::WriteOnly) || f.write(json) != json.size())
            return;
        f.close();
        QFile::remove(target);
        if (f.rename(target))
            *last = json;
    });
    timer->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
