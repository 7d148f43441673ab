#pragma once
// The 3D view layer dialog of 2D mesh plots: the elevation quantity, the
// parts of the surface drawn, linear or logarithmic axes and the
// projection. Unlike the other layer dialogs it changes only its own plot.

#include <zp2d/dialogs/display/displayframe.h>
#include "ui_threeddlgbase.h"

#include <array>

namespace Zp2d {

class ThreedDlg : public DisplayDialog, public Ui::ThreedDlgBase {
public:
    ThreedDlg(QWidget* parent, CView* view);
    ~ThreedDlg() override;

    void apply() override;
    // Frame 0x1, side 0x2, back 0x4, upper surface 0x8, lower surface 0x10.
    void setSurfaceParts(int word);
    int surfacePartsFromButtons() const;

protected:
    void fillFrom(Plot& plot) override;

private:
    std::array<QPushButton*, 5> m_parts;
};

} // namespace Zp2d
