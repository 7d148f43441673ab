#pragma once
// Settings of the interactive 2D tools.

#include <framework/settings/section.h>

namespace Zp5d {
namespace Settings {

class CTools : public TSection<CTools> {
public:
    enum CutXAxis : int { Relative = 0, Absolute = 1, Interface = 2 };
    enum ProbeImpurities : int { TrueValue = 0, LogOfValue = 1 };

    static CTools& instance();
    static QString pageName();
    void init();

    // How a cut-line plot measures its horizontal axis.
    TItem<int>& cutXAxis() { return m_cutXAxis; }
    TItem<int>& probeImpurities() { return m_probeImpurities; }
    // One pan step moves the visible extent divided by 1, 2, 4, 8 or 16.
    TItem<int>& pannerJump() { return m_pannerJump; }
    // Digits after the decimal point of the cursor read-out, 1 to 9.
    TItem<int>& mousePrecision() { return m_mousePrecision; }

    // Readers' view of the values; values outside the listed choices fall
    // back as documented at each function.
    // "Distance along line", "Mesh coordinate" or "Distance from interface";
    // an unknown value reads as Relative.
    QString cutXAxisTitle() const;
    // 1, 2, 4, 8 or 16; 16 with Shift held. An unknown value gives the
    // factory quarter step.
    int panDivisor(bool shiftHeld) const;
    // The precision limited to 1 to 9.
    int positionDigits() const;
    // "X = %1" and "Y = %1" in exponent notation with positionDigits().
    QString xPositionText(double x) const;
    QString yPositionText(double y) const;

    template <class F>
    void forEachItem(F&& f)
    {
        f(m_cutXAxis);
        f(m_probeImpurities);
        f(m_pannerJump);
        f(m_mousePrecision);
    }

private:
    TItem<int> m_cutXAxis;
    TItem<int> m_probeImpurities;
    TItem<int> m_pannerJump;
    TItem<int> m_mousePrecision;
};

} // namespace Settings
} // namespace Zp5d
