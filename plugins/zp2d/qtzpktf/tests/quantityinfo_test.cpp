// The vocabulary tables are process-wide and first-match: a lookup that picks
// a later entry, compares names in the wrong case or forgets the miss record
// shows the user the wrong quantity. Each case uses ids and names of its own,
// since the tables are shared by every test of this program.

#include <zp2d/qtzpktf/quantityinfo.h>

#include <testsupport/cpu_growth.h>

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

// A name is matched without regard to case, but its spaces count: two blanks instead of one make a
// miss. A miss overwrites the record with id -1, the units "---" and the placeholder name.
TEST(ElectricalLookup, NamesCompareUpperCasedAndTheRecordKeepsTheCallersText)
{
    ElectricalInfo::add(2000001, QStringLiteral("Gate Voltage"), QStringLiteral("V"));

    struct Case {
        const char* asked;
        int id;
        const char* units;
    } cases[] = {
        {"GATE VOLTAGE", 2000001, "V"},
        {"gate voltage", 2000001, "V"},
        {"Gate Voltage", 2000001, "V"},
        {"Gate  Voltage", -1, "---"},
    };
    for (const Case& c : cases) {
        ElectricalInfo e;
        e.name = QString::fromLatin1(c.asked);
        e.resolve(ByName);
        EXPECT_EQ(e.id, c.id) << c.asked;
        EXPECT_EQ(e.units, QString::fromLatin1(c.units)) << c.asked;
        // After a hit the record keeps the spelling that was asked for: "gate voltage" stays in
        // lower case although the table holds "Gate Voltage".
        EXPECT_EQ(e.name, c.id == -1 ? QStringLiteral("(unknown electricals)") : QString::fromLatin1(c.asked));
    }
}

// Adding compares names exactly while looking up ignores case. The upper-case entry is therefore
// stored, yet a lookup by name stops at the earlier one and never reaches it.
TEST(ElectricalLookup, AddSkipsOnlyTheExactNameAndLookupsReturnTheEarlierEntry)
{
    // Counts are taken relative to this value, because other tests may already have filled the
    // shared table.
    const int before = ElectricalInfo::count();
    ElectricalInfo::add(2000010, QStringLiteral("Drain Current"), QStringLiteral("A"));
    ElectricalInfo::add(2000011, QStringLiteral("DRAIN CURRENT"), QStringLiteral("mA")); // other case: appended
    ElectricalInfo::add(2000012, QStringLiteral("Drain Current"), QStringLiteral("uA")); // same name: skipped
    EXPECT_EQ(ElectricalInfo::count(), before + 2);

    for (const char* asked : {"Drain Current", "DRAIN CURRENT", "drain current"}) {
        ElectricalInfo e;
        e.name = QString::fromLatin1(asked);
        e.resolve(ByName);
        EXPECT_EQ(e.id, 2000010) << asked;
        EXPECT_EQ(e.units, QStringLiteral("A")) << asked;
    }
    ElectricalInfo byId;
    byId.id = 2000012;
    byId.resolve(ById);
    EXPECT_EQ(byId.id, -1); // the skipped entry's id was never stored
    EXPECT_EQ(byId.name, QStringLiteral("(unknown electricals)"));
}

