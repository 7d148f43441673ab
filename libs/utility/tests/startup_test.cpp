/*
 * Checks, without any set-up call, that the utility library's permanent texts and its version
 * record are in place when a test runs, and walks the record list to its end.
 */
#include <utility/dw_startup.h>
#include <version/dw_version.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(StartUp, UtilityRecordAndMicronsExistBeforeMain)
{
    EXPECT_STREQ(DW_microns.text(), "Microns");
    ASSERT_NE(DW_microns.token(), nullptr);
    EXPECT_TRUE(DW_microns.token()->isPermanent());
    EXPECT_STREQ(DW_emptyText.text(), "");
    EXPECT_STREQ(DW_errnoText.text(), "errno");
    EXPECT_TRUE(DW_errnoText.token()->isPermanent());

    // Registered during static initialisation: the library's record, and the
    // registry's own record as the oldest.
    ASSERT_NE(DW_utilityVersionRecord, nullptr);
    EXPECT_EQ(DW_utilityVersionRecord->kind, DW_VERSION_LIBRARY);
    EXPECT_STREQ(DW_versionRecordName(DW_utilityVersionRecord), "utility");
    EXPECT_STREQ(DW_utilityVersion(), DW_buildVersionText());
    const DW_VersionRecord* last = nullptr;
    bool seen = false;
    // Passing null starts the walk and a null result ends it. New records go to the front, so the
    // record left in last is the oldest.
    for (const DW_VersionRecord* r = DW_nextVersionRecord(nullptr); r; r = DW_nextVersionRecord(r)) {
        seen = seen || r == DW_utilityVersionRecord;
        last = r;
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(last, DW_versionRegistryRecord);
    EXPECT_EQ(last->kind, DW_VERSION_REGISTRY);
}

} // namespace
