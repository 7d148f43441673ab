/*
 * Tests a dialog that reads mesh or response-surface data at a clicked point of a plot. The mesh
 * tests share a fixture that loads a square mesh into a slot, shows it in a fake view and attaches
 * the dialog; each test then drives the dialog through probeAt() or its find controls and checks
 * field texts, table cells, marker and highlight. Expected values come from the slot's own data or
 * from small models built in the test. Slots and settings are shared by the whole process, so
 * slots are freed before a plot is built, and the fixture resets the two preferences its tests
 * change.
 */
#include <zp2d/view/tools/tests/square2.h>

#include <zp2d/testsupport/fakes.h>
#include <framework/views/viewrun.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/tools/probecore.h>
#include <zp2d/view/tools/probedlg.h>
#include <zp2d/testsupport/slots.h>

#include <framework/settings/general.h>
#include <framework/settings/settings.h>
#include <framework/settings/tools.h>

#include <QBuffer>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace Zp2d;

namespace {

class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Slots outlive a single test, so whatever an earlier one left loaded is dropped before
        // the mesh takes a slot.
        Zp2dTest::freeAllSlots();
        auto* plot = new Plot();
        plot->setType(PlotTypeMesh);
        slot = ToolsTest::makeSquare2();
        plot->addLevel(slot, QStringLiteral("square2.str"));
        plot->width = 400;
        plot->height = 300;
        // The plot is handed over here and no test deletes it; later changes go through
        // view->plot().
        view = fixture.show(plot);
        dialog = new ProbeDlg(&parent);
        dialog->setView(view);
    }
    void TearDown() override
    {
        // The settings are singletons, so a value left set here would change what the next test
        // sees in the table.
        Zp5d::Settings::CTools::instance().probeImpurities().reset();
        Zp5d::Settings::CGeneral::instance().sortQuantity().reset();
        // Deleting the dialog by hand is compatible with its parent: a QWidget child removes
        // itself from the parent when destroyed, so it is not deleted a second time.
        delete dialog;
    }
    // Column 0 holds the quantity name and, for a mesh plot, columns 1 to 3 the values at the
    // three corners. QTableWidget::item() gives null for a cell that does not exist, so row and
    // column must lie inside the filled table.
    QString cell(int row, int column) const { return dialog->mpTableWidget->item(row, column)->text(); }
    // Looks a quantity up by its displayed name, because row positions depend on the sort
    // preference. Returns the first match, or -1, which must not be passed on to cell().
    int rowOf(const QString& name) const
    {
        for (int r = 0; r < dialog->mpTableWidget->rowCount(); ++r)
            if (cell(r, 0) == name)
                return r;
        return -1;
    }
    // The mode value doubles as the combo box index. A null number leaves the number field as it
    // is, so a find can reuse what an earlier step put there; an empty but non-null string would
    // overwrite it.
    void findMode(int mode, const QString& number = QString())
    {
        dialog->mpFind->setCurrentIndex(mode);
        if (!number.isNull())
            dialog->mpTriNum->setText(number);
        dialog->find();
    }

    // Members are destroyed in reverse order, so the fixture outlives the parent widget; the
    // dialog is already gone by then, deleted in TearDown().
    Zp2dTest::PluginFixture fixture;
    Zp2dTest::MessageRecorder messages;
    QWidget parent;
    int slot = -1;
    Zp2dTest::FakeView* view = nullptr;
    ProbeDlg* dialog = nullptr;
};

