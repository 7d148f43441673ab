// The numbering of the 89 actions and the pattern every menu follows: ids
// from the alphabetical order of the object names, each menu answering
// exactly its own range, icons in two sizes, translatable default shortcuts
// that a stored preference overrides, and the whole table as the Parts give
// it. A number drifting from the name order would send commands to the wrong
// handler in every view.
#include <framework/menus/tests/menutest.h>

#include <framework/menus/menudump.h>
#include <framework/menus/menupattern.h>
#include <framework/settings/settings.h>
#include <framework/views/viewmanager.h>
#include <testsupport/test_paths.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenuBar>
#include <QToolBar>
#include <QTranslator>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace Zp5d {
namespace {

using ZpTest::MenuFixture;

// One menu's inclusive id range, with the prefix its object names share. The same rows are checked
// against the name table and against the live menus.
struct Range {
    MainMenuKind kind;
    const char* name;
    int first;
    int last;
};
// The ranges meet without gap or overlap: 18 + 10 + 3 + 12 + 12 + 27 + 7 = 89 ids, from 0 to 88.
const Range kRanges[] = {
    {MainMenuKind::Edit, "Edit", 0, 17},        {MainMenuKind::File, "File", 18, 27},
    {MainMenuKind::Help, "Help", 28, 30},       {MainMenuKind::Production, "Production", 31, 42},
    {MainMenuKind::Tools, "Tools", 43, 54},     {MainMenuKind::View, "View", 55, 81},
    {MainMenuKind::Window, "Window", 82, 88},
};

TEST(ActionIds, NamesSortToTheirNumbers)
{
    std::vector<std::string> names;
    for (int id = 0; id < ActionIds::kCount; ++id)
        names.emplace_back(ActionIds::objectName(id));
    ASSERT_EQ(names.size(), 89u);
    // Starts at 1 because each name is compared with the one before it. The comparison is strict,
    // so a duplicate name fails as well.
    for (std::size_t i = 1; i < names.size(); ++i) {
        // Strictly ascending both byte-wise and without regard to case.
        EXPECT_LT(names[i - 1], names[i]) << i;
        EXPECT_LT(QString::fromStdString(names[i - 1]).compare(QString::fromStdString(names[i]), Qt::CaseInsensitive),
                  0)
            << i;
    }
    for (const Range& r : kRanges) {
        // rfind with position 0 can match only at the start of the string, so a result of 0 means
        // that the name begins with the menu's name.
        for (int id = r.first; id <= r.last; ++id)
            EXPECT_EQ(names[std::size_t(id)].rfind(r.name, 0), 0u) << id;
    }
    // These are the first ids outside the numbering on either side.
    EXPECT_EQ(ActionIds::objectName(89), nullptr);
    EXPECT_EQ(ActionIds::objectName(-1), nullptr);
    EXPECT_STREQ(ActionIds::objectName(ActionIds::ProductionSPCLimits), "ProductionSPCLimits");
    // After the shared "ProductionS", P sorts before y by byte value and also without regard to
    // case, so both orders put SPCLimits first.
    EXPECT_EQ(ActionIds::ProductionSPCLimits + 1, ActionIds::ProductionSynthesis);
    EXPECT_EQ(ActionIds::ViewQuantity, 67);
}

class MenusTest : public ::testing::Test, public MenuFixture {};

TEST_F(MenusTest, EachMenuAnswersExactlyItsRange)
{
    // Collects the actions of all menus. An insert that reports false means that two ids, in the
    // same menu or in different ones, share an action.
    std::set<QAction*> all;
    for (const Range& r : kRanges) {
        CMainMenu* menu = window()->menu(r.kind);
        ASSERT_NE(menu, nullptr) << r.name;
        EXPECT_EQ(menu->menu()->objectName(), r.name);
        // The probes go one past both ends of the whole numbering, so the Edit menu, for example,
        // has to answer null for -1 and for 18 to 89.
        for (int id = -1; id <= 89; ++id) {
            QAction* a = menu->action(id);
            if (id < r.first || id > r.last) {
                EXPECT_EQ(a, nullptr) << r.name << " " << id;
                continue;
            }
            ASSERT_NE(a, nullptr) << r.name << " " << id;
            EXPECT_EQ(a->objectName(), ActionIds::objectName(id));
            EXPECT_TRUE(all.insert(a).second) << id;
            EXPECT_EQ(window()->action(id), a) << id;
        }
    }
    EXPECT_EQ(all.size(), 89u);
    EXPECT_EQ(window()->action(62)->objectName(), "ViewMeshed");
    EXPECT_EQ(window()->action(88)->text(), "Tile &Vertically");
    EXPECT_EQ(window()->action(-1), nullptr);
    EXPECT_EQ(window()->action(89), nullptr);

    // Object names are unique among every action of the window.
    std::map<QString, int> named;
    // The search covers nested children too, so it also meets actions outside the numbered table.
    // Unnamed ones are left out, as they would all collide on the empty name.
    for (QAction* a : window()->findChildren<QAction*>()) {
        if (!a->objectName().isEmpty())
            ++named[a->objectName()];
    }
    for (const auto& [name, count] : named)
        EXPECT_EQ(count, 1) << name.toStdString();
}

TEST_F(MenusTest, MenuBarOrderAndTitles)
{
    QStringList titles;
    QStringList visible;
    for (QAction* a : window()->menuBar()->actions()) {
        titles << a->text();
        if (a->isVisible())
            visible << a->text();
    }
    // Production is in the bar but hidden, so it appears in the first list and is absent from the
    // second.
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Tools", "&Production", "&Window", "&Help"}));
    EXPECT_EQ(visible, QStringList({"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"}));
}

// Each entry's table as the Parts give it, checked against the real window
// as a fresh start with nothing open shows it.
TEST_F(MenusTest, EveryActionAsTheTablesGiveIt)
{
    QFile table(QString(ZpTest::sourcePath(ZP_MENU_TEST_DATA "/actions.txt")));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    // SkipEmptyParts drops the empty piece that a final newline leaves, which would otherwise
    // upset the count compared below.
    const QStringList expected = QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList actual = describeActions(window());
    // Asserted rather than expected, because the loop indexes both lists with the same i.
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i].toStdString(), expected[i].toStdString());
}

