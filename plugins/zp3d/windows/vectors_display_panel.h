#pragma once
// The Vectors page of the display-properties dialog: which vector quantity
// the structure's vector set draws, its sample grid, the regions it samples
// (material objects' regions, gas and air hidden by preference but applied
// when checked), and how the arrows look. Apply writes through the structure
// object and the vector set's undoable setters inside the dialog's step.

#include <QWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QSlider;
class QSpinBox;

namespace QKor {
namespace Error {
class Status;
}
} // namespace QKor

namespace Zp3d {

class CObjectRegion;
class CObjectVectorSet;
class DisplayPropDlg;
class View;

class VectorsDisplayPnl : public QWidget {
    Q_OBJECT
public:
    // Sample counts per axis the page offers, and the count it starts with.
    static constexpr int kMinSamples = 1;
    static constexpr int kMaxSamples = 100;
    static constexpr int kDefaultSamples = 5;
    // Radius and length sliders.
    static constexpr int kMinGlyph = 1;
    static constexpr int kMaxGlyph = 100;
    static constexpr int kDefaultGlyph = 50;
    // Line widths in pixels.
    static constexpr int kMinLineWidth = 1;
    static constexpr int kMaxLineWidth = 5;
    // Palette entries 0..kLastPalette; others show and apply as kDefaultPalette.
    static constexpr int kLastPalette = 7;
    static constexpr int kDefaultPalette = 2;

    explicit VectorsDisplayPnl(DisplayPropDlg* dialog);

    void Fill(View* view);
    void Apply(View* view);
    static QListWidgetItem* AddRegionItem(QListWidget* list, const CObjectVectorSet* vectorSet, CObjectRegion* region);

    QComboBox* m_pQuantityComboBox;
    QGroupBox* m_pSamplesGroupBox;
    QSpinBox* m_pSamplesXSpinBox;
    QSpinBox* m_pSamplesYSpinBox;
    QSpinBox* m_pSamplesZSpinBox;
    QListWidget* m_pRegionsListWidget;
    QGroupBox* m_pDrawingGroupBox;
    QComboBox* m_pColorsComboBox;
    QSlider* m_pVectorRadiusSlider;
    QSlider* m_pVectorLengthSlider;
    QComboBox* m_pDrawModeComboBox;
    QSpinBox* m_pLineWidthSpinBox;

private:
    void buildForm();

    DisplayPropDlg* mDialog;
};

} // namespace Zp3d
