#pragma once
// The three legends of a 3D scene: the region legend (colours of materials or
// regions), the contour legend (the colour scale of the contoured quantity,
// and the one place that scale is fixed) and the vector legend (the colours
// of the vector magnitudes). Each is a scene object and a 2D overlay of the
// window, placed in a corner by its position or floating at its origin. A
// legend never paints itself: the view asks it to update its content and
// layout for the view size and hands it to the legend renderer, which reads
// the fields below. Every user change is undoable; mementos find legends
// through one id registry shared by the three kinds.

#include <zp3d/scene/scene_overlays.h>
#include <zp3d/scene/undoable.h>

#include <framework/journal/mapper.h>

#include <QColor>
#include <QFont>
#include <QString>

#include <utility>
#include <vector>

namespace Zp3d {

class CObjectStruct;
class CObjectVectorSet;
class SliceMaterialPart;

// One swatch of a region or vector legend.
struct LegendEntry {
    QColor colour;
    QString text;
};

// Corner placements, in the order of the object browser's list.
enum LegendPosition : int {
    LegendOff = 0,
    LegendTopLeft = 1,
    LegendMiddleLeft = 2,
    LegendBottomLeft = 3,
    LegendBottomRight = 4,
    LegendMiddleRight = 5,
    LegendTopRight = 6,
};
constexpr int kLegendPositionCount = 7;
// Constraint ids of the 2D overlays.
enum LegendConstraint : int { LegendConstrained = 0, LegendFloating = 1 };

// The legend's kind as the renderer paints it.
enum LegendPaintKind : int { PaintRegion = 0, PaintContinuous = 1, PaintBanded = 2, PaintVector = 3 };

// Distance of a constrained legend from the view edges, added to the border margin.
constexpr int kLegendDefaultOffset = 10;
// Width and height before the first layout.
constexpr int kLegendInitialSize = 50;
// The smallest swatch and entry height; a font smaller than this still gets readable swatches.
constexpr int kLegendMinimumSwatch = 12;

// The browser's texts of the positions and constraints ("Off" .. "Top Right",
// "Constrained", "Floating"); empty outside the lists.
QString legendPositionName(int position);
QString legendConstraintName(int constraint);

// Preferences read at every use, with the factory value before they exist:
// "/Legend/BorderWidth" (3), "/Legend/BackgroundType" (1), "/Legend/Precision" (5).
int legendBorderWidth();
int legendBackgroundType();
int legendPrecision();

// What the legends share; one registry of undo ids for the three kinds.
class CLegendCore : public Zp5d::Journal::CMapper<CLegendCore> {
public:
    CLegendCore(int slot, Scene* scene, int position, CJournal* journal);
    CLegendCore(const CLegendCore&) = delete;
    CLegendCore& operator=(const CLegendCore&) = delete;
    // Records the deletion of its kind while the journal records.
    virtual ~CLegendCore();

    // The scene object this core belongs to.
    virtual CObjectLegend& legendObject() = 0;
    const CObjectLegend& legendObject() const { return const_cast<CLegendCore*>(this)->legendObject(); }
    // 0 region; contour: its scale kind (0 before the first update, 1
    // continuous, 2 banded); 3 vector.
    virtual int kind() const = 0;
    // Swatch width and entry height in pixels.
    virtual int swatchSize() const;
    virtual int entryHeight() const;
    // The swatches of region and vector legends; none for the contour legend.
    virtual const std::vector<LegendEntry>& entries() const;

    // The slot of the scene that holds it (LegendKind).
    int slot() const { return mSlot; }
    Scene* scene() const { return mScene; }
    CJournal* journal() const { return mJournal; }

