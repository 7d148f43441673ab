#pragma once
// The light-rays layer dialog of 2D mesh plots: which beams are shown, the
// materials the rays are restricted to, solid or line drawing, what colours
// the rays and the highest reflection index drawn.

#include <zp2d/dialogs/display/displayframe.h>
#include "ui_lightdlgbase.h"

#include <array>

class KTFStructure;

namespace Zp2d {

// The dialog switches at most this many beams.
constexpr int kLightDialogBeams = 8;

// The number of distinct beam numbers among the data set's light rays; 0
// without rays or data.
int lightBeamCount(const KTFStructure* data);

class LightDlg : public DisplayDialog, public Ui::LightDlgBase {
public:
    LightDlg(QWidget* parent, CView* view);
    ~LightDlg() override;

    void apply() override;
    // Button b checked when bit b - 1 is set.
    void setBeamMask(int mask);
    // Bit b - 1 for each checked button b, enabled or not.
    int beamMask() const;

protected:
    void fillFrom(Plot& plot) override;

private:
    std::array<QPushButton*, kLightDialogBeams> m_beams;
};

} // namespace Zp2d
