/*
 * Drives one technology input in one of three modes, each with its own page of a stacked widget,
 * and reports slider work through a callback. In slider mode a slider change writes the value
 * field and a field change sets the slider; the loop ends because a slider set to the position it
 * already has emits nothing. Dragging yields a press, moves and a release, while a change by key,
 * wheel or program is turned into a move and a release. Set the input name and range before
 * entering slider mode, since the current value is looked up by name and placed by range.
 */
#include <zp2d/dialogs/prodmode/prodcontroller.h>

#include <zp2d/qtzpktf/ktftechnology.h>

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Zp2d {

namespace {

// The slider's grid: positions 0 to 100.
constexpr int kSliderSteps = 100;
// Layout spacing and margins of the controller's form.
constexpr int kSpacing = 6;
constexpr int kMargin = 11;
// Positions outside the slider's own range are cut here before the integer
// conversion, so a far-off value cannot overflow it.
constexpr double kPositionLimit = 1e9;
// How far below a grid position rounding error may leave a value that is on it.
constexpr double kGridTolerance = 1e-9;

// Text that does not parse, the empty text included, counts as 0, so callers cannot tell it from a
// typed 0.
double numberOf(const QString& text)
{
    bool ok = false;
    const double x = text.toDouble(&ok);
    return ok ? x : 0.0;
}

QVBoxLayout* pageLayout(QWidget* page, const char* name)
{
    auto* layout = new QVBoxLayout(page);
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(kSpacing);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    return layout;
}

} // namespace

ProdControllerWidget::ProdControllerWidget(QWidget* parent) : QWidget(parent)
{
    buildForm();
    connect(m_arrow, &QPushButton::clicked, this, [this] { onArrowClicked(); });
    connect(m_sliderValue, &QLineEdit::textChanged, this, [this](const QString& t) { onValueTextChanged(t); });
    connect(m_sliderValue, &QLineEdit::editingFinished, this, [this] { onValueCommitted(); });
    // A mouse drag emits both sliderMoved and valueChanged. The first does the reporting, and
    // m_dragging makes the handler of the second return.
    connect(m_slider, &QSlider::sliderMoved, this, [this](int p) { onSliderMoved(p); });
    connect(m_slider, &QSlider::sliderPressed, this, [this] { onSliderPressed(); });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { onSliderReleased(); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int p) { onSliderValueChanged(p); });
}

ProdControllerWidget::~ProdControllerWidget() = default;