    int position() const { return mPosition; }
    int defaultPosition() const { return mDefaultPosition; }
    int horizontalOffset() const { return mHorizontalOffset; }
    int verticalOffset() const { return mVerticalOffset; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    bool hidden() const { return mHidden; }
    bool selected() const { return mSelected; }
    bool available() const { return mAvailable; }
    const QFont& font() const { return mFont; }
    // The scale of the layout's pixel measures (gaps, swatches, bar) at the
    // last update's picture size: 1 while the font is at most the source
    // font's size, then growing with the font, so that a picture the size of
    // a page lays the legend out as a window does.
    double scale() const { return mScale; }
    // A pixel measure of the layout at that scale.
    int scaled(int pixels) const;
    const QString& title() const { return mTitle; }
    const QColor& backgroundColor() const { return mBackgroundColor; }
    const QColor& foregroundColor() const { return mForegroundColor; }
    std::pair<double, double> origin() const { return mOrigin; }
    std::pair<double, double> offset() const { return mOffset; }
    int constraint() const { return mConstraint; }

    // The undoable setters (equal values return at once).
    void setLegendHidden(bool hidden);
    void setBackgroundColor(QColor colour);
    void setForegroundColor(QColor colour);
    void setPosition(int position);
    void setHorizontalOffset(int offset);
    void setVerticalOffset(int offset);
    void setConstraint(int constraint);
    void setOriginPair(std::pair<double, double> origin);
    // Not recorded.
    void setOffsetPair(std::pair<double, double> offset);
    void setSelectedFlag(bool selected) { mSelected = selected; }
    void setAvailableFlag(bool available) { mAvailable = available; }

    // Back to the defaults through the undoable setters; true when anything
    // but the deselection changed.
    bool restoreDefaults();
    // The origin (fractions of W by H) of a constrained legend of the current size.
    std::pair<double, double> placementOrigin(int W, int H) const;
    // Whether the pixel (x, y from the bottom) of a W by H view lies on the legend.
    bool hitTest(int W, int H, int px, int py) const;

protected:
    // A copy for a cloned scene: settings copied, content left to the next
    // update, no undo id, nothing recorded.
    void copySettings(const CLegendCore& source);
    void markChanged() { legendObject().setModified(true); }
    // The origin of a constrained legend follows its placement at every layout.
    void placeIfConstrained(int W, int H);
    // The font and the scale for a picture of W by H pixels.
    void fitTo(int W, int H);
    // A copy is made without a journal so that it records no creation.
    void setJournalAfterCopy(CJournal* journal) { mJournal = journal; }

    QFont mFont;
    double mScale = 1.0;
    QString mTitle;
    int mWidth = kLegendInitialSize;
    int mHeight = kLegendInitialSize;
    bool mAvailable = false;

private:
    int mSlot;
    Scene* mScene;
    CJournal* mJournal;
    int mPosition;
    int mDefaultPosition;
    int mHorizontalOffset = kLegendDefaultOffset;
    int mVerticalOffset = kLegendDefaultOffset;
    bool mHidden = false;
    bool mSelected = false;
    QColor mBackgroundColor;
    QColor mForegroundColor;
    std::pair<double, double> mOrigin{0.0, 0.0};
    std::pair<double, double> mOffset{0.0, 0.0};
    int mConstraint = LegendConstrained;
};

// The scene-object side of a legend, the same for the three kinds.
template <class Interface>
class TLegend : public Interface, public CLegendCore {
public:
    TLegend(int slot, Scene* scene, int position, CJournal* journal) : CLegendCore(slot, scene, position, journal) {}

    CObjectLegend& legendObject() override { return *this; }

    int type() const override { return ObjectLegend; }
    QString name() const override;
    const QPixmap* icon() const override;
    bool isHidden() const override { return hidden(); }
    // Only a legend with content can be hidden or shown from outside.
    void setHidden(bool hide) override
    {
        if (available())
            setLegendHidden(hide);
    }
    bool isSelected() const override { return selected(); }
    void setSelected(bool select) override { setSelectedFlag(select); }
    bool isShownInBrowser() const override { return available(); }

    bool resetDefaults() override { return restoreDefaults(); }
    void setAvailable(bool value) override { setAvailableFlag(value); }

    double originX() const override { return origin().first; }
    double originY() const override { return origin().second; }
    void setOrigin(double x, double y) override { setOriginPair({x, y}); }
    double offsetX() const override { return offset().first; }
    double offsetY() const override { return offset().second; }
    void setOffset(double x, double y) override { setOffsetPair({x, y}); }
    int constraintId() const override { return constraint(); }
    void setConstraintId(int id) override { setConstraint(id); }
    bool hitTest(int W, int H, int x, int y) const override { return CLegendCore::hitTest(W, H, x, y); }
};

class CRegionLegendObject : public TLegend<CRegionLegend> {
public:
    CRegionLegendObject(Scene* scene, int position, CJournal* journal);
    CRegionLegendObject(Scene* scene, const CRegionLegendObject& source, CJournal* journal);

