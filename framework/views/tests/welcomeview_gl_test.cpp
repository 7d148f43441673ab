/*
 * Tests the welcome view inside a GL context: what it offers before layout, the word it draws, how
 * it treats its framebuffers, and the spin that a mouse release toggles. The fixture prepares the
 * shaders and a known background colour, and each test builds its own view on the fixture's fake
 * manager. Pictures are read back from the resolved framebuffer and compared with the background,
 * while the manager's view list and update count show what the view told it.
 */
#include <framework/views/tests/glcontext.h>
#include <framework/views/tests/testviews.h>

#include <framework/views/shaderlibrary.h>
#include <framework/views/welcomeview.h>

#include <framework/settings/settings.h>

#include <QImage>
#include <QOpenGLFramebufferObject>

using namespace Zp5d;

namespace {

class WelcomeViewGL : public ZpTest::GLTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since resolving GL functions needs a current context. A
        // failed ASSERT here makes the test framework skip the test body, though TearDown still
        // runs.
        GLTest::SetUp();
        ASSERT_TRUE(manager.initializeOpenGLFunctions());
        ASSERT_TRUE(ShaderLibrary::build(&manager)->isComplete());
        Settings::createAll();
        // Set before each test, because one test below leaves it at (200, 0, 0).
        Settings::CProperties::instance()->backgroundColor().setValue(QColor(10, 20, 30));
    }
    void TearDown() override
    {
        ShaderLibrary::destroy();
        GLTest::TearDown();
    }

    // A fresh fixture is made for each test, so the view list and the update count start anew.
    ZpTest::FakeManager manager;
};

TEST_F(WelcomeViewGL, AddsItselfAndOffersOnlyTheStartActions)
{
    CWelcomeView view(&manager, 0, 0);
    EXPECT_EQ(manager.list, std::vector<CView*>{&view});
    EXPECT_EQ(view.type(), ViewTypeWelcome);
    EXPECT_GT(view.indexCount(), 0);
    std::vector<int> enabled;
    for (int id = 0; id <= 88; ++id) {
        if (view.isActionEnabled(id))
            enabled.push_back(id);
        EXPECT_FALSE(view.isActionChecked(id));
    }
    EXPECT_EQ(enabled, (std::vector<int>{6, 18, 22, 28, 29, 30}));
    EXPECT_FALSE(view.loadSetFile(QStringLiteral("x.setx")).isError());
    EXPECT_TRUE(view.renderImage(10, 10).isNull());
    EXPECT_EQ(view.quantities(), (std::pair<QStringList, int>{QStringList(), 0}));
    // Not laid out yet: nothing to draw into, the view stays dirty.
    view.render();
    EXPECT_TRUE(view.isDirty());
    EXPECT_EQ(view.textureId(), 0u);
}

TEST_F(WelcomeViewGL, RendersTheWordOverTheBackgroundAndReusesItsFramebuffers)
{
    CWelcomeView view(&manager, 0, 0);
    view.resize(160, 60);
    view.render();
    EXPECT_FALSE(view.isDirty());
    ASSERT_NE(view.resolvedFramebuffer(), nullptr);
    EXPECT_NE(view.textureId(), 0u);
    QImage picture = view.resolvedFramebuffer()->toImage();
    // Fatal on a mismatch, since the loops below read pixels up to (159, 59).
    ASSERT_EQ(picture.size(), QSize(160, 60));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(10, 20, 30));
    EXPECT_EQ(picture.pixelColor(159, 59), QColor(10, 20, 30));
    // The word lies in the middle: its box of pixels is centred.
    int word = 0;
    QRect box;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 160; ++x) {
            if (picture.pixelColor(x, y) != QColor(10, 20, 30)) {
                ++word;
                // Uniting with the initial null rectangle gives the pixel itself, so the box grows
                // from the first word pixel found.
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    EXPECT_GT(word, 100);
    EXPECT_NEAR(box.center().x(), 80, 3);
    EXPECT_NEAR(box.center().y(), 30, 3);
    EXPECT_GT(box.width(), 5 * box.height());
    // The word fits: the outermost columns stay background.
    for (int y = 0; y < 60; ++y) {
        EXPECT_EQ(picture.pixelColor(1, y), QColor(10, 20, 30));
        EXPECT_EQ(picture.pixelColor(158, y), QColor(10, 20, 30));
    }

    // Same size: the framebuffers are reused; a new size makes new ones.
    QOpenGLFramebufferObject* first = view.resolvedFramebuffer();
    view.invalidate();
    view.render();
    EXPECT_EQ(view.resolvedFramebuffer(), first);
    view.resize(40, 120);
    EXPECT_TRUE(view.isDirty());
    view.render();
    EXPECT_EQ(view.resolvedFramebuffer()->size(), QSize(40, 120));

    // A changed background shows at the next render.
    Settings::CProperties::instance()->backgroundColor().setValue(QColor(200, 0, 0));
    view.invalidate();
    view.render();
    EXPECT_EQ(view.resolvedFramebuffer()->toImage().pixelColor(0, 0), QColor(200, 0, 0));
}

TEST_F(WelcomeViewGL, ClicksStartAndStopTheSpin)
{
    CWelcomeView view(&manager, 0, 0);
    view.resize(64, 32);
    view.render();
    // The handler gets no event, so it must toggle the spin without reading one.
    view.mouseReleaseEvent(nullptr);
    EXPECT_TRUE(view.isSpinning());
    EXPECT_TRUE(view.isDirty());
    EXPECT_EQ(manager.updates, 1);
    view.render();
    view.render();
    EXPECT_FLOAT_EQ(view.angle(), 2.0f);
    EXPECT_TRUE(view.isDirty()); // keeps turning at every repaint
    // One request came from the click and two from the turning renders: 1 + 2 = 3.
    EXPECT_EQ(manager.updates, 3);

    view.mouseReleaseEvent(nullptr);
    EXPECT_FALSE(view.isSpinning());
    // Stopping asks for no repaint, yet the view is still dirty from the last turning render.
    EXPECT_EQ(manager.updates, 3);
    view.render(); // the last frame, still at the angle reached
    EXPECT_FALSE(view.isDirty());
    EXPECT_FLOAT_EQ(view.angle(), 2.0f);
}

} // namespace
