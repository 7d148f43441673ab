// Images of the 3D view in a real off-screen context: an image of any size
// on the background, the view's size restored afterwards, the grab error of
// a framebuffer that cannot be made, the view's own frame (its second draw
// pass masked by the stencil) equal to an image (both passes plain), printing
// into a PDF file through the print dialog's seam, also for a view without a
// height, the geometry build of an open off the GUI thread, and the first
// frame after it in pieces.
#include <zp3d/view/tests/recording_renderers.h>
#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/view/view_actions.h>
#include <zp3d/view/view_save.h>

#include <zp3d/render/render_model.h>
#include <zp3d/render/render_region.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/object_title.h>
#include <zp3d/scene/scene_overlays.h>

#include <structuredb/kdb_structure.h>
#include <framework/errors/reporter.h>
#include <framework/settings/scene3d.h>
#include <framework/settings/settings.h>
#include <framework/views/shaderlibrary.h>
#include <framework/shell/longwork.h>
#include <framework/views/viewrun.h>

#include <zp3d/view/mouse_controller.h>

#include <QFile>
#include <QFileInfo>
#include <QOpenGLFramebufferObject>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// The print resolution the fake dialog chooses, so that a page stays small.
constexpr int kTestPrintDpi = 40;

// What the view shows on the window: the corner of its picture framebuffer
// of the view's size; null without one.
QImage shownPicture(View& view)
{
    const GLuint shown = view.pictureFramebuffer();
    if (!shown)
        return QImage();
    const std::unique_ptr<QOpenGLFramebufferObject> target(
        Zp5d::NewFramebufferRgb8NoDepth(view.width(), view.height()));
    const QRect rect(0, 0, view.width(), view.height());
    Zp5d::blitColour(target->handle(), rect, shown, rect);
    return target->toImage();
}

struct ImageTest : ::testing::Test {
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    ScopedRecordingOverlays overlays;
    ScopedViewNeighbours neighbours;
    FakeViewManager manager;
    std::vector<std::string> reported;
    Zp5d::ReportSink previousSink;
    const QColor background{10, 20, 30};

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        ASSERT_TRUE(manager.makeContext());
        ASSERT_TRUE(Zp5d::ShaderLibrary::build(&manager));
        Zp5d::Settings::CProperties::instance()->backgroundColor().setValue(background);
        previousSink = Zp5d::setReportSink([this](const QKor::Error::Status& s) {
            reported.push_back(std::string(s.title() ? s.title() : "") + "|" + (s.text() ? s.text() : ""));
        });
    }
    void TearDown() override
    {
        Zp5d::setReportSink(previousSink);
        Zp5d::ShaderLibrary::destroy();
        Zp5d::Settings::resetAll();
    }

    std::unique_ptr<View> loadedView(int w = 200, int h = 150)
    {
        auto view = std::make_unique<View>(&manager, w, h);
        view->resize(w, h);
        std::unique_ptr<KDBStructure> s = Fixtures::cube2();
        EXPECT_TRUE(view->scene()->loadStructure("/tmp/run/cube2.str", s.get(), nullptr));
        return view;
    }
};

TEST_F(ImageTest, AnImageOfAnySizeOnTheBackground)
{
    auto view = loadedView();
    for (const QSize size : {QSize(640, 480), QSize(33, 70)}) {
        const QImage image = view->renderImage(size.width(), size.height());
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), size);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        EXPECT_EQ(image.pixelColor(0, 0), background);
        EXPECT_EQ(image.pixelColor(size.width() - 1, size.height() - 1), background);
        EXPECT_NE(image.pixelColor(size.width() / 2, size.height() / 2), background) << "the cubes in the middle";
        EXPECT_EQ(view->width(), 200);
        EXPECT_EQ(view->height(), 150);
        EXPECT_FLOAT_EQ(view->scene()->projection().aspect, 200.0f / 150.0f) << "the view's shape comes back";
    }
    EXPECT_TRUE(reported.empty());

    // A framebuffer the driver cannot make: one grab error, a null image.
    GLint maxTexture = 0, maxRenderbuffer = 0;
    manager.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    manager.glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    const int tooWide = std::max(maxTexture, maxRenderbuffer) + 1;
    EXPECT_TRUE(view->renderImage(tooWide, 1).isNull());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "Can Not Grab OpenGL Buffer|Unable to grab the OpenGL frame buffer.\nOperation aborted.");
    EXPECT_EQ(view->width(), 200);
}

