#pragma once
// The main window (no menus needed) with its view manager, over the test's
// own settings store, with reports, questions, choosers and modal runs
// answered by the test.

#include <framework/dialogs/tests/scriptedviews.h>

#include <framework/shell/mainwin.h>
#include <framework/views/viewrun.h>

#include <QFileDialog>

#include <functional>
#include <memory>

namespace ZpTest {

class WindowFixture {
public:
    WindowFixture();
    ~WindowFixture();

    Zp5d::MainWin* window() const { return m_window.get(); }
    Zp5d::CViewManager* manager() const { return m_window->viewManager(); }
    FakeView2D* add2D(QColor color = Qt::red);
    FakeView3D* add3D(QColor color = Qt::red);
    // Selects exactly these views, the first one current.
    void select(const std::vector<Zp5d::CView*>& views);

    std::vector<QKor::Error::Status> reports;
    // The questions asked ("title|text"), each answered with `answer` (true:
    // Yes) after `onQuestion` ran.
    QStringList questions;
    bool answer = false;
    std::function<void()> onQuestion;
    // The names a file chooser takes (none cancel); unset, a chooser or any
    // other dialog fails the test.
    std::function<QStringList(QFileDialog& chooser)> chooser;

private:
    Zp5d::DialogRunnerInPlace m_runner;
    TempStore m_store;
    std::unique_ptr<Zp5d::MainWin> m_window;
};

} // namespace ZpTest
