// viewtool: shows the view layer working without the application shell.
//   viewtool demo            layouts, thumbnails, a composite image and the shader library
//   viewtool compose FILE    writes the composite of three sample views to FILE
//   viewtool glinfo          the lines that -glinfo prints
// Without a display it runs on the off-screen platform.

#include <framework/views/shaderlibrary.h>
#include <framework/views/view.h>
#include <framework/views/viewmanager.h>
#include <framework/views/viewsettings.h>

#include <framework/settings/settings.h>

#include <framework/errors/imagesave.h>
#include <platform/dw_gldriver.h>

#include <QApplication>
#include <QMainWindow>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace Zp5d;

namespace {

// A 2D view whose picture is one colour with a darker lower half.
class SampleView : public CView2D {
public:
    SampleView(CAbstractViewManager* manager, QColor colour) : CView2D(manager, 0, 0), m_colour(colour) {}
    // Takes the view out of its manager, so the manager must still exist at this point: views have
    // to be destroyed before the window that holds it.
    ~SampleView() override { viewManager()->removeView(this); }
    void applyRequest(const CommandLineRequest*) override {}
    void render() override { setDirty(false); }
    bool isActionEnabled(int) override { return false; }
    bool isActionChecked(int) override { return false; }
    void setActionText(int, const QString&) override {}
    void triggerAction(int, bool) override {}
    QKor::Error::Status loadSetFile(const QString&) override { return QKor::Error::Status(); }
    void saveSetFile(const QString&) override {}
    QImage renderImage(int w, int h) override
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(m_colour);
        // The darker part starts at h / 2 rounded down: for a height of 5, rows 2 to 4 are dark
        // and rows 0 and 1 are plain.
        for (int y = h / 2; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixelColor(x, y, m_colour.darker());
        return image;
    }
    bool exportCut(const QString&, const CommandLineRequest*) override { return false; }
    bool overlayFiles(const QStringList&) override { return false; }
    std::pair<QStringList, int> quantities() override { return {QStringList(), -1}; }
    void fileInfoPages(std::vector<QWidget*>&) override {}
    void invalidate() override { setDirty(true); }
    // At least one pixel each way, because a QImage with a zero side is a null image that cannot
    // be painted on.
    QImage paintImage() override { return renderImage(std::max(width(), 1), std::max(height(), 1)); }

private:
    QColor m_colour;
};

// Indexed by the arrangement number that layoutRects() and setViewArrangement() take.
const char* const kArrangements[] = {"Stack", "Thumb Stack", "Tile Horizontally", "Tile Vertically"};

QImage sampleComposite(int arrangement, int width, int height)
{
    QMainWindow window;
    // Not deleted here: the window owns the manager and destroys it at the end of the function.
    auto* manager = new CViewManager(&window);
    window.setCentralWidget(manager);
    // Declared after the window, so the views would be destroyed first on leaving in any case.
    std::vector<std::unique_ptr<SampleView>> views;
    for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        views.push_back(std::make_unique<SampleView>(manager, c));
        manager->addView(views.back().get());
    }
    // The composing call below has no arrangement argument, so the setting has to be changed
    // before it. The change stays in force after this function returns.
    setViewArrangement(arrangement);
    std::vector<CView*> list(manager->views());
    QImage image = composeViewImages(list, width, height);
    // The views go while the window and its manager still exist, since each destructor calls the
    // manager. The image is a separate value and outlasts them.
    views.clear();
    return image;
}

int glinfo()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    // The information is read from the current context, so creating it and making it current must
    // both succeed first. An off-screen surface is enough, and no window is opened.
    if (!context.create() || !context.makeCurrent(&surface)) {
        std::printf("no OpenGL context on this platform\n");
        return 1;
    }
    for (const auto& [name, value] : CViewManager::collectGLInfo())
        std::printf("%s=\"%s\"\n", name.toLocal8Bit().constData(), value.toLocal8Bit().constData());
    return 0;
}

int demo()
{
    std::printf("Layouts of 3 views in a 1000x700 widget:\n");
    for (int a = 0; a < 4; ++a) {
        std::printf("  %-18s", kArrangements[a]);
        for (const QRect& r : CViewManager::layoutRects(a, 3, 1000, 700))
            std::printf(" (%d,%d %dx%d)", r.x(), r.y(), r.width(), r.height());
        std::printf("\n");
    }
    std::printf("Thumbnails: 300x200 -> %dx%d, 200x300 -> %dx%d\n", CViewManager::thumbnailSize(300, 200).width(),
                CViewManager::thumbnailSize(300, 200).height(), CViewManager::thumbnailSize(200, 300).width(),
                CViewManager::thumbnailSize(200, 300).height());
    for (int a : {0, 2}) {
        // At 800 pixels wide the columns run from 0 to 799, so pixel (799, 0) is the top right
        // corner. Its colour tells which of the red, green and blue views ended up there.
        const QImage image = sampleComposite(a, 800, 600);
        const QPair<int, int> grid = CViewManager::composeGrid(a, 3);
        std::printf("Composite of 3 views at 800x600, %s: %d column(s) x %d row(s); pixel (799,0) is %s\n",
                    kArrangements[a], grid.first, grid.second,
                    qPrintable(image.pixelColor(799, 0).name()));
    }

    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) {
        // Returns success, since the layouts and composites above have already been shown;
        // glinfo() returns 1 in the same situation because it has nothing else to print.
        std::printf("Shader library: no OpenGL context on this platform\n");
        return 0;
    }
    CGLWrapper functions;
    // Resolves the functions against the current context, so it can only come after makeCurrent().
    if (!functions.initializeOpenGLFunctions()) {
        std::printf("Shader library: the driver offers less than OpenGL 2.0\n");
        return 0;
    }
    ShaderLibrary* library = ShaderLibrary::build(&functions);
    std::printf("Shader library on \"%s\": %s\n", reinterpret_cast<const char*>(functions.glGetString(GL_RENDERER)),
                library->isComplete() ? "all programs linked" : "incomplete");
    // Done while the context is still current, because OpenGL objects can only be deleted in a
    // current context.
    ShaderLibrary::destroy();
    context.doneCurrent();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The off-screen platform is chosen only when there is no display and no explicit choice. It
    // has to be set before the QApplication is built, which loads the platform plug-in.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Its windows and contexts load the GL driver: kept to the exit.
    qAddPostRoutine(DW_keepGLDriverLoaded);
    // Done before any command, because the view arrangement is a setting that compose reads.
    Settings::createAll();
    if (argc >= 2 && std::strcmp(argv[1], "demo") == 0)
        return demo();
    if (argc >= 2 && std::strcmp(argv[1], "glinfo") == 0)
        return glinfo();
    if (argc >= 3 && std::strcmp(argv[1], "compose") == 0) {
        // Uses the arrangement from the settings, while the demo passes fixed numbers.
        const QImage image = sampleComposite(viewArrangement(), 800, 600);
        if (!Zp5d::saveImageFileOrSay("viewtool", image, QString::fromLocal8Bit(argv[2])))
            return 1;
        std::printf("wrote %s\n", argv[2]);
        return 0;
    }
    std::fprintf(stderr, "usage: viewtool demo | viewtool glinfo | viewtool compose FILE\n");
    return 1;
}
