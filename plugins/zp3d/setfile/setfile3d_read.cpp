// The 3D set-file reader: parses the document, then applies it element by
// element through the scene objects' setters. The first refused value ends
// the read with its message; the values that no undo record takes back are
// restored from a snapshot taken before the read.
#include <zp3d/setfile/setfile3d.h>
#include <zp3d/setfile/setfile3d_words.h>

#include <zp3d/scene/object_axes.h>
#include <zp3d/objects/object_legend.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/object_title.h>
#include <zp3d/objects/object_vector_set.h>
#include <zp3d/render/ray_traces.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_services.h>

#include <zp3d/geometry/gdb_records.h>
#include <zp3d/geometry/gdb_structure.h>

#include <framework/errors/errors.h>
#include <framework/errors/readablefile.h>
#include <framework/settings/scene3d.h>
#include <framework/xmlsetfile/setfilelimits.h>
#include <framework/xmlsetfile/xmlvalues.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextCodec>
#include <QTextStream>

#include <utility/dw_warnings.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

namespace Zp3d {

namespace {

using Kw = SetFile3DKeyword;
using Zp5d::CXmlInNode;
namespace W = SetFile3DWords;

// Three points closer to one line than this span no plane.
constexpr double kMinPlaneArea = 1e-6;
// The samples, length and radius of a vector set lie in 1..kMaxVectorCount.
constexpr unsigned kMaxVectorCount = 100;
// The contour colour counts the display offers; a count is raised to the next.
constexpr unsigned kContourColorSteps[] = {2, 10, 15, 20, 25, 30};

QString tr(const char* text) { return QCoreApplication::translate("Zephrane", text); }
Kw kwOf(int id) { return static_cast<Kw>(id); }
QString tagName(const CXmlInNode& node) { return setFile3DKeywordName(kwOf(node.id())); }
QString attributeName(int id) { return setFile3DKeywordName(kwOf(id)); }

// One attribute of one element, read by its kind; a refused text raises the
// element's and attribute's syntax error.
struct Value {
    // References into the parsed tree: a Value is made for one call of the forEachAttribute
    // callback and must not be kept beyond it.
    const CXmlInNode& node;
    int id;
    const QString& text;

    [[noreturn]] void refuse() const { Zp5d::raiseSyntaxError(tagName(node), attributeName(id)); }
    int integer() const { return Zp5d::parseIntAttribute(text, tagName(node), attributeName(id)); }
    // Reads an unsigned 32-bit count made of digits alone. The digits are checked by hand because
    // toULongLong by itself would let a leading plus sign or surrounding blanks through: "25"
    // gives 25, while "+25", " 25", "-1" and an empty text are refused.
    unsigned count() const
    {
        const QByteArray digits = text.toLatin1();
        if (digits.isEmpty() || digits.size() != text.size())
            refuse();
        for (char c : digits)
            if (c < '0' || c > '9')
                refuse();
        bool ok = false;
        const qulonglong n = text.toULongLong(&ok);
        // The value is parsed in 64 bits so that one past the range is seen, not wrapped:
        // 4294967295 passes, 4294967296 is refused, and a text too long even for 64 bits clears
        // ok.
        if (!ok || n > 0xffffffffULL)
            refuse();
        return unsigned(n);
    }
    // NaN and infinities are refused: they would poison the camera and the clamp.
    double real() const
    {
        const double x = Zp5d::parseDoubleAttribute(text, tagName(node), attributeName(id));
        if (!std::isfinite(x))
            refuse();
        return x;
    }
    float shortReal() const
    {
        // The range is checked while the value is still a double, since 1e39 would not fit a
        // float; the cast then yields a finite value, though digits beyond float precision are
        // rounded away.
        const double x = real();
        if (std::fabs(x) > double(FLT_MAX))
            refuse();
        return float(x);
    }
    bool boolean() const { return Zp5d::parseBoolAttribute(text, tagName(node), attributeName(id)); }
    QColor color() const { return Zp5d::parseColorAttribute(text, tagName(node), attributeName(id)); }
    int word(const W::Table& table, int count = -1) const
    {
        // A negative result is taken as an unknown word, so a table read through here must hold
        // values of zero or more; callers rely on that too when they use -1 for "not given".
        const int v = W::valueOf(table, text, count);
        if (v < 0)
            refuse();
        return v;
    }
};

// Calls f once per attribute, in the order the node holds them. That order need not be the one a
// setter would like, so readers that need a name before they can act collect the values first and
// apply them after the loop.
template <class F>
void forEachAttribute(const CXmlInNode& node, F&& f)
{
    for (const auto& attribute : node.attributes())
        f(kwOf(attribute.first), Value{node, attribute.first, attribute.second});
}

// Visits direct children only, in document order, and passes over children with another tag, so a
// misplaced element is ignored here and not refused.
template <class F>
void forEachChild(const CXmlInNode& node, Kw tag, F&& f)
{
    for (const CXmlInNode* c : node.children())
        if (kwOf(c->id()) == tag)
            f(*c);
}

// Where a title or a legend stands: the attributes both boxes take alike.
// False for any other attribute.
template <class Box>
bool readPlacement(Kw k, const Value& v, Box& box)
{
    // A true result tells the caller that the attribute is used up and needs no further look. The
    // title and the legend core need only offer the same three setter names, not a common base
    // class.
    switch (k) {
    case Kw::constraint:
        box.setConstraint(v.word(W::kConstraint));
        return true;
    case Kw::horizontal_offset:
        box.setHorizontalOffset(v.integer());
        return true;
    case Kw::vertical_offset:
        box.setVerticalOffset(v.integer());
        return true;
    default:
        return false;
    }
}

// How a ray or a vector set is drawn: each setting applies only when given.
struct LineLook {
    // Each setting starts in a state that means "not given": an invalid colour, -1, or a separate
    // flag for the width, since any integer can come from the file.
    QColor colour;
    int hidden = -1;
    int lineWidth = 0;
    bool hasLineWidth = false;
    int drawMode = -1;

