/*
 * Checks the item model through its public index interface, without showing a window. The fixture
 * builds a tree under the model's root whose callbacks append short texts such as "commit 7" to a
 * log; a test then sends values through setData and compares the returned flag, the cell's new
 * data and the log. Reading the log with take() also empties it, so each check sees only what
 * happened since the last one. The tests outside the fixture build small models without a view, to
 * cover missing callbacks and ownership.
 */
#include <framework/propertyeditor/items.h>
#include <framework/propertyeditor/model.h>

#include <QFont>
#include <QHeaderView>
#include <QPointer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Zp5d {
namespace PropertyEditor {
namespace {

// One tree with a row of every kind; every callback writes to the log.
class ModelTest : public ::testing::Test {
protected:
    // Each item joins its parent as it is constructed, so the order of these lines fixes the row
    // numbers that the Row enum names. The model's root owns the items; the pointers kept here are
    // for looking only.
    ModelTest()
    {
        CRootItem* root = model->rootItem();
        group = new CGroupItem(root, "Display");
        text = new CStringItem(group, "Name", "Region_1");
        fixed = new CFixedStringItem(group, "Material", "Silicon");
        button = new CButtonItem(group, "Defaults", "Reset");
        flag = new CBoolItem(group, "Visible", true);
        combo = new CComboItem(group, "Scale", {"Linear", "Log"}, 1);
        spin = new CIntSpinBoxItem(group, "Width", 1, 10, 3);
        // Has more than six significant digits, so the cell has to round it: 0.000012345678 shows
        // as 1.23457e-05.
        number = new CDoubleItem(group, "Opacity", 0.000012345678);
        color = new CColorItem(group, "Colour", QColor(0x12, 0x34, 0x56));
        // Stays empty in the fixture. It gives the tests a second top-level row, one without
        // children, and a place to hang an extra item.
        other = new CGroupItem(root, "Other");

        text->setPreviewCallback([this](const QString& v) { log("preview " + v); });
        text->setCommitCallback([this](const QString& v) { log("commit " + v); });
        button->setActionCallback([this] { log("action"); });
        flag->setPreviewCallback([this](bool v) { log(QString("preview ") + (v ? "true" : "false")); });
        flag->setCommitCallback([this](bool v) { log(QString("commit ") + (v ? "true" : "false")); });
        combo->setPreviewCallback([this](int v) { log(QString("preview %1").arg(v)); });
        combo->setCommitCallback([this](int v) { log(QString("commit %1").arg(v)); });
        spin->setPreviewCallback([this](int v) { log(QString("preview %1").arg(v)); });
        spin->setCommitCallback([this](int v) { log(QString("commit %1").arg(v)); });
        // QString::arg writes a double with six significant digits by default, so 1234567 is
        // logged as 1.23457e+06.
        number->setPreviewCallback([this](double v) { log(QString("preview %1").arg(v)); });
        number->setCommitCallback([this](double v) { log(QString("commit %1").arg(v)); });
        // The name is logged with its alpha part, so a colour that kept its transparency would be
        // told apart: opaque red reads #ffff0000.
        color->setPreviewCallback([this](const QColor& v) { log("preview " + v.name(QColor::HexArgb)); });
        color->setCommitCallback([this](const QColor& v) { log("commit " + v.name(QColor::HexArgb)); });
    }

    void log(const QString& event) { events.push_back(event.toStdString()); }
    QModelIndex groupIndex() const { return model->index(0, 0); }
    QModelIndex cell(int row, int column = 1) const { return model->index(row, column, groupIndex()); }
    std::vector<std::string> take() { return std::exchange(events, {}); }

