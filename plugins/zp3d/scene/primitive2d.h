#pragma once
// The base of the overlays placed on the view's window rather than in model
// space (the title, the legends): an anchor as fractions of the view, the
// transient offset of a drag, and whether the overlay floats or is placed by
// its renderer's own rule. The move mode drives an overlay only through these.

namespace Zp3d {

// The constraint ids.
enum OverlayConstraint : int { OverlayConstrained = 0, OverlayFloating = 1 };

class Primitive2D {
public:
    Primitive2D() = default;
    virtual ~Primitive2D();

    // Every overlay defines these two.
    virtual void setOrigin(double x, double y) = 0;
    virtual void setOffset(double x, double y);
    virtual void setConstraintId(int id) = 0;

    double originX() const { return mOriginX; }
    double originY() const { return mOriginY; }
    int constraintId() const { return mConstraintId; }
    double offsetX() const { return mOffsetX; }
    double offsetY() const { return mOffsetY; }

protected:
    double mOriginX = 0.0; // from the left edge, share of the width
    double mOriginY = 0.0; // from the bottom edge, share of the height
    int mConstraintId = OverlayConstrained;
    double mOffsetX = 0.0;
    double mOffsetY = 0.0;
};

} // namespace Zp3d
