/*
 * Checks the sorted table of quantity rows and findQuantityRow, which looks a row up by id. One
 * test walks the whole table for order and lookup, others probe ids at and beyond its ends,
 * compare selected rows and count the log-scale column. No structure is needed, as the table is
 * constant data.
 */
#include <structuredb/kdb_quantity.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(QuantityTable, RowsAreSortedAndFoundByTheirIds)
{
    ASSERT_EQ(quantityTableSize, 661);
    for (int32_t i = 0; i < quantityTableSize; ++i) {
        if (i > 0) {
            // The strict comparison rules out duplicate ids as well as wrong order.
            EXPECT_LT(quantityTable[i - 1].id, quantityTable[i].id);
        }
        // Addresses are compared, so the lookup must return the row inside the table and not a
        // copy.
        EXPECT_EQ(findQuantityRow(quantityTable[i].id), &quantityTable[i]);
    }
}

TEST(QuantityTable, LookupEdges)
{
    ASSERT_NE(findQuantityRow(-1), nullptr);
    EXPECT_STREQ(findQuantityRow(-1)->name, "None");
    EXPECT_STREQ(findQuantityRow(1)->name, "Bias index");
    ASSERT_NE(findQuantityRow(9025), nullptr);
    EXPECT_STREQ(findQuantityRow(9025)->name, "UST Transmission Probability");
    EXPECT_EQ(findQuantityRow(9025), &quantityTable[quantityTableSize - 1]);
    // Gaps inside the table, neighbours of its two ends and the extreme integers must all give
    // null. So does 1000000, since ids of the current numbering have no rows here.
    for (int32_t id : {0, 2, 343, 9026, -2, 1000000, INT32_MIN, INT32_MAX})
        EXPECT_EQ(findQuantityRow(id), nullptr) << id;
}

TEST(QuantityTable, StatedRows)
{
    struct Case {
        int32_t id;
        const char* name;
        const char* units;
        int32_t log;
    };
    // In the last column 1 is logarithmic, 0 linear and -1 means that the row states nothing,
    // which callers must be able to tell from 0.
    const Case cases[] = {
        {60, "Electron mobility", "cm~@/V/s", -1},
        {70, "Hole mobility", "cm~@/V/s", -1},
        {80, "Net doping", "/cm~#", -1},
        {108, "Electron Conc", "/cm~#", -1},
        {110, "Potential", "V", -1},
        {101, "Lattice temp", "K", -1},
        {91, "Light intensity, beam 1", "W/cm~@", -1},
        {100, "Light intensity, beam 10", "W/cm~@", -1},
        {420, "H+ current #01", "A", -1},
        {439, "H+ current #20", "A", -1},
        {1801, "Voltage, layer #1", "V", -1},
        {1900, "Voltage, layer #100", "V", -1},
        {2001, "Photon density, mode 1", "/cm", -1},
        {2110, "Laser power per mirror, mode 10", "W", -1},
        {4009, "Optical Wavelength (Beam #10)", "~mm", -1},
        {4010, "Source Photo Current (Beam #1)", "A/~mm", -1},
        {4029, "Available Photo Current (Beam #10)", "A/~mm", -1},
        {5200, "User data (undef)", "---", -1},
        {5299, "User data (undef)", "---", -1},
        {316, "QUELTON Measurement (Log)", "---", 1},
        {315, "QUELTON Measurement (Linear)", "---", 0},
        {803, "Average Relative Permittivitty", "---", -1},
        {805, "Sheet Capacitance", "/cm~@/V", -1},
        {801, "Lateral Field Gradient", "V/cm~@", -1},
        {5723, "Dopant Donor Int. State f_T", "---", 0},
        {9000, "Transmittance", "---", 0},
    };
    for (const Case& c : cases) {
        const QuantityRow* row = findQuantityRow(c.id);
        // This has to stop the test, because the row is dereferenced next.
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_STREQ(row->name, c.name) << c.id;
        EXPECT_STREQ(row->units, c.units) << c.id;
        EXPECT_EQ(row->logScale, c.log) << c.id;
    }
}

TEST(QuantityTable, LogScaleColumnHasTheDescribedSplit)
{
    int ones = 0, zeros = 0, unstated = 0;
    for (int32_t i = 0; i < quantityTableSize; ++i) {
        // Any value other than 0 and 1 lands in the unstated count, which leaves 661 - 558 = 103
        // rows with a stated scale.
        const int32_t l = quantityTable[i].logScale;
        (l == 1 ? ones : l == 0 ? zeros : unstated)++;
    }
    EXPECT_EQ(unstated, 558);
    EXPECT_EQ(ones + zeros + unstated, 661);
}
