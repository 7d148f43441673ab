/*
 * Each way in ends in a single QColor that a view keeps and fills its whole image with. The
 * plug-in takes that colour from a structure's dimension when it is given a structure, otherwise
 * from the file's first line, and show() stores it in the view. A new view is listed with the
 * manager only there, once its colour is set, so a failed load leaves it unlisted. Set files and
 * overlays that reach the view directly change its colour without passing through the plug-in.
 */
#include <framework/main/testplugin/solidplugin.h>

#include <framework/shell/appcontroller.h>
#include <framework/shell/commandline.h>
#include <framework/errors/errors.h>
#include <structuredb/kdb_structure.h>
#include <framework/errors/reporter.h>
#include <framework/views/view.h>
#include <framework/views/viewmanager.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTextStream>

namespace ZpTest {

namespace {

using namespace Zp5d;

// Declared ahead because the inline bodies of CSolidView call it.
QColor fileColor(const QString& path);

class CSolidView : public CView2D {
public:
    CSolidView(CAbstractViewManager* manager, int width, int height) : CView2D(manager, width, height) {}
    // Runs for a view that was never listed too, as when loadList deletes one whose load failed.
    ~CSolidView() override { viewManager()->removeView(this); }

    void applyRequest(const CommandLineRequest*) override {}
    void render() override { setDirty(false); }
    bool isActionEnabled(int) override { return false; }
    bool isActionChecked(int) override { return false; }
    void setActionText(int, const QString&) override {}
    void triggerAction(int, bool) override {}
    // A colour file as set file or overlay repaints the view in its colour;
    // any other set file cannot be read, any other overlay is refused.
    QKor::Error::Status loadSetFile(const QString& fileName) override
    {
        // Read into a local first, so a refused file leaves the current colour in place.
        const QColor read = fileColor(fileName);
        if (!read.isValid())
            return Errors::cannotReadSetFile(fileName, QStringLiteral("no colour"));
        color = read;
        invalidate();
        return QKor::Error::Status();
    }
    void saveSetFile(const QString&) override {}
    QImage renderImage(int width, int height) override
    {
        if (width <= 0 || height <= 0)
            return QImage();
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }
    bool exportCut(const QString&, const CommandLineRequest*) override { return false; }
    bool overlayFiles(const QStringList& files) override
    {
        // Only a list of exactly one file counts: none or two give an invalid colour and are
        // refused unread.
        const QColor read = files.size() == 1 ? fileColor(files.front()) : QColor();
        if (!read.isValid())
            return false;
        color = read;
        invalidate();
        return true;
    }
    std::pair<QStringList, int> quantities() override { return {QStringList(), -1}; }
    void fileInfoPages(std::vector<QWidget*>&) override {}
    void invalidate() override { setDirty(true); }
    // A view made 0 x 0, as loadList makes them, still paints one pixel instead of a null image.
    QImage paintImage() override { return renderImage(qMax(width(), 1), qMax(height(), 1)); }

    QColor color = Qt::white;
};

// The colour on the first line of a colour file; invalid for anything else.
QColor fileColor(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QColor();
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    // Stricter than QColor itself, which would also take names such as "red" and short forms such
    // as "#f00".
    static const QRegularExpression colour(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return colour.match(line).hasMatch() ? QColor(line) : QColor();
}

class CSolidPlugin : public CPlugin2D {
public:
    explicit CSolidPlugin(CViewManager* manager) : m_manager(manager) {}

    void init() override {}
    CView* createView(CAbstractViewManager* manager, int width, int height) override
    {
        return new CSolidView(manager, width, height);
    }
    bool openStructure(KDBStructure* structure, CView* view, const CommandLineOptions*,
                       const CommandLineRequest*) override
    {
        return show(view, structureColor(structure->dimension()));
    }
    bool load(const QString& fileName, KDBStructure* structure, CView* view, const CommandLineOptions*,
              const CommandLineRequest*) override
    {
        // With a structure the file is not read, and since structureColor is valid for any
        // dimension, only a colour file can fail here.
        const QColor color = structure ? structureColor(structure->dimension()) : fileColor(fileName);
        if (!color.isValid()) {
            reportError(Errors::cannotReadFile(fileName));
            return false;
        }
        return show(view, color);
    }
    bool overlay(const QStringList& files, CView* view, const CommandLineRequest*) override
    {
        QColor color;
        // The last file decides: a good colour followed by an unreadable file is refused, and so
        // is an empty list.
        for (const QString& file : files)
            color = fileColor(file);
        if (!color.isValid())
            return false;
        return show(view, color);
    }
    bool canOpen(const QString& path) override
    {
        // Compares only what follows the last dot, so "a.b.STR" is refused and a name without an
        // extension is accepted.
        return QFileInfo(path).suffix().compare(QLatin1String("str"), Qt::CaseInsensitive) != 0;
    }
    void loadList(CAbstractViewManager*, const QString& path) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        // Quotes are optional: load "a b.solid" and load a b.solid both capture a b.solid. The
        // path is used as written, not resolved against the list's folder.
        static const QRegularExpression loadLine(QStringLiteral("^\\s*load\\s+\"?([^\"]*)\"?\\s*$"));
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QRegularExpressionMatch match = loadLine.match(line);
            if (!match.hasMatch())
                continue;
            CView* view = createView(m_manager, 0, 0);
            // On success show() has listed the view; on failure nothing else holds it, so it is
            // deleted here and the next line is tried.
            if (!load(match.captured(1), nullptr, view, nullptr, nullptr))
                delete view;
        }
    }

private:
    bool show(CView* view, const QColor& color)
    {
        // The cast also turns a null view into a refusal.
        auto* solid = dynamic_cast<CSolidView*>(view);
        if (!solid)
            return false;
        solid->color = color;
        solid->invalidate();
        const std::vector<CView*>& placed = m_manager->views();
        // A view that is loaded or overlaid again is already listed and must not be added twice.
        if (std::find(placed.begin(), placed.end(), view) == placed.end())
            m_manager->addView(view);
        return true;
    }

    CViewManager* m_manager;
};

} // namespace

QColor structureColor(int dimension)
{
    switch (dimension) {
    case 3:
        return QColor(0xff, 0xff, 0x00);
    case 2:
        return QColor(0x00, 0xff, 0x00);
    // Dimensions 0 and 1 share this grey with any unexpected value.
    default:
        return QColor(0x80, 0x80, 0x80);
    }
}

Zp5d::Plugin2DMaker solidPlugin2DMaker()
{
    return [](MainWin*, CViewManager* manager) { return new CSolidPlugin(manager); };
}

void registerSolidPlugins()
{
    Zp5d::registry().provide<Zp5d::Plugin2DKind>(solidPlugin2DMaker());
    // The same class serves the 3D slot, but each maker call creates a separate plug-in object.
    Zp5d::registry().provide<Zp5d::Plugin3DKind>([](MainWin*, CViewManager* manager) { return new CSolidPlugin(manager); });
}

} // namespace ZpTest
