/*
 * Walks the registry once, newest record first, and tallies the names, so a missing library and a
 * doubled one both show; nothing is registered here, so the records must exist before the test
 * body runs.
 */
#include <version/dw_version.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(VersionRegistry, EveryLinkedLibraryRegisteredOnceBeforeMain)
{
    std::map<std::string, int> seen;
    const DW_VersionRecord* last = nullptr;
    for (const DW_VersionRecord* r = DW_nextVersionRecord(nullptr); r; r = DW_nextVersionRecord(r)) {
        ++seen[DW_versionRecordName(r)];
        if (r->kind != DW_VERSION_REGISTRY) {
            EXPECT_EQ(r->kind, DW_VERSION_LIBRARY) << DW_versionRecordName(r);
            EXPECT_STREQ(DW_versionRecordVersion(r), DW_buildVersionText());
        }
        last = r;
    }
    // Stops the test on an empty registry, where the next check would dereference null.
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->kind, DW_VERSION_REGISTRY); // the registry's own record is the oldest
    for (const char* name : {"errorstatus", "platform", "utility", "ml", "misc"})
        EXPECT_EQ(seen[name], 1) << name;
}

} // namespace
