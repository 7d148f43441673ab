// The input controller: drags, typed values and their clamping, the list of
// specified values, the three modes and what Fixed does to the technology.

#include <zp2d/dialogs/prodmode/tests/prodfixture.h>

#include <zp2d/dialogs/prodmode/prodcontroller.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using namespace Zp2d;

struct Event {
    double value;
    ProdControlEvent kind;
    bool operator==(const Event& o) const { return std::abs(value - o.value) < 1e-12 && kind == o.kind; }
};

std::ostream& operator<<(std::ostream& os, const Event& e)
{
    return os << "{" << e.value << ", " << int(e.kind) << "}";
}

const ProdControlEvent kPressed = ProdControlEvent::SliderPressed;
const ProdControlEvent kMoved = ProdControlEvent::SliderMoved;
const ProdControlEvent kReleased = ProdControlEvent::SliderReleased;

struct ControllerTest : ::testing::Test {
    ProdTest::TechnologyFixture f;
    ProdControllerWidget c;
    std::vector<Event> events;

    QSlider* slider() { return c.findChild<QSlider*>(QStringLiteral("mpSlider")); }
    QLineEdit* field() { return c.findChild<QLineEdit*>(QStringLiteral("mpSliderVal")); }
    QLineEdit* specify() { return c.findChild<QLineEdit*>(QStringLiteral("mpSpecify")); }
    QStackedWidget* stack() { return c.findChild<QStackedWidget*>(QStringLiteral("mpWidgetStack")); }

    void listen()
    {
        c.setCallback([this](ProdControllerWidget* w, double x, ProdControlEvent e) {
            EXPECT_EQ(w, &c);
            events.push_back({x, e});
        });
    }
    // A drag of the handle to the position, as the mouse makes it.
    void drag(int position)
    {
        slider()->setSliderDown(true);
        slider()->setSliderPosition(position);
        slider()->setSliderDown(false);
    }
};

TEST_F(ControllerTest, StartsUnboundFixedWithTheFormDefaults)
{
    EXPECT_EQ(c.mode(), ProdControllerMode::Fixed);
    EXPECT_EQ(stack()->currentIndex(), 0);
    EXPECT_EQ(c.calibrationCount(), 10);
    EXPECT_TRUE(c.inputName().isEmpty());
    EXPECT_EQ(c.findChild<QLabel*>(QStringLiteral("mpMin"))->text(), QStringLiteral("0.0"));
    EXPECT_EQ(c.findChild<QLabel*>(QStringLiteral("mpMax"))->text(), QStringLiteral("10.0"));
    EXPECT_EQ(c.findChild<QLabel*>(QStringLiteral("mpFixed"))->text(), QStringLiteral("Input fixed at nominal value."));
    EXPECT_EQ(c.value(), 0.0);
    c.setRange(0.5, 1234567);
    EXPECT_EQ(c.findChild<QLabel*>(QStringLiteral("mpMin"))->text(), QStringLiteral("0.5"));
    EXPECT_EQ(c.findChild<QLabel*>(QStringLiteral("mpMax"))->text(), QStringLiteral("1.23457e+06"));
}

TEST_F(ControllerTest, DragReportsTheValueAtEachStepAndOnRelease)
{
    c.setInputName(QStringLiteral("A"));
    c.setRange(2, 4);
    c.setMode(int(ProdControllerMode::Slider));
    slider()->setValue(0);
    listen();
    drag(25);
    EXPECT_EQ(field()->text(), QStringLiteral("2.5"));
    EXPECT_EQ(events, (std::vector<Event>{{2, kPressed}, {2.5, kMoved}, {2.5, kReleased}}));
    EXPECT_FALSE(c.isDragging());
    EXPECT_DOUBLE_EQ(c.value(), 2.5);

    // Press and release on the spot: two calls at the stored position.
    events.clear();
    slider()->setSliderDown(true);
    slider()->setSliderDown(false);
    EXPECT_EQ(events, (std::vector<Event>{{2.5, kPressed}, {2.5, kReleased}}));

    // A keyboard step reaches the owner as a move and a release.
    events.clear();
    slider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(events, (std::vector<Event>{{2.52, kMoved}, {2.52, kReleased}}));
}

