// The decisions of start-up that need no running program: the mode, the
// default window size, the installation root, and the handlers of main.
#include <framework/shell/appcontroller.h>
#include <framework/shell/appshellservices.h>
#include <framework/shell/commandline.h>
#include <framework/shell/commandlinerequests.h>
#include <framework/errors/errors.h>
#include <framework/shell/startup.h>

#include <framework/shell/tests/printqstring.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QFile>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace Zp5d {
namespace {

// noExit decides first: when it is true the run is interactive whatever the other two say.
// Otherwise an image or a cut alone is enough to make the run non-interactive.
TEST(StartupMode, InteractiveUnlessAnImageOrACutWithoutNoExit)
{
    // The eight rows are all the combinations of the three inputs, so a changed rule fails at
    // least one of them; the inputs are streamed to identify that row.
    const struct {
        bool noExit, image, cut, interactive;
    } cases[] = {
        {false, false, false, true}, {false, true, false, false}, {false, false, true, false},
        {false, true, true, false},  {true, false, false, true},  {true, true, false, true},
        {true, false, true, true},   {true, true, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isInteractiveRun(c.noExit, c.image, c.cut), c.interactive) << c.noExit << c.image << c.cut;
}

TEST(StartupMode, WindowTakesFourFifthsOfTheDesktopTruncated)
{
    // The fraction is dropped and not rounded: four fifths of 1366 is 1092.8 and gives 1092, and
    // of 768 is 614.4 and gives 614.
    EXPECT_EQ(defaultWindowSize(QSize(1366, 768)), QSize(1092, 614));
    EXPECT_EQ(defaultWindowSize(QSize(1280, 1024)), QSize(1024, 819));
    EXPECT_EQ(defaultWindowSize(QSize(4, 9)), QSize(3, 7));
    EXPECT_FALSE(attachParentConsole());
}

// The environment belongs to the whole process, so each test here may change KORVANE only because
// the fixture puts the earlier state back.
class InstallRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied because a later setenv or unsetenv may invalidate the pointer that
        // getenv returned.
        if (const char* value = std::getenv("KORVANE"))
            m_saved = value, m_had = true;
    }
    void TearDown() override
    {
        if (m_had)
            setenv("KORVANE", m_saved.c_str(), 1);
        else
            unsetenv("KORVANE");
    }
    std::string m_saved;
    // Tells a variable that was set to an empty value from one that was not set, which m_saved
    // alone cannot do.
    bool m_had = false;
};

