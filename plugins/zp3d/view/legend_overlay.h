#pragma once
// A legend as the move mode drives an overlay: the mode reads and sets the
// overlay's origin, offset and constraint; this keeps the legend's own
// (undoable) settings and the overlay's copy in step.

#include <zp3d/scene/primitive2d.h>
#include <zp3d/scene/scene_overlays.h>

namespace Zp3d {

class LegendOverlay : public Primitive2D {
public:
    // Takes the legend's current placement.
    void bind(CObjectLegend* legend)
    {
        mLegend = legend;
        mOriginX = legend ? legend->originX() : 0.0;
        mOriginY = legend ? legend->originY() : 0.0;
        mOffsetX = legend ? legend->offsetX() : 0.0;
        mOffsetY = legend ? legend->offsetY() : 0.0;
        mConstraintId = legend ? legend->constraintId() : Constrained;
    }
    CObjectLegend* legend() const { return mLegend; }

    void setOrigin(double x, double y) override
    {
        mOriginX = x;
        mOriginY = y;
        if (mLegend)
            mLegend->setOrigin(x, y);
    }
    void setOffset(double x, double y) override
    {
        Primitive2D::setOffset(x, y);
        if (mLegend)
            mLegend->setOffset(x, y);
    }
    void setConstraintId(int id) override
    {
        mConstraintId = id;
        if (mLegend)
            mLegend->setConstraintId(id);
    }
    bool hitTest(int w, int h, const QPoint& point) const override
    {
        return mLegend && mLegend->hitTest(w, h, point.x(), point.y());
    }

private:
    CObjectLegend* mLegend = nullptr;
};

} // namespace Zp3d