TEST_F(ProbeTest, AClickShowsTheTriangleCornersAndCornerValues)
{
    Zp5d::Settings::CGeneral::instance().sortQuantity().setValue(false);
    dialog->probeAt({0.3, 0.3});
    const int index = ktf_findtriangle(slot, KTFPoint{0.3, 0.3});
    // The expected triangle is looked up with the same coordinates as the click, so the test does
    // not depend on how the mesh orders its triangles.
    const KTFTriangle& t = ktf_slot(slot)->triangles[size_t(index)];
    EXPECT_EQ(dialog->mpTriNum->text(), QString::number(t.number));
    // Corners are stored as zero-based node indices but shown counting from one: node 6 reads "7".
    EXPECT_EQ(dialog->mpV[0]->text(), QString::number(t.point0 + 1));
    EXPECT_EQ(dialog->mpV[2]->text(), QString::number(t.point2 + 1));
    EXPECT_EQ(dialog->mpX->text(), QStringLiteral("0.3"));
    EXPECT_EQ(dialog->mpRegion->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog->mpMaterial->text(), QStringLiteral("Silicon"));
    EXPECT_EQ(dialog->marker(), QPointF(0.3, 0.3));
    ASSERT_EQ(dialog->mpTableWidget->rowCount(), 6);
    EXPECT_EQ(dialog->mpTableWidget->horizontalHeaderItem(0)->text(), QStringLiteral("Quantity"));
    EXPECT_EQ(dialog->mpTableWidget->horizontalHeaderItem(3)->text(), QStringLiteral("V3"));
    const int row = rowOf(QStringLiteral("Linear"));
    ASSERT_GE(row, 0);
    for (int k = 0; k < 3; ++k) {
        const double x = dialog->mpXc[k]->text().toDouble();
        const double y = dialog->mpYc[k]->text().toDouble();
        // The linear field is 2x + 3y, so a corner at (1, 1) must show 5. Both sides are parsed
        // back from displayed text, which may be rounded, hence the tolerance.
        EXPECT_NEAR(cell(row, k + 1).toDouble(), 2 * x + 3 * y, 1e-5);
    }
    // Outside every triangle: fields reset, the mark stays.
    dialog->probeAt({3.0, 3.0});
    EXPECT_EQ(dialog->mpTriNum->text(), QStringLiteral("-"));
    EXPECT_EQ(dialog->mpTableWidget->rowCount(), 0);
    EXPECT_EQ(dialog->marker(), QPointF(3.0, 3.0));
}

TEST_F(ProbeTest, LogarithmicValuesUnderTheProbePreference)
{
    Zp2dTest::SlotBuilder b;
    b.points({{0, 0}, {1, 0}, {0, 1}}).region(1).triangle(0, 1, 2, 0).nodes(0);
    // Both quantities get identical corner values, so any difference between their rows comes from
    // the kind of quantity and not from the data.
    b.quantity(ToolsTest::kDoping, {1e15, 0.0, -1e3}).quantity(ToolsTest::kLinear, {1e15, 0.0, -1e3});
    view->plot()->levels[0].slot = b.slot();
    Zp5d::Settings::CTools::instance().probeImpurities().setValue(1);
    dialog->probeAt({0.2, 0.2});
    const int doping = rowOf(QStringLiteral("Doping"));
    const int linear = rowOf(QStringLiteral("Linear"));
    const double logZero = Zp5d::Settings::CGeneral::instance().logZero().value();
    // With the preference on, doping shows the base-10 logarithm of the magnitude: 1e15 gives 15
    // and -1e3 gives 3. Zero has no logarithm and shows the configured logZero value instead. The
    // linear row stays as stored, sign included.
    EXPECT_EQ(cell(doping, 1), QStringLiteral("15"));
    EXPECT_EQ(cell(doping, 2), QString::number(logZero, 'g', 6));
    EXPECT_EQ(cell(doping, 3), QStringLiteral("3"));
    EXPECT_EQ(cell(linear, 1), QStringLiteral("1e+15"));
    EXPECT_EQ(cell(linear, 3), QStringLiteral("-1000"));
    view->plot()->levels[0].slot = slot;
}

TEST_F(ProbeTest, SortedRowsKeepTheSelectedPosition)
{
    Zp5d::Settings::CGeneral::instance().sortQuantity().setValue(true);
    dialog->probeAt({0.3, 0.3});
    QStringList names;
    for (int r = 0; r < dialog->mpTableWidget->rowCount(); ++r)
        names << cell(r, 0);
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
    // The selection is kept by row position: after the second probe refills the table, row 4 must
    // still be the selected one.
    dialog->mpTableWidget->selectRow(4);
    dialog->probeAt({0.7, 0.8});
    ASSERT_FALSE(dialog->mpTableWidget->selectedRanges().isEmpty());
    EXPECT_EQ(dialog->mpTableWidget->selectedRanges().first().topRow(), 4);
}

