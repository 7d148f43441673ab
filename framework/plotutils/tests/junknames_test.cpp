/*
 * Checks the lookup from a numeric id to its parameter name and the rewriting of beam suffixes in
 * display names. A short table probes ids around the edges of named runs. The following test then
 * loads a tab-separated text file into a map and uses it twice: its rows must match the lookup,
 * and ids from -1 to 2000 that it lacks must give the placeholder text. The beam cases compare
 * input and output strings directly.
 */
#include <framework/plotutils/junknames.h>
#include <testsupport/test_paths.h>

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <climits>
#include <map>

using namespace Zp5d;

TEST(JunkNames, NamesById)
{
    struct Case {
        int id;
        const char* name;
    };
    // Neighbouring ids show where runs of names stop: 31 is named and 32 is not, likewise 906 and
    // 907, 969 and 970, 1204 and 1205. Of the negative ids, -1 has a name of its own while -2 and
    // INT_MIN get the placeholder with their sign.
    const Case cases[] = {
        {-1, "None"},
        {0, "(unknown junkparam 0)"},
        {99, "(unknown junkparam 99)"},
        {-2, "(unknown junkparam -2)"},
        {INT_MIN, "(unknown junkparam -2147483648)"},
        {1, "Dimensions"},
        {31, "Mesh style"},
        {32, "(unknown junkparam 32)"},
        {44, "Extracted oxide thickness"},
        {65, "ffldmob 2"},
        {94, "Orvell2/Flaric reference potential (eV)"},
        {103, "Provex4 oxidation type"},
        {305, "Percentage Cu in Al/Si/Cu"},
        {618, "Multi-level line table ID"},
        {719, "Sparse regular mesh irregular"},
        {800, "Last process step"},
        {906, "KDB_JUNK_WPICM_FLP_STARTINDEX"},
        {907, "(unknown junkparam 907)"},
        {910, "KDB_JUNK_WAMR_CURRENT_LEVEL"},
        {950, "KDB_JUNK_WAMR_IS_OXIDATION_IN"},
        {969, "KDB_JUNK_WAMR_SAFE_CFL"},
        {970, "(unknown junkparam 970)"},
        {1200, "Layout source X1"},
        {1204, "No layout source"},
        {1205, "(unknown junkparam 1205)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(junkParameterName(c.id), QString::fromLatin1(c.name)) << c.id;
}

// Every row of the name table against an independent copy kept in the test
// tree, and no id outside it named.
TEST(JunkNames, EveryRowOfTheTableAndNoOtherId)
{
    QFile file(QString(ZpTest::sourcePath(ZP_PLOTUTILS_TEST_DATA "/junk_parameter_names.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    in.setCodec("UTF-8");
    std::map<int, QString> rows;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        // An ASSERT leaves the test at once, so cells[1] below is not read from a row with a
        // single cell.
        ASSERT_EQ(cells.size(), 2) << line.toStdString();
        bool ok = false;
        const int id = cells[0].toInt(&ok);
        ASSERT_TRUE(ok) << line.toStdString();
        // emplace refuses an id already present and reports false, which turns a duplicate row
        // into a failure instead of a silent overwrite.
        EXPECT_TRUE(rows.emplace(id, cells[1]).second) << "id twice: " << id;
    }
    // The fixed count catches a shortened data file; adding or removing a name means changing this
    // number too.
    ASSERT_EQ(rows.size(), 203u);
    for (const auto& [id, name] : rows)
        EXPECT_EQ(junkParameterName(id), name) << id;
    // The sweep starts at -1, so the file must hold a row for that id, or the placeholder would be
    // expected in place of None.
    for (int id = -1; id <= 2000; ++id) {
        if (!rows.count(id)) {
            EXPECT_EQ(junkParameterName(id), QStringLiteral("(unknown junkparam %1)").arg(id)) << id;
        }
    }
}

TEST(JunkNames, BeamDisplayName)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // The suffix is rewritten when a blank or tab precedes it, it ends the text, it has digits and
    // its capital B matches; otherwise the name comes back unchanged.
    const Case cases[] = {
        {"Light intensity (Beam #3)", "Light intensity, beam 3"},
        {"Light intensity\t(Beam #12)", "Light intensity, beam 12"},
        {"A  (Beam #1)", "A , beam 1"},            // greedy: only the last blank goes
        {"X(Beam #3)", "X(Beam #3)"},
        {"X (Beam #3) y", "X (Beam #3) y"},
        {"X (Beam #)", "X (Beam #)"},
        {"X (beam #3)", "X (beam #3)"},
        {"%2 (Beam #4)", "%2, beam 4"},            // the name is not a format
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(beamDisplayName(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}
