#pragma once
// The "Export Slice" dialog of the cut-plane window: the slice at the current
// plane, or a series of parallel slices between two elevations, written as 2D
// structure files, opened as new plots, or both. It moves a private copy of
// the view's cut-plane tool, so the scene, its slice and the undo journal
// never see the series.

#include <framework/dialogs/persistentgeometry.h>
#include <framework/shell/structureopenoptions.h>

#include <QDialog>

#include <functional>
#include <memory>

class KDBStructure;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleValidator;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace Zp3d {

class CCutplaneToolObject;

// The sliders hold elevations times this (a resolution of 0.0001).
constexpr int kElevationSliderScale = 10000;
// Most slices one export makes.
constexpr int kMaxExportSlices = 100;

class ExportSliceDlg : public QDialog, public Zp5d::TPersistentGeometry<ExportSliceDlg> {
    Q_OBJECT
public:
    // Opens a new plot of a structure with the display settings it takes
    // over from the 3D view, and takes the structure over; false when no
    // view was opened.
    using PlotOpener = std::function<bool(KDBStructure* structure, const Zp5d::StructureOpenOptions& options)>;

    ExportSliceDlg(QWidget* parent, const CCutplaneToolObject& tool, PlotOpener openPlot = PlotOpener());
    ~ExportSliceDlg() override;

    // The elevations the export walks: start + i step for i < n.
    void series(double& start, double& step, int& count) const;
    // The exports of the OK button (also run by the button box's OK).
    void exportSlices();
    // What a new plot of the slice takes over from the view of the tool's scene.
    static Zp5d::StructureOpenOptions openOptions(const class Slice& slice, const CCutplaneToolObject& tool);

    QComboBox* m_pExportToComboBox;
    QLineEdit* m_pFileNameLineEdit;
    QPushButton* m_pBrowsePushButton;
    QSpinBox* m_pSlicesSpinBox;
    QLineEdit* m_pStepLineEdit;
    QCheckBox* m_pAutoCheckBox;
    QLineEdit* m_pOriginLineEdit;
    QSlider* m_pOriginSlider;
    QLineEdit* m_pMinLineEdit;
    QSlider* m_pMinSlider;
    QLineEdit* m_pMaxLineEdit;
    QSlider* m_pMaxSlider;
    QDialogButtonBox* m_pButtonBox;

private:
    void buildForm();
    void applyEnablingRules();
    void updateStep();
    void chooseFile();
    // Walks the series on the tool copy; each cut slice goes to step.
    void walkSeries(const std::function<void(class Slice& slice, int index, int count)>& step);

    std::unique_ptr<CCutplaneToolObject> mTool;
    PlotOpener mOpenPlot;
    QDoubleValidator* mValidator;
    QLabel* mOriginRange[2];
    QLabel* mMinRange[2];
    QLabel* mMaxRange[2];
    QLabel* mMinLabel;
    QLabel* mMaxLabel;
    QLabel* mOriginLabel;
    QLabel* mStepLabel;
};

} // namespace Zp3d
