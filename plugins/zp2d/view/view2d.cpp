// The 2D view: construction and destruction, status texts, preferences,
// loads, the file overlay step, render and resize.

#include <zp2d/view/view2d.h>

#include <zp2d/view/toolmgr.h>
#include <zp2d/view/viewwindows.h>

#include <zp2d/main/fileload.h>
#include <zp2d/utils/coordshifttable.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/main/zp2dplugin.h>

#include <framework/errors/readablefile.h>
#include <framework/views/abstractviewmanager.h>
#include <framework/views/viewrun.h>
#include <framework/views/viewwatch.h>
#include <framework/shell/commandline.h>
#include <framework/shell/structureopenoptions.h>
#include <framework/journal/journal.h>
#include <framework/settings/settings.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace Zp2d {

namespace {

// Status labels are this much wider than their text.
constexpr int kStatusPadding = 5;
// How long after a paint that trusted the data they are checked (View::render).
constexpr int kDataCheckMs = 250;
// Legend position preferences 1-6 are fixed places; anything else is off.
constexpr int kLastFixedLegendPosition = 6;

// The undo step of a file overlay. It records the levels it added (by
// position and slot), so that its undo removes those and no level that was
// there before, even one of the same file.
class CFileOverlayMemento : public Zp5d::Journal::CMemento {
public:
    // The plot and the view are kept by id and looked up again at each undo or redo, because
    // either may be gone by then. Both methods return without doing anything when their lookup
    // finds none.
    CFileOverlayMemento(unsigned plotId, View* view, std::vector<QString> names)
        : m_plotId(plotId), m_viewId(Zp5d::Journal::CMapper<View>::id(view)), m_names(std::move(names))
    {
        // The count is taken here, so the step must be made before the files are read, as
        // overlay() does.
        if (Plot* plot = PlotRegistry::plotOf(plotId))
            m_levelsBefore = plot->levelCount;
    }
    // The plot's level count once the overlay is done.
    void setLevelsAfter(int count) { m_levelsAfter = count; }

    // Deletes from the highest position down, so that the positions still to be deleted do not
    // shift. With 2 levels before and 5 after, it deletes 4, 3 and 2. If the plot has fewer levels
    // by now, the smaller count is the start, and if setLevelsAfter was never called the loop does
    // not run.
    void undo() override
    {
        Plot* plot = PlotRegistry::plotOf(m_plotId);
        if (!plot)
            return;
        // The added levels follow the ones that were there before.
        for (int level = std::min(m_levelsAfter, plot->levelCount) - 1; level >= m_levelsBefore; --level)
            plot->deleteLevel(level);
        if (plot->view)
            plot->view->refresh();
    }
    // Works through the view, since loadFileList is what reads files onto a plot. The upper count
    // is taken afresh afterwards, because the next undo must cover what this read added.
    void redo() override
    {
        View* view = Zp5d::Journal::CMapper<View>::find(m_viewId);
        if (!view)
            return;
        QStringList files;
        // The names are joined below with quote, comma, quote between them, so the text reads as a
        // list of quoted names once it stands inside an outer pair of quotes.
        for (const QString& name : m_names)
            files << name;
        // Read again, as an overlay is: a failed allocation refuses them.
        Zp5d::readWithinMemory(files.join(QLatin1String("\", \"")), [&] { view->loadFileList(files); });
        if (Plot* plot = PlotRegistry::plotOf(m_plotId))
            m_levelsAfter = plot->levelCount;
        view->refresh();
    }

private:
    unsigned m_plotId;
    unsigned m_viewId;
    std::vector<QString> m_names;
    // The first position that undo may delete; the levels below it belong to earlier steps.
    int m_levelsBefore = 0;
    // One past the last position that undo may delete.
    int m_levelsAfter = 0;
};

// The twelve sections a view follows, in subscription order.
std::vector<Zp5d::CPublisher*> followedSections()
{
    using namespace Zp5d::Settings;
    std::vector<Zp5d::CPublisher*> sections = {&C1D2DPlot::instance(), &C1D2DDraw::instance(), &CTools::instance()};
    // This section is reached through a pointer that can be null, unlike the others, which are
    // references. The list is built anew for both subscribing and unsubscribing.
    if (CProperties* properties = CProperties::instance())
        sections.push_back(properties);
    sections.push_back(&CGeneral::instance());
    sections.push_back(&CLegend::instance());
    sections.push_back(&CSequenceMarks::instance());
    sections.push_back(&CSequenceLines::instance());
    sections.push_back(&CSequenceColors::instance());
    sections.push_back(&CMaterials::instance());
    sections.push_back(&CModelView::instance());
    sections.push_back(&CAxis::instance());
    return sections;
}

int mousePrecision()
{
    return Zp5d::Settings::CTools::instance().mousePrecision().value();
}

// The font setStatusText measures with. The status labels are made without a parent, so the main
// widget's font is asked for; the hook may be unset and may also return null, and then the
// application's font serves.
QFont statusFont()
{
    const ViewShell& shell = viewShell();
    if (shell.mainWidget) {
        if (QWidget* widget = shell.mainWidget())
            return widget->font();
    }
    return QApplication::font();
}

CursorPosition& cursorSource()
{
    // Made at the first call, so it is ready whatever the order of static initialisation. It stays
    // empty until a source is set, and cursorPosition() then asks QCursor.
    static CursorPosition source;
    return source;
}

} // namespace