    // False for an attribute that is not part of the look; the draw mode's
    // keyword and words are the object's own.
    bool read(Kw k, const Value& v, Kw drawModeKey, const W::Table& drawModes)
    {
        // A consumed attribute returns true, so a caller can offer each attribute here first and
        // look only at the rest itself.
        if (k == Kw::color)
            colour = v.color();
        else if (k == Kw::hidden)
            hidden = v.boolean();
        else if (k == Kw::line_width) {
            lineWidth = v.integer();
            hasLineWidth = true;
        } else if (k == drawModeKey)
            drawMode = v.word(drawModes);
        else
            return false;
        return true;
    }

    // Each setting the file gave, through the object's own setters.
    template <class Object, class SetColour, class SetHidden, class SetWidth, class SetDrawMode>
    void applyTo(Object& object, SetColour setColour, SetHidden setHidden, SetWidth setWidth,
                 SetDrawMode setDrawMode) const
    {
        // An attribute that was left out keeps the object's present value. Hidden is tested with
        // >= 0 because 0 is a given "show it", not an absent setting.
        if (colour.isValid())
            (object.*setColour)(colour);
        if (hidden >= 0)
            (object.*setHidden)(hidden != 0);
        if (hasLineWidth)
            (object.*setWidth)(lineWidth);
        if (drawMode >= 0)
            (object.*setDrawMode)(drawMode);
    }
};

// What no undo record takes back, put back when a read fails.
struct Snapshot {
    // Plain copies, taken before the first element is applied; readers may therefore write
    // straight into the camera, the zoom and the cut plane and leave a half-done change to
    // restore().
    QMatrix4x4 model;
    QMatrix4x4 view;
    float zoom = 1.0f;
    DisplayCutplane cutplane;
    bool hasMode = false;
    Zp5d::Settings::CCamera::Projection projection = Zp5d::Settings::CCamera::Perspective;
    float fovy = 0.0f;

    explicit Snapshot(Scene& scene)
    {
        model = scene.camera().modelMatrix;
        view = scene.camera().viewMatrix;
        zoom = scene.projection().zoom;
        // A scene may have no display mode; hasMode then keeps restore() from writing the default
        // cut plane over a real one.
        if (CDisplayMode* mode = scene.displayMode()) {
            cutplane = mode->cutplane();
            hasMode = true;
        }
        auto& camera = Zp5d::Settings::CCamera::instance();
        projection = camera.projection().value();
        fovy = camera.fovy().value();
    }
    void restore(Scene& scene) const
    {
        scene.camera().modelMatrix = model;
        scene.camera().viewMatrix = view;
        scene.projection().zoom = zoom;
        if (hasMode && scene.displayMode())
            scene.displayMode()->cutplane() = cutplane;
        // The projection type and the field of view live in the application's settings, not in the
        // scene, so they have to be put back separately.
        auto& camera = Zp5d::Settings::CCamera::instance();
        camera.projection().setValue(projection);
        camera.fovy().setValue(fovy);
    }
};

// What an "isosurface" element asks for; the writer lists one per material
// group of a surface, so one surface stands for equal ones.
struct IsosurfaceElement {
    QString quantity;
    double value = 0.0;
    // Without a draw_mode attribute the element counts as mode 0, both when it is compared with
    // others and when the surface is made.
    int drawMode = 0;
    bool complete = false;

    explicit IsosurfaceElement(const CXmlInNode& node)
    {
        bool hasQuantity = false, hasValue = false;
        forEachAttribute(node, [&](Kw k, const Value& v) {
            if (k == Kw::impurity) {
                quantity = v.text;
                hasQuantity = true;
            } else if (k == Kw::value) {
                value = v.real();
                hasValue = true;
            } else if (k == Kw::draw_mode) {
                drawMode = v.word(W::kIsosurfaceDrawMode);
            }
        });
        // An element counts only with both a quantity and a value; one without is neither counted
        // nor applied, but a malformed attribute in it still refuses the file.
        complete = hasQuantity && hasValue;
    }
    // The key by which equal elements are recognised. It can be ordered in a std::set because
    // real() has refused NaN, which would break the ordering.
    std::tuple<QString, double, int> surface() const { return std::make_tuple(quantity, value, drawMode); }
};

// The isosurface elements the reader applies: under "isosurfaces" in "structure".
template <class F>
void forEachIsosurfaceElement(const CXmlInNode& root, F&& f)
{
    // Counting follows the same path that Reader::apply takes, structure, isosurfaces, isosurface,
    // so that an element placed elsewhere is neither counted nor made.
    forEachChild(root, Kw::structure, [&](const CXmlInNode& structure) {
        forEachChild(structure, Kw::isosurfaces, [&](const CXmlInNode& list) { forEachChild(list, Kw::isosurface, f); });
    });
}

// The distinct surfaces the file's isosurface elements name.
long long isosurfaceCount(const CXmlInNode& root)
{
    // Three elements with the same quantity, value and draw mode give one entry, so a surface
    // listed once per material group counts once. Parsing them here also means that a malformed
    // isosurface value is refused before any element is applied to the scene.
    std::set<std::tuple<QString, double, int>> surfaces;
    forEachIsosurfaceElement(root, [&](const CXmlInNode& node) {
        const IsosurfaceElement element(node);
        if (element.complete)
            surfaces.insert(element.surface());
    });
    return (long long)surfaces.size();
}

class Reader {
public:
    // The structure object may be null, which the branches that need it test. One Reader serves
    // one document: its name indexes hold raw pointers into the structure.
    explicit Reader(Scene& scene) : mScene(scene), mStructure(scene.structureObject()) {}

