#pragma once
// The Contours page of the display-properties dialog: the contoured
// quantity, its limits (typed, or the data's own with "Use default"), which
// materials carry contours, and the contour legend (continuous or stepped,
// linear or logarithmic, palette, colour count). Nothing reaches the scene
// before the dialog applies the page.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleValidator;
class QGroupBox;
class QLineEdit;
class QListWidget;

namespace Zp3d {

class DisplayPropDlg;
class View;

class ContourDisplayPnl : public QWidget {
    Q_OBJECT
public:
    // Entries of "No. of colors".
    static constexpr int kColorCounts[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30};
    // How many entries "No. of colors" holds.
    static constexpr int kColorCountEntries = int(sizeof(kColorCounts) / sizeof(kColorCounts[0]));

    explicit ContourDisplayPnl(DisplayPropDlg* dialog);

    void Fill(View* view);
    void Apply(View* view);
    // The mapping box and list from the stored mapping for the quantity now chosen.
    void UpdateMapping();
    // Rewrites the limit edits whose "Use default" is checked with the data's limits.
    void UpdateDefaultLimits();
    void SetColorCount(int count);
    // The "No. of colors" entry a stored count selects.
    static int colorCountEntry(int count);

    QComboBox* m_pQuantityComboBox;
    QGroupBox* m_pLimitsGroupBox;
    QCheckBox* m_pMinLimitCheckBox;
    QLineEdit* m_pMinLineEdit;
    QCheckBox* m_pMaxLimitCheckBox;
    QLineEdit* m_pMaxLineEdit;
    QComboBox* m_pChooseMaterialComboBox;
    QGroupBox* m_pLegendGroupBox;
    QComboBox* m_pLegendTypeComboBox;
    QCheckBox* m_pLegendMappingCheckBox;
    QComboBox* m_pLegendMappingComboBox;
    QComboBox* m_pLegendPaletteComboBox;
    QComboBox* m_pLegendColorCountComboBox;
    QListWidget* m_pMaterialsListWidget;

private:
    void buildForm();
    void connectControls();
    View* boundView() const;

    DisplayPropDlg* mDialog;
    QDoubleValidator* mValidator;
};

} // namespace Zp3d
