// The long factory tables checked row by row against an independent copy
// kept in the test tree: a typo in any row, not only in the spot-checked
// ones, fails here.
#include <framework/settings/tests/testsupport.h>

#include <framework/settings/materials.h>
#include <framework/settings/sequences.h>
#include <testsupport/test_paths.h>

#include <QFile>
#include <QTextStream>

namespace Zp5d {
namespace Settings {
namespace {

// The tab-separated rows of a file in the test data folder, comments skipped.
std::vector<QStringList> readRows(const char* name)
{
    std::vector<QStringList> rows;
    QFile file(QString(ZpTest::sourcePath(ZP_SETTINGS_TEST_DATA "/")) + QLatin1String(name));
    // EXPECT does not stop the helper: an unreadable file gives no rows, and the row count
    // asserted by the caller then ends the test.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            rows.push_back(line.split(QLatin1Char('\t')));
    }
    return rows;
}

class FactoryTables : public TestSupport::TempStoreTest {};

TEST_F(FactoryTables, EveryMaterialRow)
{
    const std::vector<QStringList> rows = readRows("factory_materials.txt");
    // Asserted and not just expected, because the loop below uses the row number as an index into
    // the materials as well.
    ASSERT_EQ(rows.size(), CMaterials::kFactoryCount);
    CMaterials& materials = CMaterials::instance();
    ASSERT_EQ(materials.count(), CMaterials::kFactoryCount);
    for (size_t i = 0; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        // Columns are index, name and colour. The length is asserted before any column is read.
        ASSERT_EQ(row.size(), 3) << "row " << i;
        SCOPED_TRACE(row.join(QLatin1Char(' ')).toStdString());
        // The written index must match the row's position, so a row left out or swapped in the
        // data file is noticed.
        EXPECT_EQ(row[0].toUInt(), i);
        const CMaterialEntry& entry = materials.entry(i);
        EXPECT_EQ(entry.name().factoryDefault(), row[1]);
        EXPECT_EQ(entry.name().value(), row[1]);
        EXPECT_EQ(entry.color().factoryDefault(), QColor(row[2]));
        EXPECT_EQ(entry.color().factoryDefault().alpha(), 255);
        // Two flags have no column and follow from the name: onkey is off for "Gas" alone, and
        // user is on just for names that begin with "User #".
        EXPECT_EQ(entry.onkey().factoryDefault(), row[1] != QLatin1String("Gas"));
        EXPECT_EQ(entry.user().factoryDefault(), row[1].startsWith(QLatin1String("User #")));
        EXPECT_EQ(entry.name().key(), QStringLiteral("/Materials/%1/Name").arg(row[0]));
        EXPECT_EQ(entry.color().key(), QStringLiteral("/Materials/%1/Color").arg(row[0]));
    }
}

TEST_F(FactoryTables, EverySequenceColourRow)
{
    const std::vector<QStringList> rows = readRows("sequence_colors.txt");
    ASSERT_EQ(rows.size(), size_t(CSequenceColors::kCount));
    CSequenceColors& colors = CSequenceColors::instance();
    for (int i = 0; i < CSequenceColors::kCount; ++i) {
        const QStringList& row = rows[size_t(i)];
        // Columns are key, display name, red, green and blue.
        ASSERT_EQ(row.size(), 5) << "row " << i;
        SCOPED_TRACE(row.join(QLatin1Char(' ')).toStdString());
        const TItem<QColor>& item = colors.item(i);
        EXPECT_EQ(item.key(), row[0]);
        // The path starts with the page name, which has a space, while the key in the first column
        // is compared whole.
        EXPECT_EQ(item.path(), QStringLiteral("/Sequence Colors/") + row[1]);
        EXPECT_EQ(item.factoryDefault(), QColor(row[2].toInt(), row[3].toInt(), row[4].toInt(), 255));
        // The value is compared with the default, which the line above has checked against the
        // file, so both are tied to the same row.
        EXPECT_EQ(item.value(), item.factoryDefault());
    }
}

} // namespace
} // namespace Settings
} // namespace Zp5d
