/*
 * Keeps one constant table with the names and icon resources of each object kind, indexed by type
 * id, and answers lookups from it. A name is translated at the moment it is asked for, while an
 * icon path goes on to objectIcons, which builds the normal and hidden pixmaps once and caches
 * them by path. The cache is shared by the whole process, and its first request for a path decides
 * what later requests get.
 */
#include <zp3d/scene/scene_object.h>

#include <QBitmap>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include <map>
#include <string>

namespace Zp3d {

const char kHiddenOverlayResource[] = ":/icons/images/zp3d_hidden_16.png";

namespace {

// Entries a row leaves out are null, and the lookups test for that.
struct KindRow {
    const char* names[3];
    const char* icons[3];
};

// One row per type id, in id order.
const KindRow kKinds[kObjectTypeCount] = {
    {{QT_TRANSLATE_NOOP("Zephrane3D", "X Axis"), QT_TRANSLATE_NOOP("Zephrane3D", "Y Axis"),
      QT_TRANSLATE_NOOP("Zephrane3D", "Z Axis")},
     {":/icons/images/zp3d_obj_x_axis_16.png", ":/icons/images/zp3d_obj_y_axis_16.png",
      ":/icons/images/zp3d_obj_z_axis_16.png"}},
    {{QT_TRANSLATE_NOOP("Zephrane3D", "Coordinate System")}, {":/icons/images/zp3d_obj_axis_cont_16.png"}},
    {{QT_TRANSLATE_NOOP("Zephrane3D", "Cutplane Tool")}, {":/icons/images/zp3d_obj_cutplane_16.png"}},
    {{nullptr, QT_TRANSLATE_NOOP("Zephrane3D", "Preview Isosurface")}, {":/icons/images/zp3d_obj_iso_16.png"}},
    {{QT_TRANSLATE_NOOP("Zephrane3D", "Isosurfaces")}, {":/icons/images/zp3d_obj_iso_cont_16.png"}},
    {{QT_TRANSLATE_NOOP("Zephrane3D", "Region Legend"), QT_TRANSLATE_NOOP("Zephrane3D", "Contour Legend"),
      QT_TRANSLATE_NOOP("Zephrane3D", "Vector Legend")},
     {":/icons/images/zp3d_obj_legend_16.png"}},
    {{nullptr}, {":/icons/images/red_flag_16.png"}},
    {{QT_TRANSLATE_NOOP("Zephrane3D", "Markers")}, {":/icons/images/red_flag_16.png"}},
    {{nullptr}, {":/icons/images/zp3d_obj_material_16.png", ":/icons/images/zp3d_obj_electrode_16.png"}},
    {{nullptr}, {":/icons/images/zp3d_obj_ray_trace_16.png"}},
    {{QT_TRANSLATE_NOOP("Zephrane3D", "Ray Traces")}, {":/icons/images/zp3d_obj_ray_cont_16.png"}},
    {{nullptr}, {":/icons/images/zp3d_obj_region_16.png", ":/icons/images/zp3d_obj_electrode_16.png"}},
    {{nullptr}, {":/icons/images/zp3d_obj_ruler_16.png"}},
    {{QT_TRANSLATE_NOOP("Zephrane3D", "Rulers")}, {":/icons/images/zp3d_obj_ruler_cont_16.png"}},
    {{QT_TRANSLATE_NOOP("Zephrane3D", "Scene")}, {":/icons/images/zp3d_obj_scene_16.png"}},
    {{QT_TRANSLATE_NOOP("Zephrane3D", "Structure")}, {":/icons/images/zp3d_obj_geom_16.png"}},
    {{QT_TRANSLATE_NOOP("Zephrane3D", "Title")}, {":/icons/images/zp3d_obj_title_16.png"}},
    {{QT_TRANSLATE_NOOP("Zephrane3D", "Vector Set")}, {":/icons/images/zp3d_obj_vector_16.png"}},
};

// Must equal the array lengths in KindRow, since both lookups check the variant against it before
// indexing.
constexpr int kVariants = 3;

const KindRow* row(int type) { return type >= 0 && type < kObjectTypeCount ? &kKinds[type] : nullptr; }

// A picture without alpha gets the mask Qt guesses from its corner colour.
void maskIfOpaque(QPixmap& pixmap)
{
    if (!pixmap.isNull() && !pixmap.hasAlphaChannel())
        pixmap.setMask(pixmap.createHeuristicMask(true));
}

} // namespace

CObject::~CObject() = default;

// The context must match the one in the QT_TRANSLATE_NOOP entries, or the lookup finds no
// translation.
QString trZephrane3D(const char* text) { return QCoreApplication::translate("Zephrane3D", text); }

QString fixedObjectName(int type, int variant)
{
    const KindRow* r = row(type);
    // Type 3 has a name only as variant 1, the preview, so (3, 0) gives an empty string.
    if (!r || variant < 0 || variant >= kVariants || !r->names[variant])
        return QString();
    return trZephrane3D(r->names[variant]);
}

const char* objectIconResource(int type, int variant)
{
    const KindRow* r = row(type);
    if (!r)
        return nullptr;
    // A variant without its own icon falls back to the first: the legends (5, 2) share icon 0,
    // while (8, 1) gets the electrode icon.
    if (variant >= 0 && variant < kVariants && r->icons[variant])
        return r->icons[variant];
    return r->icons[0];
}

const ObjectIconPair& objectIcons(const char* resource)
{
    // Never destroyed: objects may outlive the end of main in a test, and
    // pixmaps must not be released after the application object.
    static auto* made = new std::map<std::string, ObjectIconPair>;
    // Static because the function returns a reference; both its pointers are null.
    static const ObjectIconPair none;
    if (!resource)
        return none;
    auto it = made->find(resource);
    if (it != made->end())
        return it->second;
    ObjectIconPair pair;
    // Pixmaps need the GUI application; a console driver shows no icons.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        auto* normal = new QPixmap(QString::fromLatin1(resource));
        maskIfOpaque(*normal);
        QPixmap overlay(QString::fromLatin1(kHiddenOverlayResource));
        maskIfOpaque(overlay);
        auto* hidden = new QPixmap(*normal);
        if (!hidden->isNull()) {
            // The painter must end before setMask below, because Qt refuses to set a mask on a
            // pixmap that is still being painted on.
            QPainter painter(hidden);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawPixmap(0, 0, overlay);
        }
        // Guessed anew from the picture with the overlay on it, and without the alpha test that
        // maskIfOpaque makes.
        hidden->setMask(hidden->createHeuristicMask(true));
        pair.normal = normal;
        pair.hidden = hidden;
    }
    // Map nodes do not move on later inserts, so references handed out stay valid. A pair left
    // null without a GUI application is cached too.
    return made->emplace(resource, pair).first->second;
}

} // namespace Zp3d
