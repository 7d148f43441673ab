#pragma once
// The program started in a test's own process, by the program's own start
// (startProgram, makeMainWindow: the modal guard comes with it) after the
// test start-up (framework/testsupport/widget_test_start.h): the test
// programs and drivers that run the program in process start it here and
// cannot drift from it. Its settings go to a folder of its own, and, unless
// the test answers them itself, its reports to standard error as in a batch
// run, so a modal window shown meanwhile is one that nobody answers: the
// guard closes it, names it on standard error, and the test during which it
// was shown fails.

#include <QSize>
#include <QTemporaryDir>

#include <memory>

namespace Zp5d {
class CAppController;
class CBatchGL;
class MainWin;
} // namespace Zp5d

namespace ZpTest {

class TestProgram {
public:
    // Who is there: nobody (reports to standard error, a modal window is a
    // fault), or a person, whose boxes and dialogs the test answers itself.
    enum class Attendance { Unattended, Attended };

    // name: the program's name on its command line, which holds only
    // "-nosplash -nokipc" besides. The plug-ins are those registered before.
    explicit TestProgram(const char* name, Attendance attendance = Attendance::Unattended);
    // end(), unless the test already ended the program.
    ~TestProgram();
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    Zp5d::CAppController* controller() const { return m_controller; }
    Zp5d::MainWin* window() const { return m_window; }

    // Shows the main window at this size; false when it was not shown within
    // the hang bound.
    bool show(const QSize& size);
    // The batch GL context, as a batch run makes it; false when the graphics
    // driver cannot make it (the reason on standard error).
    bool startBatchRendering();
    // The program's own shut-down, without saving the settings.
    void end();

private:
    QTemporaryDir m_store;
    // The command line lives as long as the application object.
    QByteArray m_name;
    char m_noSplash[10] = "-nosplash";
    char m_noIpc[8] = "-nokipc";
    char* m_words[4] = {};
    int m_count = 3;
    Zp5d::CAppController* m_controller = nullptr;
    Zp5d::MainWin* m_window = nullptr;
    std::unique_ptr<Zp5d::CBatchGL> m_gl;
};

// The start of a test program whose tests run in the program (zp_add_gtest's
// PROGRAM, whose main calls it after reading the test options and before the
// first test): each such program defines it, registering what its program
// holds and starting it; null when the program could not start (the reason
// on standard error). The program ends after the last test.
std::unique_ptr<TestProgram> startTestProgram();

} // namespace ZpTest
