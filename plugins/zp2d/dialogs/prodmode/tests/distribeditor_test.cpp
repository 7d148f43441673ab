// The distribution editor: slider mapping, loading an input, the sliders and
// fields moving the mean and spread and the drawn density, Apply / OK / Cancel
// through the input distribution window's View button, and the curve's
// pixels for flat, empty and missing inputs.

#include <zp2d/dialogs/prodmode/tests/prodfixture.h>

#include <zp2d/dialogs/prodmode/distribeditor.h>
#include <zp2d/dialogs/prodmode/inputdistribdlg.h>
#include <zp2d/dialogs/prodmode/prodmodedialog.h>

#include <framework/testsupport/widget_test_start.h>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace Zp2d;

constexpr int kDrawWidth = 371;
constexpr int kDrawHeight = 211;
constexpr int kBaseline = kDrawHeight - kDistEditLabelRows;

bool isWhite(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y)) == QColor(Qt::white);
}

// The highest row above the base line (inclusive) that is painted in the
// column; kBaseline + 1 when the column is blank there.
int barTop(const QImage& image, int x)
{
    for (int y = 0; y <= kBaseline; ++y)
        if (!isWhite(image, x, y))
            return y;
    return kBaseline + 1;
}

struct DistEditTest : ::testing::Test {
    ProdTest::TechnologyFixture f;
    Zp2dTest::MessageRecorder boxes;
    ProdModeDialog dialog{nullptr, f.viewA};
    InputDistribDlg& owner = *dialog.inputDistribDlg();

    KTFTechnology& t() { return f.technology(); }
    KTFInput& c() { return t().inputs[2]; }

    DistEditTest()
    {
        // C: range 2 to 4, Gaussian of mean 3 and standard deviation 0.3.
        c().rangeLow = 2;
        c().rangeHigh = 4;
        c().distribution = 1;
        c().mean = 3;
        c().sdev = 0.3;
    }

    // Opens the editor as the owner's View button does, for the input named
    // in the owner's fields; `act` runs inside the modal loop and must end it.
    void runEditor(const QString& input, const std::function<void(DistEditDlg&)>& act)
    {
        owner.fillList(input);
        bool ran = false;
        QTimer::singleShot(0, &owner, [&] {
            auto* editor = owner.findChild<DistEditDlg*>();
            ASSERT_NE(editor, nullptr);
            ran = true;
            act(*editor);
            if (editor->isVisible())
                editor->reject();
        });
        // The editor is modal: the test answers it as the person at the window.
        ZpTest::attended([this] { owner.mpView->click(); });
        EXPECT_TRUE(ran);
        EXPECT_EQ(owner.findChild<DistEditDlg*>(), nullptr) << "the editor outlives its run";
    }

    static void open(DistEditDlg& e, const QString& name)
    {
        e.inputName = name;
        e.mpDraw->inputName = name;
        e.showInput(name);
    }
};

