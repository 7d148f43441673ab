// The Help, Production and Tools menus. Help opens the installed documents
// through an opener the test replaces (no viewer ever starts) and reports a
// missing document or a failed opener; Production stays out of the menu bar
// until asked for and sends its commands to the current view only; Tools
// toggles follow the current view's tool windows.
#include <framework/menus/tests/menutest.h>

#include <framework/dialogs/aboutdlg.h>
#include <framework/shell/application.h>
#include <framework/menus/helpmenu.h>
#include <framework/errors/reporter.h>
#include <framework/views/viewmanager.h>
#include <testsupport/test_paths.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace Zp5d {
namespace {

using namespace ActionIds;
using ZpTest::FakeView2D;
using ZpTest::FakeView3D;
using ZpTest::MenuFixture;

// GoogleTest builds a new object of this class for each test, so the MenuFixture base opens a
// fresh main window with its hooks before the body runs, and its destructor takes them away
// afterwards.
class HelpMenuTest : public ::testing::Test, public MenuFixture {};

TEST_F(HelpMenuTest, EntriesAlwaysEnabledAndRoutedToTheFramework)
{
    // No view has been added by the test when this refresh runs, so the three entries have to be
    // enabled without help from a scripted view.
    window()->updateActions();
    for (int id : {HelpAbout, HelpHelp, HelpReleaseNotes})
        EXPECT_TRUE(action(id)->isEnabled()) << id;
    // The Help menu has no entry numbered 31, and a lookup of such a number has to answer null.
    EXPECT_EQ(window()->menu(MainMenuKind::Help)->action(31), nullptr);
    // Separators are written as "|" so that a moved separator fails the comparison just as a moved
    // entry does. The texts keep their ampersands, which checks the mnemonics too.
    QStringList order;
    for (QAction* a : window()->menu(MainMenuKind::Help)->menu()->actions())
        order << (a->isSeparator() ? QStringLiteral("|") : a->text());
    EXPECT_EQ(order, QStringList({"&Zephrane Help", "&Release Notes", "|", "&About Zephrane"}));

    // The fixture's openDocument hook writes the requested names into documents, so this checks
    // which file each entry asks for, in click order, without either file having to exist.
    action(HelpHelp)->trigger();
    action(HelpReleaseNotes)->trigger();
    EXPECT_EQ(documents, QStringList({"zephrane_users1.pdf", "zephrane_notes.pdf"}));

    // About: a new modal dialog over the main window, gone when it returns.
    std::vector<QPointer<QDialog>> shown;
    // This runner takes the modal dialogs in place of the fixture's own, which would fail the test
    // here because neither chooser nor question is set. It returns Accepted at once, so the dialog
    // does not wait for a user.
    const DialogRunnerInPlace runner([&shown, this](QDialog* dialog) {
        shown.emplace_back(dialog);
        EXPECT_NE(dynamic_cast<AboutDlg*>(dialog), nullptr);
        EXPECT_EQ(dialog->parentWidget(), window());
        return int(QDialog::Accepted);
    });
    action(HelpAbout)->trigger();
    action(HelpAbout)->trigger();
    // The size is asserted because the next lines index the vector. A QPointer turns null when its
    // object is destroyed, so two null entries show that both clicks made a dialog and that
    // neither dialog was left behind.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].isNull());
    EXPECT_TRUE(shown[1].isNull());
}

// A scratch installation: the executable's folder and what the documents
// opener was asked to open.
class DocumentLookup : public ::testing::Test {
protected:
    // Only the executable's folder, install/bin, exists after this; a test adds the documents it
    // needs with put. The sink and the opener both capture this object, so they must not outlive
    // it.
    void SetUp() override
    {
        exe = root.path() + "/install/bin";
        QDir().mkpath(exe);
        setReportSink([this](const QKor::Error::Status& s) { reports.push_back(s); });
        // The address is recorded before the answer is given, so a refused opening still shows up
        // in urls. openerWorks is read at the time of the call, which lets a test change the
        // answer halfway.
        setDocumentOpener([this](const QUrl& url) {
            urls << url.toString();
            return openerWorks;
        });
    }
    void TearDown() override
    {
        // Both lambdas hold a pointer to this object, which is destroyed right after TearDown;
        // left in place, a later report or opening would write into freed memory.
        setReportSink(nullptr);
        setDocumentOpener(nullptr);
    }
    // Makes an empty file below install. The folders come first because QFile::open does not
    // create them. With exe at install/bin, "bin/docs/a.pdf" lands beside the program and
    // "docs/a.pdf" in the folder above it.
    void put(const QString& relative)
    {
        const QString path = root.path() + "/install/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // A new temporary folder comes with each test object and is removed with it, so a document put
    // by one test cannot be found by another.
    QTemporaryDir root;
    QString exe;
    QStringList urls;
    std::vector<QKor::Error::Status> reports;
    bool openerWorks = true;
};

// The manual lies in both places, so the first opening shows which one is taken. The notes lie in
// the upper folder, plain and as "_ja": asking for "ja" has to give the variant, and an empty
// language the plain file although the variant is there.
TEST_F(DocumentLookup, TheFolderAboveWinsAndALanguageVariantIsPreferred)
{
    put("docs/zephrane_users1.pdf");
    put("bin/docs/zephrane_users1.pdf");
    put("docs/zephrane_notes.pdf");
    put("docs/zephrane_notes_ja.pdf");
    openDocumentFile(exe, CHelpMenu::kUserManual, QString());
    openDocumentFile(exe, CHelpMenu::kReleaseNotes, "ja");
    openDocumentFile(exe, CHelpMenu::kReleaseNotes, QString());
    // The opener receives the path as it was put together, with "/../" still inside, so the
    // expected addresses are built the same way and not cleaned.
    EXPECT_EQ(urls, QStringList({QUrl::fromLocalFile(exe + "/../docs/zephrane_users1.pdf").toString(),
                                 QUrl::fromLocalFile(exe + "/../docs/zephrane_notes_ja.pdf").toString(),
                                 QUrl::fromLocalFile(exe + "/../docs/zephrane_notes.pdf").toString()}));
    EXPECT_TRUE(reports.empty());
}

// The documents Help opens are built with the program: each is a PDF of
// more than a cover page, and the lookup beside the program finds it.
TEST(BuiltDocuments, EachIsAPdfOfSeveralPagesWhereTheProgramLooks)
{
    // absolutePath drops the last part of the path: for a folder ending in /x/docs it gives the
    // one ending in /x. The lookup therefore starts where the program would stand and has to find
    // the documents folder itself.
    const QString programDir = QFileInfo(QString(ZpTest::buildPath(ZP_BUILT_DOCS_DIR))).absolutePath();
    for (const char* name : {CHelpMenu::kUserManual, CHelpMenu::kReleaseNotes}) {
        const QString path = documentPath(programDir, QLatin1String(name), QString());
        QFile file(path);
        // An assertion, since the checks below mean nothing for a file that could not be read; the
        // message names the path the lookup answered.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        const QByteArray pdf = file.readAll();
        EXPECT_TRUE(pdf.startsWith("%PDF")) << name;
        // Page objects, not the page tree ("/Pages"); the whole file, past
        // the zero bytes of the pictures' streams.
        const int pages = QString::fromLatin1(pdf.constData(), pdf.size()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])")));
        // The pattern counts "/Type/Page" as well as "/Type /Page", while "/Type /Pages" is turned
        // away by the lookahead. One match would be a cover page alone, so at least two are asked
        // for.
        EXPECT_GT(pages, 1) << name;
    }
}

// The three steps build on each other: no document at all, then one beside the program with an
// opener that fails, then a second one in the folder above while the opener still fails.
TEST_F(DocumentLookup, MissingDocumentAndFailingOpenerAreReported)
{
    // Nothing has been put yet, so the opener must not be asked. The report names the place beside
    // the program, exe + "/docs", and not the folder above.
    openDocumentFile(exe, CHelpMenu::kUserManual, QString());
    EXPECT_TRUE(urls.isEmpty());
    EXPECT_EQ(ZpTest::describe(reports),
              QStringList("File Not Found|File does not exist\n\n\"" + exe + "/docs/zephrane_users1.pdf\"\n"));

    reports.clear();
    // Now the file is found, but the opener answers false. That has to give one report with a
    // different title from the missing file, still naming the path.
    put("bin/docs/zephrane_users1.pdf");
    openerWorks = false;
    openDocumentFile(exe, CHelpMenu::kUserManual, QString());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_STREQ(reports[0].title(), "Unable To Open A Viewer");
    EXPECT_NE(QString::fromUtf8(reports[0].text()).indexOf(exe + "/docs/zephrane_users1.pdf"), -1);

    // Found in the folder above the program's: named as the user would type it.
    reports.clear();
    // With a copy in both places the upper one wins, so its path runs through "bin/..". The report
    // has to show it cleaned, as install/docs, unlike the address the opener gets.
    put("docs/zephrane_users1.pdf");
    openDocumentFile(exe, CHelpMenu::kUserManual, QString());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(reports[0].text()),
              "Unable to open a viewer for the file\n\"" + QDir::cleanPath(root.path() + "/install/docs/zephrane_users1.pdf") +
                  "\".\n");
}

