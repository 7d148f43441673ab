#pragma once
// The regions layer dialog of 2D mesh plots: how regions are drawn (solid,
// lines, lines and points) and what colours them (material, region, user
// data, triangle or a region parameter of the loaded structures).

#include <zp2d/dialogs/display/displayframe.h>
#include "ui_regionsdlgbase.h"

namespace Zp2d {

class RegionsDlg : public DisplayDialog, public Ui::RegionsDlgBase {
public:
    RegionsDlg(QWidget* parent, CView* view);
    ~RegionsDlg() override;

    void apply() override;
    // The region-parameter ids carried by the regions of the mesh plots of
    // the selected 2D views, each once, in the order first met.
    std::vector<int> collectParameterIds() const;

protected:
    void fillFrom(Plot& plot) override;
};

} // namespace Zp2d
