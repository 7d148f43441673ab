// settool: drives the preference sections and the native settings store.
// The store is the current user's ($XDG_CONFIG_HOME/korvane/zephrane5d.conf);
// point XDG_CONFIG_HOME at a scratch folder to leave your own alone.
//   settool save                 factory values of every section into the store
//   settool show [GROUP]         the store file, or one [GROUP] of it
//   settool tree                 the preferences tree with keys and current values
//   settool import KEY=VALUE...  load the store, import, list who was notified
//   settool recent PATH...       add files to the recent-files list and save it
//   settool material NAME...     look materials up (unknown ones are added) and save
//   settool workdir [DIR]        the run's working directory by the remember rule
//   settool demo                 all of the above in a temporary store

#include <framework/settings/settings.h>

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

// Lists, colours, fonts and byte arrays get their own form, and everything else uses the variant's
// own text. The list a, b becomes "[a, b]", and a byte array of 12 bytes shows only "12 bytes"
// rather than its content.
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

// Subscribes to every settings section for as long as it lives and logs the class name of each one
// that notifies. Where it is created decides what is seen: the commands build it after loadAll(),
// so loading does not show up in the log.
class Recorder : public Zp5d::CSubscriber {
public:
    Recorder() : m_sections(allSections())
    {
        for (auto& s : m_sections)
            s.publisher->subscribe(this);
    }
    ~Recorder() override
    {
        // Uses the list stored by the constructor, so each subscribe has its counterpart. Without
        // this the publishers would keep a pointer to a destroyed object.
        for (auto& s : m_sections)
            s.publisher->unsubscribe(this);
    }
    void update(Zp5d::CPublisher* publisher) override
    {
        // The notification carries only the publisher, so its address is matched against the
        // sections to find the name. A section that notifies twice is logged twice.
        for (auto& s : m_sections)
            if (s.publisher == publisher)
                log << s.className;
    }
    QStringList log;

private:
    std::vector<SSectionRef> m_sections;
};

QString storeFile() { return CNativeStore().fileName(); }

// Saves every section; false, with the cause on standard error, when the
// store could not be written (it then stays as it was).
bool saved()
{
    // saveAll() returns the cause as text, and an empty text means success.
    const QString cause = saveAll();
    if (cause.isEmpty())
        return true;
    std::fprintf(stderr, "settool: the settings were not saved: %s\n", cause.toLocal8Bit().constData());
    return false;
}

int save()
{
    // There is no loadAll() here, unlike in the other commands: the sections still hold their
    // factory values in a fresh run, and those are what gets written.
    createAll();
    if (!saved())
        return 1;
    const QString file = storeFile();
    QFile f(file);
    int keys = 0;
    // The file is read back to count its keys. Lines with '=' count, group headers and blank lines
    // do not; a file that cannot be opened leaves the count at 0.
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QByteArray& line : f.readAll().split('\n'))
            keys += line.contains('=') ? 1 : 0;
    print(QString("saved factory values to %1: %2 keys\n").arg(file).arg(keys));
    return 0;
}

// An empty group prints the whole file.
int show(const QString& group)
{
    QFile f(storeFile());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        print(QString("settool: no store at %1\n").arg(f.fileName()));
        return 1;
    }
    bool inGroup = group.isEmpty();
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
        // Each line starting with '[' switches printing on or off, and the whole header has to
        // match. For "Camera", printing starts with the line "[Camera]" itself and stops at the
        // next header.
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
    // The key and value are kept as item data in column 0. Nodes without a key, such as headings,
    // print only their title.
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
    // The widget is filled but never shown. It owns the items, so it must stay alive while they
    // are printed.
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
        // The first '=' splits the word, so "/A=b=c" gives the key "/A" and the value "b=c". A
        // missing '=' (-1) and an empty key (0) are both refused, and nothing has been imported by
        // then.
        if (eq <= 0) {
            print(QString("settool: expected KEY=VALUE, got '%1'\n").arg(a));
            return 2;
        }
        map[a.left(eq)] = a.mid(eq + 1);
    }
    // Created after loading and before the import, so the log holds only what the import itself
    // caused.
    Recorder recorder;
    importSections(map);
    print(QString("notified: %1\n").arg(recorder.log.isEmpty() ? "nobody" : recorder.log.join(", ")));
    // Entries still in the map after the import are reported as unknown items. The new values are
    // not written to the store here; a caller that wants them kept has to call saved().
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
    if (!saved())
        return 1;
    print(QString("recent files: %1\n").arg(mru.recentFiles().value().join(" | ")));
    return 0;
}

