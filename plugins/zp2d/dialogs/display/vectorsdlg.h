#pragma once
// The vectors layer dialog of 2D mesh plots: the quantity drawn as arrows
// (one vector quantity or two free components), arrow lengths for the
// smallest and largest magnitude, automatic or fixed magnitudes, the colour
// set, the materials and regions that carry arrows and the optional
// regular interpolation grid.

#include <zp2d/dialogs/display/displayframe.h>
#include "ui_vectorsdlgbase.h"

#include <utility>

namespace Zp2d {

class VectorsDlg : public DisplayDialog, public Ui::VectorsDlgBase {
public:
    VectorsDlg(QWidget* parent, CView* view);
    ~VectorsDlg() override;

    void apply() override;
    void onOk() { okClicked(); }
    void onComponentsModeClicked();
    void onQuantityActivated(int row);
    void onComponentActivated();
    void onMinFixClicked();
    void onMaxFixClicked();
    void onInterpolationToggled(bool on);

    // The smallest and largest vector magnitude of the quantities over the
    // mesh plots of the selected 2D views; both 0 without one.
    std::pair<double, double> automaticRange(int quantityX, int quantityY) const;

protected:
    void fillFrom(Plot& plot) override;

private:
    std::pair<double, double> rangeOfComponents() const;
    void showUnfixed(const std::pair<double, double>& range);
};

} // namespace Zp2d