    void apply(const CXmlInNode& root)
    {
        // Elements take effect in document order, and a known keyword at the wrong place falls to
        // the default and is skipped. An exception from a reader leaves the rest unapplied, and
        // ApplySetFile3DText then restores the snapshot.
        for (const CXmlInNode* c : root.children()) {
            switch (kwOf(c->id())) {
            case Kw::model_matrix:
                readMatrix(*c, mScene.camera().modelMatrix);
                break;
            case Kw::view_matrix:
                readMatrix(*c, mScene.camera().viewMatrix);
                break;
            case Kw::projection:
                readProjection(*c);
                break;
            case Kw::lights:
                forEachChild(*c, Kw::light, [](const CXmlInNode& light) { readLight(light); });
                break;
            case Kw::axes:
                readAxes(*c);
                break;
            case Kw::region_legend:
                readLegend(*c, mScene.regionLegend());
                break;
            case Kw::contour_legend:
                readLegend(*c, mScene.contourLegend());
                break;
            case Kw::vector_legend:
                readLegend(*c, mScene.vectorLegend());
                break;
            case Kw::title:
                readTitle(*c);
                break;
            case Kw::markers:
                readMarkers(*c);
                break;
            case Kw::display:
                readDisplay(*c);
                break;
            case Kw::contours:
                readContours(*c);
                break;
            case Kw::structure:
                readStructure(*c);
                break;
            default:
                break;
            }
        }
        // Each listed isosurface switches the display on as it is made; the
        // file's own flag has the last word, so a scene saved with its
        // isosurfaces switched off opens with them off.
        if (mIsosurfaceFlag && mScene.displayMode())
            mScene.displayMode()->setIsosurfaceDisplayOn(*mIsosurfaceFlag);
    }

private:
    static void readMatrix(const CXmlInNode& node, QMatrix4x4& target)
    {
        // The element's values go into a copy first, so a refused one leaves the matrix untouched,
        // and entries the file does not give keep their present value.
        QMatrix4x4 copy = target;
        forEachAttribute(node, [&](Kw k, const Value& v) {
            // Relies on the sixteen keywords from m00 on standing together, row by row: the
            // seventh has index 6, which gives row 6 / 4 = 1 and column 6 % 4 = 2.
            const int index = int(k) - int(Kw::m00);
            if (index < 0 || index > 15)
                return;
            // Writing through (row, column) drops any identity or translation hint.
            copy(index / 4, index % 4) = v.shortReal();
        });
        target = copy;
    }

    void readProjection(const CXmlInNode& node)
    {
        auto& camera = Zp5d::Settings::CCamera::instance();
        forEachAttribute(node, [&](Kw k, const Value& v) {
            if (k == Kw::type) {
                camera.projection().setValue(Zp5d::Settings::CCamera::Projection(v.word(W::kProjection)));
            } else if (k == Kw::fovy) {
                const float fovy = v.shortReal();
                // The zoom clamp divides by it.
                if (!(fovy > 0.0f))
                    v.refuse();
                camera.fovy().setValue(fovy);
            } else if (k == Kw::zoom_factor) {
                float zoom = v.shortReal();
                // A zoom outside the bounds is moved to the nearer one, not refused. Both bounds
                // are a field of view divided by the preferred one: with a preference of 50, a
                // lower limit of 10 would make 10 / 50 = 0.2 the smallest zoom.
                const float fovy = float(preferenceFovy());
                const float low = float(kMinFieldOfView) / fovy;
                const float high = float(kMaxFieldOfView) / fovy;
                if (zoom < low)
                    zoom = low;
                else if (zoom > high)
                    zoom = high;
                mScene.projection().zoom = zoom;
            }
        });
    }

    static void readLight(const CXmlInNode& node)
    {
        // Checked, never applied: the lights are application preferences.
        forEachAttribute(node, [](Kw k, const Value& v) {
            switch (k) {
            case Kw::index:
                v.integer();
                break;
            case Kw::intensity:
            case Kw::latitude:
            case Kw::longitude:
                v.shortReal();
                break;
            case Kw::color:
                v.color();
                break;
            case Kw::on:
                v.boolean();
                break;
            default:
                break;
            }
        });
    }

    void readAxes(const CXmlInNode& node)
    {
        auto* container = dynamic_cast<CAxisContainerObject*>(mScene.axes());
        for (const CXmlInNode* c : node.children()) {
            const Kw k = kwOf(c->id());
            const int index = k == Kw::x_axis ? 0 : k == Kw::y_axis ? 1 : k == Kw::z_axis ? 2 : -1;
            CAxisObject* axis = (container && index >= 0) ? container->axis(index) : nullptr;
            if (!axis)
                continue;
            forEachAttribute(*c, [axis](Kw a, const Value& v) {
                switch (a) {
                case Kw::color:
                    axis->setAxisColor(v.color());
                    break;
                case Kw::label_color:
                    axis->setLabelColor(v.color());
                    break;
                case Kw::hidden:
                    axis->setHidden(v.boolean());
                    break;
                case Kw::label_hidden:
                    axis->setLabelHidden(v.boolean());
                    break;
                case Kw::division_labels_hidden:
                    axis->setDivisionLabelsHidden(v.boolean());
                    break;
                case Kw::minimum:
                    axis->setMinimum(v.real());
                    break;
                case Kw::maximum:
                    axis->setMaximum(v.real());
                    break;
                case Kw::division:
                    axis->setDivision(v.real());
                    break;
                case Kw::number_of_ticks:
                    axis->setNumMinorTicks(v.integer());
                    break;
                default:
                    break;
                }
            });
        }
    }

    static void readLegend(const CXmlInNode& node, CObjectLegend* legend)
    {
        // The cast also turns a null legend into a null core. Hidden is set through the legend
        // pointer and the rest through the core, which are two views of one object.
        auto* core = dynamic_cast<CLegendCore*>(legend);
        if (!core)
            return;
        forEachAttribute(node, [legend, core](Kw k, const Value& v) {
            if (readPlacement(k, v, *core))
                return;
            switch (k) {
            case Kw::hidden:
                legend->setHidden(v.boolean());
                break;
            case Kw::foreground_color:
                core->setForegroundColor(v.color());
                break;
            case Kw::background_color:
                core->setBackgroundColor(v.color());
                break;
            case Kw::legend_position:
                core->setPosition(v.word(W::kLegendPosition));
                break;
            default:
                break;
            }
        });
    }

