// settool: drives the preference sections and the native settings store.
// The store is the current user's ($XDG_CONFIG_HOME/korvane/zephrane5d.conf);
// point XDG_CONFIG_HOME at a scratch folder to leave your own alone.
//   settool save                 factory values of every section into the store
//   settool show [GROUP]         the store file, or one [GROUP] of it
//   settool tree                 the preferences tree with keys and current values
//   settool import KEY=VALUE...  load the store, import, list who was notified
//   settool recent PATH...       add files to the recent-files list and save it
//   settool demo                 all of the above in a temporary store

#include <settings.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <string>
#include <vector>

using namespace Zp5d::Settings;

namespace {

void print(const QString& text) { std::fputs(text.toLocal8Bit().constData(), stdout); }

QString valueText(const QVariant& v)
{
    if (v.userType() == QMetaType::QStringList)
        return "[" + v.toStringList().join(", ") + "]";
    if (v.userType() == QMetaType::QColor)
        return v.value<QColor>().name().toUpper();
    if (v.userType() == QMetaType::QFont)
        return v.value<QFont>().toString();
    if (v.userType() == QMetaType::QByteArray)
        return QString("%1 bytes").arg(v.toByteArray().size());
    return v.toString();
}

class Recorder : public Zp5d::CSubscriber {
public:
    Recorder() : m_sections(allSections())
    {
        for (auto& s : m_sections)
            s.publisher->subscribe(this);
    }
    ~Recorder() override
    {
        for (auto& s : m_sections)
            s.publisher->unsubscribe(this);
    }
    void update(Zp5d::CPublisher* publisher) override
    {
        for (auto& s : m_sections)
            if (s.publisher == publisher)
                log << s.className;
    }
    QStringList log;

private:
    std::vector<SSectionRef> m_sections;
};

QString storeFile() { return CNativeStore().fileName(); }

int save()
{
    createAll();
    saveAll();
    const QString file = storeFile();
    QFile f(file);
    int keys = 0;
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QByteArray& line : f.readAll().split('\n'))
            keys += line.contains('=') ? 1 : 0;
    print(QString("saved factory values to %1: %2 keys\n").arg(file).arg(keys));
    return 0;
}

int show(const QString& group)
{
    QFile f(storeFile());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        print(QString("settool: no store at %1\n").arg(f.fileName()));
        return 1;
    }
    bool inGroup = group.isEmpty();
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (!group.isEmpty() && line.startsWith('['))
            inGroup = (line == "[" + group + "]");
        if (inGroup)
            print(line + "\n");
    }
    return 0;
}

void printNode(QTreeWidgetItem* node, int depth)
{
    QString line = QString(depth * 2, ' ') + node->text(0);
    const QString key = node->data(0, kKeyRole).toString();
    if (!key.isEmpty())
        line += QString("   %1 = %2").arg(key, valueText(node->data(0, kValueRole)));
    print(line + "\n");
    for (int i = 0; i < node->childCount(); ++i)
        printNode(node->child(i), depth + 1);
}

int tree(bool sectionsOnly)
{
    createAll();
    loadAll();
    QTreeWidget widget;
    buildPreferenceTree(&widget);
    QTreeWidgetItem* all = widget.topLevelItem(0);
    if (sectionsOnly) {
        print(all->text(0) + "\n");
        for (int i = 0; i < all->childCount(); ++i)
            print(QString("  %1 (%2 nodes)\n").arg(all->child(i)->text(0)).arg(all->child(i)->childCount()));
    } else {
        printNode(all, 0);
    }
    return 0;
}

int import(const QStringList& assignments)
{
    createAll();
    loadAll();
    ImportMap map;
    for (const QString& a : assignments) {
        const int eq = a.indexOf('=');
        if (eq <= 0) {
            print(QString("settool: expected KEY=VALUE, got '%1'\n").arg(a));
            return 2;
        }
        map[a.left(eq)] = a.mid(eq + 1);
    }
    Recorder recorder;
    importSections(map);
    print(QString("notified: %1\n").arg(recorder.log.isEmpty() ? "nobody" : recorder.log.join(", ")));
    for (const auto& entry : map)
        print(QString("left in the map (no such item): %1\n").arg(entry.first));
    return 0;
}

int recent(const QStringList& paths)
{
    createAll();
    loadAll();
    CRecentFiles& mru = CMainWindow::instance().recentFiles();
    for (const QString& path : paths)
        mru.addFile(path);
    saveAll();
    print(QString("recent files: %1\n").arg(mru.recentFiles().value().join(" | ")));
    return 0;
}

int demo()
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    print("== settool save (into a temporary store)\n");
    save();
    print("== settool show Camera\n");
    show("Camera");
    print("== settool import /TwodDraw/EdgeWidth=3 /Camera/Fovy=30 /Axis/Visibility=true /No/Such=1\n");
    import({"/TwodDraw/EdgeWidth=3", "/Camera/Fovy=30", "/Axis/Visibility=true", "/No/Such=1"});
    print("== settool recent a/1.str a/2.plt a/3.str a/1.str b/4.str b/5.str\n");
    recent({"a/1.str", "a/2.plt", "a/3.str", "a/1.str", "b/4.str", "b/5.str"});
    print("== preferences tree, sections only\n");
    return tree(true);
}

int usage()
{
    std::fprintf(stderr,
                 "usage: settool save | show [GROUP] | tree | import KEY=VALUE... | recent PATH... | demo\n"
                 "  works on $XDG_CONFIG_HOME/korvane/zephrane5d.conf (demo: a temporary store)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The tree needs a widget; no display is needed for it.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args[0];
    if (command == "save" && args.size() == 1)
        return save();
    if (command == "show" && args.size() <= 2)
        return show(args.value(1));
    if (command == "tree" && args.size() == 1)
        return tree(false);
    if (command == "import" && args.size() >= 2)
        return import(args.mid(1));
    if (command == "recent" && args.size() >= 2)
        return recent(args.mid(1));
    if (command == "demo" && args.size() == 1)
        return demo();
    return usage();
}
