// The Materials page matches rows to entries by name only and rebuilds its
// table from the section on every read; the Structure and Fonts pages share
// the properties section and each notifies it for its own changes.

#include <framework/preferences/tests/prefstestsupport.h>

#include <framework/preferences/materialpanels.h>
#include <framework/settings/materials.h>
#include <framework/settings/viewprefs.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

using namespace Zp5d;
using namespace Zp5d::Test;
using Settings::CMaterials;

namespace {

// The helpers look a cell's widgets up anew on each call, since a rebuilt table has new ones.
// Column 1 holds the colour button and its swatch label, column 2 the check box. The row must
// exist, because the cell widget is used without a null check.
class MaterialPanelsTest : public PrefsTest {
protected:
    static QPushButton* colorButton(QTableWidget* table, int row)
    {
        return table->cellWidget(row, 1)->findChild<QPushButton*>();
    }
    // The colour is taken from the label's palette, so this reads what the page displays and not
    // what the section stores.
    static QColor swatch(QTableWidget* table, int row)
    {
        return table->cellWidget(row, 1)->findChild<QLabel*>()->palette().color(QPalette::Window);
    }
    static QCheckBox* onKey(QTableWidget* table, int row) { return table->cellWidget(row, 2)->findChild<QCheckBox*>(); }

    CScriptedDialogs dialogs;
};

TEST_F(MaterialPanelsTest, TheTableListsEveryMaterialInSectionOrder)
{
    MaterialsPropPnl panel(nullptr);
    QTableWidget* table = panel.form().m_pTableWidget;
    CMaterials& materials = CMaterials::instance();
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Materials"));
    EXPECT_EQ(panel.objectName(), QStringLiteral("MaterialsPropPnlBase"));
    // The loop below uses the row number as the entry index, so the count is settled first and a
    // mismatch ends the test.
    ASSERT_EQ(table->rowCount(), 134);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(1), QHeaderView::ResizeToContents);
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(2), QHeaderView::ResizeToContents);
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QStringLiteral("On Key"));
    for (int row = 0; row < table->rowCount(); ++row) {
        Settings::CMaterialEntry& entry = materials.entry(size_t(row));
        ASSERT_EQ(table->item(row, 0)->text(), entry.name().value()) << row;
        ASSERT_EQ(swatch(table, row), entry.color().value()) << row;
        ASSERT_EQ(onKey(table, row)->isChecked(), entry.onkey().value()) << row;
    }
}

TEST_F(MaterialPanelsTest, AColourWaitsForApplyAndRevertDropsIt)
{
    MaterialsPropPnl panel(nullptr);
    QTableWidget* table = panel.form().m_pTableWidget;
    // A copy is kept, because the entry itself changes once the page is applied.
    const QColor stored = CMaterials::instance().entry(3).color().value();
    // Two answers are queued for two clicks. The invalid QColor is what a cancelled colour dialog
    // returns.
    dialogs.colors = {QColor(1, 2, 3), QColor()};
    colorButton(table, 3)->click();
    EXPECT_EQ(dialogs.colorInitials.front(), stored);
    EXPECT_EQ(swatch(table, 3), QColor(1, 2, 3));
    colorButton(table, 3)->click();  // cancelled: nothing changes
    EXPECT_EQ(swatch(table, 3), QColor(1, 2, 3));
    EXPECT_EQ(CMaterials::instance().entry(3).color().value(), stored);

    panel.revert();
    // The table is fetched from the form again after revert, because reading the section rebuilds
    // it.
    EXPECT_EQ(swatch(panel.form().m_pTableWidget, 3), stored);

    dialogs.colors = {QColor(1, 2, 3)};
    colorButton(panel.form().m_pTableWidget, 3)->click();
    CNoticeRecorder notices;
    panel.apply();
    EXPECT_EQ(CMaterials::instance().entry(3).color().value(), QColor(1, 2, 3));
    EXPECT_EQ(notices.log, std::vector<std::string>{"CMaterials"});
    // Nothing has changed since the last apply, so the log must stay at one notice.
    panel.apply();
    EXPECT_EQ(notices.log.size(), 1u);
}