// A print's picture is rendered a band of rows per turn of the event loop
// (the window keeps painting in between): band by band it is the picture
// rendered whole, for bands of one row, of several and of uneven heights; a
// picture higher than GL's viewport is refused rather than squeezed. The
// band's viewport lies elsewhere on the framebuffer, and its rounding may
// move an edge across one sample of a pixel's eight: a few pixels may differ
// by that much.
TEST_F(ImageTest, APictureRenderedBandByBandIsTheOneRenderedWhole)
{
    auto view = loadedView();
    const QSize size(240, 181);
    const QImage whole = renderOffscreen(*view, size.width(), size.height(), Qt::white);
    ASSERT_FALSE(whole.isNull());
    auto oneSampleApart = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 33 && std::abs(qGreen(a) - qGreen(b)) <= 33
               && std::abs(qBlue(a) - qBlue(b)) <= 33;
    };
    for (const int rows : {1, 7, 64}) {
        SCOPED_TRACE(rows);
        QImage banded(size, QImage::Format_ARGB32);
        banded.fill(Qt::black);
        EXPECT_TRUE(Zp5d::paintInBands(
            banded, [&](QImage& band, int top) { return renderRowsOffscreen(*view, band, size, top, Qt::white); },
            rows));
        int nearly = 0;
        int wrong = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb got = banded.pixel(x, y);
                const QRgb want = whole.pixel(x, y);
                if (got == want)
                    continue;
                if (oneSampleApart(got, want))
                    ++nearly;
                else if (wrong++ == 0)
                    first = QPoint(x, y);
            }
        }
        EXPECT_EQ(wrong, 0) << "first at " << first.x() << "," << first.y();
        EXPECT_LT(nearly, size.width() * size.height() / 200);
        EXPECT_EQ(view->width(), 200);
        EXPECT_EQ(view->height(), 150);
    }
    GLint largest[2] = {0, 0};
    manager.glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
    QImage row(10, 1, QImage::Format_ARGB32);
    EXPECT_FALSE(renderRowsOffscreen(*view, row, QSize(10, largest[1] + 1), 0, Qt::white));
    EXPECT_EQ(view->height(), 150);
    EXPECT_TRUE(reported.empty());
}

