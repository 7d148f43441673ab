// The colour pages edit thirteen drawing colours and thirty sequence colours
// through swatch cells, the line and mark pages map combo indices to codes.
// Each page announces its one section once per apply with changes, and never
// stores a code its list cannot show.

#include <framework/preferences/tests/prefstestsupport.h>

#include <framework/preferences/colorpanels.h>
#include <framework/settings/sequences.h>
#include <framework/settings/viewprefs.h>

#include <QLabel>
#include <QPushButton>

using namespace Zp5d;
using namespace Zp5d::Test;
using namespace Zp5d::Settings;

namespace {

// Reaches the colour tables through the widgets in column 1, which hold both the button and the
// swatch label. The helpers do not check for null, so the row must exist and carry such a cell
// widget. The scripted dialogs supply the colours that a click on a button would otherwise ask the
// user for.
class ColorPanelsTest : public PrefsTest {
protected:
    static QPushButton* button(QTableWidget* table, int row) { return table->cellWidget(row, 1)->findChild<QPushButton*>(); }
    static QColor swatch(QTableWidget* table, int row)
    {
        // Reads the colour the label actually paints, so the tests see what the user sees and not
        // what is stored.
        return table->cellWidget(row, 1)->findChild<QLabel*>()->palette().color(QPalette::Window);
    }
    CScriptedDialogs dialogs;
};

// Ties each table row to one stored item in both directions: the item's value shows in the swatch,
// and a colour picked in the row comes back to that same item.
TEST_F(ColorPanelsTest, TheDrawingColourRowsEditTheirItems)
{
    ColorsPropPnl panel(nullptr);
    CProperties& p = *CProperties::instance();
    QTableWidget* general = panel.form().m_pGeneralTableWidget;
    QTableWidget* structure = panel.form().m_pStructureTableWidget;
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Colors"));
    EXPECT_EQ(general->selectionMode(), QAbstractItemView::NoSelection);
    ASSERT_EQ(general->rowCount(), 2);
    ASSERT_EQ(structure->rowCount(), 11);
    // The order here is the expected row order. Labels and items do not always share a name:
    // "Outlines" edits contourColor.
    const QList<QPair<QString, TItem<QColor>*>> rows = {
        {"Cutline", &p.cutlineColor()},   {"Depletion", &p.depletionColor()}, {"Edge", &p.edgeColor()},
        {"Electrode", &p.electrodeColor()}, {"Grid", &p.gridColor()},       {"Junction", &p.junctionColor()},
        {"Mesh", &p.meshColor()},         {"Outlines", &p.contourColor()},    {"Ray traces", &p.rayColor()},
        {"Vector sets", &p.vectorColor()}, {"Zoom", &p.zoomColor()}};
    for (int row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(structure->item(row, 0)->text(), rows[row].first);
        EXPECT_EQ(swatch(structure, row), rows[row].second->value()) << row;
    }
    EXPECT_EQ(general->item(1, 0)->text(), QStringLiteral("Foreground"));

    // Each row's colour lands in its own item.
    for (int row = 0; row < rows.size(); ++row)
        dialogs.colors.push_back(QColor(row, 100, 200));
    // The clicks use up the queued colours in order. The red channel carries the row number, so
    // row 3 must end with (3, 100, 200) and two swapped items would be noticed.
    for (int row = 0; row < rows.size(); ++row)
        button(structure, row)->click();
    // Row 0 of the general table is the background, as the check on backgroundColor below shows;
    // row 1 is "Foreground".
    dialogs.colors = {QColor(9, 9, 9)};
    button(general, 0)->click();
    // Created only now, so the log covers apply alone: twelve edited colours, one notice.
    CNoticeRecorder notices;
    panel.apply();
    EXPECT_EQ(notices.log, std::vector<std::string>{"CProperties"});
    for (int row = 0; row < rows.size(); ++row)
        EXPECT_EQ(rows[row].second->value(), QColor(row, 100, 200)) << rows[row].first.toStdString();
    EXPECT_EQ(p.backgroundColor().value(), QColor(9, 9, 9));
    // The first apply left nothing pending, so the log must still hold its single notice.
    panel.apply();
    EXPECT_EQ(notices.log.size(), 1u);
}

// Follows a picked colour through revert, through a choice equal to the stored one, and through a
// real change, with the last row as the boundary case.
TEST_F(ColorPanelsTest, CancelRestoresTheSwatchAndTheSameColourIsNoChange)
{
    SeqColPnl panel(nullptr);
    QTableWidget* table = panel.form().m_pColorsTableWidget;
    CSequenceColors& colors = CSequenceColors::instance();
    ASSERT_EQ(table->rowCount(), 30);
    // Rows count from 0 and labels from 1, so row 21 reads "22nd"; the three rows cover the
    // endings st, nd and th.
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("1st"));
    EXPECT_EQ(table->item(21, 0)->text(), QStringLiteral("22nd"));
    EXPECT_EQ(table->item(29, 0)->text(), QStringLiteral("30th"));
    // Kept before the first click as the value that revert has to bring back.
    const QColor stored = colors.item(21).value();
    dialogs.colors = {QColor(Qt::magenta)};
    button(table, 21)->click();
    EXPECT_EQ(swatch(table, 21), QColor(Qt::magenta));
    panel.revert();
    EXPECT_EQ(swatch(table, 21), stored);
    EXPECT_EQ(colors.item(21).value(), stored);