// One shared object, returned by reference so that the main window can fill in its hooks. Callers
// test a hook before calling it, as an empty std::function throws.
ViewShell& viewShell()
{
    static ViewShell shell;
    return shell;
}

// Hands back the former source so that a caller can restore it later; setting an empty one brings
// back the real cursor.
CursorPosition setCursorPositionSource(CursorPosition source)
{
    CursorPosition old = std::move(cursorSource());
    cursorSource() = std::move(source);
    return old;
}

QPoint cursorPosition()
{
    return cursorSource() ? cursorSource()() : QCursor::pos();
}

// A preference of 4 gives 4, while 0, 7 or a negative number gives 0.
int legendPositionMode(int preference)
{
    return preference >= 1 && preference <= kLastFixedLegendPosition ? preference : 0;
}

View::View(Zp5d::CAbstractViewManager* manager, int width, int height) : QObject(nullptr), CView(manager, width, height)
{
    // If either side is 0, both become 1: 800 by 0 gives a 1 by 1 image, not 800 by 1. A QImage
    // with a zero side is null and cannot be painted on.
    m_image = QImage(width != 0 && height != 0 ? width : 1, width != 0 && height != 0 ? height : 1,
                     QImage::Format_ARGB32);
    m_image.fill(Qt::white);
    if (CZP2DPlugin* plugin = CZP2DPlugin::instance())
        m_app = plugin->monitor();
    // Both lists hold the same four pointers, in the order of the StatusLabel values that index
    // them. The view keeps ownership and its destructor deletes them.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel();
        label->setAlignment(Qt::AlignCenter);
        m_labelVector.push_back(label);
        m_labels.append(label);
    }
    // The texts can be set only once the labels exist, since setStatusText ignores an index
    // without a label.
    updateXStatus(0.0, mousePrecision());
    updateYStatus(0.0, mousePrecision());
    updateZoomStatus();
    updateSnapStatus();
    subscribeSettings();
    // The close of the last 2D view closes every tool, whichever way it goes.
    if (ToolMgr* tools = ToolMgr::instance())
        tools->watchView(this);
    m_windows = std::make_unique<ViewWindows>(this);
    m_dataCheck = new QTimer(this);
    m_dataCheck->setSingleShot(true);
    m_dataCheck->setInterval(kDataCheckMs);
    connect(m_dataCheck, &QTimer::timeout, this, [this] {
        // The list is emptied before the check, so paints that follow collect a new one. If the
        // plot has gone in the meantime, the entries are simply dropped.
        const std::vector<ContourViewMove::Trusted> trusted = std::exchange(m_trusted, {});
        if (plot() && mesh_contoursDataChanged(trusted))
            refresh();
    });
}

ProdModeDlg* View::prodModeDlg() const
{
    // The windows are gone once the destructor has reset them, so callers must expect null.
    return m_windows ? m_windows->prodModeDlg() : nullptr;
}