    // The model's initializer takes the address of this view, and the view, as Qt parent, deletes
    // the model; the fixture needs no delete.
    QTreeView view;
    CModel* model = new CModel(&view);
    CGroupItem* group;
    CStringItem* text;
    CFixedStringItem* fixed;
    CButtonItem* button;
    CBoolItem* flag;
    CComboItem* combo;
    CIntSpinBoxItem* spin;
    CDoubleItem* number;
    CColorItem* color;
    CGroupItem* other;
    std::vector<std::string> events;
};

// Row numbers inside the "Display" group, in the order of the fixture's constructor. Several tests
// loop from TextRow to ColorRow, so a new kind belongs between them, in both places.
enum Row { TextRow, FixedRow, ButtonRow, BoolRow, ComboRow, SpinRow, DoubleRow, ColorRow };

TEST_F(ModelTest, IndexParentAndRowCountFollowTheTree)
{
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 2);
    // One row for each item built under "Display", from the text to the colour.
    EXPECT_EQ(model->rowCount(groupIndex()), 8);
    EXPECT_EQ(model->rowCount(model->index(0, 1)), 0); // value cells have no children
    EXPECT_EQ(model->rowCount(cell(TextRow, 0)), 0);

    // A value cell, in column 1. It leads to the same item as the name cell beside it, and its
    // parent is still the group's cell in column 0.
    const QModelIndex colour = cell(ColorRow);
    EXPECT_EQ(model->item(colour), color);
    EXPECT_EQ(colour.row(), ColorRow);
    EXPECT_EQ(model->parent(colour), groupIndex());
    EXPECT_EQ(model->parent(groupIndex()), QModelIndex());
    EXPECT_EQ(model->parent(QModelIndex()), QModelIndex());
    EXPECT_EQ(model->item(model->index(1, 0)), other);
    EXPECT_EQ(model->parent(model->index(1, 0)), QModelIndex());

    // Nothing exists outside the tree or below a value cell.
    EXPECT_FALSE(model->index(2, 0).isValid());
    // Only columns 0 and 1 exist, so 2 is the first one refused; in the same way row 8 is the
    // first past the group's eight rows.
    EXPECT_FALSE(model->index(0, 2).isValid());
    EXPECT_FALSE(model->index(-1, 0).isValid());
    EXPECT_FALSE(model->index(8, 0, groupIndex()).isValid());
    EXPECT_FALSE(model->index(0, 0, model->index(0, 1)).isValid());
    EXPECT_EQ(model->rowCount(model->index(1, 0)), 0);
}

TEST_F(ModelTest, HeaderNamesTheTwoColumnsOnly)
{
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Property");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Value");
    // The section number goes straight to the root item's data, which has nothing for a third
    // column.
    EXPECT_FALSE(model->headerData(2, Qt::Horizontal).isValid());
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
}

TEST_F(ModelTest, DisplayAndEditValuesByKind)
{
    struct Case {
        int row;
        QVariant display;
        QVariant edit;
    };
    const Case cases[] = {
        {TextRow, "Region_1", "Region_1"},
        {FixedRow, "Silicon", "Silicon"},
        {ButtonRow, "Reset", "Reset"},
        {BoolRow, true, true},
        {ComboRow, "Log", 1},
        {SpinRow, 3, 3},
        {DoubleRow, "1.23457e-05", "1.23457e-05"},
        {ColorRow, QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56)},
    };
    // The two roles differ for the combo row alone: "Log" to show, 1 to edit. The double row gives
    // its formatted text in both roles, not a number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(cell(c.row).data(Qt::DisplayRole), c.display);
        EXPECT_EQ(cell(c.row).data(Qt::EditRole), c.edit);
        EXPECT_EQ(cell(c.row, 0).data(Qt::DisplayRole), model->item(cell(c.row))->data(0));
        // Asks the item directly, since the model makes no index for column 2.
        EXPECT_FALSE(model->item(cell(c.row))->data(2).isValid());
    }
    EXPECT_EQ(groupIndex().data().toString(), "Display");
    // A group has a name but no value, so its second cell is empty.
    EXPECT_FALSE(model->index(0, 1).data().isValid());
    EXPECT_FALSE(QModelIndex().data().isValid());
    EXPECT_FALSE(cell(TextRow).data(Qt::ToolTipRole).isValid());
}

