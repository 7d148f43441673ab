#pragma once
// The input controller of the production-mode dialog: one technology input
// held at its nominal value, moved on a slider over its range, or given as a
// list of values. Slider work reaches the owner through one callback.

#include <zp2d/graphics/prodmodedlg.h>

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;

namespace Zp2d {

enum class ProdControllerMode : int { Fixed = 0, Slider = 1, Specify = 2 };
enum class ProdControlEvent : int { SliderPressed = 1, SliderMoved = 2, SliderReleased = 3 };

// A list of specified values is cut after this many.
constexpr int kMaxSpecifiedValues = 10;

class ProdControllerWidget : public QWidget, public ProdController {
    Q_OBJECT
public:
    using Callback = std::function<void(ProdControllerWidget*, double, ProdControlEvent)>;

    explicit ProdControllerWidget(QWidget* parent = nullptr);
    ~ProdControllerWidget() override;

    // An empty function switches notification off.
    void setCallback(Callback callback);

    QString inputName() const { return m_inputName; }
    void setInputName(const QString& name) { m_inputName = name; }
    int calibrationCount() const { return m_calibrationCount; }
    void setCalibrationCount(int count) { m_calibrationCount = count; }
    ProdControllerMode mode() const { return m_mode; }
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    bool isDragging() const { return m_dragging; }

    // Writes the range into the labels; the slider keeps its position.
    void setRange(double min, double max);
    // Fixed puts the input back to its nominal value, Slider moves the
    // slider to the input's current value; another number is only stored.
    void setMode(int mode);
    void setValue(double x);
    // Fixed: the nominal value; Slider: the value at the slider; Specify:
    // the whole list text read as one number.
    double value() const override;
    // The list, cut at every blank or comma, at most kMaxSpecifiedValues.
    int specifiedValues(double values[kMaxSpecifiedValues]) const;

    // What the plots read through the production-mode contract.
    int kind() const override { return int(m_mode); }
    std::vector<double> listValues() const override;

    // The label that shows the input's name.
    QLabel* nameLabel() const { return m_name; }

    // printf %g: six significant digits.
    static QString numberText(double x);

private:
    void buildForm();
    double valueAt(int position) const;
    int positionFor(double x) const;

    void onArrowClicked();
    void onValueTextChanged(const QString& text);
    // Return, Tab or focus out after the user typed in the value field.
    void onValueCommitted();
    void onSliderMoved(int position);
    void onSliderPressed();
    void onSliderReleased();
    void onSliderValueChanged(int position);

    Callback m_callback;
    ProdControllerMode m_mode = ProdControllerMode::Fixed;
    double m_min = 0.0;
    double m_max = 0.0;
    double m_range = 0.0;
    QString m_inputName;
    int m_calibrationCount = 10;
    int m_position = 0;
    bool m_dragging = false;

    QFrame* m_line1 = nullptr;
    QGroupBox* m_buttonGroup = nullptr;
    QPushButton* m_arrow = nullptr;
    QLabel* m_name = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_fixed = nullptr;
    QLineEdit* m_sliderValue = nullptr;
    QLabel* m_minLabel = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_maxLabel = nullptr;
    QLineEdit* m_specify = nullptr;
    QFrame* m_line2 = nullptr;
};

} // namespace Zp2d
