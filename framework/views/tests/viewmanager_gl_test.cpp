#include <framework/views/framebuffers.h>
#include <framework/views/tests/glcontext.h>
#include <framework/views/tests/testviews.h>

#include <framework/views/shaderlibrary.h>
#include <framework/views/thumbsdockwidget.h>
#include <framework/views/viewmanager.h>
#include <framework/views/viewmanagerhost.h>
#include <framework/views/viewsettings.h>
#include <framework/views/welcomeview.h>

#include <framework/settings/settings.h>

#include <QApplication>
#include <QListWidgetItem>
#include <QMainWindow>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <tuple>

using namespace Zp5d;
using ZpTest::View2D;

namespace {

const QColor kBackground(10, 20, 30);

bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A view that keeps its picture (top colour above bottom colour) in an
// 8-sample framebuffer of its size, as the 3D view does, and resolves it
// into its texture only when asked.
class CanvasView : public ZpTest::TView<CView3D> {
public:
    CanvasView(CAbstractViewManager* manager, QColor topColor, QColor bottomColor)
        : TView(manager, 0, 0), top(topColor), bottom(bottomColor)
    {
    }
    ~CanvasView() override
    {
        delete canvas;
        delete resolved;
    }
    void render() override
    {
        const int w = width();
        const int h = height();
        this->setDirty(false);
        if (w <= 0 || h <= 0)
            return;
        if (!canvas || canvas->size() != QSize(w, h)) {
            delete canvas;
            delete resolved;
            canvas = NewFramebufferMultisample8(w, h);
            resolved = NewFramebufferRgb8NoDepth(w, h);
        }
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        canvas->bind();
        gl->glEnable(GL_SCISSOR_TEST);
        for (const auto& [colour, y, rows] : {std::make_tuple(bottom, 0, h - h / 2), std::make_tuple(top, h - h / 2, h / 2)}) {
            gl->glScissor(0, y, w, rows);
            gl->glClearColor(float(colour.redF()), float(colour.greenF()), float(colour.blueF()), 1.0f);
            gl->glClear(GL_COLOR_BUFFER_BIT);
        }
        gl->glDisable(GL_SCISSOR_TEST);
        canvas->release();
        behind = true;
    }
    GLuint textureId() override
    {
        if (behind && canvas) {
            QOpenGLFramebufferObject::blitFramebuffer(resolved, canvas, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            behind = false;
            ++resolves;
        }
        return resolved ? resolved->texture() : 0;
    }
    GLuint pictureFramebuffer() override { return canvas ? canvas->handle() : 0; }

    QColor top;
    QColor bottom;
    QOpenGLFramebufferObject* canvas = nullptr;
    QOpenGLFramebufferObject* resolved = nullptr;
    bool behind = false;
    int resolves = 0;
};

// A shown main window whose central widget is the view manager, 400 by 200.
class ViewManagerGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings::createAll();
        Settings::CProperties::instance()->backgroundColor().setValue(kBackground);
        setViewArrangement(3);
        manager = new CViewManager(&window);
        window.setCentralWidget(manager);
        window.resize(400, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
        manager->grabFramebuffer(); // runs initializeGL
        ASSERT_NE(ShaderLibrary::instance(), nullptr);
        manager->makeGLContextCurrent();
    }
    void TearDown() override
    {
        for (View2D* view : views) {
            manager->removeView(view);
            manager->makeGLContextCurrent();
            delete view;
        }
        delete window.takeCentralWidget();
        EXPECT_EQ(ShaderLibrary::instance(), nullptr);
    }

    View2D* open(QColor top, QColor bottom)
    {
        manager->makeGLContextCurrent();
        auto* view = new View2D(manager, 0, 0, top, bottom);
        views.push_back(view);
        manager->addView(view);
        return view;
    }
    void ctrlRelease(QPoint at)
    {
        QMouseEvent event(QEvent::MouseButtonRelease, at, manager->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                          Qt::ControlModifier);
        QApplication::sendEvent(manager, &event);
    }