// An axis name containing "bias" is first tried with "Voltage" in its place, and as written only
// if that finds nothing. "Emitter bias" thus gives 2000030, the id of "Emitter Voltage", although
// 2000031 bears the very name.
TEST(ElectricalLookup, AnAxisNameWithBiasStandsForThatVoltageUnlessOnlyItsOwnNameIsKnown)
{
    ElectricalInfo::add(2000030, QStringLiteral("Emitter Voltage"), QStringLiteral("V"));
    ElectricalInfo::add(2000031, QStringLiteral("Emitter bias"), QStringLiteral("V"));
    ElectricalInfo::add(2000032, QStringLiteral("Well bias"), QStringLiteral("V"));

    struct Case {
        const char* asked;
        int id;
    } cases[] = {
        {"Emitter bias", 2000030},    // the voltage wins over the name as written
        {"EMITTER VOLTAGE", 2000030}, // no "bias": the plain lookup
        {"Well bias", 2000032},       // no "Well Voltage": the name as written
        {"Well BIAS", 2000032},       // no lower-case "bias": the plain lookup
        {"Sink bias", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(electricalIdOfAxis(QString::fromLatin1(c.asked)), c.id) << c.asked;

    // The plain lookup makes no such exchange, so the same name gives its own entry here.
    EXPECT_EQ(electricalId(QStringLiteral("emitter bias")), 2000031);
    EXPECT_EQ(electricalName(2000031), QStringLiteral("Emitter bias"));
    EXPECT_EQ(electricalName(2000039), QStringLiteral("(unknown electricals)"));
    // The placeholder is no entry of the table: looking it up is a miss like others.
    EXPECT_EQ(electricalId(QStringLiteral("(unknown electricals)")), -1);
}

// add() refuses a name that is already there, so the test makes the pair by renaming. Removing the
// name must then leave the second entry, which the lookup finds with its own id and units.
TEST(ElectricalLookup, RemoveTakesTheEarlierOfTwoEqualNames)
{
    ElectricalInfo::add(2000020, QStringLiteral("Twice"), QStringLiteral("V"));
    // Equal names can only reach the table through renaming.
    ElectricalInfo::add(2000021, QStringLiteral("Twice #07"), QStringLiteral("A"));
    // Cutting " #07" turns "Twice #07" into "Twice", and the renaming does not check for an equal
    // name.
    ElectricalInfo::replaceInNames(QStringLiteral(" #07"), QString());
    ElectricalInfo::remove(QStringLiteral("Twice"));
    ElectricalInfo e;
    e.name = QStringLiteral("Twice");
    e.resolve(ByName);
    EXPECT_EQ(e.id, 2000021);
    EXPECT_EQ(e.units, QStringLiteral("A"));
}

// A file of thousands of columns and electrodes: each column's entry is
// added, renamed by its electrode and found by id and by name at once, not
// by a walk over the table for each.
TEST(ElectricalLookup, ThousandsOfColumnsAndElectrodesTakeLinearTime)
{
    // The timed function clears the shared table, so its entries are saved here and put back at
    // the end for the other tests.
    std::vector<ElectricalInfo> before;
    for (int k = 0; k < ElectricalInfo::count(); ++k)
        before.push_back(ElectricalInfo::at(k));
    // The columns' names and the electrodes' names of each size are made
    // before the timing: what is timed is the table's own work.
    constexpr int64_t kSmall = 1000, kFactor = 8;
    struct Given {
        std::vector<QString> columns;
        std::vector<std::pair<int, QString>> renamings;
    };
    std::map<int64_t, Given> given;
    for (const int64_t n : {kSmall, kSmall * kFactor})
        for (int k = 0; k < int(n); ++k) {
            // The number has at least two digits: k = 0 gives "Column #01" and k = 99 gives
            // "Column #100". The renaming for k = 0 pairs electrode 1 with "e0", which makes that
            // column "Column e0".
            given[n].columns.push_back(QStringLiteral("Column #%1").arg(k + 1, 2, 10, QLatin1Char('0')));
            given[n].renamings.emplace_back(k + 1, QStringLiteral("e%1").arg(k));
        }
    constexpr int kFirstId = 3100000;
    const QString units = QStringLiteral("V");
    // Without the clearing, a second call would add its columns behind those of the first and time
    // a larger table. The ASSERTs inside end only the call they are in.
    auto columnsAndElectrodes = [&](int64_t n) {
        // The columns of one file, in a table of their own.
        ElectricalInfo::clear();
        const Given& g = given.at(n);
        for (int k = 0; k < int(n); ++k)
            ElectricalInfo::add(kFirstId + k, g.columns[size_t(k)], units);
        ElectricalInfo::renameElectrodes(g.renamings);
        // Goes from id to name, back to an id and again to a name, and compares names instead of
        // ids. If "#10" becomes "e9" inside "Column #100", the result is "Column e90", the name
        // that "Column #91" gets too, and the lookup answers with the earlier column.
        for (int k = 0; k < int(n); ++k) {
            const QString name = electricalName(kFirstId + k);
            ASSERT_TRUE(name.startsWith(QLatin1String("Column e"))) << name.toStdString();
            // Renamed, names may meet ("#100" holds "#10"): the first of a name answers.
            ASSERT_EQ(electricalName(electricalId(name.toUpper())), name);
        }
    };
    // Eight times the columns may cost about eight times the CPU time, with the margin on top. A
    // walk over the table for each column would cost about 64 times as much.
    EXPECT_LT(ZpTest::cpuGrowth(columnsAndElectrodes, kSmall, kFactor), kFactor * ZpTest::kNearLinearMargin);
    // Drops the timed columns, then adds the saved entries in their old order, which decides the
    // entry a lookup finds first.
    ElectricalInfo::clear();
    for (const ElectricalInfo& e : before)
        ElectricalInfo::add(e.id, e.name, e.units);
}

// Materials and impurities by the thousand are added and found at once.
TEST(MaterialLookup, ThousandsOfMaterialsAndImpuritiesTakeLinearTime)
{
    // These tables are not cleared between calls, so the round number gives each call names and
    // ids of its own. Ids start 100000 apart, far more than the 8000 entries of the larger size,
    // so no call replaces entries of another.
    int round = 0;
    auto materialsAndImpurities = [&](int64_t n) {
        ++round;
        const int first = 4000000 + round * 100000;
        for (int k = 0; k < int(n); ++k) {
            MaterialInfo::add(first + k, QStringLiteral("Material %1.%2").arg(round).arg(k), 2);
            ImpurityInfo::add(first + k, QStringLiteral("Impurity %1.%2").arg(round).arg(k), QStringLiteral("/cm3"),
                              true, -1);
        }
        // Materials are looked up by name and impurities by id, so both directions are timed.
        for (int k = 0; k < int(n); ++k) {
            ASSERT_EQ(materialId(QStringLiteral("Material %1.%2").arg(round).arg(k)), first + k);
            ASSERT_EQ(impurityName(first + k), QStringLiteral("Impurity %1.%2").arg(round).arg(k));
        }
    };
    EXPECT_LT(ZpTest::cpuGrowth(materialsAndImpurities, 1000, 8), 8 * ZpTest::kNearLinearMargin);
}

// Unlike the electricals, materials may repeat a name and an id: all three entries are added, and
// the first one answers for both 9001 and "Silicon Test".
TEST(MaterialLookup, FirstMatchCaseSensitiveAndTheMissKeepsTheClass)
{
    MaterialInfo::add(9001, QStringLiteral("Silicon Test"), 2);
    MaterialInfo::add(9001, QStringLiteral("Later Entry"), 1);
    MaterialInfo::add(9002, QStringLiteral("Silicon Test"), 3);

    MaterialInfo byId;
    byId.id = 9001;
    byId.resolve(ById);
    EXPECT_EQ(byId.name, QStringLiteral("Silicon Test"));
    EXPECT_EQ(byId.materialClass, 2);

    MaterialInfo byName;
    byName.name = QStringLiteral("Silicon Test");
    byName.resolve(ByName);
    EXPECT_EQ(byName.id, 9001);
    EXPECT_EQ(byName.materialClass, 2);

    // Materials are matched by exact case, so this is a miss. It replaces the id and the name but
    // leaves the caller's class at 7.
    MaterialInfo lower;
    lower.name = QStringLiteral("silicon test");
    lower.materialClass = 7;
    lower.resolve(ByName);
    EXPECT_EQ(lower.id, -1);
    EXPECT_EQ(lower.name, QStringLiteral("(unknown material)"));
    EXPECT_EQ(lower.materialClass, 7);

    // A mode that is neither of the two counts as a miss, even though the id is known.
    MaterialInfo badMode;
    badMode.id = 9001;
    badMode.resolve(static_cast<LookupMode>(2));
    EXPECT_EQ(badMode.id, -1);
}

TEST(ImpurityLookup, TableOfCases)
{
    ImpurityInfo::add(8001, QStringLiteral("Arsenic Test"), QStringLiteral("/cm~#"), true, 8002);
    // Stored with the units "S", yet the lookup below answers "1/<Omega>cm": resolving this id
    // sets the units itself instead of giving the stored ones.
    ImpurityInfo::add(kConductivityQuantityId, QStringLiteral("Conductivity"), QStringLiteral("S"), false, -1);

    struct Case {
        int id;
        const char* name;
        int mode;
        int wantId;
        const char* wantName;
        const char* wantUnits;
        bool wantLog;
        int wantNext;
    } cases[] = {
        {8001, "", ById, 8001, "Arsenic Test", "/cm~#", true, 8002},
        {0, "Arsenic Test", ByName, 8001, "Arsenic Test", "/cm~#", true, 8002},
        {0, "arsenic test", ByName, -1, "(unknown impurity)", "---", false, -1},
        {8001, "Arsenic Test", 2, -1, "(unknown impurity)", "---", false, -1},
        {8001, "Arsenic Test", -1, -1, "(unknown impurity)", "---", false, -1},
        {kConductivityQuantityId, "", ById, kConductivityQuantityId, "Conductivity", "1/<Omega>cm", false, -1},
    };
    for (const Case& c : cases) {
        ImpurityInfo e;
        e.id = c.id;
        e.name = QString::fromLatin1(c.name);
        // The record starts with values that no case expects, so a field that a miss or a hit
        // fails to overwrite shows up. Here a miss resets all of them, unlike the class of a
        // material.
        e.units = QStringLiteral("stale");
        e.logarithmic = true;
        e.nextComponent = 99;
        e.resolve(static_cast<LookupMode>(c.mode));
        SCOPED_TRACE(testing::Message() << c.id << " " << c.name << " mode " << c.mode);
        EXPECT_EQ(e.id, c.wantId);
        EXPECT_EQ(e.name, QString::fromLatin1(c.wantName));
        EXPECT_EQ(e.units, QString::fromLatin1(c.wantUnits));
        EXPECT_EQ(e.logarithmic, c.wantLog);
        EXPECT_EQ(e.nextComponent, c.wantNext);
    }
}

// For impurities the id decides: adding a known id overwrites that entry where it stands, so the
// count and the positions of the others stay the same. A known name under a new id is appended.
TEST(ImpurityChanges, AddReplacesInPlaceRefreshNeverAppendsRemoveTakesTheFirst)
{
    ImpurityInfo::add(8101, QStringLiteral("First"), QStringLiteral("V"), false, -1);
    ImpurityInfo::add(8102, QStringLiteral("Second"), QStringLiteral("V"), false, -1);
    const int count = ImpurityInfo::count();
    // The position has to be searched for, as other tests may have put entries in front.
    int posFirst = -1;
    for (int i = 0; i < count; ++i)
        if (ImpurityInfo::at(i).id == 8101)
            posFirst = i;

    ImpurityInfo::add(8101, QStringLiteral("Replaced"), QStringLiteral("A"), true, 8102);
    EXPECT_EQ(ImpurityInfo::count(), count);
    EXPECT_EQ(ImpurityInfo::at(posFirst).name, QStringLiteral("Replaced"));
    EXPECT_EQ(ImpurityInfo::at(posFirst).nextComponent, 8102);

    // Empty texts mean "keep what is there", so the name and units survive. The flag is always
    // taken over, and the link to the next component falls from 8102 back to -1.
    ImpurityInfo::refresh(8101, QString(), QString(), false);
    ImpurityInfo r = ImpurityInfo::at(posFirst);
    EXPECT_EQ(r.name, QStringLiteral("Replaced"));
    EXPECT_EQ(r.units, QStringLiteral("A"));
    EXPECT_FALSE(r.logarithmic);
    EXPECT_EQ(r.nextComponent, -1);

    // Neither refresh nor setLogarithmic, tried below with the same unknown id, may create an
    // entry.
    ImpurityInfo::refresh(8199, QStringLiteral("Nobody"), QStringLiteral("V"), true);
    EXPECT_EQ(ImpurityInfo::count(), count);

    ImpurityInfo::setLogarithmic(8101, true);
    EXPECT_TRUE(ImpurityInfo::at(posFirst).logarithmic);
    ImpurityInfo::setLogarithmic(8199, true);
    EXPECT_EQ(ImpurityInfo::count(), count);

    // Two entries of one name: only the earlier goes.
    ImpurityInfo::add(8103, QStringLiteral("Replaced"), QStringLiteral("B"), false, -1);
    ImpurityInfo::remove(QStringLiteral("Replaced"));
    ImpurityInfo e;
    e.name = QStringLiteral("Replaced");
    e.resolve(ByName);
    // Finding 8103 shows that the entry with id 8101 was the one removed.
    EXPECT_EQ(e.id, 8103);
    // Removing a name that is not in the table must simply return.
    ImpurityInfo::remove(QStringLiteral("no such name"));
}

// Reading by position has defaults of its own: the name is "unknown" without brackets and the
// units are empty, where a failed lookup gives "---". Both ends are tried, -1 and count(), the
// first position past the last entry.
TEST(VocabularyTables, PositionsOutsideGiveTheDefaultEntries)
{
    for (int pos : {-1, MaterialInfo::count()}) {
        MaterialInfo m = MaterialInfo::at(pos);
        EXPECT_EQ(m.id, -1);
        EXPECT_EQ(m.name, QStringLiteral("unknown"));
        EXPECT_EQ(m.materialClass, 3);
    }
    for (int pos : {-1, ImpurityInfo::count()}) {
        ImpurityInfo i = ImpurityInfo::at(pos);
        EXPECT_EQ(i.id, -1);
        EXPECT_EQ(i.name, QStringLiteral("unknown"));
        EXPECT_TRUE(i.units.isEmpty());
        EXPECT_FALSE(i.logarithmic);
        EXPECT_EQ(i.nextComponent, -1);
    }
    for (int pos : {-1, ElectricalInfo::count()}) {
        ElectricalInfo e = ElectricalInfo::at(pos);
        EXPECT_EQ(e.id, -1);
        EXPECT_EQ(e.name, QStringLiteral("unknown"));
        EXPECT_TRUE(e.units.isEmpty());
    }
}

// The standard quantities run once per process: the check runs in a forked
// child (a death test), which sees a table no other test has touched.
bool standardQuantitiesRegisterOnce()
{
    // The first call starts the table afresh: this entry must be gone, which the count of exactly
    // 10 below shows.
    ImpurityInfo::add(8201, QStringLiteral("Dropped by the first call"), QString(), false, -1);
    ImpurityInfo::addStandardQuantities();
    struct Row {
        int id;
        const char* name;
        const char* units;
        bool log;
    } rows[] = {
        {111, "Electron QFL", "V", false},
        {112, "Hole QFL", "V", false},
        {6, "Electrons", "/cm~#", true},
        {7, "Holes", "/cm~#", true},
        {129, "Intrinsic Conc (nie)", "/cm~#", false},
        {100, "Potential", "V", false},
        {101, "e- Mobility", "cm~@/Vs", false},
        {102, "h+ Mobility", "cm~@/Vs", false},
        {103, "Electric Field", "V/cm", false},
        {543, "Electrical Conductivity", "1/<Omega>cm", false},
    };
    bool ok = ImpurityInfo::count() == 10;
    // Stops at the first row that differs. The order counts as well, since entry i is compared
    // with row i.
    for (int i = 0; ok && i < 10; ++i) {
        ImpurityInfo e = ImpurityInfo::at(i);
        ok = e.id == rows[i].id && e.name == QLatin1String(rows[i].name) && e.units == QLatin1String(rows[i].units) &&
             e.logarithmic == rows[i].log && e.nextComponent == -1;
    }
    // "Holes" stands at position 3, so removing it moves id 100 from position 5 to 4. The add then
    // renames that entry in place. If the second call did anything, "Holes" would return or
    // "Renamed" would be lost.
    ImpurityInfo::remove(QStringLiteral("Holes"));
    ImpurityInfo::add(100, QStringLiteral("Renamed"), QStringLiteral("V"), false, -1);
    ImpurityInfo::addStandardQuantities();
    return ok && ImpurityInfo::count() == 9 && ImpurityInfo::at(4).name == QStringLiteral("Renamed");
}

TEST(ImpurityStandardQuantities, RowsInOrderAndLaterCallsChangeNothing)
{
    // In this style the child starts the test program anew and runs only this test, so its tables
    // are still empty. A plain fork would inherit what earlier tests had added.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 for success, and the changes it makes to the
    // table never reach the parent process.
    EXPECT_EXIT(std::exit(standardQuantitiesRegisterOnce() ? 0 : 1), testing::ExitedWithCode(0), "");
}

} // namespace
