#pragma once
// QtZpDifference: the structure difference of the two selected 2D mesh
// views, plotted in a new view. Texts in the context "QtZpDifference".

namespace Zp5d {
class CAbstractViewManager;
}

namespace Zp2d {

class QtZpDifference {
public:
    // The first selected plot's data minus the second's, for the quantities
    // both hold, in a new view; or a message box saying why not. Returns 0.
    static int plotDifference(Zp5d::CAbstractViewManager* manager);
};

} // namespace Zp2d