    QMainWindow window;
    CViewManager* manager = nullptr;
    std::vector<View2D*> views;
};

TEST_F(ViewManagerGL, StartsWithTheWelcomeViewAlone)
{
    EXPECT_TRUE(manager->isWelcomeOnly());
    EXPECT_EQ(manager->currentView(), nullptr);
    const QImage frame = manager->grabFramebuffer();
    const int w = frame.width();
    const int h = frame.height();
    ASSERT_GT(w, 100);
    // One view alone: the bevel, but neither focus frame nor corner triangle.
    EXPECT_TRUE(near(frame.pixelColor(0, h / 2), QColor(204, 204, 204)));
    EXPECT_TRUE(near(frame.pixelColor(w - 1, h / 2), QColor(77, 77, 77)));
    EXPECT_TRUE(near(frame.pixelColor(3, h / 2), kBackground));
    EXPECT_TRUE(near(frame.pixelColor(w - 8, 4), kBackground));
    int word = 0;
    for (int x = 0; x < w; ++x)
        word += !near(frame.pixelColor(x, h / 2), kBackground) && x > 2 && x < w - 2;
    EXPECT_GT(word, 5);
}

TEST_F(ViewManagerGL, TilesViewsWithTheirFramesAndSelectionMarks)
{
    View2D* a = open(Qt::red, Qt::blue);
    View2D* b = open(Qt::green, Qt::yellow);
    EXPECT_EQ(manager->welcomeView(), nullptr);
    QImage frame = manager->grabFramebuffer();
    const int w = frame.width();
    const int h = frame.height();
    ASSERT_EQ(a->width() + b->width(), w);
    const int half = a->width();

    // Contents, top half above bottom half, each in its own column.
    EXPECT_TRUE(near(frame.pixelColor(half / 2, h / 4), Qt::red));
    EXPECT_TRUE(near(frame.pixelColor(half / 2, 3 * h / 4), Qt::blue));
    EXPECT_TRUE(near(frame.pixelColor(half + half / 2, h / 4), Qt::green));
    EXPECT_TRUE(near(frame.pixelColor(half + half / 2, 3 * h / 4), Qt::yellow));
    // Bevel of each view; the current one (b) has the blue focus frame.
    EXPECT_TRUE(near(frame.pixelColor(half, h / 2), QColor(204, 204, 204)));
    EXPECT_TRUE(near(frame.pixelColor(half - 1, h / 2), QColor(77, 77, 77)));
    EXPECT_TRUE(near(frame.pixelColor(half + 3, h / 2), QColor(0, 166, 217)));
    EXPECT_TRUE(near(frame.pixelColor(3, h / 4), Qt::red));
    // Top rows: the light band, over the focus frame of b; below it a's picture
    // and b's frame. The bottom rows are the dark band.
    EXPECT_TRUE(near(frame.pixelColor(half / 2, 0), QColor(204, 204, 204)));
    EXPECT_TRUE(near(frame.pixelColor(half / 2, 1), Qt::red));
    EXPECT_TRUE(near(frame.pixelColor(half + half / 2, 0), QColor(204, 204, 204)));
    EXPECT_TRUE(near(frame.pixelColor(half + half / 2, 1), QColor(0, 166, 217)));
    EXPECT_TRUE(near(frame.pixelColor(half / 2, h - 1), QColor(77, 77, 77)));
    EXPECT_TRUE(near(frame.pixelColor(half / 2, h - 2), Qt::blue));
    EXPECT_TRUE(near(frame.pixelColor(half + half / 2, h - 1), QColor(77, 77, 77)));
    // Where the bands meet, the light one wins.
    EXPECT_TRUE(near(frame.pixelColor(half - 1, 0), QColor(204, 204, 204)));
    EXPECT_TRUE(near(frame.pixelColor(0, h - 1), QColor(204, 204, 204)));
    // Only one view selected: no corner triangle anywhere.
    EXPECT_TRUE(near(frame.pixelColor(half - 8, 6), Qt::red));
    EXPECT_TRUE(near(frame.pixelColor(w - 8, 6), QColor(0, 255, 0)));

    // Ctrl-click selects a besides b: both get the orange corner.
    ctrlRelease(QPoint(10, 10));
    frame = manager->grabFramebuffer();
    EXPECT_TRUE(near(frame.pixelColor(half - 8, 6), QColor(255, 102, 41)));
    EXPECT_TRUE(near(frame.pixelColor(w - 12, 8), QColor(204, 153, 41)));
    EXPECT_TRUE(near(frame.pixelColor(half - 40, 6), Qt::red)); // outside the triangle
}

// The views reach the screen as a plain widget picture, read back from the
// widget's framebuffer once a paint: what the X server shows of the widget
// is, pixel for pixel, the frame grabbed from GL, top row first, and the
// signal that a picture went out comes after the paint.
TEST_F(ViewManagerGL, TheScreenShowsTheFrameUpright)
{
    open(Qt::red, Qt::blue);
    open(Qt::green, Qt::yellow);
    QSignalSpy swapped(manager, &GLSurfaceWidget::frameSwapped);
    manager->repaint();
    EXPECT_EQ(swapped.count(), 0); // not before the backing store passed it on
    ASSERT_TRUE(swapped.wait(5000));
    const QImage frame = manager->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(frame.size(), manager->size());
    const int half = frame.width() / 4;
    EXPECT_TRUE(near(frame.pixelColor(half, frame.height() / 4), Qt::red));
    EXPECT_TRUE(near(frame.pixelColor(half, 3 * frame.height() / 4), Qt::blue));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QImage shown = screen->grabWindow(manager->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), frame.size());
    int differing = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            differing += shown.pixel(x, y) != frame.pixel(x, y);
    EXPECT_EQ(differing, 0);
    // Painting the widget elsewhere (as a grab of the main window does) gives the same.
    EXPECT_EQ(manager->grab().toImage().convertToFormat(QImage::Format_RGB32), frame);
}