// The main window is new for each test, so the Production menu shown in one test is not already
// there in the next.
class ProductionMenuTest : public ::testing::Test, public MenuFixture {};

TEST_F(ProductionMenuTest, HiddenUntilAskedForThenBetweenToolsAndWindow)
{
    // Lists the titles in bar order and leaves out hidden actions, since a hidden menu may still
    // have its action in the bar.
    const auto visibleTitles = [this]() {
        QStringList titles;
        for (QAction* a : window()->menuBar()->actions()) {
            if (a->isVisible())
                titles << a->text();
        }
        return titles;
    };
    EXPECT_EQ(visibleTitles(), QStringList({"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"}));
    // The second call must change nothing: the expected list holds "&Production" once.
    window()->showProductionMenu();
    window()->showProductionMenu();
    EXPECT_EQ(visibleTitles(),
              QStringList({"&File", "&Edit", "&View", "&Tools", "&Production", "&Window", "&Help"}));
    EXPECT_EQ(window()->menu(MainMenuKind::Production)->action(43), nullptr);
}

TEST_F(ProductionMenuTest, EnabledByTheCurrentViewAndSentToItAlone)
{
    FakeView2D* plot = add2D();
    FakeView3D* scene = add3D();
    // The plot enables the whole Production range, yet the refresh below must leave the entries
    // disabled: the scene was added last, so it is the current view, and it enables none of them.
    for (int id = kFirstProduction; id < kFirstTools; ++id)
        plot->enabled.insert(id);
    window()->updateActions();
    for (int id = kFirstProduction; id < kFirstTools; ++id)
        EXPECT_FALSE(action(id)->isEnabled()) << id;
    // Both views are selected but the plot comes first and so is current. A command wrongly sent
    // to the selection would reach the scene as well and be seen in its triggered list.
    select({plot, scene});
    window()->updateActions();
    for (int id = kFirstProduction; id < kFirstTools; ++id)
        EXPECT_TRUE(action(id)->isEnabled()) << id;
    action(ProductionCalibration)->trigger();
    EXPECT_EQ(plot->triggered, (std::vector<std::pair<int, bool>>{{ProductionCalibration, false}}));
    EXPECT_TRUE(scene->triggered.empty());
    // The object names start with "Production", ten letters, which mid(10) cuts off:
    // "ProductionCalibration" is listed as "Calibration".
    QStringList order;
    for (QAction* a : window()->menu(MainMenuKind::Production)->menu()->actions())
        order << (a->isSeparator() ? QStringLiteral("|") : a->objectName().mid(10));
    EXPECT_EQ(order.join(','), "Interactive,FailureAnalysis,Calibration,Synthesis,YieldAnalysis,|,"
                               "InputParameterRanges,InputDistributions,SPCLimits,ExperimentalResults,"
                               "MeasuredData,OptimizerSetup,ASASetup");
}