// The view's frame runs the second draw pass only where no opaque item lies
// (its canvas has a stencil); an image runs it in full (its canvas has none).
// Labels and transparent faces come out blended once over the cubes and
// twice over the background, so a mask that is too wide or too narrow, or a
// second pass that draws too little or too much, changes pixels.
TEST_F(ImageTest, TheViewsFrameIsTheImageOfTwoPlainPasses)
{
    struct Case {
        const char* name;
        bool contours;
        int drawMode;
        const char* transparent; // the region made transparent, if any
        bool labels;
    };
    const Case cases[] = {
        {"solid", false, DrawModeSolid, nullptr, false},
        {"transparent oxide", false, DrawModeSolid, "oxide", false},
        {"transparent substrate", false, DrawModeSolid, "substrate", false},
        {"meshed, transparent, labelled", false, DrawModeSolidMeshed, "oxide", true},
        {"contours, transparent", true, DrawModeSolid, "substrate", false},
        {"contour edges, labelled", true, DrawModeEdges, nullptr, true},
        {"point cloud, transparent, labelled", false, DrawModePointCloud, "substrate", true},
    };
    auto view = loadedView();
    // Turned, so that faces overlap each other and the background.
    view->scene()->camera().viewMatrix.rotate(35.0f, 1.0f, 1.0f, 0.0f);
    CObjectStruct* structure = view->scene()->structureObject();
    ASSERT_NE(structure, nullptr);
    for (const Case& c : cases) {
        CDisplayMode* mode = view->scene()->displayMode();
        mode->setContourDisplayOn(c.contours);
        mode->setDrawMode(c.drawMode);
        for (CObjectMaterial* material : structure->materials())
            for (CObjectRegion* region : material->regions()) {
                region->setTransparent(c.transparent && region->name() == QLatin1String(c.transparent));
                region->setShowLabel(c.labels);
            }
        view->invalidate();
        view->render();
        const QImage frame = view->resolveFramebuffer()->toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage image = view->renderImage(view->width(), view->height());
        ASSERT_EQ(frame.size(), image.size()) << c.name;
        int differing = 0;
        int drawn = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                differing += frame.pixel(x, y) != image.pixel(x, y);
                drawn += frame.pixelColor(x, y) != background;
            }
        EXPECT_EQ(differing, 0) << c.name;
        EXPECT_GT(drawn, 0) << c.name;
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(ImageTest, AFlickSpinsOneIncrementPerPaintedFrame)
{
    auto view = loadedView();
    view->render();
    MouseRotate<View> rotate;
    rotate.press(view.get(), {100, 75}, 0);
    rotate.move({130, 75}, 10);
    ASSERT_TRUE(rotate.startSpin(20));
    ASSERT_EQ(view->spinningMode(), &rotate);
    const QQuaternion increment = rotate.trackball().increment;
    auto rotationOf = [&] {
        QVector4D t;
        QVector3D s;
        QQuaternion q;
        SceneCamera::decompose(view->scene()->camera().viewMatrix, t, s, q);
        return q;
    };
    // The flick test leaves one increment in the trackball that the first
    // frame adds to its own; from then on each frame adds exactly one.
    const QQuaternion flicked = rotationOf();
    view->render();
    EXPECT_NEAR(std::abs(QQuaternion::dotProduct((increment * increment * flicked).normalized(),
                                                 rotationOf().normalized())),
                1.0f, 1e-4f);
    for (int frame = 0; frame < 3; ++frame) {
        const QQuaternion before = rotationOf();
        const int updates = manager.updates;
        view->render();
        EXPECT_GT(manager.updates, updates) << "the spin asks for the next frame";
        EXPECT_NEAR(std::abs(QQuaternion::dotProduct((increment * before).normalized(), rotationOf().normalized())),
                    1.0f, 1e-4f)
            << "frame " << frame;
    }
    // A press stops the spin; frames then leave the camera alone.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    view->mousePressEvent(&press);
    EXPECT_EQ(view->spinningMode(), nullptr);
    const QMatrix4x4 still = view->scene()->camera().viewMatrix;
    view->render();
    EXPECT_EQ(view->scene()->camera().viewMatrix, still);
}

TEST_F(ImageTest, PrintingIntoAPdfFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString output;
    int dialogs = 0;
    // The print dialog answered as a user would: cancelled while there is no
    // output, else accepted on a PDF file. done(), not accept(): accept()
    // would read the printer's settings back from the dialog's own fields.
    const Zp5d::DialogRunnerInPlace runner([&](QDialog* dialog) {
        auto* print = qobject_cast<QPrintDialog*>(dialog);
        EXPECT_NE(print, nullptr) << dialog->metaObject()->className();
        ++dialogs;
        if (!print || output.isEmpty()) {
            dialog->reject();
            return dialog->result();
        }
        QPrinter& printer = *print->printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        printer.setResolution(kTestPrintDpi);
        print->done(QDialog::Accepted);
        return int(QDialog::Accepted);
    });

    auto view = loadedView();
    auto* title = static_cast<Fakes::FakeTitle*>(view->scene()->title());
    title->userTitle = QString();
    title->cmdTitle = "Two cubes";

    // A cancelled dialog prints nothing.
    view->triggerAction(Action::FilePrint, false);
    EXPECT_EQ(dialogs, 1);

    output = dir.path() + "/wide.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(output);
    printer.setResolution(kTestPrintDpi);
    ASSERT_TRUE(printView(*view, printer));
    EXPECT_EQ(printer.docName(), "Two cubes");
    EXPECT_EQ(printer.creator(), "Zephrane");
    EXPECT_GT(QFileInfo(output).size(), 0);

    // Through the command, and for a view without a height (square image).
    output = dir.path() + "/flat.pdf";
    view->resize(200, 0);
    view->triggerAction(Action::FilePrint, false);
    EXPECT_EQ(dialogs, 2);
    EXPECT_GT(QFileInfo(output).size(), 0);
    EXPECT_EQ(view->height(), 0);
    EXPECT_TRUE(reported.empty());
}

// A view taller than the page's shape prints page-high in its shape: drawn
// page-wide, its lower part would fall off the page. The picture's shape in
// the file is the view's, and no larger than the page.
TEST_F(ImageTest, ATallViewPrintsWithinThePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto view = loadedView();
    for (const auto& [width, height] : {std::pair{40, 300}, {100, 150}, {300, 100}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        view->resize(width, height);
        const QString output = dir.path() + QStringLiteral("/%1x%2.pdf").arg(width).arg(height);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        printer.setResolution(kTestPrintDpi);
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        ASSERT_TRUE(printView(*view, printer));
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        auto number = [&](const char* key) {
            const int at = bytes.indexOf(key);
            return at < 0 ? -1 : bytes.mid(at + int(qstrlen(key))).trimmed().split('\n').first().split(' ').first().toInt();
        };
        const int imageWidth = number("/Width");
        const int imageHeight = number("/Height");
        ASSERT_GT(imageWidth, 0);
        ASSERT_GT(imageHeight, 0);
        EXPECT_LE(imageWidth, page.width());
        EXPECT_LE(imageHeight, page.height());
        EXPECT_NEAR(double(imageHeight) / imageWidth / (double(height) / width), 1.0, 0.03);
    }
    EXPECT_TRUE(reported.empty());
}

// The geometry build of an open runs off the GUI thread: the event loop
// turns meanwhile (what was posted before the open runs during it), and the
// view then shows the structure. The program closing during the build (its
// quit ends every nested loop) neither hangs the open nor changes the
// picture. The cube's neighbours are left unknown, as in a file that lists
// none, so the build has the most to do.
TEST_F(ImageTest, TheGeometryBuildLeavesTheEventLoopTurning)
{
    constexpr int kCubes = 10;
    auto open = [&](bool quitDuringTheBuild, bool& turned) {
        auto view = std::make_unique<View>(&manager, 200, 150);
        view->resize(200, 150);
        std::unique_ptr<KDBStructure> s = Fixtures::tetcube(kCubes, false);
        bool returned = false;
        turned = false;
        QTimer::singleShot(0, [&] {
            turned = !returned && !view->scene()->structureObject();
            if (quitDuringTheBuild)
                QCoreApplication::exit(0);
        });
        EXPECT_TRUE(view->scene()->loadStructure("/tmp/run/tetcube.str", s.get(), nullptr));
        returned = true;
        manager.makeGLContextCurrent();
        return view->renderImage(160, 120);
    };
    bool turned = false;
    const QImage plain = open(false, turned);
    EXPECT_TRUE(turned) << "the event loop turned while the geometry was built";
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain.pixelColor(0, 0), background);
    EXPECT_NE(plain.pixelColor(80, 60), background) << "the cube in the middle";

    const QImage closing = open(true, turned);
    EXPECT_TRUE(turned);
    // The quit holds for every later loop until the application's own loop
    // runs once; one short turn of it clears it for the next tests.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_EQ(closing, plain);
    EXPECT_TRUE(reported.empty());
}

// A region of more faces than a chunk holds is made and uploaded a chunk a
// turn during the first frame's pieces, and the picture is the one a frame
// made in one go draws.
TEST_F(ImageTest, ALargeRegionIsUploadedAChunkATurn)
{
    // 6 x 38 x 38 squares of two triangles: just over one chunk of faces.
    constexpr int kCubes = 38;
    static_assert(6 * 2 * kCubes * kCubes > int(CRenderRegion::kFacesPerChunk), "two chunks");
    auto view = std::make_unique<View>(&manager, 200, 150);
    view->resize(200, 150);
    std::unique_ptr<KDBStructure> s = Fixtures::tetcube(kCubes, true);
    ASSERT_TRUE(view->scene()->loadStructure("/tmp/run/tetcube.str", s.get(), nullptr));
    auto chunksOf = [&] {
        auto* regions = dynamic_cast<CRenderRegion*>(view->regionRenderer());
        return regions ? regions->solid->chunks.size() : size_t(0);
    };
    std::vector<size_t> chunksSeen;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (view->isStartingUp())
            chunksSeen.push_back(chunksOf());
    });
    ticker.start();
    view->startUp(1);
    ticker.stop();
    EXPECT_GT(std::count(chunksSeen.begin(), chunksSeen.end(), size_t(1)), 0) << "one chunk uploaded, not yet both";
    ASSERT_EQ(chunksOf(), 2u);
    const QImage inPieces = view->resolveFramebuffer()->toImage();
    manager.makeGLContextCurrent();
    view->render();
    EXPECT_NE(inPieces.pixelColor(100, 75), background) << "the cube in the middle";
    EXPECT_EQ(view->resolveFramebuffer()->toImage(), inPieces) << "a frame in one go";
    EXPECT_TRUE(reported.empty());
}

