/*
 * Adds isosurfaces and vector sets to a 3D view and prints the state of its overlays and structure
 * objects as text. The two adding functions look a quantity up by name, pass its index to the
 * scene or structure, and report failure on stderr with a false result. The state printer just
 * reads the scene. The overlay printer hides a legend or title for one extra render, finds its
 * pixels by comparing two images, and shows it again.
 */
#include <tools/zp3d_browser_dump/dump_sets.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/geometry/isosurface_mesh.h>
#include <zp3d/objects/object_isosurface.h>
#include <zp3d/objects/object_legend.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_ruler.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/object_title.h>
#include <zp3d/objects/object_vector_set.h>
#include <zp3d/render/ray_traces.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_services.h>
#include <zp3d/view/view3d.h>

#include <framework/journal/journal.h>
#include <errorstatus/status.h>

#include <QImage>

#include <cstdio>

namespace Zp3d {
namespace Dump {

namespace {

// Samples per axis and glyph size of the dumped vector set: the vector
// panel's own defaults.
constexpr int kVectorSamples = 5;
constexpr double kVectorGlyph = 50.0;

// fputs() adds no line end, so callers put "\n" into their text.
void print(const QString& text) { std::fputs(text.toUtf8().constData(), stdout); }

const char* flag(bool on) { return on ? "true" : "false"; }

// QColor::name() gives "#rrggbb", so transparency does not show in the dump.
QString colour(const QColor& c) { return c.name(); }

} // namespace

// Takes "QUANTITY=VALUE" and adds one isosurface of that quantity. The value is converted to the
// scale of the node values first, which for a logarithmic quantity differs from the value typed.
bool addIsosurfaces(View& view, const QString& spec)
{
    Scene* scene = view.scene();
    CObjectStruct* structure = scene->structureObject();
    const QString name = spec.section('=', 0, 0);
    bool ok = false;
    // Takes all that follows the first "=": "A=0.5" gives 0.5, while "A=B=2" leaves "B=2", which
    // is no number and clears ok. Text without "=" fails in the same way.
    const double value = spec.section('=', 1).toDouble(&ok);
    if (!structure || !structure->geometry() || !ok) {
        std::fprintf(stderr, "zp3d_browser_dump: --iso %s: QUANTITY=VALUE on a structure\n", qPrintable(spec));
        return false;
    }
    // The position in this menu is what addIsosurface() receives below, so the loop must run over
    // the menu itself and not over a sorted or filtered copy.
    const std::vector<GDBImpurity*>& menu = impurityMenu(*structure->geometry());
    for (std::size_t i = 0; i < menu.size(); ++i) {
        if (menu[i]->name != name)
            continue;
        // The scene compares node values on the quantity's own scale.
        const double scaled = isoNodeValue(value, menu[i]->logarithmic, preferenceLogZero());
        QKor::Error::Status status;
        scene->addIsosurface(status, int(i), scaled, 0, false);
        // The status text can be null, and "%s" needs a string, hence the empty one in its place.
        if (status.isError()) {
            std::fprintf(stderr, "zp3d_browser_dump: --iso %s: %s\n", qPrintable(spec), status.text() ? status.text() : "");
            return false;
        }
        // Stops at the first match, so of two quantities with the same name the earlier one is
        // used.
        return true;
    }
    std::fprintf(stderr, "zp3d_browser_dump: --iso: no quantity \"%s\"\n", qPrintable(name));
    return false;
}

// Sets the structure's vector set to the named quantity, with the fixed sampling and glyph size
// from the top of the file.
bool addVectorSet(View& view, const QString& quantity)
{
    CObjectStruct* structure = view.scene()->structureObject();
    const GDBStructure* g = structure ? structure->geometry() : nullptr;
    if (!g) {
        std::fprintf(stderr, "zp3d_browser_dump: --vectors needs a structure\n");
        return false;
    }
    for (std::size_t i = 0; i < g->vectorImpurities.size(); ++i) {
        if (g->vectorImpurities[i]->name != quantity)
            continue;
        // Gathers the regions of all materials, so the set is made for the whole structure and not
        // for a single material.
        std::vector<CObjectRegion*> regions;
        for (CObjectMaterial* m : structure->materials())
            regions.insert(regions.end(), m->regions().begin(), m->regions().end());
        QKor::Error::Status status;
        structure->setVectorSet(status, int(i), kVectorSamples, kVectorSamples, kVectorSamples, regions, kVectorGlyph,
                                kVectorGlyph);
        // Checks for the set as well as for an error, so a call that reports nothing but leaves no
        // set also counts as failed.
        if (status.isError() || !structure->vectorSet()) {
            std::fprintf(stderr, "zp3d_browser_dump: --vectors %s: %s\n", qPrintable(quantity),
                         status.text() ? status.text() : "");
            return false;
        }
        // The display mode has its own switch for vectors, apart from the set. A scene without a
        // display mode is not treated as an error.
        if (CDisplayMode* mode = view.scene()->displayMode())
            mode->setVectorDisplayOn(true);
        return true;
    }
    std::fprintf(stderr, "zp3d_browser_dump: --vectors: no vector quantity \"%s\"\n", qPrintable(quantity));
    return false;
}

// Objects the scene does not have get no line, so a missing line means a missing object, while
// "hidden=true" means one that exists but is not shown.
void printSetState(View& view)
{
    Scene* scene = view.scene();
    // The cast gives null for an absent legend too, so the three pointers need no check of their
    // own.
    for (CObjectLegend* object : {scene->regionLegend(), scene->contourLegend(), scene->vectorLegend()})
        if (auto* l = dynamic_cast<CLegendCore*>(object))
            print(QString("  legend %1 hidden=%2 constraint=%3 position=%4 offsets=%5,%6 background=%7 "
                          "foreground=%8\n")
                      .arg(object->name(), flag(l->hidden()))
                      .arg(l->constraint())
                      .arg(l->position())
                      .arg(l->horizontalOffset())
                      .arg(l->verticalOffset())
                      .arg(colour(l->backgroundColor()), colour(l->foregroundColor())));
    // The user title is tested for null, not for empty: an unset title prints (none), one set to
    // empty text prints "".
    if (auto* t = dynamic_cast<CTitleObject*>(scene->title()))
        print(QString("  title hidden=%1 text=\"%2\" subtitle=\"%3\" user=%4 align=%5,%6 offsets=%7,%8\n")
                  .arg(flag(t->isHidden()), t->displayedTitle(), t->displayedSubtitle(),
                       t->userTitle().isNull() ? QString("(none)") : "\"" + t->userTitle() + "\"")
                  .arg(t->horizontalAlign())
                  .arg(t->verticalAlign())
                  .arg(t->horizontalOffset())
                  .arg(t->verticalOffset()));
    if (CObjectMarkerContainer* markers = scene->markers())
        for (CObject* object : markers->markers())
            if (auto* m = dynamic_cast<CMarkerObject*>(object))
                print(QString("  marker \"%1\" hidden=%2 color=%3 text=%4\n")
                          .arg(m->name(), flag(m->isHidden()), colour(m->color()), colour(m->textColor())));
    if (CObjectRulerContainer* rulers = scene->rulers())
        for (CObject* object : rulers->rulers())
            if (auto* r = dynamic_cast<CRulerObject*>(object))
                print(QString("  ruler \"%1\" hidden=%2 ticks=%3 ticksHidden=%4 labelsHidden=%5\n")
                          .arg(r->name(), flag(r->isHidden()))
                          .arg(r->tickCount())
                          .arg(flag(r->areTicksHidden()), flag(r->areLabelsHidden())));
    CObjectStruct* structure = scene->structureObject();
    // What follows belongs to the structure, so without one the dump ends here.
    if (!structure)
        return;
    if (CObjectIsosurfaceContainer* isosurfaces = structure->isosurfaceContainer())
        for (CObjectIsosurface* s : isosurfaces->isosurfaces())
            print(QString("  isosurface \"%1\" hidden=%2 draw=%3 color=%4\n")
                      .arg(s->name(), flag(s->isHidden()))
                      .arg(s->drawMode())
                      .arg(colour(s->colour())));
    if (CObjectRayContainer* rays = structure->rayContainer())
        for (CObjectRayTrace* ray : rays->traces())
            print(QString("  ray \"%1\" hidden=%2 draw=%3 thickness=%4\n")
                      .arg(ray->name(), flag(ray->isHidden()))
                      .arg(ray->drawMode())
                      .arg(ray->lineWidth()));
    if (CObjectVectorSet* v = structure->vectorSet())
        print(QString("  vector set \"%1\" hidden=%2 palette=%3 draw=%4\n")
                  .arg(v->quantityName(), flag(v->isHidden()))
                  .arg(v->paletteType())
                  .arg(v->vectorDrawMode()));
}

// Finds where an overlay lies by rendering the view without it and comparing with the picture
// given. That picture must come from the same render function and an unchanged view, or other
// differences would count as part of the overlay.
void printOverlayBox(View& view, CObject* object, const QImage& shown, QImage (*render)(View& view))
{
    auto* legend = dynamic_cast<CLegendCore*>(object);
    auto* title = dynamic_cast<CTitleObject*>(object);
    // A hidden overlay has to leave here: the code below ends by making the object visible, which
    // would change the view's state.
    if ((!legend && !title) || object->isHidden() || shown.isNull())
        return;
    QImage without;
    {
        // Keeps the hiding and showing out of the journal. The pause ends with this block, so both
        // changes and the render between them must stay inside it.
        Zp5d::Journal::CRecordingPause pause(view.journal());
        if (legend)
            legend->setLegendHidden(true);
        else
            title->setTitleHidden(true);
        without = render(view);
        if (legend)
            legend->setLegendHidden(false);
        else
            title->setTitleHidden(false);
    }
    // The pixels are compared position by position, which makes sense just for pictures of equal
    // size.
    if (without.size() != shown.size())
        return;
    // Starts with an inside-out box, so the first differing pixel sets all four sides and x1 stays
    // -1 if there is none. Differences at (10, 5) and (14, 3) give x 10 to 14 and y 3 to 5.
    int x0 = shown.width(), y0 = shown.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != without.pixel(x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    // Reached when the overlay changes no pixel, for instance because it draws nothing in this
    // picture.
    if (x1 < 0) {
        print(QString("Overlay %1: no pixels\n").arg(object->name()));
        return;
    }
    // The box must lie wholly in one half to count. In a picture of 800 by 600, x 600 to 780 and y
    // 20 to 90 is top-right, while x 390 to 420 is neither left nor right and gives "across the
    // middle".
    const bool right = x0 >= shown.width() / 2, left = x1 < shown.width() / 2;
    const bool top = y1 < shown.height() / 2, bottom = y0 >= shown.height() / 2;
    const QString quadrant = top && right    ? "top-right"
                             : top && left   ? "top-left"
                             : bottom && right ? "bottom-right"
                             : bottom && left  ? "bottom-left"
                                               : "across the middle";
    print(QString("Overlay %1: pixels x %2..%3, y %4..%5 of %6 x %7 (%8 quadrant)\n")
              .arg(object->name())
              .arg(x0)
              .arg(x1)
              .arg(y0)
              .arg(y1)
              .arg(shown.width())
              .arg(shown.height())
              .arg(quadrant));
}

} // namespace Dump
} // namespace Zp3d
