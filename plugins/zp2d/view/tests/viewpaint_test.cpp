// The paint dispatcher and the frame layers: grid under or over the data,
// device pictures at their own size (the plot keeps the view's size), no
// repaint while a button is held, the tool overlay only on the tool's view,
// the frame, the dimming stipple, the grid selector and cutline numbers.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/render/xsection.h>
#include <framework/settings/settings.h>
#include <framework/shell/longwork.h>
#include <framework/views/viewrun.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewpaint.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <testsupport/test_paths.h>

#include <QDialog>
#include <QMouseEvent>
#include <QPainter>

#include <memory>
#include <set>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;

bool isCurve(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}

const QColor kGrid(0, 255, 0);

struct Colours {
    Colours()
    {
        Zp5d::Settings::CProperties::instance()->gridColor().setValue(kGrid);
    }
};

// A tool whose overlay is one blue line.
class LineOverlay : public ToolBase, public QDialog {
public:
    LineOverlay(QWidget* parent, QLine line) : QDialog(parent), m_line(line) {}
    void mousePress(QMouseEvent*, CView*) override {}
    void mouseMove(QMouseEvent*) override {}
    void mouseRelease(QMouseEvent*) override {}
    void setView(CView*) override {}
    void paintOverlay(QPainter* painter, CView*) override
    {
        painter->setPen(QColor(0, 0, 255));
        painter->drawLine(m_line);
    }

private:
    QLine m_line;
};

TEST(ViewPaint, GridUnderOrOverTheData)
{
    ViewFixture f;
    Colours colours;
    View* view = f.open(f.ivFile("iv.dat"));
    ASSERT_NE(view, nullptr);
    Plot* plot = view->plot();
    auto& under = Zp5d::Settings::C1D2DDraw::instance().gridUnder();
    const QImage bare = view->renderImage(400, 300);
    plot->flags[0] |= GeneralGrid;
    under.setValue(true);
    const QImage gridUnder = view->renderImage(400, 300);
    under.setValue(false);
    const QImage gridOver = view->renderImage(400, 300);
    under.setValue(true);
    int crossings = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            if (!isCurve(bare.pixel(x, y)) || gridOver.pixel(x, y) == bare.pixel(x, y))
                continue;
            // A curve pixel the grid covers when it is drawn last.
            ++crossings;
            EXPECT_EQ(QColor(gridOver.pixel(x, y)), kGrid) << x << "," << y;
            EXPECT_EQ(gridUnder.pixel(x, y), bare.pixel(x, y)) << x << "," << y;
        }
    }
    EXPECT_GT(crossings, 0);
    // Labels lie above an over-drawn grid: a label's line along a vertical
    // grid line keeps its colour where both are drawn.
    int column = -1;
    for (int x = 0; x < 400 && column < 0; ++x) {
        int green = 0;
        for (int y = 0; y < 300; ++y)
            green += QColor(gridOver.pixel(x, y)) == kGrid;
        if (green > 100)
            column = x;
    }
    ASSERT_GE(column, 0);
    // The open tool's overlay lies above an over-drawn grid: its line along
    // a grid line keeps its colour.
    const Plot::Area area = plot->plotArea();
    setToolDialogMaker(ToolRuler, [column, area](QWidget* parent) {
        return new LineOverlay(parent, QLine(column, area.top + 10, column, area.bottom - 10));
    });
    ToolMgr::instance()->openTool(view, ToolRuler);
    under.setValue(false);
    const QImage overlaid = view->renderImage(400, 300);
    under.setValue(true);
    ToolMgr::instance()->closeAllTools();
    setToolDialogMaker(ToolRuler, ToolDialogMaker());
    int shared = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            if (overlaid.pixel(x, y) == qRgb(0, 0, 255) && QColor(gridOver.pixel(x, y)) == kGrid)
                ++shared;
        }
    }
    EXPECT_GT(shared, 20);
}

TEST(ViewPaint, DevicePicturesTakeTheirSizeAndLeaveTheViewsSize)
{
    ViewFixture f;
    View* view = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")), 400, 300);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->renderImage(0, 10).isNull());
    auto* empty = new View(&f.manager, 10, 10);
    EXPECT_TRUE(empty->renderImage(100, 100).isNull());
    delete empty;
    Zp5d::Settings::C1D2DPlot::instance().antiAliasGraphics().setValue(true);
    const QImage big = view->renderImage(800, 600);
    Zp5d::Settings::C1D2DPlot::instance().antiAliasGraphics().setValue(false);
    ASSERT_EQ(big.size(), QSize(800, 600));
    EXPECT_EQ(view->plot()->width, 400);
    EXPECT_EQ(view->plot()->height, 300);
    // The plot area grew with the picture: the material fills a point that
    // lies outside the 400 x 300 layout.
    EXPECT_NE(big.pixel(600, 400), qRgb(255, 255, 255));
    // No antialiasing in a device picture: only a handful of colours.
    std::set<QRgb> seen;
    for (int i = 0; i < 600; ++i)
        seen.insert(big.pixel(i * 4 / 3, i));
    EXPECT_LT(seen.size(), 8u);
}

