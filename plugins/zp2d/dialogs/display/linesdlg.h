#pragma once
// The lines layer dialog of 2D mesh plots: the line records drawn as
// lines, as filled bands or as bands with outlines, and their colour set.
// Plots whose line records are mask lines are left alone.

#include <zp2d/dialogs/display/displayframe.h>
#include "ui_linesdlgbase.h"

class QButtonGroup;

namespace Zp2d {

class LinesDlg : public DisplayDialog, public Ui::LinesDlgBase {
public:
    LinesDlg(QWidget* parent, CView* view);
    ~LinesDlg() override;

    void apply() override;
    // "mpOutlines" is enabled while, and only while, "mpFill" is on.
    void updateOutlinesEnabled();

protected:
    void fillFrom(Plot& plot) override;

private:
    QButtonGroup* m_typeGroup;
};

// Whether the plot's own line records are mask lines, which the lines
// layer does not draw.
bool hasMaskLines(const Plot& plot);

} // namespace Zp2d
