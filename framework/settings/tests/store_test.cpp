/*
 * Checks the settings store as a whole: factory values, saving, loading, resetting, importing and
 * the preference tree. Values live in section singletons; saveAll writes them to the native store
 * and loadAll reads them back. Because the singletons outlast a single test, the StoreOps tests
 * rely on their fixture to restore factory values and redirect the store to a fresh folder first.
 * The one test without that fixture works on the folder named by the environment and so prepares
 * its own starting state.
 */
#include <framework/settings/tests/testsupport.h>

#include <framework/settings/drawing.h>
#include <framework/settings/scene3d.h>

#include <QFile>
#include <QTextStream>
#include <QTreeWidget>

#include <cstdlib>

namespace Zp5d {
namespace Settings {
namespace {

using Log = std::vector<std::string>;

// Keys written by saveAll right after createAll (no shortcuts registered).
const int kFactoryKeyCount = 13 + 9 + 2 + 3 + 2 + 3 + 9 + 11 + 5 + 5 + (1 + 13 + 3) + 134 * 4 + 3 + 4 + 19 + 2 + 30 + 5
    + 8 + 4;

// Returns an empty text when the file can't be opened, so a missing store shows up as zero
// assignments and failed searches, not as a separate error.
QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Counts lines, not equals signs, so a value that itself contains '=' still counts once. Group
// headers such as [TwodPlot] have none and are left out.
int countAssignments(const QString& text)
{
    int n = 0;
    for (const QString& line : text.split('\n'))
        if (line.contains('='))
            ++n;
    return n;
}

// Runs against the store that XDG_CONFIG_HOME names, so that its file can be
// inspected from a shell afterwards.
TEST(Store, SaveAllAfterCreateAllWritesEveryFactoryValue)
{
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    // Covers both an unset and an empty variable. The skip has to come before any store is opened,
    // because the test clears what it opens.
    if (xdg.isEmpty())
        GTEST_SKIP() << "XDG_CONFIG_HOME is not set; the user's own store is left alone";
    QString file;
    {
        // The inner scope ends this store object before saveAll runs; only the file name is
        // carried out of it.
        CNativeStore store;
        file = store.fileName();
        // Must stay ahead of clear(): a failed assertion leaves the test, so a store outside the
        // named folder is never emptied.
        ASSERT_TRUE(file.startsWith(QString::fromLocal8Bit(xdg))) << file.toStdString();
        store.clear();
    }
    createAll();
    saveAll();

    const QString text = readFile(file);
    // The expected total is 690, of which 134 * 4 = 536 belong to the materials. Adding or
    // removing a stored item means changing the matching term of the constant.
    EXPECT_EQ(countAssignments(text), kFactoryKeyCount) << text.toStdString();
    // The line breaks on both sides force a match of the whole line, so a value of 300 or a longer
    // key ending in the same name would not pass.
    EXPECT_TRUE(text.contains("\nContNumColors=30\n"));
    EXPECT_TRUE(text.contains("\nMonitorTime=10\n"));
    EXPECT_TRUE(text.contains("\nDepthCue=2\n"));
    EXPECT_TRUE(text.contains("\nEdgeWidth=1\n"));

    // These changes stay in memory, as nothing saves them. loadAll must therefore replace 77 with
    // the stored 30, and 3.5 with 25.
    C1D2DPlot::instance().contNumColors().setValue(77);
    CCamera::instance().fovy().setValue(3.5f);
    loadAll();
    EXPECT_EQ(C1D2DPlot::instance().contNumColors().value(), 30);
    EXPECT_EQ(CCamera::instance().fovy().value(), 25.0f);
}

class StoreOps : public TestSupport::TempStoreTest {};

TEST_F(StoreOps, FactoryDefaults)
{
    EXPECT_EQ(C1D2DDraw::instance().edgeWidth().value(), 1);
    EXPECT_EQ(C1D2DDraw::instance().graphWidth().value(), 0);
    EXPECT_EQ(C1D2DDraw::instance().linAxisNbrs().value(), 1);
    EXPECT_TRUE(C1D2DDraw::instance().gridUnder().value());
    EXPECT_EQ(C1D2DPlot::instance().monitorTime().value(), 10);
    EXPECT_EQ(C1D2DPlot::instance().contColorSet().value(), 2);
    EXPECT_EQ(C1D2DPlot::instance().contNumColors().value(), 30);
    // This key has no leading slash, unlike the others checked here. Import depends on that exact
    // spelling.
    EXPECT_EQ(C1D2DPlot::instance().contNumColors().key(), "TwodPlot/ContNumColors");
    EXPECT_EQ(CAxis::instance().drawMode().value(), CAxis::Lines);
    EXPECT_EQ(CCamera::instance().fovy().value(), 25.0f);
    EXPECT_EQ(CCamera::instance().depthCue().value(), CCamera::WireframeOnly);
    EXPECT_EQ(CCoordinateSystem::instance().selection().value(), CCoordinateSystem::Automatic);
    EXPECT_EQ(CCutplane::instance().color().value(), QColor("#727272"));
    EXPECT_TRUE(CCutplane::instance().projectVectorQuantities().value());
    EXPECT_FALSE(CCutplane::instance().interactiveDrag().value());
    // The path is the label shown to the user and is separate from the store key; it may contain
    // spaces, and its page name may contain a slash, as in 1D/2D Drawing.
    EXPECT_EQ(CCutplane::instance().interactiveDrag().path(), "/Cutplane/Interactive Drag");
    EXPECT_EQ(C1D2DDraw::instance().gridUnder().path(), "/1D/2D Drawing/Grid Under");
}

TEST_F(StoreOps, LoadAllOnAnEmptyStoreKeepsDefaultsAndNotifiesNobody)
{
    TestSupport::CRecorder recorder;
    // The fixture's folder holds no saved values yet, so no key is found and each value checked
    // below keeps its default.
    loadAll();
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(C1D2DPlot::instance().contNumColors().value(), 30);
    EXPECT_EQ(CCamera::instance().fovy().value(), 25.0f);
    EXPECT_EQ(CCutplane::instance().color().value(), QColor(114, 114, 114));
}

TEST_F(StoreOps, SavedValuesComeBackAndOnlyMaterialsNotifyOnReset)
{
    TestSupport::CRecorder recorder;
    C1D2DDraw::instance().markFreq().setValue(2);
    // 40.5 has an exact binary form, so the comparison after the round trip can be exact.
    CCamera::instance().fovy().setValue(40.5f);
    CCamera::instance().projection().setValue(CCamera::Orthogonal);
    CCutplane::instance().color().setValue(QColor(1, 2, 3));
    // Writes through the reference that value() returns, without going through setValue. The
    // change must be saved all the same.
    CCutplane::instance().interactiveDrag().value() = true;  // as the cut-plane tool writes it
    saveAll();

    // Puts the values back to their defaults in memory only; the store keeps what was saved, which
    // the later loadAll proves.
    resetAll();
    EXPECT_EQ(C1D2DDraw::instance().markFreq().value(), 0);
    EXPECT_EQ(CCamera::instance().fovy().value(), 25.0f);
    EXPECT_FALSE(CCutplane::instance().interactiveDrag().value());

    EXPECT_EQ(recorder.log, Log{"CMaterials"});

    loadAll();
    EXPECT_EQ(C1D2DDraw::instance().markFreq().value(), 2);
    EXPECT_EQ(CCamera::instance().fovy().value(), 40.5f);
    EXPECT_EQ(CCamera::instance().projection().value(), CCamera::Orthogonal);
    EXPECT_EQ(CCutplane::instance().color().value(), QColor(1, 2, 3));
    EXPECT_TRUE(CCutplane::instance().interactiveDrag().value());
    // Still the single entry left by the reset: loading changed several values and told no
    // subscriber.
    EXPECT_EQ(recorder.log, Log{"CMaterials"});
}

// Two camera values change but give one notification. The drawing section is reported first
// although its entry stands after the camera's in the list, so the order comes from the sections
// and not from the input.
TEST_F(StoreOps, ImportNotifiesEachTouchedSectionOnceInSectionOrder)
{
    TestSupport::CRecorder recorder;
    ImportMap map{
        {"/Camera/Fovy", QVariant(30.0f)},
        {"/Camera/DepthCue", QVariant(0)},
        {"/TwodDraw/EdgeWidth", QVariant(3)},
        {"/Axis/Visibility", QVariant(true)},  // unchanged: taken, no notification
        {"/Nowhere/Key", QVariant(1)},
    };
    importSections(map);
    EXPECT_EQ(recorder.log, (Log{"C1D2DDraw", "CCamera"}));
    // Known keys are taken out of the map, including the unchanged axis entry, and unknown ones
    // stay. Five entries go in and only /Nowhere/Key is left.
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.count("/Nowhere/Key"), 1u);
    EXPECT_EQ(C1D2DDraw::instance().edgeWidth().value(), 3);
    EXPECT_EQ(CCamera::instance().fovy().value(), 30.0f);
    // The imported plain integer 0 reads back as this enumerator.
    EXPECT_EQ(CCamera::instance().depthCue().value(), CCamera::Always);
}

// The store treats a key with and without a leading slash as the same, while the import map
// compares the text exactly. The value goes from 30 to 12 through the store, stays at 12 when 40
// is offered under the slashed key, and becomes 50 under the exact key.
TEST_F(StoreOps, KeyWithoutLeadingSlash)
{
    saveAll();
    const QString text = readFile(storeFile());
    EXPECT_TRUE(text.contains("[TwodPlot]"));
    EXPECT_TRUE(text.contains("\nContNumColors=30\n"));

    {
        CNativeStore store;
        store.setValue("/TwodPlot/ContNumColors", 12);
    }
    // The store object above is closed before loading, so that the 12 has been handed over by
    // then.
    loadAll();
    EXPECT_EQ(C1D2DPlot::instance().contNumColors().value(), 12);

    TestSupport::CRecorder recorder;
    ImportMap map{{"/TwodPlot/ContNumColors", QVariant(40)}};
    importSections(map);
    EXPECT_EQ(map.count("/TwodPlot/ContNumColors"), 1u);
    EXPECT_EQ(C1D2DPlot::instance().contNumColors().value(), 12);
    EXPECT_TRUE(recorder.log.empty());

    map = {{"TwodPlot/ContNumColors", QVariant(50)}};
    importSections(map);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(C1D2DPlot::instance().contNumColors().value(), 50);
    EXPECT_EQ(recorder.log, (Log{"C1D2DPlot"}));
}

// Finds a direct child by its label and returns the first match, or null if there is none. It does
// not search deeper levels.
QTreeWidgetItem* child(QTreeWidgetItem* node, const QString& text)
{
    for (int i = 0; i < node->childCount(); ++i)
        if (node->child(i)->text(0) == text)
            return node->child(i);
    return nullptr;
}

TEST_F(StoreOps, PreferenceTreeListsSectionsUnderAll)
{
    // Differs from the factory 25, so the check further down proves that the tree shows current
    // values and not defaults.
    CCamera::instance().fovy().setValue(33.0f);
    QTreeWidget tree;
    buildPreferenceTree(&tree);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* all = tree.topLevelItem(0);
    EXPECT_EQ(all->text(0), "All");
    EXPECT_EQ(all->checkState(0), Qt::Checked);
    // An invalid variant marks a heading: only nodes that stand for a stored item carry a key.
    EXPECT_FALSE(all->data(0, kKeyRole).isValid());

    const std::vector<std::pair<QString, int>> expected = {
        {"1D/2D Drawing", 13}, {"1D/2D Plots", 9}, {"Axis", 2}, {"Camera", 3}, {"Coordinate System", 2}, {"Cutplane", 3},
        {"General", 9}, {"Legend", 11}, {"Light 0", 5}, {"Light 1", 5}, {"Main Window", 6}, {"Materials", 134},
        {"Model View", 3}, {"Probe", 4}, {"Properties", 19}, {"Ruler", 2}, {"Sequence Colors", 30},
        {"Sequence Lines", 5}, {"Sequence Marks", 8}, {"Tools", 4},
    };
    // Has to stop the test on a mismatch, because the loop below uses each index to fetch a child
    // and dereferences it.
    ASSERT_EQ(all->childCount(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        QTreeWidgetItem* section = all->child(int(i));
        EXPECT_EQ(section->text(0), expected[i].first);
        EXPECT_EQ(section->childCount(), expected[i].second) << expected[i].first.toStdString();
        EXPECT_EQ(section->checkState(0), Qt::Checked);
        EXPECT_FALSE(section->data(0, kKeyRole).isValid());
        for (int j = 0; j < section->childCount(); ++j) {
            QTreeWidgetItem* node = section->child(j);
            EXPECT_EQ(node->checkState(0), Qt::Checked);
            // Item nodes are labelled with their path; member-section nodes
            // of the main window and material index nodes carry no key.
            EXPECT_EQ(node->data(0, kKeyRole).toString().isEmpty(), !node->text(0).startsWith('/'));
        }
    }

    QTreeWidgetItem* fovy = child(child(all, "Camera"), "/Camera/Fovy");
    ASSERT_NE(fovy, nullptr);
    EXPECT_EQ(fovy->data(0, kKeyRole).toString(), "/Camera/Fovy");
    // The type matters as well as the number: a double holding 33 would pass the next check but
    // fail this one.
    EXPECT_EQ(fovy->data(0, kValueRole).userType(), int(QMetaType::Float));
    EXPECT_EQ(fovy->data(0, kValueRole).toFloat(), 33.0f);
    QTreeWidgetItem* draw = child(all, "1D/2D Drawing");
    EXPECT_EQ(draw->child(0)->text(0), "/1D/2D Drawing/Grid Under");
    // Index 12 is the last of the 13 drawing items, and index 8 below the last of the 9 plot
    // items, so both ends of the drawing table are pinned.
    EXPECT_EQ(draw->child(12)->data(0, kKeyRole).toString(), "/TwodDraw/LinAxisNbrs");
    QTreeWidgetItem* plot = child(all, "1D/2D Plots");
    EXPECT_EQ(plot->child(8)->data(0, kKeyRole).toString(), "TwodPlot/ContNumColors");

    // Building again adds a second All node and does not clear the widget; a caller that wants a
    // rebuilt tree has to empty it first.
    buildPreferenceTree(&tree);
    EXPECT_EQ(tree.topLevelItemCount(), 2);
}

} // namespace
} // namespace Settings
} // namespace Zp5d
