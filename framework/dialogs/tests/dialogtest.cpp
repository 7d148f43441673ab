/*
 * Runs a real main window under test and answers its modal dialogs in code, recording reports and
 * questions for the test to check.
 */
#include <framework/dialogs/tests/dialogtest.h>

#include <framework/errors/reporter.h>
#include <framework/views/viewmanager.h>

#include <framework/testsupport/toolkit_answers.h>

#include <QMessageBox>

#include <gtest/gtest.h>

namespace ZpTest {

using namespace Zp5d;

WindowFixture::WindowFixture()
{
    setReportSink([this](const QKor::Error::Status& status) { reports.push_back(status); });
    m_runner.replace([this](QDialog* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            questions << box->windowTitle() + "|" + box->text();
            if (onQuestion)
                onQuestion();
            // `answer` is read after onQuestion has run, so the callback can still change the
            // reply.
            return pressButton(*box, answer ? QMessageBox::Yes : QMessageBox::No);
        }
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (files && chooser)
            return chooseFiles(*files, chooser(*files));
        ADD_FAILURE() << "unexpected modal dialog " << dialog->metaObject()->className() << " \""
                      << dialog->windowTitle().toStdString() << "\"";
        // ADD_FAILURE does not leave the lambda, so the dialog is still rejected and its caller
        // sees a cancel.
        dialog->reject();
        return int(QDialog::Rejected);
    });
    // Built after the sink and runner are set, so they already cover init().
    m_window = std::make_unique<MainWin>();
    m_window->init();
    m_window->viewManager()->resize(640, 480);
}

WindowFixture::~WindowFixture()
{
    deleteLiveViews();
    m_window.reset();
    // The sink captures this, so it must not outlive the fixture; cleared last, it still records
    // reports from the teardown above.
    setReportSink(nullptr);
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
    // The list must not be empty, because front() is read unchecked.
    manager()->selectView(views.front());
    for (CView* view : views)
        view->setSelected(true);
}

} // namespace ZpTest
