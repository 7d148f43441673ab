#pragma once
// The contours layer dialog of 2D mesh plots: one of the plot's three
// contour sets at a time (quantity, materials, range, colours, style,
// legend title) written into the mesh plots of the selected 2D views, and
// the small dialog that picks the three colours of a custom colour set.

#include <zp2d/dialogs/display/displayframe.h>
#include "ui_contoursdlgbase.h"
#include "ui_customcolorsetdlgbase.h"

#include <QColor>
#include <QPalette>

#include <array>
#include <functional>
#include <vector>

class QButtonGroup;

namespace Zp2d {

class CustomColorSetDlg : public QDialog, public Ui::CustomColorSetDlgBase {
public:
    // A top-level window: the parent is not used.
    explicit CustomColorSetDlg(QWidget* parent = nullptr);
    ~CustomColorSetDlg() override;

    // Start, mid and end colour; missing entries stay black.
    void setColors(const std::vector<QColor>& colors);
    const std::vector<QColor>& colors() const { return m_colors; }
    // The "..." button of swatch i (0 start, 1 mid, 2 end).
    void chooseColor(int i);

private:
    QLabel* swatch(int i) const;

    std::vector<QColor> m_colors;
    std::array<QPalette, 3> m_palettes;
};

class ContoursDlg : public DisplayDialog, public Ui::ContoursDlgBase {
public:
    ContoursDlg(QWidget* parent, CView* view);
    ~ContoursDlg() override;

    // Loads contour set n (0-2) of the stored plot into the controls; the
    // automatic limits are written back into the plot.
    void showSet(int n);
    void apply() override;
    // The set the radios name: 0, 1 or 2.
    int checkedSet() const;
    const std::vector<QColor>& customColors(int n) const { return m_custom[size_t(n)]; }

    // The slots, public so that they can be driven like the controls.
    void quantityChosen(int index);
    void scaleReleased();
    void upperRangeClicked();
    void lowerRangeClicked();
    void colorSetChosen(int index);
    void customPressed();
    void stylePressed(bool fill);
    void legendTitleClicked();
    void functionsClicked();

protected:
    void fillFrom(Plot& plot) override;

private:
    std::array<std::vector<QColor>, 3> m_custom;
    QButtonGroup* m_styleGroup;
};

} // namespace Zp2d
