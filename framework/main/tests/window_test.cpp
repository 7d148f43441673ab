// The program's main window with its real plug-ins, drawn by the view
// manager under the virtual display and read back by pixels. After each
// undoable edit of a 3D or a 2D view, Edit > Undo must bring back the
// picture from before the edit and Edit > Redo the edited one, at once: the
// frame grabbed right after the menu command, with no other repaint asked
// for. The pictures to compare with are drawn from scratch (every render
// model rebuilt), so an undo that changes the model but leaves a render
// model or the view's picture stale shows. An older keyword set file that
// names no view matrices keeps the structure in view. The 2D samples, painted
// as a batch image paints them, keep every text inside the picture and
// apart from the others.
#include <framework/main/programinstall.h>
#include <framework/shell/tests/testprogram.h>

#include <framework/shell/appcontroller.h>
#include <framework/shell/commandline.h>
#include <framework/shell/commandlinerequests.h>
#include <framework/shell/mainwin.h>
#include <framework/shell/startup.h>
#include <framework/views/view.h>
#include <framework/views/viewmanager.h>

#include <framework/views/actionid.h>
#include <framework/journal/journal.h>
#include <framework/propertyeditor/objectbrowserdock.h>
#include <framework/propertyeditor/model.h>
#include <framework/propertyeditor/treeview.h>

#include <zp3d/browser/object_browser.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/object_ruler.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/view/view3d.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/view/tools/labelsdlg.h>
#include <zp2d/view/view2d.h>
#include <testsupport/test_paths.h>

#include <QAction>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextItem>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zp5d;
using Zp5d::ActionIds::ActionId;

// The files the tests write, for the test program's run.
QTemporaryDir& files()
{
    static QTemporaryDir folder;
    return folder;
}

CViewManager* manager() { return CAppController::instance()->mainWindow()->viewManager(); }

// As the menu does when it opens: the entries' states first.
void trigger(int id)
{
    MainWin* window = CAppController::instance()->mainWindow();
    window->updateActions();
    QAction* action = window->action(id);
    ASSERT_NE(action, nullptr) << id;
    ASSERT_TRUE(action->isEnabled()) << ActionIds::objectName(id);
    action->trigger();
}

// The window's frame as the view manager paints it now: only views marked
// dirty are drawn again.
QImage frame() { return manager()->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

// Every view drawn from scratch first.
QImage freshFrame()
{
    for (CView* view : manager()->views())
        view->invalidate();
    return frame();
}

QString writeFile(const QString& name, const QByteArray& text)
{
    const QString path = files().filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    return path;
}

// Pixels that differ between two frames of one size.
int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            n += p[x] != q[x];
    }
    return n;
}

struct Edit {
    const char* name;
    std::function<void()> apply; // the edit, committed as one step
    std::function<void()> prepare = nullptr; // outside the journal, before the first picture
};

class Window : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (CView* view : manager()->views()) {
            if (view->type() != ViewTypeWelcome)
                delete view;
        }
        QCoreApplication::processEvents();
    }

    CView* open(const QString& path)
    {
        CommandLineRequest request;
        CView* view = CAppController::instance()->openFile(path, CommandLineOptions::instance(), &request, false);
        EXPECT_NE(view, nullptr) << path.toStdString();
        if (auto* view3d = dynamic_cast<Zp3d::View*>(view)) {
            QElapsedTimer clock;
            clock.start();
            while (view3d->isStartingUp() && clock.elapsed() < 60000)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        if (view)
            view->journal()->startRecording();
        return view;
    }

    // Paint, edit, undo, compare with the picture before; redo, compare with
    // the edited one.
    void checkUndoRedo(CView* view, const Edit& edit)
    {
        SCOPED_TRACE(edit.name);
        Journal::CJournal* journal = view->journal();
        if (edit.prepare)
            edit.prepare();
        const QImage before = freshFrame();
        edit.apply();
        ASSERT_TRUE(journal->canUndo()) << "the edit left no step";
        ASSERT_FALSE(journal->canRedo());
        const QImage edited = freshFrame();
        ASSERT_GT(differingPixels(before, edited), 0) << "an edit that shows nothing guards nothing";
        // The frame shown before the menu command is the edited one.
        frame();

        trigger(ActionIds::EditUndo);
        const QImage undone = frame();
        EXPECT_EQ(differingPixels(undone, before), 0) << "undo";
        trigger(ActionIds::EditRedo);
        const QImage redone = frame();
        EXPECT_EQ(differingPixels(redone, edited), 0) << "redo";

        // Leave the view as it was for the next case.
        trigger(ActionIds::EditUndo);
        frame();
    }
};

