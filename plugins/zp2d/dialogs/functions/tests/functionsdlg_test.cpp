// The Functions dialog edits a store that outlives it: macros added or
// deleted must land in the store at once and in the right row, function rows
// only through Apply, input errors must leave the store as it was, and Apply
// must evaluate over the selected plots and report a failure only when
// nothing succeeded. The Add forms run through a runner that never blocks.

#include <zp2d/dialogs/functions/functionadddlgs.h>
#include <zp2d/dialogs/functions/functionsdlg.h>

#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/view/viewwindows.h>
#include <zp2d/view/view2d.h>
#include <zp2d/main/zp2dplugin.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <framework/views/viewrun.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace Zp2d;
using Zp2dTest::FakeView;
using Zp2dTest::MessageRecorder;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// Quantities of the test meshes, with names no built-in quantity has.
constexpr int kFoo = 7701;
constexpr int kBar = 7702;

QStringList column(const QTableWidget* table, int c)
{
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r)
        out << (table->item(r, c) ? table->item(r, c)->text() : QStringLiteral("<none>"));
    return out;
}

// Resets the static lists before each test, since they would otherwise carry functions from one
// test into the next. It also supplies views over small meshes, scripted answers for the Add forms
// and two separate message logs.
struct FunctionsDialog : ::testing::Test {
    void SetUp() override
    {
        FunctionStore::graphFunctions.clear();
        FunctionStore::impurityFunctions.clear();
        FunctionStore::userMacros.clear();
        // The counts are stored apart from the vectors, so clearing the vectors alone would leave
        // the two out of step.
        FunctionStore::graphFunctionCount = FunctionStore::impurityFunctionCount = FunctionStore::macroCount = 0;
        // Captures messages that go through the store's sink, such as input errors and evaluation
        // failures. Errors raised with reportError arrive in the recorder instead, so tests look
        // in the log that fits the path.
        FunctionStore::setMessageSink([this](QWidget*, const QString& title, const QString& text) {
            boxes << title + QStringLiteral(" | ") + text;
        });
        ImpurityInfo::add(kFoo, QStringLiteral("Foo"), QStringLiteral("u"), false, -1);
        ImpurityInfo::add(kBar, QStringLiteral("Bar"), QString(), false, -1);
    }
    void TearDown() override
    {
        // The installed sink captures this fixture, so it must be gone before the fixture is
        // destroyed.
        FunctionStore::setMessageSink(nullptr);
        // Applied functions are registered as named quantities, and that registry outlives the
        // test. Names still in the lists are unregistered here, so a later test does not resolve
        // them.
        for (const UserFunction& f : FunctionStore::impurityFunctions)
            ImpurityInfo::remove(f.name);
        for (const UserFunction& f : FunctionStore::graphFunctions)
            ElectricalInfo::remove(f.name);
    }