TEST_F(ProbeTest, FindByNumberCornerAndExtremes)
{
    KTFStructure* s = ktf_slot(slot);
    s->triangles[20].number = 12; // now two triangles numbered 12: 11 and 20
    findMode(ProbeDlg::FindTriangle, QStringLiteral("12"));
    // With a duplicated number the later triangle wins, index 20 over 11, and the mark goes to its
    // first corner.
    EXPECT_EQ(dialog->highlightedTriangle(), 20);
    const KTFTriangle& t = s->triangles[20];
    EXPECT_EQ(dialog->marker(), QPointF(s->points[size_t(t.point0)].x, s->points[size_t(t.point0)].y));
    // No number is passed, so the field still names triangle 12. A corner search marks that corner
    // and drops the triangle highlight.
    findMode(ProbeDlg::FindPoint3);
    EXPECT_EQ(dialog->highlightedTriangle(), -1);
    EXPECT_EQ(dialog->marker(), QPointF(s->points[size_t(t.point2)].x, s->points[size_t(t.point2)].y));
    // A number no triangle has is said as such; a text that is no number is
    // named (it used to be read as 0: "Triangle number 0 could not be found").
    // Either way nothing moves.
    const struct {
        const char* typed;
        int mode;
        const char* said;
    } refused[] = {
        {"999", ProbeDlg::FindTriangle, "Triangle number 999 could not be found"},
        {"abc", ProbeDlg::FindTriangle, "\"abc\" is not a triangle number.\nType the number of a triangle of the mesh."},
        {"-", ProbeDlg::FindPoint2, "\"-\" is not a triangle number.\nType the number of a triangle of the mesh."},
        {"", ProbeDlg::FindPoint1, "\"\" is not a triangle number.\nType the number of a triangle of the mesh."},
        {"1.5", ProbeDlg::FindTriangle, "\"1.5\" is not a triangle number.\nType the number of a triangle of the mesh."},
    };
    const QPointF marked = dialog->marker();
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        messages.lines.clear();
        dialog->mpTriNum->setText(QString::fromLatin1(r.typed));
        findMode(r.mode);
        // Exactly one message per case, which is why the recorder is emptied at the top of the
        // loop; the assert also guards the lines[0] access below.
        ASSERT_EQ(messages.lines.size(), 1);
        EXPECT_EQ(messages.lines[0], QStringLiteral("BOX information: Zephrane Information | ") + QString::fromLatin1(r.said));
        EXPECT_EQ(dialog->marker(), marked);
    }
    messages.lines.clear();
    // The point and corner fields only show: nothing reads what is typed there.
    for (const QLineEdit* shown : {dialog->mpX, dialog->mpY, dialog->mpV[0], dialog->mpXc[1], dialog->mpYc[2]})
        EXPECT_TRUE(shown->isReadOnly()) << shown->objectName().toStdString();
    EXPECT_FALSE(dialog->mpTriNum->isReadOnly());

    // Minimum of the linear field: node 0 at (0, 0); maximum: node 24.
    dialog->probeAt({0.3, 0.3});
    // The extreme search takes its quantity from the selected table row, so a probe has to fill
    // the table and a row must be selected first.
    dialog->mpTableWidget->selectRow(rowOf(QStringLiteral("Linear")));
    findMode(ProbeDlg::FindMinimum);
    EXPECT_EQ(dialog->marker(), QPointF(0.0, 0.0));
    findMode(ProbeDlg::FindMaximum);
    EXPECT_EQ(dialog->marker(), QPointF(1.0, 1.0));
    EXPECT_EQ(dialog->mpX->text(), QStringLiteral("1"));

    // Ties: the first node reaching the extreme wins.
    Zp2dTest::SlotBuilder tie;
    tie.points({{0, 0}, {1, 0}, {0, 1}}).region(1).triangle(0, 1, 2, 0).nodes(0).quantity(ToolsTest::kLinear, {4, 2, 2});
    // The values are 4, 2, 2: the minimum 2 occurs at nodes 1 and 2 and node 1 is returned, while
    // the maximum is node 0. A quantity the slot does not hold gives -1.
    EXPECT_EQ(extremeNode(tie.slot(), ToolsTest::kLinear, false), 1);
    EXPECT_EQ(extremeNode(tie.slot(), ToolsTest::kLinear, true), 0);
    EXPECT_EQ(extremeNode(tie.slot(), 424242, true), -1);
}