TEST_F(MenusTest, IconsComeInBothSizesWhereTheTablesGiveOne)
{
    // The entries without a picture.
    const std::set<int> plain = {ActionIds::EditResetDefaults, ActionIds::ViewNormalize,
                                 ActionIds::WindowStack,       ActionIds::WindowThumbStack,
                                 ActionIds::WindowTileHorizontally, ActionIds::WindowTileVertically};
    for (int id = 0; id < ActionIds::kCount; ++id) {
        const QIcon icon = window()->action(id)->icon();
        // Covers ids 31 to 42, whose table rows in the Production menu give no icon.
        const bool production = id >= ActionIds::kFirstProduction && id < ActionIds::kFirstTools;
        if (plain.count(id) || production) {
            EXPECT_TRUE(icon.isNull()) << id;
            continue;
        }
        const QList<QSize> sizes = icon.availableSizes();
        // Tests for containing a size, not for an exact list, because makeAction may take a theme
        // icon that brings further sizes.
        EXPECT_TRUE(sizes.contains(QSize(24, 24))) << ActionIds::objectName(id);
        EXPECT_TRUE(sizes.contains(QSize(16, 16))) << ActionIds::objectName(id);
    }
}

TEST_F(MenusTest, ToolbarsShowTheMenusOwnActions)
{
    // The Show toolbar's Quantity entry is the combo box itself.
    auto* quantity = dynamic_cast<QWidgetAction*>(action(ActionIds::ViewQuantity));
    ASSERT_NE(quantity, nullptr);
    ASSERT_TRUE(window()->showToolBar()->actions().contains(quantity));
    // For a widget action the toolbar holds the action's own widget, so this gives the combo box
    // and not a tool button.
    QWidget* box = window()->showToolBar()->widgetForAction(quantity);
    ASSERT_NE(qobject_cast<QComboBox*>(box), nullptr);
    EXPECT_EQ(box->minimumWidth(), 160);
    EXPECT_TRUE(window()->toolsToolBar()->actions().contains(action(ActionIds::ToolsProbe)));
    EXPECT_TRUE(window()->viewToolBar()->actions().contains(action(ActionIds::ViewZoomIn)));
}

// Turns one key text into another, as a translation file would.
class KeyTranslator : public QTranslator {
public:
    // The base class reports empty while no file is loaded, and installing an empty translator
    // announces no language change.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int) const override
    {
        // The null test has to come before the last strcmp, because trMainWin passes a null
        // disambiguation for titles and entry texts.
        if (std::strcmp(context, "MainWin") == 0 && std::strcmp(source, "+") == 0 && disambiguation &&
            std::strcmp(disambiguation, "View|Zoom In") == 0)
            return QStringLiteral("Ctrl+I");
        // A null string means that this translator has no answer, so other texts keep their source
        // wording.
        return QString();
    }
};

