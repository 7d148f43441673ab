// The contour legend: its continuous and banded scales with their ticks and
// labels, its layout, and the value-to-colour mapping the renderers colour
// nodes with. The mapping runs once per node: it reads fields only.
#include <zp3d/objects/object_legend.h>

#include <zp3d/geometry/gdb_records.h>
#include <zp3d/geometry/gdb_services.h>

#include <framework/plotutils/palettes.h>
#include <framework/plotutils/showntext.h>
#include <framework/plotutils/ticks.h>

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace Zp3d {

namespace {

// Colours of the continuous scale.
constexpr unsigned kContinuousColours = 30;
// The gap of a signed logarithmic scale: magnitudes below 1e12 lie between
// the p-type and the n-type halves.
constexpr double kSignedGap = 12.0;
// Space above the bar (title line and gap) and below it.
constexpr int kBarMargin = 25;
// Room for the swatch's gap and the label indent.
constexpr int kLabelMargin = 20;
constexpr int kTitleMargin = 10;
// The share of the view height the scale may take before its entries are fixed.
constexpr int kScaleHeightNumerator = 2;
// The view height is multiplied before it is divided, so integer division loses less than a pixel:
// a height of 500 gives 2 * 500 / 5 = 200.
constexpr int kScaleHeightDenominator = 5;
// The p-type and n-type marks of signed labels, and the mark of the gap.
const char kPType[] = " (p_type)";
const char kNType[] = " (n_type)";
const char kBothSides[] = "+/-";

// Zero has no logarithm, so it takes the value from the preferences instead of minus infinity. The
// sign is dropped: -1e15 gives 15, and callers that need the side put it back.
double logOf(double x) { return x == 0.0 ? preferenceLogZero() : std::log10(std::fabs(x)); }

// NaN differs from zero, so isfinite() is what rejects it.
bool usable(double denominator) { return denominator != 0.0 && std::isfinite(denominator); }

} // namespace

// Carries what begin() works out to the rest of an update. lo and hi are in scale units, which are
// logarithms on a logarithmic scale. v is the inner edge of a signed scale and the start of a
// scale of kind 2; other scales ignore it. For a signed logarithmic scale s * v gives the p-type
// edge, -12.
struct CContourLegendObject::Range {
    double lo = 0.0;
    double hi = 0.0;
    double s = 1.0;
    double v = 0.0;
    bool isSigned = false;
    int kind = 0;
    int preliminaryHeight = 0;
};

CContourLegendObject::CContourLegendObject(Scene* scene, int position, CJournal* journal)
    : TLegend(ContourLegend, scene, position, journal)
{
}

// The base starts with a null journal and gets the real one once copySettings() has run, so this
// legend has no journal while its settings are copied. The fields of the value mapping are copied
// one by one.
CContourLegendObject::CContourLegendObject(Scene* scene, const CContourLegendObject& source, CJournal* journal)
    : TLegend(ContourLegend, scene, source.position(), nullptr)
{
    copySettings(source);
    setJournalAfterCopy(journal);
    mScaleKind = source.mScaleKind;
    mLogScale = source.mLogScale;
    mMinShown = source.mMinShown;
    mMaxShown = source.mMaxShown;
    mStep = source.mStep;
}

CObjectLegend* CContourLegendObject::clone(Scene* scene, CJournal* journal) const
{
    return new CContourLegendObject(scene, *this, journal);
}

bool CContourLegendObject::isSignedQuantity(const GDBImpurity& quantity)
{
    return quantity.netDopingKind == 1 && preferenceNetDopingOption() == 1;
}

// Divides the bar among the intervals between ticks, one fewer than the ticks. With an mHeight of
// 203, a font height of 15 and a margin of 25, five ticks give 163 / 4 = 40. Below two ticks there
// is no interval to divide by.
int CContourLegendObject::entryHeight() const
{
    if (mTicks.size() < 2)
        return 0;
    return (mHeight - QFontMetrics(mFont).height() - scaled(kBarMargin)) / int(mTicks.size() - 1);
}

// The half of an update that both scale kinds share. It sets the kind and the logarithm flag that
// the mapping reads, and empties the ticks and labels because the callers append to them.
CContourLegendObject::Range CContourLegendObject::begin(int W, int H, int scaleKind, const GDBImpurity& quantity,
                                                        double minimum, double maximum, bool log,
                                                        bool automaticMinimum)
{
    Range r;
    r.kind = quantity.netDopingKind;
    r.isSigned = isSignedQuantity(quantity);
    mScaleKind = scaleKind;
    mLogScale = log ? 1 : 0;
    fitTo(W, H);
    mTitle = Zp5d::textAPictureCanShow(
        quantity.units.isEmpty() ? quantity.name : QStringLiteral("%1 (%2)").arg(quantity.name, quantity.units),
        QSize(W, H));
    if (r.kind == 1)
        r.v = log ? kSignedGap : 0.0;
    else if (automaticMinimum)
        r.v = kSignedGap;
    else if (log)
        r.v = logOf(minimum);
    else
        r.v = std::fabs(minimum);
    const int fh = QFontMetrics(mFont).height();
    // The lower bound keeps the bar height in entryHeight() from going negative in a very low
    // view.
    r.preliminaryHeight = std::max(kScaleHeightNumerator * H / kScaleHeightDenominator, fh + scaled(kBarMargin));
    if (log) {
        // The sign moves from the value to its logarithm, which puts the p-type half below the
        // gap: -1e18 to 1e20 becomes -18 to 20.
        if (r.isSigned) {
            r.s = -1.0;
            r.lo = -logOf(minimum);
        } else {
            r.lo = logOf(minimum);
        }
        r.hi = logOf(maximum);
    } else {
        r.s = minimum <= 0.0 ? -1.0 : 1.0;
        r.lo = minimum;
        r.hi = maximum;
    }
    // Dropping signs can reverse the order: on an unsigned logarithmic scale -1e18 to 1e15 gives
    // 18 and 15.
    if (r.lo > r.hi)
        std::swap(r.lo, r.hi);
    mColors.clear();
    mLabels.clear();
    mTicks.clear();
    return r;
}

void CContourLegendObject::updateContinuous(int W, int H, const GDBImpurity& quantity, double minimum,
                                            double maximum, bool log, int palette, bool automaticMinimum)
{
    const Range r = begin(W, H, PaintContinuous, quantity, minimum, maximum, log, automaticMinimum);
    std::vector<QColor> stops;
    Zp5d::paletteStops(unsigned(palette), stops);
    Zp5d::interpolatePalette(stops, kContinuousColours, mColors);
    const unsigned n = unsigned(mColors.size());
    if (r.isSigned) {
        // Each half has its own tick list with half the colours as its count, so the gap between
        // -v and v is not divided. The p-type labels go in first, in the order the ticks are
        // joined below.
        mTicks = Zp5d::niceTickValues(r.lo, r.s * r.v, n / 2);
        for (const QString& label : Zp5d::formatTickLabels(mTicks))
            mLabels.push_back(label + QLatin1String(kPType));
        const std::vector<double> t2 = Zp5d::niceTickValues(r.v, r.hi, n / 2);
        const std::vector<QString> l2 = Zp5d::formatTickLabels(t2);
        for (size_t i = 0; i < l2.size(); ++i) {
            // The first upper tick stands for both edges of the gap on a logarithmic scale, hence
            // its +/- mark and no n-type mark.
            if (i == 0)
                mLabels.push_back(log && t2.front() != 0.0 ? QLatin1String(kBothSides) + l2[i] : l2[i]);
            else
                mLabels.push_back(l2[i] + QLatin1String(kNType));
        }
        mTicks.insert(mTicks.end(), t2.begin(), t2.end());
        mMinShown = mTicks.empty() ? r.lo : mTicks.front();
        mMaxShown = mTicks.empty() ? r.hi : mTicks.back();
    } else if (r.kind == 2) {
        mTicks = Zp5d::niceTickValues(r.v, r.hi, n);
        mLabels = Zp5d::formatTickLabels(mTicks);
        mMinShown = r.v;
        mMaxShown = r.hi;
    } else {
        mTicks = Zp5d::niceTickValues(r.lo, r.hi, n);
        mLabels = Zp5d::formatTickLabels(mTicks);
        mMinShown = r.lo;
        mMaxShown = r.hi;
    }
    // Colours sit on the ends of the range, so 30 colours span 29 steps and the maximum falls on
    // the last one. A single colour has no step.
    mStep = n > 1 ? (mMaxShown - mMinShown) / double(n - 1) : 0.0;
    layout(W, H, r.preliminaryHeight);
}

void CContourLegendObject::updateBanded(int W, int H, const GDBImpurity& quantity, double minimum, double maximum,
                                        bool log, int palette, int bandCount, bool automaticMinimum)
{
    const Range r = begin(W, H, PaintBanded, quantity, minimum, maximum, log, automaticMinimum);
    // A negative count would turn into a huge one when converted to unsigned.
    mColors = Zp5d::makePalette(palette, unsigned(std::max(bandCount, 0)));
    const int n = int(mColors.size());
    // Below two colours a half would have no bands and the steps would divide by zero, so such a
    // palette takes the plain branch.
    if (r.isSigned && n >= 2) {
        const int p = legendPrecision();
        // An odd count leaves a middle band for the gap, an even one does not. From -18 to 20 with
        // a gap of 12, five bands give q1 = 3, q2 = 4 and the ticks -18, -15, -12, 12, 16, 20.
        // Four bands give -18, -15, 12, 16, 20, where 12 stands for both edges.
        const int half = n / 2;
        const int j = (n + 1) / 2;
        const double q1 = (r.s * r.lo - r.v) / half;
        const double q2 = (r.hi - r.v) / half;
        auto number = [p](double value) { return QString::number(value, 'g', p); };
        for (int i = 0; i < j; ++i) {
            const double value = r.lo + i * q1;
            mTicks.push_back(value);
            mLabels.push_back(i < half ? number(value) + QLatin1String(kPType) : number(value));
        }
        for (int i = j; i <= n; ++i) {
            // Both ends of the upper half are taken as they are, so rounding in the steps can't
            // shift the maximum.
            const double value = i == n ? r.hi : i == j ? r.v : r.v + (i - j) * q2;
            mTicks.push_back(value);
            QString label = number(value);
            if (n % 2 == 1) {
                if (i > j)
                    label += QLatin1String(kNType);
            } else if (i == half) {
                if (log && value != 0.0)
                    label.prepend(QLatin1String(kBothSides));
            } else {
                label += QLatin1String(kNType);
            }
            mLabels.push_back(label);
        }
    } else {
        const double start = r.kind == 2 ? r.v : r.lo;
        const double d = (r.hi - start) / n;
        // An empty palette divides by zero and ends here with one tick; a range without width
        // gives n + 1 equal ticks.
        if (d == 0.0 || !std::isfinite(d)) {
            mTicks.assign(size_t(n) + 1, start);
            mLabels = Zp5d::formatTickLabels(mTicks);
        } else {
            // Labels show the boundaries to the power of ten just below the
            // step; a start above the maximum takes the step's magnitude.
            const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(d))));
            // The ticks keep the exact boundaries and the rounding touches the labels alone. Four
            // bands from 0 to 10 have a step of 2.5 and a unit of 1: ticks 0, 2.5, 5, 7.5, 10 are
            // shown as 0, 3, 5, 8, 10.
            std::vector<double> shown;
            double value = start;
            for (int i = 0; i <= n; ++i) {
                mTicks.push_back(value);
                shown.push_back(unit * std::round(value / unit));
                value += d;
            }
            mLabels = Zp5d::formatTickLabels(shown);
        }
    }
    mMinShown = mTicks.empty() ? 0.0 : mTicks.front();
    mMaxShown = mTicks.empty() ? 0.0 : mTicks.back();
    // Bands lie between ticks, so the step here is the width of a band, unlike the continuous step
    // from colour to colour.
    mStep = mTicks.size() > 1 ? (mMaxShown - mMinShown) / double(mTicks.size() - 1) : 0.0;
    layout(W, H, r.preliminaryHeight);
}