    void readTitle(const CXmlInNode& node)
    {
        auto* title = dynamic_cast<CTitleObject*>(mScene.title());
        if (!title)
            return;
        forEachAttribute(node, [title](Kw k, const Value& v) {
            if (readPlacement(k, v, *title))
                return;
            switch (k) {
            case Kw::hidden:
                title->setHidden(v.boolean());
                break;
            case Kw::color:
                title->setColor(v.color());
                break;
            // Set as given, so that a title saved empty comes back empty.
            case Kw::title:
                // Not setUserTitle, which leaves a null title null when handed an empty text; the
                // command-line or default title would then show.
                title->assignUserTitle(v.text);
                break;
            case Kw::subtitle:
                title->assignUserSubtitle(v.text);
                break;
            case Kw::horizontal_alignment:
                title->setHorizontalAlign(v.word(W::kHorizontalAlignment));
                break;
            case Kw::vertical_alignment:
                title->setVerticalAlign(v.word(W::kVerticalAlignment));
                break;
            default:
                break;
            }
        });
    }

    static void readPoint(const CXmlInNode& node, double& x, double& y, double& z)
    {
        // An absent coordinate leaves the caller's variable alone; a marker starts at 0, so a
        // point with only x = 2 puts it at (2, 0, 0).
        forEachAttribute(node, [&](Kw k, const Value& v) {
            if (k == Kw::x)
                x = v.real();
            else if (k == Kw::y)
                y = v.real();
            else if (k == Kw::z)
                z = v.real();
        });
    }

    void readMarkers(const CXmlInNode& node)
    {
        auto* container = dynamic_cast<CMarkerContainerObject*>(mScene.markers());
        if (!container)
            return;
        // No lookup by name takes place here: each marker element makes a new object beside those
        // the container holds, with no name if none is given and at the origin if it has no point.
        forEachChild(node, Kw::marker, [&](const CXmlInNode& marker) {
            QString name;
            forEachAttribute(marker, [&](Kw k, const Value& v) {
                if (k == Kw::name)
                    name = v.text;
            });
            Point3d position{0.0, 0.0, 0.0};
            forEachChild(marker, Kw::point,
                         [&](const CXmlInNode& point) { readPoint(point, position.x, position.y, position.z); });
            // The container owns it from here on.
            new CMarkerObject(name, container, position, QColor(128, 128, 0), preferenceForegroundColor(), false,
                              mScene.journal());
        });
    }

    void readDisplay(const CXmlInNode& node)
    {
        CDisplayMode* mode = mScene.displayMode();
        if (!mode)
            return;
        forEachAttribute(node, [mode](Kw k, const Value& v) {
            if (k == Kw::default_draw_mode)
                mode->setDrawMode(v.word(W::kDrawMode, W::kSceneDrawModeWords));
            else if (k == Kw::region_color_type)
                mode->setRegionColorType(v.word(W::kRegionColor));
        });
        forEachChild(node, Kw::flags, [this, mode](const CXmlInNode& flags) {
            forEachAttribute(flags, [this, mode](Kw k, const Value& v) {
                switch (k) {
                case Kw::contours:
                    mode->setContourDisplayOn(v.boolean());
                    break;
                case Kw::regions:
                    // The same switch as contours, seen from the other side: regions="true" turns
                    // the contour display off. When both are present, the one read later decides.
                    mode->setContourDisplayOn(!v.boolean());
                    break;
                case Kw::isosurfaces:
                    // Applied now and also kept for the end of apply(). Without this attribute the
                    // optional stays empty, and the surfaces that are made decide the display.
                    mIsosurfaceFlag = v.boolean();
                    mode->setIsosurfaceDisplayOn(*mIsosurfaceFlag);
                    break;
                case Kw::rays:
                    mode->setRayTraceDisplayOn(v.boolean());
                    break;
                case Kw::vectors:
                    mode->setVectorDisplayOn(v.boolean());
                    break;
                case Kw::cutplanes:
                    mode->setPlanarStructDisplayOn(v.boolean());
                    break;
                default:
                    break;
                }
            });
        });
    }

    static unsigned allowedColorCount(unsigned n)
    {
        // Counts from 3 to 10 are taken as they are, others are raised to the next step: 0 gives
        // 2, 11 gives 15, 26 gives 30. Above the last step the count falls back to it, so 500
        // gives 30.
        if (n >= 3 && n <= 10)
            return n;
        for (unsigned step : kContourColorSteps)
            if (n <= step)
                return step;
        return kContourColorSteps[sizeof(kContourColorSteps) / sizeof(kContourColorSteps[0]) - 1];
    }

    void readContours(const CXmlInNode& node)
    {
        CDisplayMode* mode = mScene.displayMode();
        if (!mode)
            return;
        forEachAttribute(node, [mode](Kw k, const Value& v) {
            if (k == Kw::quantity) {
                // validateDopingName takes no argument, so it can only judge the name already set
                // on the mode; the two calls must stay in this order.
                mode->setDopingName(v.text);
                mode->validateDopingName();
            }
        });
        forEachChild(node, Kw::limits, [mode](const CXmlInNode& limits) {
            forEachAttribute(limits, [mode](Kw k, const Value& v) {
                if (k == Kw::choose_from)
                    mode->setContourLimitSelectType(v.word(W::kLimitSource));
            });
            for (const CXmlInNode* c : limits.children()) {
                const bool minimum = kwOf(c->id()) == Kw::minimum;
                if (!minimum && kwOf(c->id()) != Kw::maximum)
                    continue;
                forEachAttribute(*c, [mode, minimum](Kw k, const Value& v) {
                    if (k == Kw::value) {
                        if (minimum)
                            mode->setMinImpurityValue(v.real());
                        else
                            mode->setMaxImpurityValue(v.real());
                    } else if (k == Kw::use_default) {
                        if (minimum)
                            mode->setAutoMinLimit(v.boolean());
                        else
                            mode->setAutoMaxLimit(v.boolean());
                    }
                });
            }
        });
        forEachChild(node, Kw::legend, [mode](const CXmlInNode& legend) {
            forEachAttribute(legend, [mode](Kw k, const Value& v) {
                switch (k) {
                case Kw::type:
                    mode->setContourType(v.word(W::kContourType));
                    break;
                case Kw::palette:
                    mode->setContourPaletteType(v.word(W::kContourPalette));
                    break;
                case Kw::number_of_colors:
                    mode->setContourNbrOfColors(int(allowedColorCount(v.count())));
                    break;
                case Kw::mapping:
                    mode->setContourMappingType(v.word(W::kMapping));
                    break;
                default:
                    break;
                }
            });
        });
    }