TEST_F(MenusTest, DefaultShortcutsTranslationAndStoredKeys)
{
    // Holds only the actions that have a shortcut, so the comparison also fails when an action
    // gains one unexpectedly.
    std::map<QString, QString> defaults;
    for (int id = 0; id < ActionIds::kCount; ++id) {
        const QKeySequence key = action(id)->shortcut();
        if (!key.isEmpty())
            defaults[action(id)->objectName()] = key.toString(QKeySequence::PortableText);
    }
    const std::map<QString, QString> expected = {
        {"EditUndo", "Ctrl+Z"},        {"EditRedo", "Ctrl+Y"},           {"FileOpen", "Ctrl+O"},
        {"FileSaveAs", "Ctrl+S"},      {"FileLoadSetFile", "Ctrl+Shift+L"}, {"FileSaveSetFile", "Ctrl+Shift+F"},
        {"FilePrint", "Ctrl+P"},       {"HelpHelp", "F1"},               {"ViewZoomIn", "+"},
        {"ViewZoomOut", "-"},          {"ViewShowFromTop", "Ctrl+T"},    {"WindowClose", "Del"},
        {"WindowSelectAll", "Ctrl+A"},
    };
    EXPECT_EQ(defaults, expected);

    // Every action in a menu is registered; Reset Defaults and the Quantity
    // chooser stand in none.
    Settings::CShortcuts& shortcuts = Settings::CMainWindow::instance().shortcuts();
    // 89 actions less those two leave 87.
    EXPECT_EQ(shortcuts.items().size(), 87u);
    QStringList keys;
    EXPECT_FALSE(shortcuts.find("EditResetDefaults", keys));
    EXPECT_FALSE(shortcuts.find("ViewQuantity", keys));
    ASSERT_TRUE(shortcuts.find("HelpHelp", keys));
    EXPECT_EQ(keys, QStringList{"F1"});

    // A translation changes the default; a stored list wins over both.
    KeyTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // makeAction translates a key once, while the action is being made, so the new text shows only
    // in newly made actions.
    rebuildWindow();
    EXPECT_EQ(action(ActionIds::ViewZoomIn)->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    // Two cases are set up: the stored F5 has to win over the translated Ctrl+I, and the stored
    // Shift+F1 over the untranslated F1.
    Settings::CMainWindow::instance().shortcuts().set("ViewZoomIn", {"F5"});
    Settings::CMainWindow::instance().shortcuts().set("HelpHelp", {"Shift+F1"});
    Settings::saveAll();
    // The translator is still installed during this rebuild, so the stored key really competes
    // with it. It is removed afterwards because it is a local object that the application must not
    // keep.
    rebuildWindow();
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(action(ActionIds::ViewZoomIn)->shortcut(), QKeySequence(QStringLiteral("F5")));
    EXPECT_EQ(action(ActionIds::HelpHelp)->shortcut(), QKeySequence(QStringLiteral("Shift+F1")));
}

// Opening a menu refreshes it even when nothing else did since the view changed.
TEST_F(MenusTest, OpeningAMenuRefreshesIt)
{
    ZpTest::FakeView3D* view = add3D();
    view->enabled = {ActionIds::ToolsProbe};
    // Setting the fake's list refreshes nothing by itself. This check shows the old state, so the
    // later change can be credited to opening the menu.
    EXPECT_FALSE(action(ActionIds::ToolsProbe)->isEnabled());
    open(ActionIds::ToolsProbe);
    EXPECT_TRUE(action(ActionIds::ToolsProbe)->isEnabled());
}

TEST_F(MenusTest, RoutingHelpersReachCurrentOrSelectedViews)
{
    ZpTest::FakeView2D* a = add2D();
    ZpTest::FakeView2D* b = add2D();
    ZpTest::FakeView2D* c = add2D();
    select({b, c});
    triggerCurrentView(manager(), 55, true);
    triggerSelectedViews(manager(), 79, false);
    // The current view b receives 55 and, being selected as well, 79 after it. The selected c
    // receives 79 alone, and a, which is neither, receives nothing.
    EXPECT_TRUE(a->triggered.empty());
    EXPECT_EQ(b->triggered, (std::vector<std::pair<int, bool>>{{55, true}, {79, false}}));
    EXPECT_EQ(c->triggered, (std::vector<std::pair<int, bool>>{{79, false}}));
    // Without a manager both helpers do nothing; the calls pass by returning.
    triggerCurrentView(nullptr, 55, true);
    triggerSelectedViews(nullptr, 55, true);
}

} // namespace
} // namespace Zp5d
