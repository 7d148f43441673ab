// The Axis, Camera and Lights pages edit six sections. Each section must be
// announced on its own and only when its items changed (the first light
// before the second light's items are written), and stored values outside the
// widgets must map as the pages define, truncating angles without undefined
// conversions.

#include <framework/preferences/tests/prefstestsupport.h>

#include <framework/settings/lights.h>
#include <framework/settings/scene3d.h>
#include <framework/preferences/viewingpanels.h>
#include <framework/settings/viewprefs.h>

#include <cmath>
#include <limits>

using namespace Zp5d;
using namespace Zp5d::Test;
using namespace Zp5d::Settings;

namespace {

using ViewingPanelsTest = PrefsTest;

// Takes the axis, camera and lights pages from their bare forms to the stored sections. A page
// reads its sections when constructed, holds edits in its widgets, and on apply writes and
// announces section by section. The camera page covers three sections and the lights page two, so
// the notice log is compared with exact lists to catch a section announced without a change. Bad
// stored values are put in before the pages are built, and must be shown and then written back as
// defined.
TEST_F(ViewingPanelsTest, TheFormsHoldTheirEntriesAndRanges)
{
    QWidget axisHost, cameraHost, lightsHost;
    Ui::AxisPropPnlBase a;
    a.setupUi(&axisHost);
    EXPECT_EQ(a.m_pDrawModeComboBox->count(), 2);
    EXPECT_EQ(a.m_pDrawModeComboBox->itemText(1), QStringLiteral("Cylinders"));
    EXPECT_EQ(a.m_pVisibilityLabel->buddy(), a.m_pVisibleCheckBox);
    EXPECT_FALSE(a.m_pVisibleCheckBox->isChecked());
    Ui::CameraPropPnlBase c;
    c.setupUi(&cameraHost);
    EXPECT_EQ(c.m_pDepthCueComboBox->itemText(2), QStringLiteral("Wireframe only"));
    // The bare form's own starting value; once the page has loaded the factory setting the box
    // shows 25.00.
    EXPECT_DOUBLE_EQ(c.m_pPerspectiveAngleSpinBox->value(), 25.01);
    EXPECT_DOUBLE_EQ(c.m_pPerspectiveAngleSpinBox->minimum(), 0.01);
    EXPECT_DOUBLE_EQ(c.m_pPerspectiveAngleSpinBox->maximum(), 179.99);
    EXPECT_EQ(c.m_pScalingLabel->buddy(), nullptr);
    Ui::LightsPropPnlBase l;
    l.setupUi(&lightsHost);
    EXPECT_EQ(l.label_3->buddy(), l.m_pColorPushButton1);
    EXPECT_EQ(l.label_8->buddy(), l.m_pColorPushButton2);
    EXPECT_EQ(l.m_pLatitudeSpinBox2->minimum(), -90);
    EXPECT_EQ(l.m_pLongitudeSpinBox1->maximum(), 360);
    EXPECT_DOUBLE_EQ(l.m_pIntensitySpinBox1->maximum(), 1.0);
}

TEST_F(ViewingPanelsTest, UntouchedPagesAnnounceNothingAndOneTickOneSection)
{
    AxisPropPnl axis(nullptr);
    CameraPropPnl camera(nullptr);
    LightsPropPnl lights(nullptr);
    EXPECT_EQ(camera.form().m_pPerspectiveAngleSpinBox->text(), QStringLiteral("25.00"));
    // The factory selection is automatic, and the convention can be chosen only after the user has
    // switched away from that.
    EXPECT_FALSE(camera.form().m_pConventionComboBox->isEnabled());
    CNoticeRecorder notices;
    // Loading and writing back must not count as a change, even for the field of view, which is
    // stored as a float but shown in a double spin box.
    axis.apply();
    camera.apply();
    lights.apply();
    EXPECT_TRUE(notices.log.empty());
    // A scale tick belongs to the model view section, so the camera and coordinate system sections
    // edited on the same page have to stay silent.
    camera.form().m_pScaleXCheckBox->setChecked(false);
    camera.apply();
    EXPECT_EQ(notices.log, std::vector<std::string>{"CModelView"});
}

// One bad value and its way through a page: store puts it into the settings, shownRight runs once
// the pages are built, and appliedRight runs after apply. The section is the only one that may be
// announced, so a case must not disturb a second one.
struct SStoredCase {
    const char* name;
    std::function<void()> store;
    std::function<bool()> shownRight;
    std::function<bool()> appliedRight;
    const char* section;
};

TEST_F(ViewingPanelsTest, StoredValuesOutsideTheWidgetsMapAsDefined)
{
    // Declared before the table because its lambdas capture these pointers by reference; the pages
    // behind them are made anew for each case.
    std::unique_ptr<AxisPropPnl> axis;
    std::unique_ptr<CameraPropPnl> camera;
    std::unique_ptr<LightsPropPnl> lights;
    // Unknown enum values go to a fixed entry that need not be the first: projection 5 becomes 1
    // and depth cue -1 becomes 2. Angles are cut towards zero, so -30.7 gives -30 and not -31.
    // They must be limited before the conversion to int, since converting 1e300 or a NaN directly
    // is undefined; 1e300 ends at 360 and a NaN latitude at 0. A NaN field of view takes the
    // minimum 0.01. Intensity is rounded to two decimals, 0.537 to 0.54, and that rounded value is
    // what gets stored.
    const std::vector<SStoredCase> cases = {
        {"projection 5", [] { CCamera::instance().projection().value() = CCamera::Projection(5); },
         [&] { return camera->form().m_pPerspectiveTypeComboBox->currentText() == "Orthogonal"; },
         [] { return CCamera::instance().projection().value() == 1; }, "CCamera"},
        {"depth cue -1", [] { CCamera::instance().depthCue().value() = CCamera::DepthCue(-1); },
         [&] { return camera->form().m_pDepthCueComboBox->currentText() == "Wireframe only"; },
         [] { return CCamera::instance().depthCue().value() == 2; }, "CCamera"},
        {"field of view 0", [] { CCamera::instance().fovy().value() = 0.0f; },
         [&] { return camera->form().m_pPerspectiveAngleSpinBox->value() == 0.01; },
         [] { return CCamera::instance().fovy().value() == 0.01f; }, "CCamera"},
        {"draw mode 2", [] { CAxis::instance().drawMode().value() = CAxis::DrawMode(2); },
         [&] { return axis->form().m_pDrawModeComboBox->currentText() == "Lines"; },
         [] { return CAxis::instance().drawMode().value() == 0; }, "CAxis"},
        {"selection 2", [] { CCoordinateSystem::instance().selection().value() = CCoordinateSystem::Selection(2); },
         [&] {
             // An unknown selection counts as automatic, so the convention box has to be disabled
             // along with it.
             return camera->form().m_pSelectionComboBox->currentText() == "Auto" &&
                    !camera->form().m_pConventionComboBox->isEnabled();
         },
         [] { return CCoordinateSystem::instance().selection().value() == 0; }, "CCoordinateSystem"},
        {"latitude 30.7", [] { CLight0::instance().latitude().value() = 30.7; },
         [&] { return lights->form().m_pLatitudeSpinBox1->value() == 30; },
         [] { return CLight0::instance().latitude().value() == 30.0; }, "CLight0"},
        {"latitude -30.7", [] { CLight1::instance().latitude().value() = -30.7; },
         [&] { return lights->form().m_pLatitudeSpinBox2->value() == -30; },
         [] { return CLight1::instance().latitude().value() == -30.0; }, "CLight1"},
        {"longitude 400", [] { CLight0::instance().longitude().value() = 400; },
         [&] { return lights->form().m_pLongitudeSpinBox1->value() == 360; },
         [] { return CLight0::instance().longitude().value() == 360.0; }, "CLight0"},
        {"latitude not a number", [] { CLight0::instance().latitude().value() = std::nan(""); },
         [&] { return lights->form().m_pLatitudeSpinBox1->value() == 0; },
         [] { return CLight0::instance().latitude().value() == 0.0; }, "CLight0"},
        {"longitude 1e300", [] { CLight1::instance().longitude().value() = 1e300; },
         [&] { return lights->form().m_pLongitudeSpinBox2->value() == 360; },
         [] { return CLight1::instance().longitude().value() == 360.0; }, "CLight1"},
        {"field of view not a number", [] { CCamera::instance().fovy().value() = std::nanf(""); },
         [&] { return camera->form().m_pPerspectiveAngleSpinBox->value() == 0.01; },
         [] { return CCamera::instance().fovy().value() == 0.01f; }, "CCamera"},
        {"intensity not a number", [] { CLight1::instance().intensity().value() = std::nan(""); },
         [&] { return lights->form().m_pIntensitySpinBox2->value() == 0.0; },
         [] { return CLight1::instance().intensity().value() == 0.0; }, "CLight1"},
        {"intensity 0.537", [] { CLight1::instance().intensity().value() = 0.537; },
         [&] { return lights->form().m_pIntensitySpinBox2->text() == "0.54"; },
         [] { return CLight1::instance().intensity().value() == 0.54; }, "CLight1"},
    };
    for (const SStoredCase& c : cases) {
        // Starts each case from fresh settings; a value left by the case before could add a second
        // section to the log.
        Settings::createAll();
        c.store();
        // The pages read their settings on construction, so they have to be built after the bad
        // value is in place.
        axis = std::make_unique<AxisPropPnl>(nullptr);
        camera = std::make_unique<CameraPropPnl>(nullptr);
        lights = std::make_unique<LightsPropPnl>(nullptr);
        EXPECT_TRUE(c.shownRight()) << c.name;
        CNoticeRecorder notices;
        // All three pages are applied although one section is wrong, which shows that correcting
        // it disturbs none of the others.
        axis->apply();
        camera->apply();
        lights->apply();
        EXPECT_TRUE(c.appliedRight()) << c.name;
        EXPECT_EQ(notices.log, std::vector<std::string>{c.section}) << c.name;
    }
}

TEST_F(ViewingPanelsTest, TheConventionFollowsTheUsersSelectionAndIsStoredEitherWay)
{
    CameraPropPnl camera(nullptr);
    auto& f = camera.form();
    f.m_pSelectionComboBox->setCurrentIndex(1);
    // Changing the index from code does not send activated, the signal meant for a user's choice,
    // so it is sent by hand after the index is set.
    emit f.m_pSelectionComboBox->activated(1);
    EXPECT_TRUE(f.m_pConventionComboBox->isEnabled());
    f.m_pConventionComboBox->setCurrentIndex(1);
    // Back to automatic, which greys out the convention box but leaves the choice made in it.
    f.m_pSelectionComboBox->setCurrentIndex(0);
    emit f.m_pSelectionComboBox->activated(0);
    EXPECT_FALSE(f.m_pConventionComboBox->isEnabled());
    CNoticeRecorder notices;
    camera.apply();
    // The convention is stored even while its box is disabled. Selection ends where it began, so
    // this value alone is what causes the announcement.
    EXPECT_EQ(CCoordinateSystem::instance().type().value(), CCoordinateSystem::LeftHanded);
    EXPECT_EQ(CCoordinateSystem::instance().selection().value(), CCoordinateSystem::Automatic);
    EXPECT_EQ(notices.log, std::vector<std::string>{"CCoordinateSystem"});
}

TEST_F(ViewingPanelsTest, LightColoursWaitInTheSwatchAndEachLightAnnouncesItself)
{
    CScriptedDialogs dialogs;
    LightsPropPnl lights(nullptr);
    auto& f = lights.form();
    // Without this a label does not paint its palette's window colour, and the swatch would show
    // nothing.
    EXPECT_TRUE(f.m_pColorSwatchLabel1->autoFillBackground());
    dialogs.colors = {QColor(Qt::red)};
    f.m_pColorPushButton2->click();
    // The colour dialog opens with the colour the page currently holds for that light, here the
    // factory white.
    EXPECT_EQ(dialogs.colorInitials.front(), QColor(Qt::white));
    EXPECT_EQ(f.m_pColorSwatchLabel2->palette().color(QPalette::Window), QColor(Qt::red));
    // The chosen red is so far held by the page alone; the light itself changes on apply.
    EXPECT_EQ(CLight1::instance().color().value(), QColor(Qt::white));
    // Drops the waiting colour and repaints the swatch from the stored one. Lights are counted
    // from 0 here, so 1 is the second light.
    lights.revert();
    EXPECT_EQ(lights.pendingColor(1), QColor(Qt::white));
    EXPECT_EQ(f.m_pColorSwatchLabel2->palette().color(QPalette::Window), QColor(Qt::white));

    // An invalid colour is what a cancelled dialog returns. It must leave the blue chosen just
    // before in place.
    dialogs.colors = {QColor(Qt::blue), QColor()};
    f.m_pColorPushButton2->click();
    f.m_pColorPushButton2->click();  // cancelled
    EXPECT_EQ(lights.pendingColor(1), QColor(Qt::blue));

    // A subscriber of the first light sees the second light's old values.
    struct CPeek : CSubscriber {
        // Starts at a value the check below does not accept, so an update that never ran cannot
        // pass for the old latitude 0.
        double latitudeSeen = -1;
        // Reads the second light at the very moment the first one announces itself.
        void update(CPublisher*) override { latitudeSeen = CLight1::instance().latitude().value(); }
    } peek;
    CLight0::instance().subscribe(&peek);
    // Both lights are edited before one apply, so each has a change of its own to announce.
    f.m_pStateCheckBox1->setChecked(false);
    f.m_pLatitudeSpinBox2->setValue(45);
    CNoticeRecorder notices;
    lights.apply();
    // The subscriber is a local object and has to be taken off before it goes out of scope, or the
    // light would keep a dangling pointer.
    CLight0::instance().unsubscribe(&peek);
    EXPECT_EQ(notices.log, (std::vector<std::string>{"CLight0", "CLight1"}));
    // Still 0 and not 45, so the first light was announced before the second one's items were
    // written. Writing both lights first and announcing afterwards would break this.
    EXPECT_EQ(peek.latitudeSeen, 0.0);
    EXPECT_EQ(CLight1::instance().color().value(), QColor(Qt::blue));
    EXPECT_EQ(CLight1::instance().latitude().value(), 45.0);
    EXPECT_FALSE(CLight0::instance().enabled().value());
}

} // namespace
