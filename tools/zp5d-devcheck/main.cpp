// zp5d-devcheck: builds the real main window with its menus off screen and
// prints what the menus hold. It runs over a settings store of its own: a
// temporary one (the user's preferences are never read), or with --store DIR
// the store in DIR, which is written back at the end as at a saving exit.
//
//   zp5d-devcheck [--store DIR] menus     one line per action: id, object name,
//                                         text, shortcut, checkable, checked,
//                                         enabled
//   zp5d-devcheck [--store DIR] bar       the menu bar's titles, hidden ones in
//                                         brackets
//   zp5d-devcheck [--store DIR] versions  the About box's component table as
//                                         it copies it
//   zp5d-devcheck [--store DIR] trigger NAME...
//                                         triggers the actions of these object
//                                         names in turn, then prints the menus
//   zp5d-devcheck demo                    menus, bar and versions
#include <framework/dialogs/aboutdlg.h>
#include <framework/menus/mainmenus.h>
#include <framework/shell/mainwin.h>
#include <framework/menus/menudump.h>
#include <framework/settings/settings.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

void print(const QString& text) { std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stdout); }

int usage()
{
    std::fputs("usage: zp5d-devcheck [--store DIR] menus|bar|versions|demo|trigger NAME...\n", stderr);
    return 2;
}

void printMenus(Zp5d::MainWin* window)
{
    for (const QString& line : Zp5d::describeActions(window))
        print(line);
}

void printBar(Zp5d::MainWin* window)
{
    QStringList titles;
    for (QAction* a : window->menuBar()->actions())
        titles << (a->isVisible() ? a->text() : QStringLiteral("[%1]").arg(a->text()));
    print(titles.join(QLatin1Char(' ')));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList words = QApplication::arguments().mid(1);
    QString storeDir;
    if (words.size() >= 2 && words[0] == QLatin1String("--store")) {
        storeDir = words[1];
        words = words.mid(2);
    }
    if (words.isEmpty())
        return usage();
    const QString command = words.takeFirst();
    if (command != QLatin1String("trigger") && !words.isEmpty())
        return usage();

    QTemporaryDir scratch;
    QDir().mkpath(storeDir.isEmpty() ? scratch.path() : storeDir);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, storeDir.isEmpty() ? scratch.path() : storeDir);

    Zp5d::registerMainMenus();
    auto window = std::make_unique<Zp5d::MainWin>();
    window->init();

    int result = 0;
    if (command == QLatin1String("menus")) {
        printMenus(window.get());
    } else if (command == QLatin1String("bar")) {
        printBar(window.get());
    } else if (command == QLatin1String("versions")) {
        Zp5d::AboutDlg about(window.get());
        print(about.componentText());
    } else if (command == QLatin1String("demo")) {
        printMenus(window.get());
        printBar(window.get());
        Zp5d::AboutDlg about(window.get());
        print(about.componentText());
    } else if (command == QLatin1String("trigger")) {
        for (const QString& name : words) {
            QAction* action = window->findChild<QAction*>(name);
            if (!action) {
                std::fprintf(stderr, "zp5d-devcheck: no action named %s\n", name.toLocal8Bit().constData());
                result = 1;
                continue;
            }
            action->trigger();
        }
        window->updateActions();
        printMenus(window.get());
    } else {
        result = usage();
    }
    if (!storeDir.isEmpty()) {
        const QString cause = Zp5d::Settings::saveAll();
        if (!cause.isEmpty()) {
            std::fprintf(stderr, "zp5d-devcheck: the settings were not saved: %s\n", cause.toLocal8Bit().constData());
            result = 1;
        }
    }
    window.reset();
    return result;
}