// ---- 3D

Zp3d::View* view3d(CView* view) { return dynamic_cast<Zp3d::View*>(view); }

void commit(CView* view, const char* label)
{
    view->journal()->commitTransaction(QCoreApplication::translate("Undo", label));
}

Zp3d::CObjectRegion* firstRegion(Zp3d::View* view)
{
    return view->scene()->structureObject()->materials().front()->regions().front();
}

// The value cell of the row under a group of the object browser's property editor.
QModelIndex browserCell(const QString& group, const QString& row)
{
    PropertyEditor::CModel* model = CObjectBrowserDock::instance()->propertyView()->propertyModel();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex g = model->index(r, 0);
        if (g.data().toString() != group)
            continue;
        for (int c = 0; c < model->rowCount(g); ++c) {
            if (model->index(c, 0, g).data().toString() == row)
                return model->index(c, 1, g);
        }
    }
    return QModelIndex();
}

TEST_F(Window, UndoAndRedoOfEvery3DEditRedrawAtOnce)
{
    CView* view = open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str")));
    Zp3d::View* v = view3d(view);
    ASSERT_NE(v, nullptr);
    Zp3d::Scene* scene = v->scene();
    const QString xmlSet = writeFile(QStringLiteral("look.setx"),
                                     "<!DOCTYPE SetFile-3D>\n<setfile version=\"1\" >\n"
                                     " <title title=\"From a set file\" subtitle=\"its subtitle\" />\n"
                                     " <display default_draw_mode=\"meshed\" />\n</setfile>\n");
    const QString keywordSet = writeFile(QStringLiteral("old.set"), "title \"legacy\"\n");
    const QString cutSet = writeFile(QStringLiteral("cut.setx"),
                                     "<!DOCTYPE SetFile-3D>\n<setfile version=\"1\" >\n"
                                     " <display>\n  <flags cutplanes=\"true\" contours=\"true\" />\n </display>\n"
                                     " <structure>\n  <cutplanes>\n   <cutplane hidden=\"false\" >\n"
                                     "    <xy_plane position=\"0.5\" />\n   </cutplane>\n  </cutplanes>\n"
                                     " </structure>\n</setfile>\n");
    const std::vector<Edit> edits = {
        {"title text in the object browser",
         [&] {
             auto* browser = dynamic_cast<Zp3d::CSceneObjectBrowser*>(v->objectBrowser());
             ASSERT_NE(browser, nullptr);
             browser->SelectObject(scene->title());
             browser->ShowProperties(scene->title());
             const QModelIndex cell = browserCell(QStringLiteral("Title"), QStringLiteral("Text"));
             ASSERT_TRUE(cell.isValid());
             PropertyEditor::CModel* model = CObjectBrowserDock::instance()->propertyView()->propertyModel();
             ASSERT_TRUE(model->setData(cell, QStringLiteral("Edited title"), Qt::EditRole));
         }},
        {"region hidden (Edit > Hide)",
         [&] {
             scene->clearSelection();
             firstRegion(v)->setSelected(true);
             trigger(ActionIds::EditHide);
             scene->clearSelection();
         }},
        {"draw mode (View > Meshed)", [&] { trigger(ActionIds::ViewMeshed); }},
        {"contours or materials (View menu)",
         [&] {
             const bool contoured = scene->displayMode()->isContourDisplayOn();
             trigger(contoured ? ActionIds::ViewMaterials : ActionIds::ViewContours);
         }},
        {"marker added",
         [&] {
             auto* markers = dynamic_cast<Zp3d::CMarkerContainerObject*>(scene->markers());
             ASSERT_NE(markers, nullptr);
             new Zp3d::CMarkerObject(QStringLiteral("M1"), markers, Zp3d::Point3d{0.5, 0.5, 1.0}, Qt::red,
                                     Qt::black, false, view->journal());
             commit(view, "Add Marker");
         }},
        {"ruler created",
         [&] {
             ASSERT_NE(Zp3d::createToolRuler(scene, {0, 0, 1}, {1, 1, 1}, true, {}), nullptr);
         }},
        {"isosurface created",
         [&] {
             QKor::Error::Status status;
             scene->addIsosurface(status, 0, 0.2, 0, false);
             ASSERT_FALSE(status.isError());
             commit(view, "Create Isosurface");
         }},
        {"set file loaded", [&] { ASSERT_FALSE(view->loadSetFile(xmlSet).isError()); }},
        {"keyword set file loaded", [&] { ASSERT_FALSE(view->loadSetFile(keywordSet).isError()); }},
        {"cut plane placed by a set file", [&] { ASSERT_FALSE(view->loadSetFile(cutSet).isError()); }},
    };
    for (const Edit& edit : edits)
        checkUndoRedo(view, edit);
}

