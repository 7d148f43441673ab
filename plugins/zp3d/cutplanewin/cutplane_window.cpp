// The cut-plane window: its form, the reactions of its controls and the
// update that hands the plane to the scene.
#include <zp3d/cutplanewin/cutplane_window.h>

#include <zp3d/cutplanewin/cutplane_controls.h>
#include <zp3d/cutplanewin/cutplane_math.h>

#include <zp3d/windows/export_slice_dialog.h>
#include <zp3d/objects/object_cutplane_tool.h>
#include <zp3d/view/plugin3d.h>
#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view3d.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>

#include <framework/shell/busycursor.h>
#include <framework/shell/commandline.h>
#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <framework/errors/reporter.h>
#include <framework/settings/scene3d.h>
#include <framework/views/viewmanager.h>
#include <framework/views/viewrun.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QSignalBlocker>

namespace Zp3d {

namespace {

using Zp5d::Journal::CRecordingPause;
using namespace CutplaneControls;

// The three angle controls, in the order of their rows.
enum Angle : int { PanAngle = 0, PitchAngle = 1, ElevationValue = 2 };

// Gives null when there is no plug-in instance or when its view manager is not a
// Zp5d::CViewManager, so callers test the result before using it.
Zp5d::CViewManager* pluginViewManager()
{
    CZP3DPlugin* plugin = CZP3DPlugin::instance();
    return plugin ? dynamic_cast<Zp5d::CViewManager*>(plugin->viewManager()) : nullptr;
}

// Text that does not parse counts as 0, so a field that is empty or holds a lone minus sign reads
// as the coordinate 0.
double textValue(const QString& text)
{
    bool ok = false;
    const double x = text.toDouble(&ok);
    return ok ? x : 0.0;
}

// T is deduced from both arguments, so the field and the value must have exactly the same type. A
// field that already holds the value is not written.
template <class T>
void store(T& field, const T& value)
{
    if (field != value)
        field = value;
}

// Selects an entry without running the combo's reaction, which would call updateCutplane() in the
// middle of a caller that is still changing settings. An index outside 0..2 leaves the selection
// as it is.
void quietComponents(QComboBox* combo, int index)
{
    if (index < 0 || index > 2)
        return;
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

// Read from the preference at each call, so the slider handlers follow a change at once. The
// sliders' tracking changes only through syncInteractiveDrag().
bool interactiveDrag() { return Zp5d::Settings::CCutplane::instance().interactiveDrag().value(); }

// The standard pan and pitch of a coordinate plane.
void planeAngles(int plane, double& pan, double& pitch)
{
    // XY gives pan 0 and pitch 0, XZ gives 0 and 90, YZ gives 90 and 0.
    pan = plane == YZPlane ? 90.0 : 0.0;
    pitch = plane == XZPlane ? 90.0 : 0.0;
}

Point3d toPoint(const MPPoint3d& p) { return {p.x, p.y, p.z}; }

CToolWindow* makeToolWindow(QWidget* parent) { return new CutplaneUtilWin(parent); }

} // namespace

// Returns the maker that was in force, so that a caller can put it back later. The window asks for
// the maker only in its constructor, so a change here reaches windows made afterwards; an open one
// takes a new flat view through setPreview().
CutplanePreviewMaker setCutplanePreviewMaker(CutplanePreviewMaker maker)
{
    // Must be read before provide() puts the new maker in its place.
    CutplanePreviewMaker previous = cutplanePreviewMaker();
    Zp5d::registry().provide<CutplanePreviewKind>(std::move(maker));
    return previous;
}

CutplanePreviewMaker cutplanePreviewMaker() { return Zp5d::registry().current<CutplanePreviewKind>(); }

CutplaneUtilWin::Services CutplaneUtilWin::services()
{
    const Zp5d::Registry& registry = Zp5d::registry();
    Services s;
    s.currentView = registry.current<CutplaneCurrentViewKind>();
    s.selectView = registry.current<CutplaneSelectViewKind>();
    s.openPlot = registry.current<CutplaneOpenPlotKind>();
    // One provided service is enough for the registry's set to be used as it stands. The others
    // then stay empty and are not filled from the view manager, so users of the set test each
    // function before calling it.
    if (s.currentView || s.selectView || s.openPlot)
        return s;
    return viewManagerServices();
}

CutplaneUtilWin::Services CutplaneUtilWin::viewManagerServices()
{
    Services s;
    // The view manager is looked up at each call and not captured, so this set can be built and
    // provided before the plug-in has an instance.
    s.currentView = []() -> View* {
        Zp5d::CViewManager* manager = pluginViewManager();
        return manager ? dynamic_cast<View*>(manager->currentView(Zp5d::ViewType3D)) : nullptr;
    };
    s.selectView = [](View* view) {
        if (Zp5d::CViewManager* manager = pluginViewManager())
            manager->selectView(view);
    };
    s.openPlot = [](View* view, KDBStructure* structure, const Zp5d::StructureOpenOptions& options) {
        // The plot opens through the manager of the view passed in, not through the plug-in's, so
        // the view must not be null here.
        Zp5d::CAbstractViewManager* manager = view->viewManager();
        Zp5d::CommandLineRequest request;
        // The request only points at the caller's options, which stay valid because the request
        // does not outlive this call.
        request.openOptions = &options;
        return manager && manager->openStructure(structure, &request);
    };
    return s;
}

CutplaneUtilWin::Services CutplaneUtilWin::setServices(Services s)
{
    // Taken before the registry changes. If nothing was provided until now, this is the view
    // manager's set, so handing the result back later provides that set explicitly.
    Services previous = services();
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<CutplaneCurrentViewKind>(std::move(s.currentView));
    registry.provide<CutplaneSelectViewKind>(std::move(s.selectView));
    registry.provide<CutplaneOpenPlotKind>(std::move(s.openPlot));
    return previous;
}

View* CutplaneUtilWin::currentView()
{
    const auto current = services().currentView;
    return current ? current() : nullptr;
}

CutplaneUtilWin::CutplaneUtilWin(QWidget* parent) : CToolWindow(parent)
{
    // Bound before the controls are filled, because setPositionRange() and setPreview() further
    // down read the view's scene.
    m_pView = currentView();
    setupUi(this);
    // The entries are added in the order XY, XZ, YZ so that the index equals the value kept in
    // m_Settings.vectorComponents: 0, 1 or 2. componentsForPlane() relies on the same order.
    m_pVectorComponentsComboBox->clear();
    for (const char* text : {QT_TRANSLATE_NOOP("CutplaneUtilWin", "XY"), QT_TRANSLATE_NOOP("CutplaneUtilWin", "XZ"),
                             QT_TRANSLATE_NOOP("CutplaneUtilWin", "YZ")})
        m_pVectorComponentsComboBox->addItem(QCoreApplication::translate("CutplaneUtilWin", text));
    m_pPanSlider->setDoubleRange(0.0, 360.0, m_Settings.pan);
    m_pPitchSlider->setDoubleRange(0.0, 180.0, m_Settings.pitch);
    m_pElevationSlider->setDoubleRange(-1.0, 1.0, m_Settings.position);
    syncInteractiveDrag();

    m_pPreviewFrame->setMinimumSize(300, 250);
    // The layout must exist before the first setPreview(), which casts the frame's layout to
    // QGridLayout and adds the flat view to it.
    auto* grid = new QGridLayout(m_pPreviewFrame);
    grid->setContentsMargins(0, 0, 0, 0);
    // Without a maker the frame stays empty; refreshPreview() allows for that.
    if (const CutplanePreviewMaker makePreview = cutplanePreviewMaker())
        setPreview(makePreview(m_pPreviewFrame));

    m_pValidator = new QDoubleValidator(this);
    for (QLineEdit* edit : {m_pPlanePositionLineEdit, m_pPanLineEdit, m_pPitchLineEdit, m_pElevationLineEdit})
        edit->setValidator(m_pValidator);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            pointEdit(i, j)->setValidator(m_pValidator);

    // Connected only after the controls have their first values, so that filling them starts no
    // cut. What is still set below goes through the quiet helpers where a reaction listens.
    connectReactions();
    quietCheck(m_pXZPlaneRadioButton, true);
    // Axis 1 is y, the normal of the XZ plane checked just above; the two must agree.
    setPositionRange(1);
}

CutplaneUtilWin::~CutplaneUtilWin()
{
    // The flat view goes while the window is whole, so that nothing it
    // announces on its way reaches a half-destroyed window.
    delete m_pPreviewWidget;
}

void CutplaneUtilWin::setPreview(CutplanePreview* preview)
{
    // Setting the same flat view again must stop here, since the delete below would destroy the
    // very widget about to be shown.
    if (m_pCutplaneView == preview)
        return;
    delete m_pPreviewWidget;
    m_pCutplaneView = nullptr;
    m_pPreviewWidget = nullptr;
    // A flat view that has no widget is treated like none: the old one is gone and the frame stays
    // empty.
    QWidget* widget = preview ? preview->widget() : nullptr;
    if (!widget)
        return;
    m_pCutplaneView = preview;
    m_pPreviewWidget = widget;
    static_cast<QGridLayout*>(m_pPreviewFrame->layout())->addWidget(widget, 0, 0);
    // A flat view deleted by someone else must not stay behind here.
    connect(widget, &QObject::destroyed, this, [this, widget] {
        // Compared with the widget captured at connection, so that the end of an earlier flat view
        // cannot clear the pointers to its successor.
        if (m_pPreviewWidget == widget) {
            m_pPreviewWidget = nullptr;
            m_pCutplaneView = nullptr;
        }
    });
    if (m_pView && m_pView->scene()->displayMode())
        preview->copyDisplaySettings(*m_pView->scene()->displayMode());
}

void CutplaneUtilWin::connectReactions()
{
    // clicked() comes from the user and not from setChecked(), so checking a plane from code does
    // not start a cut.
    connect(m_pXYPlaneRadioButton, &QRadioButton::clicked, this, [this] { coordinatePlaneClicked(XYPlane); });
    connect(m_pXZPlaneRadioButton, &QRadioButton::clicked, this, [this] { coordinatePlaneClicked(XZPlane); });
    connect(m_pYZPlaneRadioButton, &QRadioButton::clicked, this, [this] { coordinatePlaneClicked(YZPlane); });

    // A drag reports through sliderMoved() and its end through sliderReleased(). The flag tells
    // the handler which it was, because without interactive drag only the release cuts.
    connect(m_pPlanePositionSlider, &QSlider::sliderMoved, this, [this] { positionSliderMoved(false); });
    connect(m_pPlanePositionSlider, &QSlider::sliderReleased, this, [this] { positionSliderMoved(true); });
    // editingFinished() also comes when the field merely loses focus, which is why
    // positionEdited() and angleEdited() first check whether the value changed.
    connect(m_pPlanePositionLineEdit, &QLineEdit::editingFinished, this, [this] { positionEdited(); });
    for (int which : {PanAngle, PitchAngle, ElevationValue}) {
        connect(angleSlider(which), &QSlider::sliderMoved, this, [this, which] { angleSliderMoved(which, false); });
        connect(angleSlider(which), &QSlider::sliderReleased, this, [this, which] { angleSliderMoved(which, true); });
        connect(angleEdit(which), &QLineEdit::editingFinished, this, [this, which] { angleEdited(which); });
    }
    for (QCheckBox* box : {m_pPlaneInteractiveDragCheckBox, m_pInteractiveDragCheckBox})
        connect(box, &QCheckBox::toggled, this, [this](bool on) {
            if (!m_pView)
                return;
            // The preference is written first because syncInteractiveDrag() reads it back to set
            // both boxes and the sliders.
            Zp5d::Settings::CCutplane::instance().interactiveDrag().setValue(on);
            syncInteractiveDrag();
        });
    // Runs at each keystroke but only stores the coordinate; the plane is cut anew when the points
    // are applied.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            connect(pointEdit(i, j), &QLineEdit::textChanged, this,
                    [this, i, j](const QString& text) { pointEdited(i, j, text); });
    connect(m_pApplyPushButton, &QPushButton::clicked, this, [this] { applyPoints(); });
    connect(m_pTabWidget, &QTabWidget::currentChanged, this, [this](int page) { pageChanged(page); });
    connect(m_pProjectVectorsCheckBox, &QCheckBox::toggled, this, [this](bool on) { projectVectorsToggled(on); });
    connect(m_pVectorComponentsComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        if (m_pView)
            updateCutplane();
    });
    for (QCheckBox* box : {m_pReverseXCheckBox, m_pReverseYCheckBox, m_pSwapXYCheckBox})
        connect(box, &QCheckBox::toggled, this, [this] { axesToggled(); });
    connect(m_pExportPushButton, &QPushButton::clicked, this, [this] { exportSlices(); });
    connect(m_pCancelPushButton, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* CutplaneUtilWin::pointEdit(int point, int coordinate) const
{
    QLineEdit* const edits[3][3] = {{m_pPoint1XLineEdit, m_pPoint1YLineEdit, m_pPoint1ZLineEdit},
                                    {m_pPoint2XLineEdit, m_pPoint2YLineEdit, m_pPoint2ZLineEdit},
                                    {m_pPoint3XLineEdit, m_pPoint3YLineEdit, m_pPoint3ZLineEdit}};
    return edits[point][coordinate];
}

CDoubleSlider* CutplaneUtilWin::angleSlider(int which) const
{
    return which == PanAngle ? m_pPanSlider : which == PitchAngle ? m_pPitchSlider : m_pElevationSlider;
}

QLineEdit* CutplaneUtilWin::angleEdit(int which) const
{
    return which == PanAngle ? m_pPanLineEdit : which == PitchAngle ? m_pPitchLineEdit : m_pElevationLineEdit;
}

// Gives a reference into m_Settings, where the elevation is kept as position. A write through it
// would bypass the display mode, so changes go through storeAngles() and storeElevation() instead.
double& CutplaneUtilWin::angleSetting(int which)
{
    return which == PanAngle ? m_Settings.pan : which == PitchAngle ? m_Settings.pitch : m_Settings.position;
}

void CutplaneUtilWin::syncInteractiveDrag()
{
    const bool on = interactiveDrag();
    // toggled() is also emitted when a box is set from code, so both are set quietly; otherwise
    // the reaction would write the preference and come back here.
    quietCheck(m_pPlaneInteractiveDragCheckBox, on);
    quietCheck(m_pInteractiveDragCheckBox, on);
    for (CDoubleSlider* slider : {m_pPlanePositionSlider, m_pPanSlider, m_pPitchSlider, m_pElevationSlider})
        slider->setTracking(on);
}

// Accepting the event ends it here, so a right click in the window does not travel on to the
// parent widget.
void CutplaneUtilWin::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

// YZ is the answer whenever neither of the other two buttons is checked.
int CutplaneUtilWin::checkedPlane() const
{
    if (m_pXYPlaneRadioButton->isChecked())
        return XYPlane;
    return m_pXZPlaneRadioButton->isChecked() ? XZPlane : YZPlane;
}

// XY gives entry 0, XZ entry 1 and YZ entry 2. With projection on it is 0 for each plane, matching
// the entry that projectVectorsToggled() selects.
int CutplaneUtilWin::componentsForPlane(int plane) const
{
    if (plane == XYPlane || m_pProjectVectorsCheckBox->isChecked())
        return 0;
    return plane == XZPlane ? 1 : 2;
}

void CutplaneUtilWin::enableComponents()
{
    m_pVectorComponentsComboBox->setEnabled(!m_pProjectVectorsCheckBox->isChecked());
}

void CutplaneUtilWin::setPositionRange(int axis)
{
    BoundingBox box;
    if (m_pView)
        box = m_pView->scene()->structureBoundingBox();
    if (box.empty) {
        m_MinPosition = -1.0;
        m_MaxPosition = 1.0;
    } else {
        const Point3d lo = box.minimum();
        const Point3d hi = box.maximum();
        m_MinPosition = axis == 0 ? lo.x : axis == 1 ? lo.y : lo.z;
        m_MaxPosition = axis == 0 ? hi.x : axis == 1 ? hi.y : hi.z;
    }
    m_pPositionMinLabel->setText(number(m_MinPosition));
    m_pPositionMaxLabel->setText(number(m_MaxPosition));
    // A structure reaching from 2 to 10 along the axis puts the position at 6. Slider and text
    // field both get it, but neither the settings nor the display mode do: the caller has to run
    // updateCutplane(), which reads the text field.
    const double middle = (m_MaxPosition + m_MinPosition) / 2.0;
    m_pPlanePositionSlider->setDoubleRange(m_MinPosition, m_MaxPosition, middle);
    quietText(m_pPlanePositionLineEdit, number(middle));
}

// The settings are written even without a bound view; the display mode only when there is one.
// Keeping both in step matters because the scene is cut from m_Settings.
void CutplaneUtilWin::storeAngles(double pan, double pitch)
{
    m_Settings.pan = pan;
    m_Settings.pitch = pitch;
    if (CDisplayMode* mode = m_pView ? m_pView->scene()->displayMode() : nullptr) {
        store(mode->cutplane().pan, pan);
        store(mode->cutplane().pitch, pitch);
    }
}

void CutplaneUtilWin::storeElevation(double elevation)
{
    m_Settings.position = elevation;
    if (CDisplayMode* mode = m_pView ? m_pView->scene()->displayMode() : nullptr)
        store(mode->cutplane().elevation, elevation);
}

void CutplaneUtilWin::storePosition(double position)
{
    if (CDisplayMode* mode = m_pView ? m_pView->scene()->displayMode() : nullptr)
        store(mode->cutplane().position, position);
}

void CutplaneUtilWin::updateCutplane()
{
    if (!m_pView)
        return;
    Zp5d::BusyCursor busy;
    // Holds until the end of the function, so the changes to the display mode and the scene below
    // are not recorded.
    CRecordingPause pause(m_pView->journal());
    Scene* scene = m_pView->scene();
    CDisplayMode* displayMode = scene->displayMode();

    const int page = m_pTabWidget->currentIndex();
    // Page 0 gives the checked coordinate plane, page 1 the angles, and any other page the three
    // points. The casts give all branches the common type int.
    const int mode = page == 0 ? checkedPlane() : page == 1 ? int(PanPitchElevation) : int(ThreePoints);
    const bool reverseX = m_pReverseXCheckBox->isChecked();
    const bool reverseY = m_pReverseYCheckBox->isChecked();
    const bool swapXY = m_pSwapXYCheckBox->isChecked();
    const bool project = m_pProjectVectorsCheckBox->isChecked();
    if (displayMode) {
        DisplayCutplane& c = displayMode->cutplane();
        store(c.mode, mode);
        store(c.reverseX, reverseX);
        store(c.reverseY, reverseY);
        store(c.swapXY, swapXY);
        store(c.projectVectors, project);
    }
    m_Settings.method = mode;
    m_Settings.reverseX = reverseX;
    m_Settings.reverseY = reverseY;
    m_Settings.swapXY = swapXY;
    m_Settings.projectVectors = project;
    const int components = m_pVectorComponentsComboBox->currentIndex();
    // A combo without a selection has index -1, which becomes 0 here.
    m_Settings.vectorComponents = components == 1 || components == 2 ? components : 0;

    // Covers the three coordinate planes and so depends on their enum values being lower than
    // those of the other two modes.
    if (mode <= YZPlane) {
        // The text field is the source of the position, not the slider handle. That is why
        // positionSliderMoved() and setPositionRange() write the field before the cut is made.
        const double position = sliderValueFromText(m_pPlanePositionSlider, m_pPlanePositionLineEdit->text());
        // The last argument is true for XZ and YZ and false for XY. The conversions in
        // positionEdited(), positionSliderMoved() and pageChanged() follow the same rule and must
        // change together with this one.
        storeElevation(positionToElevation(position, m_MinPosition, m_MaxPosition, mode != XYPlane));
        storePosition(position);
        double pan = 0.0;
        double pitch = 0.0;
        planeAngles(mode, pan, pitch);
        storeAngles(pan, pitch);
    } else if (mode == PanPitchElevation) {
        const double elevation = sliderValueFromText(m_pElevationSlider, m_pElevationLineEdit->text());
        const double pan = sliderValueFromText(m_pPanSlider, m_pPanLineEdit->text());
        const double pitch = sliderValueFromText(m_pPitchSlider, m_pPitchLineEdit->text());
        storeElevation(elevation);
        storeAngles(pan, pitch);
    }

    // Comes after all reading of controls, since the scene gets the settings as a whole. In
    // three-point mode neither branch above applies, so the points and angles are those already
    // stored in m_Settings.
    scene->setCutplane(m_Settings);

    // The tool places a three-point plane through the first point; the
    // window shows the elevation that gives.
    if (mode == ThreePoints) {
        // Asked only after setCutplane(), so that the tool works from the new points. Storing the
        // result keeps settings, display mode and the elevation controls on the same value.
        const double elevation = toolElevation();
        storeElevation(elevation);
        showElevation(elevation);
    }
    if (CObjectBrowser* browser = m_pView->objectBrowser())
        browser->Rebuild();
    // Follows the cut because it takes the slice and the tool from the scene as they are now.
    refreshPreview();
    m_pView->repaint();
}

double CutplaneUtilWin::toolElevation() const
{
    CObjectCutplaneTool* tool = m_pView ? m_pView->scene()->cutplaneTool() : nullptr;
    if (!tool)
        return m_Settings.position;
    // The tool is brought up to date before its position is read, so this const method does change
    // the tool.
    tool->recomputePlane();
    return tool->settings().position;
}

void CutplaneUtilWin::showElevation(double elevation)
{
    quietText(m_pElevationLineEdit, number(elevation));
    m_pElevationSlider->setDoubleValue(elevation, true);
}

void CutplaneUtilWin::refreshPreview()
{
    Scene* scene = m_pView ? m_pView->scene() : nullptr;
    m_pExportPushButton->setEnabled(scene && scene->cutplaneTool());
    if (!m_pCutplaneView)
        return;
    // Without a bound view the flat view gets null for both, so it keeps no slice or tool of an
    // earlier scene.
    m_pCutplaneView->setSlice(scene ? scene->slice() : nullptr, scene ? scene->cutplaneTool() : nullptr);
    m_pCutplaneView->repaint();
}

void CutplaneUtilWin::positionEdited()
{
    if (!m_pView)
        return;
    const double position = sliderValueFromText(m_pPlanePositionSlider, m_pPlanePositionLineEdit->text());
    const double elevation =
        positionToElevation(position, m_MinPosition, m_MaxPosition, !m_pXYPlaneRadioButton->isChecked());
    // The comparison is made on elevations because that is what m_Settings keeps; the position
    // itself is stored only in the display mode.
    if (DoubleNearlyEqual(elevation, m_Settings.position))
        return;
    storeElevation(elevation);
    storePosition(position);
    updateCutplane();
}

void CutplaneUtilWin::positionSliderMoved(bool released)
{
    if (!m_pView)
        return;
    // While the slider is dragged without tracking its value lags behind the
    // handle: the handle's position is the one shown.
    const double position = m_pPlanePositionSlider->doubleValueAt(m_pPlanePositionSlider->sliderPosition());
    quietText(m_pPlanePositionLineEdit, number(position));
    // Without interactive drag a move only updates the text, and the cut waits for the release.
    if (!released && !interactiveDrag())
        return;
    storeElevation(positionToElevation(position, m_MinPosition, m_MaxPosition, !m_pXYPlaneRadioButton->isChecked()));
    storePosition(position);
    updateCutplane();
}

void CutplaneUtilWin::angleEdited(int which)
{
    if (!m_pView)
        return;
    const double value = sliderValueFromText(angleSlider(which), angleEdit(which)->text());
    // Leaving the field without a change must not cost a new cut.
    if (DoubleNearlyEqual(value, angleSetting(which)))
        return;
    if (which == ElevationValue)
        storeElevation(value);
    else
        storeAngles(which == PanAngle ? value : m_Settings.pan, which == PitchAngle ? value : m_Settings.pitch);
    updateCutplane();
}

void CutplaneUtilWin::angleSliderMoved(int which, bool released)
{
    if (!m_pView)
        return;
    CDoubleSlider* slider = angleSlider(which);
    const double value = slider->doubleValueAt(slider->sliderPosition());
    quietText(angleEdit(which), number(value));
    if (!released && !interactiveDrag())
        return;
    if (which == ElevationValue)
        storeElevation(value);
    else
        storeAngles(which == PanAngle ? value : m_Settings.pan, which == PitchAngle ? value : m_Settings.pitch);
    updateCutplane();
}

void CutplaneUtilWin::coordinatePlaneClicked(int plane)
{
    if (!m_pView)
        return;
    // The range follows the plane's normal: z for XY, y for XZ, x for YZ. It has to be set before
    // updateCutplane(), which converts the position with the new limits; the position returns to
    // the middle of the range.
    setPositionRange(plane == XYPlane ? 2 : plane == XZPlane ? 1 : 0);
    quietComponents(m_pVectorComponentsComboBox, componentsForPlane(plane));
    enableComponents();
    updateCutplane();
}

void CutplaneUtilWin::pageChanged(int page)
{
    if (!m_pView)
        return;
    enableComponents();
    if (page == 0) {
        const int plane = checkedPlane();
        double pan = 0.0;
        double pitch = 0.0;
        planeAngles(plane, pan, pitch);
        // Coming back to this page selects the plane's own components again, replacing another
        // choice made in the combo.
        quietComponents(m_pVectorComponentsComboBox, componentsForPlane(plane));
        storeElevation(positionToElevation(m_pPlanePositionSlider->doubleValue(), m_MinPosition, m_MaxPosition,
                                           plane != XYPlane));
        storeAngles(pan, pitch);
        updateCutplane();
    } else if (page == 1) {
        storeElevation(m_pElevationSlider->doubleValue());
        storeAngles(m_pPanSlider->doubleValue(), m_pPitchSlider->doubleValue());
        updateCutplane();
    } else if (page == 2) {
        // Nothing is read from the controls first: the cut uses the points stored so far,
        // including those typed but not yet applied, and the angles left by the previous page.
        updateCutplane();
    }
}

// Hands the settings to the scene directly instead of calling updateCutplane(), so the plane's
// position and angles are not read again from the controls.
void CutplaneUtilWin::projectVectorsToggled(bool on)
{
    if (!m_pView)
        return;
    Zp5d::Settings::CCutplane::instance().projectVectorQuantities().setValue(on);
    m_Settings.projectVectors = on;
    if (on) {
        m_Settings.vectorComponents = 0;
        // Set quietly, or the combo's reaction would run a full update before this one is done.
        quietComponents(m_pVectorComponentsComboBox, 0);
    }
    enableComponents();
    CRecordingPause pause(m_pView->journal());
    Scene* scene = m_pView->scene();
    if (CDisplayMode* mode = scene->displayMode())
        store(mode->cutplane().projectVectors, on);
    {
        // The inner block limits the busy cursor to the cut; it is gone before the browser and the
        // views refresh.
        Zp5d::BusyCursor busy;
        scene->setCutplane(m_Settings);
    }
    if (CObjectBrowser* browser = m_pView->objectBrowser())
        browser->Rebuild();
    refreshPreview();
    m_pView->repaint();
}

void CutplaneUtilWin::axesToggled()
{
    if (!m_pView)
        return;
    // A three-point plane takes its elevation from the tool, so the old one is dropped before the
    // cut. updateCutplane() then stores what the tool derives, or keeps this 0 when there is no
    // tool.
    if (m_pTabWidget->currentWidget() == m_pThreePointsTab)
        m_Settings.position = 0.0;
    updateCutplane();
}

void CutplaneUtilWin::pointEdited(int point, int coordinate, const QString& text)
{
    if (!m_pView)
        return;
    // Typing -2.5 passes through a lone minus, stored as 0, then -2 and at last -2.5.
    const double value = textValue(text);
    MPPoint3d& p = m_Settings.points[point];
    double& field = coordinate == 0 ? p.x : coordinate == 1 ? p.y : p.z;
    if (DoubleNearlyEqual(value, field))
        return;
    field = value;
    if (CDisplayMode* mode = m_pView->scene()->displayMode()) {
        MPPoint3d& q = mode->cutplane().points[point];
        store(coordinate == 0 ? q.x : coordinate == 1 ? q.y : q.z, value);
    }
}

void CutplaneUtilWin::applyPoints()
{
    if (!m_pView)
        return;
    CDisplayMode* mode = m_pView->scene()->displayMode();
    for (int i = 0; i < 3; ++i) {
        // All nine fields are read again although pointEdited() stores them while typing: it skips
        // text entered with no view bound and changes that are nearly equal to the stored value.
        const MPPoint3d p(textValue(pointEdit(i, 0)->text()), textValue(pointEdit(i, 1)->text()),
                          textValue(pointEdit(i, 2)->text()));
        m_Settings.points[i] = p;
        if (mode)
            mode->cutplane().points[i] = p;
    }
    double pan = 0.0;
    double pitch = 0.0;
    // Points on one line, such as (0,0,0), (1,0,0) and (2,0,0), fix no plane. The error is
    // reported and the old angles and cut remain, but the new points stay stored.
    if (!anglesFromThreePoints(toPoint(m_Settings.points[0]), toPoint(m_Settings.points[1]),
                               toPoint(m_Settings.points[2]), pan, pitch)) {
        Zp5d::reportError(Zp5d::Errors::threePointsCollinear());
        return;
    }
    // Must precede updateCutplane(), which in three-point mode takes no angles from the controls.
    storeAngles(pan, pitch);
    // The fields and sliders of the angle page show the result too, so that switching to that
    // page, which reads them, starts from the same plane.
    quietText(m_pPanLineEdit, number(pan));
    quietText(m_pPitchLineEdit, number(pitch));
    m_pPanSlider->setDoubleValue(pan, true);
    m_pPitchSlider->setDoubleValue(pitch, true);
    updateCutplane();
}

void CutplaneUtilWin::exportSlices()
{
    View* view = m_pView;
    auto* tool = view ? dynamic_cast<CCutplaneToolObject*>(view->scene()->cutplaneTool()) : nullptr;
    if (!tool)
        return;
    // Fetched once before the dialog runs, so that opening plots and selecting the view afterwards
    // use the same set.
    const Services windowServices = services();
    // Stays empty when no openPlot service is provided, and the dialog receives it like that.
    ExportSliceDlg::PlotOpener open;
    if (const auto openPlot = windowServices.openPlot)
        open = [view, openPlot](KDBStructure* structure, const Zp5d::StructureOpenOptions& options) {
            return openPlot(view, structure, options);
        };
    {
        // A new plot made current unbinds the window; the view made current
        // again afterwards binds it anew, unless the view went meanwhile.
        m_pExportingView = view;
        ExportSliceDlg dialog(this, *tool, open);
        // The dialog works on the view's cut plane: a close of the view
        // served in its event loop rejects it, and the view waits for it.
        Zp5d::runDialogOverView(view, &dialog);
        // The pointer is empty if the view was asked to close during the dialog, so this tests it
        // and not the local view, which would still hold the old address.
        if (m_pExportingView && windowServices.selectView)
            windowServices.selectView(m_pExportingView);
        m_pExportingView = nullptr;
    }
}

void installCutplaneWindow()
{
    Zp5d::registry().provide<ToolWindowMakerKind>(&makeToolWindow, CutplaneWindow);
    CutplaneUtilWin::setServices(CutplaneUtilWin::viewManagerServices());
}

} // namespace Zp3d