// A widget that notes the viewport each paint starts with.
class ViewportProbe : public GLSurfaceWidget {
public:
    QRect viewport;

protected:
    void paintGL() override
    {
        GLint v[4] = {};
        context()->functions()->glGetIntegerv(GL_VIEWPORT, v);
        viewport = QRect(v[0], v[1], v[2], v[3]);
        // Leaves a small viewport behind, as drawing into a small target does.
        context()->functions()->glViewport(0, 0, 7, 5);
    }
};

// Every paint starts on the whole framebuffer, whatever the one before left
// and however the widget was resized (shown or not).
TEST(ViewManagerGLWidget, EveryPaintStartsOnTheWholeFramebuffer)
{
    ViewportProbe probe;
    for (const QSize& size : {QSize(50, 40), QSize(300, 200), QSize(120, 90)}) {
        probe.resize(size);
        const QImage frame = probe.grabFramebuffer();
        EXPECT_EQ(frame.size(), size);
        EXPECT_EQ(probe.viewport, QRect(QPoint(0, 0), size));
    }
    probe.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe, 5000));
    probe.resize(260, 150);
    QSignalSpy swapped(&probe, &GLSurfaceWidget::frameSwapped);
    probe.repaint();
    ASSERT_TRUE(swapped.wait(5000));
    EXPECT_EQ(probe.viewport, QRect(0, 0, 260, 150));
}

// A 2D view drawn as a textured quad, as views without a picture
// framebuffer are.
class TexturedView2D : public View2D {
public:
    using View2D::View2D;
    GLuint pictureFramebuffer() override { return 0; }
};