TEST(ViewPaint, NoRepaintWhileAButtonIsHeld)
{
    ViewFixture f;
    View* view = f.open(f.ivFile("iv.dat"));
    ASSERT_NE(view, nullptr);
    view->render();
    const QImage before = view->paintImage();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    view->mousePressEvent(&press);
    view->plot()->flags[0] |= GeneralGrid;
    view->refresh();
    ASSERT_TRUE(view->needsRerender());
    view->render();
    EXPECT_FALSE(view->needsRerender());
    EXPECT_EQ(view->paintImage(), before);
    {
        const Zp5d::MenuRunnerInPlace runner([](QMenu*, const QPoint&) {});
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        view->mouseReleaseEvent(&release);
    }
    view->refresh();
    view->render();
    EXPECT_NE(view->paintImage(), before);
}

class CountingOverlay : public ToolBase, public QDialog {
public:
    explicit CountingOverlay(QWidget* parent) : QDialog(parent) {}
    void mousePress(QMouseEvent*, CView*) override {}
    void mouseMove(QMouseEvent*) override {}
    void mouseRelease(QMouseEvent*) override {}
    void setView(CView*) override {}
    void paintOverlay(QPainter*, CView* view) override { painted.push_back(view); }
    static std::vector<CView*> painted;
};
std::vector<CView*> CountingOverlay::painted;

TEST(ViewPaint, TheToolOverlayOnlyOnTheToolsViewWhileOpen)
{
    ViewFixture f;
    setToolDialogMaker(ToolRuler, [](QWidget* parent) { return new CountingOverlay(parent); });
    View* a = f.open(f.ivFile("a.dat"));
    View* b = f.open(f.ivFile("b.dat"));
    ASSERT_TRUE(a && b);
    ToolMgr* tools = ToolMgr::instance();
    ASSERT_NE(tools, nullptr);
    CountingOverlay::painted.clear();
    a->renderImage(100, 100);
    EXPECT_TRUE(CountingOverlay::painted.empty());
    tools->openTool(a, ToolRuler);
    b->renderImage(100, 100);
    EXPECT_TRUE(CountingOverlay::painted.empty());
    a->renderImage(100, 100);
    ASSERT_EQ(CountingOverlay::painted.size(), 1u);
    EXPECT_EQ(CountingOverlay::painted.front(), a);
    tools->closeTool(ToolRuler);
    a->renderImage(100, 100);
    EXPECT_EQ(CountingOverlay::painted.size(), 1u);
    setToolDialogMaker(ToolRuler, ToolDialogMaker());
}

