// The 2D plug-in object: construction and tear-down of its companions, the
// plug-in operations the framework calls, the overlay check and list files.

#include <zp2d/main/zp2dplugin.h>

#include <zp2d/main/fileload.h>
#include <zp2d/main/qtzpapp.h>

#include <zp2d/graphics/render/axis.h>
#include <framework/errors/errors.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <framework/errors/readablefile.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/graphics/slotmaterials.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/journal/journal.h>
#include <structuredb/kdb_structure.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <istream>
#include <streambuf>

namespace Zp2d {

namespace {

CZP2DPlugin* g_instance = nullptr;

// Set when the plug-in is made (once per run): the first view made brings
// the tool manager.
bool g_toolManagerPending = true;

// Reads an open Qt device through the standard stream interface, so the
// structure reader sees the file that was opened here and nothing else.
class DeviceStreamBuffer : public std::streambuf {
public:
    explicit DeviceStreamBuffer(QIODevice& device) : m_device(device) {}

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        const qint64 n = m_device.read(m_buffer, kChunk);
        if (n <= 0)
            return traits_type::eof();
        setg(m_buffer, m_buffer, m_buffer + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    // Bytes read from the device at a time.
    static constexpr qint64 kChunk = 64 * 1024;
    QIODevice& m_device;
    char m_buffer[kChunk];
};

// The data file named by a "load" line: from the first double quote to the
// end without any quotes, or else the second word.
QString listedFileName(const QString& line)
{
    const int quote = line.indexOf(QLatin1Char('"'));
    if (quote >= 0)
        return line.mid(quote).remove(QLatin1Char('"'));
    return line.section(QLatin1Char(' '), 1, 1);
}

// Provides the kind's provider unless a caller provided one first.
template <typename Kind>
void provideUnlessHeld(typename Kind::Provider provider)
{
    Zp5d::Registry& registry = Zp5d::registry();
    if (!registry.find<Kind>())
        registry.provide<Kind>(std::move(provider));
}

} // namespace

const PluginServices pluginServices()
{
    const Zp5d::Registry& registry = Zp5d::registry();
    PluginServices table;
    table.makeView = registry.current<PluginMakeViewKind>();
    table.makeToolManager = registry.current<PluginMakeToolManagerKind>();
    table.openFile = registry.current<PluginOpenFileKind>();
    table.fileKind = registry.current<PluginFileTypeKind>();
    table.makeFunctionsStore = registry.current<PluginMakeFunctionsStoreKind>();
    return table;
}

PluginServices setPluginServices(const PluginServices& table)
{
    const PluginServices previous = pluginServices();
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<PluginMakeViewKind>(table.makeView);
    registry.provide<PluginMakeToolManagerKind>(table.makeToolManager);
    registry.provide<PluginOpenFileKind>(table.openFile);
    registry.provide<PluginFileTypeKind>(table.fileKind);
    registry.provide<PluginMakeFunctionsStoreKind>(table.makeFunctionsStore);
    return previous;
}

std::vector<Zp5d::RegistrySlot> pluginServicesSlots()
{
    return {
        Zp5d::slotOf<PluginMakeViewKind>(),
        Zp5d::slotOf<PluginMakeToolManagerKind>(),
        Zp5d::slotOf<PluginOpenFileKind>(),
        Zp5d::slotOf<PluginFileTypeKind>(),
        Zp5d::slotOf<PluginMakeFunctionsStoreKind>(),
    };
}

void installPluginServices()
{
    // The data layer's opener and kind detection, unless a caller installed
    // its own first.
    provideUnlessHeld<PluginOpenFileKind>([](QtZpApp* monitor, std::vector<Plot*>* plots, const QString& fileName,
                                             int option, bool* failed, Plot* existing) {
        return QtZpFileLoad(monitor, plots).open(fileName, option, failed, existing);
    });
    provideUnlessHeld<PluginFileTypeKind>(ktf_filekind);

    // Region descriptions of the legends, and the user impurity functions
    // that a converted structure makes room for.
    provideUnlessHeld<PlotDescribeRegionKind>([](KTFRegion* region, int selector, QString* text, QColor* colour) {
        if (region)
            region->describe(selector, text, colour);
    });
    KTFConversionServices conversion = ktf_conversionservices();
    if (!conversion.impurityFunctionCount) {
        conversion.impurityFunctionCount = userImpurityFunctionCount;
        ktf_setconversionservices(conversion);
    }
    // A polyline through the mesh of a slot becomes a cross-section data
    // set: the crossings of its segments, then the new slot (-1 if none).
    provideUnlessHeld<PlotCutlineKind>([](int slot, const std::vector<QPointF>& line) {
        if (line.size() < 2)
            return -1;
        std::vector<KTFPoint> starts, ends;
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            starts.push_back(KTFPoint{line[i].x(), line[i].y()});
            ends.push_back(KTFPoint{line[i + 1].x(), line[i + 1].y()});
        }
        std::vector<CutlineCrossing> crossings;
        ktf_cutlinepoints(slot, starts.data(), ends.data(), int(starts.size()), crossings);
        return ktf_cutline(slot, crossings);
    });
    provideUnlessHeld<PlotSequenceStyleKind>(
        [](const Plot& p, int level, int curve, QColor* colour, int* marker, Qt::PenStyle* pen) {
            int lineStyle = 1;
            p.sequenceStyle(level, curve, colour, marker, &lineStyle);
            // Line styles 1..5 are Qt's solid .. dash-dot-dot pens in order.
            if (pen)
                *pen = Qt::PenStyle(lineStyle);
        });

