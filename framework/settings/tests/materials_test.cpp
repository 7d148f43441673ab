/*
 * Checks the material list: a table of 134 default entries that is searched by name and grows when
 * an unknown name is asked for. Load and import also match stored groups by name, not by number,
 * so an entry may be saved under another index than the one it was read from. The two treat
 * missing fields differently, and separate tests pin each of them down. Further tests cover
 * notification, reset, the saved file, the tree, references held while the list grows, and the
 * time taken by many lookups.
 */
#include <framework/settings/tests/testsupport.h>

#include <framework/settings/materials.h>

#include <testsupport/cpu_growth.h>

#include <QFile>
#include <QTreeWidget>

namespace Zp5d {
namespace Settings {
namespace {

using Log = std::vector<std::string>;

CMaterials& materials() { return CMaterials::instance(); }

class MaterialSection : public TestSupport::TempStoreTest {};

TEST_F(MaterialSection, FactoryTableSpotRows)
{
    ASSERT_EQ(materials().count(), 134u);
    struct Row {
        size_t index;
        const char* name;
        const char* color;
        bool onKey;
        bool user;
    };
    // The rows take both ends of the table and the edges of the user block: User #1 at 114 and
    // User #20 at 133 give the 20 user entries counted below. Gas at 44 is the one entry with
    // onkey off.
    const Row rows[] = {
        {0, "Air", "#A351CC", true, false},        {44, "Gas", "#FFFFFF", false, false},
        {61, "InxGa1_xAs_x_0.33 Str GaAs", "#FFFF00", true, false},
        {109, "a-SiC", "#0065FF", true, false},    {113, "BPSG", "#32FF00", true, false},
        {114, "User #1", "#7F00FF", true, true},   {133, "User #20", "#BF0A0A", true, true},
    };
    for (const Row& r : rows) {
        CMaterialEntry& e = materials().entry(r.index);
        // Adds the row's name to any failure message from this pass of the loop.
        SCOPED_TRACE(r.name);
        EXPECT_EQ(e.name().value(), r.name);
        EXPECT_EQ(e.color().value(), QColor(r.color));
        EXPECT_EQ(e.onkey().value(), r.onKey);
        EXPECT_EQ(e.user().value(), r.user);
    }
    // The index is padded to three digits in keys and paths, so 44 becomes 044.
    EXPECT_EQ(materials().entry(44).onkey().key(), "/Materials/044/Onkey");
    EXPECT_EQ(materials().entry(44).name().path(), "/Materials/044/Name");
    // Counting over the whole table also covers the entries not listed above.
    int onKeyOff = 0, users = 0;
    for (size_t i = 0; i < materials().count(); ++i) {
        onKeyOff += materials().entry(i).onkey().value() ? 0 : 1;
        users += materials().entry(i).user().value() ? 1 : 0;
    }
    EXPECT_EQ(onKeyOff, 1);
    EXPECT_EQ(users, 20);
}

TEST_F(MaterialSection, UnknownNamesAreAddedWithCyclingColours)
{
    TestSupport::CRecorder recorder;
    // The default entries occupy 0 to 133, so the first addition gets index 134.
    CMaterialEntry& first = materials().findOrAddMaterial("Foo");
    EXPECT_EQ(first.index(), 134u);
    EXPECT_EQ(first.name().key(), "/Materials/134/Name");
    EXPECT_EQ(first.color().value(), QColor("#FF0000"));
    EXPECT_TRUE(first.onkey().value());
    EXPECT_TRUE(first.user().value());
    EXPECT_EQ(recorder.log, Log{"CMaterials"});

    // The same object comes back, and a lookup that adds nothing does not notify.
    EXPECT_EQ(&materials().findOrAddMaterial("Foo"), &first);
    EXPECT_EQ(recorder.log.size(), 1u);

    EXPECT_EQ(materials().findOrAddMaterial("gas").index(), 135u);  // case-sensitive
    EXPECT_EQ(materials().entry(135).color().value(), QColor("#32FF00"));
    // "Foo" and "gas" took the first two colours, so M3 to M12 take the third to the twelfth and
    // end at index 145. M13 starts the cycle again, which makes it twelve colours long.
    for (int i = 3; i <= 12; ++i)
        materials().addMaterial(QString("M%1").arg(i));
    EXPECT_EQ(materials().entry(145).color().value(), QColor("#00B2FF"));
    EXPECT_EQ(materials().addMaterial("M13").color().value(), QColor("#FF0000"));
    EXPECT_EQ(recorder.log.size(), 13u);

    // This call takes its colour and flags from the caller and does not notify, so the log stays
    // at 13.
    materials().addMaterialEntry("Quiet", QColor(1, 2, 3), false, false);
    EXPECT_EQ(recorder.log.size(), 13u);
    EXPECT_EQ(materials().entry(147).name().key(), "/Materials/147/Name");
}

TEST_F(MaterialSection, HeldEntriesStayValidWhileTheListGrows)
{
    // Callers keep references to entries, so growing the list must not move those already in it.
    CMaterialEntry& air = materials().findOrAddMaterial("Air");
    CMaterialEntry& added = materials().findOrAddMaterial("Held");
    for (int i = 0; i < 10; ++i)
        materials().addMaterial(QString("Grow%1").arg(i));
    EXPECT_EQ(air.name().value(), "Air");
    EXPECT_EQ(added.name().value(), "Held");
    EXPECT_EQ(added.color().value(), QColor("#FF0000"));
}

// A structure of a material for every region asks for each region's
// material by name: a name is found at once, not by a walk over the list.
TEST_F(MaterialSection, ManyNamesAreFoundAndAddedInLinearTime)
{
    int64_t round = 0;
    auto addThenFind = [&](int64_t names) {
        // A new prefix for each round makes every name unknown, so each call really adds entries
        // instead of finding those of an earlier round.
        const QString prefix = QString("Round%1 #").arg(round++);
        for (int64_t k = 0; k < names; ++k)
            materials().findOrAddMaterial(prefix + QString::number(k));
        for (int64_t k = 0; k < names; ++k)
            ASSERT_NE(materials().findMaterial(prefix + QString::number(k)), nullptr);
    };
    // Eight times the names should cost about eight times the CPU time; a walk over the list for
    // each name would cost about 64 times. The margin allows for noise in the measurement.
    EXPECT_LT(ZpTest::cpuGrowth(addThenFind, 1000, 8), 8 * ZpTest::kNearLinearMargin);
    // The first entry of a name is the one found.
    CMaterialEntry& air = materials().entry(0);
    // addMaterialEntry accepts a name that is already taken, so the lookup by name must keep
    // pointing to the earlier entry.
    materials().addMaterialEntry("Air", QColor(1, 1, 1), true, true);
    EXPECT_EQ(materials().findMaterial("Air"), &air);
    EXPECT_EQ(&materials().findOrAddMaterial("Air"), &air);
}

TEST_F(MaterialSection, LoadReadsGroupsByNameNotByIndex)
{
    {
        CNativeStore store;
        store.setValue("Materials/150/Name", "Newium");
        store.setValue("Materials/150/Color", QColor(1, 2, 3));
        store.setValue("Materials/150/Onkey", true);  // User missing: false on load
        store.setValue("Materials/000/Name", "Air");
        store.setValue("Materials/000/Color", QColor(9, 9, 9));  // Onkey and User missing
        store.setValue("Materials/900/Color", QColor(7, 7, 7));  // no name: ignored
        store.setValue("Materials/901/Name", "");
        store.setValue("Materials/901/Color", QColor(7, 7, 7));
        store.setValue("Materials/005/Name", "AlInAs");
        store.setValue("Materials/005/Color", "not a colour");
        store.setValue("Materials/005/Onkey", true);
    }
    TestSupport::CRecorder recorder;
    loadAll();
    EXPECT_TRUE(recorder.log.empty());
    // Of the five stored groups only Newium is a new name: 134 + 1 = 135. Air and AlInAs update
    // existing entries, and the two groups without a usable name are skipped.
    ASSERT_EQ(materials().count(), 135u);
    CMaterialEntry& newium = materials().entry(134);
    EXPECT_EQ(newium.name().value(), "Newium");
    // A new entry gets the next free index, not the 150 it was stored under.
    EXPECT_EQ(newium.name().key(), "/Materials/134/Name");
    // For an entry that load creates, the loaded colour also becomes the default. Air, which has a
    // row in the table, keeps the table's colour as its default.
    EXPECT_EQ(newium.color().factoryDefault(), QColor(1, 2, 3));
    EXPECT_TRUE(newium.onkey().value());
    EXPECT_FALSE(newium.user().value());

    CMaterialEntry& air = materials().entry(0);
    EXPECT_EQ(air.color().value(), QColor(9, 9, 9));
    EXPECT_EQ(air.color().factoryDefault(), QColor("#A351CC"));
    // The missing flag loads as false, although Air's default is true.
    EXPECT_FALSE(air.onkey().value());
    // Text that is no colour gives an invalid colour, not the default one.
    EXPECT_FALSE(materials().entry(5).color().value().isValid());

    // The next run cycle colour is still the first: load does not move it.
    EXPECT_EQ(materials().addMaterial("After").color().value(), QColor("#FF0000"));

    saveAll();
    CNativeStore store;
    // Newium is now written under 134, and group 150 stays in the store, because saving does not
    // remove groups it did not write.
    EXPECT_EQ(store.value("Materials/134/Name").toString(), "Newium");
    EXPECT_EQ(store.value("Materials/150/Name").toString(), "Newium");
    EXPECT_EQ(store.value("Materials/135/Name").toString(), "After");
}

TEST_F(MaterialSection, ImportDiffersFromLoadOnMissingFlags)
{
    TestSupport::CRecorder recorder;
    // A colour without a name in the same group cannot be matched to a material: the entry stays
    // in the map, nothing changes and nobody is told.
    ImportMap map{{"/Materials/005/Color", QVariant(QColor(1, 1, 1))}};
    importSections(map);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(materials().entry(5).color().value(), QColor("#00FFFF"));

    materials().entry(44).user().value() = false;
    map = {{"/Materials/044/Name", "Gas"},
           {"/Materials/200/Name", "Importium"},
           {"/Materials/200/Color", QVariant(QColor(4, 5, 6))},
           {"/Materials/300/Name", ""},
           {"/Materials/300/Color", QVariant(QColor(4, 5, 6))},
           {"/Materials/000/Name", "Air"},
           {"/Materials/000/Color", QVariant(QColor(0, 0, 0))},
           {"/Materials/000/Onkey", QVariant(true)},
           {"/Materials/000/User", QVariant(false)}};
    importSections(map);
    // Three materials are touched, but the section notifies once for the whole import.
    EXPECT_EQ(recorder.log, Log{"CMaterials"});
    // Only the empty-named entry's remaining key stays.
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.count("/Materials/300/Color"), 1u);
    // Only the name was given for Gas. Import sets missing flags to true, where load gives false,
    // and a missing colour still overwrites the old one with an invalid colour.
    CMaterialEntry& gas = materials().entry(44);
    EXPECT_TRUE(gas.onkey().value());
    EXPECT_TRUE(gas.user().value());
    EXPECT_FALSE(gas.color().value().isValid());
    ASSERT_EQ(materials().count(), 135u);
    // Group 200 becomes entry 134, the next free index.
    EXPECT_EQ(materials().entry(134).name().value(), "Importium");
    EXPECT_EQ(materials().entry(134).color().value(), QColor(4, 5, 6));
    EXPECT_TRUE(materials().entry(134).onkey().value());
    EXPECT_EQ(materials().entry(0).color().value(), QColor(0, 0, 0));

