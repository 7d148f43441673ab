#pragma once
// The junctions layer dialog of 2D mesh plots: whether junction lines and
// depletion-region edges are drawn, and the depletion factor of the edges.

#include <zp2d/dialogs/display/displayframe.h>
#include "ui_junctionsdlgbase.h"

namespace Zp2d {

class JunctionsDlg : public DisplayDialog, public Ui::JunctionsDlgBase {
public:
    JunctionsDlg(QWidget* parent, CView* view);
    ~JunctionsDlg() override;

    void apply() override;

protected:
    void fillFrom(Plot& plot) override;
};

} // namespace Zp2d