    void readStructure(const CXmlInNode& node)
    {
        CDisplayMode* mode = mScene.displayMode();
        // The structure's own attributes are applied before its children, so draw modes given
        // further down for a material or a region are set after the general one.
        forEachAttribute(node, [&](Kw k, const Value& v) {
            if (k == Kw::draw_mode) {
                if (mStructure)
                    mStructure->applyDrawMode(v.word(W::kDrawMode));
            } else if (k == Kw::default_draw_mode) {
                // Looked up before the mode is tested, so an unknown word refuses the file even in
                // a scene without a display mode.
                const int drawMode = v.word(W::kDrawMode, W::kSceneDrawModeWords);
                if (mode)
                    mode->setDrawMode(drawMode);
            }
        });
        for (const CXmlInNode* c : node.children()) {
            switch (kwOf(c->id())) {
            // Materials and contacts share one reader; its flag keeps an electrode and a material
            // of the same name apart in the indexes and picks the child tags.
            case Kw::materials:
                if (mStructure)
                    forEachChild(*c, Kw::material, [this](const CXmlInNode& m) { readMaterial(m, false); });
                break;
            case Kw::contacts:
                if (mStructure)
                    forEachChild(*c, Kw::contact, [this](const CXmlInNode& m) { readMaterial(m, true); });
                break;
            case Kw::cutplanes:
                forEachChild(*c, Kw::cutplane, [this](const CXmlInNode& p) { readCutplane(p); });
                break;
            case Kw::isosurfaces:
                readIsosurfaces(*c);
                break;
            case Kw::rays:
                if (mStructure && mStructure->rayContainer())
                    forEachChild(*c, Kw::ray, [this](const CXmlInNode& r) { readRay(r); });
                break;
            case Kw::vector:
                if (mStructure)
                    readVector(*c);
                break;
            default:
                break;
            }
        }
    }

    // The first region (material, ray) of a name in the structure's order,
    // looked up in an index made once: a saved view of a large structure
    // names every one of them.
    CObjectRegion* findRegion(const QString& name, bool electrode)
    {
        // emplace keeps the entry already there, which is what makes the first region of a
        // repeated name win. The flag in the key separates electrodes: (true, "Gate") and (false,
        // "Gate") are two entries. For a structure without regions the map stays empty and the
        // short scan is repeated.
        if (mRegionsByName.empty())
            for (CObjectMaterial* material : mStructure->materials())
                for (CObjectRegion* region : material->regions())
                    mRegionsByName.emplace(std::make_pair(material->isElectrode(), region->name()), region);
        const auto it = mRegionsByName.find(std::make_pair(electrode, name));
        return it == mRegionsByName.end() ? nullptr : it->second;
    }

    CObjectMaterial* findMaterial(const QString& name, bool electrode)
    {
        // Filled once and kept for the life of the Reader, so materials must not be added or
        // destroyed while a document is being applied.
        if (mMaterialsByName.empty())
            for (CObjectMaterial* material : mStructure->materials())
                mMaterialsByName.emplace(std::make_pair(material->isElectrode(), material->name()), material);
        const auto it = mMaterialsByName.find(std::make_pair(electrode, name));
        return it == mMaterialsByName.end() ? nullptr : it->second;
    }

    CRayTraceObject* findRay(const QString& name)
    {
        if (mRaysByName.empty())
            for (CObjectRayTrace* trace : mStructure->rayContainer()->traces())
                if (auto* ray = dynamic_cast<CRayTraceObject*>(trace))
                    mRaysByName.emplace(ray->name(), ray);
        const auto it = mRaysByName.find(name);
        return it == mRaysByName.end() ? nullptr : it->second;
    }

    void readMaterial(const CXmlInNode& node, bool electrode)
    {
        // Collected first, since the name that selects the material may come after the settings.
        // -1 means "not given"; contoured="false" becomes 0 and is a real change to make.
        QString name;
        int drawMode = -1;
        int contoured = -1;
        bool named = false;
        forEachAttribute(node, [&](Kw k, const Value& v) {
            if (k == Kw::name) {
                name = v.text;
                named = true;
            } else if (k == Kw::draw_mode) {
                drawMode = v.word(W::kDrawMode);
            } else if (k == Kw::contoured) {
                contoured = v.boolean() ? 1 : 0;
            }
        });
        if (CObjectMaterial* material = named ? findMaterial(name, electrode) : nullptr) {
            if (drawMode >= 0)
                material->setDrawMode(drawMode);
            if (contoured >= 0)
                material->setContoured(contoured != 0);
        }
        // The regions are read even if the material was not found: readRegion looks each one up by
        // its own name across the whole structure, not within this material. They come after the
        // material's settings, so a region's own draw mode is set last.
        const Kw group = electrode ? Kw::electrodes : Kw::regions;
        const Kw member = electrode ? Kw::electrode : Kw::region;
        forEachChild(node, group, [&](const CXmlInNode& regions) {
            forEachChild(regions, member, [&](const CXmlInNode& region) { readRegion(region, electrode); });
        });
    }

