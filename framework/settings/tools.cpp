/*
 * Holds the tool preferences and turns the raw numbers into what the tools use: an axis title, a
 * pan divisor and position texts. Stored values may be out of range, so the methods limit them
 * when reading and leave the stored item unchanged.
 */
#include <framework/settings/tools.h>

#include <algorithm>

namespace Zp5d {
namespace Settings {

namespace {
const char kToolsPage[] = QT_TRANSLATE_NOOP("Preferences", "Tools");
const int kDefaultPannerJump = 2;
QString trTools(const char* text) { return QCoreApplication::translate("CTools", text); }
} // namespace

CTools& CTools::instance()
{
    static CTools section;
    return section;
}

QString CTools::pageName() { return trPreferences(kToolsPage); }

void CTools::init()
{
    auto path = [](const char* name) { return itemPath(kToolsPage, name); };
    m_cutXAxis.init("/Tools/CutXAxis", path(QT_TRANSLATE_NOOP("Preferences", "Cut X Axis")), Relative);
    m_probeImpurities.init("/Tools/ProbeImpurities", path(QT_TRANSLATE_NOOP("Preferences", "Probe Impurities")),
                           TrueValue);
    m_pannerJump.init("/Tools/PannerJump", path(QT_TRANSLATE_NOOP("Preferences", "Panner Jump")), kDefaultPannerJump);
    m_mousePrecision.init("/Tools/MousePrecision", path(QT_TRANSLATE_NOOP("Preferences", "Mouse Precision")), 3);
}

QString CTools::cutXAxisTitle() const
{
    switch (m_cutXAxis.value()) {
    case Absolute: return trTools(QT_TRANSLATE_NOOP("CTools", "Mesh coordinate"));
    case Interface: return trTools(QT_TRANSLATE_NOOP("CTools", "Distance from interface"));
    // Covers Relative, the factory choice, and any unknown stored number.
    default: return trTools(QT_TRANSLATE_NOOP("CTools", "Distance along line"));
    }
}

int CTools::panDivisor(bool shiftHeld) const
{
    // Shift overrides the preference and gives the same divisor as the largest jump, 4.
    if (shiftHeld)
        return 16;
    int jump = m_pannerJump.value();
    // Keeps the shift below within 1 to 16: jump 0 gives 1, 4 gives 16, and a stored 7 falls back
    // to 2 and gives 4.
    if (jump < 0 || jump > 4)
        jump = kDefaultPannerJump;
    return 1 << jump;
}

// A stored 0 becomes 1 and 12 becomes 9. With the default 3, x = 1500 reads X = 1.500e+03.
int CTools::positionDigits() const { return std::clamp(m_mousePrecision.value(), 1, 9); }

QString CTools::xPositionText(double x) const
{
    return trTools(QT_TRANSLATE_NOOP("CTools", "X = %1")).arg(x, 0, 'e', positionDigits());
}

QString CTools::yPositionText(double y) const
{
    return trTools(QT_TRANSLATE_NOOP("CTools", "Y = %1")).arg(y, 0, 'e', positionDigits());
}

} // namespace Settings
} // namespace Zp5d
