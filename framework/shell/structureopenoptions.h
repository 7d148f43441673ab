#pragma once
// The display settings a new plot takes over from the view whose data it
// shows (a slice of a 3D view opened as a 2D plot): the contour block, the
// vector block, the draw mode and the region colouring. Handed to the plug-in
// through the open request; how a plug-in applies them is its own.

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace Zp5d {

struct StructureContourOptions {
    QString quantity;
    double upperLimit = 0.0;
    double lowerLimit = 0.0;
    int limitSelection = 0;
    int mapping = 2;
    int contourType = 0;
    int palette = 2;
    int colourCount = 30;
    bool autoUpper = true;
    bool autoLower = true;
    // The material codes whose regions the source view contours; empty: all.
    // The others keep their material colours.
    std::vector<int> materialCodes;
};

struct StructureVectorOptions {
    QString quantity;
    // Regions of non-electrode material groups first, then electrode ones.
    QStringList regions;
    QColor colour;
    // The two components shown, two display values of the vector part and
    // the components choice of the plane, in this order.
    int values[5] = {0, 0, 0, 0, 0};
};

struct StructureOpenOptions {
    bool hasContour = false; // the source view shows contours
    StructureContourOptions contour;
    bool hasVectors = false; // the source view shows vectors and the data has a vector part
    StructureVectorOptions vectors;
    int drawMode = 0; // 0 to 4
    bool regionColouring = false;
};

} // namespace Zp5d