class ToolsMenuTest : public ::testing::Test, public MenuFixture {
protected:
    // A 2D view whose tools work as the 2D view's: one active tool, whose
    // switch refreshes the menus from inside the trigger.
    FakeView2D* meshView()
    {
        FakeView2D* view = add2D();
        view->enabled = {ToolsCutLine, ToolsTracers, ToolsProbe, ToolsLabels, ToolsMovie, ToolsRuler};
        // The tool switched on replaces the one before it, and switching off leaves none. The
        // refresh at the end runs while the click is still being handled, so the routing has to
        // bear being called back. The lambda is kept in the view it points to.
        view->onTrigger = [this, view](int id, bool on) {
            view->checked.clear();
            if (on)
                view->checked.insert(id);
            window()->updateActions();
        };
        return view;
    }
};

TEST_F(ToolsMenuTest, EnabledSetsOfTheViews)
{
    FakeView2D* xy = add2D();
    xy->enabled = {ToolsHP4145, ToolsIntegrate, ToolsLabels, ToolsMovie, ToolsRuler};
    window()->updateActions();
    std::set<int> enabled;
    for (int id = kFirstTools; id < kFirstView; ++id) {
        // Checkable is expected of the whole range, enabled or not. Comparing whole sets
        // afterwards catches an entry wrongly enabled as well as one missing.
        EXPECT_TRUE(action(id)->isCheckable());
        if (action(id)->isEnabled())
            enabled.insert(id);
    }
    EXPECT_EQ(enabled, xy->enabled);

    // The new view becomes current, so the refresh must also take back what the first one had
    // enabled: Movie goes off, Cut Plane comes on.
    FakeView3D* scene = add3D();
    scene->enabled = {ToolsCutPlane, ToolsMarkers, ToolsObjectBrowser, ToolsProbe, ToolsRuler};
    window()->updateActions();
    enabled.clear();
    for (int id = kFirstTools; id < kFirstView; ++id) {
        if (action(id)->isEnabled())
            enabled.insert(id);
    }
    EXPECT_EQ(enabled, scene->enabled);
    // The menu's numbers run from 43 to 54: the first one gives Cut Line, and 55, just past the
    // end, gives null.
    EXPECT_EQ(window()->menu(MainMenuKind::Tools)->action(43), action(ToolsCutLine));
    EXPECT_EQ(window()->menu(MainMenuKind::Tools)->action(55), nullptr);
}

