/*
 * Checks the sections behind the 3D view: model scaling, probe, ruler and general properties. The
 * tests follow their values from the factory state through saving and loading, into the preference
 * tree, and through an import. They share the temporary-store fixture, which puts the section
 * singletons back to factory values before each test, so changes made in one do not reach the
 * next.
 */
#include <framework/settings/tests/testsupport.h>

#include <framework/settings/viewprefs.h>

#include <QTreeWidget>

namespace Zp5d {
namespace Settings {
namespace {

class ViewPrefs : public TestSupport::TempStoreTest {};

TEST_F(ViewPrefs, FactoryValues)
{
    EXPECT_TRUE(CModelView::instance().scaleXEnabled().value());
    EXPECT_TRUE(CModelView::instance().scaleYEnabled().value());
    EXPECT_TRUE(CModelView::instance().scaleZEnabled().value());
    EXPECT_EQ(CModelView::instance().scaleZEnabled().key(), "/ModelView/ScaleZEnabled");
    EXPECT_EQ(CProbe::instance().color().value(), QColor("#FF00FF"));
    EXPECT_EQ(CProbe::instance().xAxisColor().value(), QColor("#FF0000"));
    EXPECT_EQ(CProbe::instance().yAxisColor().value(), QColor("#00FF00"));
    EXPECT_EQ(CProbe::instance().zAxisColor().value(), QColor("#0000FF"));
    EXPECT_EQ(CRuler::instance().color().value(), QColor("#A351CC"));
    EXPECT_EQ(CRuler::instance().tickColor().value(), QColor("#FFFF00"));
    EXPECT_EQ(CRuler::instance().tickColor().path(), "/Ruler/Tick Color");

    CProperties* p = CProperties::instance();
    // This section is reached through a pointer, unlike the others here, so the test stops before
    // using it if it is null.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->backgroundColor().value(), QColor("#FFFFFF"));
    EXPECT_EQ(p->cutlineColor().value(), QColor("#D8D8D8"));
    EXPECT_EQ(p->junctionColor().value(), QColor("#A351CC"));
    EXPECT_EQ(p->zoomColor().value(), QColor("#A351CC"));
    EXPECT_FALSE(p->showAir().value());
    EXPECT_TRUE(p->contourEnabled().value());
    EXPECT_EQ(p->contourWidth().value(), 1);
    EXPECT_EQ(p->contourEnabled().path(), "/Properties/Contour Outline Enabled");
}

TEST_F(ViewPrefs, FactoryFontIsTenPointOpenGLCompatible)
{
    const QFont& font = CProperties::instance()->fontItem().value();
    // Compares addresses: both accessors must give the same item, so a change made through one is
    // seen through the other.
    EXPECT_EQ(&CProperties::instance()->fontItem(), &CProperties::instance()->font());
    EXPECT_EQ(font.pointSize(), 10);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // Tests for equality and not for a single bit, so any further strategy flag would fail. The
    // constant is marked deprecated, hence the warning switched off around this line alone.
    EXPECT_EQ(font.styleStrategy(), QFont::OpenGLCompatible);
#pragma GCC diagnostic pop
    // The family is not fixed by the settings; it follows the application's default font, so the
    // test holds on machines with different fonts.
    EXPECT_EQ(font.family(), QFont().family());
    EXPECT_EQ(CProperties::instance()->fontItem().key(), "/Properties/Font");
}

TEST_F(ViewPrefs, FontAndColoursSurviveTheStore)
{
    CProperties* p = CProperties::instance();
    // A copy: changing it leaves the stored item alone until setValue is called.
    QFont big = p->font().value();
    big.setPointSize(14);
    big.setItalic(true);
    p->font().setValue(big);
    p->gridColor().setValue(QColor(10, 20, 30));
    CProbe::instance().color().setValue(QColor(1, 1, 1));
    saveAll();
    resetAll();
    // Shows that the reset took effect, so the 14 points seen after loading can only have come
    // from the store.
    EXPECT_EQ(p->font().value().pointSize(), 10);
    loadAll();
    // The store's variant encoding keeps only the low byte of the style
    // strategy, so OpenGLCompatible (a no-op in this toolkit) does not survive.
    EXPECT_EQ(p->font().value().toString(), big.toString());
    EXPECT_EQ(p->gridColor().value(), QColor(10, 20, 30));
    EXPECT_EQ(CProbe::instance().color().value(), QColor(1, 1, 1));
}

TEST_F(ViewPrefs, TreeNodesInTableOrder)
{
    // A bare item is enough as parent, without a widget. It deletes its children when it goes out
    // of scope.
    QTreeWidgetItem root;
    CModelView::instance().tree(&root);
    CProbe::instance().tree(&root);
    CProperties::instance()->tree(&root);
    // Sections appear in the order of these calls, which is why the ruler ends up at index 3.
    CRuler::instance().tree(&root);
    ASSERT_EQ(root.childCount(), 4);
    EXPECT_EQ(root.child(0)->text(0), "Model View");
    EXPECT_EQ(root.child(0)->childCount(), 3);
    EXPECT_EQ(root.child(1)->text(0), "Probe");
    EXPECT_EQ(root.child(1)->childCount(), 4);
    EXPECT_EQ(root.child(2)->text(0), "Properties");
    ASSERT_EQ(root.child(2)->childCount(), 19);
    EXPECT_EQ(root.child(2)->child(0)->data(0, kKeyRole).toString(), "/Properties/BackgroundColor");
    // Index 18 is the last of 19, so the font closes the table that the background colour opens.
    EXPECT_EQ(root.child(2)->child(18)->data(0, kKeyRole).toString(), "/Properties/Font");
    EXPECT_EQ(root.child(2)->child(18)->data(0, kValueRole).userType(), int(QMetaType::QFont));
    EXPECT_EQ(root.child(3)->text(0), "Ruler");
    EXPECT_EQ(root.child(3)->childCount(), 2);
}

TEST_F(ViewPrefs, ImportNotifiesOnlyTheTouchedSection)
{
    TestSupport::CRecorder recorder;
    // The mesh width changes, but the ruler colour given here equals its factory value. Both
    // entries are used up, yet only the section whose value changed notifies.
    ImportMap map{{"/Properties/MeshWidth", QVariant(3)}, {"/Ruler/Color", QVariant(QColor("#A351CC"))}};
    importSections(map);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"CProperties"}));
}

} // namespace
} // namespace Settings
} // namespace Zp5d