// A view that keeps its picture in a framebuffer (a 3D view's canvas, a 2D
// view's texture) is blitted into the widget with its frame drawn in bands:
// the widget shows, pixel for pixel, what the textured composite of the same
// picture shows, in stacks and tiles, with the focus frame; the selection
// corner still goes through the texture.
TEST_F(ViewManagerGL, ViewsBlittedFromTheirFramebuffersLookAsTheirTexturesDo)
{
    const QColor colours[2][2] = {{Qt::red, Qt::blue}, {QColor(0, 200, 60), QColor(250, 240, 5)}};
    struct Case {
        int arrangement;
        int count;
        bool selectBoth;
    };
    enum Kind { Textured, Picture2D, Canvas };
    for (const Case& c : {Case{3, 1, false}, Case{3, 2, false}, Case{3, 2, true}, Case{2, 2, false},
                          Case{0, 1, false}, Case{0, 2, false}}) {
        SCOPED_TRACE(testing::Message() << "arrangement " << c.arrangement << ", " << c.count << " views"
                                        << (c.selectBoth ? ", both selected" : ""));
        manager->setArrangement(c.arrangement);
        auto frameOf = [&](Kind kind, int* resolves, int* blitted2D) {
            std::vector<CView*> opened;
            for (int i = 0; i < c.count; ++i) {
                manager->makeGLContextCurrent();
                CView* view = nullptr;
                if (kind == Canvas)
                    view = new CanvasView(manager, colours[i][0], colours[i][1]);
                else if (kind == Picture2D)
                    view = new View2D(manager, 0, 0, colours[i][0], colours[i][1]);
                else
                    view = new TexturedView2D(manager, 0, 0, colours[i][0], colours[i][1]);
                manager->addView(view);
                opened.push_back(view);
            }
            if (c.selectBoth)
                ctrlRelease(QPoint(10, 10));
            const QImage frame = manager->grabFramebuffer();
            for (CView* view : opened) {
                if (auto* canvas = dynamic_cast<CanvasView*>(view))
                    *resolves += canvas->resolves;
                manager->makeGLContextCurrent();
                if (kind == Picture2D && view->pictureFramebuffer() != 0)
                    ++*blitted2D;
                manager->removeView(view);
                manager->makeGLContextCurrent();
                delete view;
            }
            return frame.convertToFormat(QImage::Format_RGB32);
        };
        int resolves = 0;
        int blitted2D = 0;
        const QImage textured = frameOf(Textured, &resolves, &blitted2D);
        for (Kind kind : {Picture2D, Canvas}) {
            SCOPED_TRACE(kind == Canvas ? "canvas" : "2D picture");
            const QImage blitted = frameOf(kind, &resolves, &blitted2D);
            ASSERT_EQ(blitted.size(), textured.size());
            int differing = 0;
            QPoint first(-1, -1);
            for (int y = 0; y < textured.height(); ++y)
                for (int x = 0; x < textured.width(); ++x)
                    if (textured.pixel(x, y) != blitted.pixel(x, y) && differing++ == 0)
                        first = QPoint(x, y);
            EXPECT_EQ(differing, 0) << "first at " << first.x() << ", " << first.y();
        }
        // A 2D view's picture of its size is copied, not drawn (a view tiled
        // after its picture was made keeps the one of its former size).
        EXPECT_GT(blitted2D, 0);
        // Only the selection corner needs the resolved texture.
        if (c.selectBoth)
            EXPECT_GT(resolves, 0);
        else
            EXPECT_EQ(resolves, 0);
    }
}