    recorder.log.clear();
    // Reset puts the table's values back but does not shorten the list: Importium stays, with its
    // imported colour as the default.
    resetAll();
    EXPECT_EQ(recorder.log, Log{"CMaterials"});
    EXPECT_EQ(materials().entry(0).color().value(), QColor("#A351CC"));
    EXPECT_FALSE(materials().entry(44).onkey().value());
    EXPECT_EQ(materials().count(), 135u);
    EXPECT_EQ(materials().entry(134).color().value(), QColor(4, 5, 6));
    // After the import and the reset the colour cycle stands at its first colour.
    EXPECT_EQ(materials().addMaterial("Next").color().value(), QColor("#FF0000"));
}

TEST_F(MaterialSection, SavingAfterTwentyAdditionsWritesEveryGroup)
{
    for (int i = 0; i < 20; ++i)
        materials().addMaterial(QString("Extra%1").arg(i));
    saveAll();
    auto reread = reparsedStore();
    reread->beginGroup("Materials");
    const QStringList groups = reread->childGroups();
    // 134 default entries and 20 additions make 154 groups, 000 to 153, so Extra19 lands in the
    // last one.
    ASSERT_EQ(groups.size(), 154);
    EXPECT_EQ(groups.first(), "000");
    EXPECT_EQ(groups.last(), "153");
    EXPECT_EQ(reread->value("153/Name").toString(), "Extra19");
    EXPECT_EQ(reread->value("044/Onkey").toBool(), false);
    EXPECT_EQ(reread->value("109/Color").value<QColor>(), QColor("#0065FF"));
    for (const QString& g : groups) {
        // Each beginGroup needs its endGroup, or the next group would be looked up inside this
        // one.
        reread->beginGroup(g);
        EXPECT_EQ(reread->childKeys(), QStringList({"Color", "Name", "Onkey", "User"})) << g.toStdString();
        reread->endGroup();
    }
}

TEST_F(MaterialSection, IndexNodesCarryNoKey)
{
    QTreeWidgetItem root;
    QTreeWidgetItem* node = materials().tree(&root);
    EXPECT_EQ(node->text(0), "Materials");
    ASSERT_EQ(node->childCount(), 134);
    QTreeWidgetItem* gas = node->child(44);
    EXPECT_EQ(gas->text(0), "044");
    EXPECT_EQ(gas->checkState(0), Qt::Checked);
    // The numbered node only groups the four fields and has no value to import, so it carries no
    // key; the fields below it do.
    EXPECT_FALSE(gas->data(0, kKeyRole).isValid());
    ASSERT_EQ(gas->childCount(), 4);
    EXPECT_EQ(gas->child(2)->text(0), "/Materials/044/Onkey");
    EXPECT_EQ(gas->child(2)->data(0, kKeyRole).toString(), "/Materials/044/Onkey");
    EXPECT_EQ(gas->child(2)->data(0, kValueRole), QVariant(false));
}

// Runs against the store XDG_CONFIG_HOME names, so that the file can be
// inspected from a shell afterwards.
TEST(Materials, AddUnknownThenSave)
{
    // Without the variable the save would go to the real settings of the user running the tests.
    if (qgetenv("XDG_CONFIG_HOME").isEmpty())
        GTEST_SKIP() << "XDG_CONFIG_HOME is not set; the user's own store is left alone";
    createAll();
    loadAll();
    CMaterialEntry& entry = CMaterials::instance().findOrAddMaterial("Unobtainium");
    // Holds only if loadAll added no material of its own, since the new entry then follows the 134
    // defaults directly.
    EXPECT_EQ(entry.index(), 134u);
    saveAll();
    QFile file(CNativeStore().fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(file.readAll());
    // The section name is Materials, so the lines start with the index, and the newlines make each
    // match a whole line.
    EXPECT_TRUE(text.contains("\n134\\Name=Unobtainium\n"));
    EXPECT_TRUE(text.contains("\n134\\User=true\n"));
    EXPECT_TRUE(text.contains("\n044\\Onkey=false\n"));
    createAll();
}

} // namespace
} // namespace Settings
} // namespace Zp5d