TEST(DoubleFormat, GeneralFormatWithSixDigits)
{
    // The exponent form starts where six digits no longer reach: 100000 has exactly six and stays
    // plain, while 1234567 has seven and is rounded to 1.23457e+06. Small numbers change over as
    // well, as 0.000012345678 does.
    const std::pair<double, const char*> cases[] = {
        {0.1, "0.1"}, {1234567, "1.23457e+06"}, {0.000012345678, "1.23457e-05"},
        {0, "0"}, {-2.5, "-2.5"}, {100000, "100000"}, {1e300, "1e+300"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(CDoubleItem::format(value).toStdString(), text);
}

TEST_F(ModelTest, ComboOutsideItsListShowsNoText)
{
    // The list has one entry, so 3 points past its end. The constructor keeps the number as given:
    // the edit role returns it and the display role gives an empty text. The model reads the tree
    // on each call, so an item added this late is found at once.
    auto* broken = new CComboItem(other, "Broken", {"A"}, 3);
    const QModelIndex index = model->index(0, 1, model->index(1, 0));
    EXPECT_EQ(model->item(index), broken);
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), "");
    EXPECT_EQ(index.data(Qt::EditRole).toInt(), 3);
}

TEST_F(ModelTest, OnlyValueCellsOfEditableKindsAreEditable)
{
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(model->flags(groupIndex()), base);
    EXPECT_EQ(model->flags(model->index(0, 1)), base);
    // Name cells are never editable, whatever the kind. Among the value cells only the fixed text
    // is refused; the button counts as editable because its push button is an editor that has to
    // be opened.
    for (int row = TextRow; row <= ColorRow; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(model->flags(cell(row, 0)), base);
        EXPECT_EQ(model->flags(cell(row)), row == FixedRow ? base : base | Qt::ItemIsEditable);
    }
}

TEST_F(ModelTest, GroupRowsAreBoldDarkRedOnGreyAndEveryRowIsTwentyHigh)
{
    // The header has no sections until the view has a model, so this must come before the resize.
    // The width of 140 then has to turn up in the size hint of column 0.
    view.setModel(model);
    view.header()->resizeSection(0, 140);
    QFont bold = view.font();
    // The model sets the weight as QFont::Bold; the fonts compare equal only if this number means
    // the same weight.
    bold.setWeight(75);
    for (int column = 0; column < 2; ++column) {
        const QModelIndex g = model->index(0, column);
        EXPECT_EQ(qvariant_cast<QFont>(g.data(Qt::FontRole)), bold);
        EXPECT_EQ(qvariant_cast<QColor>(g.data(Qt::BackgroundRole)), QColor(192, 192, 192));
        EXPECT_EQ(qvariant_cast<QColor>(g.data(Qt::ForegroundRole)), QColor(Qt::darkRed));
        const QModelIndex v = cell(BoolRow, column);
        EXPECT_FALSE(v.data(Qt::FontRole).isValid());
        EXPECT_FALSE(v.data(Qt::BackgroundRole).isValid());
        EXPECT_FALSE(v.data(Qt::ForegroundRole).isValid());
        // The height is the same for a group and a property row, and the width follows the header
        // section of the column, not the text in the cell.
        for (const QModelIndex& index : {g, v}) {
            const QSize hint = index.data(Qt::SizeHintRole).toSize();
            EXPECT_EQ(hint.height(), 20);
            EXPECT_EQ(hint.width(), view.header()->sectionSize(column));
        }
    }
    EXPECT_EQ(cell(TextRow, 0).data(Qt::SizeHintRole).toSize().width(), 140);
}

