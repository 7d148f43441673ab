#pragma once
// A contour scale given outright, for drivers and tests that colour regions
// without the scene's contour legend: a continuous scale interpolating its
// palette between two scale values, or a banded scale with explicit levels.
// Its mapping follows the legend's rule (logarithm of the magnitude, the
// log-zero preference for 0, negated for signed negative values whose
// logarithm is positive); it counts what it was asked.

#include <zp3d/scene/scene_overlays.h>

#include <zp3d/scene/scene_services.h>

#include <QColor>

#include <cmath>
#include <vector>

namespace Zp3d {

class FixedScaleLegend : public CContourLegend {
public:
    // The five colours of palette 0, blue to red.
    static std::vector<QColor> bluesToReds()
    {
        return {QColor(0, 0, 255), QColor(0, 255, 255), QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 0, 0)};
    }

    FixedScaleLegend() = default;
    // A continuous scale from minimum to maximum over palette 0.
    FixedScaleLegend(double minimum, double maximum, bool logarithmic = false)
        : mContinuous(true), mLog(logarithmic), mMin(minimum), mMax(maximum), mPalette(bluesToReds())
    {
    }
    // A banded scale: band j begins at level j.
    FixedScaleLegend(std::vector<double> levels, std::vector<QColor> palette, bool logarithmic = false)
        : mLog(logarithmic), mPalette(std::move(palette)), mLevels(std::move(levels))
    {
    }

    int type() const override { return ObjectLegend; }
    QString name() const override { return QStringLiteral("stand-in"); }
    const QPixmap* icon() const override { return nullptr; }
    bool isHidden() const override { return false; }
    void setHidden(bool) override {}
    bool isSelected() const override { return false; }
    void setSelected(bool) override {}
    bool isShownInBrowser() const override { return mShown; }
    bool resetDefaults() override { return false; }
    CObjectLegend* clone(Scene*, CJournal*) const override
    {
        auto* copy = mContinuous ? new FixedScaleLegend(mMin, mMax, mLog) : new FixedScaleLegend(mLevels, mPalette, mLog);
        copy->mPalette = mPalette;
        return copy;
    }
    void setAvailable(bool available) override { mShown = available; }
    void updateContinuous(int, int, const GDBImpurity&, double, double, bool, int, bool) override {}
    void updateBanded(int, int, const GDBImpurity&, double, double, bool, int, int, bool) override {}

    double mapValue(double value, bool isSigned) const override
    {
        ++mMapCalls;
        if (isSigned)
            ++mSignedMapCalls;
        if (!mLog)
            return value;
        const double m = value == 0.0 ? preferenceLogZero() : std::log10(std::fabs(value));
        return isSigned && value < 0.0 && m > 0.0 ? -m : m;
    }
    QColor colorAt(double v, bool) const override
    {
        if (!mContinuous)
            return QColor();
        const int n = int(mPalette.size());
        const double pos = mMax > mMin ? (v - mMin) / (mMax - mMin) * (n - 1) : 0.0;
        if (pos <= 0.0)
            return mPalette.front();
        if (pos >= n - 1)
            return mPalette.back();
        const int i = int(pos);
        const double f = pos - i;
        const QColor& a = mPalette[size_t(i)];
        const QColor& b = mPalette[size_t(i) + 1];
        return QColor(int(a.red() * (1 - f) + b.red() * f), int(a.green() * (1 - f) + b.green() * f),
                      int(a.blue() * (1 - f) + b.blue() * f));
    }
    int colorIndexAt(double v, int signMode) const override
    {
        mLastSignMode = signMode;
        if (mContinuous || mPalette.empty())
            return 0;
        int band = 0;
        for (size_t j = 1; j < mLevels.size() && j < mPalette.size(); ++j)
            if (v >= mLevels[j])
                band = int(j);
        return band;
    }
    bool isLogarithmic() const override { return mLog; }
    const std::vector<QColor>& palette() const override { return mPalette; }
    const std::vector<double>& levels() const override { return mLevels; }

    bool mContinuous = false;
    bool mLog = false;
    bool mShown = true;
    double mMin = 0.0;
    double mMax = 1.0;
    std::vector<QColor> mPalette;
    std::vector<double> mLevels;
    mutable int mMapCalls = 0;
    mutable int mSignedMapCalls = 0;
    mutable int mLastSignMode = -1;
};

} // namespace Zp3d