// An unset variable is a normal case: the fallback is taken with nothing on standard error and no
// box open.
TEST_F(InstallRoot, UnsetVariableTakesTheExecutablesFolderSilently)
{
    unsetenv("KORVANE");
    CAppConfiguration configuration;
    testing::internal::CaptureStderr();
    configuration.readInstallRoot();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(configuration.installRoot(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(InstallRoot, ExistingFolderGainsExe)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The two escaped bytes are one accented letter in UTF-8, so the path also tests the
    // conversion between QString and the file system's encoding.
    const QString root = dir.filePath(QString::fromUtf8("k\xc3\xa9"));
    ASSERT_TRUE(QDir().mkpath(root));
    setenv("KORVANE", QFile::encodeName(root).constData(), 1);
    CAppConfiguration configuration;
    testing::internal::CaptureStderr();
    configuration.readInstallRoot();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Only the root was created, not its exe folder, so the suffix is added without that folder
    // having to exist.
    EXPECT_EQ(configuration.installRoot(), root + "/exe");
}

// A value naming a missing folder is reported on standard error, without a box, and the root then
// falls back to the executable's folder as if the variable were unset.
TEST_F(InstallRoot, FolderThatDoesNotExistIsWarningThirtySevenWithItsSeparator)
{
    setenv("KORVANE", "/nonexistent/korvane-root", 1);
    CAppConfiguration configuration;
    testing::internal::CaptureStderr();
    configuration.readInstallRoot();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "Zephrane: error code: 37\n"
              "Undefined Environment Variable: The following environment variable is not set: \"KORVANE\" "
              "(\"/nonexistent/korvane-root\" does not exist)\n");
    EXPECT_EQ(configuration.installRoot(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

class Guarded : public ::testing::Test {
protected:
    // The handler set by a test captures that test's local variables by reference, so it must not
    // outlive the test.
    void TearDown() override { setExceptionBox(nullptr); }
};

// A normal return value passes through unchanged. A thrown status reaches the handler once and
// becomes -1; a standard exception and a thrown int also become -1 but do not reach the handler,
// so the count stays at 1.
TEST_F(Guarded, StatusShowsTheExitBoxAndGivesMinusOne)
{
    QStringList shown;
    setExceptionBox([&](const QKor::Error::Status& s) { shown << QString::fromUtf8(s.title()); });
    EXPECT_EQ(runGuarded([] { return 7; }), 7);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(runGuarded([]() -> int { throw Errors::badArgument("-geom"); }), -1);
    EXPECT_EQ(shown, QStringList{"Bad Argument"});
    EXPECT_EQ(runGuarded([]() -> int { throw std::runtime_error("x"); }), -1);
    EXPECT_EQ(runGuarded([]() -> int { throw 3; }), -1);
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(Guarded, TheExitBoxHasNoParentAndOneExitButton)
{
    // Someone at the window: the options' interactive flag, true before any.
    CAppShellServices shell;
    // The shell is local to this test, so the previous instance has to be set again before the
    // test returns.
    CShellServices* previous = CShellServices::setInstance(&shell);
    QString title, text, buttons;
    bool parentless = false;
    // The box blocks runGuarded, so the checks are queued beforehand and run from the box's own
    // event loop. They copy what they see into locals, which are compared after the box has
    // closed.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        parentless = box->parentWidget() == nullptr;
        // Each button adds its text and a semicolon, so "Exit;" also proves that there is exactly
        // one button.
        for (QAbstractButton* b : box->buttons())
            buttons += b->text() + ";";
        // The click ends the box's event loop; without it runGuarded would not return.
        box->buttons().value(0)->click();
    });
    EXPECT_EQ(runGuarded([]() -> int { throw Errors::fileNotFound("a.str"); }), -1);
    EXPECT_EQ(title, "Zephrane: File Not Found");
    EXPECT_EQ(text, "File does not exist\n\n\"a.str\"\n");
    EXPECT_EQ(buttons, "Exit;");
    EXPECT_TRUE(parentless);
    CShellServices::setInstance(previous);
}

// Nobody there (no shell, or a run that ends on its own): the status goes
// to standard error and no box opens.
TEST_F(Guarded, WithNobodyThereTheStatusGoesToStandardError)
{
    CShellServices* previous = CShellServices::setInstance(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runGuarded([]() -> int { throw Errors::fileNotFound("a.str"); }), -1);
    // The console entry first; the debug log's full text after it.
    const std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the log text that follows unchecked.
    EXPECT_EQ(err.rfind("Zephrane: File Not Found\n\tFile does not exist\n\n\"a.str\"\n\n", 0), 0u) << err;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    CShellServices::setInstance(previous);
}

// The ending is compared without regard to case and needs no dot, so "xpng" counts as PNG. Only
// the very end matters: "a.png.txt" has no format, and the result is then null.
TEST(BatchImage, FormatFromThePathEnd)
{
    const std::pair<const char*, const char*> cases[] = {
        {"out.png", "PNG"}, {"OUT.PNG", "PNG"}, {"a.jpg", "JPG"}, {"a.JPEG", "JPG"}, {"a.jpeg", "JPG"},
        {"xpng", "PNG"},    {"a.gif", nullptr}, {"a", nullptr},   {"", nullptr},    {"a.png.txt", nullptr},
    };
    for (const auto& [path, format] : cases) {
        const char* got = batchImageFormat(QString::fromLatin1(path));
        // Null is turned into "-" on both sides, since a std::string must not be built from a null
        // pointer.
        EXPECT_EQ(std::string(got ? got : "-"), std::string(format ? format : "-")) << path;
    }
}

// A width and height in the options win over everything. Without them the view's size is used if
// the flag is true, and 800 by 600 if it is false, even though a view size was passed.
TEST(BatchImage, SizeFromGeometryOrTheVisibleViewArea)
{
    CommandLineOptions* options = CommandLineOptions::create();
    EXPECT_EQ(batchImageSize(*options, false, QSize(300, 200)), QSize(800, 600));
    EXPECT_EQ(batchImageSize(*options, true, QSize(300, 200)), QSize(300, 200));
    options->width = 640;
    options->height = 480;
    EXPECT_EQ(batchImageSize(*options, true, QSize(300, 200)), QSize(640, 480));
    EXPECT_EQ(batchImageSize(*options, false, QSize(300, 200)), QSize(640, 480));
    CommandLineOptions::destroy();
}

// The switch is shared by the whole process, so it is turned on again for whatever runs later.
TEST(SaveOnExit, OnUntilTheDialogClearsIt)
{
    EXPECT_TRUE(isSaveOnExitEnabled());
    setSaveOnExitEnabled(false);
    EXPECT_FALSE(isSaveOnExitEnabled());
    setSaveOnExitEnabled(true);
    EXPECT_STREQ(ApplicationVersionString(), "5.0.22.R");
}

} // namespace
} // namespace Zp5d
