/*
 * Runs the whole program inside a test process. The constructor points the settings and KORVANE at
 * a temporary folder before it starts the program, then parses the command line and makes the main
 * window, on which showing and batch rendering work. Ending hands the controller and the GL
 * context to the program's shut-down and clears the pointers.
 */
#include <framework/shell/tests/testprogram.h>

#include <framework/shell/appcontroller.h>
#include <framework/shell/commandline.h>
#include <framework/shell/mainwin.h>
#include <framework/shell/startup.h>

#include <framework/testsupport/widget_test_start.h>

#include <testsupport/hang_bound.h>

#include <QFile>
#include <QSettings>
#include <QTest>

#include <cstdlib>

namespace ZpTest {

TestProgram::TestProgram(const char* name, Attendance attendance) : m_name(name)
{
    using namespace Zp5d;
    prepareGuiTestProcessWithModalGuard();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_store.path());
    setenv("KORVANE", QFile::encodeName(m_store.path()).constData(), 1);
    // The fourth word stays null, so the array ends as an argv does while m_count is 3.
    m_words[0] = m_name.data();
    m_words[1] = m_noSplash;
    m_words[2] = m_noIpc;
    m_controller = startProgram(m_count, m_words);
    CommandLineOptions* options = CommandLineOptions::instance();
    options->parse(m_count, m_words);
    // Reports go to standard error, as in a batch run: nothing waits on a box.
    options->interactive = attendance == Attendance::Attended;
    m_window = makeMainWindow(m_controller, *options);
}

TestProgram::~TestProgram() { end(); }

bool TestProgram::show(const QSize& size)
{
    m_window->resize(size);
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window, kHangBoundMs);
}

bool TestProgram::startBatchRendering()
{
    m_gl = Zp5d::startBatchRendering(m_window);
    return m_gl != nullptr;
}

void TestProgram::end()
{
    // A null controller marks a program already ended, so the destructor may follow an explicit
    // end().
    if (!m_controller)
        return;
    Zp5d::setSaveOnExitEnabled(false);
    Zp5d::endProgram(m_controller, nullptr, {}, std::move(m_gl));
    m_controller = nullptr;
    m_window = nullptr;
}

} // namespace ZpTest