// Putting a small picture on a target of the widget's framebuffer format
// ahead of a view's first frame (for the driver to compile that way) draws
// nowhere else: the frames of one view and of two are the same before and
// after, and no scissor is left on. The window does it for a canvas's kind
// of picture on a turn after its set-up, and each kind once.
TEST_F(ViewManagerGL, PreparingThePicturePresentChangesNoFrame)
{
    QCoreApplication::processEvents();
    EXPECT_EQ(manager->preparedPresents(), 1) << "the window prepared a canvas's picture";
    for (const int count : {1, 2}) {
        SCOPED_TRACE(count);
        manager->makeGLContextCurrent();
        std::vector<CanvasView*> opened;
        for (int i = 0; i < count; ++i) {
            opened.push_back(new CanvasView(manager, Qt::red, QColor(0, 200, 60)));
            manager->addView(opened.back());
        }
        const QImage before = manager->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        manager->makeGLContextCurrent();
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        // Sides that are not powers of two, as of most views.
        const std::unique_ptr<QOpenGLFramebufferObject> picture(NewFramebufferMultisample8(17, 15));
        ASSERT_TRUE(picture->bind());
        gl->glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        picture->release();
        const int kinds = manager->preparedPresents();
        manager->preparePicturePresent(picture.get());
        EXPECT_EQ(manager->preparedPresents(), kinds) << "the kind the window prepared";
        // Sides that are powers of two: another kind, prepared once.
        const std::unique_ptr<QOpenGLFramebufferObject> square(NewFramebufferMultisample8(16, 8));
        manager->preparePicturePresent(square.get());
        manager->preparePicturePresent(nullptr);
        EXPECT_EQ(manager->preparedPresents(), 2);
        EXPECT_FALSE(gl->glIsEnabled(GL_SCISSOR_TEST));
        for (CanvasView* view : opened)
            view->setDirty(true);
        const QImage after = manager->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(after, before);
        for (CanvasView* view : opened) {
            manager->removeView(view);
            manager->makeGLContextCurrent();
            delete view;
        }
    }
}

TEST_F(ViewManagerGL, ThumbStackDrawsEveryThumbnailCentred)
{
    View2D* a = open(Qt::red, Qt::blue);
    View2D* b = open(Qt::green, Qt::yellow);
    manager->setArrangement(1);
    EXPECT_EQ(a->width(), manager->width());
    for (View2D* view : {a, b}) {
        const QImage icon = view->thumbnailItem()->icon().pixmap(128, 128).toImage();
        ASSERT_EQ(icon.size(), QSize(128, 128));
        // The picture keeps the view's aspect and is centred on the background.
        QRect box;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                if (!near(icon.pixelColor(x, y), kBackground))
                    box |= QRect(x, y, 1, 1);
        const QSize expected = CViewManager::thumbnailSize(view->width(), view->height());
        EXPECT_NE(expected, QSize(128, 128));
        EXPECT_NEAR(box.width(), expected.width(), 1);
        EXPECT_NEAR(box.height(), expected.height(), 1);
        EXPECT_NEAR(box.left() + box.right(), 127, 1);
        EXPECT_NEAR(box.top() + box.bottom(), 127, 1);
        const int mid = box.center().x();
        EXPECT_TRUE(near(icon.pixelColor(mid, box.top() + box.height() / 4), view->top, 12));
        EXPECT_TRUE(near(icon.pixelColor(mid, box.top() + 3 * box.height() / 4), view->bottom, 12));
    }
    // Painting the stack shows the current view over the whole widget.
    const QImage frame = manager->grabFramebuffer();
    EXPECT_TRUE(near(frame.pixelColor(frame.width() / 2, frame.height() / 4), Qt::green));
    manager->previousView();
    EXPECT_TRUE(near(manager->grabFramebuffer().pixelColor(frame.width() / 2, frame.height() / 4), Qt::red));
}