TEST(DistEditSliderMapping, ValuesAndPositions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double lo, hi, v;
        int position;
    } cases[] = {
        {2, 4, 3, 50},      {0.03, 1, 0.3, 27}, {2, 4, 3.5, 75},  {2, 4, 2, 0},      {2, 4, 4, 100},
        {2, 4, 1, 0},       {2, 4, 9, 100},     {0, 10, 9.999, 99}, {3, 3, 3, 0},    {0.05, 0.05, 7, 0},
        {2, 4, nan, 0},     {0, 1, 1e300, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(distEditSliderPosition(c.lo, c.hi, c.v), c.position) << c.lo << " " << c.hi << " " << c.v;
    EXPECT_DOUBLE_EQ(distEditSliderValue(0.03, 1, 27), 0.2919);
    EXPECT_EQ(distEditSliderValue(2, 4, 0), 2.0);
    EXPECT_EQ(distEditSliderValue(2, 4, 100), 4.0);
    EXPECT_EQ(distEditSliderValue(5, 5, 60), 5.0);
}

TEST_F(DistEditTest, ShowInputTypingAndSlidersMoveValuesAndCurve)
{
    DistEditDlg e(&owner);
    EXPECT_EQ(e.mpMeanMin->text(), QStringLiteral("0.0"));
    EXPECT_EQ(e.mpStdDevMax->text(), QStringLiteral("100.0"));
    EXPECT_EQ(e.mpDraw->inputName, QStringLiteral("?"));
    EXPECT_EQ(e.mpMeanSlider->maximum(), 100);
    EXPECT_EQ(e.mpDraw->size(), QSize(kDrawWidth, kDrawHeight));

    open(e, QStringLiteral("C"));
    EXPECT_EQ(e.mpMeanSlider->value(), 50);
    EXPECT_EQ(e.mpMeanMin->text(), QStringLiteral("2"));
    EXPECT_EQ(e.mpMeanMax->text(), QStringLiteral("4"));
    EXPECT_EQ(e.mpStdDevMin->text(), QStringLiteral("0.03"));
    EXPECT_EQ(e.mpStdDevMax->text(), QStringLiteral("1"));
    EXPECT_EQ(e.mpStdDevSlider->value(), 27);
    // The fields and the curve hold the input's own values, not the
    // truncated slider positions.
    EXPECT_EQ(e.mpMean->text(), QStringLiteral("3"));
    EXPECT_EQ(e.mpStdDev->text(), QStringLiteral("0.3"));
    EXPECT_EQ(e.mpDraw->mean, 3.0);
    EXPECT_EQ(e.mpDraw->sdev, 0.3);
    EXPECT_TRUE(e.mpMeanSlider->isEnabled());

    // The peak sits in the middle of the range (x = 3 is point 25, at pixel
    // 186), the edges stay low.
    const QImage centred = e.mpDraw->render();
    ASSERT_EQ(centred.size(), QSize(kDrawWidth, kDrawHeight));
    EXPECT_EQ(barTop(centred, 186), 0);
    EXPECT_EQ(QColor(centred.pixel(186, 20)), QColor(Qt::red));
    EXPECT_GT(barTop(centred, 20), kBaseline - 5);
    // What the widget paints is that picture.
    const QImage grabbed = e.mpDraw->grab().toImage();
    EXPECT_EQ(QColor(grabbed.pixel(186, 20)), QColor(Qt::red));
    EXPECT_TRUE(isWhite(grabbed, 20, 20));

    // Typing inside the range moves the slider, which rewrites the field.
    e.onMeanTyped(QStringLiteral("3.5"));
    EXPECT_EQ(e.mpMeanSlider->value(), 75);
    EXPECT_EQ(e.mpMean->text(), QStringLiteral("3.5"));
    EXPECT_EQ(e.mpDraw->mean, 3.5);
    // Outside the range or not a number: nothing moves.
    for (const char* typed : {"5", "1.9", "abc", ""}) {
        e.onMeanTyped(QLatin1String(typed));
        EXPECT_EQ(e.mpMeanSlider->value(), 75) << typed;
        EXPECT_EQ(e.mpDraw->mean, 3.5) << typed;
    }
    // The user's edit of the field goes through textEdited.
    e.mpStdDev->setText(QStringLiteral("1"));
    Q_EMIT e.mpStdDev->textEdited(QStringLiteral("1"));
    EXPECT_EQ(e.mpStdDevSlider->value(), 100);
    EXPECT_EQ(e.mpDraw->sdev, 1.0);
    e.onStdDevTyped(QStringLiteral("0.01")); // below the hundredth of the mean
    EXPECT_EQ(e.mpStdDevSlider->value(), 100);

    // The mean slider moves the peak: at position 25 the mean is 2.5.
    e.mpStdDevSlider->setValue(27);
    e.mpMeanSlider->setValue(25);
    EXPECT_EQ(e.mpMean->text(), QStringLiteral("2.5"));
    EXPECT_EQ(e.mpDraw->mean, 2.5);
    const QImage left = e.mpDraw->render();
    EXPECT_EQ(barTop(left, 89), 0);
    EXPECT_GT(barTop(left, 186), 60);
    // The spread slider widens it: the flank at x = 3 rises.
    const int narrowFlank = barTop(left, 186);
    e.mpStdDevSlider->setValue(100);
    EXPECT_EQ(e.mpStdDev->text(), QStringLiteral("1"));
    EXPECT_EQ(e.mpDraw->sdev, 1.0);
    EXPECT_LT(barTop(e.mpDraw->render(), 186), narrowFlank - 40);
    // The spread's range stayed where the shown mean put it.
    EXPECT_EQ(e.sdevLow(), 0.03);
    EXPECT_EQ(e.sdevHigh(), 1.0);
}

TEST_F(DistEditTest, CurveGeometryPenAndLabels)
{
    DistEditDlg e(&owner);
    open(e, QStringLiteral("C"));
    const QImage image = e.mpDraw->render();
    ASSERT_FALSE(image.isNull());
    // The last point lies at 49/50 of the width (x = 364), the bars shifted
    // left by half a step (3 pixels), so the first bar starts left of the
    // edge and nothing reaches the right edge.
    for (int y = 0; y <= kBaseline; ++y)
        for (int x = 365; x < kDrawWidth; ++x)
            ASSERT_TRUE(isWhite(image, x, y)) << x << "," << y;
    EXPECT_FALSE(isWhite(image, 364, kBaseline));
    EXPECT_FALSE(isWhite(image, 0, kBaseline));
    // The base line and outlines are in the black foreground pen.
    EXPECT_EQ(QColor(image.pixel(186, kBaseline)), QColor(Qt::black));

    // Labels: below the base line, 5 pixels in from either side, "2" on the
    // left, "4" on the right and the name in the middle.
    int first = kDrawWidth;
    int last = -1;
    int middle = 0;
    for (int y = kBaseline + 1; y < kDrawHeight; ++y)
        for (int x = 0; x < kDrawWidth; ++x)
            if (!isWhite(image, x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
                if (std::abs(x - kDrawWidth / 2) < 10)
                    ++middle;
            }
    EXPECT_GE(first, 5);
    EXPECT_LT(first, 15);
    EXPECT_LE(last, kDrawWidth - 5);
    EXPECT_GT(last, kDrawWidth - 20);
    EXPECT_GT(middle, 0);
}

TEST_F(DistEditTest, ExponentialFlatEmptyAndMissingInputs)
{
    // Exponential: mean slider disabled, the highest bar at the left.
    c().distribution = 2;
    c().sdev = 0.5;
    c().mean = 0.5;
    {
        DistEditDlg e(&owner);
        open(e, QStringLiteral("C"));
        EXPECT_FALSE(e.mpMeanSlider->isEnabled());
        const QImage image = e.mpDraw->render();
        EXPECT_EQ(barTop(image, 2), 0);
        EXPECT_GT(barTop(image, 300), barTop(image, 100));
        EXPECT_GT(barTop(image, 100), barTop(image, 2));
        // The mean slider's value (2, position 0 of [2, 4]) differs from
        // the spread: apply stores mean = sdev, with the message.
        testing::internal::CaptureStderr();
        e.apply();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("ktfstat: mean!=sdev for exponential"), std::string::npos) << err;
        EXPECT_EQ(c().distribution, 2);
        EXPECT_EQ(c().mean, c().sdev);
        EXPECT_DOUBLE_EQ(c().sdev, distEditSliderValue(e.sdevLow(), e.sdevHigh(), e.mpStdDevSlider->value()));
    }

    // None: fifty equal values, no vertical extent: nothing above the base
    // line but the base line itself.
    c().distribution = 0;
    {
        DistEditDlg e(&owner);
        open(e, QStringLiteral("C"));
        const QImage image = e.mpDraw->render();
        ASSERT_FALSE(image.isNull());
        for (int y = 0; y < kBaseline; ++y)
            ASSERT_TRUE(isWhite(image, 186, y)) << y;
        EXPECT_FALSE(isWhite(image, 186, kBaseline));
    }

    // An empty range (low = high) and a mean of 0 (empty spread range):
    // sliders at 0, no bars, labels only, nothing undefined.
    c().distribution = 1;
    c().rangeLow = 3;
    c().rangeHigh = 3;
    c().mean = 0;
    {
        DistEditDlg e(&owner);
        open(e, QStringLiteral("C"));
        EXPECT_EQ(e.mpMeanSlider->value(), 0);
        EXPECT_EQ(e.mpStdDevSlider->value(), 0);
        const QImage image = e.mpDraw->render();
        ASSERT_FALSE(image.isNull());
        for (int y = 0; y <= kBaseline; ++y)
            for (int x = 0; x < kDrawWidth; ++x)
                ASSERT_TRUE(isWhite(image, x, y)) << x << "," << y;
    }

    // A missing input: the range lookup's line, the form left as it was,
    // nothing painted, apply stores nothing but rebuilds the owner's rows.
    {
        DistEditDlg e(&owner);
        testing::internal::CaptureStderr();
        open(e, QStringLiteral("gone"));
        const QImage image = e.mpDraw->render();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("KTFTechnology::getInputRange: no such input: gone"), std::string::npos) << err;
        EXPECT_TRUE(image.isNull());
        EXPECT_EQ(e.mpMeanMax->text(), QStringLiteral("100.0"));
        EXPECT_EQ(e.mpMean->text(), QString());

        owner.fillList(QStringLiteral("A"));
        owner.mpList->setCurrentRow(0);
        owner.onUpdateMean();
        ASSERT_TRUE(owner.isChanged());
        const double before = t().inputs[0].mean;
        e.apply();
        EXPECT_FALSE(owner.isChanged());
        EXPECT_EQ(t().inputs[0].mean, before);
        EXPECT_EQ(t().inputCount, 3);
    }
}