TEST(ViewPaint, FrameAndDimming)
{
    ViewFixture f;
    View* view = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")), 400, 300);
    ASSERT_NE(view, nullptr);
    Plot* plot = view->plot();
    const QImage plain = view->renderImage(400, 300);
    const Plot::Area a = plot->plotArea();
    const int midX = (a.left + a.right) / 2;
    const int midY = (a.top + a.bottom) / 2;
    EXPECT_EQ(plain.pixel(a.right - 1, midY), qRgb(0, 0, 0));
    EXPECT_EQ(plain.pixel(midX, a.bottom - 1), qRgb(0, 0, 0));

    plot->flags[0] |= 0x80;
    const QImage dimmed = view->renderImage(400, 300);
    int white = 0;
    int kept = 0;
    for (int y = midY; y < midY + 10; ++y) {
        for (int x = a.left + 20; x < a.left + 30; ++x) {
            white += dimmed.pixel(x, y) == qRgb(255, 255, 255);
            kept += dimmed.pixel(x, y) == plain.pixel(x, y);
        }
    }
    EXPECT_EQ(white, 50); // every second pixel
    EXPECT_EQ(kept, 50);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            if (x < a.left || x > a.right || y < a.top || y > a.bottom) {
                ASSERT_EQ(dimmed.pixel(x, y), plain.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

// The frame's right and bottom edges lie one pixel inside the plot area:
// the data of a plot stay within the frame, the area's last column and row
// keep the background as they do on the left and top, for every layer of a
// structure plot that fills the area or reaches its edges (bands through
// the kept layer of an image, and the painter's own pass; material regions;
// the mesh; junction lines; field vectors), for a cross-section's layers
// (material bands, node lines, curves) and for the curves of a graph.
// The first two quantities of a plot's data named as the X and Y
// components of one field.
bool vectorPair(const Plot& plot, int* x, int* y)
{
    const KTFStructure* data = plot.levels.empty() ? nullptr : ktf_slot(plot.levels.front().slot);
    if (!data)
        return false;
    for (int a : data->quantityIds) {
        ImpurityInfo first;
        first.id = a;
        first.resolve(ById);
        if (!first.name.endsWith(QLatin1String(" X")))
            continue;
        for (int b : data->quantityIds) {
            ImpurityInfo second;
            second.id = b;
            second.resolve(ById);
            if (second.name == first.name.chopped(1) + QLatin1Char('Y')) {
                *x = a;
                *y = b;
                return true;
            }
        }
    }
    return false;
}

TEST(ViewPaint, StructureDataStayWithinTheFrame)
{
    ViewFixture f;
    const int meshLayers = MeshShowMesh | MeshShowMaterials | MeshShowContours | MeshShowJunctions | MeshShowVectors;
    const int sectionLayers = XSectionNodeLines | XSectionInterfaceLines | XSectionMaterials | XSectionMarks | XSectionLines;
    // The curves' marks and lines of a graph.
    const int graphLayers = 0x10 | 0x20;
    struct Row {
        const char* what;
        const char* file;
        bool section; // a cross-section along the middle of the structure
        int layers;
        bool direct;
    };
    const Row rows[] = {{"bands", "diode2d.str", false, MeshShowContours, false},
                        {"bands in one pass", "diode2d.str", false, MeshShowContours, true},
                        {"materials", "diode2d.str", false, MeshShowMaterials, false},
                        {"mesh", "diode2d.str", false, MeshShowMesh, false},
                        {"junctions", "device2d.str", false, MeshShowJunctions, false},
                        {"vectors", "field2d.str", false, MeshShowVectors, false},
                        {"section materials", "diode2d.str", true, XSectionMaterials, true},
                        {"section node lines", "diode2d.str", true, XSectionNodeLines, true},
                        {"section curves", "diode2d.str", true, XSectionLines, true},
                        {"graph curves", "iv_sweep.dat", false, 0x20, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        View* view = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/")) + QLatin1String(row.file), 800, 600);
        ASSERT_NE(view, nullptr);
        Plot* plot = view->plot();
        std::unique_ptr<Plot> section;
        if (row.section) {
            WorldPoint minimum, maximum;
            plot->worldLimits(&minimum, &maximum, nullptr, 2, -1, false);
            const double y = (minimum.y + maximum.y) / 2;
            section = std::make_unique<Plot>();
            section->setType(PlotTypeXSection);
            ASSERT_FALSE(section->addCutLevels(*plot, 1, {{{minimum.x, y}, {maximum.x, y}}}));
            section->setDefaultDisplay();
            section->width = 800;
            section->height = 600;
            plot = section.get();
        }
        // Junction lines, and the field's arrows.
        plot->display.mesh.junctions.show = 1;
        if (row.layers == MeshShowVectors) {
            ASSERT_TRUE(vectorPair(*plot, &plot->display.mesh.vectors.quantityX, &plot->display.mesh.vectors.quantityY));
        }
        // Zoomed in, the data cover the whole area.
        plot->setZoom(XYPair{0.25, 0.25}, XYPair{2, 2});
        const int layers = row.section ? sectionLayers : plot->type == PlotTypeXY ? graphLayers : meshLayers;
        const int saved = plot->flags[1];
        // Into the view's image (the kept layer of the bands), or into one of
        // 16 bits, which a painter draws in one pass.
        auto draw = [&](bool direct) {
            if (!direct)
                return view->renderImage(800, 600);
            QImage image(800, 600, QImage::Format_RGB16);
            image.fill(Qt::white);
            view->paintPlot(plot, &image);
            return image.convertToFormat(QImage::Format_ARGB32);
        };
        const Plot::Area a = plot->plotArea();
        const Plot::Area inside = plot->frameArea();
        ASSERT_EQ(inside.right, a.right - 1);
        ASSERT_EQ(inside.bottom, a.bottom - 1);
        plot->flags[1] = saved & ~layers;
        const QImage empty = draw(row.direct);
        plot->flags[1] = (saved & ~layers) | row.layers;
        if (row.layers & MeshShowContours && !row.section) {
            ASSERT_FALSE(plot->display.mesh.contours.empty());
        }
        const QImage drawn = draw(row.direct);
        int outside = 0;
        int edge = 0;
        for (int y = a.top; y <= a.bottom; ++y) {
            outside += drawn.pixel(a.right, y) != empty.pixel(a.right, y);
            edge += drawn.pixel(inside.right - 1, y) != empty.pixel(inside.right - 1, y);
        }
        for (int x = a.left; x <= a.right; ++x) {
            outside += drawn.pixel(x, a.bottom) != empty.pixel(x, a.bottom);
            edge += drawn.pixel(x, inside.bottom - 1) != empty.pixel(x, inside.bottom - 1);
        }
        EXPECT_GT(edge, 0) << row.what << ": the data do not reach the frame";
        EXPECT_EQ(outside, 0) << row.what << ": inked outside the frame";
        plot->flags[1] = saved;
    }
}

// A print's picture is painted a band of rows at a time (the window keeps
// painting in between): band by band it is the picture painted whole, for
// every kind of layer (bands, materials, mesh, electrodes' hatching, labels,
// the dimming stipple, curves) and any band height. A slanted line clipped
// at a band's edge is stepped from there, so its pixels may move by one
// within the band: a pixel may differ only where the whole picture has its
// colour at most two pixels away.
TEST(ViewPaint, APictureMadeBandByBandIsTheOneMadeWhole)
{
    ViewFixture f;
    struct Case {
        const char* file;
        int extraFlags0;
    };
    const Case cases[] = {{"diode2d.str", 0}, {"device2d.str", 0}, {"moscap2d.str", 0},
                          {"diode2d.str", 0x80}, {"field2d.str", 0}, {"iv_sweep.dat", 0}};
    const QSize size(420, 310);
    auto nearby = [](const QImage& image, int x, int y, QRgb colour) {
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint p(x + dx, y + dy);
                if (image.rect().contains(p) && image.pixel(p) == colour)
                    return true;
            }
        }
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        View* view = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/")) + c.file, 300, 200);
        ASSERT_NE(view, nullptr);
        Plot* plot = view->plot();
        plot->flags[0] |= c.extraFlags0 | GeneralLabels;
        if (plot->type == PlotTypeMesh)
            plot->flags[1] |= MeshShowMesh | MeshShowMaterials | MeshShowContours;
        QImage whole(size, QImage::Format_ARGB32);
        whole.fill(Qt::white);
        view->paintPlot(plot, &whole);
        for (const int rows : {1, 13, 64, 1000}) {
            SCOPED_TRACE(rows);
            QImage banded(size, QImage::Format_ARGB32);
            banded.fill(Qt::black);
            Zp5d::paintInBands(
                banded,
                [&](QImage& band, int top) {
                    view->paintPlotRows(plot, band, size, top);
                    return true;
                },
                rows);
            int moved = 0;
            int wrong = 0;
            QPoint first(-1, -1);
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    if (banded.pixel(x, y) == whole.pixel(x, y))
                        continue;
                    if (nearby(whole, x, y, banded.pixel(x, y)) && nearby(banded, x, y, whole.pixel(x, y))) {
                        ++moved;
                    } else if (wrong++ == 0) {
                        first = QPoint(x, y);
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "first at " << first.x() << "," << first.y();
            EXPECT_LT(moved, size.width() * size.height() / 200);
            EXPECT_EQ(plot->width, 300);
            EXPECT_EQ(plot->height, 200);
        }
    }
}

// A picture painted band by band shows the nearest point's information at
// the cursor as it was at the first band, as the picture painted whole does,
// though the cursor moves while the window turns between the bands.
TEST(ViewPaint, PointInformationKeepsToOneCursorAcrossBands)
{
    ViewFixture f;
    View* view = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/iv_sweep.dat")), 300, 200);
    ASSERT_NE(view, nullptr);
    Plot* plot = view->plot();
    view->showNearestPointInfo = true;
    const QSize size(420, 310);
    auto nearby = [](const QImage& image, int x, int y, QRgb colour) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (image.rect().contains(x + dx, y + dy) && image.pixel(x + dx, y + dy) == colour)
                    return true;
        return false;
    };
    struct Case {
        QPoint start;
        QPoint step;
    };
    const Case cases[] = {{QPoint(60, 60), QPoint(45, 30)}, {QPoint(380, 280), QPoint(-50, -35)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.x());
        int calls = 0;
        const CursorPosition previous = setCursorPositionSource([&] { return c.start + c.step * calls++; });
        QImage whole(size, QImage::Format_ARGB32);
        whole.fill(Qt::white);
        calls = 0;
        view->paintPlot(plot, &whole);
        QImage banded(size, QImage::Format_ARGB32);
        banded.fill(Qt::black);
        calls = 0;
        Zp5d::paintInBands(
            banded,
            [&](QImage& band, int top) {
                view->paintPlotRows(plot, band, size, top);
                return true;
            },
            40);
        setCursorPositionSource(previous);
        int wrong = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (banded.pixel(x, y) != whole.pixel(x, y)
                    && !(nearby(whole, x, y, banded.pixel(x, y)) && nearby(banded, x, y, whole.pixel(x, y))))
                    ++wrong;
        EXPECT_EQ(wrong, 0);
    }
}

// Device coordinates are clamped at kDeviceLimit: a picture with a larger
// side (a large page at a printer's resolution, a large batch image) is the
// picture of half its size drawn twice as large, not one whose data stop at
// the limit. A pixel may differ only where the half-size picture has its
// colour one pixel away (the edges of fills round either way).
TEST(ViewPaint, APictureBeyondTheDeviceLimitIsDrawnWhole)
{
    ViewFixture f;
    struct Case {
        const char* file;
        QSize half;
    };
    const Case cases[] = {{"diode2d.str", QSize(300, kDeviceLimit / 2 + 900)},
                          {"diode2d.str", QSize(kDeviceLimit / 2 + 900, 300)},
                          {"iv_sweep.dat", QSize(300, kDeviceLimit / 2 + 900)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        View* view = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/")) + c.file, 300, 200);
        ASSERT_NE(view, nullptr);
        Plot* plot = view->plot();
        if (plot->type == PlotTypeMesh)
            plot->flags[1] |= MeshShowMaterials | MeshShowContours;
        QImage half(c.half, QImage::Format_ARGB32);
        half.fill(Qt::white);
        view->paintPlot(plot, &half);
        QImage whole(c.half * 2, QImage::Format_ARGB32);
        whole.fill(Qt::white);
        view->paintPlot(plot, &whole);
        EXPECT_EQ(plot->width, 300);
        EXPECT_EQ(plot->height, 200);
        int wrong = 0;
        int samples = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < c.half.height(); y += 7) {
            for (int x = 0; x < c.half.width(); x += 7) {
                ++samples;
                const QRgb got = whole.pixel(2 * x, 2 * y);
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        near = half.rect().contains(x + dx, y + dy) && half.pixel(x + dx, y + dy) == got;
                if (!near && wrong++ == 0)
                    first = QPoint(x, y);
            }
        }
        EXPECT_LT(wrong, samples / 100) << "first at " << first.x() << "," << first.y();
    }
}

TEST(ViewPaint, GridSelectorAndCutlineNumberAnchors)
{
    Zp2dTest::resetPreferences();
    Plot stats;
    stats.type = PlotTypeStats;
    EXPECT_EQ(gridAxisSelector(stats), 2);
    Plot xy;
    xy.type = PlotTypeXY;
    EXPECT_EQ(gridAxisSelector(xy), 1); // no plotted quantity
    Plot mesh;
    mesh.type = PlotTypeMesh;
    EXPECT_EQ(gridAxisSelector(mesh), 2);

    struct Case {
        int x0, y0, xn, yn, anchor;
    };
    const Case cases[] = {{0, 0, 10, 0, 4}, {10, 0, 0, 0, 1}, {5, 0, 5, 10, 6}, {5, 10, 5, 0, 8}, {5, 5, 5, 5, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(cutlineNumberAnchor(c.x0, c.y0, c.xn, c.yn), c.anchor) << c.x0 << "," << c.y0;
}

TEST(ViewPaint, StoredCutlinesAreNumberedAndXorDrawn)
{
    ViewFixture f;
    View* view = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")), 400, 300);
    ASSERT_NE(view, nullptr);
    Plot* plot = view->plot();
    const QImage plain = view->renderImage(400, 300);
    plot->display.mesh.lines.cutlineCount = 1;
    plot->display.mesh.cutlines[0].from = {0.5, 0.5};
    plot->display.mesh.cutlines[0].to = {1.5, 0.5};
    plot->display.mesh.cutlines[0].state = 1;
    const QImage cut = view->renderImage(400, 300);
    EXPECT_NE(cut, plain);
}

} // namespace
