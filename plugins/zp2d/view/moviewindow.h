#pragma once
// The window a cutline movie plays in. The cutline dialog of the mouse tools
// opens one per movie it creates; the movie dialog, a layer above the tools,
// provides it through the registry.

#include <framework/registry/registry.h>

class QDialog;
class QWidget;

namespace Zp2d {

class Plot;

class MovieWindow {
public:
    virtual ~MovieWindow() = default;
    // Appends a copy of the plot as the next frame.
    virtual void addFrame(Plot& frame) = 0;
    // The window itself (it owns the frames).
    virtual QDialog* window() = 0;
};

// A new window, a child of the parent, for frames its maker supplies.
struct MovieWindowKind {
    using Provider = MovieWindow* (*)(QWidget* parent);
    static constexpr const char* name = "zp2d.movie-window";
};

} // namespace Zp2d