void CContourLegendObject::layout(int W, int H, int preliminaryHeight)
{
    int widest = 0;
    const QFontMetrics metrics(mFont);
    for (const QString& label : mLabels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    mWidth = std::max(widest + scaled(kLabelMargin) + swatchSize(),
                      metrics.horizontalAdvance(mTitle) + scaled(kTitleMargin));
    // entryHeight() reads mHeight, so the preliminary height goes in first. The final height is
    // then rebuilt from whole entries: 203 with four intervals of 40 becomes 160 + 15 + 25 = 200.
    // Placement waits until both sizes are final.
    mHeight = preliminaryHeight;
    const int e = entryHeight();
    mHeight = e * std::max(int(mTicks.size()) - 1, 0) + metrics.height() + scaled(kBarMargin);
    placeIfConstrained(W, H);
    mAvailable = true;
}

double CContourLegendObject::mapValue(double x, bool isSigned) const
{
    if (mLogScale == 0)
        return x;
    const double r = logOf(x);
    // The side is put back on a positive logarithm only: -1e15 gives -15, while a magnitude of 1
    // or less keeps its zero or negative logarithm.
    return isSigned && x < 0.0 && r > 0.0 ? -r : r;
}

// Needs a palette that isn't empty and a position that isn't negative. 3.25 mixes three quarters
// of colour 3 with one quarter of colour 4; the last colour has no successor to mix with.
QColor CContourLegendObject::interpolate(double pos) const
{
    const int n = int(mColors.size());
    const int i = int(pos);
    const double f = pos - i;
    if (i + 1 > n - 1)
        return mColors.back();
    const QColor& a = mColors[size_t(i)];
    const QColor& b = mColors[size_t(i) + 1];
    return QColor(int(a.red() * (1.0 - f) + b.red() * f), int(a.green() * (1.0 - f) + b.green() * f),
                  int(a.blue() * (1.0 - f) + b.blue() * f), 255);
}

QColor CContourLegendObject::colorAt(double v, bool isSigned) const
{
    if (mScaleKind != PaintContinuous || mColors.empty())
        return QColor();
    const int n = int(mColors.size());
    const double half = double(n / 2);
    double pos = 0.0;
    if (isSigned) {
        if (v < 0.0) {
            const double top = mLogScale == 1 ? -kSignedGap : 0.0;
            const double per = (top - mMinShown) / half;
            // A scale without width on this side has one colour: the first.
            if (!usable(per))
                return mColors.front();
            // With 30 colours and a minimum of -18, a step is 6 / 15 = 0.4 and -15 lands at 7.5.
            // The cap holds values inside the gap at the middle: -5 would otherwise give 32.5.
            pos = std::min((v - mMinShown) / per, half);
        } else if (v > 0.0) {
            const double bottom = mLogScale == 1 ? kSignedGap : 0.0;
            const double per = (mMaxShown - bottom) / half;
            if (!usable(per))
                return mColors.front();
            pos = (v - bottom) / per + half;
        } else {
            pos = n / 2.0;
        }
    } else {
        if (v <= mMinShown)
            return mColors.front();
        if (v >= mMaxShown)
            return mColors.back();
        if (!usable(mStep))
            return mColors.front();
        pos = (v - mMinShown) / mStep;
    }
    // NaN compares false everywhere: it lands on the first colour here.
    if (!(pos > 0.0))
        return mColors.front();
    // The signed maximum lands on half + half, which is 30 for 30 colours and past the last index,
    // 29.
    if (pos > n - 1)
        return mColors.back();
    return interpolate(pos);
}

int CContourLegendObject::colorIndexAt(double v, int mode) const
{
    if (mScaleKind != PaintBanded || mColors.empty())
        return 0;
    const int n = int(mColors.size());
    // Clamped in floating point before the conversion: NaN and infinities
    // have no int value.
    auto toIndex = [n](double x) {
        if (std::isnan(x))
            return 0;
        return int(std::clamp(x, -1.0, double(n)));
    };
    int i = 0;
    if (mode == 0 || mode == 2) {
        if (!usable(mStep))
            return 0;
        // Truncation picks the band: from 0 with a step of 2.5, 6 gives 2.4 and band 2. The
        // maximum of four bands gives 4, which the final clamp turns into 3.
        i = toIndex((v - mMinShown) / mStep);
    } else if (mode == 1) {
        const int half = n / 2;
        if (half == 0)
            return 0;
        if (v < 0.0) {
            const double top = mLogScale == 1 ? -kSignedGap : 0.0;
            const double per = (top - mMinShown) / half;
            if (!usable(per))
                return 0;
            i = std::min(toIndex((v - mMinShown) / per), half);
        } else if (v > 0.0) {
            const double bottom = mLogScale == 1 ? kSignedGap : 0.0;
            const double per = (mMaxShown - bottom) / half;
            if (!usable(per))
                return 0;
            // The upper half starts after the middle band of an odd count. With five bands from
            // -18 to 20, 17 gives 5 / 4, truncated to 1, plus 3: band 4.
            i = toIndex((v - bottom) / per) + (n + 1) / 2;
        } else {
            i = (n - 1) / 2;
        }
    } else {
        return 0;
    }
    return std::clamp(i, 0, n - 1);
}

} // namespace Zp3d