    // A colour is picked, yet it equals the stored one, so apply must compare values and not
    // merely note that a button was used.
    dialogs.colors = {stored};
    button(table, 21)->click();
    CNoticeRecorder notices;
    panel.apply();
    EXPECT_TRUE(notices.log.empty());
    dialogs.colors = {QColor(Qt::magenta)};
    button(table, 29)->click();
    panel.apply();
    EXPECT_EQ(colors.item(29).value(), QColor(Qt::magenta));
    EXPECT_EQ(notices.log, std::vector<std::string>{"CSequenceColors"});
}

// Checks the mapping both ways: factory codes to combo texts, then chosen texts to codes and back
// again through revert.
TEST_F(ColorPanelsTest, LineStylesAndMarksMapIndicesToCodes)
{
    SeqLinesPnl lines(nullptr);
    SeqMarksPnl marks(nullptr);
    for (QComboBox* box : {lines.form().mpFirst, lines.form().mpFifth})
        EXPECT_EQ(box->currentText(), QStringLiteral("Solid"));
    // Listed in code order, Cross being 0 and Star 5; each of the six marks starts with the shape
    // of its own position.
    const QStringList shapes = {"Cross", "Circle", "Plus", "Triangle", "Square", "Star"};
    const QList<QComboBox*> markBoxes = {marks.form().mpFirst,  marks.form().mpSecond, marks.form().mpThird,
                                         marks.form().mpFourth, marks.form().mpFifth,  marks.form().mpSixth};
    for (int k = 0; k < markBoxes.size(); ++k)
        EXPECT_EQ(markBoxes[k]->currentText(), shapes[k]);
    // Size and width store the list index, one less than the number shown: "3" is stored as 2.
    EXPECT_EQ(marks.form().mpSize->currentText(), QStringLiteral("2"));
    EXPECT_EQ(marks.form().mpWidth->currentText(), QStringLiteral("1"));

    lines.form().mpFourth->setCurrentText(QStringLiteral("Dot"));
    marks.form().mpThird->setCurrentText(QStringLiteral("None"));
    // The sixth mark already shows "Star", so this line changes nothing.
    marks.form().mpSixth->setCurrentText(QStringLiteral("Star"));
    marks.form().mpFirst->setCurrentText(QStringLiteral("Star"));
    marks.form().mpSize->setCurrentText(QStringLiteral("3"));
    marks.form().mpWidth->setCurrentText(QStringLiteral("3"));
    CNoticeRecorder notices;
    lines.apply();
    marks.apply();
    EXPECT_EQ(notices.log, (std::vector<std::string>{"CSequenceLines", "CSequenceMarks"}));
    EXPECT_EQ(CSequenceLines::instance().item(3).value(), 2);
    // "None" has the code -1, so a negative mark code is not wrong in itself.
    EXPECT_EQ(CSequenceMarks::instance().item(2).value(), -1);
    EXPECT_EQ(CSequenceMarks::instance().item(0).value(), 5);
    EXPECT_EQ(CSequenceMarks::instance().size().value(), 2);
    EXPECT_EQ(CSequenceMarks::instance().width().value(), 2);
    // After an apply, revert reads the stored codes, so the new choices must stay.
    lines.revert();
    marks.revert();
    EXPECT_EQ(lines.form().mpFourth->currentText(), QStringLiteral("Dot"));
    EXPECT_EQ(marks.form().mpThird->currentText(), QStringLiteral("None"));
}

// Puts codes into the sections that no list entry stands for, then checks both what the pages show
// and what an apply without any edit stores.
TEST_F(ColorPanelsTest, CodesOutsideTheListsShowAndStoreTheFactoryDefault)
{
    CSequenceLines::instance().item(0).setValue(7);
    // The largest int would overflow if a page added to it before checking its range.
    CSequenceMarks::instance().item(1).setValue(std::numeric_limits<int>::max());
    // Below -1, the code of "None", and therefore not a valid mark.
    CSequenceMarks::instance().item(4).setValue(-5);
    CSequenceMarks::instance().size().setValue(6);
    CSequenceMarks::instance().width().setValue(-1);
    SeqLinesPnl lines(nullptr);
    SeqMarksPnl marks(nullptr);
    EXPECT_EQ(lines.form().mpFirst->currentText(), QStringLiteral("Solid"));
    // The fallback belongs to the position: the second mark returns to Circle (1) and the fifth to
    // Square (4), not to one common shape.
    EXPECT_EQ(marks.form().mpSecond->currentText(), QStringLiteral("Circle"));
    EXPECT_EQ(marks.form().mpFifth->currentText(), QStringLiteral("Square"));
    EXPECT_EQ(marks.form().mpSize->currentText(), QStringLiteral("2"));
    EXPECT_EQ(marks.form().mpWidth->currentText(), QStringLiteral("1"));
    // No combo was touched, yet apply must replace the stray codes with the defaults on show.
    lines.apply();
    marks.apply();
    EXPECT_EQ(CSequenceLines::instance().item(0).value(), 0);
    EXPECT_EQ(CSequenceMarks::instance().item(1).value(), 1);
    EXPECT_EQ(CSequenceMarks::instance().item(4).value(), 4);
    EXPECT_EQ(CSequenceMarks::instance().size().value(), 1);
    EXPECT_EQ(CSequenceMarks::instance().width().value(), 0);
}

} // namespace
