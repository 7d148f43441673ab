#pragma once
// The distribution editor: one input's density drawn over the input's range
// as bars with a curve on top, its mean and standard deviation moved with two
// sliders (or two fields that move them). Applying stores the slider values
// into the technology and makes the input distribution window rebuild its
// rows. The kind is not edited here: the curve uses the stored one.

#include <QDialog>
#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace Zp2d {

// Both sliders run over these positions.
constexpr int kDistEditSliderSteps = 100;
// The curve is sampled at this many points, a fiftieth of the range apart.
constexpr int kDistEditCurvePoints = 50;
// Rows below the bars left for the range and name labels.
constexpr int kDistEditLabelRows = 30;

// Value at slider position p of the range [lo, hi].
double distEditSliderValue(double lo, double hi, int p);
// Position of value v in [lo, hi], truncated and kept within the slider; an
// empty range or a value that is not a number stands at 0.
int distEditSliderPosition(double lo, double hi, double v);

class DistEditDraw : public QWidget {
    Q_OBJECT
public:
    explicit DistEditDraw(QWidget* parent = nullptr);

    QString inputName = QStringLiteral("?");
    double mean = 0.0;
    double sdev = 0.0;

    // The picture paintEvent copies to the widget; a null image when the
    // technology has no input of that name.
    QImage render() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class DistEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit DistEditDlg(QWidget* parent);
    ~DistEditDlg() override;

    void showInput(const QString& name);
    void apply();

    void onMeanTyped(const QString& text);
    void onStdDevTyped(const QString& text);
    void onMeanSliderChanged(int position);
    void onStdDevSliderChanged(int position);

    double meanLow() const { return m_meanLow; }
    double meanHigh() const { return m_meanHigh; }
    double sdevLow() const { return m_sdevLow; }
    double sdevHigh() const { return m_sdevHigh; }

    QString inputName;

    DistEditDraw* mpDraw = nullptr;
    QLabel* mpMeanLbl = nullptr;
    QLineEdit* mpMean = nullptr;
    QLabel* mpMeanMin = nullptr;
    QSlider* mpMeanSlider = nullptr;
    QLabel* mpMeanMax = nullptr;
    QLabel* mpStdDevLbl = nullptr;
    QLineEdit* mpStdDev = nullptr;
    QLabel* mpStdDevMin = nullptr;
    QSlider* mpStdDevSlider = nullptr;
    QLabel* mpStdDevMax = nullptr;
    QPushButton* mpOk = nullptr;
    QPushButton* mpCancel = nullptr;
    QPushButton* mpApply = nullptr;

private:
    void buildForm();

    QWidget* m_owner;
    double m_meanLow = 0.0;
    double m_meanHigh = 0.0;
    double m_sdevLow = 0.0;
    double m_sdevHigh = 0.0;
};

} // namespace Zp2d