TEST_F(ProbeTest, SoundBehaviourOnBadRegionsUnknownRowsAndReloads)
{
    KTFStructure* s = ktf_slot(slot);
    const int index = ktf_findtriangle(slot, KTFPoint{0.3, 0.3});
    s->triangles[size_t(index)].region = 7;
    dialog->probeAt({0.3, 0.3});
    // The triangle is still found, but its region number matches no region of the slot, so region
    // and material fall back to a dash.
    EXPECT_EQ(dialog->mpRegion->text(), QStringLiteral("-"));
    EXPECT_EQ(dialog->mpMaterial->text(), QStringLiteral("-"));

    // A selected row whose name is not a quantity of the slot.
    dialog->mpTableWidget->item(0, 0)->setText(QStringLiteral("Nothing"));
    dialog->mpTableWidget->selectRow(0);
    findMode(ProbeDlg::FindMaximum);
    ASSERT_EQ(messages.lines.size(), 1);
    EXPECT_TRUE(messages.lines[0].contains(QStringLiteral("No impurity selected in list")));
    dialog->mpTableWidget->clearSelection();
    findMode(ProbeDlg::FindMinimum);
    // The recorder was not cleared in between, so the second message is the one for having no row
    // selected at all.
    EXPECT_EQ(messages.lines.size(), 2);

    // A highlight does not survive a reload of the level into another slot.
    findMode(ProbeDlg::FindTriangle, QStringLiteral("5"));
    EXPECT_GE(dialog->highlightedTriangle(), 0);
    const int reloaded = ToolsTest::makeSquare2();
    // The level is switched to the new slot before the old one is freed, so the plot does not
    // refer to a freed slot in between.
    view->plot()->levels[0].slot = reloaded;
    ktf_freeslot(slot);
    EXPECT_EQ(dialog->highlightedTriangle(), -1);
    QImage image(400, 300, QImage::Format_ARGB32);
    // Declared after the image, so the painter is destroyed first; a QPainter must not outlive the
    // device it paints on.
    QPainter painter(&image);
    dialog->paintOverlay(&painter, view); // nothing read from the freed slot
    slot = reloaded;
}

TEST(ProbeGeometry, ObtuseTriangles)
{
    EXPECT_FALSE(isObtuse({0, 0}, {1, 0}, {0, 1}));           // 90, 45, 45
    const double a = 91.0 * M_PI / 180.0;
    // The third corner lies on the unit circle at 91 degrees, which makes the angle at the origin
    // just wider than a right angle.
    EXPECT_TRUE(isObtuse({0, 0}, {1, 0}, {std::cos(a), std::sin(a)}));
    EXPECT_FALSE(isObtuse({0, 0}, {0, 0}, {1, 1}));           // two equal corners
    EXPECT_FALSE(isObtuse({0, 0}, {1, 0}, {0.5, 0.8}));
}

TEST_F(ProbeTest, ObtuseDisplayEndsWithTheNextClickAndHidingClearsTheOverlay)
{
    KTFStructure* s = ktf_slot(slot);
    s->points[6].x = 0.05; // node (1, 1) moved left: some of its triangles turn obtuse
    EXPECT_FALSE(obtuseTriangles(slot).empty());
    findMode(ProbeDlg::FindObtuse);
    EXPECT_EQ(dialog->findMode(), ProbeDlg::FindObtuse);
    // (-1, -1) is the marker's value for "no mark": the obtuse display concerns many triangles and
    // has no single point to show.
    EXPECT_EQ(dialog->marker(), QPointF(-1, -1));
    dialog->probeAt({0.6, 0.6});
    EXPECT_EQ(dialog->findMode(), -1);
    // Qt sends a hide event only to a widget that was visible, so the dialog is shown before it is
    // hidden.
    dialog->show();
    dialog->hide();
    EXPECT_EQ(dialog->marker(), QPointF(-1, -1));
    EXPECT_EQ(dialog->mpTriNum->text(), QStringLiteral("-"));
}