    void readRegion(const CXmlInNode& node, bool electrode)
    {
        QString name;
        bool named = false;
        int hidden = -1, transparent = -1, drawMode = -1, labelHidden = -1;
        QString labelText;
        // An empty text is a value too, so whether a text was given needs its own flag.
        bool hasLabelText = false;
        QColor labelColor;
        forEachAttribute(node, [&](Kw k, const Value& v) {
            if (k == Kw::name) {
                name = v.text;
                named = true;
            } else if (k == Kw::hidden) {
                hidden = v.boolean();
            } else if (k == Kw::transparent) {
                transparent = v.boolean();
            } else if (k == Kw::draw_mode) {
                drawMode = v.word(W::kDrawMode);
            }
        });
        forEachChild(node, Kw::label, [&](const CXmlInNode& label) {
            forEachAttribute(label, [&](Kw k, const Value& v) {
                if (k == Kw::text) {
                    labelText = v.text;
                    hasLabelText = true;
                } else if (k == Kw::color) {
                    labelColor = v.color();
                } else if (k == Kw::hidden) {
                    labelHidden = v.boolean();
                }
            });
        });
        // Everything, the label included, has been parsed by now, so a malformed value is refused
        // even for a region this structure does not have.
        CObjectRegion* region = named ? findRegion(name, electrode) : nullptr;
        if (!region)
            return;
        if (hidden >= 0)
            region->setHidden(hidden != 0);
        if (transparent >= 0)
            region->setTransparent(transparent != 0);
        if (drawMode >= 0)
            region->setDrawMode(drawMode);
        if (hasLabelText)
            region->setLabelText(labelText);
        if (labelHidden >= 0)
            region->setShowLabel(labelHidden == 0);
        if (labelColor.isValid())
            region->setLabelColor(labelColor);
    }

    void readCutplane(const CXmlInNode& node)
    {
        CDisplayMode* mode = mScene.displayMode();
        if (!mode)
            return;
        // A reference to the mode's own plane: values are written straight into it with no setter
        // or undo step in between, and a refusal halfway is taken back by the snapshot.
        DisplayCutplane& c = mode->cutplane();
        forEachAttribute(node, [&c](Kw k, const Value& v) {
            switch (k) {
            case Kw::reverse_x:
                c.reverseX = v.boolean();
                break;
            case Kw::reverse_y:
                c.reverseY = v.boolean();
                break;
            case Kw::swap_xy:
                c.swapXY = v.boolean();
                break;
            case Kw::project_vector_quantities:
                c.projectVectors = v.boolean();
                break;
            case Kw::x_axis_hidden:
                // The file stores these as hidden, the plane as shown, so the value is inverted:
                // x_axis_hidden="false" gives xAxisShown = true.
                c.xAxisShown = !v.boolean();
                break;
            case Kw::y_axis_hidden:
                c.yAxisShown = !v.boolean();
                break;
            case Kw::hidden:
                c.shown = !v.boolean();
                break;
            default:
                break;
            }
        });
        for (const CXmlInNode* p : node.children()) {
            const Kw k = kwOf(p->id());
            // The child element selects the kind of plane: mode 0, 1 and 2 for xy, xz and yz, 3
            // for pan and pitch, 4 for three points. If several are present the last one decides
            // the mode, while values read from the others stay stored.
            if (k == Kw::xy_plane || k == Kw::xz_plane || k == Kw::yz_plane) {
                forEachAttribute(*p, [&c](Kw a, const Value& v) {
                    if (a == Kw::position)
                        c.position = v.real();
                });
                c.mode = k == Kw::xy_plane ? 0 : k == Kw::xz_plane ? 1 : 2;
            } else if (k == Kw::pan_pitch) {
                forEachAttribute(*p, [&c](Kw a, const Value& v) {
                    if (a == Kw::pan)
                        c.pan = v.real();
                    else if (a == Kw::pitch)
                        c.pitch = v.real();
                    else if (a == Kw::elevation)
                        c.elevation = v.real();
                });
                c.mode = 3;
            } else if (k == Kw::three_points) {
                readThreePoints(*p, c);
            }
        }
    }

    static void readThreePoints(const CXmlInNode& node, DisplayCutplane& c)
    {
        MPPoint3d points[3];
        int found = 0;
        for (const CXmlInNode* p : node.children()) {
            // Points after the third are ignored, so found never passes the end of the array.
            if (kwOf(p->id()) != Kw::point || found == 3)
                continue;
            MPPoint3d& point = points[found++];
            readPoint(*p, point.x, point.y, point.z);
        }
        const Point3d p1{points[0].x, points[0].y, points[0].z};
        const Point3d u = Point3d::subtract({points[2].x, points[2].y, points[2].z}, p1);
        const Point3d w = Point3d::subtract({points[1].x, points[1].y, points[1].z}, p1);
        // The cross product of two edges from the first point; its length is twice the triangle's
        // area, and 0 when the points are in line. (0,0,0), (1,0,0), (0,1,0) give length 1 and
        // pass; with (2,0,0) as the third point the length is 0 and the file is refused.
        const double cx = u.y * w.z - u.z * w.y, cy = u.z * w.x - u.x * w.z, cz = u.x * w.y - u.y * w.x;
        if (found < 3 || std::sqrt(cx * cx + cy * cy + cz * cz) < kMinPlaneArea)
            throw tr("XML Parse error: Syntax error in <%1> tag, expected three non-collinear points")
                .arg(setFile3DKeywordName(Kw::three_points));
        // Copied only once accepted, so a refused element never leaves a mix of old and new
        // points.
        for (int i = 0; i < 3; ++i)
            c.points[i] = points[i];
        c.mode = 4;
    }

