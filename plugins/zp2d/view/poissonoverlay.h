#pragma once
// The Poisson tool's overlay on a cross-section: a full-height line at both
// ends of every layer and a red arrow under the selected layer. The tool's
// dialog paints it from its own layer list through drawPoissonOverlay.

#include <QColor>

#include <vector>

class QPainter;

namespace Zp2d {

class Plot;

// One layer of the tool's list: its ends as world X of the cross-section.
struct PoissonLayer {
    double start = 0.0;
    double end = 0.0;
    int code1 = 0; // not drawn
    int code2 = 0;
};

// What the overlay reads of the tool.
struct PoissonLayerView {
    int layerCount = 0;
    const std::vector<PoissonLayer>* layers = nullptr;
    int selectedLayer = -1;
    bool layersMatch = false;
};

// Both ends of every layer (at most layerCount, within the list).
void drawPoissonLayerBounds(QPainter* painter, const Plot& plot, const QColor& colour, int layerCount,
                            const std::vector<PoissonLayer>& layers);
// The arrow at the middle of start .. end, in exclusive-or, filled red.
void drawPoissonArrow(QPainter* painter, const Plot& plot, double start, double end);
// The two layers on a cross-section whose layers match the solver's; the
// arrow only for a selected layer inside the list.
void drawPoissonOverlay(QPainter* painter, const Plot& plot, const PoissonLayerView& tool);

} // namespace Zp2d