    // A selected (or not) view of a new mesh plot over a three-point slot
    // holding Foo = 1, 2, 3 and Bar = 0, 4, 8.
    FakeView* meshView(bool selected = true, int* slotOut = nullptr)
    {
        // The builder is local, but the slot it filled is addressed by number and stays usable
        // after it goes.
        SlotBuilder b;
        b.points({{0, 0}, {1, 0}, {0, 1}}).quantity(kFoo, {1, 2, 3}).quantity(kBar, {0, 4, 8});
        if (slotOut)
            *slotOut = b.slot();
        return show(PlotTypeMesh, b.slot(), selected);
    }
    FakeView* show(int type, int slot, bool selected = true)
    {
        auto* plot = new Plot();
        plot->setType(type);
        plot->addLevel(slot, QString());
        FakeView* view = fixture.show(plot);
        view->setSelected(selected);
        return view;
    }
    // The next Add form is filled with these texts and answered with `code`.
    void answerForm(const QString& name, const QString& definition, const QString& units = QString(),
                    int code = QDialog::Accepted)
    {
        // The texts are captured by value and the answer stays in place until it is replaced, so a
        // test can open the same form twice without calling this again. Fields are found by object
        // name, which lets one helper serve both Add forms.
        runner.replace([=](QDialog* form) {
            const QList<QLineEdit*> edits = form->findChildren<QLineEdit*>();
            for (QLineEdit* e : edits) {
                if (e->objectName() == QLatin1String("mpName"))
                    e->setText(name);
                else if (e->objectName() == QLatin1String("mpDefinition"))
                    e->setText(definition);
                else if (e->objectName() == QLatin1String("mpUnits"))
                    e->setText(units);
            }
            return code;
        });
    }
    static QTableWidget* table(FunctionsDlg& d, const char* name) { return d.findChild<QTableWidget*>(name); }
    static QComboBox* typeCombo(FunctionsDlg& d) { return d.findChild<QComboBox*>("mpFunctionType"); }
    static double value(int slot, int id, int point)
    {
        // Finds the column of a quantity by its place in quantityIds and reads that column from
        // the first record of the point.
        const KTFStructure* s = ktf_slot(slot);
        const auto it = std::find(s->quantityIds.begin(), s->quantityIds.end(), id);
        EXPECT_NE(it, s->quantityIds.end()) << id;
        return s->nodeValues[size_t(point)][0].values[size_t(it - s->quantityIds.begin())];
    }

    PluginFixture fixture;
    Zp5d::DialogRunnerInPlace runner;
    MessageRecorder reports;
    // Messages received by the store's sink, each as "title | text".
    QStringList boxes;
};

