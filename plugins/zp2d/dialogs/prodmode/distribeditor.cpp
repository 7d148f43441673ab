/*
 * Draws one input's density and lets its mean and standard deviation be tried out before they are
 * stored. showInput loads the ranges and stored values from the technology; after that the sliders
 * lead: a typed number only moves its slider, and the slider's handler writes the field and the
 * values used for drawing. apply turns the slider positions back into numbers and stores them. The
 * picture takes kind and range from the technology at each paint but mean and deviation from the
 * dialog, so changes show before they are applied.
 */
#include <zp2d/dialogs/prodmode/distribeditor.h>

#include <zp2d/dialogs/prodmode/inputdistribdlg.h>
#include <zp2d/dialogs/prodmode/setuprows.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/dialogs/optimise/ktfstat_distribution.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/graphics/plotpaint.h>

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QStaticText>

#include <cmath>

namespace Zp2d {

namespace {

// The kind code for which showInput disables the mean slider.
constexpr int kExponential = 2;
// Labels sit with their base line this many rows above the bottom edge and
// this many pixels in from the sides.
constexpr int kLabelMargin = 5;

// The context must stay the one under which the form's strings are catalogued, or the lookup falls
// back to the source text.
QString formText(const char* source)
{
    return QCoreApplication::translate("DistEditDlgBase", source);
}

// Returns the widget with its own type, so a creation, its naming and the assignment to a typed
// member fit in one expression.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const char* text)
{
    return named(new QLabel(formText(text), parent), name);
}

QSlider* slider(QWidget* parent, const char* name)
{
    auto* s = named(new QSlider(Qt::Horizontal, parent), name);
    s->setRange(0, kDistEditSliderSteps);
    return s;
}

// A null shortcut leaves the button with whatever mnemonic its text carries; an explicit one holds
// even if a translation moves the ampersand.
QPushButton* button(QWidget* parent, const char* name, const char* text, const char* shortcut)
{
    auto* b = named(new QPushButton(formText(text), parent), name);
    if (shortcut)
        b->setShortcut(QKeySequence(QLatin1String(shortcut)));
    return b;
}

// A field's text as a number with a dot as decimal point.
bool fieldNumber(const QString& text, double* value)
{
    // The whole text must be a number: an empty or half-typed one such as "1e" gives false and
    // leaves 0 in value, so callers test the result first.
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
}

// The label colour and pen of the curve: the preference foreground colour,
// black while it is not a valid colour.
QColor curveColour()
{
    const QColor c = plotForegroundColour();
    return c.isValid() ? c : QColor(Qt::black);
}

} // namespace

// Position 0 gives lo and position 100 gives hi. For 20 to 120, position 25 gives 100 * 25 / 100 +
// 20 = 45. The product is formed in double, so no fraction is lost before the division.
double distEditSliderValue(double lo, double hi, int p)
{
    return (hi - lo) * p / kDistEditSliderSteps + lo;
}

int distEditSliderPosition(double lo, double hi, double v)
{
    const double width = hi - lo;
    // An empty range has no position for any value: it stands at the start.
    if (!(width != 0.0) || !std::isfinite(width))
        return 0;
    // For 20 to 120, the value 45.9 gives 25.9 and ends at position 25. A reversed range works
    // too, since both differences change sign.
    const double p = (v - lo) / width * kDistEditSliderSteps;
    // The limits are applied before the cast, because converting a double that does not fit an int
    // is undefined. NaN needs its own test: it fails both comparisons and would otherwise reach
    // the cast.
    if (std::isnan(p) || p <= 0.0)
        return 0;
    if (p >= kDistEditSliderSteps)
        return kDistEditSliderSteps;
    return int(p);
}

// ---- the curve

DistEditDraw::DistEditDraw(QWidget* parent) : QWidget(parent) {}

// Builds the picture from the stored kind and range plus this widget's mean and sdev. It goes to
// an image rather than straight to the widget, so it can be had without a paint event.
QImage DistEditDraw::render() const
{
    KTFTechnology* technology = ktf_technology();
    if (!technology)
        return QImage();
    const int kind = technology->getInputDistribution(inputName).kind;
    double low = 0.0;
    double high = 0.0;
    if (!technology->getInputRange(inputName, &low, &high))
        return QImage();
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return QImage();

    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QColor colour = curveColour();
    painter.setPen(QPen(colour, 1, Qt::SolidLine));
    painter.setBrush(QBrush(Qt::red, Qt::SolidPattern));

    const int baseline = h - kDistEditLabelRows;
    const double span = high - low;
    // An empty range has no horizontal extent: only the labels are drawn.
    if (span > 0.0 && std::isfinite(span)) {
        double y[kDistEditCurvePoints];
        double ymin = 0.0;
        double ymax = 0.0;
        bool anyFinite = false;
        QPolygon points(kDistEditCurvePoints);
        for (int i = 0; i < kDistEditCurvePoints; ++i) {
            // The samples start at the low end and stop one step short of the high end: the last
            // one is at 49/50 of the range.
            const double x = i * span / kDistEditCurvePoints + low;
            y[i] = ktfstat_evalfit(kind, x, mean, sdev);
            if (std::isfinite(y[i])) {
                // The first finite sample sets both limits, so the initial zeros never count as
                // data. Infinite and NaN samples are kept out, or one of them would spoil the
                // scale for the rest.
                ymin = anyFinite ? std::min(ymin, y[i]) : y[i];
                ymax = anyFinite ? std::max(ymax, y[i]) : y[i];
                anyFinite = true;
            }
            points[i].setX(int((x - low) / span * w + 0.5));
        }
        // A flat curve (all values equal, as for kind None) has no vertical
        // extent and lies on the base line; an infinite density tops out.
        const double extent = ymax - ymin;
        const bool tall = anyFinite && extent > 0.0 && std::isfinite(extent);
        for (int i = 0; i < kDistEditCurvePoints; ++i) {
            int row = baseline;
            if (std::isfinite(y[i]))
                row = tall ? baseline - int((y[i] - ymin) / extent * baseline + 0.5) : baseline;
            else if (y[i] > 0.0)
                row = 0;
            points[i].setY(row);
        }

        // Shifts the bars left by half a step so that each stands around its sample. A width of
        // 371 gives 371 / 50 = 7 and a shift of 3, in whole pixels.
        const int half = (w / kDistEditCurvePoints) / 2;
        // Each bar reaches to the next sample, so the last sample has none and there are 49 bars.
        for (int j = 0; j + 1 < kDistEditCurvePoints; ++j) {
            const QPoint bar[4] = {QPoint(points[j].x() - half, baseline),
                                   QPoint(points[j + 1].x() - half, baseline),
                                   QPoint(points[j + 1].x() - half, points[j].y()),
                                   QPoint(points[j].x() - half, points[j].y())};
            painter.drawPolygon(bar, 4, Qt::OddEvenFill);
            painter.drawPolyline(bar, 4);
            painter.drawLine(bar[0], bar[3]);
        }
        // Drawn after the bars so that the curve stays visible on top of them.
        painter.drawPolyline(points);
    }

    // The font has to be set before the metrics are taken, since the label positions are measured
    // with them.
    painter.setFont(grf_scaledFont(w, h, TextTarget));
    const QFontMetrics metrics = painter.fontMetrics();
    // drawStaticText places text by its top left corner, so the ascent is taken off to get the
    // base line to its row.
    const int top = h - kLabelMargin - metrics.ascent();
    const QString lowText = grf_plotText(setupNumberText(low));
    const QString highText = grf_plotText(setupNumberText(high));
    const QString nameText = grf_plotText(inputName);
    painter.drawStaticText(QPoint(kLabelMargin, top), QStaticText(lowText));
    painter.drawStaticText(QPoint(int((w - kLabelMargin) - metrics.horizontalAdvance(highText)), top),
                           QStaticText(highText));
    painter.drawStaticText(QPoint(int((w / 2) - metrics.horizontalAdvance(nameText) / 2.0), top),
                           QStaticText(nameText));
    return image;
}

// A null image paints nothing and leaves the widget's background showing.
void DistEditDraw::paintEvent(QPaintEvent*)
{
    const QImage image = render();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image);
}

