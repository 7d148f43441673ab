/*
 * Connects three preference pages to the settings singletons they edit. Each constructor builds
 * its form and fills it through readSettings(), which revert() and reload() run again, so both
 * discard edits that were not applied. Edits stay in the widgets, and chosen light colours in the
 * page's palettes, until apply() writes them back. apply() gathers the results of setValue() for
 * one settings object at a time and notifies that object's subscribers at most once, after all its
 * values are stored.
 */
#include <framework/preferences/viewingpanels.h>

#include <framework/views/toolkitdialogs.h>
#include <framework/preferences/panelsupport.h>

#include <framework/settings/lights.h>
#include <framework/settings/scene3d.h>
#include <framework/settings/viewprefs.h>

#include <QCoreApplication>

namespace Zp5d {

using namespace Settings;
using PanelSupport::numberOrMinimum;
using PanelSupport::truncatedInRange;

namespace {

// Latitude and longitude of a light in whole degrees, as the spin boxes take them.
constexpr int kMinLatitude = -90;
constexpr int kMaxLatitude = 90;
constexpr int kMinLongitude = 0;
constexpr int kMaxLongitude = 360;

// Fills one light's row of widgets. The palette is the store of the pending colour, and apply
// reads it back from there, so it is overwritten here together with the widgets. Its colour must
// be set before the palette is handed to the swatch, because the label keeps its own copy.
template <class Light>
void readLight(Light& light, QPalette& palette, QCheckBox* state, QLabel* swatch, QDoubleSpinBox* intensity,
               QSpinBox* latitude, QSpinBox* longitude)
{
    palette.setColor(QPalette::All, QPalette::Window, light.color().value());
    state->setChecked(light.enabled().value());
    swatch->setPalette(palette);
    intensity->setValue(numberOrMinimum(light.intensity().value(), intensity->minimum()));
    latitude->setValue(truncatedInRange(light.latitude().value(), kMinLatitude, kMaxLatitude));
    longitude->setValue(truncatedInRange(light.longitude().value(), kMinLongitude, kMaxLongitude));
}

// Writes one light's row back. Every setValue() has to run, hence |= on separate lines: a chain of
// || would stop at the first changed value and leave the rest unsaved. Subscribers are told after
// the fifth value, so they never see a half-updated light.
template <class Light>
void applyLight(Light& light, const QPalette& palette, QCheckBox* state, QDoubleSpinBox* intensity,
                QSpinBox* latitude, QSpinBox* longitude)
{
    bool changed = false;
    changed |= light.enabled().setValue(state->isChecked());
    changed |= light.color().setValue(palette.color(QPalette::Window));
    changed |= light.intensity().setValue(intensity->value());
    // The spin boxes hold whole degrees while the settings take doubles, so 45 is stored as 45.0.
    changed |= light.latitude().setValue(double(latitude->value()));
    changed |= light.longitude().setValue(double(longitude->value()));
    if (changed)
        light.notifySubscribers();
}

} // namespace

AxisPropPnl::AxisPropPnl(QWidget* parent)
    : PropPnlBase(parent)
{
    m_form.setupUi(this);
    setWindowTitle(QCoreApplication::translate("AxisPropPnl", "Axis"));
    readSettings();
}

AxisPropPnl::~AxisPropPnl() = default;

void AxisPropPnl::readSettings()
{
    CAxis& axis = CAxis::instance();
    // Entry 1 is Cylinders; every other stored mode shows as entry 0, which apply() writes back as
    // Lines.
    m_form.m_pDrawModeComboBox->setCurrentIndex(axis.drawMode().value() == CAxis::Cylinders ? 1 : 0);
    m_form.m_pVisibleCheckBox->setChecked(axis.visibility().value());
}

void AxisPropPnl::apply()
{
    CAxis& axis = CAxis::instance();
    bool changed = false;
    changed |= axis.drawMode().setValue(m_form.m_pDrawModeComboBox->currentIndex() == 1 ? CAxis::Cylinders
                                                                                        : CAxis::Lines);
    changed |= axis.visibility().setValue(m_form.m_pVisibleCheckBox->isChecked());
    if (changed)
        axis.notifySubscribers();
}

void AxisPropPnl::revert() { readSettings(); }

void AxisPropPnl::reload() { readSettings(); }

CameraPropPnl::CameraPropPnl(QWidget* parent)
    : PropPnlBase(parent)
{
    m_form.setupUi(this);
    setWindowTitle(QCoreApplication::translate("CameraPropPnl", "Camera"));
    readSettings();
    // activated comes only from a choice by the user, not from setCurrentIndex(). That is why
    // readSettings() sets the enabled state of the convention box itself instead of relying on
    // this connection.
    connect(m_form.m_pSelectionComboBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { selectionActivated(); });
}

CameraPropPnl::~CameraPropPnl() = default;

void CameraPropPnl::readSettings()
{
    CCamera& camera = CCamera::instance();
    CModelView& modelView = CModelView::instance();
    CCoordinateSystem& system = CCoordinateSystem::instance();
    // Entry 0 stands for Perspective and entry 1 for Orthogonal in apply(); any nonzero stored
    // value selects entry 1.
    m_form.m_pPerspectiveTypeComboBox->setCurrentIndex(camera.projection().value() != 0 ? 1 : 0);
    QDoubleSpinBox* angle = m_form.m_pPerspectiveAngleSpinBox;
    angle->setValue(numberOrMinimum(double(camera.fovy().value()), angle->minimum()));
    m_form.m_pScaleXCheckBox->setChecked(modelView.scaleXEnabled().value());
    m_form.m_pScaleYCheckBox->setChecked(modelView.scaleYEnabled().value());
    m_form.m_pScaleZCheckBox->setChecked(modelView.scaleZEnabled().value());
    const int cue = camera.depthCue().value();
    // The values 0 and 1 are used directly as entries and everything else falls to the last one: 1
    // selects entry 1, while 2 or 7 selects entry 2.
    m_form.m_pDepthCueComboBox->setCurrentIndex(cue == 0 || cue == 1 ? cue : 2);
    m_form.m_pSelectionComboBox->setCurrentIndex(system.selection().value() == 1 ? 1 : 0);
    m_form.m_pConventionComboBox->setCurrentIndex(system.type().value() == 1 ? 1 : 0);
    // Must follow the line that sets the selection box, since it reads the new index from there.
    m_form.m_pConventionComboBox->setEnabled(m_form.m_pSelectionComboBox->currentIndex() == 1);
}

void CameraPropPnl::selectionActivated()
{
    m_form.m_pConventionComboBox->setEnabled(m_form.m_pSelectionComboBox->currentIndex() == 1);
}

void CameraPropPnl::apply()
{
    CCamera& camera = CCamera::instance();
    bool changed = false;
    changed |= camera.projection().setValue(m_form.m_pPerspectiveTypeComboBox->currentIndex() == 0
                                                ? CCamera::Perspective
                                                : CCamera::Orthogonal);
    // The setting is a float and the spin box works in double, so the angle is narrowed here and
    // widened again in readSettings().
    changed |= camera.fovy().setValue(float(m_form.m_pPerspectiveAngleSpinBox->value()));
    const int cue = m_form.m_pDepthCueComboBox->currentIndex();
    // The order of the entries is fixed by this mapping: 0 is Always, 1 is Never, and any other
    // index, even -1 for no selection, becomes WireframeOnly.
    changed |= camera.depthCue().setValue(cue == 0 ? CCamera::Always : cue == 1 ? CCamera::Never
                                                                                : CCamera::WireframeOnly);
    if (changed)
        camera.notifySubscribers();

    CCoordinateSystem& system = CCoordinateSystem::instance();
    // Starting again from false keeps the groups apart: a change of the camera alone must not
    // notify the subscribers of the coordinate system or, further down, of the model view.
    changed = false;
    changed |= system.selection().setValue(m_form.m_pSelectionComboBox->currentIndex() == 1
                                               ? CCoordinateSystem::UserDefined
                                               : CCoordinateSystem::Automatic);
    // The convention is stored even while its box is disabled, so a left-handed choice is kept
    // when the selection goes back to Automatic.
    changed |= system.type().setValue(m_form.m_pConventionComboBox->currentIndex() == 1
                                          ? CCoordinateSystem::LeftHanded
                                          : CCoordinateSystem::RightHanded);
    if (changed)
        system.notifySubscribers();

    CModelView& modelView = CModelView::instance();
    changed = false;
    changed |= modelView.scaleXEnabled().setValue(m_form.m_pScaleXCheckBox->isChecked());
    changed |= modelView.scaleYEnabled().setValue(m_form.m_pScaleYCheckBox->isChecked());
    changed |= modelView.scaleZEnabled().setValue(m_form.m_pScaleZCheckBox->isChecked());
    if (changed)
        modelView.notifySubscribers();
}

void CameraPropPnl::revert() { readSettings(); }

void CameraPropPnl::reload() { readSettings(); }

LightsPropPnl::LightsPropPnl(QWidget* parent)
    : PropPnlBase(parent)
{
    m_form.setupUi(this);
    setWindowTitle(QCoreApplication::translate("LightsPropPnl", "Lights"));
    // A label normally lets its parent's background show through; without the fill the Window
    // colour set in the palette would not be visible.
    m_form.m_pColorSwatchLabel1->setAutoFillBackground(true);
    m_form.m_pColorSwatchLabel2->setAutoFillBackground(true);
    // Runs before the buttons are connected, so both palettes already hold their light's colour
    // when a chooser first opens with it.
    readSettings();
    connect(m_form.m_pColorPushButton1, &QAbstractButton::clicked, this,
            [this](bool) { chooseColor(m_palette1, m_form.m_pColorSwatchLabel1); });
    connect(m_form.m_pColorPushButton2, &QAbstractButton::clicked, this,
            [this](bool) { chooseColor(m_palette2, m_form.m_pColorSwatchLabel2); });
}

LightsPropPnl::~LightsPropPnl() = default;

// Light 0 is the first light; any other number gives the second. The result may differ from the
// stored setting until apply() has run.
QColor LightsPropPnl::pendingColor(int light) const
{
    return (light == 0 ? m_palette1 : m_palette2).color(QPalette::Window);
}

void LightsPropPnl::readSettings()
{
    readLight(CLight0::instance(), m_palette1, m_form.m_pStateCheckBox1, m_form.m_pColorSwatchLabel1,
              m_form.m_pIntensitySpinBox1, m_form.m_pLatitudeSpinBox1, m_form.m_pLongitudeSpinBox1);
    readLight(CLight1::instance(), m_palette2, m_form.m_pStateCheckBox2, m_form.m_pColorSwatchLabel2,
              m_form.m_pIntensitySpinBox2, m_form.m_pLatitudeSpinBox2, m_form.m_pLongitudeSpinBox2);
}

// Changes only the pending colour and its swatch; the light itself waits for apply(). The palette
// is passed by reference because it is the member that apply() reads later.
void LightsPropPnl::chooseColor(QPalette& palette, QWidget* swatch)
{
    // The qualification is needed: inside the class, the unqualified name finds this two-argument
    // member and not the namespace function.
    const QColor color = Zp5d::chooseColor(kNoView, palette.color(QPalette::Window), this);
    // An invalid colour means that nothing was chosen, and the earlier pending colour stays.
    if (!color.isValid())
        return;
    // Setting all colour groups keeps the swatch the same whether the window is active, inactive
    // or disabled.
    palette.setColor(QPalette::All, QPalette::Window, color);
    swatch->setPalette(palette);
}

void LightsPropPnl::apply()
{
    // Each light is compared and notified separately, so editing one leaves the subscribers of the
    // other undisturbed.
    applyLight(CLight0::instance(), m_palette1, m_form.m_pStateCheckBox1, m_form.m_pIntensitySpinBox1,
               m_form.m_pLatitudeSpinBox1, m_form.m_pLongitudeSpinBox1);
    applyLight(CLight1::instance(), m_palette2, m_form.m_pStateCheckBox2, m_form.m_pIntensitySpinBox2,
               m_form.m_pLatitudeSpinBox2, m_form.m_pLongitudeSpinBox2);
}

void LightsPropPnl::revert() { readSettings(); }

void LightsPropPnl::reload() { readSettings(); }

} // namespace Zp5d
