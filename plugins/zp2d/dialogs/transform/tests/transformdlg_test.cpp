// Plot arithmetic dialogs: a chain evaluated in the wrong order, a result
// with the wrong quantity or scales, a refusal that still makes a data set,
// or a selection that the new view takes over is what fails here.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/utils/cfunction.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/dialogs/transform/transformdlg.h>
#include <zp2d/view/view2d.h>

#include <framework/journal/journal.h>
#include <testsupport/test_paths.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;

// A sample mesh on disk. Tests open it several times, and the copies have matching nodes, which
// node-by-node arithmetic needs.
const QString kMesh = QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str"));

struct TransformTest : ::testing::Test {
    ViewFixture f;

    // Clears the whole list first, because opening a file or running a dialog may leave views
    // selected, and each selected view becomes an operand.
    void selectOnly(std::initializer_list<View*> views)
    {
        for (Zp5d::CView* v : f.manager.list)
            v->setSelected(false);
        for (View* v : views)
            v->setSelected(true);
    }
    // Gives null for a cell that holds no combo box, which is how the tests check that the last
    // row has no operator.
    QComboBox* combo(TransformDlgBase& dlg, int row, int column)
    {
        return qobject_cast<QComboBox*>(dlg.mpTable->cellWidget(row, column));
    }
    // Relies on the manager appending new views, so it must be called after the dialog has made
    // its result and before anything else is opened.
    View* newest() { return dynamic_cast<View*>(f.manager.list.back()); }
    // The result curve of the newest view: x and y columns of its one table.
    std::vector<std::pair<double, double>> resultCurve()
    {
        // Column 0 holds x and column 1 holds y, the order in which the curve dialog fills its
        // single table; a result without a table throws at the at(0) below.
        const KTFStructure* data = ktf_slot(newest()->plot()->levels[0].slot);
        const BiasSet& set = *data->tables.at(0);
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < set.rowCount; ++i)
            points.emplace_back(set.columns[0][size_t(i)], set.columns[1][size_t(i)]);
        return points;
    }
};

// IV files: x 0..4 with Id1 = 0,2,1,3,0 and Id2 = 0,1,0,1,0 (the fixture's),
// or with the values given.
QString ivWith(ViewFixture& f, const QString& name, const char* rows)
{
    // The header is fixed, so every caller passes five rows of three numbers: Vg, Id1 and Id2.
    return f.write(name, QByteArray("IV sweep\n5 3 3\nVg\nId1\nId2\n") + rows);
}