View::~View()
{
    // The windows that work on the view let go while it is whole.
    Zp5d::CViewWatch::letGo(this);
    // From here on render() refuses to paint, whatever the steps below set off. The pause on the
    // next line lasts to the end of the destructor, so the teardown leaves no undo steps.
    setBeingDestroyed(true);
    const Zp5d::Journal::CRecordingPause quiet(journal());
    unsubscribeSettings();
    m_windows.reset();
    // The tools let go of the view through their watch, above; a zoom box
    // dragged on its plot goes with it.
    if (ToolMgr* tools = ToolMgr::instance()) {
        if (tools->zoomDrag && tools->zoomDrag->plot == plot()) {
            delete tools->zoomDrag;
            tools->zoomDrag = nullptr;
        }
    }
    // The manager forgets the view while its plot still exists; only then is the plot deleted.
    if (viewManager())
        viewManager()->removeView(this);
    dropPlot();
    for (QLabel* label : m_labelVector)
        delete label;
}

// Takes over the plot, which dropPlot() later deletes. The former plot must be dropped first,
// because setPlot here does not free it: openFile and loadStructure call dropPlot(), and
// loadFileList comes here only without a plot.
void View::attachPlot(Plot* newPlot)
{
    setPlot(newPlot);
    newPlot->view = this;
    newPlot->width = std::max(width(), 1);
    newPlot->height = std::max(height(), 1);
    // The loader was given this same list, so the plot is looked for first and never entered
    // twice.
    if (m_app && std::find(m_app->plots.begin(), m_app->plots.end(), newPlot) == m_app->plots.end())
        m_app->plots.push_back(newPlot);
    // A replaced plot's tools now see the new one.
    if (ToolMgr* tools = ToolMgr::instance()) {
        if (tools->view == this && tools->tool)
            tools->tool->setView(this);
    }
}

// Detaches the plot from everything that points at it before deleting it: a zoom box being
// dragged, the application's list, then the view itself. Does nothing without a plot, so it may be
// called twice.
void View::dropPlot()
{
    Plot* old = plot();
    if (!old)
        return;
    if (ToolMgr* tools = ToolMgr::instance()) {
        if (tools->zoomDrag && tools->zoomDrag->plot == old) {
            delete tools->zoomDrag;
            tools->zoomDrag = nullptr;
        }
    }
    if (m_app)
        m_app->plots.erase(std::remove(m_app->plots.begin(), m_app->plots.end(), old), m_app->plots.end());
    // The next plot may come at the same address: it takes the preferences anew.
    m_legendPrefsPlot = nullptr;
    // The view has no plot from here on, so code that asks it while the levels are removed does
    // not meet one half taken apart.
    setPlot(nullptr);
    old->removeAllLevels();
    old->view = nullptr;
    delete old;
}

// ---- status texts

void View::setStatusText(int which, const QString& text, bool onlyGrow)
{
    QLabel* label = statusLabel(which);
    if (!label)
        return;
    label->setText(text);
    // With a text 60 pixels wide the minimum becomes 65. A later text of 40 leaves it at 65 when
    // onlyGrow is set, which keeps the coordinate labels steady as the cursor moves; otherwise it
    // shrinks to 45.
    const int wanted = QFontMetrics(statusFont()).horizontalAdvance(text) + kStatusPadding;
    if (!onlyGrow || label->minimumWidth() < wanted)
        label->setMinimumWidth(wanted);
}

QLabel* View::statusLabel(int which) const
{
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    return which >= 0 && size_t(which) < m_labelVector.size() ? m_labelVector[size_t(which)] : nullptr;
}

void View::updateXStatus(double x, int precision)
{
    // Scientific notation: 0.00125 with precision 3 reads "X = 1.250e-03".
    setStatusText(StatusX, QStringLiteral("X = %1").arg(x, 0, 'e', precision), true);
}

void View::updateYStatus(double y, int precision)
{
    setStatusText(StatusY, QStringLiteral("Y = %1").arg(y, 0, 'e', precision), true);
}

void View::updateZoomStatus()
{
    // The constructor calls this before there is a plot; the label then shows 1.00 for both axes.
    const double zx = plot() ? plot()->zoomFactor.x : 1.0;
    const double zy = plot() ? plot()->zoomFactor.y : 1.0;
    setStatusText(StatusZoom, QStringLiteral("Zoom X: %1 Y: %2").arg(zx, 0, 'f', 2).arg(zy, 0, 'f', 2), false);
}