TEST_F(ControllerTest, TypedValuesAreClampedIntoTheRange)
{
    c.setRange(0, 10);
    c.setMode(int(ProdControllerMode::Slider));
    slider()->setValue(50);
    listen();
    field()->setText(QStringLiteral("15"));
    EXPECT_EQ(slider()->value(), 100);
    EXPECT_EQ(events, (std::vector<Event>{{10, kMoved}, {10, kReleased}}));
    EXPECT_EQ(field()->text(), QStringLiteral("10"));

    events.clear();
    c.setRange(2, 4);
    slider()->setValue(60);
    events.clear();
    field()->setText(QStringLiteral("not a number"));
    EXPECT_EQ(slider()->value(), 0);
    EXPECT_EQ(field()->text(), QStringLiteral("2"));
    EXPECT_EQ(events.back(), (Event{2, kReleased}));
}

// Typed key by key, as a person types: nothing is clamped or written back
// until the value is committed, and a commit clamps it into the range.
TEST_F(ControllerTest, TypedValuesCountWhenCommitted)
{
    enum Commit { Return, Tab, FocusOut };
    // The slider stands at `from` before the typing; where it stands at the
    // committed value already, it reports nothing, and only the commit
    // writes the field back.
    const struct Case {
        const char* typed;
        Commit commit;
        int from;
        int position;      // of the slider after the commit, in 3.6 ... 4.4
        const char* shown; // in the field after the commit
    } cases[] = {
        {"3.9", Return, 50, 37, "3.896"},   // a value between grid positions
        {"4", Tab, 10, 50, "4"},            // on the grid
        {"3.6", FocusOut, 50, 0, "3.6"},    // the minimum, typed through "3"
        {"3", Return, 50, 0, "3.6"},        // below the range
        {"5.25", Tab, 50, 100, "4.4"},      // above
        {"5.25", Return, 100, 100, "4.4"},  // above, where the slider stands
        {"4.4", Return, 100, 100, "4.4"},   // the maximum, where the slider stands
        {"4.40", Return, 100, 100, "4.4"},  // the same, written back as the slider holds it
        {"3.60", FocusOut, 0, 0, "3.6"},    // the minimum, where the slider stands
        {"x", FocusOut, 50, 0, "3.6"},      // not a number counts as 0
    };
    auto* other = new QLineEdit(&c); // takes the focus away from the field
    c.show();
    QApplication::setActiveWindow(&c);
    c.setRange(3.6, 4.4);
    c.setMode(int(ProdControllerMode::Slider));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        slider()->setValue(k.from);
        field()->setFocus();
        field()->selectAll();
        listen();
        events.clear();
        const int before = slider()->value();
        QTest::keyClicks(field(), QLatin1String(k.typed));
        // Nothing happens while typing: the text is the user's, unclamped.
        EXPECT_EQ(field()->text(), QLatin1String(k.typed));
        EXPECT_EQ(slider()->value(), before);
        EXPECT_TRUE(events.empty());
        switch (k.commit) {
        case Return:
            QTest::keyClick(field(), Qt::Key_Return);
            break;
        case Tab:
            QTest::keyClick(field(), Qt::Key_Tab);
            break;
        case FocusOut:
            other->setFocus();
            break;
        }
        if (field()->hasFocus())
            other->setFocus(); // Return leaves the focus; the next case starts afresh
        EXPECT_EQ(slider()->value(), k.position);
        EXPECT_EQ(field()->text(), QLatin1String(k.shown));
        if (k.position != before) {
            ASSERT_FALSE(events.empty());
            EXPECT_NEAR(events.back().value, 3.6 + 0.8 * k.position / 100, 1e-9);
            EXPECT_EQ(events.back().kind, kReleased);
        }
    }
}

TEST_F(ControllerTest, ValuesOnTheGridKeepTheirPosition)
{
    // A typed or set value that lies on one of the 100 steps stands at that
    // step, though the arithmetic leaves it a hair below; one between steps
    // still goes to the step below it.
    const struct {
        double min, max;
        double x;
        int position;
        double value;
    } cases[] = {
        {3.6, 4.4, 4.0, 50, 4.0},  {3.6, 4.4, 3.8, 25, 3.8},   {3.6, 4.4, 4.2, 75, 4.2},
        {0.2, 0.3, 0.28, 80, 0.28}, {7.0, 9.0, 7.3, 15, 7.3},  {2.0, 4.0, 2.57, 28, 2.56},
        {-1.0, 1.0, -0.58, 21, -0.58},
    };
    c.setMode(int(ProdControllerMode::Slider));
    for (const auto& k : cases) {
        SCOPED_TRACE(QString::number(k.x).toStdString());
        c.setRange(k.min, k.max);
        slider()->setValue(k.position == 0 ? 100 : 0);
        field()->setText(QString::number(k.x));
        EXPECT_EQ(slider()->value(), k.position);
        EXPECT_NEAR(c.value(), k.value, 1e-12);
        slider()->setValue(k.position == 0 ? 100 : 0);
        c.setValue(k.x);
        EXPECT_EQ(slider()->value(), k.position);
        EXPECT_NEAR(c.value(), k.value, 1e-12);
    }
}