TEST_F(MaterialPanelsTest, RowsAreMatchedByNameAlone)
{
    CMaterials& materials = CMaterials::instance();
    // The twins follow the 134 existing materials, at entries 134 and 135. They differ in colour
    // so that the test can tell which row was stored last.
    materials.addMaterialEntry("Twin", QColor(Qt::red), true, true);
    materials.addMaterialEntry("Twin", QColor(Qt::green), true, true);
    MaterialsPropPnl panel(nullptr);
    QTableWidget* table = panel.form().m_pTableWidget;
    ASSERT_EQ(table->rowCount(), 136);
    // A renamed row matches no entry and stores nothing.
    table->item(0, 0)->setText("Renamed");
    // The box is flipped so that a write into entry 0 would be visible. The section is read
    // afterwards and still gives the old value, as nothing has been applied.
    onKey(table, 0)->setChecked(!onKey(table, 0)->isChecked());
    const bool first = materials.entry(0).onkey().value();
    // Both twin rows write into the first twin, the later row last.
    onKey(table, 135)->setChecked(false);
    panel.apply();
    EXPECT_EQ(materials.entry(0).onkey().value(), first);
    // Row 134 first writes red and ticked into entry 134, then row 135 finds the same entry by
    // name and writes green and unticked over it. Entry 135 is never reached and keeps its tick.
    EXPECT_FALSE(materials.entry(134).onkey().value());
    EXPECT_TRUE(materials.entry(135).onkey().value());
    EXPECT_EQ(materials.entry(134).color().value(), QColor(Qt::green));
}

TEST_F(MaterialPanelsTest, EntriesAddedSinceAppearAfterTheNextRead)
{
    MaterialsPropPnl panel(nullptr);
    CMaterials::instance().addMaterial("Late");
    // The page does not follow the section by itself; the new entry shows only after reload.
    EXPECT_EQ(panel.form().m_pTableWidget->rowCount(), 134);
    panel.reload();
    ASSERT_EQ(panel.form().m_pTableWidget->rowCount(), 135);
    EXPECT_EQ(panel.form().m_pTableWidget->item(134, 0)->text(), QStringLiteral("Late"));
}

TEST_F(MaterialPanelsTest, TheStructurePageClampsWidthsAndNotifiesOnce)
{
    Settings::CProperties& p = *Settings::CProperties::instance();
    // Both widths lie outside the range of their spin boxes: 9 is shown as 5 and 0 as 1. Only
    // apply puts the bounded numbers into the section.
    p.meshWidth().setValue(9);
    p.contourWidth().setValue(0);
    StructPropPnl panel(nullptr);
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Structure"));
    EXPECT_EQ(panel.form().label->buddy(), panel.form().m_pWidthSpinBox);
    EXPECT_EQ(panel.form().label_2->buddy(), panel.form().m_pMeshWidthSpinBox);
    EXPECT_EQ(panel.form().m_pMeshWidthSpinBox->value(), 5);
    EXPECT_EQ(panel.form().m_pWidthSpinBox->value(), 1);
    EXPECT_TRUE(panel.form().m_pSwitchCheckBox->isChecked());
    EXPECT_FALSE(panel.form().m_pShowAirCheckBox->isChecked());
    panel.form().m_pShowGasCheckBox->setChecked(true);
    CNoticeRecorder notices;
    panel.apply();
    EXPECT_EQ(p.meshWidth().value(), 5);
    EXPECT_EQ(p.contourWidth().value(), 1);
    EXPECT_TRUE(p.showGas().value());
    // Three values change in this apply, both widths and the gas switch, yet the section sends a
    // single notice.
    EXPECT_EQ(notices.log, std::vector<std::string>{"CProperties"});
    panel.apply();
    EXPECT_EQ(notices.log.size(), 1u);
}

TEST_F(MaterialPanelsTest, TheFontsPageShowsTheFamilyInItsFontAndAppliesAChosenOne)
{
    Settings::CProperties& p = *Settings::CProperties::instance();
    FontsPropPnl panel(nullptr);
    QLabel* preview = panel.form().m_pFontPreviewLabel;
    EXPECT_EQ(panel.form().label_3->buddy(), panel.form().m_pFontPushButton);
    EXPECT_EQ(preview->text(), p.font().value().family());
    EXPECT_EQ(preview->font(), p.font().value());
    CNoticeRecorder notices;
    // Showing the stored font must not count as a change, so applying an untouched page notifies
    // nobody.
    panel.apply();
    EXPECT_TRUE(notices.log.empty());

    dialogs.font = QFont("Serif", 17);
    // The dialog offers a font but is declined, so the preview must ignore it. The second click
    // accepts the same font.
    dialogs.fontAccepted = false;
    panel.form().m_pFontPushButton->click();
    EXPECT_EQ(preview->text(), p.font().value().family());
    dialogs.fontAccepted = true;
    panel.form().m_pFontPushButton->click();
    EXPECT_EQ(preview->font().pointSize(), 17);
    EXPECT_EQ(preview->text(), QFont("Serif", 17).family());
    // The preview already shows size 17 while the section keeps its old size until apply.
    EXPECT_NE(p.font().value().pointSize(), 17);
    panel.apply();
    EXPECT_EQ(p.font().value().pointSize(), 17);
    EXPECT_EQ(notices.log, std::vector<std::string>{"CProperties"});
}

} // namespace