// Checks precedence first and then association to the left, on three curves whose values make a
// wrong order visible. With a = 1, b = 2 and c = 3, a + b * c is 7, while working from left to
// right would give 9.
TEST_F(TransformTest, CurvesCombineWithPrecedenceIntoANewViewAndTheSelectionStays)
{
    View* a = f.open(ivWith(f, "a.dat", "0 1 1\n1 2 2\n2 3 3\n3 4 4\n4 5 5\n"));
    View* b = f.open(ivWith(f, "b.dat", "0 2 1\n1 2 1\n2 2 1\n3 2 1\n4 2 1\n"));
    View* c = f.open(ivWith(f, "c.dat", "0 3 10\n1 3 10\n2 3 10\n3 3 10\n4 3 10\n"));
    ASSERT_TRUE(a && b && c);
    selectOnly({a, b, c});
    TransformXygDlg dlg(nullptr, a);
    dlg.refresh();
    ASSERT_EQ(dlg.mpTable->rowCount(), 3);
    EXPECT_EQ(dlg.mpTable->item(0, 0)->text(), "a.dat");
    EXPECT_EQ(dlg.mpTable->horizontalHeaderItem(2)->text(), "Operator");
    ASSERT_NE(combo(dlg, 0, 2), nullptr);
    EXPECT_EQ(combo(dlg, 0, 2)->count(), 4);
    EXPECT_EQ(combo(dlg, 2, 2), nullptr); // the last row has no operator
    ASSERT_NE(combo(dlg, 1, 1), nullptr);
    ASSERT_GE(combo(dlg, 1, 1)->count(), 1);

    // a + b * c on the first plotted quantity of each: y = a + b * c.
    combo(dlg, 0, 2)->setCurrentIndex(OperatorAdd);
    combo(dlg, 1, 2)->setCurrentIndex(OperatorMultiply);
    // Counted before the click so that exactly one new view can be demanded afterwards.
    const size_t before = f.manager.list.size();
    dlg.mpOk->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(f.manager.list.size(), before + 1);
    const Plot& made = *newest()->plot();
    EXPECT_EQ(made.type, PlotTypeXY);
    EXPECT_EQ(made.title, "Transformed Plot");
    EXPECT_EQ(made.subTitle, "Data From Multiple Files");
    // The quantity combos are left at their first entry, so the three operands agree and the
    // result must keep this id instead of the unknown one.
    const int y0 = a->plot()->quantityId(0);
    const KTFStructure* data = ktf_slot(made.levels[0].slot);
    EXPECT_EQ(data->loadType, 2);
    EXPECT_EQ(data->tables.at(0)->columnIds, (std::vector<int>{a->plot()->display.xy.cart.xQuantity, y0}));
    const auto curve = resultCurve();
    ASSERT_EQ(curve.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const double ya = a->plot()->levels.empty() ? 0 : ktf_slot(a->plot()->levels[0].slot)->tables[0]->value(y0, i);
        EXPECT_DOUBLE_EQ(curve[size_t(i)].first, i);
        EXPECT_DOUBLE_EQ(curve[size_t(i)].second, ya + 2 * 3) << i;
    }
    // The operands must still be selected, and the result must not be: a selected result would
    // turn up as a fourth operand at the next refresh below.
    EXPECT_TRUE(a->isSelected() && b->isSelected() && c->isSelected());
    EXPECT_FALSE(newest()->isSelected());
    EXPECT_TRUE(newest()->journal()->isRecording());
    EXPECT_TRUE(f.boxes.lines.isEmpty());

    // (a - b) - c, and different Y quantities give the unknown quantity -1.
    dlg.refresh();
    // The refresh has rebuilt the cells, so the combos are fetched again and the operators chosen
    // earlier no longer count.
    combo(dlg, 0, 2)->setCurrentIndex(OperatorSubtract);
    combo(dlg, 1, 2)->setCurrentIndex(OperatorSubtract);
    // Picking the second quantity of c makes the Y quantities differ. With a = 1, b = 2 and c = 10
    // the chain gives (1 - 2) - 10 = -11, where grouping from the right would give 9.
    if (combo(dlg, 2, 1)->count() > 1)
        combo(dlg, 2, 1)->setCurrentIndex(1);
    dlg.mpOk->click();
    const auto second = resultCurve();
    const int yc = c->plot()->quantityId(combo(dlg, 2, 1)->currentIndex());
    for (int i = 0; i < 5; ++i) {
        const double ya = ktf_slot(a->plot()->levels[0].slot)->tables[0]->value(y0, i);
        const double yC = ktf_slot(c->plot()->levels[0].slot)->tables[0]->value(yc, i);
        EXPECT_DOUBLE_EQ(second[size_t(i)].second, ya - 2 - yC) << i;
    }
    // Written to hold in both cases: if c offers just one quantity, the ids agree and the common
    // id is expected.
    const int expectedY = yc == y0 ? y0 : -1;
    EXPECT_EQ(ktf_slot(newest()->plot()->levels[0].slot)->tables.at(0)->columnIds[1], expectedY);
}

