/*
 * Checks the smaller sections against a store that the tests fill themselves: values are written
 * through CNativeStore, read with loadAll, and compared through the section's getters. A CRecorder
 * made after loading logs the class name of a section that notifies, so an empty log means
 * silence. The directory tests are driven by tables, the rest check factory values, conversions
 * and wrap-around directly. A CNativeStore has to be destroyed before loadAll, as that is when its
 * pending values are written.
 */
#include <framework/settings/tests/testsupport.h>

#include <framework/settings/general.h>
#include <framework/settings/lights.h>
#include <framework/settings/materials.h>
#include <framework/settings/sequences.h>
#include <framework/settings/tools.h>

#include <functional>

namespace Zp5d {
namespace Settings {
namespace {

using Log = std::vector<std::string>;

CGeneral& general() { return CGeneral::instance(); }

// One of the two directory pairs that follow the remember rule.
struct SDirectoryPair {
    const char* name;
    const char* key;
    // Member pointers let one loop run the same cases on both directories. They are called on
    // general(), as in (general().*pair.get)().
    const QString& (CGeneral::*get)();
    void (CGeneral::*set)(const QString&);
    TItem<QString>& (CGeneral::*item)();
};
const SDirectoryPair kPairs[] = {
    {"working", "/Miscellaneous/WorkingDirectory", &CGeneral::workingDirectory, &CGeneral::setWorkingDirectory,
     &CGeneral::workingDirectoryItem},
    {"image export", "/Miscellaneous/ImageExportWorkingDirectory", &CGeneral::imageExportWorkingDirectory,
     &CGeneral::setImageExportWorkingDirectory, &CGeneral::imageExportWorkingDirectoryItem},
};

struct SRuleCase {
    const char* name;
    bool remember;
    // Written to the store before loading, so it is the item's value when the steps begin.
    const char* stored;
    // Steps: "get", "set:<dir>", "remember:on".
    std::vector<std::string> steps;
    // Empty results count too: "||/f" stands for three gets that returned "", "" and "/f".
    const char* gets;     // what the gets returned, joined by "|"
    const char* run;      // the run's directory at the end
    const char* item;     // the item at the end
};

// The run's directory and the stored item are two values. With remember off, set moves only the
// first: the item stays "/old" while get gives "/d". With it on, set moves both. The last case
// shows that the stored directory is taken at the first get or not at all: turning remember on
// afterwards still gives "", until set supplies "/f".
const SRuleCase kRuleCases[] = {
    {"off: the stored directory is not taken", false, "/old", {"get"}, "", "", "/old"},
    {"off: set then get", false, "/old", {"set:/d", "get"}, "/d", "/d", "/old"},
    {"on: first get takes the stored directory", true, "/d", {"get"}, "/d", "/d", "/d"},
    {"on: set after get moves the item", true, "/d", {"get", "set:/e"}, "/d", "/e", "/e"},
    {"on: set before any get wins", true, "/d", {"set:/e", "get"}, "/e", "/e", "/e"},
    {"switched on after the first get", false, "/d", {"get", "remember:on", "get", "set:/f", "get"}, "||/f", "/f", "/f"},
};

class WorkingDirectory : public TestSupport::TempStoreTest {};

TEST_F(WorkingDirectory, RememberRule)
{
    for (const SDirectoryPair& pair : kPairs) {
        for (const SRuleCase& c : kRuleCases) {
            SCOPED_TRACE(std::string(pair.name) + ": " + c.name);
            {
                // The block ends the store's life, which writes both values before loadAll opens a
                // store of its own.
                CNativeStore store;
                store.setValue("/Miscellaneous/RememberWorkingDirectory", c.remember);
                store.setValue(pair.key, c.stored);
            }
            // Each case needs a fresh start: the last one expects an empty first get, although the
            // case before it ended with "/e".
            createAll();
            loadAll();
            // Made after loadAll, so it hears only what the steps cause.
            TestSupport::CRecorder recorder;
            QStringList gets;
            for (const std::string& step : c.steps) {
                if (step == "get")
                    gets << (general().*pair.get)();
                else if (step == "remember:on")
                    general().rememberWorkingDirectory().setValue(true);
                else
                    (general().*pair.set)(QString::fromStdString(step.substr(4)));
            }
            // Joined before the next line calls the getter once more, so that extra call is not
            // counted.
            EXPECT_EQ(gets.join('|'), c.gets);
            EXPECT_EQ((general().*pair.get)(), c.run);
            EXPECT_EQ((general().*pair.item)().value(), c.item);
            // Neither the setters nor a change of the remember item notifies anyone.
            EXPECT_TRUE(recorder.log.empty());
            // Saving and reading through a new store shows that the item is what gets stored, not
            // the run's directory: in the second case "/old" and not "/d".
            saveAll();
            EXPECT_EQ(CNativeStore().value(pair.key).toString(), c.item);
        }
    }
}

TEST_F(WorkingDirectory, ResetLeavesTheRunDirectoriesAlone)
{
    // Remember is not switched on here, so these calls set the run's directories, which resetAll
    // must not touch, while the two items changed below return to their defaults.
    general().setWorkingDirectory("/run");
    general().setImageExportWorkingDirectory("/img");
    general().exportImageFormat().setValue("JPEG");
    CLegend::instance().graphsPosition().setValue(CLegend::Off);
    resetAll();
    EXPECT_EQ(general().workingDirectory(), "/run");
    EXPECT_EQ(general().imageExportWorkingDirectory(), "/img");
    EXPECT_EQ(general().exportImageFormat().value(), "PNG");
    EXPECT_EQ(CLegend::instance().graphsPosition().value(), CLegend::TopRight);
}

class GeneralAndLegend : public TestSupport::TempStoreTest {};

TEST_F(GeneralAndLegend, FactoryValuesInOperationOrder)
{
    // The section's node hangs below this root on the stack, which deletes it at the end of the
    // test.
    QTreeWidgetItem root;
    QTreeWidgetItem* node = general().tree(&root);
    ASSERT_EQ(node->childCount(), 9);
    // In tree order, which is checked by position: a new item in the middle shifts all later ones.
    const char* keys[] = {"WorkingDirectory", "ImageExportWorkingDirectory", "ExportImageFormat",
                          "RememberWorkingDirectory", "SortQuantity", "NetDopingOption", "MinimumDopingActual",
                          "MinimumDopingClipValue", "LogZero"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(node->child(i)->data(0, kKeyRole).toString(), QString("/Miscellaneous/") + keys[i]);
    // The text shows the display path, the role data the key. They differ in more than spaces:
    // this item is under "General" on screen and "Miscellaneous" in the store.
    EXPECT_EQ(node->child(2)->text(0), "/General/Image Export Format");
    EXPECT_EQ(general().exportImageFormat().value(), "PNG");
    EXPECT_FALSE(general().rememberWorkingDirectory().value());
    EXPECT_TRUE(general().sortQuantity().value());
    EXPECT_EQ(general().netDopingOption().value(), 1);
    EXPECT_TRUE(general().minimumDopingActual().value());
    EXPECT_EQ(general().minimumDopingClipValue().value(), 12.0);
    EXPECT_EQ(general().logZero().value(), 0.0);

    CLegend& legend = CLegend::instance();
    const std::vector<int> positions = {
        legend.contours1Position().value(), legend.contours2Position().value(), legend.contours3Position().value(),
        legend.regionsPosition().value(),   legend.graphsPosition().value(),    legend.vectorsPosition().value(),
        legend.levelsPosition().value()};
    // In the order of the list above: the three contours, regions, graphs, vectors, levels. The 6
    // for graphs is the TopRight that the reset test expects.
    EXPECT_EQ(positions, (std::vector<int>{3, 1, 6, 4, 6, 6, 2}));
    EXPECT_EQ(legend.functionLabel().value(), CLegend::ByName);
    EXPECT_EQ(legend.backgroundType().value(), CLegend::Transparent);
    EXPECT_EQ(legend.borderWidth().value(), 3);
    EXPECT_EQ(legend.precision().value(), 5);
    // One section, two key groups: the background is stored under "Legend", the positions under
    // "LegendOptions".
    EXPECT_EQ(legend.backgroundType().key(), "/Legend/BackgroundType");
    EXPECT_EQ(legend.levelsPosition().key(), "/LegendOptions/LevelsPosition");
}

TEST_F(GeneralAndLegend, OutOfRangePositionIsKept)
{
    // The temporary store is destroyed at the end of the statement, so the value is written before
    // loadAll. Loading neither clamps it nor falls back to the default.
    CNativeStore().setValue("/LegendOptions/RegionsPosition", 7);
    loadAll();
    EXPECT_EQ(int(CLegend::instance().regionsPosition().value()), 7);
}

class Lights : public TestSupport::TempStoreTest {};

// The components come from angles, so they are compared with a tolerance and not exactly.
void expectNear(const QVector3D& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x(), x, 1e-5);
    EXPECT_NEAR(v.y(), y, 1e-5);
    EXPECT_NEAR(v.z(), z, 1e-5);
}

TEST_F(Lights, FactoryDirectionsAndShaderValues)
{
    CLight0& l0 = CLight0::instance();
    CLight1& l1 = CLight1::instance();
    // A unit vector: 0.5 squared and 0.8660254 squared add up to 1.
    expectNear(l0.direction(), 0.0f, 0.5f, 0.8660254f);
    expectNear(l1.direction(), -1.0f, 0.0f, 0.0f);
    // At latitude 90 the direction points straight up and the longitude must drop out.
    for (double longitude : {0.0, 45.0, 270.0})
        expectNear(CLight0::direction(90.0, longitude), 0.0f, 1.0f, 0.0f);

    EXPECT_EQ(l1.color().value(), QColor(Qt::white));
    EXPECT_FLOAT_EQ(l1.shaderIntensity(), 0.53f);
    // Switching the light off affects only what the shader gets: the intensity item keeps 0.53, so
    // switching it on again brings the old brightness back.
    l1.enabled().setValue(false);
    EXPECT_EQ(l1.shaderIntensity(), 0.0f);
    EXPECT_EQ(l1.color().value(), QColor(Qt::white));
    EXPECT_DOUBLE_EQ(l1.intensity().value(), 0.53);
    l1.enabled().setValue(true);
    EXPECT_FLOAT_EQ(l1.shaderIntensity(), 0.53f);

    EXPECT_EQ(l0.latitude().key(), "/Light0/Latitude");
    EXPECT_EQ(l1.longitude().key(), "/Light1/Longitude");
    EXPECT_EQ(l1.longitude().path(), "/Light 1/Longitude");
    EXPECT_EQ(CLight0::pageName(), "Light 0");
}

TEST_F(Lights, ImportTouchesOnlyTheNamedLight)
{
    TestSupport::CRecorder recorder;
    // The second entry is text for the value Light 0 already has. It is taken out of the map like
    // the first, but changes nothing, so only CLight1 notifies.
    ImportMap map{{"/Light1/Latitude", QVariant(45.0)}, {"/Light0/Intensity", QVariant("0.53")}};
    importSections(map);
    EXPECT_EQ(recorder.log, Log{"CLight1"});
    EXPECT_TRUE(map.empty());
}

class Tools : public TestSupport::TempStoreTest {};

TEST_F(Tools, FactoryValuesAndReaders)
{
    CTools& t = CTools::instance();
    EXPECT_EQ(t.cutXAxis().value(), 0);
    EXPECT_EQ(t.probeImpurities().value(), 0);
    EXPECT_EQ(t.pannerJump().value(), 2);
    EXPECT_EQ(t.mousePrecision().value(), 3);
    EXPECT_EQ(t.mousePrecision().path(), "/Tools/Mouse Precision");
    EXPECT_EQ(t.cutXAxisTitle(), "Distance along line");
    // The flag picks the finer step: with the factory jump of 2 the divisor is 4 without it and 16
    // with it.
    EXPECT_EQ(t.panDivisor(false), 4);
    EXPECT_EQ(t.panDivisor(true), 16);
    // The precision of 3 counts digits after the point, so 1234.56 is rounded to 1.235e+03.
    EXPECT_EQ(t.xPositionText(1234.56), "X = 1.235e+03");
    EXPECT_EQ(t.yPositionText(-0.5), "Y = -5.000e-01");
    t.cutXAxis().setValue(CTools::Interface);
    EXPECT_EQ(t.cutXAxisTitle(), "Distance from interface");
    t.cutXAxis().setValue(CTools::Absolute);
    EXPECT_EQ(t.cutXAxisTitle(), "Mesh coordinate");
}

TEST_F(Tools, UnreadableStoredValuesLoadAsZero)
{
    {
        CNativeStore store;
        // Text that is no number replaces the factory value by 0; it does not leave the default of
        // 2 or 3 in place.
        for (const char* key : {"/Tools/CutXAxis", "/Tools/ProbeImpurities", "/Tools/PannerJump", "/Tools/MousePrecision"})
            store.setValue(key, "abc");
    }
    loadAll();
    CTools& t = CTools::instance();
    EXPECT_EQ(t.pannerJump().value(), 0);
    EXPECT_EQ(t.mousePrecision().value(), 0);
    // The readers have to cope with that 0: the divisor becomes 1 and one digit is still shown.
    EXPECT_EQ(t.panDivisor(false), 1);
    EXPECT_EQ(t.positionDigits(), 1);
    // A jump of 9 gives the same divisor as the factory jump of 2.
    t.pannerJump().setValue(9);
    EXPECT_EQ(t.panDivisor(false), 4);
}

class Sequences : public TestSupport::TempStoreTest {};

TEST_F(Sequences, EntriesWrapAroundTheTables)
{
    const SSequenceStyle first = sequenceStyle(0);
    // Entries count from 0, so 30 is the first one past the colour table. It is also a multiple of
    // 5 and 6, so line and mark start over with it.
    const SSequenceStyle thirtieth = sequenceStyle(30);
    EXPECT_EQ(thirtieth.color, first.color);
    EXPECT_EQ(first.color, QColor(255, 0, 0));
    EXPECT_EQ(sequenceStyle(30).mark, CSequenceMarks::instance().item(0).value());
    EXPECT_EQ(sequenceStyle(30).line, CSequenceLines::instance().item(0).value());
    // 31 leaves 1 in all three tables: 31 mod 30, 31 mod 5 and 31 mod 6. It therefore takes the
    // second colour, line and mark.
    const SSequenceStyle s31 = sequenceStyle(31);
    EXPECT_EQ(s31.color, QColor(50, 255, 0));
    EXPECT_EQ(s31.line, CSequenceLines::Solid);
    EXPECT_EQ(s31.mark, CSequenceMarks::Circle);
    EXPECT_EQ(sequenceStyle(6).mark, CSequenceMarks::Cross);
    EXPECT_EQ(sequenceStyle(7).mark, CSequenceMarks::Circle);
    // The items hold one less than what is drawn: 1 gives size 2, and 0 gives line width 1.
    EXPECT_EQ(CSequenceMarks::instance().markSize(), 2);
    EXPECT_EQ(CSequenceMarks::instance().markLineWidth(), 1);
}

TEST_F(Sequences, KeysAndFactoryColours)
{
    CSequenceColors& colors = CSequenceColors::instance();
    EXPECT_EQ(colors.item(20).key(), "/SequenceColors/Twentyfirst");
    EXPECT_EQ(colors.item(20).value(), QColor(249, 219, 239));
    EXPECT_EQ(colors.item(29).key(), "/SequenceColors/Thirtieth");
    EXPECT_EQ(colors.item(29).path(), "/Sequence Colors/Thirtieth");
    EXPECT_EQ(colors.item(29).value(), QColor(60, 60, 60));
    // The first twelve sequence colours repeat the colour cycle of the materials, so a change to
    // one table has to be made in the other.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(colors.item(i).value(), CMaterials::cycleColor(size_t(i))) << i;
    EXPECT_EQ(CSequenceLines::instance().item(4).key(), "/SequenceLines/Fifth");
    EXPECT_EQ(CSequenceMarks::instance().size().key(), "/SequenceMarks/Size");
    EXPECT_EQ(CSequenceMarks::instance().item(5).value(), 5);

    QTreeWidgetItem root;
    QTreeWidgetItem* marks = CSequenceMarks::instance().tree(&root);
    // Six marks, then size and width, in the order of forEachItem.
    ASSERT_EQ(marks->childCount(), 8);
    EXPECT_EQ(marks->child(6)->text(0), "/Sequence Marks/Size");
    EXPECT_EQ(marks->child(7)->text(0), "/Sequence Marks/Width");
}

TEST_F(Sequences, StoredValuesAndImport)
{
    {
        CNativeStore store;
        store.setValue("/SequenceLines/Second", 7);
        store.setValue("/SequenceColors/Third", "not a colour");
    }
    loadAll();
    // The code is kept as stored; only penStyle turns an unknown one into a solid line.
    EXPECT_EQ(CSequenceLines::instance().lineFor(1), 7);
    EXPECT_EQ(CSequenceLines::penStyle(7), Qt::SolidLine);
    EXPECT_EQ(CSequenceLines::penStyle(CSequenceLines::DashDot), Qt::DashDotLine);
    // Text that names no colour loads as an invalid QColor, not as the factory colour. Index 2 is
    // the item called "Third".
    EXPECT_FALSE(CSequenceColors::instance().colorFor(2).isValid());

    TestSupport::CRecorder recorder;
    // Equal to the current value: the entry is used up, yet nobody is notified.
    ImportMap map{{"/SequenceMarks/Size", QVariant(1)}};
    importSections(map);
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(recorder.log.empty());
    // Filled again because the first import emptied the map. The 4 is a real change, so there is
    // one notification and the mark size reads 4 + 1 = 5.
    map = {{"/SequenceMarks/Size", QVariant(4)}};
    importSections(map);
    EXPECT_EQ(recorder.log, Log{"CSequenceMarks"});
    EXPECT_EQ(CSequenceMarks::instance().markSize(), 5);
}

} // namespace
} // namespace Settings
} // namespace Zp5d
