#include <framework/plotutils/scaledfonts.h>

#include <framework/settings/viewprefs.h>

#include <algorithm>

namespace Zp5d {

namespace {

QFont sourceFont()
{
    if (Settings::CProperties* properties = Settings::CProperties::instance())
        return properties->font().value();
    // Nothing draws before the preferences exist; should anything try, it gets
    // the application font at the factory size rather than a null dereference.
    QFont font;
    font.setPointSize(10);
    return font;
}

// The factors are single-precision constants (0.0012f is 0.0012000000569969416):
// the product is formed in double and then rounded to float, which fixes the
// exact sizes, and with them the text metrics, that plots are laid out with.
QFont scaled(double extent, float factor)
{
    QFont font = sourceFont();
    float size = static_cast<float>(font.pointSizeF() * extent * static_cast<double>(factor));
    if (size < 5.0f)
        size = 5.0f; // also for pixel-sized sources, whose point size is -1
    font.setPointSizeF(size);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

double bySide(int width, int height) { return static_cast<double>(std::min(width, height)); }

QFont scaledBySide(int width, int height, float factor) { return scaled(bySide(width, height), factor); }

constexpr float kFactor0015 = 0.0015f;

} // namespace

double scaleOfFont0015(int width, int height)
{
    return static_cast<double>(static_cast<float>(bySide(width, height) * static_cast<double>(kFactor0015)));
}

QFont scaledFont0006(int width, int height) { return scaledBySide(width, height, 0.0006f); }
QFont scaledFont0012(int width, int height) { return scaledBySide(width, height, 0.0012f); }
QFont scaledFont0015(int width, int height) { return scaledBySide(width, height, kFactor0015); }
QFont scaledFont0017(int width, int height) { return scaledBySide(width, height, 0.0017f); }
QFont scaledFont0020(int width, int height) { return scaledBySide(width, height, 0.0020f); }
QFont scaledFont0024(int width, int height) { return scaledBySide(width, height, 0.0024f); }

QFont fixedFont80() { return scaled(1.0, 0.8f); }

} // namespace Zp5d