    int kind() const override { return PaintRegion; }
    int swatchSize() const override;
    int entryHeight() const override;
    const std::vector<LegendEntry>& entries() const override { return mEntries; }
    CObjectLegend* clone(Scene* scene, CJournal* journal) const override;

    // mode 0 materials (electrodes last, one entry per material code), 1
    // regions (by region id); gas and air follow their preferences.
    void updateFromStructure(int W, int H, int mode, CObjectStruct* structure) override;
    // The same from the displayed slice's material parts, in their order.
    void updateFromSlice(int W, int H, int mode, const std::vector<SliceMaterialPart*>& parts);

    // Width and height from the entries, clamped to 1 .. the view size.
    void layout(int W, int H);

private:
    void finish(int W, int H, int mode, std::vector<LegendEntry> entries);

    std::vector<LegendEntry> mEntries;
};

class CVectorLegendObject : public TLegend<CVectorLegend> {
public:
    CVectorLegendObject(Scene* scene, int position, CJournal* journal);
    CVectorLegendObject(Scene* scene, const CVectorLegendObject& source, CJournal* journal);

    int kind() const override { return PaintVector; }
    int entryHeight() const override;
    const std::vector<LegendEntry>& entries() const override { return mEntries; }
    CObjectLegend* clone(Scene* scene, CJournal* journal) const override;

    // Five nice values over the set's magnitude range in its palette.
    void update(int W, int H, CObjectVectorSet* vectorSet, const QString& quantity) override;
    // The same from the range, palette type and title parts directly.
    void updateFromRange(int W, int H, double lo, double hi, int paletteType, const QString& name,
                         const QString& units);

private:
    std::vector<LegendEntry> mEntries;
};

// The contour legend's scale. Scale units are the quantity's values on a
// linear scale and their base-10 logarithms on a logarithmic one; a signed
// (net doping) scale shows p-type values as negative logarithms and n-type
// values as positive ones, with the gap of +/-12 between the halves.
class CContourLegendObject : public TLegend<CContourLegend> {
public:
    CContourLegendObject(Scene* scene, int position, CJournal* journal);
    CContourLegendObject(Scene* scene, const CContourLegendObject& source, CJournal* journal);

    int kind() const override { return mScaleKind; }
    int entryHeight() const override;
    CObjectLegend* clone(Scene* scene, CJournal* journal) const override;

    void updateContinuous(int W, int H, const GDBImpurity& quantity, double minimum, double maximum, bool log,
                          int palette, bool automaticMinimum) override;
    void updateBanded(int W, int H, const GDBImpurity& quantity, double minimum, double maximum, bool log,
                      int palette, int bandCount, bool automaticMinimum) override;
    double mapValue(double x, bool isSigned) const override;
    QColor colorAt(double v, bool isSigned) const override;
    int colorIndexAt(double v, int mode) const override;
    bool isLogarithmic() const override { return mLogScale != 0; }
    const std::vector<QColor>& palette() const override { return mColors; }
    const std::vector<double>& levels() const override { return mTicks; }

    // Whether a quantity gets the signed scale: kind 1 (net doping) while
    // "/Miscellaneous/NetDopingOption" is 1.
    static bool isSignedQuantity(const GDBImpurity& quantity);

    int scaleKind() const { return mScaleKind; }
    double minShown() const { return mMinShown; }
    double maxShown() const { return mMaxShown; }
    double step() const { return mStep; }
    const std::vector<QColor>& colors() const { return mColors; }
    const std::vector<QString>& labels() const { return mLabels; }
    const std::vector<double>& ticks() const { return mTicks; }

private:
    struct Range;
    Range begin(int W, int H, int scaleKind, const GDBImpurity& quantity, double minimum, double maximum, bool log,
                bool automaticMinimum);
    void layout(int W, int H, int preliminaryHeight);
    QColor interpolate(double pos) const;

    int mScaleKind = 0;
    int mLogScale = 0;
    double mMinShown = 0.0;
    double mMaxShown = 0.0;
    double mStep = 0.0;
    std::vector<QColor> mColors;
    std::vector<QString> mLabels;
    std::vector<double> mTicks;
};

// A new legend of the kind (LegendKind) at the position: the scene's maker.
CObjectLegend* makeLegendObject(int kind, Scene* scene, int position, CJournal* journal);
// Puts the maker into the scene's overlay table (the other entries stay).
void installLegendObjects();

} // namespace Zp3d