// The first frame after a load comes in pieces, one per turn of the event
// loop: a zero timer of the test fires between them, sees the background
// first and one of the two regions uploaded while the other is not yet, and
// the frame's own runs, drawn in pieces too from what was uploaded (nothing
// is built again), give the picture a frame made in one go draws, a title
// over the scene included; the picture shown is the background until it is
// whole. A change during the pieces (here a resize, or a paint of the
// background between the frame's two runs) leaves the rest to the next
// frame, with the same picture. With a window's canvas maker the canvas is
// made on its thread, none on the window's. The warm-ups send the driver a
// few primitives of each draw, not the model again; with a small share a
// turn, the first run comes in parts of at most that many primitives.
TEST_F(ImageTest, TheFirstFrameLeavesTheEventLoopTurning)
{
    auto picture = [&](View& view) {
        manager.makeGLContextCurrent();
        view.render();
        return view.resolveFramebuffer() ? view.resolveFramebuffer()->toImage() : QImage();
    };
    auto chunksOf = [](View& view) {
        auto* regions = dynamic_cast<CRenderRegion*>(view.regionRenderer());
        return regions ? regions->solid->chunks.size() + regions->solid->electrodeChunks.size() : size_t(0);
    };
    auto inOneGo = loadedView();
    picture(*inOneGo);
    // What a frame sends the driver, built already.
    const long long beforeFrame = sentPrimitives();
    const QImage plain = picture(*inOneGo);
    const long long framePrimitives = sentPrimitives() - beforeFrame;
    ASSERT_FALSE(plain.isNull());
    ASSERT_EQ(chunksOf(*inOneGo), 2u) << "the substrate and the oxide";
    ASSERT_NE(plain.pixelColor(100, 75), background);

    const struct {
        const char* name;
        bool resizeMeanwhile;
        bool paintBetweenTheRuns;
        bool title;
        bool withMaker;
        long long firstRunShare; // 0: the view's own
    } cases[] = {
        {"in pieces", false, false, false, false, 0},
        {"resized meanwhile", true, false, false, false, 0},
        {"a paint between the runs", false, true, false, false, 0},
        {"with a title", false, false, true, false, 0},
        {"with a canvas maker", false, false, false, true, 0},
        {"with a canvas maker, resized meanwhile", true, false, false, true, 0},
        {"the first run in parts", false, false, false, false, 5},
        {"the first run in parts, a paint between them", false, true, false, false, 5},
        {"the first run in parts, with a title", false, false, true, false, 5},
    };
    ASSERT_GT(framePrimitives, 20) << "more than a few parts of five";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool withMaker = c.withMaker;
        if (withMaker)
            manager.maker = std::make_unique<Zp5d::CanvasMaker>();
        // The scene's own title object, which the title renderer draws.
        OverlayFactories factories = overlayFactories();
        if (c.title)
            factories.title = [](Scene*, CJournal* journal) -> CObjectTitle* {
                return new CTitleObject(QColor(Qt::white), journal);
            };
        const OverlayFactories previousFactories = setOverlayFactories(factories);
        QImage expected = plain;
        if (c.title) {
            auto titled = loadedView();
            expected = picture(*titled);
            ASSERT_NE(expected, plain) << "the title shows";
        }
        auto view = loadedView();
        setOverlayFactories(previousFactories);
        std::vector<size_t> chunksSeen;
        int backgroundsSeen = 0;
        int othersShown = 0;
        bool paintedBetween = false;
        long long sentBefore = sentPrimitives();
        long long mostInATurn = 0;
        long long sentInTurns = 0;
        int turnsSending = 0;
        auto allBackground = [&](const QImage& image) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) != background)
                        return false;
            return true;
        };
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const long long sent = sentPrimitives() - sentBefore;
            sentBefore += sent;
            mostInATurn = std::max(mostInATurn, sent);
            sentInTurns += sent;
            turnsSending += sent > 0;
            if (!view->isStartingUp())
                return;
            chunksSeen.push_back(chunksOf(*view));
            if (view->resolveFramebuffer() && view->resolveFramebuffer()->toImage().pixelColor(100, 75) == background)
                ++backgroundsSeen;
            const QImage shown = shownPicture(*view);
            if (!shown.isNull())
                othersShown += !allBackground(shown);
            if (c.resizeMeanwhile && chunksSeen.size() == 2)
                view->resize(200, 150);
            // The first run (or its first part) is drawn once the resolve
            // target stands in.
            if (c.paintBetweenTheRuns && !paintedBetween && view->resolveFramebuffer()
                && view->pictureFramebuffer() == view->resolveFramebuffer()->handle()) {
                manager.makeGLContextCurrent();
                view->render();
                paintedBetween = true;
            }
        });
        ticker.start();
        // One byte a slice: one region a turn.
        if (c.firstRunShare)
            view->startUp(1, c.firstRunShare);
        else
            view->startUp(1);
        ticker.stop();
        if (!c.resizeMeanwhile && !c.paintBetweenTheRuns) {
            // The frame once, and per draw of each warm-up a few primitives.
            EXPECT_LT(sentInTurns, framePrimitives + framePrimitives / 2) << "the warm-ups sent the model again";
            if (c.firstRunShare) {
                // A part, or a warm-up: four primitives of each region's draw.
                EXPECT_LE(mostInATurn, std::max<long long>(c.firstRunShare, 2 * 4)) << "a turn sent more than a part";
                EXPECT_GE(turnsSending, int(framePrimitives / c.firstRunShare)) << "the first run in parts";
            }
        }
        EXPECT_FALSE(view->isStartingUp());
        if (!c.resizeMeanwhile) {
            EXPECT_GE(chunksSeen.size(), 4u) << "the loop turned between the pieces";
            EXPECT_GT(std::count(chunksSeen.begin(), chunksSeen.end(), size_t(1)), 0)
                << "one region uploaded, the other not yet";
            EXPECT_GT(backgroundsSeen, 0) << "the background meanwhile";
            EXPECT_EQ(othersShown, 0) << "nothing but the background shown before the picture is whole";
            ASSERT_EQ(chunksOf(*view), 2u);
        }
        if (c.paintBetweenTheRuns) {
            EXPECT_TRUE(paintedBetween);
            EXPECT_TRUE(view->isDirty()) << "the frame is left to the next paint";
        } else if (!c.resizeMeanwhile) {
            // The pieces drew the frame: no paint has to draw it again.
            EXPECT_FALSE(view->isDirty());
            ASSERT_NE(view->renderFramebuffer(), nullptr);
            EXPECT_EQ(view->pictureFramebuffer(), view->renderFramebuffer()->handle()) << "the frame's canvas shown";
            if (withMaker) {
                EXPECT_EQ(manager.maker->made(), 1) << "the canvas made on the maker's thread";
                EXPECT_FALSE(manager.maker->isComing(QSize(200, 150), View::kCanvasSamples))
                    << "the view took the canvas made ahead";
            }
            EXPECT_EQ(view->resolveFramebuffer()->toImage(), expected) << "the frame drawn in pieces";
        }
        auto* regions = dynamic_cast<CRenderRegion*>(view->regionRenderer());
        ASSERT_NE(regions, nullptr);
        const ModelChunk* uploaded = chunksOf(*view) ? regions->solid->chunks.front().get() : nullptr;
        EXPECT_EQ(picture(*view), expected);
        if (!c.resizeMeanwhile) {
            EXPECT_EQ(regions->solid->chunks.front().get(), uploaded) << "the frame drew what the pieces uploaded";
        }
        view.reset();
        manager.maker.reset();
    }
    EXPECT_TRUE(reported.empty());
}

} // namespace