    // A new xy graph of bias data plots the data layer's default columns.
    provideUnlessHeld<PlotDefaultXElectricalKind>(defaultXElectrical);
    provideUnlessHeld<PlotDefaultYElectricalKind>(defaultYElectrical);

    // The palettes: the palette table for colour numbers, scheme rows and
    // legends, the framework's palettes for contour bands.
    provideUnlessHeld<PlotPaletteColourKind>(paletteTableColour);
    provideUnlessHeld<PlotPaletteColorsForKind>([](std::vector<QColor>* colours, int scheme, int row, int count) {
        return paletteColorsFor(*colours, scheme, row, count);
    });
    provideUnlessHeld<PlotContourPaletteKind>(frameworkPaletteColours);

    // The plot margins measure axis numbers as the axes draw them.
    installRenderServices();

    // Snapping to the mesh and automatic label positions map between device
    // and world points as the plot was last painted.
    provideUnlessHeld<PlotDeviceToWorldKind>(
        [](const Plot& p, QPointF device) { return grf_pointMapping(p, 2).world(device.toPoint()); });
    provideUnlessHeld<PlotWorldToDeviceKind>([](const Plot& p, QPointF world) {
        QPoint device;
        grf_worldToDevicePoint(world, &device, p, 2);
        return device;
    });