TEST_F(ViewManagerGL, GLInfoListsTheDriverAndWhatItOffers)
{
    const auto info = CViewManager::collectGLInfo();
    ASSERT_EQ(info.size(), 7u);
    const char* names[] = {"GL_VENDOR", "GL_RENDERER", "GL_VERSION", "GL_SHADING_LANGUAGE_VERSION",
                           "GL_EXTENSIONS", "Features", "Texture Features"};
    for (std::size_t i = 0; i < info.size(); ++i)
        EXPECT_EQ(info[i].first, QLatin1String(names[i]));
    EXPECT_FALSE(info[0].second.isEmpty());
    const QStringList extensions = info[4].second.split(QLatin1Char(' '));
    QStringList sorted = extensions;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(extensions, sorted);
    EXPECT_TRUE(info[5].second.contains(QLatin1String("Shaders")));
    EXPECT_TRUE(info[5].second.startsWith(QLatin1String("BlendColor")));
}

} // namespace

namespace {

struct GLInfoHost : CViewManagerHost {
    void setStatusWidgets(const QList<QWidget*>&) override {}
    void updateActions() override {}
    void clearObjectBrowser() override {}
    bool openStructure(KDBStructure*, const CommandLineRequest*) override { return false; }
    QDialog* createFileInfoDialog(QWidget*, const std::vector<QWidget*>&, int) override { return nullptr; }
    bool glInfoRequested() const override { return true; }
};

// -glinfo ends the run with code 0 as soon as the widget has a context,
// before any shader is compiled.
TEST(ViewManagerGLInfo, EndsTheRunWithCodeZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            GLInfoHost host;
            QMainWindow window;
            auto* manager = new CViewManager(&window, &host);
            window.setCentralWidget(manager);
            window.resize(200, 100);
            window.show();
            if (!QTest::qWaitForWindowExposed(&window, 5000))
                std::exit(4);
            manager->grabFramebuffer();
            std::fprintf(stderr, "not reached\n");
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ShaderLibrary::instance(), nullptr);
}

} // namespace

// 2D pictures reach the widget through the painter unless GL composes the
// frame (the selection corner) or the thumbnails: what GL then shows of a
// view is its picture of the moment, though the painter drew the pictures
// since the texture was made, and of the view's size since it was tiled anew.
TEST_F(ViewManagerGL, GLComposesThePicturesThePainterDrewSince)
{
    View2D* a = open(Qt::red, Qt::blue);
    View2D* b = open(Qt::green, Qt::yellow);
    auto centreOf = [&](const QImage& frame, View2D* view) {
        return frame.pixelColor(view->x() + view->width() / 2, view->y() + view->height() / 4);
    };
    // a selected besides b: GL composes, and b's texture is made.
    const QPoint onA(10, 10);
    ctrlRelease(onA);
    EXPECT_TRUE(near(centreOf(manager->grabFramebuffer(), b), Qt::green));
    for (const QColor& colour : {QColor(Qt::cyan), QColor(Qt::magenta)}) {
        SCOPED_TRACE(colour.name().toStdString());
        ctrlRelease(onA); // a left out: the painter draws
        b->top = colour;
        b->setDirty(true);
        EXPECT_TRUE(near(centreOf(manager->grabFramebuffer(), b), colour));
        if (colour == Qt::cyan) {
            // The thumbnails are drawn from the textures.
            manager->setArrangement(1);
            manager->grabFramebuffer();
            const QImage icon = b->thumbnailItem()->icon().pixmap(128, 128).toImage();
            EXPECT_TRUE(near(icon.pixelColor(64, 50), colour, 12));
            manager->setArrangement(3);
        }
        if (colour == Qt::magenta) {
            // A third view tiles the others narrower.
            open(Qt::white, Qt::black);
            EXPECT_TRUE(near(centreOf(manager->grabFramebuffer(), b), colour));
        }
        ctrlRelease(onA);
        const QImage composed = manager->grabFramebuffer();
        EXPECT_TRUE(near(centreOf(composed, b), colour));
        EXPECT_TRUE(near(composed.pixelColor(b->x() + b->width() / 2, b->y() + b->height() - 5), Qt::yellow));
        EXPECT_TRUE(near(centreOf(composed, a), Qt::red));
    }
}
