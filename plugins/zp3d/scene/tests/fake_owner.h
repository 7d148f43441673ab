#pragma once
// The scene as a display mode sees it, for tests that have no scene: it owns
// the display mode it holds and takes one made again by undo.

#include <zp3d/scene/display_mode.h>

namespace Zp3d {

struct FakeDisplayModeOwner : DisplayModeOwner {
    CDisplayMode* mode = nullptr;
    const GDBStructure* geometry = nullptr;

    FakeDisplayModeOwner() = default;
    FakeDisplayModeOwner(const FakeDisplayModeOwner&) = delete;
    FakeDisplayModeOwner& operator=(const FakeDisplayModeOwner&) = delete;
    ~FakeDisplayModeOwner() override
    {
        CDisplayMode* m = mode;
        mode = nullptr;
        delete m;
    }

    const GDBStructure* displayedGeometry() const override { return geometry; }
    void displayModeDestroyed(CDisplayMode* m) override
    {
        if (mode == m)
            mode = nullptr;
    }
    void adoptDisplayMode(CDisplayMode* m) override
    {
        if (mode != m)
            delete mode;
        mode = m;
    }
};

} // namespace Zp3d
