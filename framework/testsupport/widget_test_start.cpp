#include <framework/testsupport/widget_test_start.h>

#include <framework/errors/shellservices.h>
#include <framework/errors/unattended.h>
#include <framework/views/viewrun.h>

#include <testsupport/test_start.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace ZpTest {

namespace {

// Run by every application object's constructor.
void guardApplication() { Zp5d::installModalGuard(QCoreApplication::instance()); }

// Fails the test during which the guard closed a window (the guard itself
// makes the process end non-zero, whichever test it was, and a window shown
// outside every test too), and the test during which a dialog or menu was
// shown past the runner the test put in place (closed at once too).
class ModalWindowCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_before = Zp5d::modalWhileUnattendedCount();
        m_pastRunnerBefore = Zp5d::shownPastTheRunnerCount();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (int i = m_before; i < Zp5d::modalWhileUnattendedCount(); ++i)
            ADD_FAILURE() << "a modal window was shown with nobody to answer it, and closed: "
                          << Zp5d::modalWhileUnattendedWindow(i).toStdString();
        for (int i = m_pastRunnerBefore; i < Zp5d::shownPastTheRunnerCount(); ++i)
            ADD_FAILURE() << "shown without the runner the test put in place, and closed: "
                          << Zp5d::shownPastTheRunner(i).toStdString();
    }

private:
    int m_before = 0;
    int m_pastRunnerBefore = 0;
};

// A person at the window: the shell says the run is interactive and passes
// everything else to the services it replaced.
class AttendedScope : public Zp5d::CShellServices {
public:
    AttendedScope() : m_previous(Zp5d::CShellServices::setInstance(this)) {}
    ~AttendedScope() override { Zp5d::CShellServices::setInstance(m_previous); }
    AttendedScope(const AttendedScope&) = delete;
    AttendedScope& operator=(const AttendedScope&) = delete;

    bool interactive() const override { return true; }
    QWidget* mainWindow() const override { return m_previous ? m_previous->mainWindow() : nullptr; }
    QWidget* splashScreen() const override { return m_previous ? m_previous->splashScreen() : nullptr; }
    void showNotice(const QString& text) override
    {
        if (m_previous)
            m_previous->showNotice(text);
    }

private:
    Zp5d::CShellServices* m_previous;
};

} // namespace

void prepareGuiTestProcessWithModalGuard()
{
    prepareGuiTestProcessWithoutModalGuard();
    static const bool registered = [] {
        qAddPreRoutine(&guardApplication);
        ::testing::UnitTest::GetInstance()->listeners().Append(new ModalWindowCheck);
        return true;
    }();
    (void)registered;
}

void attended(const std::function<void()>& step)
{
    const AttendedScope person;
    step();
}

} // namespace ZpTest