TEST_F(FunctionsDialog, TheViewsPlotChoosesTheFunctionListShown)
{
    FunctionStore::impurityFunctions = {{QStringLiteral("i0"), QStringLiteral("foo"), QStringLiteral("u")}};
    FunctionStore::graphFunctions = {{QStringLiteral("g0"), QStringLiteral("id*2"), QString()},
                                     {QStringLiteral("g1"), QStringLiteral("vg"), QStringLiteral("V")}};
    FunctionStore::impurityFunctionCount = 1;
    FunctionStore::graphFunctionCount = 2;
    FunctionStore::userMacros = {{QStringLiteral("m"), QStringLiteral("1+1")}};
    FunctionStore::macroCount = 1;
    SlotBuilder xy;
    FakeView* graph = show(PlotTypeXY, xy.slot());
    FakeView* mesh = meshView();

    // The type serves two checks: the store's current function type and the combo index must both
    // equal it.
    struct Case {
        const char* what;
        CView* view;
        int type;
        QStringList names;
    };
    const Case cases[] = {
        {"xy graph", graph, Graph, {QStringLiteral("g0"), QStringLiteral("g1")}},
        {"mesh", mesh, Impurity, {QStringLiteral("i0")}},
        {"no view", nullptr, Impurity, {QStringLiteral("i0")}},
    };
    for (const Case& k : cases) {
        // A new dialog for each case, because the function type is chosen in the constructor.
        FunctionsDlg dialog(nullptr, k.view);
        EXPECT_EQ(FunctionStore::currentFunctionType, k.type) << k.what;
        EXPECT_EQ(table(dialog, "mpFunctionTable")->rowCount(), 0) << k.what << ": filled only on request";
        dialog.fillTables();
        EXPECT_EQ(typeCombo(dialog)->currentIndex(), k.type) << k.what;
        EXPECT_EQ(column(table(dialog, "mpFunctionTable"), 0), k.names) << k.what;
        // The macro table does not depend on the type, so the same definition is expected in all
        // three cases.
        EXPECT_EQ(column(table(dialog, "mpMacroTable"), 1), QStringList{QStringLiteral("1+1")}) << k.what;
    }
    // Built again over the graph, since the loop ended without a view and so left the type at
    // Impurity.
    FunctionsDlg dialog(nullptr, graph);
    dialog.fillTables();
    QTableWidget* functions = table(dialog, "mpFunctionTable");
    EXPECT_EQ(functions->horizontalHeaderItem(2)->text(), QStringLiteral("Function Units"));
    EXPECT_EQ(column(functions, 2), (QStringList{QString(), QStringLiteral("V")}));
    EXPECT_EQ(table(dialog, "mpMacroTable")->horizontalHeaderItem(0)->text(), QStringLiteral("Macro Name"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Functions"));
}

TEST_F(FunctionsDialog, AddMacroChecksItsInputAndReplacesByName)
{
    FunctionStore::userMacros = {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}};
    FunctionStore::macroCount = 2;
    FunctionsDlg dialog(nullptr, nullptr);
    dialog.fillTables();

    // With both texts empty the complaint is about the name, which pins the order of the checks.
    // The cancelled form has valid texts, so an unchanged store there shows that the result code
    // is respected.
    struct Case {
        QString name, definition;
        int code;
        QString box; // empty: accepted into the store
    };
    const Case cases[] = {
        {QString(), QStringLiteral("x"), QDialog::Accepted, QStringLiteral("Macro Error | Please enter a macro name!")},
        {QString(), QString(), QDialog::Accepted, QStringLiteral("Macro Error | Please enter a macro name!")},
        {QStringLiteral("c"), QString(), QDialog::Accepted,
         QStringLiteral("Macro Error | Please enter a macro definition!")},
        {QStringLiteral("t"), QStringLiteral("t+1"), QDialog::Accepted,
         QStringLiteral("Macro Error | Macro definition cannot contain macro name")},
        {QStringLiteral("c"), QStringLiteral("3"), QDialog::Rejected, QString()},
    };
    for (const Case& k : cases) {
        boxes.clear();
        answerForm(k.name, k.definition, QString(), k.code);
        dialog.onAddMacro();
        EXPECT_EQ(boxes, k.box.isEmpty() ? QStringList() : QStringList{k.box}) << k.name.toStdString() << "/" << k.definition.toStdString();
        EXPECT_EQ(FunctionStore::macroCount, 2) << "the store is unchanged";
    }

    // A macro of a known name replaces its definition in place and is made current.
    answerForm(QStringLiteral("a"), QStringLiteral("x\ny"));
    dialog.onAddMacro();
    QTableWidget* macros = table(dialog, "mpMacroTable");
    EXPECT_EQ(column(macros, 0), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The line break typed into the definition comes back as a space, so the stored macro stays on
    // one line.
    EXPECT_EQ(column(macros, 1), (QStringList{QStringLiteral("x y"), QStringLiteral("2")}));
    // The replaced macro keeps row 0 and becomes current; the row must not move to the end, where
    // new macros go.
    EXPECT_EQ(macros->currentRow(), 0);

    answerForm(QStringLiteral("c"), QStringLiteral("3"));
    dialog.onAddMacro();
    EXPECT_EQ(column(macros, 0), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(macros->currentRow(), 2);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FunctionsDialog, DeleteNeedsACurrentRowAndRemovesAtOnce)
{
    FunctionStore::userMacros = {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}};
    FunctionStore::macroCount = 2;
    FunctionsDlg dialog(nullptr, nullptr);
    dialog.fillTables();
    QTableWidget* macros = table(dialog, "mpMacroTable");

    // Filling the tables selects nothing, so both deletes start without a current row.
    dialog.onDeleteMacro();
    dialog.onDeleteFunction();
    // These complaints are raised with reportError, so they land in the recorder and not in boxes.
    EXPECT_EQ(reports.lines, (QStringList{QStringLiteral("BOX critical: Macro Error | No item selected!"),
                                          QStringLiteral("BOX critical: Function Error | No item selected!")}));
    EXPECT_EQ(FunctionStore::macroCount, 2);

    macros->setCurrentCell(0, 0);
    dialog.onDeleteMacro();
    EXPECT_EQ(column(macros, 0), QStringList{QStringLiteral("b")});
    // After a is deleted, b moves up to row 0 and is current, so the next delete needs no new
    // selection.
    EXPECT_EQ(macros->currentRow(), 0);
    dialog.onDeleteMacro();
    EXPECT_EQ(FunctionStore::macroCount, 0);
    EXPECT_EQ(macros->currentRow(), -1) << "deleting the last row leaves no current cell";
}

TEST_F(FunctionsDialog, AddedFunctionRowsReachTheStoreOnlyThroughApply)
{
    FunctionsDlg dialog(nullptr, nullptr);
    dialog.fillTables();
    QTableWidget* functions = table(dialog, "mpFunctionTable");

    struct Case {
        QString name, definition, box;
    };
    const Case bad[] = {
        {QString(), QStringLiteral("1"), QStringLiteral("Function Error | Please enter a function name!")},
        {QStringLiteral("f"), QString(), QStringLiteral("Function Error | Please enter a function definition!")},
        {QStringLiteral("Foo2"), QStringLiteral("2*Foo2"),
         QStringLiteral("Function Error | Function definition cannot contain function name")},
    };
    // Each refused form must give one message and leave the table without a row, so a bad entry
    // does not even become pending.
    for (const Case& k : bad) {
        boxes.clear();
        answerForm(k.name, k.definition);
        dialog.onAddFunction();
        EXPECT_EQ(boxes, QStringList{k.box});
        EXPECT_EQ(functions->rowCount(), 0);
    }

    answerForm(QStringLiteral("Twice"), QStringLiteral("2*foo"), QStringLiteral("u"));
    dialog.onAddFunction();
    EXPECT_EQ(column(functions, 1), QStringList{QStringLiteral("2*foo")});
    EXPECT_TRUE(FunctionStore::impurityFunctions.empty()) << "a pending row is not a function yet";

    // Switching the type refills the table from the store: the row is gone.
    dialog.onFunctionTypeActivated(Graph);
    // Two switches are needed to return to the impurity list, and each one refills the table.
    dialog.onFunctionTypeActivated(Impurity);
    EXPECT_EQ(functions->rowCount(), 0);

    // The form gets the answer for Twice again, as the runner still holds it.
    dialog.onAddFunction();
    dialog.apply();
    // There is no view here, so this also shows that Apply stores and registers functions when it
    // has nothing to evaluate.
    ASSERT_EQ(FunctionStore::impurityFunctionCount, 1);
    EXPECT_EQ(FunctionStore::impurityFunctions[0].units, QStringLiteral("u"));
    ImpurityInfo info;
    info.name = QStringLiteral("Twice");
    info.resolve(ByName);
    // The function is in row 0 and therefore gets the first impurity function id.
    EXPECT_EQ(info.id, kFirstImpurityFunctionId);

    // A graph row is stored into the graph list and registered as 5001.
    dialog.onFunctionTypeActivated(Graph);
    answerForm(QStringLiteral("Gain"), QStringLiteral("id/vg"));
    dialog.onAddFunction();
    dialog.apply();
    ASSERT_EQ(FunctionStore::graphFunctionCount, 1);
    ElectricalInfo e;
    e.name = QStringLiteral("Gain");
    e.resolve(ByName);
    EXPECT_EQ(e.id, kFirstGraphFunctionId);
}

// A list at the store's bound takes no more functions: Apply of a table
// with one row too many says why and stores nothing, not even the edits of
// the rows the list holds; with a function deleted the same row fits.
TEST_F(FunctionsDialog, ApplyRefusesATableTheListCannotKeep)
{
    FakeView* view = meshView();
    FunctionStore store;
    // Fills the list exactly to its limit through a plain store object, which writes to the same
    // static lists as the dialog.
    for (int i = 0; i < kMaxUserFunctions; ++i)
        ASSERT_EQ(store.setFunction(Impurity, i, {QStringLiteral("F%1").arg(i), QStringLiteral("foo"), QString()}), 1);
    FunctionsDlg dialog(nullptr, view);
    dialog.fillTables();
    QTableWidget* functions = table(dialog, "mpFunctionTable");
    ASSERT_EQ(functions->rowCount(), kMaxUserFunctions);
    // An edit in a row that would fit by itself. If Apply stored rows one by one until the list
    // was full, this change would show up in the store.
    functions->item(0, 1)->setText(QStringLiteral("bar"));
    answerForm(QStringLiteral("OneMore"), QStringLiteral("2*foo"));
    dialog.onAddFunction();
    // Dropped so that the comparison below sees nothing but what Apply reports.
    reports.lines.clear();
    dialog.apply();
    EXPECT_EQ(reports.lines,
              QStringList{QStringLiteral("BOX critical: Function Error | At most %1 impurity functions can be defined: "
                                         "delete one before adding another.\nThe function table was not applied.")
                              .arg(kMaxUserFunctions)});
    ASSERT_EQ(FunctionStore::impurityFunctions.size(), size_t(kMaxUserFunctions));
    EXPECT_EQ(FunctionStore::impurityFunctions[0].definition, QStringLiteral("foo")) << "nothing is stored";
    EXPECT_EQ(functions->rowCount(), kMaxUserFunctions + 1) << "the rows stay for the user to delete";
    EXPECT_TRUE(boxes.isEmpty()) << "nothing was evaluated";

    functions->setCurrentCell(1, 0);
    // Deleting refills the table from the store, which also discards the pending OneMore row and
    // the edit in row 0. The form is therefore run once more, and the table then has exactly as
    // many rows as the list can hold.
    dialog.onDeleteFunction();
    dialog.onAddFunction();
    reports.lines.clear();
    dialog.apply();
    EXPECT_TRUE(reports.lines.isEmpty()) << reports.lines.join('\n').toStdString();
    ASSERT_EQ(FunctionStore::impurityFunctions.size(), size_t(kMaxUserFunctions));
    EXPECT_EQ(FunctionStore::impurityFunctions.back().name, QStringLiteral("OneMore"));
}

TEST_F(FunctionsDialog, ApplyEvaluatesOverSelectedMeshesAndReportsOnlyTotalFailure)
{
    int selectedSlot = -1, otherSlot = -1;
    FakeView* view = meshView(true, &selectedSlot);
    // The second mesh holds the same data but is not selected, so a new column in it would mean
    // that Apply ignored the selection.
    meshView(false, &otherSlot);
    FunctionStore::userMacros = {{QStringLiteral("two"), QStringLiteral("2")}};
    FunctionStore::macroCount = 1;
    FunctionsDlg dialog(nullptr, view);
    dialog.show();
    dialog.fillTables();
    // Combines a macro, a quantity spelled as registered and one spelled in lower case, so
    // expansion and name lookup are both exercised.
    answerForm(QStringLiteral("Scaled"), QStringLiteral("two * Foo + bar"));
    dialog.onAddFunction();
    dialog.apply();
    // With Foo = 1, 2, 3 and Bar = 0, 4, 8 the expected values are 2, 8 and 14.
    for (int p = 0; p < 3; ++p)
        EXPECT_DOUBLE_EQ(value(selectedSlot, kFirstImpurityFunctionId, p), 2.0 * (p + 1) + 4.0 * p) << p;
    EXPECT_EQ(ktf_impurityindex(otherSlot, kFirstImpurityFunctionId), -1) << "unselected plots are left alone";
    EXPECT_TRUE(boxes.isEmpty());

    // One failing function beside a working one: nothing is reported.
    answerForm(QStringLiteral("Ratio"), QStringLiteral("foo/bar"));
    // Bar is 0 at the first point, so the ratio fails there, while Scaled still evaluates. One
    // success is enough to keep Apply silent.
    dialog.onAddFunction();
    dialog.apply();
    EXPECT_TRUE(boxes.isEmpty());

    // Only failures: the first one is reported.
    FunctionStore::impurityFunctions.erase(FunctionStore::impurityFunctions.begin());
    // The list was changed directly, so its count has to be corrected by hand before the dialog
    // reads either.
    FunctionStore::impurityFunctionCount = 1;
    // Without this refill the table would still list Scaled, and Apply would write it back into
    // the store.
    dialog.fillTables();
    dialog.apply();
    ASSERT_EQ(boxes.size(), 1);
    // The message counts functions from 1, so the failing entry at index 0 is named as function 1.
    EXPECT_EQ(boxes[0], QStringLiteral("Function Error | Impurity function 1 could not be evaluated:\n"
                                       "A division by zero occurred.\n"
                                       "Please re-enter the function expression and try again."));
    dialog.hide();
}

TEST_F(FunctionsDialog, DeletingAFunctionTakesItsQuantityOutOfTheMeshPlots)
{
    int slot = -1;
    FakeView* view = meshView(true, &slot);
    // A second quantity the fallback finds; 5 comes before 100 in the list.
    SlotBuilder(slot).quantity(100, {7, 7, 7}).quantity(5, {9, 9, 9});
    FunctionsDlg dialog(nullptr, view);
    dialog.fillTables();
    answerForm(QStringLiteral("Doubled"), QStringLiteral("2*foo"));
    dialog.onAddFunction();
    dialog.apply();
    // Makes sure that the column exists before the delete; otherwise its absence afterwards would
    // prove nothing.
    ASSERT_GE(ktf_impurityindex(slot, kFirstImpurityFunctionId), 0);
    Plot* plot = view->plot();
    // Sets 0 and 2 both draw the function, because removal treats them differently: the first gets
    // a fallback and the other is switched off.
    plot->display.mesh.contours[0].quantity = kFirstImpurityFunctionId;
    plot->display.mesh.contours[2].quantity = kFirstImpurityFunctionId;

    table(dialog, "mpFunctionTable")->setCurrentCell(0, 0);
    dialog.onDeleteFunction();
    EXPECT_TRUE(FunctionStore::impurityFunctions.empty());
    EXPECT_EQ(ktf_impurityindex(slot, kFirstImpurityFunctionId), -1);
    const KTFStructure* s = ktf_slot(slot);
    for (const auto& records : s->nodeValues)
        EXPECT_EQ(records[0].values.size(), s->quantityIds.size());
    // Quantity 5 was added before the function, and its value at the last point must still be
    // found under its own id.
    EXPECT_DOUBLE_EQ(value(slot, 5, 2), 9.0) << "the other columns keep their values";
    // The mesh has neither -2 nor 115, so 5 is the first candidate that matches, ahead of 100.
    EXPECT_EQ(plot->display.mesh.contours[0].quantity, 5);
    EXPECT_EQ(plot->display.mesh.contours[2].quantity, -1);
    ImpurityInfo info;
    info.name = QStringLiteral("Doubled");
    info.resolve(ByName);
    // The name is unregistered too, so it no longer resolves to an id.
    EXPECT_EQ(info.id, -1);
}

TEST_F(FunctionsDialog, DeletingAGraphFunctionTakesItsCurveOutOfTheXYPlots)
{
    ElectricalInfo::add(9901, QStringLiteral("Vx"), QStringLiteral("V"));
    ElectricalInfo::add(9902, QStringLiteral("Iy"), QStringLiteral("A"));
    // In the shown and expected lists, negative numbers are placeholders that the loop below
    // replaces with real ids.
    struct Case {
        const char* what;
        std::vector<int> shown; // the Cartesian y quantities; -1 stands for the function
        bool functionOnX;
        std::vector<int> expected; // -2 stands for the slot's default y quantity
    };
    const Case cases[] = {
        {"one of two curves", {9902, -1}, false, {9902}},
        {"the only curve", {-1}, false, {-2}},
        {"on the x axis", {9902}, true, {9902}},
    };
    for (const Case& k : cases) {
        SlotBuilder b;
        // Three bias points with Vx = 1, 2, 3 and Iy = 10, 20, 30.
        b.biasSet({9901, 9902}, {{1, 2, 3}, {10, 20, 30}});
        FakeView* view = show(PlotTypeXY, b.slot());
        FunctionsDlg dialog(nullptr, view);
        dialog.fillTables();
        answerForm(QStringLiteral("Gain"), QStringLiteral("iy/vx"));
        dialog.onAddFunction();
        dialog.apply();
        const BiasSet* set = b.data()->tables[0].get();
        // At the third point 30 / 3 gives 10, which shows that the column exists before it is
        // deleted.
        ASSERT_DOUBLE_EQ(set->value(kFirstGraphFunctionId, 2), 10.0) << k.what;

        Cart& cart = view->plot()->display.xy.cart;
        // The axes are set by hand after Apply, so each case starts from a known curve list.
        cart.yCount = int(k.shown.size());
        for (size_t i = 0; i < k.shown.size(); ++i)
            cart.yQuantity[i] = k.shown[i] == -1 ? kFirstGraphFunctionId : k.shown[i];
        cart.xQuantity = k.functionOnX ? kFirstGraphFunctionId : 9901;
        // Row 0 is right in each case, since the previous one deleted its function and left the
        // graph list empty.
        table(dialog, "mpFunctionTable")->setCurrentCell(0, 0);
        dialog.onDeleteFunction();

        EXPECT_TRUE(FunctionStore::graphFunctions.empty()) << k.what;
        EXPECT_EQ(std::count(set->columnIds.begin(), set->columnIds.end(), kFirstGraphFunctionId), 0)
            << k.what << ": the column is gone";
        // The lone curve keeps the count at 1, while the pair drops from 2 to 1.
        ASSERT_EQ(cart.yCount, int(k.expected.size())) << k.what;
        for (size_t i = 0; i < k.expected.size(); ++i)
            EXPECT_EQ(cart.yQuantity[i], k.expected[i] == -2 ? defaultYElectrical(b.slot()) : k.expected[i]) << k.what;
        EXPECT_EQ(cart.xQuantity, k.functionOnX ? defaultXElectrical(b.slot()) : 9901) << k.what;
        // Checked separately because a default that still pointed at the deleted function would
        // satisfy the comparison above.
        EXPECT_NE(cart.xQuantity, kFirstGraphFunctionId) << k.what;
    }
}

TEST_F(FunctionsDialog, ColumnsFollowTheTableWidths)
{
    FunctionsDlg dialog(nullptr, nullptr);
    dialog.fillTables();
    dialog.resize(700, 600);
    // Qt holds back resize events for a hidden widget until it is shown, so the dialog is shown
    // before the second resize, whose widths are then compared.
    dialog.show();
    dialog.resize(800, 640);
    QTableWidget* macros = table(dialog, "mpMacroTable");
    QTableWidget* functions = table(dialog, "mpFunctionTable");
    // The expected widths come from the table's actual width, so the test does not depend on the
    // margins or style of the platform.
    const int w = macros->width();
    EXPECT_EQ(macros->columnWidth(0), w / 3 - 1);
    EXPECT_EQ(macros->columnWidth(1), 2 * w / 3);
    const int f = functions->width();
    EXPECT_EQ(functions->columnWidth(0), f / 4);
    EXPECT_EQ(functions->columnWidth(1), 2 * f / 4);
    EXPECT_EQ(functions->columnWidth(2), f / 4);
    dialog.hide();
}

TEST_F(FunctionsDialog, AddFunctionOffersTheQuantitiesOfTheSelectedPlots)
{
    FakeView* view = meshView();
    // The form takes the type from the store and not from the view, and no Functions dialog was
    // built here to set it.
    FunctionStore::currentFunctionType = Impurity;
    FunctionAddDlg form(nullptr, view);
    auto* quantities = form.findChild<QComboBox*>("mpQuantity");
    QStringList names;
    for (int i = 0; i < quantities->count(); ++i)
        names << quantities->itemText(i);
    EXPECT_TRUE(names.contains(QStringLiteral("Foo")));
    EXPECT_TRUE(names.contains(QStringLiteral("Bar")));

    auto* definition = form.findChild<QLineEdit*>("mpDefinition");
    definition->setText(QStringLiteral("1+XX+2"));
    // Selects the two characters at positions 2 and 3, the "XX", so the first insertion replaces
    // them.
    definition->setSelection(2, 2);
    form.onQuantityActivated(QStringLiteral("Foo"));
    EXPECT_EQ(form.definition(), QStringLiteral("1+Foo+2"));
    // After the first insertion nothing is selected and the cursor stands behind "Foo", so the
    // second name goes in right there and replaces nothing.
    form.onQuantityActivated(QStringLiteral("Foo"));
    EXPECT_EQ(form.definition(), QStringLiteral("1+FooFoo+2"));

    FunctionAddDlg none(nullptr, nullptr);
    EXPECT_EQ(none.findChild<QComboBox*>("mpQuantity")->count(), 0);
    MacroAddDlg macro(nullptr);
    EXPECT_EQ(macro.windowTitle(), QStringLiteral("Add Macro"));
}

TEST_F(FunctionsDialog, EveryFunctionsCommandBuildsAFreshFilledDialog)
{
    FunctionStore::userMacros = {{QStringLiteral("a"), QStringLiteral("1")}};
    FunctionStore::macroCount = 1;
    installFunctionsDialog();
    // Setting a maker returns the one it replaces, so this takes out the maker just installed for
    // the counting wrapper below to call.
    const ViewDialogMaker real = setViewDialogMaker(Zp2d::FunctionsDialog, nullptr);
    ASSERT_TRUE(real);
    int made = 0;
    // The wrapper refers to local variables, so it is taken out again below before they go out of
    // scope.
    setViewDialogMaker(Zp2d::FunctionsDialog, [&](QWidget* parent, CView* v) {
        ++made;
        return real(parent, v);
    });
    FakeView* view = meshView();
    std::vector<QPointer<QDialog>> seen;
    int rows = -1;
    {
        // Replaces the fixture's runner within this block. It looks at the dialog while the
        // command is running, which is the one time the dialog exists.
        const Zp5d::DialogRunnerInPlace looking([&](QDialog* d) {
            EXPECT_NE(dynamic_cast<FunctionsDlg*>(d), nullptr);
            // A QPointer turns null when its dialog is destroyed, which is how the lifetime is
            // checked after the commands.
            seen.emplace_back(d);
            rows = d->findChild<QTableWidget*>("mpMacroTable")->rowCount();
            return d->result();
        });
        ViewWindows windows(view);
        windows.runModalDialog(Zp2d::FunctionsDialog);
        // The maker builds a dialog with empty tables, so one macro row here shows that the
        // command filled it before running it.
        EXPECT_EQ(rows, 1) << "filled before it runs";
        windows.runModalDialog(Zp2d::FunctionsDialog);
    }
    setViewDialogMaker(Zp2d::FunctionsDialog, nullptr);
    EXPECT_EQ(made, 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].isNull() && seen[1].isNull()) << "each lives for its command only";

    // The plug-in's store for reloads reaches the same class-wide lists.
    std::unique_ptr<FunctionsStore> store = pluginServices().makeFunctionsStore(nullptr);
    ASSERT_TRUE(store);
    FunctionStore::impurityFunctions = {{QStringLiteral("f"), QStringLiteral("foo"), QString()}};
    FunctionStore::impurityFunctionCount = 1;
    // The entry was written straight into the static list, and the store sees it without being
    // told.
    EXPECT_EQ(store->functionCount(Impurity), 1);
    EXPECT_EQ(store->functionCount(Graph), 0);
    store->setCurrentKind(Graph);
    EXPECT_EQ(FunctionStore::currentFunctionType, Graph);
    // This entry was never registered as a quantity, so it is taken out before the teardown goes
    // through the list to unregister names.
    FunctionStore::impurityFunctions.clear();
    FunctionStore::impurityFunctionCount = 0;
}

} // namespace
