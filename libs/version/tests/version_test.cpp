/*
 * Takes the version registry through one growing sequence of registrations and checks the list
 * order, the composed texts and the lookups along the way. Later steps build on the records of
 * earlier ones, so a step cannot be moved or dropped on its own. The records are file-scope or
 * static objects because the registry links the caller's storage instead of copying it.
 */
#include <version/dw_version.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records live for the whole run, as the registry requires.
DW_VersionRecord g_application;
DW_VersionRecord g_library;
DW_VersionRecord g_aliased;
DW_VersionRecord g_renamed;
DW_VersionRecord g_stranger;
DW_VersionRecord* g_applicationSlot = nullptr;

// Walks from the newest record until null, so index 0 is the latest registration.
std::vector<const DW_VersionRecord*> list()
{
    std::vector<const DW_VersionRecord*> records;
    for (const DW_VersionRecord* r = DW_nextVersionRecord(nullptr); r; r = DW_nextVersionRecord(r))
        records.push_back(r);
    return records;
}

// The scenario depends on the order of registrations, so it is one test.
TEST(VersionRegistry, RegistrationOrderQueriesAndTexts)
{
    // Holds only while nothing has been registered in this process, so this program must not link
    // anything that registers itself at start-up.
    ASSERT_EQ(DW_nextVersionRecord(nullptr), nullptr);
    ASSERT_EQ(DW_versionRegistryRecord, nullptr);

    // The first registration, of whatever kind, brings the own record first.
    EXPECT_EQ(DW_registerVersion(&g_application, &g_applicationSlot, "viewer", "5.0", "Dec 14 2026 08:00:00",
                                 "builder", "host", DW_VERSION_APPLICATION, nullptr),
              &g_application);
    EXPECT_EQ(g_applicationSlot, &g_application);
    std::vector<const DW_VersionRecord*> records = list();
    // One call gives two records: the registry's own goes in first and the viewer record lands in
    // front of it. The assertion also protects the indexing below.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], &g_application);
    EXPECT_EQ(records[1], DW_versionRegistryRecord);
    EXPECT_EQ(DW_versionRegistryRecord->kind, DW_VERSION_REGISTRY);
    EXPECT_STREQ(DW_versionRecordName(DW_versionRegistryRecord), "version");
    EXPECT_STREQ(DW_versionRegistryVersion(), DW_buildVersionText());

    EXPECT_STREQ(DW_versionRecordText(&g_application), "viewer 5.0 (Dec 14 2026 08:00:00)");
    EXPECT_STREQ(DW_versionRecordName(&g_application), "viewer");
    EXPECT_STREQ(DW_versionRecordVersion(&g_application), "5.0");
    EXPECT_STREQ(DW_versionRecordDate(&g_application), "Dec 14 2026 08:00:00");
    EXPECT_STREQ(g_application.builder, "builder");
    EXPECT_STREQ(g_application.host, "host");

    // Without builder and host those stay absent; the full text is unaffected.
    DW_registerVersion(&g_library, nullptr, "libA", "1.2", "D", nullptr, nullptr, DW_VERSION_LIBRARY, nullptr);
    EXPECT_EQ(g_library.builder, nullptr);
    EXPECT_EQ(g_library.host, nullptr);
    EXPECT_STREQ(DW_versionRecordText(&g_library), "libA 1.2 (D)");

    // Alias rules.
    struct Row {
        const char* version;
        const char* alias;
        const char* text;
    };
    // The alias 1.2.7 continues 1.2 with a dot and so takes its place; R5 does not and is added in
    // brackets. With an empty or null version the alias stands alone.
    const Row rows[] = {
        {"1.2", "1.2.7", "1.2.7"},
        {"1.2", "R5", "1.2 (aka R5)"},
        {"", "R5", "R5"},
        {nullptr, "R5", "R5"},
        {"1.2", "1.20", "1.2 (aka 1.20)"}, // extends only when a '.' follows the version
        {"1.2", nullptr, "1.2"},
    };
    constexpr size_t rowCount = sizeof rows / sizeof rows[0];
    // Static because the registry still links these records after the test body returns; an
    // automatic array would leave it pointing into a dead stack frame.
    static DW_VersionRecord aliasRecords[rowCount];
    for (size_t i = 0; i < rowCount; ++i) {
        DW_registerVersion(&aliasRecords[i], nullptr, "libA", rows[i].version, "D", nullptr, nullptr,
                           DW_VERSION_LIBRARY, rows[i].alias);
        EXPECT_STREQ(DW_versionRecordVersion(&aliasRecords[i]), rows[i].text) << i;
        EXPECT_EQ(std::string(DW_versionRecordText(&aliasRecords[i])), std::string("libA ") + rows[i].text + " (D)");
    }
    DW_registerVersion(&g_aliased, nullptr, "libB", "1.2", "D", nullptr, nullptr, DW_VERSION_LIBRARY, "1.2.7");
    EXPECT_STREQ(DW_versionRecordText(&g_aliased), "libB 1.2.7 (D)");

    // Registering into the own slot again changes nothing.
    const size_t count = list().size();
    // The slot has been filled since the first registration, so the call below returns the record
    // it was given but neither fills nor links it.
    DW_VersionRecord* own = DW_versionRegistryRecord;
    EXPECT_EQ(DW_registerVersion(&g_renamed, &DW_versionRegistryRecord, "other", "9", "D", nullptr, nullptr,
                                 DW_VERSION_REGISTRY, nullptr),
              &g_renamed);
    EXPECT_EQ(DW_versionRegistryRecord, own);
    EXPECT_EQ(g_renamed.name, nullptr);
    EXPECT_EQ(list().size(), count);

    // Newest first, the own record last.
    DW_registerVersion(&g_stranger, nullptr, "libC", "3", "D", nullptr, nullptr, DW_VERSION_LIBRARY, nullptr);
    records = list();
    EXPECT_EQ(records.front(), &g_stranger);
    EXPECT_EQ(records.back(), DW_versionRegistryRecord);
    EXPECT_EQ(records.size(), count + 1);

    // The application search skips library records and the own record.
    EXPECT_EQ(DW_findApplicationRecord(nullptr), &g_application);
    EXPECT_EQ(DW_findApplicationRecord(&g_stranger), &g_application);
    // Only library records and the registry's own record are older than the viewer record, so the
    // search runs to the end and gives null.
    EXPECT_EQ(DW_findApplicationRecord(&g_application), nullptr);

    // The accessors accept null and pass it on, so the result of a search can go straight into
    // them.
    EXPECT_EQ(DW_versionRecordName(nullptr), nullptr);
    EXPECT_EQ(DW_versionRecordVersion(nullptr), nullptr);
    EXPECT_EQ(DW_versionRecordDate(nullptr), nullptr);
    EXPECT_EQ(DW_versionRecordText(nullptr), nullptr);
}

} // namespace