// Each refusal must show exactly one message and leave the views and data slots as they were. The
// cases run in order on the same two views, so each one starts from what the case before it left
// behind.
TEST_F(TransformTest, CurveRefusalsReportAndMakeNothing)
{
    View* a = f.open(f.ivFile("a.dat"));
    View* b = f.open(f.ivFile("b.dat"));
    ASSERT_TRUE(a && b);
    TransformXygDlg dlg(nullptr, a);
    // Counts the occupied slots among numbers 0 to 99; the same count after the refusals shows
    // that none of them left a data set behind.
    const int slotsBefore = [] {
        int n = 0;
        for (int s = 0; s < 100; ++s)
            n += ktf_slot(s) != nullptr;
        return n;
    }();

    const struct {
        const char* name;
        std::function<void()> prepare;
        const char* text;
    } cases[] = {
        {"one view", [&] { selectOnly({a}); }, "Please select more than one plot!"},
        {"x differs",
         [&] {
             selectOnly({a, b});
             b->plot()->display.xy.cart.xQuantity = b->plot()->display.xy.cart.xQuantity + 1;
         },
         "X quantities don't match!"},
        {"divide by zero",
         [&] {
             // Undoes the change of the previous case; otherwise the x check would refuse first
             // and the division would not be reached.
             b->plot()->display.xy.cart.xQuantity = a->plot()->display.xy.cart.xQuantity;
             selectOnly({a, b});
         },
         "Divide by zero error."},
    };
    for (const auto& c : cases) {
        c.prepare();
        dlg.refresh();
        // With one view selected the table has one row and no operator combo, so there is nothing
        // to set.
        if (dlg.mpTable->rowCount() > 1)
            combo(dlg, 0, 2)->setCurrentIndex(OperatorDivide); // Id1 / Id1 of the fixture holds zeros
        // Drops the messages of earlier cases, so that the count of one below belongs to this
        // click alone.
        f.boxes.lines.clear();
        const size_t views = f.manager.list.size();
        dlg.mpOk->click();
        // QDialog starts out with the result Rejected, so it is the message and the unchanged view
        // count that tell a refusal from a click that did nothing.
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << c.name;
        ASSERT_EQ(f.boxes.lines.size(), 1) << c.name;
        EXPECT_TRUE(f.boxes.lines[0].contains("Transform XYG Error")) << f.boxes.lines[0].toStdString();
        EXPECT_TRUE(f.boxes.lines[0].contains(QLatin1String(c.text))) << f.boxes.lines[0].toStdString();
        EXPECT_EQ(f.manager.list.size(), views) << c.name;
    }
    int slotsAfter = 0;
    for (int s = 0; s < 100; ++s)
        slotsAfter += ktf_slot(s) != nullptr;
    EXPECT_EQ(slotsAfter, slotsBefore);

    // No button is made the default: Return goes to Cancel, the first in the
    // row, which closes the dialog without computing.
    selectOnly({a});
    dlg.refresh();
    // The dialog has to be visible first, or the later check that it closed would hold without the
    // key press doing anything.
    dlg.show();
    f.boxes.lines.clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &enter);
    // Just one view is selected, so if Return had reached OK, the refusal asking for more than one
    // plot would be recorded here.
    EXPECT_TRUE(f.boxes.lines.empty());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.mpOk->isDefault());
    dlg.hide();
}

TEST_F(TransformTest, LogarithmicAxesCarryOverOnlyWhenEveryOperandHasThem)
{
    // The x values start at 1 rather than 0 because a logarithmic axis has no place for zero.
    View* a = f.open(ivWith(f, "a.dat", "1 1 1\n2 2 2\n3 3 3\n4 4 4\n5 5 5\n"));
    View* b = f.open(ivWith(f, "b.dat", "1 1 1\n2 2 2\n3 3 3\n4 4 4\n5 5 5\n"));
    ASSERT_TRUE(a && b);
    selectOnly({a, b});
    TransformXygDlg dlg(nullptr, a);
    // The first pass has both x axes logarithmic, the second only that of a. Both passes use the
    // same selection, since the dialog restores it after making its view, and the operator stays
    // at the first entry, addition.
    for (int linear = 0; linear < 2; ++linear) {
        a->plot()->display.xy.cart.xLog = 1;
        b->plot()->display.xy.cart.xLog = linear ? 0 : 1;
        dlg.refresh();
        dlg.mpOk->click();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(newest()->plot()->display.xy.cart.xLog, linear ? 0 : 1);
        // Identical curves added: twice the values at the same x.
        const auto curve = resultCurve();
        ASSERT_EQ(curve.size(), 5u);
        EXPECT_DOUBLE_EQ(curve[2].first, 3);
    }
}

