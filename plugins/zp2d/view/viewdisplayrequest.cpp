// The display request that comes with a structure opened from another part
// of the program: contours, vectors, the mesh style and region colouring.

#include <zp2d/view/view2d.h>

#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/utils.h>

#include <framework/shell/commandline.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <framework/shell/structureopenoptions.h>

namespace Zp2d {

namespace {

// A request without a given level count contours at this many levels.
constexpr int kDefaultRequestLevels = 50;
// The request's vector colour mode 7 is the vector display's scheme 8.
constexpr int kRequestVectorColourLast = 7;
constexpr int kVectorColourOfLast = 8;
// Scale mode 2 leaves the quantity's scale as it is.
constexpr int kScaleUnchanged = 2;

// A vector component by name; a name not found is tried once more with its
// axis letter doubled.
int componentId(const QString& base, const QString& name)
{
    const int id = electricalId(name);
    if (id >= 0)
        return id;
    if (name.endsWith(QLatin1Char('X')))
        return electricalId(base + QStringLiteral(" XX"));
    if (name.endsWith(QLatin1Char('Y')))
        return electricalId(base + QStringLiteral(" YY"));
    if (name.endsWith(QLatin1Char('Z')))
        return electricalId(base + QStringLiteral(" ZZ"));
    return id;
}

// A region's name as the structure file stores it; empty for an unnamed one.
QString regionName(const KTFRegion& region)
{
    QString text;
    region.describe(-102, &text, nullptr);
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return QString();
}

} // namespace

Zp5d::StructureDisplayRequest displayRequestFromOpenOptions(const Zp5d::StructureOpenOptions& options,
                                                            const Plot* plot)
{
    Zp5d::StructureDisplayRequest request;
    if (options.hasContour) {
        const Zp5d::StructureContourOptions& c = options.contour;
        request.hasContours = true;
        request.contours.quantity = c.quantity;
        request.contours.autoMin = c.autoLower;
        request.contours.minimum = c.lowerLimit;
        request.contours.autoMax = c.autoUpper;
        request.contours.maximum = c.upperLimit;
        // The 3D view's colour count is its number of bands.
        request.contours.levelMode = 1;
        request.contours.levelCount = c.colourCount;
        // Both sides number the scales 0 linear, 1 logarithmic, 2 the quantity's own,
        // and the palettes in the same order.
        request.contours.scaleMode = c.mapping >= 0 && c.mapping <= 2 ? c.mapping : 2;
        request.contours.colourMode = c.palette >= 0 && c.palette <= 6 ? c.palette : 2;
        request.contours.materials = c.materialCodes;
    }
    if (options.hasVectors) {
        const Zp5d::StructureVectorOptions& v = options.vectors;
        request.hasVectors = true;
        request.vectors.baseName = v.quantity;
        // The fifth value is the plane's components choice: 0 XY, 1 XZ, 2 YZ.
        request.vectors.plane = v.values[4] >= 0 && v.values[4] <= 2 ? v.values[4] : 0;
        // The 3D side names its regions; the 2D request numbers them from 1.
        const KTFStructure* data = plot && !plot->levels.empty() ? ktf_slot(plot->levels[0].slot) : nullptr;
        if (data)
            for (const KTFRegion& region : data->regions)
                if (v.regions.contains(regionName(region)))
                    request.vectors.regions << QString::number(region.index + 1);
    }
    request.style = options.drawMode >= 0 && options.drawMode <= 4 ? options.drawMode : 0;
    request.regionColour = options.regionColouring ? 1 : 0;
    return request;
}

void View::applyDisplayRequest(const Zp5d::StructureDisplayRequest& request)
{
    Plot* p = plot();
    if (!p)
        return;
    if (request.hasContours) {
        const Zp5d::StructureContourRequest& c = request.contours;
        ImpurityInfo impurity;
        impurity.name = c.quantity;
        impurity.resolve(ByName);
        PlotDisplaySet fresh;
        ContourSet& contour = fresh.mesh.contours[0];
        contour.quantity = impurity.id;
        contour.name = impurityDisplayName(impurity);
        // The plot computes automatic limits (with the doping clip) itself.
        contour.autoMin = c.autoMin;
        contour.minValue = c.minimum;
        contour.autoMax = c.autoMax;
        contour.maxValue = c.maximum;
        contour.steps = c.levelMode == 0 ? kDefaultRequestLevels : c.levelCount;
        if (c.scaleMode != kScaleUnchanged && impurity.id >= 0)
            ImpurityInfo::setLogarithmic(impurity.id, c.scaleMode != 0);
        contour.colours = c.colourMode;
        contour.materials = c.materials;
        contour.materialCount = int(c.materials.size());
        p->setDisplay(fresh, 0x102);
        p->setFlagBits(1, MeshShowContours, true);
        setViewChoices(SolidContours, meshMode);
    }
    if (request.hasVectors) {
        const Zp5d::StructureVectorRequest& v = request.vectors;
        VectorSet& vectors = p->display.mesh.vectors;
        vectors.mode = 1;
        static const char* const kAxes[3][2] = {{" X", " Y"}, {" X", " Z"}, {" Y", " Z"}};
        const int plane = v.plane >= 0 && v.plane <= 2 ? v.plane : 0;
        vectors.quantityX = componentId(v.baseName, v.baseName + QLatin1String(kAxes[plane][0]));
        vectors.quantityY = componentId(v.baseName, v.baseName + QLatin1String(kAxes[plane][1]));
        vectors.autoMin = true;
        vectors.autoMax = true;
        vectors.colours = v.colourMode == kRequestVectorColourLast ? kVectorColourOfLast : v.colourMode;
        vectors.materials.clear();
        vectors.materialCount = 0;
        vectors.regions.clear();
        for (const QString& number : v.regions)
            vectors.regions.push_back(number.toInt() - 1);
        vectors.regionCount = int(vectors.regions.size());
        if (v.gridX != 0 && v.gridY != 0) {
            vectors.linearInterpolation = true;
            vectors.gridX = v.gridX;
            vectors.gridY = v.gridY;
        }
        p->setFlagBits(1, MeshShowVectors, true);
    }
    switch (request.style) {
    case 1:
        viewMeshed();
        break;
    case 2:
        viewEdges();
        break;
    case 3:
        viewSolidAndMeshed();
        break;
    case 4:
        viewPointCloud();
        break;
    default:
        viewSolid();
        break;
    }
    if (!request.hasContours) {
        if (request.regionColour == 1)
            viewRegions();
        else
            viewMaterials();
    } else if (!request.contours.materials.empty() && (request.style == 0 || request.style == 3)) {
        // Contours over some materials only: the others filled in their own
        // colours beneath, not left as the background.
        p->setFlagBits(1, MeshShowMaterials, true);
    }
}

} // namespace Zp2d
