/*
 * Gives each 1D/2D preference its settings key, its translated tree path and its factory default,
 * in one section for drawing and one for plots. Each section is a single shared object reached
 * through instance(). init() must run before stored values are loaded, because loading looks items
 * up by key and init() sets every value back to its default.
 */
#include <framework/settings/drawing.h>

namespace Zp5d {
namespace Settings {

namespace {
// QT_TRANSLATE_NOOP only marks the text for the translation tools and leaves it in English;
// trPreferences() translates it at each use, when a translator can be installed.
const char kDrawPage[] = QT_TRANSLATE_NOOP("Preferences", "1D/2D Drawing");
const char kPlotPage[] = QT_TRANSLATE_NOOP("Preferences", "1D/2D Plots");
} // namespace

C1D2DDraw& C1D2DDraw::instance()
{
    static C1D2DDraw section;
    return section;
}

QString C1D2DDraw::pageName() { return trPreferences(kDrawPage); }

void C1D2DDraw::init()
{
    // Paths are translated while init() runs, so a later language change does not reach them. The
    // page name holds a slash itself, giving "/1D/2D Drawing/Grid Under", so a path cannot be
    // split at slashes to find its page.
    auto path = [](const char* name) { return itemPath(kDrawPage, name); };
    m_gridUnder.init("/TwodDraw/GridUnder", path(QT_TRANSLATE_NOOP("Preferences", "Grid Under")), true);
    m_meshUnder.init("/TwodDraw/MeshUnder", path(QT_TRANSLATE_NOOP("Preferences", "Mesh Under")), false);
    // 0 marks every point, since 2^0 is 1; 3 would mark every eighth.
    m_markFreq.init("/TwodDraw/MarkFreq", path(QT_TRANSLATE_NOOP("Preferences", "Mark Frequency")), 0);
    m_graphWidth.init("/TwodDraw/GraphWidth", path(QT_TRANSLATE_NOOP("Preferences", "Graph Width")), 0);
    // Drawn 2 pixels wide, as the width is the value plus one; the other widths start at 0, which
    // is 1 pixel.
    m_edgeWidth.init("/TwodDraw/EdgeWidth", path(QT_TRANSLATE_NOOP("Preferences", "Edge Width")), 1);
    m_vectorWidth.init("/TwodDraw/VectorWidth", path(QT_TRANSLATE_NOOP("Preferences", "Vector Width")), 0);
    m_cutlineWidth.init("/TwodDraw/CutlineWidth", path(QT_TRANSLATE_NOOP("Preferences", "Cutline Width")), 0);
    m_junctionWidth.init("/TwodDraw/JunctionWidth", path(QT_TRANSLATE_NOOP("Preferences", "Junction Width")), 0);
    m_masklineWidth.init("/TwodDraw/MasklineWidth", path(QT_TRANSLATE_NOOP("Preferences", "Maskline Width")), 0);
    m_electrodeNames.init("/TwodDraw/ElectrodeNames", path(QT_TRANSLATE_NOOP("Preferences", "Electrode Names")), true);
    m_minContour.init("/TwodDraw/MinContour", path(QT_TRANSLATE_NOOP("Preferences", "Minimum Contour")), 0);
    m_logAxisNbrs.init("/TwodDraw/LogAxisNbrs", path(QT_TRANSLATE_NOOP("Preferences", "Log Axis Numbers")), 0);
    m_linAxisNbrs.init("/TwodDraw/LinAxisNbrs", path(QT_TRANSLATE_NOOP("Preferences", "Lin Axis Numbers")), 1);
}

C1D2DPlot& C1D2DPlot::instance()
{
    static C1D2DPlot section;
    return section;
}

QString C1D2DPlot::pageName() { return trPreferences(kPlotPage); }

void C1D2DPlot::init()
{
    auto path = [](const char* name) { return itemPath(kPlotPage, name); };
    // Keys are stored names and stay untranslated; changing one makes load() miss the user's saved
    // value and keep the default.
    m_dupDisplay.init("/TwodPlot/DupDisplay", path(QT_TRANSLATE_NOOP("Preferences", "Duplicate Display")), true);
    m_xyPlotRatio.init("/TwodPlot/XyPlotRatio", path(QT_TRANSLATE_NOOP("Preferences", "XY Plot Ratio")), 0);
    m_monitorPlots.init("/TwodPlot/MonitorPlots", path(QT_TRANSLATE_NOOP("Preferences", "Monitor Plots")), false);
    m_monitorTime.init("/TwodPlot/MonitorTime", path(QT_TRANSLATE_NOOP("Preferences", "Monitor Time")), 10);
    m_antiAliasGraphics.init("/TwodPlot/AntiAliasGraphics",
                             path(QT_TRANSLATE_NOOP("Preferences", "Anti Alias Graphics")), false);
    m_snapMode.init("/TwodPlot/SnapMode", path(QT_TRANSLATE_NOOP("Preferences", "Snap Mode")), 0);
    m_overlayMode.init("/TwodPlot/OverlayMode", path(QT_TRANSLATE_NOOP("Preferences", "Overlay Mode")), 0);
    m_contColorSet.init("/TwodPlot/ContColorSet", path(QT_TRANSLATE_NOOP("Preferences", "Contour Color Set")), 2);
    // Written without the leading slash: the store treats both forms as one
    // entry, but exchange files and the import map carry it as written.
    m_contNumColors.init("TwodPlot/ContNumColors",
                         path(QT_TRANSLATE_NOOP("Preferences", "Contour Number Of Colors")), 30);
}

} // namespace Settings
} // namespace Zp5d
