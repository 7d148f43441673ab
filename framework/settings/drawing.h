#pragma once
// Preferences of the 1D/2D plug-in: how plots are drawn (C1D2DDraw) and how
// they are made and kept (C1D2DPlot).

#include <framework/settings/section.h>

namespace Zp5d {
namespace Settings {

class C1D2DDraw : public TSection<C1D2DDraw> {
public:
    static C1D2DDraw& instance();
    static QString pageName();
    void init();

    TItem<bool>& gridUnder() { return m_gridUnder; }
    TItem<bool>& meshUnder() { return m_meshUnder; }
    // Point i of a curve gets its marker when i is a multiple of 2^markFreq.
    TItem<int>& markFreq() { return m_markFreq; }
    // Line widths: pixels = value + 1.
    TItem<int>& graphWidth() { return m_graphWidth; }
    TItem<int>& edgeWidth() { return m_edgeWidth; }
    TItem<int>& vectorWidth() { return m_vectorWidth; }
    TItem<int>& cutlineWidth() { return m_cutlineWidth; }
    TItem<int>& junctionWidth() { return m_junctionWidth; }
    TItem<int>& masklineWidth() { return m_masklineWidth; }
    TItem<bool>& electrodeNames() { return m_electrodeNames; }
    // 0 = filled solid, 1 = left transparent.
    TItem<int>& minContour() { return m_minContour; }
    // 0 = "3.0", 1 = "10^3", 2 = "1e3".
    TItem<int>& logAxisNbrs() { return m_logAxisNbrs; }
    // 0 = "1x10^3", 1 = "1e3".
    TItem<int>& linAxisNbrs() { return m_linAxisNbrs; }

    template <class F>
    void forEachItem(F&& f)
    {
        f(m_gridUnder);
        f(m_meshUnder);
        f(m_markFreq);
        f(m_graphWidth);
        f(m_edgeWidth);
        f(m_vectorWidth);
        f(m_cutlineWidth);
        f(m_junctionWidth);
        f(m_masklineWidth);
        f(m_electrodeNames);
        f(m_minContour);
        f(m_logAxisNbrs);
        f(m_linAxisNbrs);
    }

private:
    TItem<bool> m_gridUnder;
    TItem<bool> m_meshUnder;
    TItem<int> m_markFreq;
    TItem<int> m_graphWidth;
    TItem<int> m_edgeWidth;
    TItem<int> m_vectorWidth;
    TItem<int> m_cutlineWidth;
    TItem<int> m_junctionWidth;
    TItem<int> m_masklineWidth;
    TItem<bool> m_electrodeNames;
    TItem<int> m_minContour;
    TItem<int> m_logAxisNbrs;
    TItem<int> m_linAxisNbrs;
};

class C1D2DPlot : public TSection<C1D2DPlot> {
public:
    static C1D2DPlot& instance();
    static QString pageName();
    void init();

    TItem<bool>& dupDisplay() { return m_dupDisplay; }
    // 0 = to window, 1 = to data.
    TItem<int>& xyPlotRatio() { return m_xyPlotRatio; }
    TItem<bool>& monitorPlots() { return m_monitorPlots; }
    // Seconds between checks of watched data files.
    TItem<int>& monitorTime() { return m_monitorTime; }
    TItem<bool>& antiAliasGraphics() { return m_antiAliasGraphics; }
    // 0 = none, 1 = points, 2 = edges.
    TItem<int>& snapMode() { return m_snapMode; }
    // 0 = source views stay, 1 = they are deleted.
    TItem<int>& overlayMode() { return m_overlayMode; }
    // Palette types 0 to 6, 7 = level colors, 8 = level fixed.
    TItem<int>& contColorSet() { return m_contColorSet; }
    // Stored as "TwodPlot/ContNumColors", without the leading slash.
    TItem<int>& contNumColors() { return m_contNumColors; }

    template <class F>
    void forEachItem(F&& f)
    {
        f(m_dupDisplay);
        f(m_xyPlotRatio);
        f(m_monitorPlots);
        f(m_monitorTime);
        f(m_antiAliasGraphics);
        f(m_snapMode);
        f(m_overlayMode);
        f(m_contColorSet);
        f(m_contNumColors);
    }

private:
    TItem<bool> m_dupDisplay;
    TItem<int> m_xyPlotRatio;
    TItem<bool> m_monitorPlots;
    TItem<int> m_monitorTime;
    TItem<bool> m_antiAliasGraphics;
    TItem<int> m_snapMode;
    TItem<int> m_overlayMode;
    TItem<int> m_contColorSet;
    TItem<int> m_contNumColors;
};

} // namespace Settings
} // namespace Zp5d