void View::updateSnapStatus()
{
    QString text = QStringLiteral("Snap: ");
    switch (Zp5d::Settings::C1D2DPlot::instance().snapMode().value()) {
    case 0:
        text += QLatin1String("None");
        break;
    case 1:
        text += QLatin1String("Point");
        break;
    case 2:
        text += QLatin1String("Edge");
        break;
    default:
        // An unlisted snap mode leaves just the "Snap: " prefix.
        break;
    }
    setStatusText(StatusSnap, text, false);
}

const QList<QWidget*>& View::statusWidgets()
{
    return m_labels;
}

// ---- preferences

void View::subscribeSettings()
{
    // The flag makes repeated calls harmless and keeps subscriptions and their removal paired.
    if (m_subscribed)
        return;
    for (Zp5d::CPublisher* section : followedSections())
        section->subscribe(this);
    m_subscribed = true;
}

void View::unsubscribeSettings()
{
    if (!m_subscribed)
        return;
    for (Zp5d::CPublisher* section : followedSections())
        section->unsubscribe(this);
    m_subscribed = false;
}

// The publisher is not looked at: a change in any section reapplies everything. This is why
// applyPlotPreferences has to tell a changed legend preference from an unchanged one.
void View::update(Zp5d::CPublisher*)
{
    applyPlotPreferences();
    updateZoomStatus();
    updateSnapStatus();
    if (viewShell().updateActions)
        viewShell().updateActions();
    refresh();
}

void View::applyPlotPreferences()
{
    using namespace Zp5d::Settings;
    if (Plot* p = plot()) {
        CLegend& legend = CLegend::instance();
        const std::pair<int, int> boxes[] = {
            {LegendContour1, legend.contours1Position().value()}, {LegendContour2, legend.contours2Position().value()},
            {LegendContour3, legend.contours3Position().value()}, {LegendMain, legend.graphsPosition().value()},
            {LegendVectors, legend.vectorsPosition().value()},    {LegendOverlay, legend.levelsPosition().value()},
            {LegendRegions, legend.regionsPosition().value()},
        };
        // Any followed section's publish lands here; a placement from a set
        // file, a command or a drag yields only to a changed preference.
        const bool fresh = p != m_legendPrefsPlot;
        // Entries pair with m_legendPrefs by position, so the order of the boxes must stay the
        // same. If 3 was applied and the user then dragged the legend, a publish of some line
        // width finds 3 again and leaves the drag alone; a change to 5 sets the code to 5.
        for (size_t i = 0; i < m_legendPrefs.size(); ++i) {
            if (fresh || m_legendPrefs[i] != boxes[i].second)
                p->legends[size_t(boxes[i].first)].code = legendPositionMode(boxes[i].second);
            m_legendPrefs[i] = boxes[i].second;
        }
        m_legendPrefsPlot = p;
    }
    if (m_app) {
        C1D2DDraw& draw = C1D2DDraw::instance();
        // The width preferences count from 0, so a stored 0 draws with width 1.
        m_app->edgeWidth = draw.edgeWidth().value() + 1;
        m_app->vectorWidth = draw.vectorWidth().value() + 1;
        m_app->junctionWidth = draw.junctionWidth().value() + 1;
        m_app->cutlineWidth = draw.cutlineWidth().value() + 1;
        m_app->graphWidth = draw.graphWidth().value() + 1;
        m_app->masklineWidth = draw.masklineWidth().value() + 1;
        if (m_app->shiftTable) {
            CSequenceMarks& marks = CSequenceMarks::instance();
            m_app->setMarkSize(marks.size().value() + 1);
            m_app->shiftTable->markerWidth = marks.width().value() + 1;
        }
    }
}

// ---- loads

bool View::openFile(const QString& fileName)
{
    // The old plot goes before the file is read, so a failed open leaves the view empty.
    // loadStructure does the reverse and keeps the old plot until the new one exists.
    dropPlot();
    bool failed = false;
    Plot* opened = QtZpFileLoad(m_app, m_app ? &m_app->plots : nullptr).open(fileName, 0, &failed, nullptr);
    // Records the case where the loader gave no plot yet reported no failure. The return value is
    // false all the same, and appliedWithoutPlot() lets the caller tell the two apart.
    m_appliedWithoutPlot = !opened && !failed;
    if (!opened)
        return false;
    attachPlot(opened);
    // A plot can come back together with a failure; it stays attached although the result is
    // false.
    return !failed;
}