// Doubling the values of b makes the order of evaluation visible: for v = 3, v + 2v * v is 21,
// while (v + 2v) * v would be 27.
TEST_F(TransformTest, MeshesCombineNodeByNodeIntoCustomQuantities)
{
    View* a = f.open(kMesh);
    View* b = f.open(kMesh);
    View* c = f.open(kMesh);
    ASSERT_TRUE(a && b && c);
    for (View* v : {a, b, c})
        ASSERT_GE(v->plot()->display.mesh.contours[0].quantity, 0);
    // The quantity of the first contour layer is the one the mesh dialog combines; the file must
    // supply it for the three views.
    const int q = a->plot()->display.mesh.contours[0].quantity;
    // b's values doubled: a + b * c = v + 2v * v at every node.
    KTFStructure* second = ktf_slot(b->plot()->levels[0].slot);
    // The position in quantityIds is also the index into each record's values. A missing quantity
    // gives the list's size, which the assertion below stops before it is used as an index.
    const int pos = int(std::find(second->quantityIds.begin(), second->quantityIds.end(), q) - second->quantityIds.begin());
    ASSERT_LT(pos, int(second->quantityIds.size()));
    for (auto& point : second->nodeValues)
        for (KTFNodeValues& node : point)
            node.values[size_t(pos)] *= 2.0;

    selectOnly({a, b, c});
    Transform2DDlg dlg(nullptr, a);
    dlg.refresh();
    ASSERT_EQ(dlg.mpTable->rowCount(), 3);
    ImpurityInfo name;
    name.id = q;
    name.resolve(ById);
    // The mesh table shows the quantity as a plain item and not as a combo box, so its text is
    // compared with the resolved name.
    EXPECT_EQ(dlg.mpTable->item(1, 1)->text(), name.name);
    combo(dlg, 0, 2)->setCurrentIndex(OperatorAdd);
    combo(dlg, 1, 2)->setCurrentIndex(OperatorMultiply);
    dlg.mpOk->click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << f.boxes.lines.join("\n").toStdString();
    const Plot& made = *newest()->plot();
    const int custom = made.display.mesh.contours[0].quantity;
    // Custom ids start at 1000 and their names count from 1, so id 1000 is called "Custom Quantity
    // #1". The checks are relative to the id found, because ids used up earlier in the process
    // shift it.
    EXPECT_GE(custom, 1000);
    EXPECT_TRUE(made.flags[1] & 0x8);
    ImpurityInfo info;
    info.id = custom;
    info.resolve(ById);
    EXPECT_EQ(info.name, QStringLiteral("Custom Quantity #%1").arg(custom - 999));
    const KTFStructure* first = ktf_slot(a->plot()->levels[0].slot);
    const KTFStructure* result = ktf_slot(made.levels[0].slot);
    // The result lists the custom quantity among its other quantities, so its position is looked
    // up separately from that of the operand.
    const int at = int(std::find(result->quantityIds.begin(), result->quantityIds.end(), custom) - result->quantityIds.begin());
    ASSERT_LT(at, int(result->quantityIds.size()));
    for (size_t p = 0; p < result->nodeValues.size(); ++p)
        for (size_t r = 0; r < result->nodeValues[p].size(); ++r) {
            // Read from the data of a, which was left unchanged; b now holds twice this value and
            // c holds the same one.
            const double v = first->nodeValues[p][r].values[size_t(pos)];
            EXPECT_DOUBLE_EQ(result->nodeValues[p][r].values[size_t(at)], v + 2 * v * v);
        }
    // Nothing of the result's set-up is an undo step; operands stay selected.
    EXPECT_FALSE(newest()->journal()->canUndo());
    EXPECT_TRUE(a->isSelected() && b->isSelected() && c->isSelected());
    EXPECT_FALSE(newest()->isSelected());

    // The next arithmetic takes the next id and number.
    selectOnly({a, c});
    dlg.refresh();
    combo(dlg, 0, 2)->setCurrentIndex(OperatorSubtract);
    dlg.mpOk->click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // Only the new id matters here: it must follow the last one, not reuse it.
    EXPECT_EQ(newest()->plot()->display.mesh.contours[0].quantity, custom + 1);
}

// Covers a selection that is too small and meshes whose nodes do not match; both must end in a
// message and a rejected dialog.
TEST_F(TransformTest, MeshRefusals)
{
    View* a = f.open(kMesh);
    View* b = f.open(kMesh);
    ASSERT_TRUE(a && b);
    Transform2DDlg dlg(nullptr, a);
    selectOnly({a});
    dlg.refresh();
    dlg.mpOk->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    ASSERT_FALSE(f.boxes.lines.isEmpty());
    EXPECT_TRUE(f.boxes.lines.back().contains("Transform2D Error"));
    EXPECT_TRUE(f.boxes.lines.back().contains("Please select more than one plot!"));

    // A right operand with fewer value records at a node.
    KTFStructure* second = ktf_slot(b->plot()->levels[0].slot);
    // Looks for a node that has records, because clearing an empty one would leave the two meshes
    // alike and nothing would be refused.
    size_t node = 0;
    while (node < second->nodeValues.size() && second->nodeValues[node].empty())
        ++node;
    ASSERT_LT(node, second->nodeValues.size());
    second->nodeValues[node].clear();
    selectOnly({a, b});
    dlg.refresh();
    // Counted after the operands are open, so that a view made in spite of the refusal would show.
    const size_t views = f.manager.list.size();
    dlg.mpOk->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(f.boxes.lines.back().contains("Meshes are different."));
    EXPECT_EQ(f.manager.list.size(), views);
}

} // namespace