// ---- the dialog

DistEditDlg::DistEditDlg(QWidget* parent) : QDialog(parent), m_owner(parent)
{
    // The widgets must exist before the connections below can refer to them.
    buildForm();
    connect(mpOk, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
    connect(mpCancel, &QPushButton::clicked, this, &DistEditDlg::reject);
    connect(mpApply, &QPushButton::clicked, this, &DistEditDlg::apply);
    // textEdited reports only the user's typing, not setText, so a field rewritten by a slider
    // handler does not move the slider again.
    connect(mpMean, &QLineEdit::textEdited, this, &DistEditDlg::onMeanTyped);
    connect(mpStdDev, &QLineEdit::textEdited, this, &DistEditDlg::onStdDevTyped);
    // valueChanged also fires when code moves the slider. The typed-value handlers rely on this to
    // update the picture, and showInput has to allow for it.
    connect(mpMeanSlider, &QSlider::valueChanged, this, &DistEditDlg::onMeanSliderChanged);
    connect(mpStdDevSlider, &QSlider::valueChanged, this, &DistEditDlg::onStdDevSliderChanged);
    auto* validator = new QDoubleValidator(this);
    mpMean->setValidator(validator);
    mpStdDev->setValidator(validator);
    mpMeanSlider->setRange(0, kDistEditSliderSteps);
    mpStdDevSlider->setRange(0, kDistEditSliderSteps);
}

DistEditDlg::~DistEditDlg() = default;

void DistEditDlg::buildForm()
{
    setObjectName(QStringLiteral("DistEditDlgBase"));
    resize(389, 384);
    setWindowTitle(formText("Distribution"));

    mpDraw = named(new DistEditDraw(this), "mpDraw");
    // At this size the bars are about 7 pixels apart and 181 rows are left above the labels.
    mpDraw->setGeometry(10, 10, 371, 211);

    auto* fields = named(new QWidget(this), "layoutWidget");
    fields->setGeometry(10, 240, 366, 71);
    auto* grid = new QGridLayout(fields);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    // The limits given here and below are placeholders until showInput writes the real ones.
    mpMeanLbl = label(fields, "mpMeanLbl", "Mean:");
    mpMean = named(new QLineEdit(fields), "mpMean");
    mpMeanMin = label(fields, "mpMeanMin", "0.0");
    mpMeanSlider = slider(fields, "mpMeanSlider");
    mpMeanMax = label(fields, "mpMeanMax", "100.0");
    mpStdDevLbl = label(fields, "mpStdDevLbl", "Std Dev:");
    mpStdDev = named(new QLineEdit(fields), "mpStdDev");
    mpStdDevMin = label(fields, "mpStdDevMin", "0.0");
    mpStdDevSlider = slider(fields, "mpStdDevSlider");
    mpStdDevMax = label(fields, "mpStdDevMax", "100.0");
    grid->addWidget(mpMeanLbl, 0, 0);
    grid->addWidget(mpMean, 0, 1);
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    grid->addWidget(mpMeanMin, 0, 3);
    grid->addWidget(mpMeanSlider, 0, 4);
    grid->addWidget(mpMeanMax, 0, 5);
    grid->addWidget(mpStdDevLbl, 1, 0);
    grid->addWidget(mpStdDev, 1, 1);
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addWidget(mpStdDevMin, 1, 3);
    grid->addWidget(mpStdDevSlider, 1, 4);
    grid->addWidget(mpStdDevMax, 1, 5);

    auto* buttons = named(new QWidget(this), "layoutWidget1");
    buttons->setGeometry(9, 324, 376, 51);
    auto* row = new QHBoxLayout(buttons);
    row->setObjectName(QStringLiteral("hboxLayout"));
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    row->addItem(new QSpacerItem(171, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mpOk = button(buttons, "mpOk", "OK", nullptr);
    mpOk->setDefault(true);
    row->addWidget(mpOk);
    mpCancel = button(buttons, "mpCancel", "Cancel", nullptr);
    row->addWidget(mpCancel);
    mpApply = button(buttons, "mpApply", "&Apply", "Alt+A");
    row->addWidget(mpApply);
}

// Without a technology or a known range the dialog stays as it was. Neither inputName nor
// mpDraw->inputName is set here, yet apply and render go by them, so the caller must set both to
// the same name.
void DistEditDlg::showInput(const QString& name)
{
    KTFTechnology* technology = ktf_technology();
    if (!technology)
        return;
    const KTFDistribution d = technology->getInputDistribution(name);
    double low = 0.0;
    double high = 0.0;
    if (!technology->getInputRange(name, &low, &high))
        return;

    // The limits go in before the slider moves, because its handler computes the shown value from
    // them.
    m_meanLow = low;
    m_meanHigh = high;
    mpMeanMin->setText(setupNumberText(low));
    mpMeanMax->setText(setupNumberText(high));
    mpMeanSlider->setValue(distEditSliderPosition(m_meanLow, m_meanHigh, d.mean));
    // Written after the slider: its handler has just put the value of a whole step here, and this
    // restores the exact stored mean.
    mpMean->setText(setupNumberText(d.mean));

    // The spread's range follows the mean shown now and stays put while the
    // mean slider moves.
    m_sdevLow = d.mean / 100;
    // Half the width of the input range. For 20 to 120 with a mean of 50, the spread runs from 0.5
    // to 50.
    m_sdevHigh = (high - low) * 0.5;
    mpStdDevMin->setText(setupNumberText(m_sdevLow));
    mpStdDevMax->setText(setupNumberText(m_sdevHigh));
    mpStdDevSlider->setValue(distEditSliderPosition(m_sdevLow, m_sdevHigh, d.sdev));
    mpStdDev->setText(setupNumberText(d.sdev));

    // An exponential's mean follows its standard deviation.
    mpMeanSlider->setEnabled(d.kind != kExponential);
    // Set last for the same reason as the fields: the slider handlers may have left rounded step
    // values in the picture.
    mpDraw->mean = d.mean;
    mpDraw->sdev = d.sdev;
    mpDraw->update();
}

// Text that is no number or lies outside the range is ignored while typing goes on; slider and
// picture keep their last values.
void DistEditDlg::onMeanTyped(const QString& text)
{
    double v = 0.0;
    if (!fieldNumber(text, &v) || v < m_meanLow || v > m_meanHigh)
        return;
    mpMeanSlider->setValue(distEditSliderPosition(m_meanLow, m_meanHigh, v));
}

void DistEditDlg::onStdDevTyped(const QString& text)
{
    double v = 0.0;
    if (!fieldNumber(text, &v) || v < m_sdevLow || v > m_sdevHigh)
        return;
    mpStdDevSlider->setValue(distEditSliderPosition(m_sdevLow, m_sdevHigh, v));
}

// The spread and its limits are left alone; only the mean's field and the picture change.
void DistEditDlg::onMeanSliderChanged(int position)
{
    const double v = distEditSliderValue(m_meanLow, m_meanHigh, position);
    mpMean->setText(setupNumberText(v));
    mpDraw->mean = v;
    mpDraw->update();
}

void DistEditDlg::onStdDevSliderChanged(int position)
{
    const double v = distEditSliderValue(m_sdevLow, m_sdevHigh, position);
    mpStdDev->setText(setupNumberText(v));
    mpDraw->sdev = v;
    mpDraw->update();
}

// The kind is read back from the technology and stored unchanged. Mean and spread come from the
// slider positions, not from the fields, so they are whole hundredths of their ranges. An input
// the technology does not know is not stored.
void DistEditDlg::apply()
{
    KTFTechnology* technology = ktf_technology();
    if (technology) {
        KTFDistribution d;
        d.kind = technology->getInputDistribution(inputName).kind;
        d.mean = distEditSliderValue(m_meanLow, m_meanHigh, mpMeanSlider->value());
        d.sdev = distEditSliderValue(m_sdevLow, m_sdevHigh, mpStdDevSlider->value());
        if (technology->findInput(inputName) >= 0) {
            ktfstat_checkexponential(d);
            technology->setInputDistribution(inputName, d.kind, d.mean, d.sdev);
        }
    }
    // The owner's rows drop their unapplied edits and show what is stored.
    if (auto* owner = qobject_cast<InputDistribDlg*>(m_owner))
        owner->fillList(inputName);
}

} // namespace Zp2d