TEST_F(ToolsMenuTest, OneToolAtATimeAndClickingACheckedToolSwitchesItOff)
{
    FakeView2D* view = meshView();
    window()->updateActions();
    // A click changes the checked state before triggered is sent, so the view is told true here.
    // Probe then replaces Cut Line in the view's checked set, and the refresh carries that to the
    // actions.
    action(ToolsCutLine)->trigger();
    EXPECT_TRUE(action(ToolsCutLine)->isChecked());
    action(ToolsProbe)->trigger();
    // Opening the menu refreshes it once more, and the states must come out the same.
    open(ToolsProbe);
    EXPECT_TRUE(action(ToolsProbe)->isChecked());
    EXPECT_FALSE(action(ToolsCutLine)->isChecked());
    // Probe is checked by now, so this click sends false and the view's checked set ends up empty.
    action(ToolsProbe)->trigger();
    EXPECT_EQ(view->triggered, (std::vector<std::pair<int, bool>>{
                                   {ToolsCutLine, true}, {ToolsProbe, true}, {ToolsProbe, false}}));
    EXPECT_FALSE(action(ToolsProbe)->isChecked());
}

TEST_F(ToolsMenuTest, ToolbarCopiesAreTheMenusActions)
{
    FakeView3D* scene = add3D();
    scene->enabled = {ToolsProbe};
    scene->checked = {ToolsProbe};
    window()->updateActions();
    QToolBar* toolbar = window()->toolsToolBar();
    // The toolbar makes its button from the menu's own action, so enabled and checked states are
    // shared and need no copying from one to the other.
    auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action(ToolsProbe)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->defaultAction(), action(ToolsProbe));
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(button->isEnabled());
    // The window closed by its own button: the next refresh unchecks it.
    scene->checked.clear();
    window()->updateActions();
    EXPECT_FALSE(button->isChecked());
    // The refresh has left the button unchecked, so the click turns it on and the view is told
    // true, once.
    button->click();
    EXPECT_EQ(scene->triggered, (std::vector<std::pair<int, bool>>{{ToolsProbe, true}}));
}

} // namespace
} // namespace Zp5d