int material(const QStringList& names)
{
    createAll();
    loadAll();
    Recorder recorder;
    for (const QString& name : names) {
        const CMaterialEntry& entry = CMaterials::instance().findOrAddMaterial(name);
        // The first call fills %1 to %3 and the second fills the remaining %4 and %5.
        print(QString("%1: entry %2, colour %3, on key %4, user %5\n")
                  .arg(name, entry.indexText(), entry.color().value().name().toUpper())
                  .arg(entry.onkey().value() ? "yes" : "no", entry.user().value() ? "yes" : "no"));
    }
    // Printed before saving, so the list of notified sections appears even when the store cannot
    // be written.
    print(QString("notified: %1\n").arg(recorder.log.isEmpty() ? "nobody" : recorder.log.join(", ")));
    return saved() ? 0 : 1;
}

int workdir(const QString& dir)
{
    createAll();
    loadAll();
    CGeneral& general = CGeneral::instance();
    print(QString("remember: %1, stored: '%2'\n")
              .arg(general.rememberWorkingDirectory().value() ? "on" : "off", general.workingDirectoryItem().value()));
    // Without a folder the command only reports; with one, it is set and saved before the result
    // is printed.
    if (!dir.isEmpty()) {
        general.setWorkingDirectory(dir);
        if (!saved())
            return 1;
    }
    print(QString("run's working directory: '%1'\n").arg(general.workingDirectory()));
    return 0;
}

int demo()
{
    QTemporaryDir dir;
    // Must come before any settings object is created, because a new path applies only to objects
    // made afterwards. From here on the steps use the temporary folder, which goes away with dir.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    print("== settool save (into a temporary store)\n");
    save();
    print("== settool show Camera\n");
    show("Camera");
    print("== settool import /TwodDraw/EdgeWidth=3 /Camera/Fovy=30 /Axis/Visibility=true /No/Such=1\n");
    import({"/TwodDraw/EdgeWidth=3", "/Camera/Fovy=30", "/Axis/Visibility=true", "/No/Such=1"});
    print("== settool recent a/1.str a/2.plt a/3.str a/1.str b/4.str b/5.str\n");
    recent({"a/1.str", "a/2.plt", "a/3.str", "a/1.str", "b/4.str", "b/5.str"});
    print("== settool material Air Gas Foo gas Foo\n");
    material({"Air", "Gas", "Foo", "gas", "Foo"});
    print("== settool import /Miscellaneous/RememberWorkingDirectory=true; settool workdir /data/run1; settool workdir\n");
    import({"/Miscellaneous/RememberWorkingDirectory=true"});
    // import() changes only the values in memory, and workdir() starts with loadAll(). The
    // remember flag must therefore be in the store first.
    if (!saved())
        return 1;
    workdir("/data/run1");
    // The empty folder makes this call a plain report, which shows what the previous call left
    // behind.
    workdir(QString());
    print("== light directions and the style of curve 31\n");
    const QVector3D d0 = CLight0::instance().direction(), d1 = CLight1::instance().direction();
    print(QString("Light 0 (%1, %2, %3), Light 1 (%4, %5, %6)\n")
              .arg(d0.x(), 0, 'f', 3).arg(d0.y(), 0, 'f', 3).arg(d0.z(), 0, 'f', 3)
              .arg(d1.x(), 0, 'f', 3).arg(d1.y(), 0, 'f', 3).arg(d1.z(), 0, 'f', 3));
    const SSequenceStyle style = sequenceStyle(31);
    print(QString("curve 31: colour %1, line %2, mark %3\n").arg(style.color.name().toUpper()).arg(style.line).arg(style.mark));
    print("== preferences tree, sections only\n");
    return tree(true);
}

int usage()
{
    std::fprintf(stderr,
                 "usage: settool save | show [GROUP] | tree | import KEY=VALUE... | recent PATH... | material NAME...\n"
                 "               | workdir [DIR] | demo\n"
                 "  works on $XDG_CONFIG_HOME/korvane/zephrane5d.conf (demo: a temporary store)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The tree needs a widget; no display is needed for it.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QApplication is required because the preferences tree is built in a QTreeWidget.
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args[0];
    if (command == "save" && args.size() == 1)
        return save();
    // value(1) gives an empty string when the word is missing, which show() takes as the whole
    // file and workdir() as a report only.
    if (command == "show" && args.size() <= 2)
        return show(args.value(1));
    if (command == "tree" && args.size() == 1)
        return tree(false);
    if (command == "import" && args.size() >= 2)
        return import(args.mid(1));
    if (command == "recent" && args.size() >= 2)
        return recent(args.mid(1));
    if (command == "material" && args.size() >= 2)
        return material(args.mid(1));
    if (command == "workdir" && args.size() <= 2)
        return workdir(args.value(1));
    if (command == "demo" && args.size() == 1)
        return demo();
    return usage();
}