bool View::loadStructure(const QString& fileName, KDBStructure* structure)
{
    Plot* opened = QtZpFileLoad(m_app, m_app ? &m_app->plots : nullptr).openStructure(structure, fileName);
    if (!opened)
        return false;
    dropPlot();
    attachPlot(opened);
    return true;
}

bool View::load(const QString& fileName, KDBStructure* structure, const Zp5d::CommandLineOptions* options,
                const Zp5d::CommandLineRequest* request)
{
    const bool ok = structure ? loadStructure(fileName, structure) : openFile(fileName);
    if (!ok)
        return false;
    if (options && options->ccd)
        maxPotentialEnabled = true;
    // The plot needs no null test here, since both loaders return true only after attaching one.
    if (plot()->type == PlotTypeRsm && viewShell().showProductionMenu)
        viewShell().showProductionMenu();
    applyRequest(request);
    if (request && !request->measuredFile.isEmpty())
        readMeasuredDataForRequest(request->measuredFile);
    // Preferences come after the request, then the zoom text and the repaint, so that the first
    // picture already shows them all.
    applyPlotPreferences();
    updateZoomStatus();
    refresh();
    return true;
}

bool View::openStructure(KDBStructure* structure, const Zp5d::CommandLineOptions* options,
                         const Zp5d::CommandLineRequest* request)
{
    if (!loadStructure(QString(), structure))
        return false;
    if (options && options->ccd)
        maxPotentialEnabled = true;
    // Unlike load(), this asks for the production option as well as the plot type before showing
    // the menu.
    if (options && options->production && plot()->type == PlotTypeRsm && viewShell().showProductionMenu)
        viewShell().showProductionMenu();
    applyRequest(request);
    applyPlotPreferences();
    // An explicit display request wins; the other view's settings are translated only when none
    // was given.
    if (request && request->displayGiven)
        applyDisplayRequest(request->display);
    else if (request && request->openOptions)
        applyDisplayRequest(displayRequestFromOpenOptions(*request->openOptions, plot()));
    updateZoomStatus();
    refresh();
    return true;
}

void View::applyRequest(const Zp5d::CommandLineRequest* request)
{
    Plot* p = plot();
    if (!request || !p)
        return;
    // An empty title keeps the plot's own, but the three values below are always overwritten, even
    // by a request that left them at their defaults.
    if (!request->mainTitle.isEmpty())
        p->setTitle(request->mainTitle);
    if (!request->subTitle.isEmpty())
        p->setSubTitle(request->subTitle);
    p->cuboidLevel = request->cuboidLevel;
    p->resolutionLevel = request->resolutionLevel;
    p->resolutionStyle = request->resolutionStyle;
}

bool View::loadFileList(const QStringList& files)
{
    if (files.isEmpty())
        return false;
    bool failed = false;
    int next = 0;
    if (!plot()) {
        Plot* opened = QtZpFileLoad(m_app, m_app ? &m_app->plots : nullptr).open(files.front(), 0, &failed, nullptr);
        // A first file that does not open leaves the view out of the manager.
        if (!opened)
            return false;
        attachPlot(opened);
        if (viewManager())
            viewManager()->addView(this);
        // The first file is now the plot itself, so the overlay loop begins with the second.
        next = 1;
    }
    // Stops at the first failure, and a null result counts as one even if the flag was not set.
    // Files read before it stay on the plot, and the refresh below shows them.
    for (int i = next; i < files.size() && !failed; ++i) {
        if (!QtZpFileLoad(m_app, m_app ? &m_app->plots : nullptr).open(files[i], 1, &failed, plot()))
            failed = true;
    }
    refresh();
    return !failed;
}

bool View::overlay(const QStringList& files, const Zp5d::CommandLineRequest* request)
{
    Zp5d::Journal::CJournal* j = journal();
    Zp5d::Journal::CTransactionScope scope(j);
    CFileOverlayMemento* memento = nullptr;
    // Without a plot there is nothing to overlay onto, so opening the first file records no step
    // of this kind.
    if (j && j->isRecording() && plot()) {
        memento = new CFileOverlayMemento(PlotRegistry::idOf(plot()),
                                          this, std::vector<QString>(files.begin(), files.end()));
        j->addMemento(memento);
    }
    const bool ok = loadFileList(files);
    // Set even when the load failed part way, so that undo also removes the levels read before the
    // failing file. If 2 levels became 4 before the failure, undo deletes 3 and 2.
    if (memento && plot())
        memento->setLevelsAfter(plot()->levelCount);
    if (ok && request) {
        applyRequest(request);
        if (!request->measuredFile.isEmpty())
            readMeasuredDataForRequest(request->measuredFile);
        refresh();
    }
    if (j && j->isRecording())
        j->commitTransaction(QCoreApplication::translate("Undo", "File Overlay"));
    return ok;
}