    void readIsosurfaces(const CXmlInNode& node)
    {
        CDisplayMode* mode = mScene.displayMode();
        forEachAttribute(node, [mode](Kw k, const Value& v) {
            if (k == Kw::draw_mode) {
                const int drawMode = v.word(W::kIsosurfaceDrawMode);
                if (mode)
                    mode->setIsosurfaceDrawMode(drawMode);
            }
        });
        forEachChild(node, Kw::isosurface, [&](const CXmlInNode& iso) {
            const IsosurfaceElement element(iso);
            // An element without quantity or value, or a scene without geometry, is passed over
            // silently; neither is a reason to refuse the file.
            if (!element.complete || !mStructure || !mStructure->geometry())
                return;
            // The scene makes one isosurface per material group and the writer
            // lists each; one of them stands for the group, so a file read back
            // does not multiply them.
            if (!mAppliedIsosurfaces.insert(element.surface()).second)
                return;
            // The surface is addressed by its position in the menu, so the quantity's name is
            // turned into an index first; a name this structure does not have matches nothing, and
            // the element makes no surface.
            const std::vector<GDBImpurity*>& menu = impurityMenu(*mStructure->geometry());
            for (size_t i = 0; i < menu.size(); ++i) {
                if (menu[i]->name != element.quantity)
                    continue;
                // A surface that cannot be made does not fail the read: the call needs a status to
                // write to, which is then dropped.
                QKor::Error::Status ignored;
                mScene.addIsosurface(ignored, int(i), element.value, element.drawMode, false);
                break;
            }
        });
    }

    void readRay(const CXmlInNode& node)
    {
        QString name;
        bool named = false;
        LineLook look;
        // The look gets the first try at each attribute; ray_draw_mode is the ray's own keyword
        // for what a vector set calls vector_draw_mode.
        forEachAttribute(node, [&](Kw k, const Value& v) {
            if (look.read(k, v, Kw::ray_draw_mode, W::kRayDrawMode))
                return;
            if (k == Kw::name) {
                name = v.text;
                named = true;
            }
        });
        if (CRayTraceObject* ray = named ? findRay(name) : nullptr)
            look.applyTo(*ray, &CRayTraceObject::SetColor, &CRayTraceObject::SetHidden, &CRayTraceObject::SetThickness,
                         &CRayTraceObject::SetRayDrawMode);
    }

    // Bounds without refusing: 0 becomes 1, 250 becomes 100, and a count from 1 to 100 stays.
    static unsigned vectorCount(unsigned n) { return n == 0 ? 1 : (n > kMaxVectorCount ? kMaxVectorCount : n); }

    void readVector(const CXmlInNode& node)
    {
        GDBStructure* geometry = mStructure->geometry();
        // Read once and used both for the list of names and for vectorImpurityFileIndex, because a
        // position only means something together with the order it was found in.
        const bool sorted = preferenceSortQuantity();
        std::vector<QString> names;
        if (geometry)
            for (const GDBVectorImpurity* q : sorted ? geometry->sortedVectorImpurities : geometry->vectorImpurities)
                names.push_back(q->name);
        // With no vector quantity the list holds the one entry "None", at position 0, so a file
        // that names it still finds a match while another quantity does not.
        if (names.empty())
            names.push_back(QStringLiteral("None"));

        QString quantity;
        int palette = -1;
        LineLook look;
        unsigned samples[3] = {1, 1, 1}, length = 25, radius = 10;
        bool hasQuantity = false, hasSamples[3] = {false, false, false};
        forEachAttribute(node, [&](Kw k, const Value& v) {
            if (look.read(k, v, Kw::vector_draw_mode, W::kVectorDrawMode))
                return;
            switch (k) {
            case Kw::impurity:
                quantity = v.text;
                hasQuantity = true;
                break;
            case Kw::x_samples:
            case Kw::y_samples:
            case Kw::z_samples: {
                const int axis = k == Kw::x_samples ? 0 : k == Kw::y_samples ? 1 : 2;
                samples[axis] = vectorCount(v.count());
                hasSamples[axis] = true;
                break;
            }
            case Kw::length:
                length = vectorCount(v.count());
                break;
            case Kw::radius:
                radius = vectorCount(v.count());
                break;
            case Kw::palette:
                palette = v.word(W::kVectorPalette);
                break;
            default:
                break;
            }
        });
        std::vector<CObjectRegion*> regions;
        std::set<const CObjectRegion*> listed;
        forEachChild(node, Kw::regions, [&](const CXmlInNode& list) {
            forEachChild(list, Kw::region, [&](const CXmlInNode& region) {
                forEachAttribute(region, [&](Kw k, const Value& v) {
                    if (k != Kw::name)
                        return;
                    // Regions of materials are tried first, electrodes second, because the list
                    // gives names without saying which kind is meant.
                    CObjectRegion* found = findRegion(v.text, false);
                    if (!found)
                        found = findRegion(v.text, true);
                    // A region named twice is sampled once (and saved once).
                    if (found && listed.insert(found).second)
                        regions.push_back(found);
                });
            });
        });
        // The quantity and all three sample counts are needed to build a set; length (25), radius
        // (10) and the look may be left out. An incomplete element is skipped only after parsing,
        // so malformed values in it have been refused already.
        if (!hasQuantity || !hasSamples[0] || !hasSamples[1] || !hasSamples[2])
            return;
        // The position in the names list, the first match winning; -1 means this structure lacks
        // the quantity, and the element then changes nothing.
        int position = -1;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == quantity) {
                position = int(i);
                break;
            }
        if (position < 0)
            return;
        CDisplayMode* mode = mScene.displayMode();
        if (mode)
            mode->setVecImpMenuIndex(position);
        // Two numberings meet here: the menu takes the position in the names list, setVectorSet
        // the index that vectorImpurityFileIndex derives from it. Without geometry that index is
        // -1.
        const int index = geometry ? geometry->vectorImpurityFileIndex(position, sorted) : -1;
        QKor::Error::Status status;
        // Radius goes before length in this call, the reverse of the order in which they are
        // declared above.
        mStructure->setVectorSet(status, index, int(samples[0]), int(samples[1]), int(samples[2]), regions,
                                 double(radius), double(length));
        if (status.isError())
            return;
        if (mode)
            mode->setVectorDisplayOn(true);
        mScene.markAll();
        // Fetched only after setVectorSet, so palette and look go to the set the structure holds
        // now and not to an earlier one.
        auto* set = dynamic_cast<CVectorSetObject*>(mStructure->vectorSet());
        if (!set)
            return;
        if (palette >= 0)
            set->SetPaletteType(palette);
        look.applyTo(*set, &CVectorSetObject::SetFixedColor, &CVectorSetObject::SetHidden,
                     &CVectorSetObject::SetLineWidth, &CVectorSetObject::SetVectorDrawMode);
    }

