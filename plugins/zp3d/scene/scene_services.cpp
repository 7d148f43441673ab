/*
 * Reads each preference afresh on every call and caches nothing, so a changed setting takes effect
 * at the next use. The switches and numbers go through initialised and fall back to the constants
 * below; the two colours test the section pointer instead, which may be null. impurityMenu and
 * signedLog10 build on such readers, one to pick a list, the other to give zero a logarithm.
 */
#include <zp3d/scene/scene_services.h>

#include <zp3d/geometry/gdb_structure.h>

#include <framework/settings/general.h>
#include <framework/settings/scene3d.h>
#include <framework/settings/viewprefs.h>

#include <cmath>

namespace Zp3d {

namespace {

// Factory values, for code that runs before the preference sections are made.
constexpr bool kDefaultSortQuantity = true;
constexpr double kDefaultFovy = 25.0;
constexpr bool kDefaultProjectVectors = true;
constexpr int kDefaultProjection = 0;
constexpr bool kDefaultScaleEnabled = true;

// An item whose section was never initialised has no key; its value is not
// the preference.
template <class Item>
bool initialised(const Item& item)
{
    return !item.key().isEmpty();
}

} // namespace

bool preferenceSortQuantity()
{
    auto& item = Zp5d::Settings::CGeneral::instance().sortQuantity();
    return initialised(item) ? item.value() : kDefaultSortQuantity;
}

QColor preferenceForegroundColor()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->foregroundColor().value() : QColor(Qt::black);
}

QColor preferenceVectorColor()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->vectorColor().value() : QColor(255, 0, 255);
}

double preferenceFovy()
{
    auto& item = Zp5d::Settings::CCamera::instance().fovy();
    return initialised(item) ? double(item.value()) : kDefaultFovy;
}

bool preferenceProjectVectors()
{
    auto& item = Zp5d::Settings::CCutplane::instance().projectVectorQuantities();
    return initialised(item) ? item.value() : kDefaultProjectVectors;
}

int preferenceProjection()
{
    auto& item = Zp5d::Settings::CCamera::instance().projection();
    return initialised(item) ? int(item.value()) : kDefaultProjection;
}

bool preferenceScaleEnabled(int axis)
{
    auto& prefs = Zp5d::Settings::CModelView::instance();
    // Axis 0 reads the x switch and 1 the y switch; every other number, not just 2, reads z.
    auto& item = axis == 0 ? prefs.scaleXEnabled() : axis == 1 ? prefs.scaleYEnabled() : prefs.scaleZEnabled();
    return initialised(item) ? item.value() : kDefaultScaleEnabled;
}

const std::vector<GDBImpurity*>& impurityMenu(const GDBStructure& geometry)
{
    // A reference into the geometry, not a copy, so it must not outlive the structure.
    return preferenceSortQuantity() ? geometry.sortedImpurities : geometry.impurities;
}

double signedLog10(double x)
{
    // 1000 gives 3 and -1000 gives -3, but 0.001 gives -3 too. A NaN fails both comparisons and
    // ends at LogZero like 0.
    if (x > 0.0)
        return std::log10(x);
    if (x < 0.0)
        return -std::log10(-x);
    return preferenceLogZero();
}

} // namespace Zp3d
