#pragma once
// A slider over a range of doubles: the integer positions 0..kSteps stand
// for equal steps between a minimum and a maximum, so every value set
// through it snaps to 1/kSteps of the range and is clamped to it.

#include <QSlider>

namespace Zp3d {

class CDoubleSlider : public QSlider {
public:
    // The integer positions of every range; one step is 1/kSteps of the range.
    static constexpr int kSteps = 10000;

    explicit CDoubleSlider(QWidget* parent = nullptr);
    ~CDoubleSlider() override;

    double doubleMinimum() const { return m_Minimum; }
    double doubleMaximum() const { return m_Maximum; }
    // The value of the current position.
    double doubleValue() const;
    // The value an integer position stands for.
    double doubleValueAt(int position) const;
    // The position nearest to x, clamped; the slider's signals are blocked
    // for the call when block is set, and left as they were otherwise.
    void setDoubleValue(double x, bool block);
    // New ends and value, quietly.
    void setDoubleRange(double minimum, double maximum, double value);

private:
    double m_Minimum = 0.0;
    double m_Maximum = 100.0;
};

// The text as a number (0 when it is not one), snapped and clamped by the
// slider, which takes it quietly; the slider's value is returned.
double sliderValueFromText(CDoubleSlider* slider, const QString& text);

} // namespace Zp3d