    Scene& mScene;
    CObjectStruct* mStructure;
    std::map<std::pair<bool, QString>, CObjectRegion*> mRegionsByName;
    std::map<std::pair<bool, QString>, CObjectMaterial*> mMaterialsByName;
    std::map<QString, CRayTraceObject*> mRaysByName;
    std::set<std::tuple<QString, double, int>> mAppliedIsosurfaces;
    // Empty until a flags element gives the value, so an absent flag is told from a false one.
    std::optional<bool> mIsosurfaceFlag;
};

// A document without a version passes. version="2" is refused with (2), and a text that is no
// integer is refused with (0), since there is no number to show.
void checkVersion(const CXmlInNode& root)
{
    for (const auto& attribute : root.attributes()) {
        if (kwOf(attribute.first) != Kw::version)
            continue;
        int version = 0;
        try {
            // The empty names do not matter: the message of a failure is replaced by the one
            // thrown below.
            version = Zp5d::parseIntAttribute(attribute.second, QString(), QString());
        } catch (const QString&) {
            throw tr("XML Parse error: Unsupported file version (%1)").arg(0);
        }
        if (version > 1)
            throw tr("XML Parse error: Unsupported file version (%1)").arg(version);
    }
}

} // namespace

// The order is snapshot, parse, root and version checks, counts, and only then the Reader, so when
// something fails before the last step no element has been applied yet.
QString ApplySetFile3DText(const QString& text, Scene& scene)
{
    const Snapshot snapshot(scene);
    try {
        const std::unique_ptr<CXmlInNode> root(
            Zp5d::parseXmlDocument(text, SetFile3DKeywords(), QStringLiteral("SetFile-3D")));
        if (!root)
            throw tr("XML Parse error: Empty file");
        if (kwOf(root->id()) != Kw::setfile)
            throw tr("XML Parse error: Invalid set file");
        checkVersion(*root);
        // Every element counted by name before any is applied, and the
        // surfaces the isosurface elements name: a surface costs an
        // extraction over the whole structure, a marker a scene object, and
        // the markers the scene holds count too.
        Zp5d::SetFileElementCount elements = setFile3DElementCount(scene);
        elements.addTree(*root, [](int id) { return setFile3DKeywordName(kwOf(id)); });
        elements.add(QLatin1String(Zp5d::kSetFileIsosurfaceRecord), setFile3DKeywordName(Kw::isosurfaces),
                     isosurfaceCount(*root));
        Reader(scene).apply(*root);
    } catch (const QString& message) {
        // Puts back the snapshot's own fields and nothing else; what recording setters have
        // already changed is left for the journal to undo.
        snapshot.restore(scene);
        // Never null, so that the caller sees the failure.
        return message.isNull() ? QStringLiteral("") : message;
    }
    // Null is the only sign of success; ReadSetFile3D tests isNull(), so an empty text here would
    // be reported as a failure.
    return QString();
}

QKor::Error::Status ReadSetFile3D(SetFileState& setFileState, const QString& fileName, Scene& scene)
{
    const QString nativeName = QDir::toNativeSeparators(fileName);
    QFile file(fileName);
    QString problem;
    // Opened before the format is chosen, so a missing or unreadable file gives the same error for
    // both kinds.
    if (!Zp5d::openRegularFile(file, QIODevice::ReadOnly, &problem))
        return Zp5d::cannotReadFileBecause(nativeName, problem);
    if (fileName.endsWith(QLatin1String(".set"), Qt::CaseInsensitive)) {
        // The legacy reader gets the name and not this handle, so the file is closed first.
        file.close();
        const LegacySetFileReader3D readLegacy = legacySetFileReader3D();
        QKor::Error::Status status =
            readLegacy ? readLegacy(fileName, scene)
                       : Zp5d::Errors::cannotReadSetFile(nativeName, tr("Older set files cannot be read here"));
        setFileState.loaded = !status.isError();
        return status;
    }
    // What the reader reports about the file goes through one limiter.
    DW_WarningScope warnings(nativeName.toStdString());
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got without saying whether that was all, so the error state is
    // checked before the bytes are parsed; otherwise a file cut short by a read error could be
    // taken as complete.
    if (file.error() != QFileDevice::NoError)
        return Zp5d::cannotReadFileBecause(nativeName, file.errorString());
    file.close();
    const QString text = Zp5d::decodeSetFileText(bytes, nativeName);

    const QString message = ApplySetFile3DText(text, scene);
    if (!message.isNull())
        return Zp5d::Errors::cannotReadSetFile(nativeName, message);
    return Zp5d::Errors::success();
}

void setLegacySetFileReader3D(LegacySetFileReader3D reader) { Zp5d::registry().provide<LegacySetFileReaderKind>(reader); }
LegacySetFileReader3D legacySetFileReader3D() { return Zp5d::registry().current<LegacySetFileReaderKind>(); }

void installSetFiles3D()
{
    // Adapts the two functions to the callback form the scene uses: the status goes out through a
    // reference, and the scene must not be null because both callbacks dereference it. The lambdas
    // capture nothing, so they stay valid after this function returns.
    SetFileOperations operations;
    operations.read = [](QKor::Error::Status& status, const QString& file, Scene* scene) {
        status = ReadSetFile3D(scene->setFileState(), file, *scene);
    };
    operations.write = [](QKor::Error::Status& status, const QString& file, Scene* scene) {
        status = WriteSetFile3D(file, *scene);
    };
    setSetFileOperations(operations);
}

} // namespace Zp3d
