#pragma once
// The Isosurfaces page of the display-properties dialog: a scalar quantity
// and an iso value (typed, or on a 0..999 slider that splits around the
// junction for net doping), a live preview built with recording paused while
// the page is current, "Create"/"Junction" making one isosurface per
// material as one undo step, and a table of the isosurfaces whose selected
// rows "Delete" removes as one undo step.

#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QDoubleValidator;
class QGroupBox;
class QLabel;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QSlider;
class QTreeWidget;

namespace Zp3d {

class DisplayPropDlg;
class GDBImpurity;
class Scene;
class View;

class IsosurfaceDisplayPnl : public QWidget {
    Q_OBJECT
public:
    // The slider's positions.
    static constexpr int kSliderMax = 999;
    // The split scale: positions below kSplitPosition cover lower .. -kJunctionLog,
    // the others kJunctionLog .. upper (log10 of 1e12, under which net doping is
    // a junction and has no position).
    static constexpr int kSplitPosition = 500;
    static constexpr double kJunctionLog = 12.0;

    explicit IsosurfaceDisplayPnl(DisplayPropDlg* dialog);

    void Fill(View* view);
    void UpdatePreview();
    void FillTable();
    void CreateIsosurfaces(bool junction);
    double SliderToValue(int position) const;
    int ValueToSlider(double value) const;

    void OnQuantityChanged(int menuIndex);
    void OnValueEdited();
    void OnPreviewToggled(bool on);
    void OnDrawModeChanged(int index);
    void OnJunction();
    void OnCreate();
    void OnDelete();
    void OnTableSelectionChanged();
    void OnSliderReleased();
    void OnSliderMoved(int position);

    // What the dialog's Apply reads.
    void bindScene(Scene* scene) { mScene = scene; }
    int quantityMenuIndex() const;
    double isoValue() const { return mValue; }
    double lowerLimit() const { return mLower; }
    double upperLimit() const { return mUpper; }
    int drawModeIndex() const;
    bool previewOn() const;
    // Net-doping junction mode for the current quantity, and the split scale.
    bool junctionMode() const;
    bool splitScale() const;

    QComboBox* m_pQuantityComboBox;
    QLabel* m_pMinLabel;
    QLabel* m_pMaxLabel;
    QPushButton* m_pJunctionPushButton;
    QLineEdit* m_pValueLineEdit;
    QSlider* m_pValueSlider;
    QCheckBox* m_pPreviewCheckBox;
    QComboBox* m_pDrawModeComboBox;
    QTreeWidget* m_pTreeWidget;
    QPushButton* m_pCreatePushButton;
    QPushButton* m_pDeletePushButton;
    // Says when the value lies outside every material's data, where no
    // isosurface can be made; hidden otherwise.
    QLabel* m_pDataLabel;

    // Whether some material's data of the current quantity reach the value
    // (compared as the isosurfaces compare it: log10 for a log quantity).
    bool valueMeetsData(double value) const;

private:
    // One material's lowest and highest value of the current quantity.
    struct MaterialRange {
        QString name;
        double lower;
        double upper;
    };
    void findRanges();
    // Shows or hides the data label for the value.
    void sayValue(double value);
    void buildForm();
    View* boundView() const;
    // Writes the value into the edit and the slider (their signals blocked).
    void showValue();
    // The object browser and the cut-plane, probe and ruler windows follow the scene.
    void refreshSurroundings(View* view, bool rulers = true);

    DisplayPropDlg* mDialog;
    Scene* mScene = nullptr;
    const GDBImpurity* mQuantity = nullptr;
    double mValue = 0.0;
    double mLower = 0.0;
    double mUpper = 1.0;
    std::vector<MaterialRange> mRanges;
    QDoubleValidator* mValidator;
};

} // namespace Zp3d
