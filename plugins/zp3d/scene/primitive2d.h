#pragma once
// The part of an overlay that sits on the view's window rather than in model
// space (the title and the legends): its anchor as fractions of the view's
// width and height, the transient offset of a drag and whether its renderer
// may place it by a rule of its own. The view's move mode drives an overlay
// through these operations only.

#include <QPoint>

namespace Zp3d {

// The constraint ids.
enum OverlayConstraint : int { OverlayConstrained = 0, OverlayFloating = 1 };

class Primitive2D {
public:
    // 0: the overlay's renderer may place it by a rule of its own; 1: it is
    // drawn at origin + offset.
    enum Constraint : int { Constrained = 0, Floating = 1 };

    Primitive2D() = default;
    virtual ~Primitive2D() = default;

    // Every overlay defines how its origin and constraint change (undoably).
    virtual void setOrigin(double x, double y) = 0;
    virtual void setOffset(double x, double y)
    {
        mOffsetX = x;
        mOffsetY = y;
    }
    virtual void setConstraintId(int id) = 0;
    // Whether a window point (pixels, y up from the bottom edge) of a view of
    // w by h pixels lies on the overlay; an overlay that cannot be hit says no.
    virtual bool hitTest(int w, int h, const QPoint& point) const
    {
        (void)w;
        (void)h;
        (void)point;
        return false;
    }

    double originX() const { return mOriginX; }
    double originY() const { return mOriginY; }
    int constraintId() const { return mConstraintId; }
    double offsetX() const { return mOffsetX; }
    double offsetY() const { return mOffsetY; }

protected:
    double mOriginX = 0.0;
    double mOriginY = 0.0;
    int mConstraintId = Constrained;
    double mOffsetX = 0.0;
    double mOffsetY = 0.0;
};

} // namespace Zp3d
