#include <framework/dialogs/tests/dialogtest.h>

#include <framework/errors/reporter.h>
#include <framework/views/viewmanager.h>

#include <gtest/gtest.h>

namespace ZpTest {

using namespace Zp5d;

WindowFixture::WindowFixture()
{
    setReportSink([this](const QKor::Error::Status& status) { reports.push_back(status); });
    dialogHooks().askYesNo = [this](QWidget*, const QString& title, const QString& text) {
        questions << title + "|" + text;
        return answer;
    };
    dialogHooks().saveFileName = [](QWidget*, const QString&, const QString&, const QString&, QString*,
                                    QFileDialog::Options) {
        ADD_FAILURE() << "unexpected file chooser";
        return QString();
    };
    m_window = std::make_unique<MainWin>();
    m_window->init();
    m_window->viewManager()->resize(640, 480);
}

WindowFixture::~WindowFixture()
{
    deleteLiveViews();
    m_window.reset();
    setReportSink(nullptr);
    resetDialogHooks();
}

FakeView2D* WindowFixture::add2D(QColor color)
{
    auto* view = new FakeView2D(manager());
    view->color = color;
    manager()->addView(view);
    return view;
}

FakeView3D* WindowFixture::add3D(QColor color)
{
    auto* view = new FakeView3D(manager());
    view->color = color;
    manager()->addView(view);
    return view;
}

void WindowFixture::select(const std::vector<CView*>& views)
{
    manager()->selectView(views.front());
    for (CView* view : views)
        view->setSelected(true);
}

} // namespace ZpTest
