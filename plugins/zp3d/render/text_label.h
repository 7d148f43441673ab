#pragma once
// One text label of a 3D view: text painted at a fixed pixel size, anchored at
// a point of the model. The region, axis, ruler and marker renderers make
// them; the label renderer packs and draws them.

#include <QColor>
#include <QFont>
#include <QString>
#include <QVector3D>

namespace Zp3d {

struct TextLabel {
    // The size is the text's single-line extent in the font, measured once.
    TextLabel(const QVector3D& position, const QString& text, const QFont& font, const QColor& colour);

    QVector3D position; // the anchor, bottom left of the text's box
    QString text;
    QFont font;
    QColor colour;
    int width;
    int height;
};

// The label lists of a view, in drawing order.
enum LabelList : int {
    CutPlaneLabels = 0,
    MarkerLabels = 1,
    AuxiliaryLabels = 2, // filled only by the probe and cut-plane views
    RegionLabels = 3,
    RulerLabels = 4,
    AxisLabels = 5,
};
constexpr int kLabelListCount = 6;

} // namespace Zp3d