TEST_F(ModelTest, PreviewAndCommitStoreConvertedValuesAndCallTheirCallback)
{
    struct Case {
        int row;
        QVariant value;
        const char* preview; // the event the preview logs
        QVariant shown;      // the edit-role value afterwards
    };
    const Case cases[] = {
        {TextRow, "Oxide", "preview Oxide", "Oxide"},
        {BoolRow, false, "preview false", false},
        {BoolRow, "true", "preview true", true},
        {ComboRow, 0, "preview 0", 0},
        {ComboRow, "1", "preview 1", 1},
        {SpinRow, 7, "preview 7", 7},
        {DoubleRow, "2.5", "preview 2.5", "2.5"},
        {DoubleRow, 1234567.0, "preview 1.23457e+06", "1.23457e+06"},
        {DoubleRow, "abc", "preview 0", "0"},
        {ColorRow, QColor(255, 0, 0, 128), "preview #ffff0000", QColor(Qt::red)}, // alpha is lost
        {ColorRow, "#00ff00", "preview #ff00ff00", QColor(Qt::green)},
    };
    // Each case runs twice with the same value, first as a preview and then as a commit. The
    // preview alone already stores the value, which the first look at the edit role proves. The
    // commit then brings nothing new, yet its callback must still run, so items may not skip a
    // value that equals the stored one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preview);
        EXPECT_TRUE(model->setData(cell(c.row), c.value, PreviewRole));
        EXPECT_EQ(take(), std::vector<std::string>{c.preview});
        EXPECT_EQ(cell(c.row).data(Qt::EditRole), c.shown);
        EXPECT_TRUE(model->setData(cell(c.row), c.value, Qt::EditRole));
        std::string commit = c.preview;
        // "preview" has seven letters, so swapping the first seven turns "preview 2.5" into
        // "commit 2.5" and leaves the value as it was.
        commit.replace(0, 7, "commit");
        EXPECT_EQ(take(), std::vector<std::string>{commit});
        EXPECT_EQ(cell(c.row).data(Qt::EditRole), c.shown);
    }
}

TEST_F(ModelTest, RefusedEditsChangeNothing)
{
    // Column 0, the display role and the rows without a value.
    for (int row = TextRow; row <= ColorRow; ++row) {
        SCOPED_TRACE(row);
        const QVariant before = cell(row).data(Qt::EditRole);
        // The text "1" would suit most of these rows, being in the spin box's range and in the
        // combo's list, so the refusals come from the column or the role and not from the value.
        EXPECT_FALSE(model->setData(cell(row, 0), "1", Qt::EditRole));
        EXPECT_FALSE(model->setData(cell(row, 0), "1", PreviewRole));
        EXPECT_FALSE(model->setData(cell(row), "1", Qt::DisplayRole));
        EXPECT_EQ(cell(row).data(Qt::EditRole), before);
        EXPECT_EQ(cell(row, 0).data().toString(), model->item(cell(row))->data(0).toString());
    }
    EXPECT_FALSE(model->setData(cell(FixedRow), "Oxide", Qt::EditRole));
    EXPECT_FALSE(model->setData(cell(FixedRow), "Oxide", PreviewRole));
    EXPECT_EQ(cell(FixedRow).data().toString(), "Silicon");
    EXPECT_FALSE(model->setData(groupIndex(), "x", Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(0, 1), "x", PreviewRole));
    EXPECT_FALSE(model->setData(QModelIndex(), "x", Qt::EditRole));
    // No index leads to the root, so it is called directly: it must refuse values as the groups
    // do.
    EXPECT_FALSE(model->rootItem()->commit(1, "x"));
    EXPECT_FALSE(model->rootItem()->preview(1, "x"));
    // A choice outside the list, or a number outside the spin box's range,
    // would break the row's invariant and reach the owner: both are refused.
    for (const QVariant& index : {QVariant(2), QVariant(-1), QVariant("5")}) {
        EXPECT_FALSE(model->setData(cell(ComboRow), index, Qt::EditRole)) << index.toString().toStdString();
        EXPECT_FALSE(model->setData(cell(ComboRow), index, PreviewRole)) << index.toString().toStdString();
    }
    EXPECT_EQ(cell(ComboRow).data(Qt::EditRole), 1);
    EXPECT_EQ(cell(ComboRow).data(Qt::DisplayRole), "Log");
    // Just outside the range of 1 to 10 on either side, then a text that converts to a number
    // below it.
    for (const QVariant& value : {QVariant(0), QVariant(11), QVariant("-3")}) {
        EXPECT_FALSE(model->setData(cell(SpinRow), value, Qt::EditRole)) << value.toString().toStdString();
        EXPECT_FALSE(model->setData(cell(SpinRow), value, PreviewRole)) << value.toString().toStdString();
    }
    EXPECT_EQ(cell(SpinRow).data(Qt::EditRole), 3);
    // A text that names no colour is no colour: the cell keeps its own.
    EXPECT_FALSE(model->setData(cell(ColorRow), "no-such-colour", Qt::EditRole));
    EXPECT_EQ(cell(ColorRow).data(Qt::EditRole), QColor(0x12, 0x34, 0x56));
    // Checked once, after all the refusals: not one of them may have reached a callback.
    EXPECT_TRUE(take().empty());
}

