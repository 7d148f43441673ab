/*
 * Moves the values of two settings sections, C1D2DDraw and C1D2DPlot, to and from the widgets of
 * one page each. Both pages work alike: the constructor prepares the combo boxes, readSettings
 * shows the stored values, and apply writes the widgets back and notifies the section's
 * subscribers only if a value changed. Edits stay in the widgets until apply; revert and reload
 * drop them by reading the settings again. Combo boxes are stored by index, so the order of their
 * entries is part of the stored meaning.
 */
#include <framework/preferences/twodpanels.h>

#include <framework/preferences/panelsupport.h>

#include <framework/settings/drawing.h>

#include <QCoreApplication>

namespace Zp5d {

using PanelSupport::setComboIndex;
using Settings::C1D2DDraw;
using Settings::C1D2DPlot;

namespace {

// Seconds between checks of a monitored plot file: below ten the checks
// would load the machine, above five minutes monitoring is pointless.
constexpr int kMinMonitorTime = 10;
constexpr int kMaxMonitorTime = 300;
// A contour colour set needs two colours to span a range; a hundred already
// exceeds what the eye tells apart.
constexpr int kMinContourColors = 2;
constexpr int kMaxContourColors = 100;

QString trPlot(const char* text) { return QCoreApplication::translate("TwodPlotPnl", text); }

// Hands setComboIndex the item's factory default along with its value, so that each call names its
// item only once.
template <class Box>
void setIndex(Box* box, Settings::TItem<int>& item)
{
    setComboIndex(box, item.value(), item.factoryDefault());
}

} // namespace

TwodDrawingPnl::TwodDrawingPnl(QWidget* parent)
    : PropPnlBase(parent)
{
    m_form.setupUi(this);
    setWindowTitle(QCoreApplication::translate("DrawingPnl", "1D/2D Draw"));
    // Index 0 stands for 3.0, 1 for 10^3 and 2 for 1e3; an entry inserted in front would change
    // what a stored index shows.
    m_form.mpLogAxisNbrs->addItems({"3.0", "10^3", "1e3"});
    m_form.mpLinAxisNbrs->addItems({"1x10^3", "1e3"});
    // The index is stored, not the width: choosing "3" stores 2.
    const QStringList widths = {"1", "2", "3", "4"};
    for (QComboBox* box : {m_form.mpGraphs, m_form.mpEdges, m_form.mpVectors, m_form.mpCutlines, m_form.mpJunctions,
                           m_form.mpMaskLines})
        box->addItems(widths);
    // Runs after the entries are added, since an index can be selected only in a filled combo box.
    readSettings();
}

TwodDrawingPnl::~TwodDrawingPnl() = default;

void TwodDrawingPnl::readSettings()
{
    // The four choices below tick the widget that fits the stored value and do not untick its
    // partner themselves. A minContour of 0 selects solid, any other value transparent.
    C1D2DDraw& s = C1D2DDraw::instance();
    (s.gridUnder().value() ? m_form.mpGridUnderPlot : m_form.mpGridOverPlot)->setChecked(true);
    (s.meshUnder().value() ? m_form.mpMeshUnderPlot : m_form.mpMeshOverPlot)->setChecked(true);
    (s.electrodeNames().value() ? m_form.mpElectrodesNames : m_form.mpElectrodesColor)->setChecked(true);
    (s.minContour().value() == 0 ? m_form.mpContourSolid : m_form.mpContourTransparent)->setChecked(true);
    m_form.mpMarkFrequency->setValue(s.markFreq().value());
    setIndex(m_form.mpLogAxisNbrs, s.logAxisNbrs());
    setIndex(m_form.mpLinAxisNbrs, s.linAxisNbrs());
    setIndex(m_form.mpGraphs, s.graphWidth());
    setIndex(m_form.mpEdges, s.edgeWidth());
    setIndex(m_form.mpVectors, s.vectorWidth());
    setIndex(m_form.mpCutlines, s.cutlineWidth());
    setIndex(m_form.mpJunctions, s.junctionWidth());
    setIndex(m_form.mpMaskLines, s.masklineWidth());
}

void TwodDrawingPnl::apply()
{
    C1D2DDraw& s = C1D2DDraw::instance();
    bool changed = false;
    // The |= evaluates its right side each time, so every setValue runs; with a short-circuiting
    // || the first change would keep the later values from being stored.
    changed |= s.gridUnder().setValue(m_form.mpGridUnderPlot->isChecked());
    changed |= s.meshUnder().setValue(m_form.mpMeshUnderPlot->isChecked());
    changed |= s.markFreq().setValue(m_form.mpMarkFrequency->value());
    changed |= s.graphWidth().setValue(m_form.mpGraphs->currentIndex());
    changed |= s.edgeWidth().setValue(m_form.mpEdges->currentIndex());
    changed |= s.vectorWidth().setValue(m_form.mpVectors->currentIndex());
    changed |= s.cutlineWidth().setValue(m_form.mpCutlines->currentIndex());
    changed |= s.junctionWidth().setValue(m_form.mpJunctions->currentIndex());
    changed |= s.masklineWidth().setValue(m_form.mpMaskLines->currentIndex());
    changed |= s.logAxisNbrs().setValue(m_form.mpLogAxisNbrs->currentIndex());
    changed |= s.linAxisNbrs().setValue(m_form.mpLinAxisNbrs->currentIndex());
    changed |= s.electrodeNames().setValue(m_form.mpElectrodesNames->isChecked());
    // Only 0 or 1 is written: a stored 5 shows as transparent and becomes 1 at the next apply.
    changed |= s.minContour().setValue(m_form.mpContourSolid->isChecked() ? 0 : 1);
    // Sent once, after the last value, so that subscribers find the complete new set.
    if (changed)
        s.notifySubscribers();
}

void TwodDrawingPnl::revert() { readSettings(); }

void TwodDrawingPnl::reload() { readSettings(); }

TwodPlotPnl::TwodPlotPnl(QWidget* parent)
    : PropPnlBase(parent)
{
    m_form.setupUi(this);
    setWindowTitle(trPlot("1D/2D Plot"));
    m_form.mpSnapMode->addItems({trPlot("None"), trPlot("Point"), trPlot("Edge")});
    QStringList colorSets;
    // The names are marked in the KeyPnl context, so the translate call below must use that
    // context too. The position is the stored value: Rainbow is 2 and Level Fixed is 8.
    for (const char* name : {QT_TRANSLATE_NOOP("KeyPnl", "Blue To Red"), QT_TRANSLATE_NOOP("KeyPnl", "Red To Blue"),
                             QT_TRANSLATE_NOOP("KeyPnl", "Rainbow"), QT_TRANSLATE_NOOP("KeyPnl", "Grays"),
                             QT_TRANSLATE_NOOP("KeyPnl", "Reds"), QT_TRANSLATE_NOOP("KeyPnl", "Greens"),
                             QT_TRANSLATE_NOOP("KeyPnl", "Blues"), QT_TRANSLATE_NOOP("KeyPnl", "Level Colors"),
                             QT_TRANSLATE_NOOP("KeyPnl", "Level Fixed")})
        colorSets << QCoreApplication::translate("KeyPnl", name);
    m_form.mpContColorSet->addItems(colorSets);
    // Both ranges on this page must be set before readSettings, because setValue clamps to the
    // range in force.
    m_form.mpContNumColors->setRange(kMinContourColors, kMaxContourColors);
    m_form.mpOverlay->addItems({trPlot("Leaves Originals"), trPlot("Deletes Originals")});
    m_form.mpPlotRatio->addItems({trPlot("To Window"), trPlot("To Data")});
    // A stored time outside the range shows as the nearest limit: 5 seconds appears as 10, and the
    // next apply stores 10.
    m_form.mpMonitorTime->setRange(kMinMonitorTime, kMaxMonitorTime);
    readSettings();
}

TwodPlotPnl::~TwodPlotPnl() = default;

void TwodPlotPnl::readSettings()
{
    // A true dupDisplay ticks mpDisplaySettings, a false one mpStructure; apply reads back only
    // the first of the two.
    C1D2DPlot& s = C1D2DPlot::instance();
    (s.dupDisplay().value() ? m_form.mpDisplaySettings : m_form.mpStructure)->setChecked(true);
    m_form.mpAntiAliasGraphics->setChecked(s.antiAliasGraphics().value());
    setIndex(m_form.mpPlotRatio, s.xyPlotRatio());
    setIndex(m_form.mpSnapMode, s.snapMode());
    m_form.mpMonitorPlots->setChecked(s.monitorPlots().value());
    m_form.mpMonitorTime->setValue(s.monitorTime().value());
    setIndex(m_form.mpContColorSet, s.contColorSet());
    m_form.mpContNumColors->setValue(s.contNumColors().value());
    setIndex(m_form.mpOverlay, s.overlayMode());
}

void TwodPlotPnl::apply()
{
    C1D2DPlot& s = C1D2DPlot::instance();
    bool changed = false;
    changed |= s.dupDisplay().setValue(m_form.mpDisplaySettings->isChecked());
    changed |= s.xyPlotRatio().setValue(m_form.mpPlotRatio->currentIndex());
    changed |= s.snapMode().setValue(m_form.mpSnapMode->currentIndex());
    changed |= s.antiAliasGraphics().setValue(m_form.mpAntiAliasGraphics->isChecked());
    changed |= s.monitorPlots().setValue(m_form.mpMonitorPlots->isChecked());
    changed |= s.monitorTime().setValue(m_form.mpMonitorTime->value());
    changed |= s.contColorSet().setValue(m_form.mpContColorSet->currentIndex());
    changed |= s.contNumColors().setValue(m_form.mpContNumColors->value());
    changed |= s.overlayMode().setValue(m_form.mpOverlay->currentIndex());
    // A second apply without edits in between finds the same values and sends no notice.
    if (changed)
        s.notifySubscribers();
}

void TwodPlotPnl::revert() { readSettings(); }

void TwodPlotPnl::reload() { readSettings(); }

} // namespace Zp5d