TEST_F(DistEditTest, ViewButtonCancelLeavesAndApplyOkWrite)
{
    // Cancel after moving both sliders: the technology keeps its values.
    runEditor(QStringLiteral("C"), [&](DistEditDlg& e) {
        EXPECT_TRUE(e.isModal());
        EXPECT_EQ(e.inputName, QStringLiteral("C"));
        EXPECT_EQ(e.mpDraw->inputName, QStringLiteral("C"));
        EXPECT_EQ(e.mpMeanSlider->value(), 50);
        e.mpMeanSlider->setValue(80);
        e.mpStdDevSlider->setValue(90);
        e.mpCancel->click();
    });
    EXPECT_EQ(c().mean, 3.0);
    EXPECT_EQ(c().sdev, 0.3);
    EXPECT_EQ(c().distribution, 1);

    // Apply without touching stores the slider values (the truncated
    // spread), and the owner's rows follow at once, dropping its own edits.
    runEditor(QStringLiteral("C"), [&](DistEditDlg& e) {
        owner.mpList->setCurrentRow(0);
        owner.onUpdateMean();
        ASSERT_TRUE(owner.isChanged());
        e.mpApply->click();
        EXPECT_EQ(c().mean, 3.0);
        EXPECT_DOUBLE_EQ(c().sdev, 0.2919);
        EXPECT_FALSE(owner.isChanged());
        EXPECT_EQ(owner.mpName->text(), QStringLiteral("C"));
        EXPECT_EQ(owner.mpList->item(2)->text(), InputDistribDlg::formatRow("C", {1, 3, c().sdev}));
        // Apply again after a move, then OK: each writes.
        e.mpMeanSlider->setValue(75);
        e.mpApply->click();
        EXPECT_EQ(c().mean, 3.5);
        e.mpMeanSlider->setValue(25);
        e.mpOk->click();
        EXPECT_FALSE(e.isVisible());
    });
    EXPECT_EQ(c().mean, 2.5);
    EXPECT_DOUBLE_EQ(c().sdev, 0.2919);
    EXPECT_EQ(c().distribution, 1);

    // With an empty name the editor opens without an input and its curve
    // draws nothing.
    owner.mpName->clear();
    bool ran = false;
    QTimer::singleShot(0, &owner, [&] {
        auto* e = owner.findChild<DistEditDlg*>();
        ASSERT_NE(e, nullptr);
        ran = true;
        EXPECT_TRUE(e->inputName.isEmpty());
        EXPECT_EQ(e->mpDraw->inputName, QStringLiteral("?"));
        e->reject();
    });
    testing::internal::CaptureStderr();
    ZpTest::attended([this] { owner.mpView->click(); });
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ran);
}

} // namespace