TEST_F(ModelTest, ButtonRunsItsActionOnEveryPreviewAndNeverOnCommit)
{
    // For a button the preview role means "clicked", and the value sent with it plays no part, so
    // an empty one will do. Sending it twice must give two actions, since there is no stored state
    // that could make the second one a repeat.
    EXPECT_TRUE(model->setData(cell(ButtonRow), QVariant(), PreviewRole));
    EXPECT_TRUE(model->setData(cell(ButtonRow), QVariant(), PreviewRole));
    EXPECT_FALSE(model->setData(cell(ButtonRow), QVariant(), Qt::EditRole));
    EXPECT_FALSE(model->setData(cell(ButtonRow, 0), QVariant(), PreviewRole));
    EXPECT_EQ(take(), (std::vector<std::string>{"action", "action"}));
    EXPECT_EQ(cell(ButtonRow).data().toString(), "Reset");
}

TEST(ModelCallbacks, UnsetCallbacksAreSkippedAndTheStoreStillSucceeds)
{
    // Without a view there is no Qt parent, so the model lives on the stack and takes its tree
    // with it at the end of the test.
    CModel model(nullptr);
    new CStringItem(model.rootItem(), "Name", "a");
    new CButtonItem(model.rootItem(), "Go", "Run");
    new CColorItem(model.rootItem(), "Colour", Qt::black);
    EXPECT_TRUE(model.setData(model.index(0, 1), "b", PreviewRole));
    EXPECT_TRUE(model.setData(model.index(0, 1), "c", Qt::EditRole));
    EXPECT_EQ(model.index(0, 1).data().toString(), "c");
    // A button without an action still reports success, as the value rows do without their
    // callbacks.
    EXPECT_TRUE(model.setData(model.index(1, 1), QVariant(), PreviewRole));
    EXPECT_TRUE(model.setData(model.index(2, 1), QColor(Qt::blue), Qt::EditRole));
    // Without a view the size hint still has the row height.
    EXPECT_EQ(model.index(0, 0).data(Qt::SizeHintRole).toSize().height(), 20);
}

TEST(ModelOwnership, DeletingTheModelDeletesTheTreeAndItsCallbacks)
{
    auto token = std::make_shared<int>(0);
    QPointer<CModel> model = new CModel(nullptr);
    auto* group = new CGroupItem(model->rootItem(), "G");
    auto* inner = new CGroupItem(group, "H");
    auto* item = new CBoolItem(inner, "B", false);
    item->setCommitCallback([token](bool) {});
    auto* button = new CButtonItem(group, "Go", "Run");
    button->setActionCallback([token] {});
    // One owner here and one inside each of the two stored callbacks make three. Once the model is
    // gone the count must be back at 1, which shows that both items, at different depths, were
    // destroyed.
    EXPECT_EQ(token.use_count(), 3);
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 2);
    // Read from the inside out, the three nested calls walk from "G" to "H" to "B"; the parent of
    // "B" must be "H", here a row that is not at the top level.
    EXPECT_EQ(model->parent(model->index(0, 0, model->index(0, 0, model->index(0, 0)))),
              model->index(0, 0, model->index(0, 0)));
    delete model.data();
    EXPECT_EQ(token.use_count(), 1);
}

} // namespace
} // namespace PropertyEditor
} // namespace Zp5d