// A keyword set file that names no view matrices keeps the view's camera:
// the structure stays where it was drawn, under the file's title.
TEST_F(Window, AKeywordSetFileWithoutMatricesKeepsTheStructureInView)
{
    CView* view = open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str")));
    ASSERT_NE(view3d(view), nullptr);
    const QImage shown = view->renderImage(400, 300);
    const QRgb background = shown.pixel(2, shown.height() - 2);
    auto structurePixels = [background](const QImage& image) {
        int n = 0;
        // The middle half: no title, legend or axis text there.
        for (int y = image.height() / 4; y < 3 * image.height() / 4; ++y)
            for (int x = image.width() / 4; x < 3 * image.width() / 4; ++x)
                n += image.pixel(x, y) != background;
        return n;
    };
    const int before = structurePixels(shown);
    ASSERT_GT(before, shown.width() * shown.height() / 16) << "the cube fills much of the middle";
    ASSERT_FALSE(view->loadSetFile(writeFile(QStringLiteral("title.set"), "title \"legacy\"\n")).isError());
    EXPECT_EQ(view3d(view)->scene()->title()->displayedTitle(), QStringLiteral("legacy"));
    const QImage loaded = view->renderImage(400, 300);
    EXPECT_GT(structurePixels(loaded), before * 9 / 10);
}

// ---- 2D

Zp2d::View* view2d(CView* view) { return dynamic_cast<Zp2d::View*>(view); }

