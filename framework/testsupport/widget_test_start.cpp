#include <framework/testsupport/widget_test_start.h>

#include <framework/errors/unattended.h>

#include <testsupport/test_start.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace ZpTest {

namespace {

// Run by every application object's constructor.
void guardApplication() { Zp5d::installModalGuard(QCoreApplication::instance()); }

// Fails the test during which the guard closed a window (the guard itself
// makes the process end non-zero, whichever test it was, and a window shown
// outside every test too).
class ModalWindowCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { m_before = Zp5d::modalWhileUnattendedCount(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (int i = m_before; i < Zp5d::modalWhileUnattendedCount(); ++i)
            ADD_FAILURE() << "a modal window was shown with nobody to answer it, and closed: "
                          << Zp5d::modalWhileUnattendedWindow(i).toStdString();
    }

private:
    int m_before = 0;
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

AttendedScope::AttendedScope() : m_previous(Zp5d::CShellServices::setInstance(this)) {}

AttendedScope::~AttendedScope() { Zp5d::CShellServices::setInstance(m_previous); }

QWidget* AttendedScope::mainWindow() const { return m_previous ? m_previous->mainWindow() : nullptr; }

QWidget* AttendedScope::splashScreen() const { return m_previous ? m_previous->splashScreen() : nullptr; }

void AttendedScope::showNotice(const QString& text)
{
    if (m_previous)
        m_previous->showNotice(text);
}

} // namespace ZpTest