    // Every slot the structure conversion builds gets its material list.
    KTFConversionServices materials = ktf_conversionservices();
    if (!materials.collectMaterials) {
        materials.collectMaterials = ktf_collectmaterials;
        ktf_setconversionservices(materials);
    }
}

CZP2DPlugin::CZP2DPlugin(Zp5d::MainWin* mainWindow, Zp5d::CAbstractViewManager* viewManager)
    : m_mainWindow(mainWindow), m_viewManager(viewManager)
{
    for (KTFStructure*& slot : ktf_slots)
        slot = nullptr;
    ktf_slotcount = 0;
    m_technology = new KTFTechnology();
    ktf_settechnology(m_technology);
    m_monitor = new QtZpApp();
    g_toolManagerPending = true;
    g_instance = this;
    setPlotHost(this);

    installPluginServices();
}

CZP2DPlugin::~CZP2DPlugin()
{
    freeAllSlots();
    ktf_settechnology(nullptr);
    delete m_technology;
    delete m_monitor;
    if (g_instance == this)
        g_instance = nullptr;
    if (plotHost() == this)
        setPlotHost(nullptr);
}

PlotMonitor* CZP2DPlugin::plotMonitor() const
{
    return m_monitor;
}

CZP2DPlugin* CZP2DPlugin::instance()
{
    return g_instance;
}

void CZP2DPlugin::freeAllSlots()
{
    for (int i = 0; i < kKTFSlotCount; ++i) {
        if (ktf_slots[i])
            ktf_freeslot(i);
    }
}

void CZP2DPlugin::init()
{
    m_monitor->reset();
}

Zp5d::CView* CZP2DPlugin::createView(Zp5d::CAbstractViewManager* manager, int width, int height)
{
    const PluginServices& services = pluginServices();
    if (g_toolManagerPending) {
        QWidget* parent = m_viewManager ? m_viewManager->widget() : nullptr;
        if (services.makeToolManager)
            m_monitor->toolManager = services.makeToolManager(parent);
        g_toolManagerPending = false;
    }
    if (!services.makeView)
        return nullptr;
    return services.makeView(manager, width, height);
}

bool CZP2DPlugin::openStructure(KDBStructure* structure, Zp5d::CView* view, const Zp5d::CommandLineOptions* options,
                                const Zp5d::CommandLineRequest* request)
{
    auto* view2d = dynamic_cast<CView*>(view);
    if (!view2d)
        return false;
    const bool ok = view2d->openStructure(structure, options, request);
    if (ok && view2d->viewManager())
        view2d->viewManager()->addView(view2d);
    return ok;
}

bool CZP2DPlugin::load(const QString& fileName, KDBStructure* structure, Zp5d::CView* view,
                       const Zp5d::CommandLineOptions* options, const Zp5d::CommandLineRequest* request)
{
    auto* view2d = dynamic_cast<CView*>(view);
    if (!view2d)
        return false;
    const bool ok = view2d->load(fileName, structure, options, request);
    if (ok && view2d->viewManager())
        view2d->viewManager()->addView(view2d);
    return ok;
}

bool CZP2DPlugin::overlay(const QStringList& files, Zp5d::CView* view, const Zp5d::CommandLineRequest* request)
{
    auto* view2d = dynamic_cast<CView*>(view);
    return view2d && view2d->overlay(files, request);
}

bool CZP2DPlugin::canOpen(const QString& fileName)
{
    QFile file(fileName);
    if (!Zp5d::openRegularFile(file))
        return false;
    if (QFileInfo(fileName).suffix().compare(QLatin1String("str"), Qt::CaseInsensitive) != 0)
        return true;
    // Only the dimension counts, not whether the read succeeded.
    auto* structure = new KDBStructure();
    {
        DeviceStreamBuffer buffer(file);
        std::istream stream(&buffer);
        structure->readStream(stream);
    }
    const int dimension = structure->dimension();
    file.close();
    delete structure;
    return dimension != 3;
}

void CZP2DPlugin::loadList(Zp5d::CAbstractViewManager* manager, const QString& fileName)
{
    QFile file(fileName);
    QString problem;
    if (!Zp5d::openRegularFile(file, QIODevice::ReadOnly | QIODevice::Text, &problem)) {
        reportError(Zp5d::cannotReadFileBecause(fileName, problem));
        return;
    }
    const PluginServices& services = pluginServices();
    QTextStream in(&file);
    while (!in.atEnd()) {
        QString line = in.readLine();
        line.remove(QLatin1Char('\r'));
        if (line.startsWith(QLatin1Char('#')))
            continue;
        line = line.simplified();
        if (line.isEmpty())
            continue;
        if (!line.startsWith(QLatin1String("load"), Qt::CaseInsensitive)) {
            reportError(Zp5d::Errors::customError(
                QCoreApplication::translate("Error Messages", "Load Set File"),
                QCoreApplication::translate("CZP2DPlugin", "Unexpected line in %1.").arg(fileName)));
            break;
        }
        // A "load" without a file name has nothing to open.
        const QString dataFile = listedFileName(line);
        if (dataFile.isEmpty() || !services.openFile)
            continue;
        bool failed = false;
        Plot* plot = services.openFile(m_monitor, &m_monitor->plots, dataFile, 0, &failed, nullptr);
        if (!plot)
            continue;
        auto* view = dynamic_cast<CView*>(createView(manager, 0, 0));
        if (!view) {
            delete plot;
            continue;
        }
        view->setPlot(plot);
        plot->view = view;
        m_monitor->plots.push_back(plot);
        if (manager)
            manager->addView(view);
        view->journal()->startRecording();
    }
    file.close();
}

} // namespace Zp2d