TEST_F(Window, UndoAndRedoOfEvery2DEditRedrawAtOnce)
{
    CView* view = open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/iv_sweep.dat")));
    Zp2d::View* v = view2d(view);
    ASSERT_NE(v, nullptr);
    Zp2d::Plot* plot = v->plot();
    ASSERT_NE(plot, nullptr);
    const QString set2d = writeFile(QStringLiteral("iv.setx"),
                                    "<!DOCTYPE SetFile-2D>\n<setfile version=\"1\" >\n"
                                    " <annotation title_main=\"From a set file\" label_xaxis=\"Bias\" />\n"
                                    "</setfile>\n");
    const std::vector<Edit> edits = {
        {"display: points shown",
         [&] {
             plot->setFlagBits(1, 0x10, !(plot->flags[1] & 0x10));
             commit(view, "XY Graph Display Properties");
         }},
        {"title",
         [&] {
             plot->setTitle(QStringLiteral("An edited title"));
             commit(view, "Annotation");
         }},
        {"axis range",
         [&] {
             plot->setUserLimits(1, true, -1.0, 5.0, 0.0, 0);
             commit(view, "Annotation");
         }},
        {"zoom",
         [&] {
             plot->setZoom({0.1, 0.1}, {2.0, 2.0});
             commit(view, "Zoom");
         }},
        {"labels",
         [&] {
             Zp2d::ZPLabel label;
             label.text = QStringLiteral("A label");
             label.colour = Qt::red;
             label.scale = 2;
             QPointF from(1e30, 1e30);
             QPointF to(-1e30, -1e30);
             plot->defaultLabelPosition(&from, &to);
             label.fromX = label.toX = from.x();
             label.fromY = label.toY = from.y();
             const std::vector<Zp2d::ZPLabel> before = plot->labels;
             std::vector<Zp2d::ZPLabel> after = before;
             after.push_back(label);
             Zp2d::setAllLabels(*plot, before, after);
             commit(view, "Labels");
         }},
        {"set file loaded", [&] { ASSERT_FALSE(view->loadSetFile(set2d).isError()); }},
        {"overlay",
         [&] { ASSERT_TRUE(view->overlayFiles({QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/iv_sweep.dat"))})); }},
    };
    for (const Edit& edit : edits)
        checkUndoRedo(view, edit);
}

// ---- the layout of the sample plots in a batch image

// Every piece of text a painter draws, with the box of its ink in device pixels.
struct DrawnText {
    QString text;
    QRectF box;
};

class TextRecordingEngine : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // The base class draws everything else as polygons.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        if (item.text().trimmed().isEmpty())
            return;
        // The ink, not the line: a title's descenders may reach into the
        // leading of the line below without touching it.
        const QRectF ink = QFontMetricsF(item.font()).tightBoundingRect(item.text()).translated(p);
        texts.push_back({item.text(), painter()->combinedTransform().mapRect(ink)});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<DrawnText> texts;
};

class TextRecordingDevice : public QPaintDevice {
public:
    TextRecordingDevice(int width, int height) : mWidth(width), mHeight(height) {}
    QPaintEngine* paintEngine() const override { return &mEngine; }
    const std::vector<DrawnText>& texts() const { return mEngine.texts; }

protected:
    // As an image of the size: 96 dots per inch.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return mWidth;
        case PdmHeight: return mHeight;
        case PdmWidthMM: return mWidth * 254 / 960;
        case PdmHeightMM: return mHeight * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    int mWidth;
    int mHeight;
    mutable TextRecordingEngine mEngine;
};

std::string describe(const DrawnText& t)
{
    return QStringLiteral("\"%1\" at %2,%3 %4x%5")
        .arg(t.text)
        .arg(t.box.left())
        .arg(t.box.top())
        .arg(t.box.width())
        .arg(t.box.height())
        .toStdString();
}

// The 2D samples make run opens, each with its set file, painted as a batch
// image paints them (800 by 600): no title, axis number, axis title or
// legend text reaches outside the picture or over another text.
TEST_F(Window, EveryTextOfTheSamplePlotsLiesInsideTheBatchImageAndApart)
{
    const struct {
        const char* data;
        const char* set;
    } samples[] = {
        {"mosfet2d.str", "mosfet2d.setx"},         {"mosfet_channel.dat", "mosfet_channel.setx"},
        {"mosfet_idvd.dat", "mosfet_idvd.setx"},   {"mosfet_idvg.dat", "mosfet_idvg.setx"},
        {"mosfet_vt.rsm", "mosfet_vt.setx"},       {"mosfet_idsat.rsm", nullptr},
        {"mosfet_wafers.sta", "mosfet_wafers.setx"}, {"mosfet_doe.csv", "mosfet_doe.setx"},
    };
    const QRectF picture(0, 0, kBatchImageWidth, kBatchImageHeight);
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.data);
        const QString folder = QString(ZpTest::buildPath(ZP_GENERATED_SAMPLES "/"));
        Zp2d::View* v = view2d(open(folder + QLatin1String(sample.data)));
        ASSERT_NE(v, nullptr);
        if (sample.set) {
            ASSERT_FALSE(v->loadSetFile(folder + QLatin1String(sample.set)).isError());
        }
        // A set file keeps no statistics columns: the wafers open on an
        // empty histogram under their titles until the user picks columns.
        if (v->plot()->type == Zp2d::PlotTypeStats) {
            EXPECT_EQ(v->plot()->display.stats.columnCount, 0);
            EXPECT_EQ(v->plot()->display.stats.chart, 0);
            EXPECT_EQ(v->plot()->title, QStringLiteral("400 devices across the wafers"));
        }
        TextRecordingDevice device(kBatchImageWidth, kBatchImageHeight);
        v->paintPlot(v->plot(), &device);
        const std::vector<DrawnText>& texts = device.texts();
        EXPECT_GT(texts.size(), 5u);
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_TRUE(picture.contains(texts[i].box)) << describe(texts[i]);
            for (size_t j = i + 1; j < texts.size(); ++j) {
                // Pieces of one rich text may share a pixel column.
                const QRectF both = texts[i].box.intersected(texts[j].box);
                EXPECT_FALSE(both.width() > 1.0 && both.height() > 1.0)
                    << describe(texts[i]) << " and " << describe(texts[j]);
            }
        }
        TearDown();
    }
}

} // namespace

// The program's own start-up, shown in a window of a fixed size, before the
// first test.
std::unique_ptr<ZpTest::TestProgram> ZpTest::startTestProgram()
{
    Zp5d::installProgram();
    auto program = std::make_unique<TestProgram>("zephrane5d_window_tests");
    if (!program->show(QSize(1000, 700))) {
        std::fputs("the main window was not shown\n", stderr);
        return nullptr;
    }
    return program;
}
