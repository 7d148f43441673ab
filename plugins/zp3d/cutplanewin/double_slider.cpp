#include <zp3d/cutplanewin/double_slider.h>

#include <QSignalBlocker>

#include <cmath>

namespace Zp3d {

CDoubleSlider::CDoubleSlider(QWidget* parent) : QSlider(parent) { setRange(0, kSteps); }

CDoubleSlider::~CDoubleSlider() = default;

double CDoubleSlider::doubleValue() const { return doubleValueAt(value()); }

double CDoubleSlider::doubleValueAt(int position) const
{
    return (m_Maximum - m_Minimum) * double(position) / double(kSteps) + m_Minimum;
}

void CDoubleSlider::setDoubleValue(double x, bool block)
{
    const bool wasBlocked = blockSignals(block);
    const double position = (x - m_Minimum) * double(kSteps) / (m_Maximum - m_Minimum) + 0.5;
    // An empty range or a value that is not a number lands on the minimum
    // rather than on whatever the conversion would make of it.
    int step = 0;
    if (std::isfinite(position))
        step = position >= double(kSteps) ? kSteps : position <= 0.0 ? 0 : int(std::trunc(position));
    setValue(step);
    blockSignals(wasBlocked);
}

void CDoubleSlider::setDoubleRange(double minimum, double maximum, double value)
{
    const QSignalBlocker blocker(this);
    m_Minimum = minimum;
    m_Maximum = maximum;
    setRange(0, kSteps);
    setDoubleValue(value, true);
}

double sliderValueFromText(CDoubleSlider* slider, const QString& text)
{
    bool ok = false;
    double x = text.toDouble(&ok);
    if (!ok)
        x = 0.0;
    slider->setDoubleValue(x, true);
    return slider->doubleValue();
}

} // namespace Zp3d