void ProdControllerWidget::buildForm()
{
    setObjectName(QStringLiteral("ProdCtrlBase"));
    resize(392, 101);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(QStringLiteral("ProdCtrlBase"));

    auto* top = new QVBoxLayout(this);
    top->setObjectName(QStringLiteral("vboxLayout"));
    top->setSpacing(kSpacing);
    top->setContentsMargins(kMargin, kMargin, kMargin, kMargin);

    m_line1 = new QFrame(this);
    m_line1->setObjectName(QStringLiteral("mpLine1"));
    m_line1->setFrameShape(QFrame::HLine);
    m_line1->setFrameShadow(QFrame::Sunken);
    top->addWidget(m_line1);

    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("hboxLayout"));
    row->setSpacing(kSpacing);
    top->addLayout(row);

    m_buttonGroup = new QGroupBox(this);
    m_buttonGroup->setObjectName(QStringLiteral("mpBtnGrp"));
    m_buttonGroup->setTitle(QString());
    m_buttonGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_buttonGroup->setMinimumSize(48, 0);
    row->addWidget(m_buttonGroup);

    m_arrow = new QPushButton(m_buttonGroup);
    m_arrow->setObjectName(QStringLiteral("mpArrow"));
    m_arrow->setGeometry(10, 0, 31, 31);
    m_arrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_arrow->setText(QString());
    m_arrow->setIcon(QIcon(QStringLiteral(":/icons/images/zp2d_down.png")));

    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("vboxLayout1"));
    column->setSpacing(kSpacing);
    row->addLayout(column);

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("mpName"));
    m_name->setWordWrap(false);
    column->addWidget(m_name);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("mpWidgetStack"));
    column->addWidget(m_stack);

    // Pages are added in the order of the ProdControllerMode numbers, 0 to 2, because setMode
    // selects them by index.
    auto* fixedPage = new QWidget(m_stack);
    fixedPage->setObjectName(QStringLiteral("mpStackPage1"));
    m_fixed = new QLabel(fixedPage);
    m_fixed->setObjectName(QStringLiteral("mpFixed"));
    m_fixed->setWordWrap(false);
    m_fixed->setText(tr("Input fixed at nominal value."));
    pageLayout(fixedPage, "vboxLayout2")->addWidget(m_fixed);
    m_stack->addWidget(fixedPage);

    auto* sliderPage = new QWidget(m_stack);
    sliderPage->setObjectName(QStringLiteral("mpStackPage2"));
    auto* sliderRow = new QHBoxLayout;
    sliderRow->setObjectName(QStringLiteral("hboxLayout1"));
    sliderRow->setSpacing(kSpacing);
    pageLayout(sliderPage, "vboxLayout3")->addLayout(sliderRow);
    m_sliderValue = new QLineEdit(sliderPage);
    m_sliderValue->setObjectName(QStringLiteral("mpSliderVal"));
    sliderRow->addWidget(m_sliderValue);
    sliderRow->addItem(new QSpacerItem(16, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_minLabel = new QLabel(QStringLiteral("0.0"), sliderPage);
    m_minLabel->setObjectName(QStringLiteral("mpMin"));
    m_minLabel->setWordWrap(false);
    sliderRow->addWidget(m_minLabel);
    m_slider = new QSlider(Qt::Horizontal, sliderPage);
    m_slider->setObjectName(QStringLiteral("mpSlider"));
    m_slider->setRange(0, kSliderSteps);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(10);
    sliderRow->addWidget(m_slider);
    m_maxLabel = new QLabel(QStringLiteral("10.0"), sliderPage);
    m_maxLabel->setObjectName(QStringLiteral("mpMax"));
    m_maxLabel->setWordWrap(false);
    sliderRow->addWidget(m_maxLabel);
    m_stack->addWidget(sliderPage);

    auto* specifyPage = new QWidget(m_stack);
    specifyPage->setObjectName(QStringLiteral("mpStackPage3"));
    m_specify = new QLineEdit(specifyPage);
    m_specify->setObjectName(QStringLiteral("mpSpecify"));
    pageLayout(specifyPage, "vboxLayout4")->addWidget(m_specify);
    m_stack->addWidget(specifyPage);
    m_stack->setCurrentIndex(0);

    m_line2 = new QFrame(this);
    m_line2->setObjectName(QStringLiteral("mpLine2"));
    m_line2->setFrameShape(QFrame::HLine);
    m_line2->setFrameShadow(QFrame::Sunken);
    top->addWidget(m_line2);
}

QString ProdControllerWidget::numberText(double x)
{
    return QString::asprintf("%g", x);
}

void ProdControllerWidget::setCallback(Callback callback)
{
    m_callback = std::move(callback);
}

// In a range of 3.6 to 4.4, position 50 gives 50 / 100 * 0.8 + 3.6 = 4. The conversion to double
// comes first, since an integer division would give 0 for every position below 100.
double ProdControllerWidget::valueAt(int position) const
{
    return double(position) / kSliderSteps * m_range + m_min;
}

// The inverse of valueAt, cut down to the grid: 3.65 in 3.6 to 4.4 gives 6.25 and so position 6,
// which stands for 3.648. The result may lie outside 0 to 100; QSlider bounds it when it is set.
int ProdControllerWidget::positionFor(double x) const
{
    if (m_range == 0.0)
        return 0;
    double p = (x - m_min) / m_range * kSliderSteps;
    // NaN would pass through the clamp below, and converting it to int is undefined.
    if (std::isnan(p))
        return 0;
    // A value on the grid comes out a hair below its position (4 in 3.6...4.4
    // gives 49.999...); truncating that would step the value down by one.
    const double nearest = std::round(p);
    if (std::fabs(p - nearest) < kGridTolerance)
        p = nearest;
    return int(std::trunc(std::clamp(p, -kPositionLimit, kPositionLimit)));
}

void ProdControllerWidget::setRange(double min, double max)
{
    // m_range must change together with both ends, as valueAt and positionFor work from it. The
    // slider stays put, so its value moves with the range: position 50 is 5 in 0 to 10 but 10 in 0
    // to 20.
    m_min = min;
    m_max = max;
    m_range = max - min;
    m_minLabel->setText(numberText(min));
    m_maxLabel->setText(numberText(max));
}

void ProdControllerWidget::setMode(int mode)
{
    // Stored before the switch because setValue branches on m_mode and would otherwise still act
    // under the old mode.
    m_mode = ProdControllerMode(mode);
    KTFTechnology* technology = ktf_technology();
    switch (m_mode) {
    case ProdControllerMode::Fixed: {
        m_stack->setCurrentIndex(0);
        bool ok = false;
        const double nominal = technology ? technology->getInputNominal(m_inputName, &ok) : 0.0;
        // ok can be true only when there was a technology to ask, so it also guards the pointer.
        if (ok)
            technology->setInputRValue(m_inputName, nominal);
        break;
    }
    case ProdControllerMode::Slider: {
        m_stack->setCurrentIndex(1);
        bool ok = false;
        const double current = technology ? technology->getInputRValue(m_inputName, &ok) : 0.0;
        if (ok)
            setValue(current);
        break;
    }
    case ProdControllerMode::Specify:
        m_stack->setCurrentIndex(2);
        break;
    default:
        break;
    }
}

void ProdControllerWidget::setValue(double x)
{
    switch (m_mode) {
    case ProdControllerMode::Fixed:
        std::cerr << "Controller " << m_inputName.toStdString() << " has been fixed: can't set value" << std::endl;
        break;
    case ProdControllerMode::Slider:
        // A changed position reports through onSliderValueChanged; the text
        // then clamps the value into the range.
        m_slider->setValue(positionFor(x));
        // setText clears the field's modified flag, so onValueTextChanged takes this as the
        // controller's own write.
        m_sliderValue->setText(numberText(x));
        break;
    default:
        break;
    }
}

// Each mode reads a different source: the technology, the slider's grid or the list text. A list
// such as 1 2 does not parse as one number and gives 0; listValues is the call that splits it.
double ProdControllerWidget::value() const
{
    switch (m_mode) {
    case ProdControllerMode::Fixed: {
        if (m_inputName.isEmpty())
            return 0.0;
        const KTFTechnology* technology = ktf_technology();
        bool ok = false;
        const double nominal = technology ? technology->getInputNominal(m_inputName, &ok) : 0.0;
        return ok ? nominal : 0.0;
    }
    case ProdControllerMode::Slider:
        return valueAt(m_slider->value());
    case ProdControllerMode::Specify:
        return numberOf(m_specify->text());
    default:
        return 0.0;
    }
}

// Every single blank or comma cuts, and empty pieces count as 0, so "1, 2" gives 1, 0 and 2, and
// an empty field gives one 0. Pieces after the tenth are dropped, which keeps the writes inside
// the caller's array.
int ProdControllerWidget::specifiedValues(double values[kMaxSpecifiedValues]) const
{
    static const QRegularExpression separator(QStringLiteral("[\\s,]"));
    const QStringList parts = m_specify->text().split(separator);
    int n = 0;
    for (const QString& part : parts) {
        if (n == kMaxSpecifiedValues)
            break;
        values[n++] = numberOf(part);
    }
    return n;
}

std::vector<double> ProdControllerWidget::listValues() const
{
    if (m_mode != ProdControllerMode::Specify)
        return {};
    double values[kMaxSpecifiedValues];
    const int n = specifiedValues(values);
    return std::vector<double>(values, values + n);
}

// The flag goes up before the callback, so the owner already sees isDragging() as true there.
void ProdControllerWidget::onSliderPressed()
{
    m_dragging = true;
    if (m_callback)
        m_callback(this, valueAt(m_position), ProdControlEvent::SliderPressed);
}

void ProdControllerWidget::onSliderMoved(int position)
{
    m_position = position;
    const double v = valueAt(position);
    // Writing the field runs onValueTextChanged at once. The callback gets v from the position and
    // not from the field, whose text is rounded to six digits.
    m_sliderValue->setText(numberText(v));
    if (m_callback)
        m_callback(this, v, ProdControlEvent::SliderMoved);
}

void ProdControllerWidget::onSliderReleased()
{
    if (m_callback)
        m_callback(this, valueAt(m_position), ProdControlEvent::SliderReleased);
    // Cleared only after the callback, so at the end of a drag a slider change made inside the
    // callback is not reported as a further move.
    m_dragging = false;
}

void ProdControllerWidget::onSliderValueChanged(int position)
{
    if (m_dragging)
        return;
    // A change by key, wheel or setValue has no press or release of its own, so the owner gets a
    // move followed at once by a release.
    onSliderMoved(position);
    onSliderReleased();
}

void ProdControllerWidget::onValueTextChanged(const QString& text)
{
    // A value being typed is not a value yet: "3" on the way to "3.9" would
    // be clamped to the minimum and written back under the cursor. It counts
    // once committed; the controller's own writes count at once.
    if (m_sliderValue->isModified())
        return;
    double x = numberOf(text);
    if (x < m_min)
        x = m_min;
    else if (x > m_max)
        x = m_max;
    // After the clamp, 5 in 3.6 to 4.4 has become 4.4 and gives position 100. The slider reports
    // back only if this differs from where it stands.
    m_position = positionFor(x);
    m_slider->setValue(m_position);
}

void ProdControllerWidget::onValueCommitted()
{
    // editingFinished also comes on a plain loss of focus; without typing there is nothing to
    // commit.
    if (!m_sliderValue->isModified())
        return;
    // The flag must be cleared first, or onValueTextChanged would return without reading the text.
    m_sliderValue->setModified(false);
    onValueTextChanged(m_sliderValue->text());
    // The field shows what the slider now holds: the clamped value, also
    // when the slider stood there already and reported nothing.
    m_sliderValue->setText(numberText(valueAt(m_position)));
}

// Cycles Fixed, Slider, Specify and back to Fixed; a stored mode number outside these also leads
// to Fixed.
void ProdControllerWidget::onArrowClicked()
{
    switch (m_mode) {
    case ProdControllerMode::Fixed:
        setMode(int(ProdControllerMode::Slider));
        break;
    case ProdControllerMode::Slider:
        setMode(int(ProdControllerMode::Specify));
        break;
    default:
        setMode(int(ProdControllerMode::Fixed));
        break;
    }
}

} // namespace Zp2d
