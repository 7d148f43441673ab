/*
 * Gives the move-mode tests an overlay whose changes can be read back. setOrigin and
 * setConstraintId hand the journal a step with the old and new values before they change the
 * field, while setOffset only counts its calls. Undo and redo write the fields directly and append
 * to replays; as they bypass the setters, a replay records no new step.
 */
#pragma once
// A window overlay for the move-mode tests: a box of pixels around its
// anchor that answers the hit test, with undo steps for its origin and
// constraint that log what they replay.

#include <zp3d/scene/primitive2d.h>

#include <framework/journal/journal.h>

#include <cmath>
#include <string>
#include <vector>

namespace Zp3d {
namespace Testing {

// The journal is not owned and may be null. Recorded steps keep a raw pointer to the overlay, so
// it must outlive any undo or redo of them.
class FakeOverlay : public Primitive2D {
public:
    FakeOverlay(double x, double y, Zp5d::Journal::CJournal* journal) : mJournal(journal)
    {
        mOriginX = x;
        mOriginY = y;
    }

    void setOrigin(double x, double y) override
    {
        // An unchanged origin records nothing, so each recorded step stands for a real change.
        if (x == mOriginX && y == mOriginY)
            return;
        record(new OriginStep(this, mOriginX, mOriginY, x, y));
        mOriginX = x;
        mOriginY = y;
    }
    void setConstraintId(int id) override
    {
        if (id == mConstraintId)
            return;
        record(new ConstraintStep(this, mConstraintId, id));
        mConstraintId = id;
    }
    void setOffset(double x, double y) override
    {
        Primitive2D::setOffset(x, y);
        ++offsets;
    }
    // Hit within halfSize pixels of the anchor (offset not added).
    bool hitTest(int w, int h, const QPoint& p) const override
    {
        const double ax = mOriginX * w;
        const double ay = mOriginY * h;
        // The edges count as hits: with w = 800 and an origin of 0.5 the anchor is at 400, and x
        // from 390 to 410 is inside.
        return !hidden && std::abs(p.x() - ax) <= halfSize && std::abs(p.y() - ay) <= halfSize;
    }

    std::vector<std::string> replays;
    int offsets = 0;
    int halfSize = 10;
    bool hidden = false;

private:
    struct OriginStep : Zp5d::Journal::CMemento {
        OriginStep(FakeOverlay* o, double ox, double oy, double nx, double ny)
            : overlay(o), oldX(ox), oldY(oy), newX(nx), newY(ny)
        {
        }
        void undo() override { apply(oldX, oldY, "undo origin"); }
        void redo() override { apply(newX, newY, "redo origin"); }
        void apply(double x, double y, const char* what)
        {
            overlay->replays.push_back(what);
            overlay->mOriginX = x;
            overlay->mOriginY = y;
        }
        FakeOverlay* overlay;
        double oldX, oldY, newX, newY;
    };
    struct ConstraintStep : Zp5d::Journal::CMemento {
        ConstraintStep(FakeOverlay* o, int from, int to) : overlay(o), oldId(from), newId(to) {}
        void undo() override
        {
            overlay->replays.push_back("undo constraint");
            overlay->mConstraintId = oldId;
        }
        void redo() override
        {
            overlay->replays.push_back("redo constraint");
            overlay->mConstraintId = newId;
        }
        FakeOverlay* overlay;
        int oldId, newId;
    };
    // Takes the step over: a recording journal receives it, otherwise it is deleted here, so
    // callers never free it.
    void record(Zp5d::Journal::CMemento* step)
    {
        if (mJournal && mJournal->isRecording())
            mJournal->addMemento(step);
        else
            delete step;
    }

    Zp5d::Journal::CJournal* mJournal;
};

} // namespace Testing
} // namespace Zp3d