bool View::overlayFiles(const QStringList& files)
{
    return overlay(files, nullptr);
}

// ---- render and resize

void View::render()
{
    if (!needsRerender()) {
        setDirty(false);
        return;
    }
    // Returns with the flags untouched, as the view is going away.
    if (isBeingDestroyed())
        return;
    // While m_buttonDown is set the last picture is kept as it is.
    if (plot() && !m_image.isNull() && !m_buttonDown) {
        m_image.fill(Qt::white);
        plot()->transformData();
        // After a pan or zoom alone the contours take the data as the last
        // paint digested them; whether they were written in place since is
        // checked kDataCheckMs after the first such paint, and so on while
        // the moves go on.
        std::optional<ContourViewMove> moved;
        // The optional is declared outside this test so that the object lives through paintPlot
        // below; a plain local in the branch would be gone before the paint.
        if (viewMovedOnly()) {
            moved.emplace(&m_trusted);
            // A running timer is not restarted, because a steady stream of moves would otherwise
            // put the check off again and again.
            if (!m_dataCheck->isActive())
                m_dataCheck->start();
        }
        paintPlot(plot(), nullptr);
    }
    setRerender(false);
    setDirty(false);
}

void View::resize(int newWidth, int newHeight)
{
    Zp5d::CView::resize(newWidth, newHeight);
    // Without a plot the image keeps its old size; attachPlot later takes the size from the view
    // itself.
    if (!plot())
        return;
    plot()->width = newWidth;
    plot()->height = newHeight;
    // Each side is clamped on its own here: 0 by 300 gives 1 by 300.
    m_image = QImage(std::max(newWidth, 1), std::max(newHeight, 1), QImage::Format_ARGB32);
    m_image.fill(Qt::white);
    setRerender(true);
    setDirty(true);
}

void View::invalidate()
{
    // Both flags are needed: render() paints only when a rerender is due and otherwise just clears
    // the dirty flag.
    setRerender(true);
    setDirty(true);
}

QImage View::paintImage()
{
    // QImage shares its pixels until one side writes, so the next paint does not alter a picture
    // the caller still holds.
    return m_image;
}

QImage View::renderImage(int imageWidth, int imageHeight)
{
    if (!plot() || imageWidth <= 0 || imageHeight <= 0)
        return QImage();
    QImage picture(imageWidth, imageHeight, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    paintPlot(plot(), &picture);
    return picture;
}

QString View::noDataReason()
{
    // An empty text means there is nothing to report, which covers a view without a plot or
    // levels. The test also makes levels.front() valid at the end.
    const Plot* shown = plot();
    if (!shown || shown->levels.empty())
        return QString();
    QString missing;
    switch (shown->type) {
    case PlotTypeStats: {
        const StatsDisplay& stats = shown->display.stats;
        // Only chart kind 2 needs a y column as well; the others are content with one in
        // columnCount.
        const bool scatter = stats.chart == 2;
        if (stats.columnCount <= 0 || (scatter && stats.yColumnCount <= 0))
            missing = QStringLiteral("the statistics chart has no column chosen (View > Display... chooses them)");
        break;
    }
    case PlotTypeXY:
        if (shown->display.xy.coordinates == 0 && shown->quantityCount() <= 0)
            missing = QStringLiteral("the XY graph has no curve chosen (View > Display... chooses them)");
        break;
    case PlotTypeXSection:
        if (shown->quantityCount() <= 0)
            missing = QStringLiteral("the cross section has no quantity chosen (View > Display... chooses them)");
        break;
    default:
        break;
    }
    if (missing.isEmpty())
        return QString();
    // Both arguments go in through one arg() call, so a "%2" within the file name is not mistaken
    // for a placeholder.
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(ktf_filename(shown->levels.front().slot)), missing);
}

bool View::exportCut(const QString&, const Zp5d::CommandLineRequest*)
{
    return false;
}

} // namespace Zp2d