// The view's close drops the mark, the highlight and the find mode taken on
// its plot; the fields keep their texts, copies of what was probed, and
// Find then has nothing to find in.
TEST_F(ProbeTest, AClosedViewTakesTheMarkAlongAndTheFieldsKeepTheirTexts)
{
    findMode(ProbeDlg::FindTriangle, QStringLiteral("1"));
    ASSERT_GE(dialog->highlightedTriangle(), 0);
    dialog->probeAt({0.6, 0.6});
    const QString triangle = dialog->mpTriNum->text();
    const int rows = dialog->mpTableWidget->rowCount();
    ASSERT_NE(triangle, QStringLiteral("-"));
    ASSERT_GT(rows, 0);
    Zp5d::destroyView(view);
    // The view is gone after destroyView(), so the fixture's pointer is cleared; the dialog lives
    // on and is queried below.
    view = nullptr;
    EXPECT_EQ(dialog->marker(), QPointF(-1, -1));
    EXPECT_EQ(dialog->findMode(), -1);
    EXPECT_EQ(dialog->highlightedTriangle(), -1);
    EXPECT_EQ(dialog->mpTriNum->text(), triangle);
    EXPECT_EQ(dialog->mpTableWidget->rowCount(), rows);
    dialog->mpFindBtn->click();
    EXPECT_EQ(dialog->findMode(), -1);
}

// A response-surface plot of two models: one over A and B, one over A and C.
int loadModel(Plot& plot, const char* text)
{
    const int slot = ktf_newslot();
    QBuffer buffer;
    // The data has to be set before open(): QBuffer ignores setData() while it is open.
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(ktfrsm_load(ktf_slot(slot), &buffer), 0);
    ktf_slot(slot)->loadType = KTFLoadResponseSurface;
    plot.addLevel(slot, QString());
    return slot;
}

TEST(ProbeResponseSurface, TwoInputClickListsEveryLevelsModelValue)
{
    Zp2dTest::freeAllSlots();
    Zp2dTest::PluginFixture fixture;
    Zp2dTest::MessageRecorder messages;
    auto* plot = new Plot();
    plot->setType(PlotTypeRsm);
    const int ab = loadModel(*plot, "RSMFILE ab\nOUTPUT vt 0 1\nINPUT A 0 10 5\nINPUT B 0 1 0.5\nMODEL POLY\n"
                                    "LINEAR 20 1\n");
    loadModel(*plot, "RSMFILE ac\nOUTPUT id 0 1\nINPUT A 0 10 5\nINPUT C 0 1 0.5\nMODEL POLY\nLINEAR 2 3\n");
    plot->display.rsm.twoD.xName = QStringLiteral("A");
    plot->display.rsm.twoD.yName = QStringLiteral("B");
    plot->display.rsm.mode = 1;
    plot->width = 400;
    plot->height = 300;
    Zp2dTest::FakeView* view = fixture.show(plot);
    QWidget parent;
    // Declared after its parent, so this stack object is destroyed first; in the other order the
    // parent would try to delete it.
    ProbeDlg dialog(&parent);
    dialog.setView(view);
    dialog.probeAt({2.5, 0.25});
    QTableWidget* table = dialog.mpTableWidget;
    ASSERT_EQ(table->columnCount(), 2);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("Quantity"));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    // The inputs are given in the order of the model's INPUT lines, A then B, matching x and y of
    // the click.
    const double raw[2] = {2.5, 0.25};
    const double expected = ktfrsm_evaluate(*ktf_slot(ab)->rsm, raw);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("vt"));
    EXPECT_EQ(table->item(0, 1)->text(), QString::number(expected, 'g', 6));
    // -1 is what a level shows when it cannot be evaluated, so the first model's value must differ
    // from it for the two rows to be told apart.
    EXPECT_NE(expected, -1.0);
    // The second model has no input B.
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("id"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("-1"));
    EXPECT_EQ(dialog.mpX->text(), QStringLiteral("2.5"));
    EXPECT_EQ(dialog.marker(), QPointF(2.5, 0.25));
    // One input: the point only, an empty table.
    plot->display.rsm.mode = 0;
    dialog.probeAt({3.0, 0.5});
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(dialog.mpX->text(), QStringLiteral("3"));
    Zp2dTest::freeAllSlots();
}

} // namespace