TEST_F(ControllerTest, SpecifiedValuesSplitAtEveryBlankOrComma)
{
    const struct {
        const char* text;
        std::vector<double> values;
    } cases[] = {
        {"1 2 3", {1, 2, 3}},
        {"1,2", {1, 2}},
        {"1, 2", {1, 0, 2}},
        {"", {0}},
        {"1 2 3 4 5 6 7 8 9 10 11 12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"0.5 x 1e-3", {0.5, 0, 1e-3}},
    };
    c.setMode(int(ProdControllerMode::Specify));
    EXPECT_EQ(stack()->currentIndex(), 2);
    for (const auto& k : cases) {
        specify()->setText(QLatin1String(k.text));
        double values[kMaxSpecifiedValues];
        const int n = c.specifiedValues(values);
        EXPECT_EQ(std::vector<double>(values, values + n), k.values) << k.text;
        EXPECT_EQ(c.listValues(), k.values) << k.text;
        EXPECT_EQ(c.kind(), 2);
    }
    specify()->setText(QStringLiteral("1 2"));
    EXPECT_EQ(c.value(), 0.0);
    specify()->setText(QStringLiteral("1.5"));
    EXPECT_EQ(c.value(), 1.5);
}

TEST_F(ControllerTest, ArrowCyclesModesAndFixedHoldsTheNominal)
{
    KTFTechnology& t = f.technology();
    c.setInputName(QStringLiteral("A"));
    c.setRange(0, 10);
    t.setInputRValue(QStringLiteral("A"), 8);
    auto* arrow = c.findChild<QPushButton*>(QStringLiteral("mpArrow"));

    arrow->click();
    EXPECT_EQ(c.mode(), ProdControllerMode::Slider);
    EXPECT_EQ(stack()->currentIndex(), 1);
    EXPECT_EQ(slider()->value(), 80); // the input's current value
    EXPECT_EQ(c.value(), 8.0);
    arrow->click();
    EXPECT_EQ(c.mode(), ProdControllerMode::Specify);
    EXPECT_EQ(t.getInputRValue(QStringLiteral("A")), 8.0);
    arrow->click();
    EXPECT_EQ(c.mode(), ProdControllerMode::Fixed);
    EXPECT_EQ(stack()->currentIndex(), 0);
    EXPECT_EQ(t.getInputRValue(QStringLiteral("A")), 5.0);
    EXPECT_EQ(c.value(), 5.0);

    // A fixed controller refuses a value, once per call.
    listen();
    testing::internal::CaptureStderr();
    c.setValue(3);
    c.setValue(4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Controller A has been fixed: can't set value\nController A has been fixed: can't set value\n");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(slider()->value(), 80);

    // An unknown input: the mode switches, the technology is left alone.
    c.setInputName(QStringLiteral("nope"));
    testing::internal::CaptureStderr();
    c.setMode(int(ProdControllerMode::Slider));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no such input: nope"), std::string::npos) << err;
    EXPECT_EQ(c.mode(), ProdControllerMode::Slider);
    EXPECT_EQ(slider()->value(), 80);
}

TEST_F(ControllerTest, WithoutCallbackTheSliderStillMoves)
{
    c.setRange(0, 4);
    c.setMode(int(ProdControllerMode::Slider));
    c.setValue(1);
    EXPECT_EQ(slider()->value(), 25);
    EXPECT_EQ(field()->text(), QStringLiteral("1"));
    drag(50);
    EXPECT_EQ(field()->text(), QStringLiteral("2"));
    // Far outside the range: the slider holds its end, the field the range.
    c.setValue(1e300);
    EXPECT_EQ(slider()->value(), 100);
    EXPECT_EQ(field()->text(), QStringLiteral("1e+300"));
}

} // namespace
